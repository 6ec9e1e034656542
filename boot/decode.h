#pragma once

enum class decode_result { success, data_error };

// Decodes the coded data behind a valid header to kernel_load_addr, and stops after kernel_size
// bytes or at an end marker, whichever comes first. It is a data error if the input runs out or
// if the data refers to a byte before the first. There is no checksum: other damage goes unnoticed.
decode_result decode_kernel();
