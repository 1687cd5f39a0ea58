/*
 * Makes a folder refuse new entries. It sets read and execute permission only, switches this
 * thread's file-system user to nobody when running as root, and proves the refusal by trying to
 * create a probe file. The destructor switches back and leaves the folder with owner read, write
 * and execute.
 */
#include "readonlyfolder.h"

#include <QDir>
#include <QFile>

#include <sys/fsuid.h>
#include <unistd.h>

namespace {
const uid_t nobody = 65534;
}

ReadOnlyFolder::ReadOnlyFolder(const QString &path)
    : path(path)
    , asNobody(geteuid() == 0)
    , valid(false)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (asNobody)
        setfsuid(nobody);
    // Only a folder that really refuses a new file counts.
    QFile probe(QDir(path).filePath(QStringLiteral(".probe")));
    // If the probe did get created, it is removed, so the folder keeps its contents.
    valid = !probe.open(QIODevice::WriteOnly);
    if (!valid)
        probe.remove();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (asNobody)
        setfsuid(0);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                    | QFileDevice::ExeOwner);
}

bool ReadOnlyFolder::isValid() const
{
    return valid;
}
