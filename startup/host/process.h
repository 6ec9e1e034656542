#pragma once

#include <string>
#include <vector>

struct process_result {
    bool succeeded;
    std::string output; // standard output and standard error together
};

// Runs a program from PATH to its end, with no input. No shell sees the words.
process_result run_process(std::vector<std::string> command);
