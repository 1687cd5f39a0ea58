#ifndef HEAPSETTINGS_H
#define HEAPSETTINGS_H

// How the process's heap is run, set once at start, before the first
// document is read; a program that measures the document window sets it
// the same way.
class HeapSettings
{
public:
    static void apply();
    // Hands the heap's free pages back to the system once a document has
    // gone, on a thread of its own; the caller does not wait for it.
    static void release();
};

#endif // HEAPSETTINGS_H
