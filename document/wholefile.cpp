#include "wholefile.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

const qint64 WholeFile::MaximumSize =
        (std::numeric_limits<int>::max() - qint64(sizeof(QArrayData))) / qint64(sizeof(QChar)) - 1;

bool WholeFile::read(const QString &fileName, QByteArray *bytes)
{
    // A FIFO would block in open(), a device read without end.
    if (!QFileInfo(fileName).isFile())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // QIODevice::readAll would return an empty array, without an error,
    // for a file larger than a QByteArray holds.
    const qint64 size = file.size();
    if (size > MaximumSize)
        return false;

    QByteArray data(int(size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 count = file.read(data.data() + done, size - done);
        if (count <= 0)
            return false;
        done += count;
    }
    // The file must end where its size says.
    char more;
    if (file.read(&more, 1) != 0)
        return false;
    *bytes = data;
    return true;
}
