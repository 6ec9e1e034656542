#include "boot/stream.h"
#include "tests/crafted_stream.h"

#include <gtest/gtest.h>

namespace {

header_result read_header_of(const bytes& stream) {
    places.kernel_stream = stream;
    loader_state = {};
    open_kernel_stream();
    return read_stream_header();
}

TEST(Header, SplitsValidPropertiesAndLeavesTheDecoderAloneOtherwise) {
    const struct {
        uint8_t properties;
        header_result result;
        uint32_t lc, lp, pb;
    } rows[] = {
        {0, header_result::valid, 0, 0, 0},     {0x5d, header_result::valid, 3, 0, 2},
        {0x6d, header_result::valid, 1, 2, 2},  {224, header_result::valid, 8, 4, 4},
        {225, header_result::invalid, 0, 0, 0}, {255, header_result::invalid, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int{row.properties});
        EXPECT_EQ(read_header_of(stream_header(row.properties, 77)), row.result);
        const decoder_record& decoder = loader_state.decoder_state;
        EXPECT_EQ(std::tie(decoder.lc, decoder.lp, decoder.pb), std::tie(row.lc, row.lp, row.pb));
        EXPECT_EQ(loader_state.kernel_size, 77u);
        EXPECT_EQ(loader_state.stream_remaining, 0u);
    }
}

TEST(Header, TakesTheLowHalfOfTheSizeAndStopsOnTheCodedData) {
    const bytes stream = {0x6d, 1, 2, 3, 4, 0x85, 0xb4, 0x33, 0x81, 0xff, 0xff, 0xff, 0xff, 0, 0};
    EXPECT_EQ(read_header_of(stream), header_result::valid);
    EXPECT_EQ(loader_state.kernel_size, 0x8133b485u);
    EXPECT_EQ(loader_state.stream_cursor, &places.kernel_stream[13]);
    EXPECT_EQ(loader_state.stream_remaining, 2u);
}

} // namespace
