#ifndef FULLDISK_H
#define FULLDISK_H

#include <QString>

// A small tmpfs, mounted in the test process's own mount namespace and
// filled up: every write into it fails with "No space left on device".
// Mounting needs root; FullDisk::prepare() must run in main() before the
// first thread starts, since a process with threads cannot leave its mount
// namespace. Where that is not possible, isValid() is false and the test
// skips.
class FullDisk
{
public:
    static void prepare();

    // Mounts the disk on the existing, empty directory path.
    explicit FullDisk(const QString &path);
    ~FullDisk();

    bool isValid() const;
    QString errorString() const;
    // Takes all but one page of the remaining space with a filler file;
    // files written into the disk before stay as they are.
    bool fill();

private:
    QString path;
    QString error;
    bool mounted;
};

#endif // FULLDISK_H
