// Opening large documents as a user meets them: the window's construction
// against a bare DOM parse of the same bytes, then the window shown until the
// event loop is idle, a resize, the switch to "Source" and a refresh. The
// ratios come from one run; the peak memory of each case from a fresh process
// that goes through the same steps (below 50 MB, the run of three with the
// median time). Idle: a second in which no pass of the
// event loop that delivered events took 3 ms or more of this thread's time.
//
// bench_open [--large] [--limit SECONDS] [CASE...]
// bench_open --shapes [--limit SECONDS] [SHAPE...]
//   --large   also 1,000,000 sibling elements and a 100 MB typical document
//   --shapes  documents of unusual shape (deep, many small nodes, long lines)
//             beside the typical 10 MB document: each opened, its rows
//             clicked and refreshed in a fresh process, with peak memory
//             over size, time over the typical open, and each step of the
//             open taken apart (time and memory)
//   --limit   give up waiting for an idle event loop after this long (120 s)
//   CASE      run only the named cases (e.g. typical-10 dense-50)
// bench_open --write typical|dense MEGABYTES FILE
//   writes the case's document to FILE instead, for programs run beside

#include "boundedxmlreader.h"
#include "editwindow.h"
#include "elementwriter.h"
#include "heapsettings.h"
#include "idleloop.h"
#include "longlinewrap.h"
#include "modelbuilder.h"
#include "procstatus.h"
#include "treerow.h"
#include "typicaldocument.h"
#include "xmlelement.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <Qsci/qsciscintilla.h>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const int MB = 1024 * 1024;

// Every element carries several attributes and has short children, as in
// records exported from a database.
QByteArray denseDocument(int targetBytes)
{
    static const char *const states[] = { "active", "closed", "pending" };
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<export source=\"crm\" version=\"2.4\" created=\"2024-03-01T08:00:00\">\n";
    for (int r = 0; out.size() < targetBytes; ++r) {
        QByteArray n = QByteArray::number(r);
        QByteArray day = QByteArray::number(10 + r % 18);
        out += "  <record id=\"r" + n + "\" type=\"customer\" status=\"" + states[r % 3]
               + "\" created=\"2024-02-" + day + "T10:" + QByteArray::number(10 + r % 50)
               + ":00\" owner=\"team-" + QByteArray::number(r % 9) + "\" region=\"north-east\">\n"
               "    <name lang=\"en\" script=\"latn\" checked=\"yes\">Customer " + n + "</name>\n"
               "    <contact kind=\"mail\" primary=\"true\" verified=\"2024-02-" + day
               + "\">c" + n + "@example.org</contact>\n"
               "    <balance currency=\"EUR\" scale=\"2\" sign=\"plus\">"
               + QByteArray::number((r * 37) % 100000) + "</balance>\n"
               "  </record>\n";
    }
    out += "</export>\n";
    return out;
}

QByteArray siblingsDocument(int count)
{
    QByteArray out = "<list>\n";
    out.reserve(count * 5 + 16);
    for (int i = 0; i < count; ++i)
        out += "<a/>\n";
    out += "</list>\n";
    return out;
}

QByteArray chain(int depth)
{
    QByteArray out;
    for (int i = 0; i < depth; ++i)
        out += "<level n=\"" + QByteArray::number(i) + "\">\n";
    out += "text\n";
    for (int i = 0; i < depth; ++i)
        out += "</level>\n";
    return out;
}

int tabIndex(QTabWidget *tabs, const QString &title)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == title)
            return i;
    }
    return -1;
}

// What a user does first with a large document. Times are in seconds, -1
// when the window did not become idle; peaks are VmHWM in kilobytes.
struct Session {
    double shown = -1;
    double resized = -1;
    double source = -1;
    double refresh = -1;
    long openPeakKb = 0;
    long peakKb = 0;
};

Session useWindow(EditWindow *window, double limit)
{
    Session s;
    s.shown = untilIdle([window] {
        window->resize(1200, 800);
        window->show();
    }, limit);
    s.openPeakKb = statusKilobytes("VmHWM:");
    if (s.shown >= 0)
        s.resized = untilIdle([window] { window->resize(900, 700); }, limit);
    if (s.resized >= 0)
        s.source = untilIdle([window] {
            window->setCurrentIndex(tabIndex(window, QStringLiteral("Source")));
        }, limit);
    if (s.source >= 0)
        s.refresh = untilIdle([window] { window->readFile(); }, limit);
    s.peakKb = statusKilobytes("VmHWM:");
    return s;
}

// Child process: one case from a fresh start; prints the resident size
// before the open, the peak until the shown window is idle and the peak of
// the whole session, in kilobytes, and the seconds from the start of the
// open until the shown window is idle.
int measureSession(const QString &path, double limit)
{
    const long before = statusKilobytes("VmRSS:");
    Stopwatch timer;
    std::unique_ptr<EditWindow> window(new EditWindow(path, nullptr));
    const double construction = timer.seconds();
    Session s = useWindow(window.get(), limit);
    std::printf("%ld %ld %ld %f\n", before, s.openPeakKb, s.peakKb,
                s.shown < 0 ? -1 : construction + s.shown);
    return 0;
}

// A fresh process meets the heap as a user's first open does: pages not
// yet touched, nothing freed to reuse. Sizes are compared on these figures.
struct Memory {
    long beforeKb = 0;
    long openPeakKb = 0;
    long peakKb = 0;
    double openToIdle = -1;
};

Memory childMemory(const QString &path, double limit)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--one-case"), path, QString::number(limit) });
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    Memory m;
    m.beforeKb = fields.value(0).toLong();
    m.openPeakKb = fields.value(1).toLong();
    m.peakKb = fields.value(2).toLong();
    m.openToIdle = fields.value(3, "-1").toDouble();
    return m;
}

// Runs of each timing: three for the small cases, which the large ones are
// compared with, one for the large cases, which take minutes.
int runsFor(int megabytes)
{
    return megabytes >= 50 ? 1 : 3;
}

// One fresh process is at the mercy of whatever else the machine does in
// those seconds; the run with the median time is taken.
Memory freshMemory(const QString &path, int megabytes, double limit)
{
    std::vector<Memory> runs;
    for (int i = 0; i < runsFor(megabytes); ++i)
        runs.push_back(childMemory(path, limit));
    std::sort(runs.begin(), runs.end(), [](const Memory &a, const Memory &b) {
        return a.openToIdle < b.openToIdle;
    });
    return runs[runs.size() / 2];
}

double bestOf(int runs, const std::function<void()> &step)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        Stopwatch timer;
        step();
        best = std::min(best, timer.seconds());
    }
    return best;
}

double bareParse(const QByteArray &bytes)
{
    QDomDocument document;
    return document.setContent(bytes) ? 0 : 1;
}

// The steps of an open, each timed as the public Qt calls the window makes
// for it; what the window's own total leaves over is its model and the rest.
struct Shares {
    double read = 0;
    double serialise = 0;
    double rows = -1;
    double sourceView = 0;
    double preview = 0;
    // On the worker thread, beside the rest.
    double textView = 0;
};

QByteArray savedText(const QDomElement &root)
{
    QString text;
    QTextStream stream(&text);
    root.save(stream, 4);
    stream.flush();
    return text.toUtf8();
}

// The tree's rows built again, in a tree of their own, with the same texts
// and shape as the window's.
double rowsSeconds(QTreeWidget *tree)
{
    struct Row {
        int parent;
        QString name;
        QString value;
    };
    std::vector<Row> rows;
    QHash<QTreeWidgetItem *, int> indexOf;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *parent = (*it)->parent();
        indexOf.insert(*it, int(rows.size()));
        rows.push_back({ parent ? indexOf.value(parent) : -1, (*it)->text(0), (*it)->text(1) });
    }
    indexOf.clear();

    const QIcon icon(QStringLiteral("://images/tag.png"));
    QTreeWidget copy;
    std::vector<QTreeWidgetItem *> items(rows.size());
    Stopwatch timer;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        QTreeWidgetItem *item = row.parent < 0 ? new QTreeWidgetItem : new QTreeWidgetItem(items[size_t(row.parent)]);
        item->setText(0, row.name);
        item->setText(1, row.value);
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(item)));
        items[i] = item;
        if (row.parent < 0)
            copy.addTopLevelItem(item);
    }
    return timer.seconds();
}

// Sets a text view's text again, timed, after emptying it untimed.
double viewSeconds(QWidget *view, const QString &text)
{
    if (!view)
        return 0;
    view->setProperty("plainText", QString());
    Stopwatch timer;
    view->setProperty("plainText", text);
    return timer.seconds();
}

Shares measureShares(EditWindow *window, const QString &path)
{
    Shares s;
    QByteArray bytes;
    QString text;
    s.read = bestOf(1, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
        text = QString::fromUtf8(bytes);
    });
    {
        QDomDocument document;
        document.setContent(bytes);
        s.serialise = bestOf(1, [&] { savedText(document.documentElement()); });
    }
    if (QTreeWidget *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget")))
        s.rows = rowsSeconds(tree);

    // The views keep their class and their colouring, whatever these are.
    QWidget *source = window->findChild<QAbstractScrollArea *>(QStringLiteral("source_tab"));
    QWidget *textView = window->findChild<QAbstractScrollArea *>(QStringLiteral("text_edit"));
    const QString rootText = textView ? textView->property("plainText").toString() : QString();
    s.sourceView = viewSeconds(source, text);
    s.textView = viewSeconds(textView, rootText);
    if (QsciScintilla *preview = window->findChild<QsciScintilla *>()) {
        preview->clear();
        s.preview = bestOf(1, [&] { preview->setText(text); });
    }
    return s;
}

struct Case {
    QString name;
    QString kind;
    int megabytes;
    QByteArray (*generate)(int);
    int argument;
    // Filled in by the run.
    qint64 bytes = 0;
    bool ran = false;
    double parse = 0;
    double construction = 0;
    double constructionCpu = 0;
    Session session;
    Shares shares;
    Memory memory;

    double besideOpen = -1;

    double openToIdle() const { return session.shown < 0 ? -1 : construction + session.shown; }
    double refreshRatio() const { return session.refresh < 0 || besideOpen < 0 ? -1 : session.refresh / besideOpen; }
    double peakRatio() const { return (memory.openPeakKb - memory.beforeKb) * 1024.0 / bytes; }
    double sessionPeakRatio() const { return (memory.peakKb - memory.beforeKb) * 1024.0 / bytes; }
};

// The same file opened in a second window while the first is open. Like a
// refresh, which keeps the old tree until the new document has parsed, it
// finds no memory of a closed window to reuse and pays for fresh pages.
double openBeside(const QString &path, double limit)
{
    Stopwatch timer;
    std::unique_ptr<EditWindow> beside(new EditWindow(path, nullptr));
    const double construction = timer.seconds();
    const double shown = untilIdle([&beside] {
        beside->resize(1200, 800);
        beside->show();
    }, limit);
    return shown < 0 ? -1 : construction + shown;
}

void runCase(Case &c, const QString &path, double limit)
{
    {
        const QByteArray bytes = c.generate(c.argument);
        c.bytes = bytes.size();
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        c.parse = bestOf(runsFor(c.megabytes), [&] { bareParse(bytes); });
    }
    // Closing the window of the run before is not part of the open.
    std::unique_ptr<EditWindow> window;
    c.construction = 1e300;
    for (int run = 0; run < runsFor(c.megabytes); ++run) {
        window.reset();
        Stopwatch timer;
        Stopwatch processor(CLOCK_PROCESS_CPUTIME_ID);
        window.reset(new EditWindow(path, nullptr));
        if (timer.seconds() < c.construction) {
            c.construction = timer.seconds();
            c.constructionCpu = processor.seconds();
        }
    }
    c.session = useWindow(window.get(), limit);
    if (c.session.refresh >= 0)
        c.besideOpen = openBeside(path, limit);
    // Setting the views' texts again changes their state: the shares are
    // taken from a window of their own, after the session.
    window.reset(new EditWindow(path, nullptr));
    c.shares = measureShares(window.get(), path);
    window.reset();
    QApplication::processEvents();
    c.memory = freshMemory(path, c.megabytes, limit);
    c.ran = true;
}

QByteArray idleText(double s)
{
    return s < 0 ? QByteArray("stuck") : QByteArray::number(s, 'f', 2);
}

void printCase(const Case &c)
{
    const Session &s = c.session;
    std::printf("%-12s %6.1f %7.2f %7.2f %6.2f %6.2f %7s %7s %7s %7s %7s %6s %6.1f %6.1f %7s\n",
                qPrintable(c.name), c.bytes / double(MB), c.parse, c.construction,
                c.construction / c.parse, c.constructionCpu, idleText(s.shown).constData(),
                idleText(s.resized).constData(), idleText(s.source).constData(),
                idleText(s.refresh).constData(), idleText(c.besideOpen).constData(),
                c.refreshRatio() < 0 ? "-" : QByteArray::number(c.refreshRatio(), 'f', 2).constData(),
                c.peakRatio(), c.sessionPeakRatio(), idleText(c.memory.openToIdle).constData());
    if (c.bytes < MB)
        std::printf("%-12s (peaks of a file this small are the program's own memory: %.0f MB)\n", "",
                    (c.memory.openPeakKb - c.memory.beforeKb) / 1024.0);
    std::fflush(stdout);
}

// The window parses and converts on a worker thread while Source and the
// preview are filled, then builds the rows while the root's Text is filled
// on the worker: the rest is what the worker's road leaves over.
void printShares(const Case &c)
{
    const Shares &s = c.shares;
    const double total = c.construction;
    const double rows = std::max(0.0, s.rows);
    const double parse = c.parse;
    const double rest = total - s.read - parse - s.serialise - std::max(rows, s.textView);
    auto share = [total](double part) { return 100.0 * part / total; };
    std::printf("%-12s %6.2f  read %4.1f%%  worker: parse %4.1f%% serialise %4.1f%%  "
                "(beside: Source %4.1f%% preview %4.1f%%)  rows %s (beside: Text %4.1f%%)  "
                "model and rest %5.1f%%\n",
                qPrintable(c.name), total, share(s.read), share(parse), share(s.serialise),
                share(s.sourceView), share(s.preview),
                s.rows < 0 ? "n/a" : qPrintable(QString::asprintf("%4.1f%%", share(rows))),
                share(s.textView), share(rest));
}

const char *verdict(bool ok)
{
    return ok ? "ok" : "MISSED";
}

Case *findCase(std::vector<Case> &cases, const QString &name)
{
    for (Case &c : cases) {
        if (c.name == name && c.ran)
            return &c;
    }
    return nullptr;
}

void printTargets(std::vector<Case> &cases)
{
    std::printf("\ntargets\n");
    if (Case *t = findCase(cases, "typical-10")) {
        const Session &s = t->session;
        const double ratio = t->construction / t->parse;
        std::printf("typical-10 construction %.2fx the bare parse (<= 6) %s\n", ratio, verdict(ratio <= 6));
        std::printf("typical-10 shown and idle %s s after construction (<= 0.5) %s\n",
                    idleText(s.shown).constData(), verdict(s.shown >= 0 && s.shown <= 0.5));
        std::printf("typical-10 resize idle %s s (<= 0.3) %s, \"Source\" idle %s s (<= 0.3) %s\n",
                    idleText(s.resized).constData(), verdict(s.resized >= 0 && s.resized <= 0.3),
                    idleText(s.source).constData(), verdict(s.source >= 0 && s.source <= 0.3));
        std::printf("typical-10 refresh %.2fx the open beside it (<= 1.2) %s; %.2fx the open "
                    "after a closed window\n", t->refreshRatio(),
                    verdict(t->refreshRatio() >= 0 && t->refreshRatio() <= 1.2),
                    s.refresh / t->openToIdle());
    }
    if (Case *d = findCase(cases, "dense-10")) {
        const double ratio = d->construction / d->parse;
        std::printf("dense-10 construction %.2fx the bare parse (<= 8) %s\n", ratio, verdict(ratio <= 8));
    }
    for (const char *kind : { "typical", "dense" }) {
        Case *small = findCase(cases, QString(kind) + "-10");
        Case *large = findCase(cases, QString(kind) + "-50");
        if (small && large) {
            const double ratio = large->memory.openToIdle / small->memory.openToIdle;
            const bool idle = large->memory.openToIdle >= 0 && small->memory.openToIdle >= 0;
            std::printf("%s-50 open to idle in a fresh process %s s, %.2fx the 10 MB figure "
                        "(<= 5.5) %s\n", kind, idleText(large->memory.openToIdle).constData(),
                        ratio, verdict(idle && ratio <= 5.5));
        }
    }
    for (const Case &c : cases) {
        if (c.ran && c.megabytes <= 50 && c.kind != "siblings" && c.kind != "chain")
            std::printf("%s peak memory %.1fx the file (<= 55) %s\n", qPrintable(c.name),
                        c.peakRatio(), verdict(c.peakRatio() <= 55));
    }
    if (Case *s = findCase(cases, "siblings-1M"))
        std::printf("siblings-1M peak memory %.1fx the file (<= 200) %s, %.0f bytes per element\n",
                    s->peakRatio(), verdict(s->peakRatio() <= 200),
                    (s->memory.openPeakKb - s->memory.beforeKb) * 1024.0 / 1e6);
    Case *t10 = findCase(cases, "typical-10");
    if (Case *t = findCase(cases, "typical-100")) {
        const double gb = t->memory.openPeakKb / (1024.0 * 1024.0);
        const bool idle = t->memory.openToIdle >= 0 && t10 && t10->memory.openToIdle >= 0;
        const double ratio = t10 ? t->memory.openToIdle / t10->memory.openToIdle : 0;
        std::printf("typical-100 open to idle in a fresh process %s s, %.2fx the 10 MB figure "
                    "(<= 11) %s\n", idleText(t->memory.openToIdle).constData(), ratio,
                    verdict(idle && ratio <= 11));
        std::printf("typical-100 peak memory %.2f GB, %.1fx the file (<= 6 GB) %s\n", gb,
                    t->peakRatio(), verdict(gb <= 6));
    }
    if (Case *c = findCase(cases, "chain-256"))
        std::printf("chain-256 construction %.3f s, against %.3f s for the bare parse of typical-10\n",
                    c->construction, t10 ? t10->parse : 0.0);
}

// A shape that runs away stops at this much address space, alone in its
// process.
void limitAddressSpace()
{
    const rlim_t bytes = rlim_t(8) << 30;
    rlimit limit = { bytes, bytes };
    setrlimit(RLIMIT_AS, &limit);
}

// Documents of unusual shape. Each is measured in a fresh process under a
// memory limit, so that one that runs away stops alone.

QByteArray nested(int levels, const QByteArray &inside)
{
    return QByteArray("<e>").repeated(levels) + inside + QByteArray("</e>").repeated(levels);
}

QByteArray deepSiblings(int)
{
    return nested(255, QByteArray("<a/>").repeated(35000));
}

QByteArray deepItems(int)
{
    QByteArray items;
    for (int i = 0; i < 60000; ++i)
        items += "<item n=\"" + QByteArray::number(i) + "\">text " + QByteArray::number(i) + "</item>\n";
    return nested(200, items);
}

// The typical document's records 250 levels down.
QByteArray deepTypical(int targetBytes)
{
    QByteArray body = typicalDocument(targetBytes);
    body.remove(0, body.indexOf("<library"));
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (int i = 0; i < 249; ++i)
        out += "<part n=\"" + QByteArray::number(i) + "\">\n";
    out += body;
    out += QByteArray("</part>\n").repeated(249);
    return out;
}

QByteArray manyOf(const QByteArray &node, int count)
{
    return "<r>" + node.repeated(count) + "</r>";
}

QByteArray comments(int count)
{
    return manyOf("<!--c-->", count);
}

QByteArray instructions(int count)
{
    return manyOf("<?p x?>", count);
}

QByteArray emptySiblings(int count)
{
    return manyOf("<a/>", count);
}

QByteArray carriageReturns(int targetBytes)
{
    return typicalDocument(targetBytes).replace('\n', '\r');
}

QByteArray tabsAsText(int count)
{
    return "<r>x" + QByteArray(count, '\t') + "x</r>";
}

QByteArray tabsInAttribute(int count)
{
    return "<r a=\"" + QByteArray(count, '\t') + "\"/>";
}

QByteArray shortLines(int count)
{
    return "<r>" + QByteArray("x\n").repeated(count) + "</r>";
}

struct Shape {
    const char *name;
    QByteArray (*generate)(int);
    int argument;
    // Bounds: peak memory over the file's size, time over the typical open.
    double peakBound;
    double timeBound;
};

QByteArray tinyDocument(int)
{
    return "<r a=\"1\"><b>t</b></r>";
}

// The first two are references: the program's own memory, and the open
// the others are timed against.
const Shape shapes[] = {
    { "tiny", tinyDocument, 0, 0, 0 },
    { "typical-10", typicalDocument, 10 * MB, 0, 0 },
    { "deep-siblings", deepSiblings, 0, 60, 2 },
    { "deep-items", deepItems, 0, 60, 2 },
    { "deep-10", deepTypical, 10 * MB, 60, 2 },
    { "comments-5M", comments, 5000000, 60, 5 },
    { "instructions-5M", instructions, 5000000, 60, 2 },
    { "siblings-2M", emptySiblings, 2000000, 200, 2 },
    { "cr-10", carriageReturns, 10 * MB, 60, 2 },
    { "tabs-text", tabsAsText, 10000000, 60, 2 },
    { "tabs-attribute", tabsInAttribute, 10000000, 60, 2 },
    { "lines-1M", shortLines, 1000000, 200, 2 },
};

// Resets VmHWM to the present resident size, so that it gives the peak of
// the step that follows.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One step of the open on its own, printed: seconds, the peak above what
// was resident before it, and what it leaves resident, in kilobytes.
struct Step {
    const char *name;
    double seconds = 0;
    long peakKb = 0;
    long keptKb = 0;
};

void measureStep(const char *name, const std::function<void()> &step)
{
    Step s;
    s.name = name;
    const long before = statusKilobytes("VmRSS:");
    resetPeak();
    Stopwatch timer;
    step();
    s.seconds = timer.seconds();
    s.peakKb = statusKilobytes("VmHWM:") - before;
    s.keptKb = statusKilobytes("VmRSS:") - before;
    // At once: a child stopped later still tells its steps so far.
    std::printf("%s %f %ld %ld\n", s.name, s.seconds, s.peakKb, s.keptKb);
    std::fflush(stdout);
}

// Child process: the steps a window takes to open a file, each by the same
// classes and calls, one after the other, everything kept alive as in the
// window: read, parse, the writer's one save, the model (which releases
// the DOM), the rows, the "Source" view, the preview and the root's "Text".
int measureSteps(const QString &path)
{
    QByteArray bytes;
    measureStep("read", [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    });
    QDomDocument document;
    bool parsed = false;
    measureStep("parse", [&] { parsed = BoundedXmlReader::setContent(&document, bytes); });
    measureStep("writer", [&] {
        if (parsed) {
            ElementWriter writer(0);
            const QByteArray saved = writer.save(document.documentElement()).toUtf8();
            Q_UNUSED(saved);
        }
    });
    XMLElement *root = nullptr;
    measureStep("model", [&] {
        if (parsed) {
            ModelBuilder builder;
            root = builder.build(document.documentElement());
            document.clear();
        }
    });
    QTreeWidget tree;
    measureStep("rows", [&] {
        if (!root)
            return;
        const QIcon icon(QStringLiteral("://images/tag.png"));
        // As the window adds them: each row while it has none below it.
        std::function<void(QTreeWidgetItem *, XMLElement *)> rows = [&](QTreeWidgetItem *row,
                                                                      XMLElement *node) {
            for (XMLElement *entry : qAsConst(node->attributes))
                row->addChild(new TreeRow(entry, icon));
            for (XMLElement *child : qAsConst(node->children)) {
                QTreeWidgetItem *childRow = new TreeRow(child, icon);
                row->addChild(childRow);
                rows(childRow, child);
            }
        };
        QTreeWidgetItem *top = new TreeRow(root, icon);
        rows(top, root);
        tree.addTopLevelItem(top);
    });
    QPlainTextEdit source;
    measureStep("Source", [&] {
        const QString text(bytes);
        source.setWordWrapMode(LongLineWrap::forText(text));
        source.setPlainText(text);
    });
    QsciScintilla preview;
    preview.setUtf8(true);
    measureStep("preview", [&] { preview.setText(QString(bytes)); });
    QPlainTextEdit text;
    measureStep("Text", [&] {
        if (!root)
            return;
        const QString saved(root->getData());
        text.setWordWrapMode(LongLineWrap::forText(saved));
        text.setPlainText(saved);
    });
    return 0;
}

// The rows a user clicks first: the root, its first and last child rows,
// and the row at the end of the first children's chain.
QList<QTreeWidgetItem *> rowsToClick(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> rows;
    QTreeWidgetItem *root = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
    if (!root)
        return rows;
    rows << root;
    if (root->childCount()) {
        rows << root->child(0) << root->child(root->childCount() - 1);
        QTreeWidgetItem *deep = root;
        while (deep->childCount())
            deep = deep->child(0);
        rows << deep;
    }
    rows << root;
    return rows;
}

// Child process: one shape opened as a user does: shown until idle, rows
// clicked, refreshed. Prints the resident size before, the peak of the
// whole session in kilobytes, the seconds of the open until idle, of the
// clicks and of the refresh.
int measureShape(const QString &path, double limit)
{
    const long before = statusKilobytes("VmRSS:");
    Stopwatch timer;
    std::unique_ptr<EditWindow> window(new EditWindow(path, nullptr));
    const double construction = timer.seconds();
    const double shown = untilIdle([&window] {
        window->resize(1200, 800);
        window->show();
    }, limit);
    QTreeWidget *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    double clicks = -1;
    if (shown >= 0) {
        clicks = untilIdle([tree] {
            for (QTreeWidgetItem *row : rowsToClick(tree)) {
                tree->setCurrentItem(row);
                emit tree->itemClicked(row, 0);
            }
        }, limit);
    }
    double refresh = -1;
    if (clicks >= 0)
        refresh = untilIdle([&window] { window->readFile(); }, limit);
    std::printf("%ld %ld %f %f %f\n", before, statusKilobytes("VmHWM:"),
                shown < 0 ? -1 : construction + shown, clicks, refresh);
    return 0;
}

// A child that has not finished within the time given is stopped; what it
// printed until then is kept.
QList<QByteArray> runChild(const QStringList &arguments, double seconds)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(int(seconds * 1000))) {
        child.kill();
        child.waitForFinished(-1);
    }
    return child.readAllStandardOutput().split('\n');
}

struct ShapeRun {
    qint64 bytes = 0;
    long peakKb = -1;
    double open = -1;
    double clicks = -1;
    double refresh = -1;
    std::vector<Step> steps;
    double session() const { return open < 0 || clicks < 0 || refresh < 0 ? -1 : open + clicks + refresh; }
};

ShapeRun runShape(const Shape &shape, const QString &path, double limit)
{
    ShapeRun run;
    {
        const QByteArray bytes = shape.generate(shape.argument);
        run.bytes = bytes.size();
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    // Four waits for an idle loop at most, and the open before them.
    const QList<QByteArray> fields = runChild({ "--one-shape", path, QString::number(limit) }, 5 * limit)
            .value(0).split(' ');
    if (fields.size() == 5) {
        run.peakKb = fields.at(1).toLong() - fields.at(0).toLong();
        run.open = fields.at(2).toDouble();
        run.clicks = fields.at(3).toDouble();
        run.refresh = fields.at(4).toDouble();
    }
    for (const QByteArray &line : runChild({ "--shape-steps", path }, 3 * limit)) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 4)
            continue;
        Step step;
        step.name = nullptr;
        step.seconds = f.at(1).toDouble();
        step.peakKb = f.at(2).toLong();
        step.keptKb = f.at(3).toLong();
        run.steps.push_back(step);
    }
    return run;
}

int runShapes(const QStringList &names, double limit)
{
    static const char *const stepNames[] = { "read", "parse", "writer", "model", "rows",
                                             "Source", "preview", "Text" };
    QTemporaryDir dir;
    std::printf("each shape in a fresh process (limit %.0f s, 8 GB of address space): open until idle, "
                "five rows clicked, refresh; peak: memory above the start over the size; time over "
                "the typical open of this run\n", limit);
    std::printf("%-16s %6s %7s %6s %7s %7s %6s %8s %6s %6s %8s  %s\n", "shape", "MB", "open", "o/typ",
                "clicks", "refresh", "s/typ", "peak MB", "peak/s", "p-t/s", "bound", "verdict");
    ShapeRun tiny;
    ShapeRun typical;
    std::vector<std::pair<const Shape *, ShapeRun>> runs;
    for (const Shape &shape : shapes) {
        const bool reference = shape.peakBound == 0;
        if (!reference && !names.isEmpty() && !names.contains(shape.name))
            continue;
        ShapeRun run = runShape(shape, dir.filePath(QString(shape.name) + ".xml"), limit);
        if (qstrcmp(shape.name, "tiny") == 0)
            tiny = run;
        else if (qstrcmp(shape.name, "typical-10") == 0)
            typical = run;
        const double aboveTiny = (run.peakKb - tiny.peakKb) * 1024.0 / run.bytes;
        const double peak = run.peakKb * 1024.0 / run.bytes;
        const double openRatio = run.open < 0 || typical.open <= 0 ? -1 : run.open / typical.open;
        const double sessionRatio = run.session() < 0 || typical.session() <= 0 ? -1
                                                                               : run.session() / typical.session();
        const bool ok = run.peakKb >= 0 && peak <= shape.peakBound && openRatio >= 0
                && openRatio <= shape.timeBound && sessionRatio >= 0 && sessionRatio <= shape.timeBound;
        std::printf("%-16s %6.1f %7s %6.2f %7s %7s %6.2f %8.0f %6.1f %6.1f %8s  %s\n", shape.name,
                    run.bytes / double(MB), idleText(run.open).constData(), openRatio,
                    idleText(run.clicks).constData(), idleText(run.refresh).constData(), sessionRatio,
                    run.peakKb / 1024.0, peak, aboveTiny,
                    reference ? "-" : qPrintable(QString::asprintf("%.0fx/%.0fx", shape.peakBound,
                                                                   shape.timeBound)),
                    reference ? "reference" : verdict(ok));
        std::fflush(stdout);
        runs.push_back({ &shape, run });
    }
    std::printf("(o/typ: open over the typical open; s/typ: open, clicks and refresh over the "
                "typical's; p-t/s: the peak above the tiny document's over the size; bound: peak "
                "over size / time over the typical)\n");

    std::printf("\nsteps of the open, each on its own: share of their time, peak MB above the "
                "step's start / MB it leaves resident (model: after the DOM is released)\n");
    std::printf("%-16s", "shape");
    for (const char *name : stepNames)
        std::printf(" %17s", name);
    std::printf("\n");
    for (const auto &entry : runs) {
        const ShapeRun &run = entry.second;
        double total = 0;
        for (const Step &s : run.steps)
            total += s.seconds;
        std::printf("%-16s", entry.first->name);
        for (const Step &s : run.steps) {
            std::printf(" %4.1f%% %5.0f/%5.0f", total > 0 ? 100 * s.seconds / total : 0,
                        s.peakKb / 1024.0, s.keptKb / 1024.0);
        }
        std::printf("  (%.2f s)\n", total);
    }
    return 0;
}

int writeDocument(const QString &kind, int megabytes, const QString &path)
{
    QByteArray (*generate)(int) = kind == "dense" ? denseDocument : kind == "typical" ? typicalDocument : nullptr;
    QFile out(path);
    if (!generate || megabytes <= 0 || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "usage: bench_open --write typical|dense MEGABYTES FILE\n");
        return 2;
    }
    return out.write(generate(megabytes * MB)) > 0 && out.flush() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The heap as the program runs it.
    HeapSettings::restartWithLargePages();
    HeapSettings::apply();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.size() == 3 && args.at(0) == "--one-case")
        return measureSession(args.at(1), args.at(2).toDouble());
    if (args.size() == 3 && args.at(0) == "--one-shape") {
        limitAddressSpace();
        return measureShape(args.at(1), args.at(2).toDouble());
    }
    if (args.size() == 2 && args.at(0) == "--shape-steps") {
        limitAddressSpace();
        return measureSteps(args.at(1));
    }
    if (args.size() == 4 && args.at(0) == "--write")
        return writeDocument(args.at(1), args.at(2).toInt(), args.at(3));

    bool large = args.removeAll(QStringLiteral("--large")) > 0;
    const bool unusual = args.removeAll(QStringLiteral("--shapes")) > 0;
    double limit = 120;
    const int limitAt = args.indexOf(QStringLiteral("--limit"));
    if (limitAt >= 0 && limitAt + 1 < args.size()) {
        limit = args.at(limitAt + 1).toDouble();
        args.removeAt(limitAt);
        args.removeAt(limitAt);
    }
    if (unusual)
        return runShapes(args, limit);

    std::vector<Case> cases = {
        { "typical-10", "typical", 10, typicalDocument, 10 * MB },
        { "dense-10", "dense", 10, denseDocument, 10 * MB },
        { "typical-50", "typical", 50, typicalDocument, 50 * MB },
        { "dense-50", "dense", 50, denseDocument, 50 * MB },
        { "chain-256", "chain", 0, chain, 256 },
    };
    if (large) {
        cases.push_back({ "siblings-1M", "siblings", 5, siblingsDocument, 1000000 });
        cases.push_back({ "typical-100", "typical", 100, typicalDocument, 100 * MB });
    }

    QTemporaryDir dir;
    std::printf("times in seconds by the clock (run on a quiet machine); "
                "\"stuck\": not idle within %.0f s; peak: memory above the start, times the file "
                "size\n", limit);
    std::printf("%-12s %6s %7s %7s %6s %6s %7s %7s %7s %7s %7s %6s %6s %6s %7s\n", "case", "MB", "parse",
                "constr", "c/par", "cpu", "shown", "resize", "Source", "refresh", "beside", "r/open", "peak",
                "peak+r", "fresh");
    for (size_t i = 0; i < cases.size(); ++i) {
        Case &c = cases[i];
        if (!args.isEmpty() && !args.contains(c.name))
            continue;
        runCase(c, dir.filePath(QString("case%1.xml").arg(i)), limit);
        printCase(c);
    }
    std::printf("(cpu: processor time of the construction, all threads; shown: show() at "
                "1200x800 until idle; resize: to 900x700; refresh: readFile "
                "until idle; beside: the same file opened in a second window until idle; r/open: refresh "
                "against beside; peak+r: the peak "
                "including the refresh; fresh: construction plus shown in the fresh process)\n");

    std::printf("\nshares of the construction (s), each step timed by the Qt calls the window "
                "makes for it\n");
    for (const Case &c : cases) {
        if (c.ran)
            printShares(c);
    }
    printTargets(cases);
    return 0;
}
