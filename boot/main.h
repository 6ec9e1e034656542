#pragma once

#include <stdint.h>

// The entry code jumps here, in the moved image, with a stack and the bootloader's a0 to a3.
// It ends in the kernel or in a halt.
extern "C" [[noreturn]] void boot_main(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3);
