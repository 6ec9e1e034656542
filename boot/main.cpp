#include "boot/main.h"

#include "boot/decode.h"
#include "boot/hand_off.h"
#include "boot/state.h"
#include "boot/stream.h"
#include "console/print.h"
#include "startup/cache.h"
#include "startup/cpu.h"
#include "startup/memory_map.h"

namespace {

[[noreturn]] void halt_system() {
    console_print("\nSystem halted!\n");
    spin_forever();
}

// With no bytes the jump would land in stale ones; too many would overwrite the running loader.
bool kernel_fits() {
    return loader_state.kernel_size != 0 && loader_state.kernel_size <= kernel_room_size;
}

} // namespace

void boot_main(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
    const boot_args args = {a0, a1, a2, a3};

    console_print("\n\nTarvolt kernel loader for AR7XXX/AR9XXX\n");
    console_print("MIPS32r2 big-endian, LZMA kernel\n");

    loader_state.kernel_addr = kernel_load_addr;
    open_kernel_stream();
    if (read_stream_header() == header_result::invalid || !kernel_fits()) {
        console_print("Incorrect LZMA stream properties!\n");
        halt_system();
    }

    console_print("Decompressing kernel... ");
    if (decode_kernel() == decode_result::data_error) {
        console_print("failed, ");
        console_print("data error!\n");
        halt_system();
    }
    console_print("done!\n");

    const uint32_t entry = loader_state.kernel_addr;
    flush_cache_range(entry, loader_state.kernel_size);
    console_print("Starting kernel at %08x...\n\n", entry);
    enter_kernel(entry, args);
}
