// The fixed numbers of the memory map, for C++, assembly and the linker script alike.
// loader.ld derives every other place from them and from the image's length.
#pragma once

#define KERNEL_LOAD_ADDR 0x80060000 // the image is loaded here, and the kernel unpacked over it
#define LOADER_LINK_ADDR 0x81800000 // the image moves itself here
#define UART_BASE 0xb8020000        // physical 0x18020000, uncached

#define CACHE_LINE_SIZE 32
#define LOADER_STATE_SIZE 32
#define BOOT_STACK_SIZE 8192
#define STREAM_HEADER_SIZE 13

#ifndef __ASSEMBLER__

#include <stdint.h>

constexpr uint32_t kernel_load_addr = KERNEL_LOAD_ADDR;
constexpr uint32_t loader_link_addr = LOADER_LINK_ADDR;
constexpr uint32_t uart_base = UART_BASE;

// The most that fits below the moved loader: the limit for the kernel and for the loaded image.
constexpr uint32_t kernel_room_size = loader_link_addr - kernel_load_addr;

// The places whose contents the logic reads or writes. Off the board they are buffers.
namespace place {

uint8_t* kernel_room(); // at kernel_load_addr
const uint8_t* kernel_stream();
const uint8_t* image_end();
uint32_t* lzma_workspace(); // at boot_stack_top

} // namespace place

#endif
