#ifndef HEAPSETTINGS_H
#define HEAPSETTINGS_H

// How the process's heap is run, set once at start, before the first
// document is read; a program that measures the document window sets it
// the same way.
class HeapSettings
{
public:
    static void apply();
    // Gives the pages of freed blocks back to the system.
    static void releaseFreed();
};

#endif // HEAPSETTINGS_H
