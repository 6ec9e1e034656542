// Stands in for the platform operations and records what the logic asks of them.
#pragma once

#include "boot/hand_off.h"

#include <deque>
#include <string>
#include <vector>

struct fake_platform {
    std::deque<uint32_t> line_status; // the next readings; after them the UART is always ready

    std::string uart_accesses; // 'r' for each status read, 'W' for each write
    std::vector<uint32_t> uart_words;
    std::string console;

    std::vector<uint32_t> flushed_lines;
    std::string console_at_flush;
};

extern fake_platform platform;

// Thrown by the two operations that never return.
struct spinning {};
struct kernel_entered {
    uint32_t entry;
    boot_args args;
};
