#include "console/uart.h"
#include "startup/memory_map.h"

namespace {

// The registers of a 16550, one to a 32-bit word.
enum class uart_register : uint32_t { transmit = 0x00, line_status = 0x14 };

volatile uint32_t& at(uart_register offset) {
    return *reinterpret_cast<volatile uint32_t*>(uart_base + static_cast<uint32_t>(offset));
}

} // namespace

uint32_t uart_read_line_status() {
    return at(uart_register::line_status);
}

void uart_write_transmit(uint32_t word) {
    at(uart_register::transmit) = word;
}
