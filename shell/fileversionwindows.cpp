// The version resource of a Windows executable.
#include "fileversion.h"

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
    // The root query "\\" returns the fixed-size VS_FIXEDFILEINFO part of the resource.
    if (!VerQueryValueW(block.data(), L"\\", &value, &length) || value == nullptr)
        return false;

    VS_FIXEDFILEINFO info = {};
    // Copies at most sizeof(info) bytes; a shorter block leaves the rest of info zero.
    memcpy(&info, value, length < sizeof(info) ? length : sizeof(info));
    // The high word of the MS value holds major and the low word minor; the LS value holds build
    // and revision in the same way.
    p_Version.major = HIWORD(info.dwFileVersionMS);
    p_Version.minor = LOWORD(info.dwFileVersionMS);
    p_Version.build = HIWORD(info.dwFileVersionLS);
    p_Version.revision = LOWORD(info.dwFileVersionLS);
    return true;
}
