// Times the PDF export with and without XML colouring, and one tree search
// against the open of a large document, each pair side by side in one run.

#include "editwindow.h"
#include "textprinter.h"
#include "xmlhighlighter.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>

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

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
    return 0;
}
