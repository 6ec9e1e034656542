#pragma once

#include <stdint.h>

// Writes the magnitude `value`, after a '-' if `negative`, as a field of at least `width`
// characters, and returns the field's length. No NUL is added.
// `base` is 2, 8, 10 or 16, and `dest` has room for the field: `width` or 33, whichever is more.
int32_t format_number(char* dest, uint32_t value, uint32_t base, bool negative, int32_t width,
                      bool left_justify, char pad_char, bool upper_case);
