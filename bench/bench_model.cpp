// Building the document model: the bare DOM parse, the one serialisation,
// the whole build and the whole window open of the same bytes, in time and
// in peak memory (each measured in a child process). Documents come from the
// command line, or else two shapes that stress the model: one element with
// 200,000 attributes and 1,000,000 sibling elements.

#include "editwindow.h"
#include "heapsettings.h"
#include "procstatus.h"
#include "modelbuilder.h"
#include "xmlelement.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// One self-closing root carrying count attributes whose values are seven times their index, e.g.
// count 2 gives <r attribute0="0" attribute1="7"/>.
QByteArray manyAttributes(int count)
{
    QByteArray out = "<r";
    for (int i = 0; i < count; ++i)
        out += " attribute" + QByteArray::number(i) + "=\"" + QByteArray::number(i * 7) + "\"";
    return out + "/>\n";
}

// Count empty <i/> elements, one per line, under a single <list> root.
QByteArray siblings(int count)
{
    QByteArray out = "<list>\n";
    for (int i = 0; i < count; ++i)
        out += "<i/>\n";
    return out + "</list>\n";
}

// Frees the model from the bottom up: a node's attributes, then each child's subtree, then the
// node itself.
void deleteModel(XMLElement *node)
{
    qDeleteAll(node->attributes);
    for (XMLElement *child : qAsConst(node->children))
        deleteModel(child);
    delete node;
}

// Counts this element and every descendant element, leaving out text and comments; for siblings(3)
// that is 4.
int countElements(const QDomElement &element)
{
    int count = 1;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        count += countElements(child);
    return count;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The steps; each starts from the file's bytes.
void parse(const QByteArray &bytes)
{
    QDomDocument document;
    document.setContent(bytes);
}

// Serialises only the root element, and converts the text to UTF-8 so that the conversion is timed
// as well.
void save(const QDomDocument &document)
{
    QString text;
    QTextStream stream(&text);
    document.documentElement().save(stream, ModelBuilder::IndentStep);
    stream.flush();
    const QByteArray bytes = text.toUtf8();
    Q_UNUSED(bytes);
}

void build(const QByteArray &bytes, ModelBuilder::Path *path)
{
    // Parses again here, so the build's time includes a parse; main subtracts the parse time
    // afterwards.
    QDomDocument document;
    document.setContent(bytes);
    ModelBuilder builder;
    XMLElement *model = builder.build(document.documentElement());
    // The DOM is dropped while the model still lives, so the step ends holding the model alone.
    document.clear();
    if (path)
        *path = builder.path();
    deleteModel(model);
}

// Runs the step runs times and keeps the fastest, in milliseconds.
double bestMs(int runs, const std::function<void()> &step)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Child process: peak memory of one step in kilobytes, above what the
// process held before.
int measureMemory(const QString &mode, const QString &path)
{
    // The file is read before the baseline is taken, so its bytes are not charged to the step.
    QByteArray bytes = readAll(path);
    long before = statusKilobytes("VmRSS:");
    if (mode == "--memory-parse")
        parse(bytes);
    else if (mode == "--memory-build")
        build(bytes, nullptr);
    else
        EditWindow window(path, nullptr);
    // VmHWM is the process's peak resident size, so the printed figure is how far the peak rose
    // above the baseline.
    std::printf("%ld\n", statusKilobytes("VmHWM:") - before);
    return 0;
}

// Runs one step in a fresh copy of this program so that each peak starts from its own high-water
// mark; unreadable output converts to 0.
long childMemory(const QString &mode, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { mode, path });
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char *argv[])
{
    // The heap as the program runs it.
    HeapSettings::restartWithLargePages();
    HeapSettings::apply();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The child's form: exactly two arguments, a mode starting with --memory and a path.
    if (args.size() == 2 && args.at(0).startsWith("--memory"))
        return measureMemory(args.at(0), args.at(1));

    QTemporaryDir dir;
    // With no paths on the command line, the two generated shapes are measured instead.
    if (args.isEmpty()) {
        const QList<QPair<QString, QByteArray>> shapes {
            { "attributes-200000.xml", manyAttributes(200000) },
            { "siblings-1000000.xml", siblings(1000000) },
        };
        for (const auto &shape : shapes) {
            QFile out(dir.filePath(shape.first));
            out.open(QIODevice::WriteOnly);
            out.write(shape.second);
            args << out.fileName();
        }
    }

    std::printf("%-24s %9s %9s %9s %9s %9s %6s | %8s %8s %8s %7s\n", "document", "MB", "parse ms",
                "save ms", "build ms", "open ms", "path", "parse/sz", "build/sz", "open/sz",
                "B/elem");
    for (const QString &path : qAsConst(args)) {
        const QByteArray bytes = readAll(path);
        // Files over 8 MB get two runs, smaller ones three.
        const int runs = bytes.size() > 8 * 1024 * 1024 ? 2 : 3;
        QDomDocument document;
        // This DOM serves only the element count and the save timing, and is cleared before the
        // other steps.
        document.setContent(bytes);
        const int elements = countElements(document.documentElement());
        const double saveMs = bestMs(runs, [&] { save(document); });
        document.clear();

        ModelBuilder::Path taken = ModelBuilder::NotBuilt;
        const double parseMs = bestMs(runs, [&] { parse(bytes); });
        // Subtracting the parse leaves the builder's own share, e.g. 900 ms for the build and 400
        // ms for the parse give 500 ms.
        const double buildMs = bestMs(runs, [&] { build(bytes, &taken); }) - parseMs;
        const double openMs = bestMs(runs, [&] { EditWindow window(path, nullptr); });
        // The size is in kilobytes, so size / 1024 prints megabytes and each kilobyte peak over
        // size is a ratio to the file.
        const double size = bytes.size() / 1024.0;
        const long parseKb = childMemory("--memory-parse", path);
        const long buildKb = childMemory("--memory-build", path);
        const long openKb = childMemory("--memory-open", path);
        std::printf("%-24s %9.2f %9.1f %9.1f %9.1f %9.1f %6s | %8.1f %8.1f %8.1f %7.0f\n",
                    qPrintable(QFileInfo(path).fileName()), size / 1024, parseMs, saveMs, buildMs,
                    openMs, taken == ModelBuilder::SharedSave ? "shared" : "each",
                    parseKb / size, buildKb / size, openKb / size,
                    openKb * 1024.0 / std::max(elements, 1));
        std::fflush(stdout);
    }
    std::printf("\nbuild ms: the model builder alone (its serialisation included), after the parse;\n"
                "x/sz: peak memory over the file size; B/elem: open's peak per element.\n");
    return 0;
}
