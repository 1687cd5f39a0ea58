#include "heapsettings.h"

// Any libc header defines __GLIBC__; without one the tests below are false.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QtConcurrent>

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
