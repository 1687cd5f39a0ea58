/*
 * Gives the tests a disk that is already full. prepare() moves the process into a mount namespace
 * of its own with private mounts, and records either success or the reason for failure in the two
 * file-level variables. A FullDisk made without that success carries the reason and stays invalid;
 * otherwise it mounts a 64 KiB tmpfs over its directory, which fill() packs with a filler file.
 * The destructor unmounts only what the constructor mounted.
 */
#include "fulldisk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
bool namespaceReady = false;
// Reported by every FullDisk when prepare() never ran.
QString namespaceError = QStringLiteral("FullDisk::prepare() was not called");
}

void FullDisk::prepare()
{
    if (unshare(CLONE_NEWNS) != 0) {
        namespaceError = QStringLiteral("no mount namespace of its own: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // Keep the mount from reaching the system's own namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        namespaceError = QStringLiteral("cannot make the mounts private: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    namespaceReady = true;
}

FullDisk::FullDisk(const QString &path)
    : path(path)
    , mounted(false)
{
    if (!namespaceReady) {
        error = namespaceError;
        return;
    }
    if (mount("quillmere-test", QFile::encodeName(path).constData(), "tmpfs", 0, "size=64k") != 0) {
        error = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    mounted = true;
}

FullDisk::~FullDisk()
{
    if (mounted)
        umount2(QFile::encodeName(path).constData(), MNT_DETACH);
}

bool FullDisk::isValid() const
{
    return mounted;
}

QString FullDisk::errorString() const
{
    return error;
}

bool FullDisk::fill()
{
    const QByteArray name = QFile::encodeName(QDir(path).filePath(QStringLiteral(".filler")));
    const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(512, 'f');
    off_t size = 0;
    ssize_t written;
    while ((written = write(fd, block.constData(), block.size())) > 0)
        size += written;
    // Both conditions are needed: the writes must have stopped because the disk is full and not
    // for another error, and more than a page must have been written so the filler keeps bytes
    // after the truncation.
    bool full = errno == ENOSPC && size > 4096;
    // One page is given back: the next write gets part of its bytes in before
    // the disk is full, as a real one fills up.
    if (full)
        full = ftruncate(fd, size - 4096) == 0;
    close(fd);
    return full;
}
