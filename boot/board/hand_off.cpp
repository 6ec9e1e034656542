#include "boot/hand_off.h"

void enter_kernel(uint32_t entry, const boot_args& args) {
    register uint32_t a0 asm("a0") = args.a0;
    register uint32_t a1 asm("a1") = args.a1;
    register uint32_t a2 asm("a2") = args.a2;
    register uint32_t a3 asm("a3") = args.a3;
    asm volatile("jr %0" : : "r"(entry), "r"(a0), "r"(a1), "r"(a2), "r"(a3) : "memory");
    __builtin_unreachable();
}
