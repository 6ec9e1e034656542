/* All of the C library that the LZMA decoder needs. The board has no other. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memcpy(void* dest, const void* source, size_t length);

#ifdef __cplusplus
}
#endif
