/*
 * Reads a file's four-part version number: on Windows from the file's version resource, elsewhere
 * from a version block kept in a named section of an ELF file. On the ELF side, ElfReader first
 * checks the identification bytes and the section table against the file's size. It then finds the
 * section by comparing names in the section-name string table, and readFileVersion checks the
 * block's signature before reading four 16-bit numbers in the file's byte order. Each ELF read
 * goes through readAt, which refuses any range past the end of the file, so a short or malformed
 * file yields false instead of a partial read.
 */
#include "fileversion.h"

#ifdef _WIN32

#include <windows.h>

#include <cstring>
#include <vector>

bool readFileVersion(const wchar_t *p_Path, FileVersion &p_Version)
{
    // A size of 0 means the file has no version resource or could not be read.
    const DWORD size = GetFileVersionInfoSizeW(p_Path, 0);
    if (size == 0)
        return false;

    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(p_Path, 0, size, block.data()))
        return false;

    LPVOID value = nullptr;
    UINT length = 0;
    // The root path "\\" gives the fixed file information.
    if (!VerQueryValueW(block.data(), L"\\", &value, &length) || value == nullptr)
        return false;

    VS_FIXEDFILEINFO info = {};
    // Only as many bytes as were returned are copied, and the rest of info stays zero.
    memcpy(&info, value, length < sizeof(info) ? length : sizeof(info));
    // The MS word holds major in its high half and minor in its low half; 0x00020005 gives major 2
    // and minor 5.
    p_Version.major = HIWORD(info.dwFileVersionMS);
    p_Version.minor = LOWORD(info.dwFileVersionMS);
    p_Version.build = HIWORD(info.dwFileVersionLS);
    p_Version.revision = LOWORD(info.dwFileVersionLS);
    return true;
}

#else // ELF: the version block that the build puts into its own section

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
    // The size is taken once, and every bounds check compares against it.
    explicit ElfReader(QFile &p_File) : file(p_File), size(p_File.size()) {}

    // Must succeed before readSection or findSection is used, since it sets the word size, the
    // byte order and the section table fields.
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
        is64 = ident[EI_CLASS] == ELFCLASS64;
        bigEndian = ident[EI_DATA] == ELFDATA2MSB;

        // The header buffer is sized for the 64-bit header, so either class fits.
        const qint64 headerSize = is64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
        if (!readAt(0, header, headerSize))
            return false;
        const size_t shoffAt = is64 ? offsetof(Elf64_Ehdr, e_shoff) : offsetof(Elf32_Ehdr, e_shoff);
        const size_t shentsizeAt = is64 ? offsetof(Elf64_Ehdr, e_shentsize) : offsetof(Elf32_Ehdr, e_shentsize);
        const size_t shnumAt = is64 ? offsetof(Elf64_Ehdr, e_shnum) : offsetof(Elf32_Ehdr, e_shnum);
        const size_t shstrndxAt = is64 ? offsetof(Elf64_Ehdr, e_shstrndx) : offsetof(Elf32_Ehdr, e_shstrndx);
        sectionTable = address(header + shoffAt);
        sectionEntrySize = u16(header + shentsizeAt);
        sectionCount = u16(header + shnumAt);
        namesIndex = u16(header + shstrndxAt);

        const quint64 minimumEntry = is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
        // An entry stride smaller than the header struct would make each read spill into the next
        // entry.
        if (sectionTable == 0 || sectionEntrySize < minimumEntry)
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
        // The count is checked by division before it is multiplied, so the product cannot
        // overflow. With a size of 1000 and entries of 64 bytes, at most 15 entries fit, and the
        // table must start at or before byte 40.
        if (sectionCount == 0 || sectionCount > quint64(size) / sectionEntrySize
            || sectionTable > quint64(size) - sectionCount * sectionEntrySize)
            return false;
        // Section 0 is the null section, so it can never hold the names.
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

    bool readSection(quint64 p_Index, Section &p_Section)
    {
        // The index must fall among the entries that could start after the table's offset; readAt
        // then checks that the whole entry fits.
        if (sectionTable > quint64(size)
            || p_Index > (quint64(size) - sectionTable) / sectionEntrySize)
            return false;
        unsigned char entry[sizeof(Elf64_Shdr)];
        const qint64 entrySize = is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
        if (!readAt(sectionTable + p_Index * sectionEntrySize, entry, entrySize))
            return false;
        if (is64) {
            p_Section.name = u32(entry + offsetof(Elf64_Shdr, sh_name));
            p_Section.type = u32(entry + offsetof(Elf64_Shdr, sh_type));
            p_Section.offset = address(entry + offsetof(Elf64_Shdr, sh_offset));
            p_Section.size = address(entry + offsetof(Elf64_Shdr, sh_size));
            p_Section.link = u32(entry + offsetof(Elf64_Shdr, sh_link));
        } else {
            p_Section.name = u32(entry + offsetof(Elf32_Shdr, sh_name));
            p_Section.type = u32(entry + offsetof(Elf32_Shdr, sh_type));
            p_Section.offset = address(entry + offsetof(Elf32_Shdr, sh_offset));
            p_Section.size = address(entry + offsetof(Elf32_Shdr, sh_size));
            p_Section.link = u32(entry + offsetof(Elf32_Shdr, sh_link));
        }
        return true;
    }

    // Whether the section's bytes lie inside the file.
    bool contained(const Section &p_Section) const
    {
        // A SHT_NOBITS section has no bytes in the file. The bound is written as a subtraction so
        // that offset plus size cannot overflow.
        return p_Section.type != SHT_NOBITS && p_Section.offset <= quint64(size)
               && p_Section.size <= quint64(size) - p_Section.offset;
    }

    bool findSection(const char *p_Name, Section &p_Found)
    {
        Section names;
        if (!readSection(namesIndex, names) || names.type != SHT_STRTAB || !contained(names))
            return false;

        // The NUL is compared too, so a longer name that begins with p_Name does not match.
        const size_t nameLength = strlen(p_Name) + 1; // with its NUL
        QByteArray candidate(int(nameLength), '\0');
        // The search starts at 1, past the null section, and the first match wins.
        for (quint64 i = 1; i < sectionCount; ++i) {
            Section section;
            if (!readSection(i, section))
                return false;
            // Skips any name whose offset, or whose span of nameLength bytes, runs past the string
            // table.
            if (section.name >= names.size || names.size - section.name < nameLength)
                continue;
            if (!readAt(names.offset + section.name, candidate.data(), qint64(nameLength)))
                return false;
            if (memcmp(candidate.constData(), p_Name, nameLength) == 0) {
                p_Found = section;
                return true;
            }
        }
        return false;
    }

    bool readAt(quint64 p_Offset, void *p_Buffer, qint64 p_Length)
    {
        // The check is written as a subtraction, so that a huge offset or length cannot wrap
        // around.
        if (p_Offset > quint64(size) || quint64(p_Length) > quint64(size) - p_Offset)
            return false;
        return file.seek(qint64(p_Offset))
               && file.read(static_cast<char *>(p_Buffer), p_Length) == p_Length;
    }

    quint16 u16(const unsigned char *p) const { return quint16(number(p, 2)); }
    quint32 u32(const unsigned char *p) const { return quint32(number(p, 4)); }

    // An address-sized field: 8 bytes in 64-bit files, 4 in 32-bit ones.
    quint64 address(const unsigned char *p) const { return number(p, is64 ? 8 : 4); }

private:
    // An unsigned number of the given width in the file's byte order.
    quint64 number(const unsigned char *p, int bytes) const
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | p[bigEndian ? i : bytes - 1 - i];
        return value;
    }

    QFile &file;
    const qint64 size;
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
    // The section must carry file bytes, hold at least one whole block and lie inside the file.
    if (section.type != SHT_PROGBITS || section.size < QuillmereVersionBlockSize
        || !elf.contained(section))
        return false;

    unsigned char block[QuillmereVersionBlockSize];
    if (!elf.readAt(section.offset, block, sizeof block))
        return false;
    if (memcmp(block + offsetof(QuillmereVersionBlock, signature),
               QUILLMERE_VERSION_SIGNATURE, QuillmereVersionSignatureSize) != 0)
        return false;

    // The four numbers follow one another as 16-bit fields in the file's byte order: major, minor,
    // build, then revision.
    const unsigned char *numbers = block + offsetof(QuillmereVersionBlock, fileVersion);
    p_Version.major = elf.u16(numbers);
    p_Version.minor = elf.u16(numbers + 2);
    p_Version.build = elf.u16(numbers + 4);
    p_Version.revision = elf.u16(numbers + 6);
    return true;
}

#endif
