// ELF systems: the version block that the build puts into a section of its own.
#include "fileversion.h"
#include "elflayout.h"
#include "versionblock.h"

#include <QFile>
#include <QString>

#include <cstring>
#include <elf.h>

namespace {

// Reads the fields of an ELF file in the file's own byte order and word size.
class ElfReader
{
public:
    // The file size is read once here, and every bounds check measures against it.
    explicit ElfReader(QFile &p_File) : file(p_File), size(p_File.size()) {}

    bool readHeader()
    {
        unsigned char ident[EI_NIDENT];
        if (!readAt(0, ident, sizeof ident)
            || memcmp(ident, ELFMAG, SELFMAG) != 0
            || ident[EI_VERSION] != EV_CURRENT)
            return false;
        if (ident[EI_CLASS] != ELFCLASS32 && ident[EI_CLASS] != ELFCLASS64)
            return false;
        if (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB)
            return false;
        // These two flags must be set before layout() or number() is used, since both depend on
        // them.
        is64 = ident[EI_CLASS] == ELFCLASS64;
        bigEndian = ident[EI_DATA] == ELFDATA2MSB;

        // The buffer is sized for the 64-bit header, and only the current class's header size is
        // read into it.
        if (!readAt(0, header, layout().headerSize))
            return false;
        sectionTable = address(header + layout().tableAt);
        sectionEntrySize = u16(header + layout().entrySizeAt);
        sectionCount = u16(header + layout().countAt);
        namesIndex = u16(header + layout().namesIndexAt);

        // An entry size larger than expected is accepted: readSection steps by sectionEntrySize
        // but reads only the fields it knows.
        if (sectionTable == 0 || sectionEntrySize < layout().sectionHeaderSize)
            return false;

        // Files with very many sections keep the real counts in section 0.
        if (sectionCount == 0 || namesIndex == SHN_XINDEX) {
            Section first;
            if (!readSection(0, first))
                return false;
            if (sectionCount == 0)
                sectionCount = first.size;
            if (namesIndex == SHN_XINDEX)
                namesIndex = first.link;
        }
        // The division bounds the count before inside() multiplies it, so the product cannot
        // overflow; for example, a 4096-byte file with 64-byte entries allows at most 64 sections.
        if (sectionCount == 0 || sectionCount > quint64(size) / sectionEntrySize
            || !inside(sectionTable, sectionCount * sectionEntrySize))
            return false;
        // Index 0 (SHN_UNDEF) means there is no table of section names.
        return namesIndex != SHN_UNDEF && namesIndex < sectionCount;
    }

    struct Section
    {
        quint32 name = 0;
        quint32 type = 0;
        quint64 offset = 0;
        quint64 size = 0;
        quint32 link = 0;
    };

    // p_Index is 0 or below the section count, which the header check keeps
    // within the file: the entry's position cannot overflow.
    bool readSection(quint64 p_Index, Section &p_Section)
    {
        // Sized for the larger 64-bit entry; a 32-bit file fills only its first
        // layout().sectionHeaderSize bytes.
        unsigned char entry[sizeof(Elf64_Shdr)];
        if (!readAt(sectionTable + p_Index * sectionEntrySize, entry, layout().sectionHeaderSize))
            return false;
        p_Section.name = u32(entry + layout().nameAt);
        p_Section.type = u32(entry + layout().typeAt);
        p_Section.offset = address(entry + layout().offsetAt);
        p_Section.size = address(entry + layout().sizeAt);
        p_Section.link = u32(entry + layout().linkAt);
        return true;
    }

    // Whether the section's bytes lie inside the file.
    bool contained(const Section &p_Section) const
    {
        // A SHT_NOBITS section takes no bytes in the file, so its offset and size describe nothing
        // that can be read.
        return p_Section.type != SHT_NOBITS && inside(p_Section.offset, p_Section.size);
    }

    // Looks up the first section whose name matches p_Name exactly, scanning from 1 because entry
    // 0 is the null section. It returns false when the name is absent or when an entry or a name
    // cannot be read.
    bool findSection(const char *p_Name, Section &p_Found)
    {
        Section names;
        if (!readSection(namesIndex, names) || names.type != SHT_STRTAB || !contained(names))
            return false;

        // The NUL is compared as well, so looking up "abc" compares 4 bytes and a section named
        // "abcd" fails on its fourth byte.
        const size_t nameLength = strlen(p_Name) + 1; // with its NUL
        QByteArray candidate(int(nameLength), '\0');
        for (quint64 i = 1; i < sectionCount; ++i) {
            Section section;
            if (!readSection(i, section))
                return false;
            // Skips names whose offset lies outside the table or too close to its end to hold
            // nameLength bytes; the check is written as a subtraction so that it cannot overflow.
            if (section.name >= names.size || names.size - section.name < nameLength)
                continue;
            if (!readAt(names.offset + section.name, candidate.data(), nameLength))
                return false;
            if (memcmp(candidate.constData(), p_Name, nameLength) == 0) {
                p_Found = section;
                return true;
            }
        }
        return false;
    }

    bool readAt(quint64 p_Offset, void *p_Buffer, quint64 p_Length)
    {
        // The bounds check comes first, so seek is never asked to go past the end, and a short
        // read counts as failure.
        return inside(p_Offset, p_Length) && file.seek(qint64(p_Offset))
               && file.read(static_cast<char *>(p_Buffer), qint64(p_Length)) == qint64(p_Length);
    }

    quint16 u16(const unsigned char *p) const { return quint16(number(p, 2)); }
    quint32 u32(const unsigned char *p) const { return quint32(number(p, 4)); }

    // An address-sized field: 8 bytes in 64-bit files, 4 in 32-bit ones.
    quint64 address(const unsigned char *p) const { return number(p, int(layout().addressSize)); }

private:
    // Selects the 32-bit or 64-bit field offsets according to is64.
    const ElfLayout &layout() const { return ElfLayout::of(is64); }

    // The one bounds check: whether p_Length bytes from p_Offset lie inside
    // the file, without overflowing.
    bool inside(quint64 p_Offset, quint64 p_Length) const
    {
        return p_Offset <= quint64(size) && p_Length <= quint64(size) - p_Offset;
    }

    // An unsigned number of the given width in the file's byte order.
    quint64 number(const unsigned char *p, int bytes) const
    {
        // Each byte is shifted in, starting with the most significant; the bytes 12 34 read as
        // 0x1234 in a big-endian file and as 0x3412 in a little-endian one.
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | p[bigEndian ? i : bytes - 1 - i];
        return value;
    }

    QFile &file;
    const qint64 size;
    // These hold only until readHeader sets them from the file's identification bytes.
    bool is64 = true;
    bool bigEndian = false;
    unsigned char header[sizeof(Elf64_Ehdr)] = {};
    quint64 sectionTable = 0;
    quint64 sectionEntrySize = 0;
    quint64 sectionCount = 0;
    quint64 namesIndex = 0;
};

} // namespace

bool readFileVersion(const wchar_t *p_Path, FileVersion &p_Version)
{
    QFile file(QString::fromWCharArray(p_Path));
    if (!file.open(QIODevice::ReadOnly))
        return false;

    ElfReader elf(file);
    ElfReader::Section section;
    if (!elf.readHeader() || !elf.findSection(QUILLMERE_VERSION_SECTION, section))
        return false;
    // The version block must be stored data in the file and large enough for the whole block.
    if (section.type != SHT_PROGBITS || section.size < QuillmereVersionBlockSize
        || !elf.contained(section))
        return false;

    unsigned char block[QuillmereVersionBlockSize];
    if (!elf.readAt(section.offset, block, sizeof block))
        return false;
    // A section with the right name but without the expected signature is treated as having no
    // version.
    if (memcmp(block + offsetof(QuillmereVersionBlock, signature),
               QUILLMERE_VERSION_SIGNATURE, QuillmereVersionSignatureSize) != 0)
        return false;

    // The four numbers are consecutive 16-bit fields in the file's byte order, so each lands in
    // the int32 field as a value from 0 to 65535.
    const unsigned char *numbers = block + offsetof(QuillmereVersionBlock, fileVersion);
    p_Version.major = elf.u16(numbers);
    p_Version.minor = elf.u16(numbers + 2);
    p_Version.build = elf.u16(numbers + 4);
    p_Version.revision = elf.u16(numbers + 6);
    return true;
}
