#ifndef FILEVERSION_H
#define FILEVERSION_H

#include <cstdint>

// The four numbers of an executable's file version.
struct FileVersion
{
    int32_t major;
    int32_t minor;
    int32_t build;
    int32_t revision;
};

// Reads the file version of the executable at p_Path (NUL-terminated).
// Returns false, leaving p_Version as it was, when the file carries no
// readable version resource.
bool readFileVersion(const wchar_t *p_Path, FileVersion &p_Version);

#endif // FILEVERSION_H
