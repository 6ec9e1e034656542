// Boots an image on the emulated board and shows its serial console.
//
//   run_image IMAGE RAM_MIB demo|hand-off
#include "startup/host/checks.h"
#include "startup/host/files.h"
#include "startup/host/report.h"
#include "tests/emulator/board.h"

#include <algorithm>
#include <iostream>

namespace {

void run_image(const arguments& args) {
    const std::string &image = args[0], &ram_mib = args[1];
    const bool demo = args[2] == "demo";

    board_setup setup = {.until = demo ? run_until::kernel_spins : run_until::hand_off,
                         .echo_console = true};
    if (!ram_mib.empty())
        setup.ram_size = std::min<uint64_t>(setup.ram_size, mib_to_bytes(ram_mib));

    const boot_record boot = boot_on_board(read_file(image), setup);
    if (boot.outcome == boot_outcome::halted)
        refuse("the loader halted");
    if (boot.outcome == boot_outcome::fault)
        refuse("the boot failed: " + boot.fault);
    std::cout << (demo ? "The demo kernel was entered and has finished.\n"
                       : "The kernel was entered. The emulated board follows it no further than "
                         "this hand-off.\n");
}

} // namespace

int main(int argc, char** argv) {
    return run_program(run_image, 3, argc, argv);
}
