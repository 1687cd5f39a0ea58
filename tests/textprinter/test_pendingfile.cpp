#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "pendingfile.h"

#include <fcntl.h>
#include <unistd.h>

// A file being written has no name beside its target, so that a program
// killed while writing leaves nothing behind; once placed it is the target.
class TestPendingFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesTargetOnlyWhenPlaced_data();
    void replacesTargetOnlyWhenPlaced();
};

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether the folder's file system makes files without a name.
bool hasUnnamedFiles(const QString &folder)
{
#ifdef O_TMPFILE
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR, 0600);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
#else
    Q_UNUSED(folder)
    return false;
#endif
}

} // namespace

void TestPendingFile::replacesTargetOnlyWhenPlaced_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("placed");
    QTest::newRow("new target, placed") << false << true;
    QTest::newRow("new target, given up") << false << false;
    QTest::newRow("existing target, placed") << true << true;
    QTest::newRow("existing target, given up") << true << false;
}

void TestPendingFile::replacesTargetOnlyWhenPlaced()
{
    QFETCH(bool, existing);
    QFETCH(bool, placed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    if (existing)
        QVERIFY(write(target, "old"));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    {
        PendingFile pending(target);
        QVERIFY(pending.open(permissions));
        // Written through its name, as the printer writes, and read back.
        QVERIFY(write(pending.path(), "new"));
        QCOMPARE(contents(pending.path()), QByteArray("new"));
        if (!hasUnnamedFiles(dir.path()))
            QSKIP("this file system has no unnamed files; a named temporary file stands in");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
        if (placed)
            QVERIFY(pending.place());
    }
    const QStringList after = placed || existing ? QStringList{QStringLiteral("out.pdf")} : QStringList();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), after);
    if (placed) {
        QCOMPARE(contents(target), QByteArray("new"));
        // The owner's, the group's and the others' rights; the user's repeat the owner's.
        const int rights = 0x7077;
        QCOMPARE(int(QFile::permissions(target)) & rights, int(permissions) & rights);
    } else if (existing) {
        QCOMPARE(contents(target), QByteArray("old"));
    }
}

QTEST_GUILESS_MAIN(TestPendingFile)
#include "test_pendingfile.moc"
