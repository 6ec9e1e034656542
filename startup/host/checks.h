// What the build refuses to carry. `name` is what the user calls the input.
#pragma once

#include "startup/host/places.h"

#include <string>

// What a build leaves in the output folder, in the order in which it puts them there.
constexpr const char* results[] = {"loader.map", "loader.debug.elf", "loader.elf", "loader.bin"};

void check_not_a_result(const std::string& name, const std::string& output_folder);

bytes read_kernel(const std::string& name, const std::string& cross_compile);
bytes read_stream(const std::string& name);

// Decodes a stream with the loader's own code and returns the kernel. `remedy` ends each refusal.
bytes unpack_stream(const bytes& stream, const std::string& name, const std::string& remedy);

// The refusal begins with `subject`, as in "vmlinux is", and shows how to convert `elf_name`.
void check_not_elf(const bytes& kernel, const std::string& subject, const std::string& elf_name,
                   const std::string& cross_compile);

void check_copy_room(uint64_t image_size, const std::string& name);

// `ram_mib` is the user's text for RAM_MIB. Where it is empty, check_ram sets no limit.
uint64_t mib_to_bytes(const std::string& ram_mib);
void check_ram(uint32_t ram_needed, const std::string& ram_mib, const std::string& name);
