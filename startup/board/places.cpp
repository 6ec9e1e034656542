#include "startup/memory_map.h"

// Defined by loader.ld.
extern "C" const uint8_t kernel_stream[], image_end[];
extern "C" uint32_t lzma_workspace[];

uint8_t* place::kernel_room() {
    return reinterpret_cast<uint8_t*>(kernel_load_addr);
}

const uint8_t* place::kernel_stream() {
    return ::kernel_stream;
}

const uint8_t* place::image_end() {
    return ::image_end;
}

uint32_t* place::lzma_workspace() {
    return ::lzma_workspace;
}
