#include "startup/memory_map.h"

ENTRY(demo_kernel)

SECTIONS
{
    .text KERNEL_LOAD_ADDR : {
        *(.entry)
        *(.text .text.* .rodata*)
    }

    /DISCARD/ : {
        *(.reginfo .MIPS.abiflags)
    }
}
