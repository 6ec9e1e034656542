#include "tests/image/build.h"

#include "startup/host/files.h"
#include "startup/host/report.h"

#include <cstdlib>
#include <filesystem>
#include <random>

std::string scratch(const std::string& name) {
    static const std::filesystem::path folder = [] {
        const char* work = std::getenv("WORK");
        if (!work)
            refuse("run the tests with make test");
        const std::filesystem::path path = std::filesystem::absolute(work) / "scratch";
        std::filesystem::remove_all(path);
        std::filesystem::create_directory(path);
        return path;
    }();
    return folder / name;
}

std::string scratch_file(const std::string& name, const bytes& contents) {
    write_file(scratch(name), contents);
    return scratch(name);
}

std::string output_folder() {
    return scratch("out");
}

std::string stand_in(const std::string& command, const std::string& script) {
    const std::string text = "#!/bin/sh\n" + script + "\n";
    std::filesystem::create_directory(scratch("bin"));
    const std::string path = scratch_file("bin/" + command, bytes(text.begin(), text.end()));
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

process_result make(const std::vector<std::string>& words, const std::vector<std::string>& before) {
    for (const char* name : {"apt-get", "sudo"})
        stand_in(name, "echo apt-get was called >&2");

    // Of what `make test` was given, only the choice of tools carries over.
    std::vector<std::string> command = {"env"};
    for (const char* name :
         {"MAKEFLAGS", "MAKELEVEL", "KERNEL", "STREAM", "LZMA_FLAGS", "RAM_MIB", "V"})
        command.insert(command.end(), {"-u", name});
    command.push_back("PATH=" + scratch("bin") + ":" + std::getenv("PATH"));
    command.insert(command.end(), before.begin(), before.end());
    command.insert(command.end(), {"make", "-j8", "O=" + output_folder()});
    command.insert(command.end(), words.begin(), words.end());
    return run_process(command);
}

built_image build_image(std::vector<std::string> settings) {
    settings.push_back("image");
    const process_result result = make(settings);
    if (!result.succeeded)
        refuse("make image failed:\n" + result.output);
    return {read_file(output_folder() + "/loader.bin"), read_file(output_folder() + "/loader.elf"),
            result.output};
}

built_image build_image_with_stream(const bytes& stream) {
    return build_image({"STREAM=" + scratch_file("stream.lzma", stream)});
}

bytes sample_kernel(size_t size, unsigned seed) {
    std::minstd_rand random(seed);
    bytes kernel(size);
    for (size_t at = 0; at < size;) {
        for (size_t noise = random() % 8 + 1; noise > 0 && at < size; --noise)
            kernel[at++] = static_cast<uint8_t>(random());
        size_t from = random() % at;
        for (size_t copied = random() % 1000; copied > 0 && at < size; --copied)
            kernel[at++] = kernel[from++];
    }
    return kernel;
}
