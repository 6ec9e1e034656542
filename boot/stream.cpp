#include "boot/stream.h"

#include "boot/state.h"
#include "startup/memory_map.h"

namespace {

constexpr uint32_t lc_values = 9;
constexpr uint32_t lp_values = 5;
constexpr uint32_t pb_values = 5;

uint32_t stream_read_le32() {
    uint32_t value = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8)
        value |= stream_read_byte() << shift;
    return value;
}

} // namespace

// The kernel overwrites the loaded image, so the stream is read from the moved copy.
void open_kernel_stream() {
    loader_state.stream_cursor = place::kernel_stream();
    loader_state.stream_remaining =
        static_cast<uint32_t>(place::image_end() - place::kernel_stream());
}

uint32_t stream_read_byte() {
    --loader_state.stream_remaining;
    return *loader_state.stream_cursor++;
}

header_result read_stream_header() {
    const uint32_t properties = stream_read_byte();
    stream_read_le32(); // dictionary size
    loader_state.kernel_size = stream_read_le32();
    stream_read_le32(); // high half of the size

    if (properties >= lc_values * lp_values * pb_values)
        return header_result::invalid;

    loader_state.decoder_state.pb = properties / lc_values / lp_values;
    loader_state.decoder_state.lp = properties / lc_values % lp_values;
    loader_state.decoder_state.lc = properties % lc_values;
    return header_result::valid;
}
