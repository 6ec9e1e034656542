#pragma once

#include <stdint.h>

// Sends `length` bytes, unbuffered, with a carriage return after each line feed. A lone NUL is the
// formatter's end call and sends nothing; nor does a length below 1. `arg` is not used.
void console_write(uint32_t arg, const char* text, int32_t length);
