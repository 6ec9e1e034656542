// What `make image` accepts, refuses and remembers.
#include "startup/host/files.h"
#include "tests/crafted_stream.h"
#include "tests/emulator/board.h"
#include "tests/image/build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

constexpr size_t room = 24'772'608;

std::string as_kernel(const std::string& name, const bytes& contents) {
    return "KERNEL=" + scratch_file(name, contents);
}

std::string as_stream(const std::string& name, const bytes& contents) {
    return "STREAM=" + scratch_file(name, contents);
}

bytes resized(bytes file, size_t size) {
    file.resize(size);
    return file;
}

// Another checkout of these sources.
std::string checkout(const std::string& name) {
    const std::filesystem::path folder = scratch(name);
    std::filesystem::create_directory(folder);
    for (const char* source : {"Makefile", "boot", "console", "startup", "tests"})
        std::filesystem::create_symlink(std::filesystem::absolute(source), folder / source);
    return folder;
}

bool unpacks_to(const built_image& image, const bytes& kernel) {
    const boot_record boot = boot_on_board(image.raw);
    return boot.outcome == boot_outcome::arrived &&
           std::equal(kernel.begin(), kernel.end(), &boot.ram[physical(kernel_load_addr)]);
}

TEST(Make, RefusesBadInputAndKeepsTheEarlierImage) {
    const crafted_stream text = crafted_stream().literals("a kernel");
    const bytes stream = text.whole(), xz = {0xfd, '7', 'z', 'X', 'Z', 0};
    const built_image earlier = build_image_with_stream(stream);
    const size_t longest_stream = room - (earlier.raw.size() - stream.size());
    const std::string kernel = as_kernel("good.bin", sample_kernel(999));
    const std::string hostile = checkout("x`>RAN`"), blank = checkout("my checkout");
    std::filesystem::create_symlink(output_folder() + "/loader.map", scratch("link"));
    std::filesystem::create_directory(scratch("linux"));
    scratch_file("linux/Makefile", {'%', ':', ';'});

    const struct {
        const char* name;
        std::vector<std::string> settings;
        std::vector<const char*> message;
        std::vector<std::string> environment;
    } rows[] = {
        {"missing kernel", {"KERNEL=" + scratch("absent.bin")}, {"absent.bin", "No such file"}},
        {"kernel without a name", {"KERNEL="}, {"is empty"}},
        {"unset shell variable as kernel", {}, {"is empty"}, {"KERNEL="}},
        {"unset shell variable as stream", {}, {"is empty"}, {"STREAM="}},
        {"KERNEL= forgotten", {"image", scratch("good.bin")}, {"good.bin is no target", "KERNEL="}},
        {"kernel that is a result",
         {"KERNEL=" + output_folder() + "/../out/loader.bin"},
         {"is the loader.bin", "another O"}},
        {"stream that is a link to a result", {"STREAM=" + scratch("link")}, {"is the loader.map"}},
        {"empty kernel", {as_kernel("empty.bin", {})}, {"empty.bin is empty"}},
        {"kernel above the room",
         {as_kernel("big.bin", bytes(room + 1))},
         {"big.bin is 24,772,609 bytes", "24,772,608"}},
        {"ELF kernel",
         {as_kernel("vmlinux", earlier.elf)},
         {"vmlinux is an ELF file", "objcopy -O binary"}},
        {"ELF kernel in a stream",
         {as_stream("elf.lzma", crafted_stream().literals("\177ELF kernel").whole())},
         {"elf.lzma decodes to an ELF file", "objcopy -O binary"}},
        {"kernel and stream",
         {kernel, as_stream("good.lzma", stream)},
         {"good.bin", "good.lzma", "leave one out"}},
        {"flags that the encoder rejects",
         {kernel, "LZMA_FLAGS=-lc9"},
         {"good.bin", "-lc9", "Incorrect command"}},
        {"flags that write no file", {kernel, "LZMA_FLAGS=-so"}, {"-so", "no stream written"}},
        {"flags that drop the size",
         {kernel, "LZMA_FLAGS=-eos"},
         {"records no size", "other LZMA_FLAGS"}},
        {"missing stream", {"STREAM=" + scratch("absent.lzma")}, {"absent.lzma", "No such file"}},
        {"stream shorter than its header",
         {as_stream("short", resized(stream, 12))},
         {"short is 12 bytes", "13"}},
        {"properties 225", {as_stream("odd", stream_header(225, 1))}, {"odd", "byte is 225"}},
        {"xz file", {as_stream("packed", resized(xz, 32))}, {"packed is an .xz file", "KERNEL="}},
        {"size 0", {as_stream("zero", text.declaring(0))}, {"zero declares 0 bytes"}},
        {"size above the room",
         {as_stream("huge", text.declaring(room + 1))},
         {"huge declares 24,772,609", "24,772,608"}},
        {"high half of the size",
         {as_stream("high", text.declaring(0x1'00000008))},
         {"high declares", "high half"}},
        {"no size",
         {as_stream("open", text.declaring(UINT64_MAX))},
         {"open records no size", "KERNEL="}},
        {"cut stream",
         {as_stream("cut", resized(stream, stream.size() - 1))},
         {"cut declares 8 bytes", "cut short"}},
        {"early end marker",
         {as_stream("early", crafted_stream(text).end_marker().declaring(9))},
         {"early declares 9 bytes, but ends after 8"}},
        {"image above the copy room",
         {as_stream("long", resized(stream, longest_stream + 1))},
         {"long needs", "24,772,609", "24,772,608"}},
        {"workspace beyond the RAM",
         {kernel, "LZMA_FLAGS=-lc8 -lp4", "RAM_MIB=36"},
         {"good.bin needs", "37,748,736", "lc + lp"}},
        {"RAM size that is no number", {kernel, "RAM_MIB=32M"}, {"RAM_MIB=32M is no size"}},
        {"missing tool",
         {"CROSS_COMPILE=absent-"},
         {"absent-g++ is missing", "g++-mips-linux-gnu"}},
        {"mistyped toolchain",
         {"run", "CROSS_COMPILE=mips-linux-gnu"},
         {"mips-linux-gnug++ is missing", "CROSS_COMPILE"}},
        {"missing wrapper", {"run", "HOSTCXX=absent g++"}, {"absent is missing"}},
        {"missing SDK", {"run"}, {"/absent/LzmaDec.c is missing"}, {"LZMA_SDK=/absent"}},
        {"SDK with a blank", {"run", "LZMA_SDK=/some/my sdk"}, {"/some/my sdk has a blank"}},
        {"SDK below a command", {"-C", hostile, "LZMA_SDK=sdk"}, {"LZMA_SDK=sdk has"}},
        {"compiler below a command", {"-C", hostile, "HOSTCXX=./cc"}, {"HOSTCXX=./cc has"}},
        {"toolchain below a blank", {"-C", blank, "CROSS_COMPILE=bin/"}, {"bin/ has a blank"}},
        {"make -f from a kernel tree",
         {"-C", scratch("linux"), "-f", std::filesystem::absolute("Makefile")},
         {"make -C"}},
        {"O with an unexpanded ~", {"-C", blank, "O=~/out"}, {"$HOME"}, {"HOME=" + blank}},
    };
    for (auto row : rows) {
        SCOPED_TRACE(row.name);
        row.settings.push_back("image");
        for (const char* attempt : {"first time", "second time"}) {
            const process_result result = make(row.settings, row.environment);
            EXPECT_FALSE(result.succeeded) << attempt;
            EXPECT_EQ(result.output.find("apt-get was called"), std::string::npos);
            for (const char* words : row.message)
                EXPECT_NE(result.output.find(words), std::string::npos) << words << " not in:\n"
                                                                        << result.output;
        }
        EXPECT_TRUE(read_file(output_folder() + "/loader.bin") == earlier.raw);
        EXPECT_TRUE(read_file(output_folder() + "/loader.elf") == earlier.elf);
    }
    EXPECT_FALSE(std::filesystem::exists(hostile + "/RAN"));
    EXPECT_FALSE(std::filesystem::exists(blank + "/~"));
}

// The encoder's stand-in acts in the very middle of a build, so nothing here is a race.
TEST(Make, HoldsItsFolderJustAsLongAsItRuns) {
    const bytes kernel = sample_kernel(777);
    const std::string setting = as_kernel("first.bin", kernel), log = scratch("rivals.log");

    const std::string encoder = stand_in("lzma_alone", "kill -KILL 0");
    EXPECT_FALSE(make({"image", setting}, {"setsid"}).succeeded);
    // Waits only for the last of the killed processes to be gone.
    EXPECT_TRUE(run_process({"flock", "-w60", output_folder() + "/loader.work", "true"}).succeeded);

    stand_in("lzma_alone", R"(PATH=${PATH#*:}; unset KERNEL STREAM MAKEFLAGS
        for rival in image clean; do
            make $rival 2>&1 | grep -q 'another build is using' && echo $rival refused
        done >"$LOG"
        exec lzma_alone "$@")");
    const process_result first = make({"image", setting}, {"LOG=" + log});
    std::filesystem::remove(encoder);
    ASSERT_TRUE(first.succeeded) << first.output;
    const bytes rivals = read_file(log);
    EXPECT_EQ(std::string(rivals.begin(), rivals.end()), "image refused\nclean refused\n");
    EXPECT_TRUE(unpacks_to({read_file(output_folder() + "/loader.bin")}, kernel));
}

TEST(Make, AcceptsAnImageThatFillsTheCopyRoom) {
    const bytes stream = crafted_stream().literals("abc").whole();
    const size_t loader = build_image_with_stream(stream).raw.size() - stream.size();
    const built_image image = build_image_with_stream(resized(stream, room - loader));
    EXPECT_EQ(image.raw.size(), room);
    EXPECT_TRUE(unpacks_to(image, {'a', 'b', 'c'}));
}

TEST(Make, GoesByContentsNotByDates) {
    const bytes first = sample_kernel(5000, 1), second = sample_kernel(5000, 2);
    const std::string kernel = as_kernel("same name", first);
    EXPECT_TRUE(unpacks_to(build_image({kernel}), first));

    const std::string path = scratch_file("same name", second);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - 24h);
    const built_image image = build_image({kernel});
    EXPECT_TRUE(unpacks_to(image, second));
    EXPECT_TRUE(build_image({kernel, "LZMA_FLAGS=-lc0"}).raw != image.raw);
    EXPECT_TRUE(build_image({kernel}).raw == image.raw);
}

TEST(Make, TakesAnyNameLiterallyAndGivesTheSameBytes) {
    const bytes kernel = sample_kernel(5000);
    const built_image plain = build_image({as_kernel("plain.bin", kernel)});

    const std::string name = "it's \"a\" $(error make) `exit 1`; #%:*\\ \n$HOME";
    const std::string folder = scratch("out " + name);
    const process_result result =
        make({"-C", checkout("checkout " + name), "image", as_kernel(name, kernel), "O=" + folder});
    ASSERT_TRUE(result.succeeded) << result.output;
    EXPECT_TRUE(read_file(folder + "/loader.bin") == plain.raw);
    EXPECT_TRUE(read_file(folder + "/loader.elf") == plain.elf);

    write_file(folder + "/notes", {});
    EXPECT_TRUE(make({"clean", "O=" + folder}).succeeded);
    EXPECT_TRUE(std::filesystem::remove(folder + "/notes")) << "clean took a file of the user's";
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
