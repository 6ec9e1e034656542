#pragma once

#include <stdint.h>

struct decoder_record {
    uint32_t lc; // literal context bits, 0 to 8
    uint32_t lp; // literal position bits, 0 to 4
    uint32_t pb; // position bits, 0 to 4
    uint32_t* prob_array;
};

struct loader_record {
    uint32_t stream_remaining; // from stream_cursor to image_end
    const uint8_t* stream_cursor;
    decoder_record decoder_state;
    uint32_t kernel_size; // as the stream's header declares it
    uint32_t kernel_addr;
};

// All the static data that the loader has. The entry code zeroes it.
extern "C" loader_record loader_state;
