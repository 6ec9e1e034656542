#include "startup/cache.h"

#include "startup/cpu.h"
#include "startup/memory_map.h"

void flush_cache_range(uint32_t start, uint32_t length) {
    if (length == 0)
        return;

    const uint32_t first = start - start % CACHE_LINE_SIZE;
    for (uint32_t line = first; line < start + length; line += CACHE_LINE_SIZE)
        flush_cache_line(line);
}
