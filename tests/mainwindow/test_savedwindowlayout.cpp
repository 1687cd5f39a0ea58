// What the settings store may hold for the main window: which states and
// geometries are given to the toolkit, which store files are read at all,
// the window the main window then shows, and the real program's start with
// each damaged store.
#include "mainwindow.h"
#include "proberun.h"
#include "savedstates.h"
#include "savedwindowlayout.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The window reads its layout from these keys, so states(), geometries() and programStarts() write
// here to hand it each row's value; a different key would leave every row on the form's defaults.
const char *geometryKey = "Quillmere/mainwindow/geometry";
const char *stateKey = "Quillmere/mainwindow/state";

// The whole virtual desktop, not one screen, is the area onScreen and isSoundGeometry measure
// against; with a single screen the two are the same.
QRect desktop()
{
    return QGuiApplication::primaryScreen()->virtualGeometry();
}

// The primary screen's width alone, given to geometryBytes as the screen width recorded inside the
// geometry bytes.
int screenWidth()
{
    return QGuiApplication::primaryScreen()->geometry().width();
}

// A window the user can see and reach: at least half of its width and of
// its height on the screen.
bool onScreen(const QRect &p_Window)
{
    // Doubling avoids halving odd sizes: a 500x350 window at 550,40 on a 1024-wide desktop shares
    // 474 columns, and 948 >= 500 passes. isValid is needed because an inverted rectangle has a
    // negative width, and 2*0 >= -490 would otherwise pass.
    const QRect shared = p_Window.intersected(desktop());
    return p_Window.isValid() && 2 * shared.width() >= p_Window.width()
           && 2 * shared.height() >= p_Window.height();
}

// The smallest state the check accepts, with no docks and zero toolbar lines; rows that damage
// only the geometry pair it with a bad geometry.
QByteArray soundState()
{
    return StateBytes().noDocks().toolBarLines(0).bytes;
}

// The kinds of store file that are not read.
enum class Node { Fifo, Folder, Device, LinkToFifo, Large };

// Puts a node of that kind at p_Path; false when this machine cannot make it.
bool makeNode(Node p_Kind, const QString &p_Path)
{
    // The parent folder may not exist yet, as in the fresh folder of programStarts; mkfifo, mkdir
    // and the file open all fail without it.
    QDir().mkpath(QFileInfo(p_Path).path());
    const QByteArray path = QFile::encodeName(p_Path);
    switch (p_Kind) {
    case Node::Fifo:
        // mkfifo fails when the path already exists, which is why unreadableStores removes the
        // file first.
        return mkfifo(path.constData(), 0600) == 0;
    case Node::Folder:
        return QDir().mkdir(p_Path);
    case Node::Device:
        // A node of its own, with the numbers of the null device, made only
        // where the test may: nothing under /dev is touched.
        return geteuid() == 0 && mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    case Node::LinkToFifo:
        // The FIFO sits beside the store with a ".fifo" suffix and the store path is a symbolic
        // link to it; the cleanup in unreadableStores removes both.
        return mkfifo(QFile::encodeName(p_Path + ".fifo").constData(), 0600) == 0
               && QFile::link(p_Path + ".fifo", p_Path);
    // A valid INI header, then resize pads the file to 17 MiB, above the 16 MiB line programStarts
    // uses, so only its size sets it apart from a readable store.
    case Node::Large: {
        QFile file(p_Path);
        return file.open(QIODevice::WriteOnly) && file.write("[General]\n") > 0
               && file.resize(17 * 1024 * 1024);
    }
    }
    // Reached only when the int from a data row matches no Node.
    return false;
}

// A short fingerprint compared before and after a window or the program ran: a node replaced,
// removed or turned into a file gives another answer, though a rewrite that keeps the size does
// not.
QString nodeType(const QString &p_Path)
{
    const QFileInfo info(p_Path);
    // lstat does not follow links, so without this check a link would fall through to the last
    // line and be reported by its target's size.
    if (info.isSymLink())
        return "link";
    struct stat status;
    // "none" covers a path that was removed.
    if (lstat(QFile::encodeName(p_Path).constData(), &status) != 0)
        return "none";
    if (S_ISFIFO(status.st_mode))
        return "fifo";
    if (S_ISCHR(status.st_mode))
        return "device";
    if (S_ISDIR(status.st_mode))
        return "folder";
    // Any regular file is known only by its size.
    return QString("file of %1 bytes").arg(info.size());
}

// Runs the program offscreen with p_ConfigHome as the settings folder.
QMap<QString, QString> runProgram(const QString &p_ConfigHome, int *p_ExitCode)
{
    // XDG_CONFIG_HOME inherited from main is overridden below, so the program reads the row's
    // folder and not the test's own store.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program show a window with no display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", p_ConfigHome);
    // Values of these set around the test run are dropped so they cannot change what the program
    // does.
    environment.remove("QM_PROBE_GEOMETRY");
    environment.remove("QM_PROBE_EXIT");
    // The returned pairs hold what the program reported, read as "visible" and "geometry" by
    // programStarts.
    return runProbe(QM_PROBE_PROGRAM, environment, {}, p_ExitCode);
}

QRect rectOf(const QString &p_Text)
{
    // "30,40,500,350" gives QRect(30, 40, 500, 350); any other count of parts gives a null
    // rectangle, which onScreen refuses, and a part that is not a number becomes 0.
    const QStringList parts = p_Text.split(',');
    if (parts.size() != 4)
        return QRect();
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

} // namespace

// Each test with a _data function runs once per row, and init runs before every run, so rows share
// nothing through the store.
class TestSavedWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void storeFilesAreTheOnesQSettingsReads();
    void whatTheWindowWritesIsSound();
    void states_data();
    void states();
    void geometries_data();
    void geometries();
    void unreadableStores_data();
    void unreadableStores();
    void programStarts_data();
    void programStarts();

private:
    void addStoreRows();
};

void TestSavedWindowLayout::init()
{
    // Clears the user store inside main's temporary folder so one row's values never reach the
    // next; sync puts the clearing on disk before a window reads.
    QSettings().clear();
    QSettings().sync();
}

void TestSavedWindowLayout::storeFilesAreTheOnesQSettingsReads()
{
    // Compared with the names QSettings itself gives, so the readability check looks at the very
    // files QSettings would open.
    const QStringList files = SavedWindowLayout::storeFiles();
    QCOMPARE(files.size(), 4);
    QCOMPARE(files.at(0), QSettings().fileName());
    // The organization file sits beside the application's folder: ".../Tolvastra/Quillmere.conf"
    // gives ".../Tolvastra.conf".
    QCOMPARE(files.at(1), QFileInfo(files.at(0)).path() + ".conf");
    QSettings system(QSettings::SystemScope);
    QCOMPARE(files.at(2), system.fileName());
}

// Whatever the window writes at quit, shown or not, maximized or not, the
// next start takes.
void TestSavedWindowLayout::whatTheWindowWritesIsSound()
{
    // A window that was never shown still writes values the next start must take.
    MainWindow hidden;
    QVERIFY(SavedWindowLayout::isSoundState(hidden.saveState(0), 0));
    QVERIFY(SavedWindowLayout::isSoundGeometry(hidden.saveGeometry(), desktop()));

    MainWindow shown;
    shown.setGeometry(30, 40, 500, 350);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QVERIFY(SavedWindowLayout::isSoundState(shown.saveState(0), 0));
    QVERIFY(SavedWindowLayout::isSoundGeometry(shown.saveGeometry(), desktop()));
    // Maximizing is not immediate, so QTRY_VERIFY waits until the window reports it.
    shown.showMaximized();
    QTRY_VERIFY(shown.isMaximized());
    QVERIFY(SavedWindowLayout::isSoundGeometry(shown.saveGeometry(), desktop()));
    // Another version is another program's state.
    QVERIFY(!SavedWindowLayout::isSoundState(shown.saveState(1), 0));
}

void TestSavedWindowLayout::states_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("sound");

    QTest::newRow("no docks, no toolbars") << soundState() << true;
    QTest::newRow("no central size yet")
        << StateBytes().noDocks(QSize(0, 0)).toolBarLines(0).bytes << true;
    // The toolkit crashes on each of these.
    QTest::newRow("dock area at position 99") << StateBytes().dockArea(99).toolBarLines(0).bytes << false;
    QTest::newRow("dock area at position -1") << StateBytes().dockArea(-1).toolBarLines(0).bytes << false;
    QTest::newRow("dock groups nested 40000 deep")
        << StateBytes().dockArea(0, 40000).toolBarLines(0).bytes << false;
    QTest::newRow("dock groups nested 3 deep") << StateBytes().dockArea(0, 3).toolBarLines(0).bytes << false;
    // It loops over every line.
    QTest::newRow("2^31-1 toolbar lines") << StateBytes().toolBarLines(0x7fffffff).bytes << false;
    // Even one line is refused, so only states with zero toolbar lines are sound.
    QTest::newRow("one toolbar line") << StateBytes().noDocks().toolBarLines(1).bytes << false;
    QTest::newRow("a dock in the left area") << StateBytes().dockArea(0).toolBarLines(0).bytes << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray("not a window state at all, just text") << false;
    // The version alone, with no sections after it, is refused.
    QTest::newRow("version only") << StateBytes().bytes << false;
    QTest::newRow("version 1") << StateBytes(1).noDocks().toolBarLines(0).bytes << false;
    // Both lengths fail, so the check needs the bytes to end exactly after the last section.
    QTest::newRow("cut short") << soundState().chopped(1) << false;
    QTest::newRow("a byte too many") << soundState() + '\0' << false;
    // The same two sections in the other order are refused: their order is part of the form.
    QTest::newRow("toolbars first") << StateBytes().toolBarLines(0).noDocks().bytes << false;
    // A 0x0 central size passes above, but a negative one does not.
    QTest::newRow("negative central size")
        << StateBytes().noDocks(QSize(-5, 100)).toolBarLines(0).bytes << false;
    QTest::newRow("corner in no area")
        << StateBytes().raw(QByteArray::fromHex("fd00000000" "0000038400000230" "00000004000000040000000800000003"
                                                "fc00000000")).bytes
        << false;
    QTest::newRow("floating dock group")
        << StateBytes().noDocks().raw(QByteArray::fromHex("f9")).toolBarLines(0).bytes << false;
}

// The value goes through the store, the way a start meets it: the window
// keeps its form's size, and what it writes at quit is sound again.
void TestSavedWindowLayout::states()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, sound);

    // The check alone first, then the same value as the window meets it.
    QCOMPARE(SavedWindowLayout::isSoundState(state, 0), sound);

    QSettings().setValue(stateKey, state);
    QSettings().sync();
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Sound or not, a state does not change the window's size.
    QCOMPARE(window.size(), QSize(922, 617));
    // invokeMethod finds writeSettings by name and returns false if it is not invokable, which
    // fails the row.
    QVERIFY(QMetaObject::invokeMethod(&window, "writeSettings"));
    // What the window just wrote is read back, not the row's value, so even a damaged row must end
    // with a sound state.
    QVERIFY(SavedWindowLayout::isSoundState(QSettings().value(stateKey).toByteArray(), 0));
}

void TestSavedWindowLayout::geometries_data()
{
    QTest::addColumn<QByteArray>("geometry");
    QTest::addColumn<QRect>("restored");
    QTest::addColumn<bool>("maximized");

    // Null, so these rows expect the form's own size.
    const QRect form;
    const int width = screenWidth();
    const QRect inside(30, 40, 500, 350);
    QTest::newRow("inside the screen") << geometryBytes(inside, width) << inside << false;
    QTest::newRow("half past the right edge") << geometryBytes(QRect(550, 40, 500, 350), width)
                                              << QRect(550, 40, 500, 350) << false;
    QTest::newRow("maximized") << geometryBytes(inside, width, 2) << form << true;
    QTest::newRow("inverted") << geometryBytes(QRect(QPoint(500, 400), QPoint(10, 10)), width) << form
                              << false;
    QTest::newRow("empty rectangle") << geometryBytes(QRect(), width) << form << false;
    // Adding the 500 width to 0x7ffffff6 passes the largest int, so the far edge cannot be held.
    QTest::newRow("at 2^31-10") << geometryBytes(QRect(0x7ffffff6, 0x7ffffff6, 500, 350), width) << form
                                << false;
    // Written this way because 0x80000000 is not an int literal.
    QTest::newRow("at -2^31") << geometryBytes(QRect(-0x7fffffff - 1, -0x7fffffff - 1, 500, 350), width)
                              << form << false;
    QTest::newRow("2^30 pixels wide") << geometryBytes(QRect(0, 0, 1 << 30, 1 << 30), width) << form
                                      << false;
    // It covers the screen, yet onScreen refuses it: 2*w >= 3*w is false.
    QTest::newRow("three times the screen")
        << geometryBytes(QRect(QPoint(0, 0), desktop().size() * 3), width) << form << false;
    QTest::newRow("a corner on the screen")
        << geometryBytes(QRect(desktop().bottomRight() - QPoint(9, 9), QSize(500, 350)), width) << form
        << false;
    QTest::newRow("far off the screen")
        << geometryBytes(QRect(desktop().topRight() + QPoint(5000, 5000), QSize(500, 350)), width) << form
        << false;
    QTest::newRow("negative screen") << geometryBytes(inside, width, 0, -5) << form << false;
    QTest::newRow("no screen width") << geometryBytes(inside, 0) << form << false;
    QTest::newRow("empty") << QByteArray() << form << false;
    QTest::newRow("garbage") << QByteArray(66, '\x7f') << form << false;
    QTest::newRow("cut short") << geometryBytes(inside, width).chopped(4) << form << false;
    QTest::newRow("a byte too many") << geometryBytes(inside, width) + '\0' << form << false;
}

// "restored": the geometry the window takes, null for the form's own.
void TestSavedWindowLayout::geometries()
{
    QFETCH(QByteArray, geometry);
    QFETCH(QRect, restored);
    QFETCH(bool, maximized);

    QSettings().setValue(geometryKey, geometry);
    QSettings().sync();
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.isMaximized(), maximized);
    // The frame is checked for every row, the form's default placement included.
    if (maximized)
        QCOMPARE(window.normalGeometry(), QRect(30, 40, 500, 350));
    else if (restored.isNull())
        QCOMPARE(window.size(), QSize(922, 617));
    else
        QCOMPARE(window.geometry(), restored);
    const QRect frame = window.frameGeometry();
    QVERIFY2(onScreen(frame), qPrintable(QString("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                             .arg(frame.width()).arg(frame.height())));
}

void TestSavedWindowLayout::addStoreRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");

    // For ".../Tolvastra/Quillmere.conf" this is ".../Tolvastra", so user + ".conf" is the
    // organization file.
    const QString user = QFileInfo(QSettings().fileName()).path();
    QTest::newRow("application file, a FIFO") << int(Node::Fifo) << user + "/Quillmere.conf";
    QTest::newRow("organization file, a FIFO") << int(Node::Fifo) << user + ".conf";
    QTest::newRow("application file, a folder") << int(Node::Folder) << user + "/Quillmere.conf";
    QTest::newRow("application file, a device") << int(Node::Device) << user + "/Quillmere.conf";
    QTest::newRow("application file, a link to a FIFO") << int(Node::LinkToFifo) << user + "/Quillmere.conf";
    QTest::newRow("application file, 17 MB") << int(Node::Large) << user + "/Quillmere.conf";
}

void TestSavedWindowLayout::unreadableStores_data()
{
    addStoreRows();
}

// Neither read at the start nor replaced at quit.
void TestSavedWindowLayout::unreadableStores()
{
    QFETCH(int, kind);
    QFETCH(QString, file);

    // Checked first so a node left by an earlier row shows up here and does not make this row pass
    // by chance.
    QVERIFY(SavedWindowLayout::storeIsReadable());
    // makeNode fails on an existing path; QFile::remove does not delete a folder, which the
    // cleanup below handles.
    QFile::remove(file);
    if (!makeNode(Node(kind), file))
        QSKIP("this machine cannot make the node (a device needs root)");
    const QString before = nodeType(file);
    QVERIFY(!SavedWindowLayout::storeIsReadable());

    {
        // The window is destroyed at the end of this block, so whatever it does then happens
        // before the node is compared.
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(922, 617));
        QVERIFY(QMetaObject::invokeMethod(&window, "writeSettings"));
    }
    // Same kind and, for a file, same size: the window neither read it into new values nor
    // replaced it.
    QCOMPARE(nodeType(file), before);
    // One call for each kind makeNode can leave: a folder, a file, FIFO or link, and the link's
    // FIFO.
    QDir(file).removeRecursively();
    QFile::remove(file);
    QFile::remove(file + ".fifo");
}

void TestSavedWindowLayout::programStarts_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QByteArray>("geometry");
    QTest::addColumn<int>("node");

    // The store made by QSettings; too large a one is left unread.
    const int none = -1;
    // A sound geometry, so these rows damage only the state.
    const QByteArray sound = geometryBytes(QRect(30, 40, 500, 350), screenWidth());
    QTest::newRow("dock area at position 99")
        << StateBytes().dockArea(99).toolBarLines(0).bytes << sound << none;
    QTest::newRow("dock area at position -1")
        << StateBytes().dockArea(-1).toolBarLines(0).bytes << sound << none;
    QTest::newRow("dock groups nested 40000 deep")
        << StateBytes().dockArea(0, 40000).toolBarLines(0).bytes << sound << none;
    // Run only in a child process, so a crash shows as an exit code and not as a dead test.
    QTest::newRow("dock groups nested 1000000 deep")
        << StateBytes().dockArea(0, 1000000).toolBarLines(0).bytes << sound << none;
    QTest::newRow("2^31-1 toolbar lines") << StateBytes().toolBarLines(0x7fffffff).bytes << sound << none;
    QTest::newRow("garbage") << QByteArray(55, '\xfd') << QByteArray(66, '\x7f') << none;
    QTest::newRow("inverted geometry")
        << soundState() << geometryBytes(QRect(QPoint(500, 400), QPoint(10, 10)), screenWidth()) << none;
    QTest::newRow("geometry at 2^31-10")
        << soundState() << geometryBytes(QRect(0x7ffffff6, 0x7ffffff6, 500, 350), screenWidth()) << none;
    QTest::newRow("empty values") << QByteArray() << QByteArray() << none;
    // Node rows leave both values unused: the store is the node itself.
    QTest::newRow("store a FIFO") << QByteArray() << QByteArray() << int(Node::Fifo);
    QTest::newRow("store a device") << QByteArray() << QByteArray() << int(Node::Device);
    QTest::newRow("store a folder") << QByteArray() << QByteArray() << int(Node::Folder);
}

// The real program, offscreen: it shows its window on the screen and quits
// normally, whatever the store holds. A damaged state is replaced by a
// sound one at quit; a store that is not read is left as it is.
void TestSavedWindowLayout::programStarts()
{
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, geometry);
    QFETCH(int, node);

    // A fresh folder per row, deleted with config at the end of the row.
    QTemporaryDir config;
    // The path QSettings builds from the names main sets: organization folder, application file.
    const QString file = config.filePath("Tolvastra/Quillmere.conf");
    if (node >= 0) {
        if (!makeNode(Node(node), file))
            QSKIP("this machine cannot make the node (a device needs root)");
    } else {
        // This QSettings is destroyed at the closing brace, which writes the file before the
        // program starts.
        QSettings store(file, QSettings::IniFormat);
        store.setValue(geometryKey, geometry);
        store.setValue(stateKey, state);
    }
    const QString before = nodeType(file);
    // Only stores QSettings wrote, and at most 16 MiB, are read and rewritten by the program.
    const bool read = node < 0 && QFileInfo(file).size() <= 16 * 1024 * 1024;

    // Starts non-zero so a run that reports no exit code fails the comparison.
    int exitCode = -1;
    const QMap<QString, QString> values = runProgram(config.path(), &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(values.value("visible"), QString("1"));
    QVERIFY2(onScreen(rectOf(values.value("geometry"))), qPrintable(values.value("geometry")));

    // An unread store must be left as it was; a read one must hold sound values after quit, even
    // when the row's values were garbage.
    if (!read) {
        QCOMPARE(nodeType(file), before);
    } else {
        QSettings store(file, QSettings::IniFormat);
        QVERIFY(SavedWindowLayout::isSoundState(store.value(stateKey).toByteArray(), 0));
        QVERIFY(SavedWindowLayout::isSoundGeometry(store.value(geometryKey).toByteArray(), desktop()));
    }
}

int main(int argc, char *argv[])
{
    // Each run gets a settings store of its own.
    QTemporaryDir config;
    // Set before QApplication and before any QSettings, so the user store lands in this temporary
    // folder.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    // These names make every QSettings() in the tests open ".../Tolvastra/Quillmere.conf".
    QCoreApplication::setApplicationName("Quillmere");
    QCoreApplication::setOrganizationName("Tolvastra");
    TestSavedWindowLayout test;
    // argc and argv go to qExec too, so a test or row can be picked from the command line.
    return QTest::qExec(&test, argc, argv);
}

#include "test_savedwindowlayout.moc"
