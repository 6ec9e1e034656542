/*
 * Turns exceptions into an error line and an exit status, so that code below main can give up at
 * any depth by calling refuse.
 */
#include "startup/host/report.h"

#include <cstdio>
#include <stdexcept>

std::string grouped(uint64_t number) {
    std::string text = std::to_string(number);
    // Working from the right keeps the remaining positions valid: 24772608 gets commas at 5 and
    // then 2.
    for (size_t end = text.size(); end > 3; end -= 3)
        text.insert(end - 3, 1, ',');
    return text;
}

void refuse(const std::string& reason) {
    throw std::runtime_error(reason);
}

int run_program(void (*program)(const arguments&), int count, int argc, char** argv) {
    try {
        if (argc != count + 1)
            refuse(argv[0] + (" takes " + std::to_string(count) + " arguments; run it with make"));
        program(arguments(argv + 1, argv + argc));
        return 0;
    } catch (const std::exception& error) {
        // Flushed first so that earlier output precedes the error.
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", error.what());
        return 1;
    }
}
