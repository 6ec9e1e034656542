// Input, output and workspace are buffers of exact size, so the sanitizers see any step outside.
#include "boot/decode.h"
#include "tests/crafted_stream.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr size_t first_coded_byte = 13;

decode_result decode(const bytes& stream) {
    EXPECT_EQ(carry_stream(stream, '.'), header_result::valid);
    return decode_kernel();
}

// The whole kernel room; a '.' is a byte that was not written.
std::string output() {
    return {places.kernel_room.begin(), places.kernel_room.end()};
}

crafted_stream text(const std::string& literals) {
    return crafted_stream().literals(literals);
}

// Grows a text until its last symbol leaves the range below 2^24.
crafted_stream ending_with_low_range() {
    crafted_stream stream = text("a");
    while (!stream.ends_with_low_range())
        stream.literals("b");
    return stream;
}

bytes cut(bytes stream, size_t count) {
    stream.resize(stream.size() - count);
    return stream;
}

bytes padded(bytes stream, size_t count) {
    stream.resize(stream.size() + count, 0xff);
    return stream;
}

bytes flipped(bytes stream, size_t index, uint8_t bits) {
    stream.at(index) ^= bits;
    return stream;
}

bytes last_bit_flipped(const bytes& stream) {
    return flipped(stream, stream.size() - 1, 1);
}

TEST(Decode, Succeeds) {
    const crafted_stream low = ending_with_low_range();
    crafted_stream far = text("xy-");
    while (far.text().size() < 5000)
        far.match(1, 273);
    far.match(static_cast<uint32_t>(far.text().size()), 2);

    const struct {
        const char* name;
        bytes stream;
        std::string output;
    } rows[] = {
        {"match reaches the first byte", text("abc").match(3, 4).whole(), "abcabca"},
        {"short repeat as second symbol", text("a").short_repeat().whole(), "aa"},
        {"oldest kept distance starts at 1", text("a").long_repeat(3, 2).whole(), "aaa"},
        {"match is cut at the size", text("ab").match(2, 273).declaring(5), "ababa"},
        {"bad match lies beyond the size", text("ab").match(9, 2).declaring(2), "ab"},
        {"junk follows the data", padded(text("abc").whole(), 40), "abc"},
        {"first coded byte is not 0", flipped(text("abc").whole(), first_coded_byte, 0xff), "abc"},
        {"distance beyond the dictionary size", far.declaring(far.text().size(), 4096), far.text()},
        {"early end marker", text("abc").end_marker().declaring(5), "abc.."},
        {"end marker as first symbol", text("").end_marker().declaring(2), ".."},
        {"end marker leaves a code", last_bit_flipped(text("a").end_marker().declaring(2)), "a."},
        {"unneeded end marker is cut", cut(text("abc").end_marker().whole(), 3), "abc"},
        {"final byte only has to be there", last_bit_flipped(low.whole()), low.text()},
        {"size 0 with five coded bytes", text("").whole(), ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(decode(row.stream), decode_result::success) << row.name;
        EXPECT_EQ(output(), row.output) << row.name;
    }
}

TEST(Decode, ReportsDataErrors) {
    const struct {
        const char* name;
        bytes stream;
    } rows[] = {
        {"no coded bytes", stream_header(0, 1)},
        {"four coded bytes, even for size 0", cut(text("").whole(), 1)},
        {"input ends inside a literal", cut(text("abcdefgh").whole(), 4)},
        {"input ends inside an end marker", cut(text("a").end_marker().declaring(2), 2)},
        {"size beyond the data, no end marker", text("abc").declaring(1000)},
        {"match before first byte", text("abc").match(4, 2).whole()},
        {"match before first byte, input to spare", padded(text("a").match(2, 2).whole(), 40)},
        {"match one short of the end marker", text("a").match(0xffffffff, 2).whole()},
        {"match as first symbol", text("").match(1, 2).whole()},
        {"long repeat as first symbol", text("").long_repeat(2, 2).whole()},
        {"short repeat as first symbol", text("").short_repeat().whole()},
        {"final byte is missing", cut(ending_with_low_range().whole(), 1)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(decode(row.stream), decode_result::data_error) << row.name;
}

TEST(Decode, FillsTheLargestWorkspaceAndChangesOnlyProbArray) {
    ASSERT_EQ(decode(crafted_stream(8, 4, 4).literals("abab").whole()), decode_result::success);
    EXPECT_EQ(output(), "abab");
    EXPECT_EQ(places.lzma_workspace.size(), 3'147'574u);
    EXPECT_EQ(places.lzma_workspace.back(), 1024u);
    EXPECT_EQ(loader_state.decoder_state.prob_array, places.lzma_workspace.data());
    EXPECT_EQ(loader_state.stream_cursor, &places.kernel_stream[first_coded_byte]);
    EXPECT_EQ(loader_state.stream_remaining, places.kernel_stream.size() - first_coded_byte);
}

TEST(Decode, StaysInsideItsBuffersOnDamagedAndCutStreams) {
    std::mt19937 random(1);
    const auto below = [&](size_t limit) { return static_cast<unsigned>(random() % limit); };
    int damage_noticed = 0;

    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        crafted_stream crafted{below(5), below(3), below(5)};
        crafted.literals("a");
        for (unsigned symbols = below(80); symbols > 0; --symbols) {
            const unsigned kind = below(6), length = 2 + below(below(4) ? 20 : 272);
            if (kind == 0)
                crafted.match(1 + below(crafted.text().size()), length);
            else if (kind == 1)
                crafted.long_repeat(below(4), length);
            else if (kind == 2)
                crafted.short_repeat();
            else
                crafted.literals({static_cast<char>(below(256))});
        }
        const unsigned spare = below(2);
        if (spare)
            crafted.end_marker();
        const bytes stream = crafted.declaring(crafted.text().size() + spare);
        const size_t coded = stream.size() - first_coded_byte;

        ASSERT_EQ(decode(stream), decode_result::success);
        ASSERT_EQ(output(), crafted.text() + std::string(spare, '.'));
        ASSERT_EQ(decode(cut(stream, 1)), decode_result::data_error);

        for (int attempt = 0; attempt < 20; ++attempt) {
            ASSERT_EQ(decode(cut(stream, 1 + below(coded))), decode_result::data_error);
            const size_t index = first_coded_byte + below(coded);
            const bytes damaged = flipped(stream, index, static_cast<uint8_t>(1 + below(255)));
            damage_noticed += decode(damaged) == decode_result::data_error;
            decode(cut(damaged, below(coded)));
        }
    }
    EXPECT_GT(damage_noticed, 0);
}

} // namespace
