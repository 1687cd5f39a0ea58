#include "heapsettings.h"

// Any libc header defines __GLIBC__; without one the tests below are false.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#endif
}

void HeapSettings::release()
{
#if defined(__GLIBC__)
    // glibc keeps the pages of a closed document's freed blocks, which lie
    // between blocks still in use, for the next allocations; the resident
    // size would stay at its peak for the rest of the session.
    malloc_trim(0);
#endif
}
