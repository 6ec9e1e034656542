/* The raw image and the memory map above it. Linked anew for every stream. */

#include "startup/memory_map.h"

ENTRY(startup)

kernel_load_addr = KERNEL_LOAD_ADDR;
loader_link_addr = LOADER_LINK_ADDR;

SECTIONS
{
    .text loader_link_addr : SUBALIGN(4) {
        *(.entry)
        *(.text .text.*)
    }

    .texts : ALIGN(4) {
        *(.rodata.*end_call_text*)
        INPUT_SECTION_FLAGS(SHF_STRINGS) *(.rodata*)
        . = ALIGN(4);
    }

    .stream : {
        kernel_stream = .;
        KEEP(*(.stream))
        image_end = .;
    }

    /* From here on nothing is part of the file. */
    .state ALIGN(CACHE_LINE_SIZE) (NOLOAD) : {
        *(.bss.loader_state)
    }

    boot_stack_top = ADDR(.state) + LOADER_STATE_SIZE + BOOT_STACK_SIZE;
    lzma_workspace = boot_stack_top;

    /DISCARD/ : {
        *(.reginfo .MIPS.abiflags)
    }

    .stray : {
        KEEP(*(.init_array* .ctors*))
        INPUT_SECTION_FLAGS(SHF_ALLOC) *(*)
    }
}

ASSERT(startup == loader_link_addr,
       "the entry code must come first: the image is entered at its first byte")
ASSERT(ADDR(.texts) == ADDR(.text) + SIZEOF(.text) &&
       kernel_stream == ADDR(.texts) + SIZEOF(.texts),
       "only the texts may lie between the last routine and the stream")
ASSERT(image_end - kernel_stream >= STREAM_HEADER_SIZE,
       "the stream is shorter than its header")
ASSERT(loader_state == ALIGN(image_end, CACHE_LINE_SIZE) && SIZEOF(.state) == LOADER_STATE_SIZE,
       "loader_state must be exactly 32 bytes, at the first line boundary from the image's end")
ASSERT(SIZEOF(.stray) == 0,
       "no place for static data, tables, jump tables or constructors: see .stray in the link map")
