// Platform operations of the CPU.
#pragma once

// Operation codes of the CACHE instruction.
#define HIT_WRITEBACK_INV_D 0x15
#define HIT_INVALIDATE_I 0x10

#ifndef __ASSEMBLER__

#include <stdint.h>

// Writes one line back from the data cache, then drops it from both caches.
void flush_cache_line(uint32_t line);

// Interrupts are off, so only a reset ends this.
[[noreturn]] void spin_forever();

#endif
