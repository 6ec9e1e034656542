#include "startup/cpu.h"

void flush_cache_line(uint32_t line) {
    asm volatile("cache %0, 0(%1)" : : "i"(HIT_WRITEBACK_INV_D), "r"(line) : "memory");
    asm volatile("cache %0, 0(%1)" : : "i"(HIT_INVALIDATE_I), "r"(line) : "memory");
}

void spin_forever() {
    // In assembly, because C++ lets a compiler assume that an empty loop ends.
    asm volatile("b ." : : : "memory");
    __builtin_unreachable();
}
