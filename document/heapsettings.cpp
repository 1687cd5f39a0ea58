#include "heapsettings.h"

// Any libc header defines __GLIBC__; without one the tests below are false.
#include <cstdlib>

#if defined(__GLIBC__)
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>
#endif

#include <QtConcurrent>

// Every fresh page costs a fault, and an open touches hundreds of
// thousands; a large page costs one. The program starts itself again with
// the setting unless it is there already (or the user set it otherwise).
void HeapSettings::restartWithLargePages()
{
#if defined(__GLIBC__)
    const char TunablesVariable[] = "GLIBC_TUNABLES";
    const char LargePages[] = "glibc.malloc.hugetlb";
    const char *tunables = std::getenv(TunablesVariable);
    if (tunables && std::strstr(tunables, LargePages))
        return;
    std::FILE *file = std::fopen("/proc/self/cmdline", "rb");
    if (!file)
        return;
    std::string line;
    char buffer[4096];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        line.append(buffer, count);
    std::fclose(file);
    // The arguments, each ended by a zero byte.
    std::vector<char *> arguments;
    for (size_t i = 0; i < line.size(); i += std::strlen(&line[i]) + 1)
        arguments.push_back(&line[i]);
    if (arguments.empty())
        return;
    arguments.push_back(nullptr);

    const std::string previous = tunables ? tunables : "";
    const std::string value = (previous.empty() ? "" : previous + ":") + LargePages + "=1";
    setenv(TunablesVariable, value.c_str(), 1);
    execv("/proc/self/exe", arguments.data());
    if (tunables)
        setenv(TunablesVariable, previous.c_str(), 1);
    else
        unsetenv(TunablesVariable);
#endif
}

namespace {

void trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void HeapSettings::apply()
{
#if defined(__GLIBC__)
    // glibc's fast bins keep freed small blocks apart, unmerged, until a
    // large request sweeps them all together. A read frees the DOM node by
    // node, millions of them, while the model is built; the sweeps then walk
    // gigabytes of scattered blocks, and the blocks handed out again lie all
    // over the heap. Merged at once, freed nodes come back in runs. The small
    // blocks the program reuses at once still come from the thread caches.
    mallopt(M_MXFAST, 0);
    // A document is parsed on one thread and shown on another. With an
    // arena per thread, the memory the parse frees stays in its arena and
    // the views fault in fresh pages beside it; one arena reuses it.
    mallopt(M_ARENA_MAX, 1);
    // Left to itself, glibc raises the size up to which a heap keeps a free
    // end with every large block freed, to 64 MB; malloc_trim does not cut
    // the end of a worker thread's heap, so a document read there would keep
    // that much. Large blocks still come from the heap up to the size glibc
    // itself would allow.
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

void HeapSettings::release()
{
    // glibc keeps the pages of a closed document's freed blocks, which lie
    // between blocks still in use, for later requests: the resident size
    // would stay near its peak for the rest of the session. Giving back the
    // pages of a large document takes tenths of a second, which the window
    // need not wait for.
    QtConcurrent::run(trimHeap);
}
