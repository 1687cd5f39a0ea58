#ifndef READONLYFOLDER_H
#define READONLYFOLDER_H

#include <QString>

// Keeps new entries out of a folder while it lives: the folder loses its
// write permission, and root, who is not held back by permissions, files
// as the user "nobody" meanwhile (the file-system user id of this thread).
// Files inside that others may write stay writable. isValid() is false
// where the folder still takes a new file; the test skips then.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();

    bool isValid() const;

private:
    QString path;
    bool asNobody;
    bool valid;
};

#endif // READONLYFOLDER_H
