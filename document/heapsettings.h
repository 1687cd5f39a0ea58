#ifndef HEAPSETTINGS_H
#define HEAPSETTINGS_H

// How the process's heap is run, set once at start, before the first
// document is read; a program that measures the document window sets it
// the same way.
class HeapSettings
{
public:
    // The first call of main(): starts the program again with the heap
    // asking for large pages, which only a setting read as a process starts
    // can do. Returns when that is already so, or cannot be done.
    static void restartWithLargePages();
    static void apply();
    // Hands the heap's free pages back to the system once a document, or
    // the DOM of one read, has gone, on a thread of its own; the caller
    // does not wait for it.
    static void release();
};

#endif // HEAPSETTINGS_H
