// The heap settings: the pages of freed blocks go back to the system.
#include "heapsettings.h"
#include "freedblocks.h"
#include "procstatus.h"

#include <QtTest>

class TestHeapSettings : public QObject
{
    Q_OBJECT

private slots:
    void releaseGivesFreedPagesBack();
};

void TestHeapSettings::releaseGivesFreedPagesBack()
{
#if !defined(__GLIBC__)
    QSKIP("the heap is glibc's only here");
#endif
    HeapSettings::apply();
    FreedBlocks freed(60);
    const long before = statusKilobytes("VmRSS:");
    HeapSettings::release();
    // The release runs on a thread of its own.
    QTRY_VERIFY2(statusKilobytes("VmRSS:") < before - 40 * 1024,
                 qPrintable(QString("%1 kB resident after the release, %2 kB before")
                                .arg(statusKilobytes("VmRSS:")).arg(before)));
}

QTEST_GUILESS_MAIN(TestHeapSettings)
#include "test_heapsettings.moc"
