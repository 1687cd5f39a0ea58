// Opening documents: the whole EditWindow construction against a bare DOM
// parse of the same bytes, measured side by side, and the peak memory of an
// open measured in a child process per case.

#include "editwindow.h"
#include "xmlhighlighter.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// An everyday document: records with attributes, text and comments, six
// element levels deep.
QByteArray typicalDocument(int targetBytes, bool oneLine)
{
    const char *nl = oneLine ? "" : "\n";
    auto indent = [oneLine](int level) { return oneLine ? QByteArray() : QByteArray(2 * level, ' '); };
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    out += nl;
    out += "<library name=\"main\" xmlns:x=\"urn:example\">";
    out += nl;
    for (int g = 0; out.size() < targetBytes; ++g) {
        QByteArray n = QByteArray::number(g);
        out += indent(1) + "<shelf id=\"s" + n + "\" room=\"" + QByteArray::number(g % 17) + "\">" + nl;
        out += indent(2) + "<!-- shelf " + n + " -->" + nl;
        for (int b = 0; b < 4; ++b) {
            QByteArray m = QByteArray::number(b);
            out += indent(2) + "<book isbn=\"978-" + n + "-" + m + "\" lang=\"en\" x:state=\"ok\">" + nl;
            out += indent(3) + "<title>Collected notes, volume " + m + "</title>" + nl;
            out += indent(3) + "<authors>" + nl;
            out += indent(4) + "<author role=\"main\"><name first=\"Ada\" last=\"Tolvastra\">"
                   "Ada &amp; friends</name></author>" + nl;
            out += indent(4) + "<author role=\"editor\"><name first=\"Lin\" last=\"Quill\">"
                   "Lin Quill</name></author>" + nl;
            out += indent(3) + "</authors>" + nl;
            out += indent(3) + "<summary>A short summary of the book with some words in it, "
                   "enough to be a paragraph of ordinary text.</summary>" + nl;
            out += indent(3) + "<!-- checked " + m + " -->" + nl;
            out += indent(2) + "</book>" + nl;
        }
        out += indent(1) + "</shelf>" + nl;
    }
    out += "</library>";
    out += nl;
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

long statusKilobytes(const char *field)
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

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

double bareParseMs(const QByteArray &bytes, int runs)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        {
            QDomDocument document;
            document.setContent(bytes);
        }
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

double openMs(const QString &path, int runs)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<EditWindow> window(new EditWindow(path, nullptr));
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// The part of an open that goes to the two coloured text views: the file's
// text in "Source" and the root element's saved text in "Text".
double textViewsMs(const QByteArray &bytes, int runs)
{
    QString fileText = QString::fromUtf8(bytes);
    QString saved;
    {
        QDomDocument document;
        document.setContent(bytes);
        QTextStream stream(&saved);
        document.documentElement().save(stream, 4);
    }
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        {
            QTextEdit source;
            new XmlHighlighter(source.document());
            source.setPlainText(fileText);
            QTextEdit text;
            new XmlHighlighter(text.document());
            text.setPlainText(saved);
        }
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Child process: peak memory of one open (or one bare parse) in kilobytes,
// above what the process held before.
int measureMemory(const QString &mode, const QString &path)
{
    long before = statusKilobytes("VmRSS:");
    if (mode == "--memory-open") {
        EditWindow window(path, nullptr);
        std::printf("%ld\n", statusKilobytes("VmHWM:") - before);
    } else if (mode == "--memory-views") {
        textViewsMs(readAll(path), 1);
        std::printf("%ld\n", statusKilobytes("VmHWM:") - before);
    } else {
        QByteArray bytes = readAll(path);
        QDomDocument document;
        document.setContent(bytes);
        std::printf("%ld\n", statusKilobytes("VmHWM:") - before);
    }
    return 0;
}

long childMemory(const QString &mode, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { mode, path });
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toLong();
}

struct Case {
    const char *name;
    QByteArray bytes;
    QString path;
    double parseMs = 0;
    double openMs = 0;
    double viewsMs = 0;
    long openKb = 0;
    long parseKb = 0;
    long viewsKb = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1).startsWith("--memory"))
        return measureMemory(args.at(1), args.at(2));

    QTemporaryDir dir;
    const int MB = 1024 * 1024;
    std::vector<Case> cases;
    cases.push_back({ "typical 5 MB", typicalDocument(5 * MB, false), {} });
    cases.push_back({ "typical 10 MB", typicalDocument(10 * MB, false), {} });
    cases.push_back({ "typical 20 MB", typicalDocument(20 * MB, false), {} });
    cases.push_back({ "one line 5 MB", typicalDocument(5 * MB, true), {} });
    cases.push_back({ "chain 256 levels", chain(256), {} });

    std::printf("%-18s %10s %10s %10s %8s %10s %12s %12s %8s\n", "case", "bytes", "parse ms", "open ms",
                "open/par", "views ms", "open peak KB", "parse pk KB", "peak/sz");
    for (size_t i = 0; i < cases.size(); ++i) {
        Case &c = cases[i];
        c.path = dir.filePath(QString("case%1.xml").arg(i));
        QFile out(c.path);
        out.open(QIODevice::WriteOnly);
        out.write(c.bytes);
        out.close();
        int runs = c.bytes.size() > 8 * MB ? 2 : 3;
        c.parseMs = bareParseMs(c.bytes, runs);
        c.openMs = openMs(c.path, runs);
        c.viewsMs = textViewsMs(c.bytes, runs);
        c.openKb = childMemory("--memory-open", c.path);
        c.parseKb = childMemory("--memory-parse", c.path);
        c.viewsKb = childMemory("--memory-views", c.path);
        std::printf("%-18s %10d %10.1f %10.1f %8.2f %10.1f %12ld %12ld %8.1f\n", c.name,
                    int(c.bytes.size()), c.parseMs, c.openMs, c.openMs / c.parseMs, c.viewsMs,
                    c.openKb, c.parseKb,
                    c.openKb * 1024.0 / c.bytes.size());
        std::fflush(stdout);
    }

    const Case &t5 = cases[0], &t10 = cases[1], &t20 = cases[2], &deep = cases[4];
    auto verdict = [](bool ok) { return ok ? "ok" : "MISSED"; };
    double openRatio = t10.openMs / t10.parseMs;
    double doubling1 = t10.openMs / t5.openMs;
    double doubling2 = t20.openMs / t10.openMs;
    std::printf("\nopen of 10 MB / its bare parse: %.2f (target <= 8) %s\n", openRatio,
                verdict(openRatio <= 8));
    std::printf("  of which the two coloured text views: %.2f x the bare parse\n",
                t10.viewsMs / t10.parseMs);
    std::printf("time 5 -> 10 MB: %.2fx, 10 -> 20 MB: %.2fx (target <= 2.3) %s\n", doubling1,
                doubling2, verdict(doubling1 <= 2.3 && doubling2 <= 2.3));
    std::printf("256-level chain open %.1f ms vs bare parse of 10 MB %.1f ms %s\n", deep.openMs,
                t10.parseMs, verdict(deep.openMs < t10.parseMs));
    bool memoryOk = true;
    for (int i = 0; i < 3; ++i)
        memoryOk = memoryOk && cases[i].openKb * 1024.0 <= 80.0 * cases[i].bytes.size();
    std::printf("peak memory of typical opens <= 80x file size: %s\n", verdict(memoryOk));
    for (int i = 0; i < 3; ++i)
        std::printf("  %s: %.1fx the file size, of which the two coloured text views alone %.1fx\n",
                    cases[i].name, cases[i].openKb * 1024.0 / cases[i].bytes.size(),
                    cases[i].viewsKb * 1024.0 / cases[i].bytes.size());
    return 0;
}
