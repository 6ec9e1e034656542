#pragma once

#include "startup/host/places.h"

// The raw image as an ELF executable with one segment, loaded and entered at kernel_load_addr.
// Every byte around the image follows from its length alone, whatever the toolchain.
bytes wrap_as_elf(const bytes& image);
