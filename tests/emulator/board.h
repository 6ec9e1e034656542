// An emulated board: Unicorn's 24Kc, RAM from physical 0, the UART, and a bootloader that leaves
// junk in RAM and in the registers. There are no caches, so the CACHE instructions are recorded.
#pragma once

#include "startup/host/places.h"
#include "startup/memory_map.h"

#include <array>
#include <string>

enum class run_until { boot_main, hand_off, kernel_spins };

struct board_setup {
    uint32_t load_address = kernel_load_addr; // of a raw image; an ELF file names its own
    uint32_t ram_size = 64 << 20;             // enough for any image that the build accepts
    uint32_t status = 0x00400004;             // as after a reset: BEV and ERL
    run_until until = run_until::hand_off;
    bool echo_console = false;
    bool measure = false; // counts instructions and stack; several times slower
};

// An instruction whose effect the emulator does not show.
struct cpu_event {
    enum { cp0_write, ehb, cache, sync } kind;
    uint32_t code = 0;  // the CP0 register, or the cache operation
    uint32_t value = 0; // what was written, or the address

    bool operator==(const cpu_event&) const = default;
};

enum class boot_outcome { arrived, halted, fault };

// The board as it stood at the end of the run.
struct boot_record {
    boot_outcome outcome = boot_outcome::fault;
    std::string fault;
    std::string console;
    std::vector<cpu_event> events;
    bytes ram;
    uint32_t pc; // not exact after a fault
    uint32_t sp, status, config;
    std::array<uint32_t, 4> args;
    uint64_t instructions = 0; // with `measure`
    uint32_t stack_used = 0;   // with `measure`: the deepest frame, from boot_main's first sp
};

constexpr std::array<uint32_t, 4> bootloader_args = {0x00000002, 0x80001000, 0xa0002000,
                                                     0xfedcba98};

// 24Kc, big-endian, KSEG0 uncached.
constexpr uint32_t bootloader_config = 0x80008482;

constexpr uint32_t physical(uint32_t address) {
    return address & 0x1fffffff;
}

uint32_t big_endian_word(const bytes& memory, size_t offset);

// RAM before the bootloader loads the image.
bytes junk_ram(uint32_t size);

// `file` is a raw image or an ELF executable. The run always ends.
boot_record boot_on_board(const bytes& file, const board_setup& setup = {});
