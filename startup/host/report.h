// How the programs on the build machine talk to the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "24,772,608"
std::string grouped(uint64_t number);

// Ends the program; run_program prints the reason.
[[noreturn]] void refuse(const std::string& reason);

using arguments = std::vector<std::string>;

// The whole of a main(): runs `program` on exactly `count` arguments, and turns whatever it throws
// into a line "error: ..." and a status of 1.
int run_program(void (*program)(const arguments&), int count, int argc, char** argv);
