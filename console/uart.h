// The transmit side of the UART, used with the settings that the bootloader left in it.
#pragma once

#include <stdint.h>

// Returns once the UART has taken the character; the last bits may still be on their way out.
// There is no time-out, because there would be nowhere to report it.
void uart_put_char(int8_t character);

// Platform operations: one uncached 32-bit access each.
uint32_t uart_read_line_status();
void uart_write_transmit(uint32_t word);
