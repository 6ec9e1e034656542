#include "startup/host/checks.h"

#include "boot/decode.h"
#include "startup/host/files.h"
#include "startup/host/report.h"
#include "startup/memory_map.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>

namespace {

constexpr std::string_view elf_magic = "\177ELF";
constexpr std::string_view xz_magic = "\3757zXZ";
constexpr size_t size_field = 5;

bool starts_with(const bytes& file, std::string_view magic) {
    return std::string_view(reinterpret_cast<const char*>(file.data()), file.size())
        .starts_with(magic);
}

uint64_t size_of_input(const std::string& name, const std::string& variable) {
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(name, error);
    if (error)
        refuse("cannot read " + name + " (" + error.message() + "); " + variable +
               "= must name a regular file");
    return size;
}

// All 64 bits, where the loader takes 32.
uint64_t declared_size(const bytes& stream) {
    uint64_t size = 0;
    for (size_t i = STREAM_HEADER_SIZE; i-- > size_field;)
        size = size << 8 | stream[i];
    return size;
}

// Empty if the header is sound.
std::string header_fault(const bytes& stream) {
    if (stream.size() < STREAM_HEADER_SIZE)
        return "is " + grouped(stream.size()) + " bytes, less than the 13 of an .lzma header";
    if (carry_stream(stream, 0) == header_result::invalid)
        return (starts_with(stream, xz_magic) ? "is an .xz file" : "is no .lzma stream") +
               (": its properties byte is " + grouped(stream[0])) + ", and must be below 225";

    const uint64_t size = declared_size(stream);
    if (size == UINT64_MAX)
        return "records no size (xz --format=lzma and lzma_alone -eos leave it out)";
    if (size == 0 || size > kernel_room_size)
        return "declares " + grouped(size) + " bytes" +
               (size > UINT32_MAX ? " (the high half of its size is not 0)" : "") +
               ", but a kernel has 1 to " + grouped(kernel_room_size);
    return "";
}

decode_result decode_over(uint8_t fill, const bytes& stream) {
    carry_stream(stream, fill);
    return decode_kernel();
}

} // namespace

void check_not_a_result(const std::string& name, const std::string& output_folder) {
    std::error_code absent;
    for (const char* result : results)
        if (std::filesystem::equivalent(name, output_folder + "/" + result, absent))
            refuse(name + " is the " + result + " that this build would replace; move it out of " +
                   output_folder + ", or give another O");
}

bytes read_kernel(const std::string& name, const std::string& cross_compile) {
    const uint64_t size = size_of_input(name, "KERNEL");
    if (size == 0)
        refuse(name + " is empty (0 bytes); KERNEL= takes a raw kernel image");
    // Before the size: an ELF kernel is often too big as well, and its raw image is not.
    check_not_elf(read_file(name, elf_magic.size()), name + " is", name, cross_compile);
    if (size > kernel_room_size)
        refuse(name + " is " + grouped(size) + " bytes; a kernel can be at most " +
               grouped(kernel_room_size) + ", so make it or its initramfs smaller");
    return read_file(name);
}

bytes read_stream(const std::string& name) {
    check_copy_room(size_of_input(name, "STREAM"), name);
    return read_file(name);
}

bytes unpack_stream(const bytes& stream, const std::string& name, const std::string& remedy) {
    if (const std::string fault = header_fault(stream); !fault.empty())
        refuse(name + " " + fault + "; " + remedy);

    const std::string declares = name + " declares " + grouped(declared_size(stream)) + " bytes";
    if (decode_over(0x00, stream) == decode_result::data_error)
        refuse(declares + ", but its data is damaged or cut short; " + remedy);

    // The loader takes an early end marker for success and gives no count. Decoded again over
    // another fill, the bytes that it did not produce show themselves by differing.
    const bytes kernel = places.kernel_room;
    decode_over(0xff, stream);
    const auto end = std::ranges::mismatch(kernel, places.kernel_room).in1;
    if (end != kernel.end())
        refuse(declares + ", but ends after " + grouped(end - kernel.begin()) + "; " + remedy);
    return kernel;
}

void check_not_elf(const bytes& kernel, const std::string& subject, const std::string& elf_name,
                   const std::string& cross_compile) {
    if (starts_with(kernel, elf_magic))
        refuse(subject + " an ELF file; make a raw image with: " + cross_compile +
               "objcopy -O binary " + elf_name + " " + elf_name + ".bin");
}

void check_copy_room(uint64_t image_size, const std::string& name) {
    if (image_size > kernel_room_size)
        refuse(name + " needs an image of at least " + grouped(image_size) +
               " bytes; an image can be at most " + grouped(kernel_room_size) +
               ", so carry a smaller kernel or compress it harder");
}

uint64_t mib_to_bytes(const std::string& ram_mib) {
    uint32_t mib = 0;
    const char* end = ram_mib.data() + ram_mib.size();
    if (std::from_chars(ram_mib.data(), end, mib).ptr != end || mib == 0)
        refuse("RAM_MIB=" + ram_mib + " is no size; give a whole number of MiB, as in RAM_MIB=32");
    return uint64_t{mib} << 20;
}

void check_ram(uint32_t ram_needed, const std::string& ram_mib, const std::string& name) {
    if (!ram_mib.empty() && ram_needed > mib_to_bytes(ram_mib))
        refuse(name + " needs " + grouped(ram_needed) +
               " bytes of RAM to boot; RAM_MIB=" + ram_mib + " gives " +
               grouped(mib_to_bytes(ram_mib)) + ", so carry a smaller kernel or lower lc + lp");
}
