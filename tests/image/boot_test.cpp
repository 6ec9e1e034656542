// The shipped bytes on the emulated board. The expected addresses are worked out here from the
// image's length, not taken from the loader's headers or its link.
#include "startup/host/report.h"
#include "tests/crafted_stream.h"
#include "tests/emulator/board.h"
#include "tests/image/build.h"
#include "tests/transcripts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr uint32_t load = 0x80060000, link = 0x81800000;
constexpr uint32_t default_workspace = 31'960; // lc + lp = 3

struct memory_map {
    explicit memory_map(const bytes& image)
        : length(static_cast<uint32_t>(image.size())), image_end(link + length),
          state((image_end + 31) / 32 * 32), stack_top(state + 32 + 8192) {}
    uint32_t length, image_end, state, stack_top;
};

bool holds(const boot_record& boot, uint32_t address, const bytes& expected) {
    return std::equal(expected.begin(), expected.end(), boot.ram.begin() + physical(address));
}

struct range {
    uint32_t start, end;
};

// Everything but the `used` ranges must still be the junk that it was.
void expect_untouched_outside(bytes ram, std::initializer_list<range> used) {
    static const bytes junk = junk_ram(board_setup().ram_size);
    for (const auto [start, end] : used)
        std::copy_n(&junk[physical(start)], end - start, &ram[physical(start)]);
    EXPECT_TRUE(ram == junk) << "touched at physical " << std::hex
                             << std::ranges::mismatch(ram, junk).in1 - ram.begin();
}

void add_flush(std::vector<cpu_event>& events, uint32_t start, uint32_t end) {
    for (uint32_t line = start; line < end; line += 32)
        events.insert(events.end(),
                      {{cpu_event::cache, 0x15, line}, {cpu_event::cache, 0x10, line}});
}

// Every CP0 write, barrier and cache operation of the entry code, in order.
std::vector<cpu_event> entry_events(const memory_map& map, bool moves) {
    const auto write = [](uint32_t reg, uint32_t value) {
        return cpu_event{cpu_event::cp0_write, reg, value};
    };
    std::vector<cpu_event> events = {write(18, 0),          write(19, 0),     write(13, 0),
                                     write(12, 0x10400000), {cpu_event::ehb}, write(16, 0x80008483),
                                     write(9, 0),           write(11, 0),     {cpu_event::ehb}};
    if (moves) {
        add_flush(events, link, map.state);
        events.push_back({cpu_event::sync});
    }
    return events;
}

void expect_kernel_entered(const boot_record& boot, const bytes& kernel) {
    ASSERT_EQ(boot.outcome, boot_outcome::arrived) << boot.fault << boot.console;
    EXPECT_EQ(boot.console, transcript::success);
    EXPECT_EQ(boot.pc, load);
    EXPECT_EQ(boot.args, bootloader_args);
    EXPECT_TRUE(holds(boot, load, kernel));
}

// 4,097 bytes, so one byte of the kernel lies in a cache line of its own.
crafted_stream small_kernel() {
    crafted_stream stream = crafted_stream().literals("a small kernel");
    while (stream.text().size() < 4000)
        stream.match(5, 200).literals("+");
    return stream.match(3, static_cast<unsigned>(4097 - stream.text().size()));
}

bytes text_of(const crafted_stream& stream) {
    return {stream.text().begin(), stream.text().end()};
}

// Bytes after the coded data bring the image's length to `remainder` modulo 32.
built_image small_image(size_t remainder) {
    bytes stream = small_kernel().whole();
    static const size_t length = build_image_with_stream(stream).raw.size();
    stream.resize(stream.size() + (remainder - length) % 32, 0xee);
    return build_image_with_stream(stream);
}

TEST(Boot, FromEveryPlacement) {
    const bytes kernel = text_of(small_kernel());
    const built_image image = small_image(8);
    const memory_map map(image.raw);
    const struct {
        const char* name;
        const bytes& file;
        uint32_t address;
    } rows[] = {
        {"raw", image.raw, load},
        {"ELF", image.elf, load},
        {"at the link address", image.raw, link},
        {"through KSEG1", image.raw, 0xa0060000},
        {"at the link address through KSEG1", image.raw, 0xa1800000},
        {"ending at the link address", image.raw, link - map.length},
        {"starting at loader_state", image.raw, map.state},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const range loaded = {row.address, row.address + map.length};
        const bool moves = row.address != link;

        const boot_record entry =
            boot_on_board(row.file, {.load_address = row.address, .until = run_until::boot_main});
        ASSERT_EQ(entry.outcome, boot_outcome::arrived) << entry.fault;
        EXPECT_TRUE(entry.pc > link && entry.pc < map.image_end);
        EXPECT_EQ(entry.sp, map.stack_top - 16);
        EXPECT_TRUE(holds(entry, link, image.raw));
        EXPECT_TRUE(holds(entry, map.state, bytes(32, 0)));
        expect_untouched_outside(entry.ram, {loaded, {moves ? link : map.state, map.state + 32}});

        const boot_record boot = boot_on_board(row.file, {.load_address = row.address});
        expect_kernel_entered(boot, kernel);
        EXPECT_EQ(boot.status, 0x10400000u);
        EXPECT_EQ(boot.config, 0x80008483u);
        std::vector<cpu_event> events = entry_events(map, moves);
        add_flush(events, load, load + 4097);
        EXPECT_TRUE(boot.events == events);
        EXPECT_TRUE(holds(boot, link, image.raw));
        expect_untouched_outside(
            boot.ram, {loaded, {load, load + 4097}, {link, map.stack_top + default_workspace}});
    }
}

TEST(Boot, PutsLoaderStateOnTheFirstLineBoundaryAndFillsIt) {
    for (const size_t remainder : {0, 1}) {
        SCOPED_TRACE(remainder);
        const bytes image = small_image(remainder).raw, stream = small_kernel().whole();
        const memory_map map(image);
        ASSERT_EQ(map.length % 32, remainder);
        const uint32_t coded_data =
            link + 13 + (std::ranges::search(image, stream).begin() - image.begin());

        const boot_record boot = boot_on_board(image);
        expect_kernel_entered(boot, text_of(small_kernel()));
        std::vector<uint32_t> state;
        for (uint32_t offset = 0; offset < 32; offset += 4)
            state.push_back(big_endian_word(boot.ram, physical(map.state + offset)));
        EXPECT_EQ(state, (std::vector<uint32_t>{map.image_end - coded_data, coded_data, 1, 2, 2,
                                                map.stack_top, 4097, load}));
    }
}

TEST(Boot, TurnsInterruptsOffAndKeepsTheRestOfStatus) {
    const bytes image = small_image(0).raw;
    EXPECT_EQ(boot_on_board(image, {.status = 0x1000ff01}).status, 0x1000ff00u);
    EXPECT_EQ(boot_on_board(image, {.status = 0x0040001f}).status, 0x10400000u);
}

TEST(Boot, KernelThatFillsTheRoom) {
    const bytes kernel = sample_kernel(link - load);
    const built_image image =
        build_image({"KERNEL=" + scratch_file("full.bin", kernel), "LZMA_FLAGS=-a0 -mfhc4 -d25"});
    const memory_map map(image.raw);

    const boot_record boot = boot_on_board(image.elf);
    expect_kernel_entered(boot, kernel);
    std::vector<cpu_event> events = entry_events(map, true);
    add_flush(events, load, link);
    EXPECT_TRUE(boot.events == events);
    EXPECT_TRUE(holds(boot, link, image.raw));
    expect_untouched_outside(boot.ram, {{load, map.stack_top + default_workspace}});
}

TEST(Boot, LargestWorkspaceEndsWhereTheBuildSays) {
    const bytes kernel = sample_kernel(50'000);
    const built_image image = build_image(
        {"KERNEL=" + scratch_file("wide.bin", kernel), "LZMA_FLAGS=-lc8 -lp4 -pb4", "RAM_MIB=37"});
    const uint32_t end = memory_map(image.raw).stack_top + 12'590'296;
    EXPECT_NE(image.report.find(grouped(physical(end)) + " bytes"), std::string::npos)
        << image.report;

    const boot_record boot = boot_on_board(image.raw);
    expect_kernel_entered(boot, kernel);
    EXPECT_EQ(big_endian_word(boot.ram, physical(end - 4)), 1024u);
    expect_untouched_outside(boot.ram, {{load, load + 50'000}, {link, end}});
}

TEST(Boot, HaltsOnADamagedImage) {
    const bytes stream = small_kernel().whole(), image = build_image_with_stream(stream).raw;
    const memory_map map(image);
    const struct {
        const char* name;
        bytes start_of_stream;
        std::string console;
    } rows[] = {
        {"properties 225", {225}, transcript::bad_header},
        {"size 0", stream_header(0x6d, 0), transcript::bad_header},
        {"size one above the room", stream_header(0x6d, link - load + 1), transcript::bad_header},
        {"size not recorded", stream_header(0x6d, UINT64_MAX), transcript::bad_header},
        {"input runs out", stream_header(0x6d, 100'000), transcript::bad_data},
        {"match as first symbol", crafted_stream().match(1, 2).whole(), transcript::bad_data},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bytes damaged = image;
        std::ranges::copy(row.start_of_stream, damaged.end() - std::ssize(stream));

        const boot_record boot = boot_on_board(damaged);
        EXPECT_EQ(boot.outcome, boot_outcome::halted) << boot.fault;
        EXPECT_EQ(boot.console, row.console);
        EXPECT_TRUE(boot.events == entry_events(map, true));
        if (row.console == transcript::bad_header) {
            EXPECT_TRUE(holds(boot, load, damaged));
            expect_untouched_outside(boot.ram, {{load, load + map.length}, {link, map.stack_top}});
        }
    }
}

TEST(Run, FollowsTheDemoKernelButAUsersOnlyToTheHandOff) {
    const process_result demo = make({"run"});
    EXPECT_TRUE(demo.succeeded);
    EXPECT_NE(demo.output.find(transcript::success +
                               "Demo kernel: a0=00000002 a1=80001000 a2=a0002000 a3=fedcba98\n\r"),
              std::string::npos)
        << demo.output;

    const process_result own = make({"run", "KERNEL=" + scratch_file("junk", sample_kernel(99))});
    EXPECT_TRUE(own.succeeded);
    EXPECT_NE(own.output.find(transcript::success + "The kernel was entered."), std::string::npos)
        << own.output;
}

TEST(Run, FailsOnAHaltOrAFault) {
    ASSERT_TRUE(make({"run"}).succeeded);
    const auto run = [](const bytes& image) {
        return run_process({output_folder() + "/loader.work/run_image",
                            scratch_file("image.bin", image), "", "hand-off"});
    };
    const process_result halt = run({0x10, 0x00, 0xff, 0xff, 0, 0, 0, 0}); // b .
    EXPECT_FALSE(halt.succeeded);
    EXPECT_EQ(halt.output, "error: the loader halted\n");
    const process_result fault = run({0x00, 0x00, 0x00, 0x0d}); // break
    EXPECT_FALSE(fault.succeeded);
    EXPECT_TRUE(fault.output.starts_with("error: the boot failed")) << fault.output;
}

} // namespace
