#pragma once

#include <stdint.h>

// a0 to a3 as the bootloader passed them. They are the kernel's; the loader never looks at them.
struct boot_args {
    uint32_t a0, a1, a2, a3;
};

// Platform operation: puts `args` back into their registers and jumps to `entry`.
[[noreturn]] void enter_kernel(uint32_t entry, const boot_args& args);
