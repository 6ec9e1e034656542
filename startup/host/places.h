// The places of the memory map on the build machine, so that the loader's own header reader and
// decoder can run there. Each is a buffer of just the size that the stream calls for.
#pragma once

#include "boot/state.h"
#include "boot/stream.h"

#include <cstdint>
#include <vector>

using bytes = std::vector<uint8_t>;

struct host_places {
    bytes kernel_stream;
    bytes kernel_room;
    std::vector<uint32_t> lzma_workspace;
};

extern host_places places;

constexpr uint32_t workspace_entries(const decoder_record& decoder) {
    return 1846 + (768u << (decoder.lc + decoder.lp));
}

// Puts `stream`, which has a whole header, in its place, reads the header into a zeroed
// loader_state and sizes the other places by it. The kernel room holds `fill` in every byte.
header_result carry_stream(const bytes& stream, uint8_t fill);
