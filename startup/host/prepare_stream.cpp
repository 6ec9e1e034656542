// The step before the link: turns KERNEL or STREAM into a stream that is known to decode, and
// leaves it in the work folder as stream.lzma.
//
//   prepare_stream WORK OUTPUT_FOLDER KERNEL STREAM LZMA_FLAGS CROSS_COMPILE
#include "startup/host/checks.h"
#include "startup/host/files.h"
#include "startup/host/process.h"
#include "startup/host/report.h"

#include <filesystem>
#include <sstream>

namespace {

// The first complaint in what the encoder printed, which is mostly its banner and its usage.
std::string complaint(const process_result& encoder) {
    std::istringstream lines(encoder.output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("rror") != std::string::npos)
            return line;
    return "no stream written";
}

bytes compress(const bytes& kernel, const std::string& name, const std::string& flags,
               const std::string& work) {
    const std::string input = work + "/kernel.bin", output = work + "/kernel.lzma",
                      output_flags = work + "/kernel.flags";
    const bytes flag_bytes(flags.begin(), flags.end());

    // Compressing is the one slow step, so its result is kept. Contents decide, never dates; the
    // flags are written last, as the sign that the other two files belong together.
    if (std::filesystem::exists(output_flags) && read_file(output_flags) == flag_bytes &&
        read_file(input) == kernel)
        return read_file(output);
    std::filesystem::remove(output_flags);
    std::filesystem::remove(output);
    write_file(input, kernel);

    arguments command = {"lzma_alone", "e", input, output};
    std::istringstream words(flags);
    for (std::string word; words >> word;)
        command.push_back(word);
    const process_result encoder = run_process(command);
    if (!encoder.succeeded || !std::filesystem::exists(output))
        refuse("lzma_alone could not compress " + name + " with LZMA_FLAGS=\"" + flags + "\" (" +
               complaint(encoder) + "); run lzma_alone to see the flags it takes");

    write_file(output_flags, flag_bytes);
    return read_file(output);
}

void prepare_stream(const arguments& args) {
    const std::string work = std::filesystem::absolute(args[0]);
    const std::string &out = args[1], &kernel_name = args[2], &stream_name = args[3],
                      &flags = args[4], &cross_compile = args[5];

    if (!kernel_name.empty() && !stream_name.empty())
        refuse("both KERNEL=" + kernel_name + " and STREAM=" + stream_name +
               " are given; an image carries one kernel, so leave one out");
    check_not_a_result(kernel_name.empty() ? stream_name : kernel_name, out);

    bytes stream;
    if (kernel_name.empty()) {
        stream = read_stream(stream_name);
        const bytes kernel =
            unpack_stream(stream, stream_name, "give the raw kernel as KERNEL= instead");
        check_not_elf(kernel, stream_name + " decodes to", "vmlinux", cross_compile);
    } else {
        const bytes kernel = read_kernel(kernel_name, cross_compile);
        stream = compress(kernel, kernel_name, flags, work);
        const std::string name = kernel_name + " compressed with \"" + flags + "\"";
        const std::string remedy = "use other LZMA_FLAGS";
        if (unpack_stream(stream, name, remedy) != kernel)
            refuse(name + " does not decode to the same bytes; " + remedy);
    }
    write_file(work + "/stream.lzma", stream);
}

} // namespace

int main(int argc, char** argv) {
    return run_program(prepare_stream, 6, argc, argv);
}
