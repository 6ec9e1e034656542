#include <string.h>

// Small rather than fast: the decoder calls it only on cut input, for fewer than 20 bytes.
void* memcpy(void* dest, const void* source, size_t length) {
    for (size_t i = 0; i < length; ++i)
        static_cast<char*>(dest)[i] = static_cast<const char*>(source)[i];
    return dest;
}
