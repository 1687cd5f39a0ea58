// The heap settings: the pages of freed blocks go back to the system.
#include "heapsettings.h"
#include "procstatus.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <vector>

class TestHeapSettings : public QObject
{
    Q_OBJECT

private slots:
    void releaseGivesFreedPagesBack();
};

// Freed blocks that lie between blocks still in use stay resident until
// the heap is told to give them back, as a closed document's model does.
void TestHeapSettings::releaseGivesFreedPagesBack()
{
#if !defined(__GLIBC__)
    QSKIP("the heap is glibc's only here");
#endif
    HeapSettings::apply();
    const int count = 600000;
    std::vector<char *> blocks(count);
    for (char *&block : blocks) {
        block = static_cast<char *>(std::malloc(100));
        std::memset(block, 1, 100);
    }
    // One block in 256 stays, so that no freed run reaches the heap's end.
    for (int i = 0; i < count; ++i) {
        if (i % 256 != 255) {
            std::free(blocks[i]);
            blocks[i] = nullptr;
        }
    }
    const long freed = statusKilobytes("VmRSS:");
    HeapSettings::release();
    // About 60 MB were freed; the release runs on a thread of its own.
    QTRY_VERIFY2(statusKilobytes("VmRSS:") < freed - 40 * 1024,
                 qPrintable(QString("%1 kB resident after the release, %2 kB before")
                                .arg(statusKilobytes("VmRSS:")).arg(freed)));
    for (char *block : blocks)
        std::free(block);
}

QTEST_GUILESS_MAIN(TestHeapSettings)
#include "test_heapsettings.moc"
