// The step after the link: checks the limits that depend on the image's length, adds the ELF
// wrapper, and only then moves the results from the work folder to where the user looks for them.
//
//   package_image WORK OUTPUT_FOLDER NAME RAM_MIB
#include "startup/host/checks.h"
#include "startup/host/elf_wrapper.h"
#include "startup/host/files.h"
#include "startup/host/report.h"
#include "startup/memory_map.h"

#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

constexpr uint32_t kseg0_base = 0x80000000;

// `listing` is what nm printed.
uint32_t address_of(const std::string& symbol, const bytes& listing) {
    std::istringstream lines(std::string(listing.begin(), listing.end()));
    for (std::string address, kind, name; lines >> address >> kind >> name;)
        if (name == symbol)
            return static_cast<uint32_t>(std::stoull(address, nullptr, 16));
    refuse("the link did not define " + symbol);
}

void package_image(const arguments& args) {
    const std::filesystem::path work = args[0], out = args[1];
    const std::string &name = args[2], &ram_mib = args[3];

    const bytes image = read_file(work / "loader.bin");
    const bytes stream = read_file(work / "stream.lzma");
    check_copy_room(image.size(), name);

    carry_stream(stream, 0);
    const decoder_record& decoder = loader_state.decoder_state;
    const uint32_t workspace_end = address_of("lzma_workspace", read_file(work / "loader.sym")) +
                                   4 * workspace_entries(decoder);
    const uint32_t ram_needed = workspace_end - kseg0_base;
    check_ram(ram_needed, ram_mib, name);

    write_file(work / "loader.elf", wrap_as_elf(image));
    for (const char* result : results)
        std::filesystem::rename(work / result, out / result);

    std::cout << "image   " << (out / "loader.bin").string() << " and "
              << (out / "loader.elf").string() << ", " << grouped(image.size())
              << " bytes to load\n"
              << "kernel  " << grouped(loader_state.kernel_size) << " bytes, from " << name << "\n"
              << "stream  " << grouped(stream.size()) << " bytes, lc " << decoder.lc << ", lp "
              << decoder.lp << ", pb " << decoder.pb << "\n"
              << "loader  " << grouped(image.size() - stream.size()) << " bytes\n"
              << "RAM     " << grouped(ram_needed) << " bytes (fits in "
              << (ram_needed + 0xfffff) / 0x100000 << " MiB), up to 0x" << std::hex << workspace_end
              << "\n";
}

} // namespace

int main(int argc, char** argv) {
    return run_program(package_image, 4, argc, argv);
}
