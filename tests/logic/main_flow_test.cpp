#include "boot/main.h"
#include "startup/cache.h"
#include "tests/crafted_stream.h"
#include "tests/logic/fake_platform.h"
#include "tests/transcripts.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Empty after a halt.
std::optional<kernel_entered> boot(const bytes& stream) {
    platform = {};
    carry_stream(stream, '.');
    loader_state = {};
    try {
        boot_main(0xa0, 0xa1, 0xa2, 0xfffffff3);
    } catch (const kernel_entered& hand_off) {
        return hand_off;
    } catch (spinning) {
        return {};
    }
}

bytes short_kernel_declaring(uint64_t size) {
    return crafted_stream().literals("kernel").end_marker().declaring(size);
}

TEST(Cache, FlushesJustTheLinesThatHoldAByteOfTheRange) {
    const struct {
        const char* name;
        uint32_t start, length;
        std::vector<uint32_t> lines;
    } rows[] = {
        {"nothing", 0x80060005, 0, {}},
        {"two whole lines", 0x80060000, 64, {0x80060000, 0x80060020}},
        {"one byte into a line", 0x80060000, 33, {0x80060000, 0x80060020}},
        {"two bytes across a boundary", 0x8006001f, 2, {0x80060000, 0x80060020}},
        {"last byte of KSEG0", 0x9fffffff, 1, {0x9fffffe0}},
    };
    for (const auto& row : rows) {
        platform = {};
        flush_cache_range(row.start, row.length);
        EXPECT_EQ(platform.flushed_lines, row.lines) << row.name;
    }
}

TEST(MainFlow, FlushesTheDeclaredSizeThenEntersTheKernel) {
    const struct {
        const char* name;
        uint64_t size;
        size_t lines;
    } rows[] = {
        {"smallest size", 1, 1},
        {"end marker before the size", 4097, 129},
        {"high half of the size is ignored", 0x1'00000006, 1},
        {"largest size", 24'772'608, 774'144},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto hand_off = boot(short_kernel_declaring(row.size));
        ASSERT_TRUE(hand_off);
        EXPECT_EQ(hand_off->entry, 0x80060000);
        const auto [a0, a1, a2, a3] = hand_off->args;
        EXPECT_EQ(std::tuple(a0, a1, a2, a3), std::tuple(0xa0u, 0xa1u, 0xa2u, 0xfffffff3u));
        EXPECT_EQ(places.kernel_room[0], 'k');
        EXPECT_EQ(platform.console, transcript::success);
        EXPECT_EQ(platform.console_at_flush, transcript::until_done);
        ASSERT_EQ(platform.flushed_lines.size(), row.lines);
        EXPECT_EQ(platform.flushed_lines[0], 0x80060000);
    }
}

TEST(MainFlow, HaltsWithNothingFlushed) {
    const struct {
        const char* name;
        bytes stream;
        std::string console;
    } rows[] = {
        {"properties 225", stream_header(225, 6), transcript::bad_header},
        {"size 0", short_kernel_declaring(0), transcript::bad_header},
        {"size one above the room", short_kernel_declaring(24'772'609), transcript::bad_header},
        {"size not recorded", short_kernel_declaring(UINT64_MAX), transcript::bad_header},
        {"match as first symbol", crafted_stream().match(1, 2).whole(), transcript::bad_data},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(boot(row.stream));
        EXPECT_EQ(platform.console, row.console);
        EXPECT_TRUE(platform.flushed_lines.empty());
        EXPECT_TRUE(places.kernel_room == bytes(places.kernel_room.size(), '.'));
    }
}

} // namespace
