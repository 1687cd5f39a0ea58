// Long values and long lines as a user meets them. Each case runs in a
// fresh process, so that its peak memory is its own.
//
// Values: a document whose one attribute holds 1, 10 or 100 MB of one kind
// of content; the click on the attribute's row, "Decoded Text" made
// current, a scroll to the middle and a resize, and the peak memory from
// the click on over the value's length in characters.
// Lines: a document of one line of 10 or 50 MB; its open, the switch to
// "Source", a scroll to the middle, a resize and three Find next, and the
// root's "Text" the same way; the peak over the line's size.
// Each step is timed until its next pass of the event loop has painted it,
// until the loop is idle (the views go on laying out and colouring in
// passes of their own), and by the longest pass in between, during which
// the window could not answer.
//
// bench_values [--limit SECONDS] [--large] [CASE...]
//   --limit   give up waiting for an idle event loop after this long (60 s)
//   --large   also the values of 100 MB and the lines of 50 MB
//   CASE      run only the named cases (e.g. value-letters-10 line-tabs-50)

#include "editwindow.h"
#include "idleloop.h"
#include "procstatus.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

const int MB = 1000 * 1000;
double Limit = 60;
// The longest pass of the event loop in the last wait, in seconds: how
// long the window could not answer.
double LongestPass = 0;

// Runs the event loop until 300 ms pass in which no pass took 3 ms of this
// thread's time; the time until that quiet began, -1 past the limit.
double secondsUntilQuiet()
{
    QElapsedTimer clock;
    clock.start();
    qint64 quietSince = 0;
    LongestPass = 0;
    for (;;) {
        const qint64 before = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
        QApplication::processEvents();
        const qint64 busy = nanoseconds(CLOCK_THREAD_CPUTIME_ID) - before;
        LongestPass = qMax(LongestPass, busy / 1e9);
        const qint64 now = clock.nsecsElapsed();
        if (busy >= 3000000)
            quietSince = now;
        if (now - quietSince >= 300000000)
            return quietSince / 1e9;
        if (now > Limit * 1e9)
            return -1;
    }
}

// The step's call and the next pass of the event loop, which paints what
// it changed; then the wait until idle.
struct Timing {
    double shown = 0;
    double idle = 0;
    double longestPass = 0;
};

Timing timedStep(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    QApplication::processEvents();
    Timing t;
    t.shown = clock.nsecsElapsed() / 1e9;
    const double idle = secondsUntilQuiet();
    t.idle = idle < 0 ? -1 : t.shown + idle;
    t.longestPass = LongestPass;
    return t;
}

QString format(const Timing &t)
{
    return QString::asprintf("%6.2f/%6.2f/%5.2f", t.shown, t.idle, t.longestPass);
}

// The value's text as written in the file, for one of the kinds a user
// meets: one unbroken word, Base64, tabs (written as references, as a
// writer must in an attribute), and escaped markup that "Decoded Text"
// renders.
QByteArray attributeText(const QString &kind, int bytes)
{
    if (kind == "letters")
        return QByteArray(bytes, 'x');
    if (kind == "base64") {
        QByteArray raw(bytes * 3 / 4, Qt::Uninitialized);
        for (char &c : raw)
            c = char(QRandomGenerator::global()->generate());
        return raw.toBase64();
    }
    if (kind == "tabs")
        return QByteArray("&#9;").repeated(bytes);
    if (kind == "markup")
        return QByteArray("&lt;b&gt;word&lt;/b&gt; &amp; ").repeated(bytes / 16);
    return QByteArray();
}

// The line's text as written in the file, as element content.
QByteArray lineText(const QString &kind, int bytes)
{
    if (kind == "tabs")
        return QByteArray(bytes, '\t');
    if (kind == "escapes")
        return QByteArray("&amp;").repeated(bytes / 5);
    return attributeText(kind, bytes);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QTreeWidgetItem *attributeRow(QTreeWidget *tree)
{
    QTreeWidgetItem *root = tree->topLevelItem(0);
    return root && root->childCount() > 0 ? root->child(0) : nullptr;
}

void scrollToMiddle(QAbstractScrollArea *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

double findNext(EditWindow *window, const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    window->find(text);
    return clock.nsecsElapsed() / 1e9;
}

void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The peak's growth over the base and the whole peak, each over the size.
QString peakRatio(long baseKb, double bytes)
{
    const long peakKb = statusKilobytes("VmHWM:");
    return QString::asprintf("%.1fx (in all %.1fx)", (peakKb - baseKb) * 1024.0 / bytes, peakKb * 1024.0 / bytes);
}

int runValue(const QString &kind, int megabytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("value.xml");
    if (!writeFile(path, "<r a=\"" + attributeText(kind, megabytes * MB) + "\"/>"))
        return 1;

    EditWindow window(path, nullptr);
    window.resize(1000, 700);
    const Timing open = timedStep([&window] { window.show(); });
    auto *tree = window.findChild<QTreeWidget *>("treeWidget");
    QTreeWidgetItem *row = attributeRow(tree);
    if (!row)
        return 1;
    tree->expandAll();
    const int valueLength = row->text(1).size();
    QApplication::processEvents();
    const long baseKb = statusKilobytes("VmRSS:");
    resetPeak();

    const Timing click = timedStep([&] {
        QMetaObject::invokeMethod(&window, "itemClicked", Q_ARG(QTreeWidgetItem *, row), Q_ARG(int, 0));
    });
    auto *text = window.findChild<QPlainTextEdit *>("text_edit");
    const Timing textScroll = timedStep([text] { scrollToMiddle(text); });
    auto *tabs = window.findChild<QTabWidget *>("text_tabs");
    const Timing decoded = timedStep([tabs] { tabs->setCurrentIndex(1); });
    auto *decodedView = window.findChild<QTextEdit *>("decoded_text_edit");
    const Timing scroll = timedStep([decodedView] { scrollToMiddle(decodedView); });
    const Timing resize = timedStep([&window] { window.resize(800, 600); });
    std::printf("value-%s-%d  open %s  click %s  Text scroll %s  Decoded %s  scroll %s  resize %s"
                "  peak %s\n",
                qPrintable(kind), megabytes, qPrintable(format(open)), qPrintable(format(click)),
                qPrintable(format(textScroll)), qPrintable(format(decoded)), qPrintable(format(scroll)),
                qPrintable(format(resize)), qPrintable(peakRatio(baseKb, valueLength)));
    return 0;
}

int runLine(const QString &kind, int megabytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("line.xml");
    // A word to find at the middle and near the end of the line.
    const QByteArray half = lineText(kind, megabytes * MB / 2);
    if (!writeFile(path, "<r>" + half + "needle" + half + "needle</r>"))
        return 1;

    const long baseKb = statusKilobytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    EditWindow window(path, nullptr);
    window.resize(1000, 700);
    const Timing open = timedStep([&window] { window.show(); });
    const double constructed = clock.nsecsElapsed() / 1e9 - open.idle;
    auto *source = window.findChild<QPlainTextEdit *>("source_tab");
    const Timing sourceShown = timedStep([&window] { window.setCurrentIndex(1); });
    const Timing scroll = timedStep([source] { scrollToMiddle(source); });
    const Timing resize = timedStep([&window] { window.resize(800, 600); });
    source->moveCursor(QTextCursor::Start);
    QString finds;
    for (int i = 0; i < 3; ++i)
        finds += QString::asprintf(" %.3f", findNext(&window, "needle"));

    window.setCurrentIndex(0);
    auto *text = window.findChild<QPlainTextEdit *>("text_edit");
    const Timing textScroll = timedStep([text] { scrollToMiddle(text); });
    const Timing textResize = timedStep([&window] { window.resize(1000, 700); });
    std::printf("line-%s-%d  construct %.2f  shown %s  Source %s  scroll %s  resize %s  find%s"
                "  Text scroll %s  resize %s  peak %s\n",
                qPrintable(kind), megabytes, constructed, qPrintable(format(open)),
                qPrintable(format(sourceShown)), qPrintable(format(scroll)), qPrintable(format(resize)),
                qPrintable(finds), qPrintable(format(textScroll)), qPrintable(format(textResize)),
                qPrintable(peakRatio(baseKb, megabytes * double(MB))));
    return 0;
}

int runOne(const QString &name)
{
    const QStringList parts = name.split('-');
    if (parts.size() != 3)
        return 2;
    if (parts[0] == "value")
        return runValue(parts[1], parts[2].toInt());
    if (parts[0] == "line")
        return runLine(parts[1], parts[2].toInt());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == "--limit") {
        Limit = arguments.value(1).toDouble();
        arguments = arguments.mid(2);
    }
    if (arguments.value(0) == "--one")
        return runOne(arguments.value(1));

    const bool large = arguments.removeAll("--large") > 0;
    QStringList cases = arguments;
    if (cases.isEmpty()) {
        for (const char *kind : { "letters", "base64", "tabs", "markup" }) {
            for (int size : { 1, 10, 100 }) {
                if (size < 100 || large)
                    cases << QString("value-%1-%2").arg(kind).arg(size);
            }
        }
        for (const char *kind : { "letters", "base64", "tabs", "escapes" }) {
            for (int size : { 10, 50 }) {
                if (size < 50 || large)
                    cases << QString("line-%1-%2").arg(kind).arg(size);
            }
        }
    }
    std::printf("seconds as shown/idle/longest pass: the step with the next pass of the event loop,"
                " until idle, and the longest pass meanwhile; find: Find next three times;"
                " peak: VmHWM growth / the text's size\n");
    std::fflush(stdout);
    for (const QString &name : qAsConst(cases)) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(),
                    { "--limit", QString::number(Limit), "--one", name });
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            std::printf("%-20s failed (exit %d)\n", qPrintable(name), child.exitCode());
        std::fflush(stdout);
    }
    return 0;
}
