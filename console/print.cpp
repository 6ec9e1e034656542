#include "console/print.h"

#include "console/number.h"
#include "console/writer.h"
#include "startup/cpu.h"

namespace {

constexpr int32_t longest_piece = 256;

// Named so that it keeps a slot of its own: the linker folds a "" into the NUL of another text.
alignas(4) constexpr char end_call_text[] = "";

struct field_style {
    bool left_justify;
    char pad_char;
    int32_t width;
};

void stop_if_too_long(int32_t length) {
    if (length > longest_piece) {
        constexpr const char* message = "fatal error in lp_Print!";
        console_write(0, message, __builtin_strlen(message));
        spin_forever();
    }
}

// The number of characters before `end`, or before the NUL if that comes first.
int32_t length_up_to(const char* text, char end) {
    int32_t length = 0;
    while (text[length] != '\0' && text[length] != end)
        ++length;
    return length;
}

bool skip(const char*& format, char expected) {
    const bool found = *format == expected;
    format += found;
    return found;
}

// Wraps modulo 2^32, so a huge number can come out negative.
int32_t read_decimal(const char*& format) {
    uint32_t value = 0;
    while (*format >= '0' && *format <= '9')
        value = value * 10 + static_cast<uint32_t>(*format++ - '0');
    return static_cast<int32_t>(value);
}

// Reads what stands between a '%' and its letter.
field_style read_style(const char*& format) {
    field_style style;
    skip(format, 'l');
    style.left_justify = skip(format, '-');
    style.pad_char = skip(format, '0') ? '0' : ' ';
    style.width = read_decimal(format);
    if (skip(format, '.'))
        read_decimal(format);
    return style;
}

// 0 for a letter that is no number conversion.
uint32_t base_of(char letter) {
    if (letter == 'd' || letter == 'D' || letter == 'u' || letter == 'U')
        return 10;
    if (letter == 'x' || letter == 'X')
        return 16;
    if (letter == 'o' || letter == 'O')
        return 8;
    return letter == 'b' ? 2 : 0;
}

int32_t number_field(char* dest, uint32_t word, char letter, const field_style& style) {
    stop_if_too_long(style.width); // the digits alone always fit
    const bool negative = (letter == 'd' || letter == 'D') && static_cast<int32_t>(word) < 0;
    return format_number(dest, negative ? -word : word, base_of(letter), negative, style.width,
                         style.left_justify, style.pad_char, letter == 'X');
}

int32_t text_field(char* dest, const char* text, int32_t text_length, const field_style& style) {
    const int32_t length = style.width > text_length ? style.width : text_length;
    stop_if_too_long(length);
    const int32_t start = style.left_justify ? 0 : length - text_length;
    for (int32_t i = 0; i < length; ++i)
        dest[i] = i >= start && i - start < text_length ? text[i - start] : ' ';
    return length;
}

} // namespace

void lp_Print(const char* format, va_list arg_words) {
    char field_buf[longest_piece];

    for (;;) {
        const int32_t run = length_up_to(format, '%');
        stop_if_too_long(run);
        console_write(0, format, run);
        format += run;
        if (!skip(format, '%'))
            break;

        const field_style style = read_style(format);
        const char letter = *format;
        if (letter == '\0')
            continue;

        if (base_of(letter) != 0) {
            const uint32_t word = va_arg(arg_words, uint32_t);
            console_write(0, field_buf, number_field(field_buf, word, letter, style));
        } else if (letter == 'c') {
            const auto character = static_cast<char>(va_arg(arg_words, uint32_t));
            console_write(0, field_buf, text_field(field_buf, &character, 1, style));
        } else if (letter == 's') {
            const char* text = va_arg(arg_words, const char*);
            const int32_t length = length_up_to(text, '\0');
            console_write(0, field_buf, text_field(field_buf, text, length, style));
        } else {
            console_write(0, format, 1);
        }
        ++format;
    }

    console_write(0, end_call_text, 1);
}

void console_print(const char* format, ...) {
    va_list arg_words;
    va_start(arg_words, format);
    lp_Print(format, arg_words);
    va_end(arg_words);
}
