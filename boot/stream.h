// The carried stream: an .lzma file that runs to the end of the image.
//
//   byte 0    properties, (pb * 5 + lp) * 9 + lc
//   1 to 4    dictionary size; not used
//   5 to 12   decoded size, little-endian; only the low half is used
//   13 on     coded data
#pragma once

#include <stdint.h>

enum class header_result { valid, invalid };

void open_kernel_stream();

// Has no bound test: the link guarantees a whole header, and nothing else is read this way.
uint32_t stream_read_byte();

// Leaves the cursor on the coded data and sets kernel_size; if valid, also lc, lp and pb.
// Only the properties byte can be invalid.
header_result read_stream_header();
