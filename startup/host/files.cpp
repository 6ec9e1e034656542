#include "startup/host/files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

bytes read_file(const std::string& path, uint64_t at_most) {
    std::ifstream file(path, std::ios::binary);
    bytes contents(file ? std::min<uint64_t>(std::filesystem::file_size(path), at_most) : 0);
    if (!file.read(reinterpret_cast<char*>(contents.data()), std::ssize(contents)))
        throw std::system_error(errno, std::generic_category(), "cannot read " + path);
    return contents;
}

void write_file(const std::string& path, const bytes& contents) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(contents.data()), std::ssize(contents));
    file.close();
    if (!file)
        throw std::system_error(errno, std::generic_category(), "cannot write " + path);
}
