#include "console/number.h"

namespace {

void reverse(char* text, int32_t length) {
    for (char* last = text + length - 1; text < last; ++text, --last) {
        const char first = *text;
        *text = *last;
        *last = first;
    }
}

} // namespace

// Division yields the last digit first, so the field is built backwards and then turned round.
int32_t format_number(char* dest, uint32_t value, uint32_t base, bool negative, int32_t width,
                      bool left_justify, char pad_char, bool upper_case) {
    const uint32_t ten = upper_case ? 'A' : 'a';
    int32_t length = 0;
    do {
        const uint32_t digit = value % base;
        dest[length++] = static_cast<char>(digit < 10 ? '0' + digit : ten + digit - 10);
        value /= base;
    } while (value != 0);

    if (negative) {
        // Zeros go between the sign and the digits; any other fill stays outside the sign.
        while (!left_justify && pad_char == '0' && length + 1 < width)
            dest[length++] = '0';
        dest[length++] = '-';
    }

    const int32_t text_length = length;
    while (length < width)
        dest[length++] = left_justify ? ' ' : pad_char;

    reverse(dest, left_justify ? text_length : length);
    return length;
}
