#ifndef PROCSTATUS_H
#define PROCSTATUS_H

#include <QByteArray>
#include <QFile>

// A field of /proc/self/status in kilobytes (VmRSS:, VmHWM:), -1 if absent.
inline long statusKilobytes(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

#endif // PROCSTATUS_H
