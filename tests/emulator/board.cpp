/*
 * Boots an image on an emulated big-endian MIPS 24Kc and records how it went. A board loads the
 * file, sets up the registers, hooks instructions and runs; the hook and the UART callbacks then
 * fill record_ from inside uc_emu_start and call end when the outcome is clear. goal_, running_
 * and in_kernel_ tell them which phase the run is in. A board serves for one boot, because its
 * record is moved out at the end.
 */
#include "tests/emulator/board.h"

#include "startup/host/report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <memory>
#include <set>
#include <unicorn/unicorn.h>

namespace {

// The board's own numbers, on purpose not the loader's.
constexpr uint32_t uart_address = 0x18020000, uart_transmit = 0x00, uart_line_status = 0x14;
constexpr uint32_t uart_idle = 0x60, uart_busy_polls = 2;
constexpr uint32_t rom_address = 0xbfc00000, page_size = 0x1000;
constexpr uint32_t cp0_status = 12, cp0_config = 16;

constexpr uint32_t longest_code = 16 << 10; // searched for instructions to watch
// Hooking every instruction slows the run, so measuring gets ten times as long.
constexpr uint64_t boot_seconds = 60, measured_boot_seconds = 600;
constexpr size_t kernel_instructions = 1'000'000;

struct instruction {
    uint32_t word;

    uint32_t rs() const { return word >> 21 & 31; }
    uint32_t rt() const { return word >> 16 & 31; }
    uint32_t rd() const { return word >> 11 & 31; }
    // Signed, so 0x27bdffe0 yields -32.
    int16_t offset() const { return static_cast<int16_t>(word); }

    bool is_cache() const { return word >> 26 == 0x2f; }
    // The mask leaves rt and rd free but wants select 0, so writes to other selects do not match.
    bool is_mtc0() const { return (word & 0xffe007ff) == 0x40800000; }
    bool is_jr() const { return (word & 0xfc1fffff) == 0x00000008; }
    bool is_ehb() const { return word == 0x000000c0; }
    bool is_sync() const { return word == 0x0000000f; }
    // Branch offsets count from the delay slot, so -1 leads back to the branch.
    bool is_branch_to_itself() const { return word == 0x1000ffff; }
    bool moves_sp() const { return word >> 16 == 0x27bd; } // addiu sp, sp, offset
};

void check(uc_err error) {
    if (error != UC_ERR_OK)
        refuse(std::string("the emulator failed: ") + uc_strerror(error));
}

class board {
public:
    explicit board(const board_setup& setup) : setup_(setup) {
        record_.ram = junk_ram(setup.ram_size);
        check(uc_open(UC_ARCH_MIPS, uc_mode(UC_MODE_MIPS32 | UC_MODE_BIG_ENDIAN), &cpu_));
        check(uc_ctl_set_cpu_model(cpu_, UC_CPU_MIPS32_24KC));
        // Unicorn works directly on the record's bytes, so the vector must not be resized while
        // the engine is open. The size has to be a multiple of the 4 KiB page.
        check(uc_mem_map_ptr(cpu_, 0, setup.ram_size, UC_PROT_ALL, record_.ram.data()));
        check(uc_mem_map(cpu_, physical(rom_address), page_size, UC_PROT_ALL));
        check(uc_mmio_map(cpu_, uart_address, page_size, read_uart, this, write_uart, this));
    }
    // The callbacks hold this board's address and the destructor closes the engine, so a copy
    // would break both.
    board(const board&) = delete;
    ~board() { uc_close(cpu_); }

    boot_record boot(const bytes& file) {
        // The order matters: watch_loader scans the code that load has put in RAM, and the CP0
        // writes run before any hook exists.
        const uint32_t entry = load(file);
        leave_cpu_as_a_bootloader_does();
        watch_loader(entry);

        const uint64_t seconds = setup_.measure ? measured_boot_seconds : boot_seconds;
        run(entry, seconds * UC_SECOND_SCALE, 0);
        if (setup_.until == run_until::kernel_spins && record_.outcome == boot_outcome::arrived)
            run_kernel();

        // Taken before the CP0 reads, which execute further instructions and overwrite k0.
        record_.sp = gpr(UC_MIPS_REG_SP);
        for (int i = 0; i < 4; ++i)
            record_.args[i] = gpr(UC_MIPS_REG_A0 + i);
        record_.status = read_cp0(cp0_status);
        record_.config = read_cp0(cp0_config);
        return std::move(record_);
    }

private:
    // ---- The bootloader

    // Returns the entry address.
    uint32_t load(const bytes& file) {
        // A file without the ELF magic is loaded whole and entered at its first byte. For an ELF
        // file only the first program header counts, and only its file bytes are written, so
        // memory beyond them keeps its junk.
        uint32_t offset = 0, length = static_cast<uint32_t>(file.size());
        uint32_t address = setup_.load_address, entry = address;
        if (file.size() >= SELFMAG && std::memcmp(file.data(), ELFMAG, SELFMAG) == 0) {
            const uint32_t segment = big_endian_word(file, offsetof(Elf32_Ehdr, e_phoff));
            entry = big_endian_word(file, offsetof(Elf32_Ehdr, e_entry));
            offset = big_endian_word(file, segment + offsetof(Elf32_Phdr, p_offset));
            address = big_endian_word(file, segment + offsetof(Elf32_Phdr, p_paddr));
            length = big_endian_word(file, segment + offsetof(Elf32_Phdr, p_filesz));
        }
        // Added in 64 bits, since 0xffffffff + 2 would wrap to 1 in 32 and pass.
        if (uint64_t{offset} + length > file.size())
            refuse("the ELF file's segment ends beyond the file");
        check(uc_mem_write(cpu_, physical(address), file.data() + offset, length));
        return entry;
    }

    void leave_cpu_as_a_bootloader_does() {
        // CP0 comes first because each write goes through k0, which the loop below then fills with
        // junk.
        write_cp0(cp0_status, setup_.status);
        write_cp0(cp0_config, bootloader_config);
        // The values differ and are odd, so a word access through a leftover register is
        // misaligned.
        for (int reg = UC_MIPS_REG_1; reg <= UC_MIPS_REG_31; ++reg)
            set_gpr(reg, 0xdead0001 + 4 * reg);
        for (int i = 0; i < 4; ++i)
            set_gpr(UC_MIPS_REG_A0 + i, bootloader_args[i]);
    }

    // ---- The CPU

    uint32_t gpr(int reg) const {
        uint32_t value = 0;
        uc_reg_read(cpu_, reg, &value);
        return value;
    }

    void set_gpr(int reg, uint32_t value) { check(uc_reg_write(cpu_, reg, &value)); }

    // Unicorn gives no access to most of CP0, so the CPU does it, through k0.
    void write_cp0(uint32_t reg, uint32_t value) {
        set_gpr(UC_MIPS_REG_K0, value);
        // For Status, register 12, the word is 0x409a6000.
        execute(0x409a0000 | reg << 11); // mtc0 k0, reg
    }

    uint32_t read_cp0(uint32_t reg) {
        execute(0x401a0000 | reg << 11); // mfc0 k0, reg
        return gpr(UC_MIPS_REG_K0);
    }

    // Each instruction gets a new place in the ROM, so that no earlier translation is reused.
    void execute(uint32_t word) {
        // RAM and ROM hold big-endian words whatever the build machine's order.
        const uint32_t stored = htobe32(word), address = next_rom_address_;
        // The page has room for 512 such steps; a boot takes four.
        next_rom_address_ += 8;
        check(uc_mem_write(cpu_, physical(address), &stored, sizeof stored));
        check(uc_emu_start(cpu_, address, address + 4, 0, 0));
    }

    void run(uint32_t entry, uint64_t microseconds, size_t instructions) {
        running_ = true;
        // No instruction lies at UINT32_MAX, so the run stops through end, a limit or an emulator
        // error. A limit of 0 means none.
        const uc_err error = uc_emu_start(cpu_, entry, UINT32_MAX, microseconds, instructions);
        // Still running means that no callback called end. Unicorn reports UC_ERR_OK when a limit
        // expires, so that case gets its own text.
        if (running_)
            end(boot_outcome::fault, error == UC_ERR_OK ? "it runs on and on" : uc_strerror(error));
    }

    // Carries on from the kernel's first instruction, which end stopped short of. The old hooks
    // give way to one over all addresses, since the kernel may spin anywhere; if it does not
    // within its instruction limit, run turns the outcome into a fault.
    void run_kernel() {
        in_kernel_ = true;
        for (const uc_hook hook : hooks_)
            check(uc_hook_del(cpu_, hook));
        watch(0, UINT32_MAX);
        run(kernel_load_addr, 0, kernel_instructions);
    }

    void end(boot_outcome outcome, const std::string& fault = "") {
        record_.outcome = outcome;
        record_.fault = fault;
        // Read here because the later CP0 reads move the PC.
        record_.pc = gpr(UC_MIPS_REG_PC);
        running_ = false;
        uc_emu_stop(cpu_);
    }

    // ---- Watching instructions

    void watch(uint32_t first, uint32_t last) {
        // Without captures the lambda converts to the plain function pointer that Unicorn takes;
        // the board travels as the user pointer.
        const uc_cb_hookcode_t callback = [](uc_engine*, uint64_t address, uint32_t, void* self) {
            static_cast<board*>(self)->before_instruction(static_cast<uint32_t>(address));
        };
        check(uc_hook_add(cpu_, &hooks_.emplace_back(), UC_HOOK_CODE,
                          reinterpret_cast<void*>(callback), this, first, last));
    }

    // A hook on every instruction is slow, so unless measuring only the telling ones get one.
    void watch_loader(uint32_t entry) {
        if (setup_.measure)
            return watch(0, UINT32_MAX);

        // The hand-off address is watched from the start, though it counts as the goal only after
        // the entry code.
        std::set<uint32_t> addresses = {kernel_load_addr};
        bool in_entry_code = true;
        for (uint32_t offset = 0; offset < longest_code; offset += 4) {
            const instruction i = fetch(entry + offset);
            if (i.is_cache() || i.is_mtc0() || i.is_ehb() || i.is_sync() ||
                i.is_branch_to_itself() || (in_entry_code && i.is_jr()))
                addresses.insert({entry + offset, loader_link_addr + offset});
            // Only the first JR matters, so later function returns cost no hooks.
            in_entry_code = in_entry_code && !i.is_jr();
        }
        for (const uint32_t address : addresses)
            watch(address, address);
    }

    instruction fetch(uint32_t address) const {
        const bool in_ram = physical(address) + 4 <= record_.ram.size();
        // Outside RAM the word reads as 0, a nop, which matches none of the watched kinds.
        return {in_ram ? big_endian_word(record_.ram, physical(address)) : 0};
    }

    void before_instruction(uint32_t address) {
        // Hooks also fire for the CP0 reads after the run, which must not be recorded.
        if (!running_)
            return;
        const instruction i = fetch(address);
        // A spin at the goal itself is left to the check below, so a kernel that starts with one
        // has arrived, not halted. Before the goal, a spin means that the loader gave up.
        if (i.is_branch_to_itself() && (in_kernel_ || address != goal_))
            return end(in_kernel_ ? boot_outcome::arrived : boot_outcome::halted);
        if (in_kernel_)
            return;
        if (address == goal_)
            return end(boot_outcome::arrived);

        // Counts only hooked instructions, so it is the full number only when measuring.
        ++record_.instructions;
        // The hook runs before the instruction, so the registers still hold its inputs.
        const auto value_of = [&](uint32_t reg) { return gpr(UC_MIPS_REG_0 + reg); };
        if (i.is_cache())
            record_.events.push_back({cpu_event::cache, i.rt(), value_of(i.rs()) + i.offset()});
        else if (i.is_mtc0())
            record_.events.push_back({cpu_event::cp0_write, i.rd(), value_of(i.rt())});
        else if (i.is_ehb() || i.is_sync())
            record_.events.push_back({i.is_ehb() ? cpu_event::ehb : cpu_event::sync});
        else if (i.is_jr() && !goal_)
            leave_entry_code(value_of(i.rs()));
        else if (i.moves_sp() && goal_)
            record_.stack_used =
                std::max(record_.stack_used, first_sp_ - gpr(UC_MIPS_REG_SP) - i.offset());
    }

    // The first JR goes to boot_main. Only from then on does kernel_load_addr mean the kernel.
    void leave_entry_code(uint32_t target) {
        // Stack use is measured from here. With SP already 32 lower, an addiu of -32 gives 32 + 32
        // = 64 bytes; max ignores the smaller depths when SP is raised again.
        first_sp_ = gpr(UC_MIPS_REG_SP);
        goal_ = setup_.until == run_until::boot_main ? target : kernel_load_addr;
        // The target becomes known only now, so its hook is added during the run.
        if (goal_ == target)
            watch(target, target);
    }

    // ---- The UART: busy for a few polls after each character, and strict

    static uint64_t read_uart(uc_engine*, uint64_t offset, unsigned size, void* self) {
        board& b = *static_cast<board*>(self);
        if (offset != uart_line_status || size != 4)
            b.end(boot_outcome::fault, "a UART read other than the line status word");
        // After each character two polls return 0, and the third finds the UART idle.
        if (b.uart_busy_ == 0)
            return uart_idle;
        --b.uart_busy_;
        return 0;
    }

    static void write_uart(uc_engine*, uint64_t offset, unsigned size, uint64_t word, void* self) {
        board& b = *static_cast<board*>(self);
        // A character sent without waiting for idle ends the run as a fault, so missing polls show
        // up.
        if (offset != uart_transmit || size != 4 || b.uart_busy_ != 0)
            return b.end(boot_outcome::fault, "a UART write other than a word to send, when idle");
        b.uart_busy_ = uart_busy_polls;
        b.record_.console += static_cast<char>(word);
        if (b.setup_.echo_console) {
            std::putchar(b.record_.console.back());
            std::fflush(stdout);
        }
    }

    const board_setup setup_;
    boot_record record_;
    uc_engine* cpu_ = nullptr;
    std::vector<uc_hook> hooks_;
    uint32_t next_rom_address_ = rom_address;
    uint32_t goal_ = 0; // where the run ends well; 0 while the entry code runs
    uint32_t first_sp_ = 0;
    uint32_t uart_busy_ = 0;
    bool running_ = false, in_kernel_ = false;
};

} // namespace

// Bounds-checked: an offset past the end throws std::out_of_range, so a truncated ELF header
// becomes an error.
uint32_t big_endian_word(const bytes& memory, size_t offset) {
    return memory.at(offset) << 24 | memory.at(offset + 1) << 16 | memory.at(offset + 2) << 8 |
           memory.at(offset + 3);
}

bytes junk_ram(uint32_t size) {
    bytes ram(size);
    // Writes eight bytes at a time, so the size must be a multiple of 8. The pattern depends only
    // on the offset, which makes every boot start from the same RAM.
    for (uint32_t offset = 0; offset < size; offset += 8) {
        const uint64_t junk = (offset + 1) * 0x9e3779b97f4a7c15 | 0x0101010101010101; // never 0
        std::memcpy(&ram[offset], &junk, sizeof junk);
    }
    return ram;
}

boot_record boot_on_board(const bytes& file, const board_setup& setup) {
    return board(setup).boot(file);
}
