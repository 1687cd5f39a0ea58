#include "heapsettings.h"

// Any header of the C library says whether it is glibc's.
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

void HeapSettings::releaseFreed()
{
#if defined(__GLIBC__)
    // The heap keeps what it frees for its next blocks, but the views that
    // follow a read take large blocks, which come from the system apart:
    // without this the DOM of millions of nodes stays resident beside them.
    malloc_trim(0);
#endif
}
