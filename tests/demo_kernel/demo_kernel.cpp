// What the image carries when it is given no kernel. It borrows the loader's console code and the
// stack that the loader leaves behind.
#include "console/print.h"
#include "startup/cpu.h"

extern "C" [[gnu::section(".entry")]] void demo_kernel(uint32_t a0, uint32_t a1, uint32_t a2,
                                                       uint32_t a3) {
    console_print("Demo kernel: a0=%08x a1=%08x a2=%08x a3=%08x\n", a0, a1, a2, a3);
    spin_forever();
}
