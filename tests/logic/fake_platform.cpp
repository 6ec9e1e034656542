#include "tests/logic/fake_platform.h"

#include "console/uart.h"
#include "startup/cpu.h"

fake_platform platform;

uint32_t uart_read_line_status() {
    platform.uart_accesses += 'r';
    if (platform.line_status.empty())
        return 0x20;
    const uint32_t status = platform.line_status.front();
    platform.line_status.pop_front();
    return status;
}

void uart_write_transmit(uint32_t word) {
    platform.uart_accesses += 'W';
    platform.uart_words.push_back(word);
    platform.console += static_cast<char>(word);
}

void flush_cache_line(uint32_t line) {
    platform.flushed_lines.push_back(line);
    platform.console_at_flush = platform.console;
}

void spin_forever() {
    throw spinning{};
}

void enter_kernel(uint32_t entry, const boot_args& args) {
    throw kernel_entered{entry, args};
}
