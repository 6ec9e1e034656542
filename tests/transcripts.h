// What a boot puts on the serial line, byte for byte.
#pragma once

#include <string>

namespace transcript {

inline const std::string banner = "\n\r\n\rTarvolt kernel loader for AR7XXX/AR9XXX\n\r"
                                  "MIPS32r2 big-endian, LZMA kernel\n\r";
inline const std::string until_done = banner + "Decompressing kernel... done!\n\r";
inline const std::string success = until_done + "Starting kernel at 80060000...\n\r\n\r";
inline const std::string bad_header =
    banner + "Incorrect LZMA stream properties!\n\r\n\rSystem halted!\n\r";
inline const std::string bad_data =
    banner + "Decompressing kernel... failed, data error!\n\r\n\rSystem halted!\n\r";

} // namespace transcript
