#pragma once

#include <stdint.h>

// Makes bytes that were stored into a range of KSEG0 fit to be executed: the instruction cache
// does not see the data cache. Touches only the lines that hold a byte of the range; no barrier.
void flush_cache_range(uint32_t start, uint32_t length);
