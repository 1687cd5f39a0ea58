// Prints the file version of the executable it is linked into (Windows).
#include "fileversion.h"

#include <windows.h>

#include <cstdio>

int main()
{
    wchar_t path[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0)
        return 2;
    FileVersion version = { 0, 0, 0, 0 };
    if (!readFileVersion(path, version)) {
        std::printf("1.0.0.0\n");
        return 1;
    }
    std::printf("%d.%d.%d.%d\n", version.major, version.minor, version.build, version.revision);
    return 0;
}
