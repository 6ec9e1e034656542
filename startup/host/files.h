// Files as byte vectors. A failure is thrown, with the file's name and the system's reason.
#pragma once

#include "startup/host/places.h"

#include <string>

bytes read_file(const std::string& path, uint64_t at_most = UINT64_MAX);
void write_file(const std::string& path, const bytes& contents);
