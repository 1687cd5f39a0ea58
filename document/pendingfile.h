#ifndef PENDINGFILE_H
#define PENDINGFILE_H

#include <QFileDevice>
#include <QString>
#include <QTemporaryFile>

// A file written beside the one it is to replace, which takes that file's
// place in one step once it is complete. Until then it has no name where
// the system allows it, so a program killed while writing leaves nothing
// behind; elsewhere it is a temporary file that is removed unless placed.
class PendingFile
{
public:
    explicit PendingFile(const QString &target);
    ~PendingFile();

    bool open(QFileDevice::Permissions permissions);
    // A name under which other code can open the file to write and read it.
    QString path() const;
    bool place();

private:
    Q_DISABLE_COPY(PendingFile)

    QString target;
    int descriptor;
    QTemporaryFile named;
};

#endif
