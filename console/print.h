// Formatted printing. A conversion is  %[l][-][0][width][.digits]letter , in just that order:
//
//   d D  signed decimal     o O  octal     x X  hexadecimal    c  character
//   u U  unsigned decimal   b    binary                        s  NUL-terminated text
//
// Each takes one 32-bit word. 'l' and '.digits' have no effect; any other letter prints itself.
// A literal run or a field of more than 256 characters stops the loader.
#pragma once

#include <stdarg.h>

void console_print(const char* format, ...);

// On the board a va_list is simply the address of the first of the consecutive argument words.
void lp_Print(const char* format, va_list arg_words);
