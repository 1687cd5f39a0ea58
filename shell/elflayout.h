#ifndef ELFLAYOUT_H
#define ELFLAYOUT_H

#include <cstddef>
#include <elf.h>

// Where the fields that the version reader needs lie in an ELF file header
// and section header, for 32-bit and 64-bit files alike. Offsets in bytes
// from the start of the header; address-sized fields are addressSize wide.
struct ElfLayout
{
    size_t headerSize;
    size_t sectionHeaderSize;
    size_t addressSize;
    // file header
    size_t tableAt;           // e_shoff, address-sized
    size_t entrySizeAt;       // e_shentsize, 16 bits
    size_t countAt;           // e_shnum, 16 bits
    size_t namesIndexAt;      // e_shstrndx, 16 bits
    // section header
    size_t nameAt;            // sh_name, 32 bits
    size_t typeAt;            // sh_type, 32 bits
    size_t offsetAt;          // sh_offset, address-sized
    size_t sizeAt;            // sh_size, address-sized
    size_t linkAt;            // sh_link, 32 bits

    static const ElfLayout &of(bool is64)
    {
        static const ElfLayout elf32 = {
            sizeof(Elf32_Ehdr), sizeof(Elf32_Shdr), 4,
            offsetof(Elf32_Ehdr, e_shoff), offsetof(Elf32_Ehdr, e_shentsize),
            offsetof(Elf32_Ehdr, e_shnum), offsetof(Elf32_Ehdr, e_shstrndx),
            offsetof(Elf32_Shdr, sh_name), offsetof(Elf32_Shdr, sh_type),
            offsetof(Elf32_Shdr, sh_offset), offsetof(Elf32_Shdr, sh_size),
            offsetof(Elf32_Shdr, sh_link)
        };
        static const ElfLayout elf64 = {
            sizeof(Elf64_Ehdr), sizeof(Elf64_Shdr), 8,
            offsetof(Elf64_Ehdr, e_shoff), offsetof(Elf64_Ehdr, e_shentsize),
            offsetof(Elf64_Ehdr, e_shnum), offsetof(Elf64_Ehdr, e_shstrndx),
            offsetof(Elf64_Shdr, sh_name), offsetof(Elf64_Shdr, sh_type),
            offsetof(Elf64_Shdr, sh_offset), offsetof(Elf64_Shdr, sh_size),
            offsetof(Elf64_Shdr, sh_link)
        };
        return is64 ? elf64 : elf32;
    }
};

#endif // ELFLAYOUT_H
