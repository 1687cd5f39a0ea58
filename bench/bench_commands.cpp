// Times the PDF export with and without XML colouring, and one tree search
// against the open of a large document, each pair side by side in one run.
// Then, for large documents, the PDF export and the preparation of the print
// preview against the open of the same file to an idle window, each case in
// a fresh process, with the peak memory of each step.
//
// bench_commands [--check] [--lines] [CASE...]
//   --check   read the PDFs back with pdftotext: every line once, in order
//   --lines   also one line of 1 MB and one of 10 MB
//   CASE      run only the named cases of the second part (e.g. lines-1M)

#include "editwindow.h"
#include "idleloop.h"
#include "heapsettings.h"
#include "procstatus.h"
#include "textprinter.h"
#include "xmlhighlighter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <functional>

// A typical document: elements with attributes, text and comments, six levels.
static QByteArray typicalDocument(int targetBytes, const QByteArray &lastName)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library>\n";
    int serial = 0;
    while (xml.size() < targetBytes) {
        ++serial;
        const QByteArray n = QByteArray::number(serial);
        xml += "  <!-- shelf " + n + " -->\n"
               "  <shelf id=\"s" + n + "\" room=\"north\">\n"
               "    <section name=\"history\" floor=\"2\">\n"
               "      <book isbn=\"978-0-" + n + "\" lang=\"en\">\n"
               "        <title>The chronicle of volume " + n + "</title>\n"
               "        <chapter number=\"1\">\n"
               "          <para style=\"plain\">Some text about item " + n
               + ", with enough words to fill a line.</para>\n"
               "          <para style=\"quote\">Another paragraph &amp; more text.</para>\n"
               "        </chapter>\n"
               "      </book>\n"
               "    </section>\n"
               "  </shelf>\n";
    }
    xml += "  <" + lastName + " kind=\"end\">last</" + lastName + ">\n</library>\n";
    return xml;
}

// Answers the next save dialog with a path and notes when it was accepted.
static void answerSaveDialog(const QString &path, QElapsedTimer *clock)
{
    QTimer::singleShot(20, [path, clock]() {
        QFileDialog *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerSaveDialog(path, clock);
            return;
        }
        if (QLineEdit *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(path);
        else
            dialog->selectFile(path);
        clock->start();
        static_cast<QDialog *>(dialog)->accept();
    });
}

static double exportSeconds(const QTextDocument *document, QSyntaxHighlighter *highlighter,
                            const QString &path)
{
    TextPrinter engine;
    QElapsedTimer clock;
    answerSaveDialog(path, &clock);
    engine.exportPdf(document, QStringLiteral("bench.xml"), highlighter);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (QFileInfo(path).size() == 0)
        std::printf("  warning: %s was not written\n", qPrintable(path));
    return seconds;
}

// A line for each number: <l>0</l>, <l>1</l>, ...
static QByteArray shortLines(int count)
{
    QByteArray xml = "<list>\n";
    for (int i = 0; i < count; ++i)
        xml += "<l>" + QByteArray::number(i) + "</l>\n";
    return xml + "</list>\n";
}

// One line without a break opportunity: numbers of eight digits in a row.
static QByteArray oneLine(int bytes)
{
    QByteArray xml = "<root>";
    for (int i = 0; xml.size() < bytes; ++i)
        xml += QByteArray::number(i).rightJustified(8, '0');
    return xml;
}

// Answers the save dialog with a path, noting when it was accepted, and
// any message box with its first button, noting its text.
static void answerDialogs(const QString &path, QElapsedTimer *clock, QString *message)
{
    QTimer::singleShot(20, [path, clock, message]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (QFileDialog *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (QLineEdit *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                nameEdit->setText(path);
            else
                dialog->selectFile(path);
            clock->start();
            // The dialog may ask whether to replace the file.
            answerDialogs(path, clock, message);
            static_cast<QDialog *>(dialog)->accept();
        } else if (QMessageBox *box = qobject_cast<QMessageBox *>(modal)) {
            if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                yes->click();
                answerDialogs(path, clock, message);
            } else {
                *message = box->text();
                box->reject();
            }
        } else if (!clock->isValid()) {
            answerDialogs(path, clock, message);
        }
    });
}

// Child process: opens the file to an idle window, exports it to the PDF
// and opens its print preview; prints the seconds of each and the peak
// resident size during each, in kilobytes.
static int measureCase(const QString &path, const QString &pdf)
{
    Stopwatch timer;
    EditWindow *window = new EditWindow(path, nullptr);
    const double construction = timer.seconds();
    const double shown = untilIdle([window] {
        window->resize(1200, 800);
        window->show();
    }, 600);
    const double open = shown < 0 ? -1 : construction + shown;
    const long openPeak = statusKilobytes("VmHWM:");

    // From here on the peak is that of each step.
    auto resetPeak = [] {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    };
    resetPeak();
    QElapsedTimer clock;
    QString message;
    answerDialogs(pdf, &clock, &message);
    window->exportToPDF();
    const double exported = clock.nsecsElapsed() / 1e9;
    const long exportPeak = statusKilobytes("VmHWM:");
    if (!message.isNull())
        std::fprintf(stderr, "export: %s\n", qPrintable(message));
    QCoreApplication::processEvents();

    resetPeak();
    double previewed = -1;
    timer = Stopwatch();
    std::function<void()> closePreview = [&]() {
        QTimer::singleShot(10, [&]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (QPrintPreviewDialog *dialog = qobject_cast<QPrintPreviewDialog *>(modal)) {
                previewed = timer.seconds();
                dialog->reject();
            } else {
                closePreview();
            }
        });
    };
    closePreview();
    window->print();
    const long previewPeak = statusKilobytes("VmHWM:");

    std::printf("%f %f %f %ld %ld %ld\n", open, exported, previewed, openPeak, exportPeak, previewPeak);
    delete window;
    return 0;
}

// Reads the PDF back: its page count and whether its text holds every line
// of the document once, in order. A line of the document is known by the
// pattern's first group; a single long line is compared as a whole.
static QString checkPdf(const QString &pdf, const QByteArray &xml, const QString &pattern)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(-1);
    int pages = -1;
    for (const QByteArray &line : info.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Pages:"))
            pages = line.mid(6).trimmed().toInt();
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(-1);
    const QByteArray printed = text.readAllStandardOutput();

    bool whole = false;
    if (pattern.isEmpty()) {
        QByteArray joined = printed;
        joined.replace('\n', QByteArray()).replace('\f', QByteArray());
        whole = joined == xml;
    } else {
        const QRegularExpression re(pattern);
        QStringList expected;
        QStringList found;
        for (QRegularExpressionMatchIterator it = re.globalMatch(QString::fromUtf8(xml)); it.hasNext();)
            expected << it.next().captured(1);
        for (QRegularExpressionMatchIterator it = re.globalMatch(QString::fromUtf8(printed)); it.hasNext();)
            found << it.next().captured(1);
        whole = !expected.isEmpty() && found == expected;
        if (!whole)
            return QStringLiteral("%1 pages, %2 of %3 lines, NOT every line once in order")
                    .arg(pages).arg(found.size()).arg(expected.size());
        return QStringLiteral("%1 pages, all %2 lines once, in order").arg(pages).arg(found.size());
    }
    return QStringLiteral("%1 pages, %2").arg(pages).arg(whole ? "the whole line, in order" : "NOT the whole line");
}

struct LargeCase {
    const char *name;
    QByteArray xml;
    const char *pattern;
};

static void largeDocuments(const QStringList &arguments)
{
    const bool check = arguments.contains(QStringLiteral("--check"));
    QStringList only;
    for (const QString &argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1String("--")))
            only << argument;
    }
    QVector<LargeCase> cases;
    cases.append({"typical-10", typicalDocument(10 << 20, "finale"), "volume (\\d+)<"});
    cases.append({"lines-300k", shortLines(300000), "<l>(\\d+)</l>"});
    cases.append({"lines-1M", shortLines(1000000), "<l>(\\d+)</l>"});
    if (arguments.contains(QStringLiteral("--lines"))) {
        cases.append({"line-1MB", oneLine(1 << 20), ""});
        cases.append({"line-10MB", oneLine(10 << 20), ""});
    }

    QTemporaryDir dir;
    std::printf("PDF export and print preview against the open to idle, each case in a fresh process:\n");
    std::printf("  %-11s %8s %8s %8s %8s %8s   %9s %9s %9s %7s\n", "case", "open s", "PDF s", "ratio",
                "preview", "ratio", "open MB", "PDF MB", "preview", "ratio");
    for (const LargeCase &c : qAsConst(cases)) {
        if (!only.isEmpty() && !only.contains(QLatin1String(c.name)))
            continue;
        const QString path = dir.filePath(QStringLiteral("%1.xml").arg(c.name));
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.xml) != c.xml.size())
            continue;
        file.close();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one-case"), path, pdf});
        child.waitForFinished(-1);
        const QList<QByteArray> f = child.readAllStandardOutput().simplified().split(' ');
        const double open = f.value(0).toDouble();
        const double exported = f.value(1).toDouble();
        const double previewed = f.value(2).toDouble();
        const double openMb = f.value(3).toLong() / 1024.0;
        const double pdfMb = f.value(4).toLong() / 1024.0;
        const double previewMb = f.value(5).toLong() / 1024.0;
        std::printf("  %-11s %8.2f %8.2f %8.2f %8.2f %8.2f   %9.0f %9.0f %9.0f %7.2f\n", c.name, open, exported,
                    exported / open, previewed, previewed / open, openMb, pdfMb, previewMb, pdfMb / openMb);
        if (check)
            std::printf("  %-11s %s\n", "", qPrintable(checkPdf(pdf, c.xml, QLatin1String(c.pattern))));
        std::fflush(stdout);
        QFile::remove(pdf);
    }
    std::printf("  targets: typical-10 PDF ratio <= 2.5, preview ratio <= 1.5; "
                "lines-1M PDF complete, memory ratio <= 1.5\n");
}

int main(int argc, char **argv)
{
    // As the program runs its heap.
    HeapSettings::apply();
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--one-case") == 0)
        return measureCase(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QStringList arguments = app.arguments();
    bool onlyLarge = false;
    for (const QString &argument : arguments.mid(1))
        onlyLarge = onlyLarge || !argument.startsWith(QLatin1String("--"));
    if (onlyLarge) {
        largeDocuments(arguments);
        return 0;
    }
    QTemporaryDir dir;

    // 1. PDF export of a 1 MB document, coloured and uncoloured.
    const QByteArray small = typicalDocument(1 << 20, "finale");
    // The document sits in a text view, as the "Source" text does.
    QTextEdit view;
    view.setReadOnly(true);
    view.setPlainText(QString::fromUtf8(small));
    QTextDocument *document = view.document();
    XmlHighlighter *highlighter = new XmlHighlighter(document);
    highlighter->rehighlight();

    // Interleaved passes; the best of each kind counts.
    double plain = 1e9;
    double coloured = 1e9;
    for (int pass = 0; pass < 2; ++pass) {
        plain = qMin(plain, exportSeconds(document, nullptr, dir.filePath(QStringLiteral("plain%1.pdf").arg(pass))));
        coloured = qMin(coloured, exportSeconds(document, highlighter, dir.filePath(QStringLiteral("coloured%1.pdf").arg(pass))));
        QCoreApplication::processEvents(); // the view's own colouring comes back
    }
    std::printf("PDF export, %.2f MB (%d lines), best of 2 passes:\n", small.size() / 1048576.0, document->blockCount());
    std::printf("  uncoloured  %8.3f s\n", plain);
    std::printf("  coloured    %8.3f s\n", coloured);
    std::printf("  ratio       %8.2f   (target <= 2.5)\n", coloured / plain);

    // 2. One tree search that walks to the last match, against the open.
    const QByteArray large = typicalDocument(10 << 20, "finale");
    const QString path = dir.filePath(QStringLiteral("large.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(large) != large.size()) {
        std::printf("cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();

    QElapsedTimer clock;
    clock.start();
    EditWindow *window = new EditWindow(path, nullptr);
    const double open = clock.nsecsElapsed() / 1e9;

    window->setCurrentIndex(0);
    QTreeWidget *tree = window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    int rows = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++rows;
    clock.start();
    const int found = window->find(QStringLiteral("finale"));
    const double search = clock.nsecsElapsed() / 1e9;
    const bool atLast = tree->currentItem() && tree->currentItem()->text(0) == QLatin1String("finale");

    std::printf("Tree search, %.2f MB (%d rows):\n", large.size() / 1048576.0, rows);
    std::printf("  open        %8.3f s\n", open);
    std::printf("  search      %8.3f s  (result %d%s)\n", search, found, atLast ? ", last row" : ", WRONG ROW");
    std::printf("  ratio       %8.3f   (target < 0.1)\n", search / open);

    delete window;

    largeDocuments(arguments);
    return 0;
}
