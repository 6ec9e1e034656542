// Builds images as a user does: with make, from the top of the source tree.
#pragma once

#include "startup/host/places.h"
#include "startup/host/process.h"

#include <string>

// A path in the tests' own folder, which is emptied at the start of each run.
std::string scratch(const std::string& name);

// Writes a file there and returns its path.
std::string scratch_file(const std::string& name, const bytes& contents);

// The O= of the builds, unless `words` names another.
std::string output_folder();

// `before` is what stands before make on the command line: NAME=value, then a wrapper if any.
// The package manager is out of its reach: a stand-in says "apt-get was called" and does nothing.
process_result make(const std::vector<std::string>& words,
                    const std::vector<std::string>& before = {});

// Puts a shell script in front of the real `command` for every make, until its file is removed.
std::string stand_in(const std::string& command, const std::string& script);

struct built_image {
    bytes raw, elf;
    std::string report; // what the build printed
};

// `make image`; throws if it fails.
built_image build_image(std::vector<std::string> settings);
built_image build_image_with_stream(const bytes& stream);

// Compressible, yet different at every offset and for every seed.
bytes sample_kernel(size_t size, unsigned seed = 1);
