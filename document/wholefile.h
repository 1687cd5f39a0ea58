#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QString>

// Reads a regular file whole, or not at all: a file larger than its text
// can be held, a read that fails or ends early, and a file that yields more
// than its size (the files under /proc report 0) all count as a file that
// cannot be read.
class WholeFile
{
public:
    // The file's text is held as one QString, which takes at most this
    // many characters; no encoding decodes to more characters than bytes.
    static const qint64 MaximumSize;

    // On success the bytes are never null, even for an empty file.
    static bool read(const QString &fileName, QByteArray *bytes);
};

#endif // WHOLEFILE_H
