#include "pendingfile.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Puts the file in place of the target in one step; an existing target is
// replaced, never first removed.
bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

#ifdef O_TMPFILE
mode_t modeOf(QFileDevice::Permissions permissions)
{
    static const struct {
        QFileDevice::Permission permission;
        mode_t mode;
    } rights[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},  {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto &right : rights) {
        if (permissions & right.permission)
            mode |= right.mode;
    }
    return mode;
}
#endif

} // namespace

PendingFile::PendingFile(const QString &target)
    : target(target), descriptor(-1), named(target + QStringLiteral(".XXXXXX"))
{
}

PendingFile::~PendingFile()
{
#ifndef Q_OS_WIN
    if (descriptor >= 0)
        ::close(descriptor);
#endif
}

bool PendingFile::open(QFileDevice::Permissions permissions)
{
#ifdef O_TMPFILE
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    descriptor = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        // Set after the file exists, so that the user's umask does not narrow it.
        if (::fchmod(descriptor, modeOf(permissions)) == 0)
            return true;
        ::close(descriptor);
        descriptor = -1;
        return false;
    }
    // Not every file system has unnamed files: a named one then.
#endif
    if (!named.open())
        return false;
    named.close();
    return named.setPermissions(permissions);
}

QString PendingFile::path() const
{
    if (descriptor >= 0)
        return QStringLiteral("/proc/self/fd/%1").arg(descriptor);
    return named.fileName();
}

bool PendingFile::place()
{
#ifdef O_TMPFILE
    if (descriptor >= 0) {
        // A name can be given only where none exists, so the file gets one
        // of its own beside the target first, for the instant before the
        // target's is taken over.
        QTemporaryFile name(target + QStringLiteral(".XXXXXX"));
        if (!name.open())
            return false;
        const QString spare = name.fileName();
        name.close();
        name.remove();
        if (::linkat(AT_FDCWD, QFile::encodeName(path()).constData(), AT_FDCWD,
                     QFile::encodeName(spare).constData(), AT_SYMLINK_FOLLOW) != 0)
            return false;
        if (replaceFile(spare, target))
            return true;
        QFile::remove(spare);
        return false;
    }
#endif
    if (!replaceFile(named.fileName(), target))
        return false;
    named.setAutoRemove(false);
    return true;
}
