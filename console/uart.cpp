#include "console/uart.h"

namespace {

constexpr uint32_t transmit_register_empty = 0x20;

void wait_for_transmitter() {
    while (!(uart_read_line_status() & transmit_register_empty)) {
    }
}

} // namespace

void uart_put_char(int8_t character) {
    wait_for_transmitter();
    uart_write_transmit(static_cast<uint32_t>(character));
    wait_for_transmitter();
}
