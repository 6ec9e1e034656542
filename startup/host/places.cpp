/*
 * Keeps the memory map's places in vectors, which carry_stream fills and the accessors point into.
 * It has to run first, and a further call can move the buffers, which leaves earlier pointers
 * stale.
 */
#include "startup/host/places.h"

#include "startup/memory_map.h"

#include <algorithm>

host_places places;

header_result carry_stream(const bytes& stream, uint8_t fill) {
    places.kernel_stream = bytes(stream);

    loader_state = {};
    open_kernel_stream();
    const header_result header = read_stream_header();
    // The header may declare a huge size, so the cap limits what is allocated.
    places.kernel_room = bytes(std::min(loader_state.kernel_size, kernel_room_size), fill);
    places.lzma_workspace = std::vector<uint32_t>(workspace_entries(loader_state.decoder_state));
    return header;
}

uint8_t* place::kernel_room() {
    return places.kernel_room.data();
}

const uint8_t* place::kernel_stream() {
    return places.kernel_stream.data();
}

const uint8_t* place::image_end() {
    return places.kernel_stream.data() + places.kernel_stream.size();
}

uint32_t* place::lzma_workspace() {
    return places.lzma_workspace.data();
}
