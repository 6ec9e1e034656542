#include "startup/host/elf_wrapper.h"

#include "startup/memory_map.h"

#include <elf.h>
#include <endian.h>
#include <string_view>

namespace {

enum section_index : uint16_t { no_section, text, symtab, strtab, shstrtab, section_count };

constexpr uint32_t page_size = 0x1000;
constexpr uint32_t first_global_symbol = 2;

constexpr char symbol_names[] =
    "\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0_binary_loader_bin_end";
constexpr char section_names[] = "\0.symtab\0.strtab\0.shstrtab\0.text";

template <size_t size>
uint32_t offset_in(const char (&names)[size], std::string_view name) {
    return static_cast<uint32_t>(std::string_view(names, size).find(name));
}

uint32_t word_aligned(uint32_t offset) {
    return (offset + 3) & ~3u;
}

// Whatever lies between the file's end so far and `offset` becomes zero bytes.
void put(bytes& file, uint32_t offset, const void* data, size_t size) {
    file.resize(offset);
    const auto* first = static_cast<const uint8_t*>(data);
    file.insert(file.end(), first, first + size);
}

Elf32_Sym global_symbol(std::string_view name, uint32_t value, uint16_t section) {
    return {.st_name = htobe32(offset_in(symbol_names, name)),
            .st_value = htobe32(value),
            .st_info = ELF32_ST_INFO(STB_GLOBAL, STT_NOTYPE),
            .st_shndx = htobe16(section)};
}

Elf32_Shdr string_table(std::string_view name, uint32_t offset, uint32_t size) {
    return {.sh_name = htobe32(offset_in(section_names, name)),
            .sh_type = htobe32(SHT_STRTAB),
            .sh_offset = htobe32(offset),
            .sh_size = htobe32(size),
            .sh_addralign = htobe32(1)};
}

} // namespace

bytes wrap_as_elf(const bytes& image) {
    const auto length = static_cast<uint32_t>(image.size());

    const Elf32_Sym symbols[] = {
        {},
        {.st_value = htobe32(kernel_load_addr),
         .st_info = ELF32_ST_INFO(STB_LOCAL, STT_SECTION),
         .st_shndx = htobe16(text)},
        global_symbol("startup", kernel_load_addr, text),
        global_symbol("_binary_loader_bin_size", length, SHN_ABS),
        global_symbol("_binary_loader_bin_start", kernel_load_addr, text),
        global_symbol("_binary_loader_bin_end", kernel_load_addr + length, text),
    };

    const uint32_t text_at = page_size;
    const uint32_t symtab_at = word_aligned(text_at + length);
    const uint32_t strtab_at = symtab_at + sizeof symbols;
    const uint32_t shstrtab_at = strtab_at + sizeof symbol_names;
    const uint32_t sections_at = word_aligned(shstrtab_at + sizeof section_names);

    const Elf32_Ehdr header = {
        .e_ident = {ELFMAG0, ELFMAG1, ELFMAG2, ELFMAG3, ELFCLASS32, ELFDATA2MSB, EV_CURRENT},
        .e_type = htobe16(ET_EXEC),
        .e_machine = htobe16(EM_MIPS),
        .e_version = htobe32(EV_CURRENT),
        .e_entry = htobe32(kernel_load_addr),
        .e_phoff = htobe32(sizeof(Elf32_Ehdr)),
        .e_shoff = htobe32(sections_at),
        .e_flags = 0,
        .e_ehsize = htobe16(sizeof(Elf32_Ehdr)),
        .e_phentsize = htobe16(sizeof(Elf32_Phdr)),
        .e_phnum = htobe16(1),
        .e_shentsize = htobe16(sizeof(Elf32_Shdr)),
        .e_shnum = htobe16(section_count),
        .e_shstrndx = htobe16(shstrtab),
    };

    const Elf32_Phdr segment = {
        .p_type = htobe32(PT_LOAD),
        .p_offset = htobe32(text_at),
        .p_vaddr = htobe32(kernel_load_addr),
        .p_paddr = htobe32(kernel_load_addr), // the KSEG0 address here too
        .p_filesz = htobe32(length),
        .p_memsz = htobe32(length),
        .p_flags = htobe32(PF_R | PF_X),
        .p_align = htobe32(page_size),
    };

    const Elf32_Shdr sections[section_count] = {
        {},
        {.sh_name = htobe32(offset_in(section_names, ".text")),
         .sh_type = htobe32(SHT_PROGBITS),
         .sh_flags = htobe32(SHF_ALLOC | SHF_EXECINSTR),
         .sh_addr = htobe32(kernel_load_addr),
         .sh_offset = htobe32(text_at),
         .sh_size = htobe32(length),
         .sh_addralign = htobe32(1)},
        {.sh_name = htobe32(offset_in(section_names, ".symtab")),
         .sh_type = htobe32(SHT_SYMTAB),
         .sh_offset = htobe32(symtab_at),
         .sh_size = htobe32(sizeof symbols),
         .sh_link = htobe32(strtab),
         .sh_info = htobe32(first_global_symbol),
         .sh_addralign = htobe32(4),
         .sh_entsize = htobe32(sizeof(Elf32_Sym))},
        string_table(".strtab", strtab_at, sizeof symbol_names),
        string_table(".shstrtab", shstrtab_at, sizeof section_names),
    };

    bytes file;
    put(file, 0, &header, sizeof header);
    put(file, sizeof header, &segment, sizeof segment);
    put(file, text_at, image.data(), length);
    put(file, symtab_at, symbols, sizeof symbols);
    put(file, strtab_at, symbol_names, sizeof symbol_names);
    put(file, shstrtab_at, section_names, sizeof section_names);
    put(file, sections_at, sections, sizeof sections);
    return file;
}
