// Measures one boot on the emulated board, from the image's entry to the hand-off.
//
//   bench_image IMAGE STREAM
#include "startup/host/files.h"
#include "startup/host/report.h"
#include "tests/emulator/board.h"

#include <cstdio>

namespace {

// Reports the cost of a boot that reaches the kernel. It takes IMAGE to contain the whole of
// STREAM, since the difference of their sizes counts as the loader's.
void bench_image(const arguments& args) {
    const bytes image = read_file(args[0]), stream = read_file(args[1]);
    // Called for its effect on loader_state, whose kernel_size is the divisor below.
    carry_stream(stream, 0);

    // Without measure only selected instructions are hooked, and the instruction count and stack
    // depth would mean little.
    const boot_record boot = boot_on_board(image, {.measure = true});
    if (boot.outcome != boot_outcome::arrived)
        refuse("the kernel was not entered; make run shows why");

    std::printf("\ninstructions from entry to hand-off  %s\n", grouped(boot.instructions).c_str());
    std::printf("instructions per decoded byte        %.2f\n",
                static_cast<double>(boot.instructions) / loader_state.kernel_size);
    std::printf("loader's bytes before the stream     %s\n",
                grouped(image.size() - stream.size()).c_str());
    std::printf("stack used                           %s of %s bytes\n",
                grouped(boot.stack_used).c_str(), grouped(BOOT_STACK_SIZE).c_str());
}

} // namespace

int main(int argc, char** argv) {
    return run_program(bench_image, 2, argc, argv);
}
