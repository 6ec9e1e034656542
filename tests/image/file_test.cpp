// The layout of loader.bin and loader.elf.
#include "tests/crafted_stream.h"
#include "tests/image/build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace std::string_literals;

void append(bytes& file, std::initializer_list<uint32_t> words) {
    for (const uint32_t word : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<uint8_t>(word >> shift));
}

// Word for word, as a hex dump shows it.
bytes expected_wrapper(const bytes& image) {
    const uint32_t load = 0x80060000, length = static_cast<uint32_t>(image.size());
    const uint32_t tables = (0x1000 + length + 3) / 4 * 4;
    const std::string names =
        "\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0_binary_loader_bin_end\0"
        "\0.symtab\0.strtab\0.shstrtab\0.text\0\0\0"s;

    bytes file;
    append(file, {0x7f454c46, 0x01020100, 0, 0, 0x00020008, 1, load, 0x34, tables + 0xd4, 0});
    append(file, {0x00340020, 0x00010028, 0x00050004});
    append(file, {1, 0x1000, load, load, length, length, 5, 0x1000});
    file.resize(0x1000);
    file.insert(file.end(), image.begin(), image.end());
    file.resize(tables);
    append(file, {0, 0, 0, 0});
    append(file, {0, load, 0, 0x03000001});
    append(file, {1, load, 0, 0x10000001});
    append(file, {9, length, 0, 0x1000fff1});
    append(file, {33, load, 0, 0x10000001});
    append(file, {58, load + length, 0, 0x10000001});
    file.insert(file.end(), names.begin(), names.end());
    append(file, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    append(file, {27, 1, 6, load, 0x1000, length, 0, 0, 1, 0});
    append(file, {1, 2, 0, 0, tables, 0x60, 3, 2, 4, 16});
    append(file, {9, 3, 0, 0, tables + 0x60, 0x51, 0, 0, 1, 0});
    append(file, {17, 3, 0, 0, tables + 0xb1, 0x21, 0, 0, 1, 0});
    return file;
}

TEST(File, WrapperIsRightForEachLengthModulo4) {
    bytes stream = crafted_stream().literals("kernel").whole();
    std::set<size_t> remainders;
    for (int extra = 0; extra < 4; ++extra, stream.push_back(0xee)) {
        SCOPED_TRACE(extra);
        const built_image image = build_image_with_stream(stream);
        remainders.insert(image.raw.size() % 4);
        EXPECT_TRUE(std::equal(stream.rbegin(), stream.rend(), image.raw.rbegin()));
        EXPECT_TRUE(image.elf == expected_wrapper(image.raw));

        const process_result readelf =
            run_process({"sh", "-c", "${CROSS_COMPILE}readelf --all --lint \"$0\" >/dev/null",
                         output_folder() + "/loader.elf"});
        EXPECT_TRUE(readelf.succeeded);
        EXPECT_EQ(readelf.output, "");
    }
    EXPECT_EQ(remainders.size(), 4u);
}

TEST(File, EachTextHasOneAlignedSlotJustBeforeTheStream) {
    std::vector<std::string> left = {
        "fatal error in lp_Print!",
        "\n\nTarvolt kernel loader for AR7XXX/AR9XXX\n",
        "MIPS32r2 big-endian, LZMA kernel\n",
        "Incorrect LZMA stream properties!\n",
        "\nSystem halted!\n",
        "Decompressing kernel... ",
        "done!\n",
        "failed, ",
        "data error!\n",
        "Starting kernel at %08x...\n\n",
        "", // tried last, since other slots end in four NULs too
    };
    const auto slot = [](std::string text) { return text.append(4 - text.size() % 4, '\0'); };

    const bytes stream = crafted_stream().literals("kernel").whole();
    const bytes image = build_image_with_stream(stream).raw;
    std::string loader(image.begin(), image.end() - std::ssize(stream));
    EXPECT_EQ(loader.size() % 4, 0u);

    // Their order is free, so they are taken off the end as they come.
    while (!left.empty()) {
        const auto last =
            std::ranges::find_if(left, [&](auto& t) { return loader.ends_with(slot(t)); });
        ASSERT_NE(last, left.end()) << "no slot for: " << left.front();
        loader.resize(loader.size() - slot(*last).size());
        left.erase(last);
    }
}

} // namespace
