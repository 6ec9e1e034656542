#include "console/writer.h"

#include "console/uart.h"

void console_write(uint32_t /*arg*/, const char* text, int32_t length) {
    if (length == 1 && text[0] == '\0')
        return;

    for (int32_t i = 0; i < length; ++i) {
        const auto character = static_cast<int8_t>(text[i]);
        uart_put_char(character);
        if (character == '\n')
            uart_put_char('\r');
    }
}
