#include "console/number.h"
#include "console/print.h"
#include "console/writer.h"
#include "tests/logic/fake_platform.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

const std::string fatal = "fatal error in lp_Print!<stopped>";

std::string blanks(size_t count) {
    return std::string(count, ' ');
}

template <typename... Words>
std::string printed(const std::string& format, Words... words) {
    platform = {};
    try {
        console_print(format.c_str(), words...);
    } catch (spinning) {
        return platform.console + "<stopped>";
    }
    return platform.console;
}

TEST(Uart, WaitsForBit5AloneBeforeAndAfterEachWrite) {
    platform = {};
    platform.line_status = {
        0x00, 0x01, 0x40, 0x20, // before the line feed
        0xdf, 0x61,             // after it
        0x00, 0x20,             // before the carriage return
        0x00, 0x00, 0x20,       // after it
    };
    console_write(0, "\n", 1);
    EXPECT_EQ(platform.uart_accesses, "rrrrWrrrrWrrr");
}

TEST(Uart, WidensEachCharacterWithItsSign) {
    platform = {};
    console_write(0, "\x7f\x80\xe9", 3);
    EXPECT_EQ(platform.uart_words, (std::vector<uint32_t>{0x7f, 0xffffff80, 0xffffffe9}));
}

TEST(Writer, AddsCarriageReturnsAndDropsOnlyTheEndCall) {
    const struct {
        const char* name;
        const char* text;
        int32_t length;
        std::string sent;
    } rows[] = {
        {"carriage return follows line feed", "a\n\nb", 4, "a\n\r\n\rb"},
        {"carriage return is left alone", "\r\n\r", 3, "\r\n\r\r"},
        {"stops at the length", "abc", 2, "ab"},
        {"end call", "", 1, ""},
        {"NULs in a longer text", "\0a\0", 3, "\0a\0"s},
        {"length 0 reads nothing", nullptr, 0, ""},
        {"negative length reads nothing", nullptr, INT32_MIN, ""},
    };
    for (const auto& row : rows) {
        platform = {};
        console_write(7, row.text, row.length);
        EXPECT_EQ(platform.console, row.sent) << row.name;
    }
}

TEST(Number, WritesTheFieldAndNothingBehindIt) {
    const struct {
        std::string field;
        uint32_t value, base;
        bool negative;
        int32_t width;
        bool left_justify;
        char pad_char;
    } rows[] = {
        {"0", 0, 10, false, 0, false, ' '},
        {"7", 7, 10, false, -1, false, ' '},
        {"12345", 12345, 10, false, 2, true, ' '},
        {"00042", 42, 10, false, 5, false, '0'},
        {"-0042", 42, 10, true, 5, false, '0'},
        {"-42", 42, 10, true, 3, false, '0'},
        {"**-42", 42, 10, true, 5, false, '*'},
        {"-42  ", 42, 10, true, 5, true, '0'},
        {"-" + std::string(32, '1'), 0xffffffff, 2, true, 0, false, '0'},
    };
    for (const auto& row : rows) {
        std::string buffer(40, '?');
        const int32_t length = format_number(buffer.data(), row.value, row.base, row.negative,
                                             row.width, row.left_justify, row.pad_char, false);
        EXPECT_EQ(length, std::ssize(row.field)) << row.field;
        EXPECT_EQ(buffer, row.field + std::string(40 - row.field.size(), '?'));
    }
}

TEST(Formatter, ConvertsNumbers) {
    EXPECT_EQ(printed("%d %D %d %d", 0, -5, INT32_MIN, INT32_MAX), "0 -5 -2147483648 2147483647");
    EXPECT_EQ(printed("%u %U", -1, -2), "4294967295 4294967294");
    EXPECT_EQ(printed("%o %O %b", 8, -1, 5), "10 37777777777 101");
    EXPECT_EQ(printed("%x %X %08x", 0xfedcba90, 0xfedcba90, 0xab), "fedcba90 FEDCBA90 000000ab");
    EXPECT_EQ(printed("%5d|%-5d|%05d|%-05d|", -42, -42, -42, -42), "  -42|-42  |-0042|-42  |");
    EXPECT_EQ(printed("%l5d|%5.3d|%.d|", 1, 2, 3), "    1|    2|3|");
}

TEST(Formatter, PadsCharactersAndTextsWithBlanksOnly) {
    EXPECT_EQ(printed("%c|%3c|%-3c|%03c|", 0x141, 'B', 'C', 'D'), "A|  B|C  |  D|");
    EXPECT_EQ(printed("%c|%3c|", 0, 0), "|  \0|"s);
    EXPECT_EQ(printed("%05s|%-05s|%3s|%s|", "abc", "abc", "", ""), "  abc|abc  |   ||");
    EXPECT_EQ(printed("%2s|%.2s|%s", "abcdef", "abcdef", "%d\n"), "abcdef|abcdef|%d\n\r");
}

TEST(Formatter, PrintsOtherLettersAndTakesNoWordForThem) {
    EXPECT_EQ(printed("%%%5%%q%B%i%\xe9|%d", 7), "%%qBi\xe9|7");
    EXPECT_EQ(printed("%0-5d|%--5d|%lld|%5ld|%-l5d|%d", 7), "-5d|-5d|ld|ld|l5d|7");
    for (const char* format : {"x%", "x%l", "x%-", "x%0", "x%5", "x%.", "x%-05.3"})
        EXPECT_EQ(printed(format + "\0beyond"s), "x") << format;
}

TEST(Formatter, WrapsWidthsModulo2To32) {
    EXPECT_EQ(printed("%4294967299d|", 42), " 42|");
    EXPECT_EQ(printed("%4294967295d|%4294967295s|%2147483648c|", 42, "abc", 'A'), "42|abc|A|");
}

TEST(Formatter, PassesPiecesOf256AndStopsAt257) {
    EXPECT_EQ(printed(blanks(256) + "%%" + blanks(256)), blanks(256) + "%" + blanks(256));
    EXPECT_EQ(printed("%256d", 1), blanks(255) + "1");
    EXPECT_EQ(printed("%-256c", 'c'), "c" + blanks(255));
    EXPECT_EQ(printed("%s", blanks(256).c_str()), blanks(256));

    EXPECT_EQ(printed("x%d" + blanks(257), 5), "x5" + fatal);
    EXPECT_EQ(printed("x%257d", 1), "x" + fatal);
    EXPECT_EQ(printed("x%-257c", 'c'), "x" + fatal);
    EXPECT_EQ(printed("x%257s", ""), "x" + fatal);
    EXPECT_EQ(printed("x%s", blanks(257).c_str()), "x" + fatal);
}

} // namespace
