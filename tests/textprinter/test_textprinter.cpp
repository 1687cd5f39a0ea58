/*
 * Tests TextPrinter, which prints, previews and exports a text document as PDF, driving its modal
 * dialogs through a ModalDriver that answers each expected dialog class in turn and records any it
 * did not expect. Print tests set workDocument, and sometimes highlighter, directly around a call
 * of the print slot; export and preview tests go through exportPdf and showPreview, which must
 * leave workDocument null and a borrowed highlighter back on its document. Results are read from
 * the written PDFs with the PdfPages helpers: page counts, page texts and rendered pixel colours.
 * The paper test runs this executable again as a child, which main sends to printPaperName when
 * the probe variable is set.
 */
#include "textprinter.h"
#include "dialoganswers.h"
#include "filesizelimit.h"
#include "fulldisk.h"
#include "modaldriver.h"
#include "pdfpages.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cstdio>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace DialogAnswers;
using namespace PdfPages;

namespace {

// The two colours TagHighlighter paints; the export tests count them on rendered pages, apart from
// the black of plain text.
const QColor markupBlue(0, 0, 255);
const QColor nameRed(128, 0, 0);

// Colours tags the way the XML highlighter does: brackets blue, names dark red.
class TagHighlighter : public QSyntaxHighlighter
{
public:
    explicit TagHighlighter(QTextDocument *document)
        : QSyntaxHighlighter(document)
    {
        markup.setForeground(markupBlue);
        name.setForeground(nameRed);
    }

protected:
    // Group 1 is "<" or "</", group 2 the element name, group 3 the closing ">"; attributes
    // between them stay unformatted. In <book id="b0"> the brackets turn blue and book red, for
    // every match on the line.
    void highlightBlock(const QString &text) override
    {
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("(</?)([A-Za-z_][\\w.-]*)[^>]*(>)")).globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            setFormat(match.capturedStart(1), match.capturedLength(1), markup);
            setFormat(match.capturedStart(2), match.capturedLength(2), name);
            setFormat(match.capturedStart(3), match.capturedLength(3), markup);
        }
    }

private:
    QTextCharFormat markup;
    QTextCharFormat name;
};

// Notes the cursor the application shows while it colours.
class CursorWatcher : public QSyntaxHighlighter
{
public:
    explicit CursorWatcher(QTextDocument *document) : QSyntaxHighlighter(document) {}
    // One entry per highlighted block, in highlighting order: the override cursor's shape at that
    // moment, or -1 when none is set.
    QList<int> shapes;

protected:
    void highlightBlock(const QString &) override
    {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    }
};

QString numberedLines(int count)
{
    QString xml;
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("<l>%1</l>\n").arg(i);
    return xml;
}

QString sampleXml()
{
    // An XML declaration, a catalog of 30 book lines and its closing tag; the export tests expect
    // it to fit on one page.
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<catalog>\n");
    for (int i = 0; i < 30; ++i)
        xml += QStringLiteral("    <book id=\"b%1\">Title %1</book>\n").arg(i);
    return xml + QStringLiteral("</catalog>\n");
}

// A document of three pages whose texts are PAGE1, PAGE2 and PAGE3.
void fillThreePages(QTextDocument *document)
{
    QTextCursor cursor(document);
    for (int page = 1; page <= 3; ++page) {
        if (page > 1) {
            QTextBlockFormat format;
            // Blocks 2 and 3 force a page break before them, so each PAGEn text lands on a page of
            // its own.
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(format);
        }
        cursor.insertText(QStringLiteral("PAGE%1").arg(page));
    }
}

QVector<QVector<QTextLayout::FormatRange>> layoutFormats(const QTextDocument &document)
{
    QVector<QVector<QTextLayout::FormatRange>> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        formats << block.layout()->formats();
    return formats;
}

} // namespace

class TestTextPrinter : public QObject
{
    Q_OBJECT

public:
    // Child-process entry: prints the paper the engine chooses for the
    // locale of the environment (the system locale is read only once).
    static int printPaperName()
    {
        // Only the engine's constructor chooses the paper; nothing is printed.
        TextPrinter engine;
        std::printf("%s\n", qPrintable(engine.printer->pageLayout().pageSize().key()));
        return 0;
    }

private slots:
    void initTestCase();
    void metaObjectAndParent();
    void paperByLocale_data();
    void paperByLocale();
    void margins_data();
    void margins();
    void pageOrder_data();
    void pageOrder();
    void failedPrinterDrawsNothing();
    void exportSuffix_data();
    void exportSuffix();
    void exportCarriesColours();
    void previewCopyIsUncoloured();
    void cancelledExportWritesNothing();
    void unwritableExportWarns_data();
    void unwritableExportWarns();
    void exportReplacesExistingFile();
    void nullDocumentOpensNoDialog();
    void exportHoldsEveryLineOnce();
    void exportHoldsLongLineOnce();
    void exportTargetKinds_data();
    void exportTargetKinds();
    void busyCursorWhileWorking();
};

void TestTextPrinter::initTestCase()
{
    // A non-empty report from missingTools fails the whole case before any test runs.
    const QString missing = missingTools();
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
}

void TestTextPrinter::metaObjectAndParent()
{
    const QMetaObject *meta = &TextPrinter::staticMetaObject;
    QCOMPARE(meta->className(), "TextPrinter");
    // Counts only TextPrinter's own methods beyond its base: exactly one, the private slot
    // print(QPrinter*).
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 1);
    const QMetaMethod slot = meta->method(meta->methodOffset());
    QCOMPARE(slot.methodSignature(), QByteArray("print(QPrinter*)"));
    QCOMPARE(slot.access(), QMetaMethod::Private);
    QCOMPARE(slot.methodType(), QMetaMethod::Slot);
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 0);

    QWidget window;
    QObject plain;
    // parentWidget is set only when the parent is a widget; a plain QObject parent leaves it null.
    TextPrinter onWidget(&window);
    TextPrinter onObject(&plain);
    QCOMPARE(onWidget.parentWidget, &window);
    QCOMPARE(onObject.parentWidget, static_cast<QWidget *>(nullptr));
    // A new engine holds no document until a print, preview or export sets one.
    QCOMPARE(onWidget.workDocument, static_cast<const QTextDocument *>(nullptr));

    QVERIFY(onWidget.printer->fullPage());
    QCOMPARE(onWidget.printer->pageLayout().orientation(), QPageLayout::Portrait);
}

void TestTextPrinter::paperByLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("paper");
    QTest::newRow("Canada") << "en_CA" << "Letter";
    QTest::newRow("United States") << "en_US" << "Letter";
    QTest::newRow("US Minor Outlying Islands") << "en_UM" << "Letter";
    QTest::newRow("no country") << "C" << "Letter";
    QTest::newRow("Germany") << "de_DE" << "A4";
    QTest::newRow("United Kingdom") << "en_GB" << "A4";
    QTest::newRow("Mexico") << "es_MX" << "A4";
}

void TestTextPrinter::paperByLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, paper);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child sees the probe variable and prints its paper from main; LC_ALL fixes its locale,
    // and the offscreen platform needs no display.
    environment.insert(QStringLiteral("QUILLMERE_PAPER_PROBE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationFilePath(), QStringList());
    // Up to 30 seconds for the child; its trimmed standard output is the page size key, such as
    // A4.
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), paper);
}

void TestTextPrinter::margins_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("border");
    // 15 mm through the engine's inch factor 0.039370147, not 1/25.4 (708.6614...).
    QTest::newRow("printer at 1200 dpi") << 1200 << 708.662646;
    QTest::newRow("image at 300 dpi") << 300 << 177.1656615;
}

void TestTextPrinter::margins()
{
    QFETCH(int, dpi);
    QFETCH(double, border);

    TextPrinter engine;
    engine.printer->setOutputFormat(QPrinter::PdfFormat);
    // PDF output at a fixed 1200 dpi makes the printer's logical resolution known for the
    // arithmetic below.
    engine.printer->setResolution(1200);
    QCOMPARE(engine.printer->logicalDpiX(), 1200);

    QImage image(10, 10, QImage::Format_RGB32);
    // Dots per metre from dpi: 300 / 0.0254 rounds to 11811, which the image reports back as 300
    // dpi.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QPaintDevice *device = engine.printer;
    // The 1200 row measures on the printer itself; other rows measure on the image, so the areas
    // must scale to the device.
    if (dpi != 1200) {
        device = &image;
        QCOMPARE(image.logicalDpiX(), dpi);
    }

    // The sheet in 1200-dpi units; paperArea on another device must be this scaled by dpi / 1200,
    // with the same top-left corner.
    const QRectF sheet = engine.printer->pageLayout().fullRectPixels(1200);
    const QRectF paper = engine.paperArea(device);
    QCOMPARE(paper.topLeft(), sheet.topLeft());
    QVERIFY(qAbs(paper.width() - sheet.width() * dpi / 1200) < 1e-9);
    QVERIFY(qAbs(paper.height() - sheet.height() * dpi / 1200) < 1e-9);

    // The body is the paper shrunk by the border on each side, to within a millionth of a unit.
    const QRectF body = engine.bodyArea(device);
    const double tolerance = 1e-6;
    QVERIFY2(qAbs(body.left() - paper.left() - border) < tolerance, qPrintable(QString::number(body.left() - paper.left(), 'f', 9)));
    QVERIFY(qAbs(body.top() - paper.top() - border) < tolerance);
    QVERIFY(qAbs(paper.right() - body.right() - border) < tolerance);
    QVERIFY(qAbs(paper.bottom() - body.bottom() - border) < tolerance);
}

void TestTextPrinter::pageOrder_data()
{
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QStringList>("pages");

    const QStringList all = {"PAGE1", "PAGE2", "PAGE3"};
    QTest::newRow("0-0 is every page") << 0 << 0 << false << 1 << false << all;
    QTest::newRow("0-0 last first") << 0 << 0 << true << 1 << false
                                    << QStringList{"PAGE3", "PAGE2", "PAGE1"};
    QTest::newRow("2-3") << 2 << 3 << false << 1 << false << QStringList{"PAGE2", "PAGE3"};
    QTest::newRow("single page") << 2 << 2 << false << 1 << false << QStringList{"PAGE2"};
    // Past the end, the missing pages 4 and 5 still come out as blank pages with empty texts; last
    // first puts them at the front.
    QTest::newRow("past the end") << 2 << 5 << false << 1 << false
                                  << QStringList{"PAGE2", "PAGE3", "", ""};
    QTest::newRow("past the end, last first") << 2 << 5 << true << 1 << false
                                              << QStringList{"", "", "PAGE3", "PAGE2"};
    // In these rows collated copies repeat each page in place, uncollated ones repeat the whole
    // run.
    QTest::newRow("two copies collated") << 0 << 0 << false << 2 << true
                                         << QStringList{"PAGE1", "PAGE1", "PAGE2", "PAGE2", "PAGE3", "PAGE3"};
    QTest::newRow("two copies not collated") << 0 << 0 << false << 2 << false
                                             << QStringList{"PAGE1", "PAGE2", "PAGE3", "PAGE1", "PAGE2", "PAGE3"};
    QTest::newRow("copies of a range, last first") << 1 << 2 << true << 2 << true
                                                   << QStringList{"PAGE2", "PAGE2", "PAGE1", "PAGE1"};
}

void TestTextPrinter::pageOrder()
{
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(bool, lastFirst);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QStringList, pages);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));

    QTextDocument document;
    fillThreePages(&document);

    TextPrinter engine;
    engine.printer->setOutputFormat(QPrinter::PdfFormat);
    engine.printer->setOutputFileName(pdf);
    engine.printer->setFromTo(fromPage, toPage);
    engine.printer->setPageOrder(lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    engine.printer->setCopyCount(copies);
    engine.printer->setCollateCopies(collate);
    // The PDF printer makes no copies itself, so the repeated pages expected here come from the
    // engine's own page loop.
    QVERIFY(!engine.printer->supportsMultipleCopies());

    // print() draws workDocument; it is set only around the call, as showPreview does around its
    // dialog.
    engine.workDocument = &document;
    engine.print(engine.printer);
    engine.workDocument = nullptr;

    // pageTexts gives one string per page, so blank pages count too.
    QCOMPARE(pageCount(pdf), pages.size());
    QCOMPARE(pageTexts(pdf), pages);
}

void TestTextPrinter::failedPrinterDrawsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path below a regular file can never be created, not even by root.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString pdf = blocker.fileName() + QStringLiteral("/out.pdf");

    QTextDocument document;
    fillThreePages(&document);
    TextPrinter engine;
    engine.printer->setOutputFormat(QPrinter::PdfFormat);
    engine.printer->setOutputFileName(pdf);
    engine.workDocument = &document;
    // The painter cannot open the unreachable file; its warning is expected, and print must stop
    // without drawing or creating the file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QPainter::begin.*")));
    engine.print(engine.printer);
    QCOMPARE(engine.printer->printerState(), QPrinter::Error);
    QVERIFY(!QFile::exists(pdf));
    engine.workDocument = nullptr;

    // A missing copy or printer is no error either.
    engine.print(engine.printer);
    engine.print(nullptr);
}

void TestTextPrinter::exportSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "report" << "report.pdf";
    QTest::newRow("pdf") << "report.pdf" << "report.pdf";
    // An existing suffix of any case or kind stays, and release-1.2 counts as having one; only a
    // file name without suffix gains .pdf, even below a dotted directory.
    QTest::newRow("upper-case PDF") << "report.PDF" << "report.PDF";
    QTest::newRow("other suffix") << "notes.txt" << "notes.txt";
    QTest::newRow("version digits") << "release-1.2" << "release-1.2";
    QTest::newRow("dot in directory") << "dir.d/report" << "dir.d/report.pdf";
}

void TestTextPrinter::exportSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir.d")));

    QTextDocument document(sampleXml());
    QWidget window;
    TextPrinter engine(&window);
    ModalDriver driver;
    // chooseFile answers the file dialog with this path; nothing exists there yet, so no overwrite
    // question comes.
    driver.expect("QFileDialog", chooseFile(dir.filePath(typed)));
    engine.exportPdf(&document, QStringLiteral("sample.xml"), nullptr);

    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QFile pdf(dir.filePath(written));
    QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(written));
    QVERIFY(pdf.read(5) == "%PDF-");
    // Nothing but the expected file (and the directory) was created.
    QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    entries += QDir(dir.filePath(QStringLiteral("dir.d"))).entryList(QDir::Files);
    // Two entries: dir.d itself and the one PDF, wherever it was written.
    QCOMPARE(entries.size(), 2);
}

void TestTextPrinter::exportCarriesColours()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("coloured.pdf"));

    QTextDocument document(sampleXml());
    TagHighlighter highlighter(&document);
    // rehighlight fills the layout formats now, so before holds the coloured state; block 1 is the
    // catalog line and must carry formats.
    highlighter.rehighlight();
    const auto before = layoutFormats(document);
    QVERIFY(!before.at(1).isEmpty());

    QWidget window;
    TextPrinter engine(&window);
    ModalDriver driver;
    QString title;
    // The file dialog's title is kept, to check that it names the document.
    driver.expect("QFileDialog", [&](QWidget *widget) {
        title = widget->windowTitle();
        chooseFile(pdf)(widget);
    });
    engine.exportPdf(&document, QStringLiteral("sample.xml"), &highlighter);
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QCOMPARE(title, QStringLiteral("sample.xml"));
    // The engine drops its document pointer once the export returns.
    QCOMPARE(engine.workDocument, static_cast<const QTextDocument *>(nullptr));

    QVERIFY(pageTexts(pdf).value(0).contains(QStringLiteral("<book id=\"b0\">Title 0</book>")));
    const QImage page = renderPage(pdf, 1, dir.filePath(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    // More than 20 pixels of each exact colour show that the highlighting reached the PDF.
    QVERIFY2(countColour(page, markupBlue) > 20, "no markup blue on the page");
    QVERIFY2(countColour(page, nameRed) > 20, "no element-name red on the page");

    // The highlighter is back on its own document, which is coloured as before.
    QCOMPARE(highlighter.document(), &document);
    // QTRY_COMPARE spins the event loop until the formats match, allowing for highlighting redone
    // after the highlighter returns.
    QTRY_COMPARE(layoutFormats(document), before);
}

void TestTextPrinter::previewCopyIsUncoloured()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));

    QTextDocument document(sampleXml());
    TagHighlighter highlighter(&document);
    highlighter.rehighlight();
    const auto before = layoutFormats(document);

    QWidget window;
    TextPrinter engine(&window);
    ModalDriver driver;
    QString title;
    QWidget *parent = nullptr;
    bool onDocument = false;
    // Inside the dialog: it must use the engine's printer, with the engine pointing at the
    // document.
    driver.expect("QPrintPreviewDialog", [&](QWidget *widget) {
        QPrintPreviewDialog *dialog = static_cast<QPrintPreviewDialog *>(widget);
        title = dialog->windowTitle();
        parent = dialog->parentWidget();
        onDocument = engine.workDocument == &document;
        // Print from the preview, as its print button does, into a PDF file.
        QCOMPARE(dialog->printer(), engine.printer);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        // QPrintPreviewWidget::print prints to the dialog's printer, here into the PDF file.
        dialog->findChild<QPrintPreviewWidget *>()->print();
        dialog->reject();
    });
    engine.showPreview(&document, QStringLiteral("sample.xml"));
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QCOMPARE(title, QStringLiteral("sample.xml"));
    QCOMPARE(parent, &window);
    QVERIFY(onDocument);
    QCOMPARE(engine.workDocument, static_cast<const QTextDocument *>(nullptr));

    QVERIFY(pageTexts(pdf).value(0).contains(QStringLiteral("<book id=\"b0\">Title 0</book>")));
    const QImage page = renderPage(pdf, 1, dir.filePath(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    // showPreview gets no highlighter, so the printed page has no tag colours, only black text,
    // while the source document keeps its colours.
    QCOMPARE(countColour(page, markupBlue), 0);
    QCOMPARE(countColour(page, nameRed), 0);
    QVERIFY(countColour(page, Qt::black) > 20);

    QCOMPARE(highlighter.document(), &document);
    QCOMPARE(layoutFormats(document), before);
}

void TestTextPrinter::cancelledExportWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With the temporary folder as the current directory, even a file written under a relative
    // name would show in its listing.
    QDir::setCurrent(dir.path());

    QTextDocument document(sampleXml());
    TagHighlighter highlighter(&document);
    highlighter.rehighlight();
    const auto before = layoutFormats(document);

    TextPrinter engine;
    ModalDriver driver;
    driver.expect("QFileDialog", [&](QWidget *widget) {
        QFileDialog *dialog = static_cast<QFileDialog *>(widget);
        dialog->selectFile(dir.filePath(QStringLiteral("never.pdf")));
        // A file is selected and then the dialog rejected; the export must take this as a cancel.
        dialog->reject();
    });
    engine.exportPdf(&document, QStringLiteral("sample.xml"), &highlighter);
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());

    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(highlighter.document(), &document);
    QCOMPARE(layoutFormats(document), before);
    // A cancel leaves the printer without an output file name.
    QCOMPARE(engine.printer->outputFileName(), QString());
    QCOMPARE(engine.workDocument, static_cast<const QTextDocument *>(nullptr));
}

void TestTextPrinter::unwritableExportWarns_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("existing");
    // A path below a regular file can never be created, not even by root; a
    // file-size limit cuts the PDF short for any user; a full tmpfs (root
    // only) does so as a full disk does.
    QTest::newRow("folder cannot hold files") << "parent is a file" << false;
    QTest::newRow("size limit, new file") << "size limit" << false;
    QTest::newRow("size limit, existing file") << "size limit" << true;
    QTest::newRow("full disk, new file") << "full disk" << false;
    QTest::newRow("full disk, existing file") << "full disk" << true;
}

void TestTextPrinter::unwritableExportWarns()
{
    QFETCH(QString, how);
    QFETCH(bool, existing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    // Only the full-disk rows make a FullDisk, over a folder of its own.
    QScopedPointer<FullDisk> disk;
    if (how == QLatin1String("parent is a file")) {
        QFile blocker(dir.filePath(QStringLiteral("plain-file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // The target folder becomes the regular file, so out.pdf can never be made below it.
        folder = blocker.fileName();
    } else if (how == QLatin1String("full disk")) {
        folder = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("disk")));
        disk.reset(new FullDisk(folder));
        // When FullDisk cannot be set up, without root for instance, the row is skipped with its
        // reason.
        if (!disk->isValid())
            QSKIP(qPrintable(disk->errorString()));
    }
    const QString target = QDir(folder).filePath(QStringLiteral("out"));
    const QString written = target + QStringLiteral(".pdf");
    const QByteArray old = "an older PDF that must survive";
    if (existing) {
        QFile oldFile(written);
        // The old file is written before the disk is filled, so it exists with known contents.
        QVERIFY(oldFile.open(QIODevice::WriteOnly) && oldFile.write(old) == old.size());
    }
    if (disk)
        QVERIFY(disk->fill());
    // Hidden entries are listed too, so a leftover temporary file from the export would show.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QTextDocument document(sampleXml());
    TagHighlighter highlighter(&document);
    QWidget window;
    TextPrinter engine(&window);
    ModalDriver driver;
    QString title;
    QString text;
    // Typed without its suffix, the name asks no overwrite question.
    driver.expect("QFileDialog", chooseFile(target));
    // The warning box is answered Ok; its title and text are kept for the checks.
    driver.expect("QMessageBox", answerBox(QMessageBox::Ok, &title, &text));
    {
        QScopedPointer<FileSizeLimit> limit;
        // The 4096-byte limit holds only for the exportPdf call and ends with the scope, before
        // the checks below read any file.
        if (how == QLatin1String("size limit"))
            limit.reset(new FileSizeLimit(4096));
        engine.exportPdf(&document, QStringLiteral("sample.xml"), &highlighter);
    }
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QCOMPARE(title, QStringLiteral("sample.xml"));
    // The warning names the target with native separators.
    QVERIFY2(text.contains(QDir::toNativeSeparators(written)), qPrintable(text));
    if (existing) {
        QFile oldFile(written);
        QVERIFY(oldFile.open(QIODevice::ReadOnly));
        QCOMPARE(oldFile.readAll(), old);
    } else {
        QVERIFY(!QFile::exists(written));
    }
    // No half-written temporary file is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(highlighter.document(), &document);
}

void TestTextPrinter::exportReplacesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    QFile oldFile(target);
    QVERIFY(oldFile.open(QIODevice::WriteOnly) && oldFile.write("old") == 3);
    oldFile.close();
    // Owner read and write only; the replacement must keep exactly these bits, with no group or
    // other access added.
    QVERIFY(oldFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    QTextDocument document(sampleXml());
    TextPrinter engine;
    ModalDriver driver;
    driver.expect("QFileDialog", chooseFile(target));
    driver.expect("QMessageBox", answerBox(QMessageBox::Yes)); // the dialog's overwrite question
    engine.exportPdf(&document, QStringLiteral("sample.xml"), nullptr);
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());

    QCOMPARE(pageCount(target), 1);
    // The replacement keeps the permissions of the file it replaces.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Masks the owner, group and other read and write bits; only the owner pair may remain.
    QCOMPARE(QFile::permissions(target) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | others),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // After a replace the printer keeps the chosen path as its output file.
    QCOMPARE(engine.printer->outputFileName(), target);
    // Only out.pdf remains, with no temporary or backup file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("out.pdf")});
}

void TestTextPrinter::nullDocumentOpensNoDialog()
{
    TextPrinter engine;
    ModalDriver driver;
    // No dialog is expected, so any dialog opened for a null document would be listed in
    // unexpected.
    engine.showPreview(nullptr, QStringLiteral("none"));
    // A dialog would have been opened, and rejected, within these calls.
    engine.exportPdf(nullptr, QStringLiteral("none"), nullptr);
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QCOMPARE(engine.printer->outputFileName(), QString());
}

// More lines than one slice of the layout holds: each comes once, in order,
// and the pages are those that the page height holds.
void TestTextPrinter::exportHoldsEveryLineOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("lines.pdf"));
    const int lines = 20000;
    QTextDocument document(numberedLines(lines));
    // The highlighter is passed, so the export also handles coloured slices.
    TagHighlighter highlighter(&document);

    TextPrinter engine;
    ModalDriver driver;
    driver.expect("QFileDialog", chooseFile(pdf));
    engine.exportPdf(&document, QStringLiteral("lines.xml"), &highlighter);
    QVERIFY(driver.allAnswered());

    const QStringList pages = pageTexts(pdf);
    QStringList found;
    for (const QString &page : pages)
        found += page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(found.size(), lines);
    // Every numbered line once and in order: a line repeated or lost at a slice or page end would
    // shift all later indices.
    for (int i = 0; i < lines; ++i) {
        if (found.at(i) != QStringLiteral("<l>%1</l>").arg(i))
            QFAIL(qPrintable(QStringLiteral("line %1 is %2").arg(i).arg(found.at(i))));
    }

    QTextDocument one(QStringLiteral("<l>1</l>"));
    // A one-line document laid out like the printed copy, with design metrics, the printer as
    // paint device and the body size as page, to measure one line's height.
    QTextDocument *copy = one.clone();
    copy->setUseDesignMetrics(true);
    copy->documentLayout()->setPaintDevice(engine.printer);
    copy->setPageSize(engine.bodyArea(engine.printer).size());
    const qreal lineHeight = copy->firstBlock().layout()->lineAt(0).height();
    delete copy;
    // Lines per page by floor of the body height over the line height.
    const int perPage = int(engine.bodyArea(engine.printer).height() / lineHeight);
    // The text's last line break ends with an empty line.
    QCOMPARE(pages.size(), (lines + 1 + perPage - 1) / perPage);
    // The two PdfPages helpers must agree on the number of pages.
    QCOMPARE(pageCount(pdf), pages.size());
}

// One line longer than a slice, wrapped anywhere over many pages: its text
// comes once, in order; a page does not also hold the last screen line of
// the page above.
void TestTextPrinter::exportHoldsLongLineOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("line.pdf"));
    QString line = QStringLiteral("<root>");
    // Eight-digit numbers appended until the text passes 300000 characters; without spaces only
    // WrapAnywhere can break it.
    for (int i = 0; line.size() < 300000; ++i)
        line += QString::number(i).rightJustified(8, QLatin1Char('0'));
    QTextDocument document(line);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAnywhere);
    document.setDefaultTextOption(option);

    TextPrinter engine;
    ModalDriver driver;
    driver.expect("QFileDialog", chooseFile(pdf));
    engine.exportPdf(&document, QStringLiteral("line.xml"), nullptr);
    QVERIFY(driver.allAnswered());

    const QStringList pages = pageTexts(pdf);
    // Well over 50 pages, so the single block must be split across several slices.
    QVERIFY(pages.size() > 50);
    QString printed = pages.join(QString());
    // Removing line breaks joins the screen lines again; exact equality shows no screen line
    // doubled or dropped at a page bottom.
    printed.remove(QLatin1Char('\n'));
    QCOMPARE(printed.size(), line.size());
    QVERIFY(printed == line);
}

void TestTextPrinter::exportTargetKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("writtenTo");
    // The name typed is "out"; the export writes to "out.pdf", or where it
    // links to.
    QTest::newRow("link to a file") << "link" << "real.pdf";
    QTest::newRow("link to a new file") << "dangling link" << "new.pdf";
    QTest::newRow("link to a link") << "link chain" << "real.pdf";
    QTest::newRow("FIFO") << "fifo" << "";
    QTest::newRow("link to a FIFO") << "link to fifo" << "";
    QTest::newRow("folder") << "folder" << "";
    QTest::newRow("device") << "device" << "";
}

// As "Save as..." does: a link is followed and stays a link; what is no
// regular file is left alone, with the export's warning.
void TestTextPrinter::exportTargetKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, writtenTo);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("out.pdf"));
    const QString real = dir.filePath(QStringLiteral("real.pdf"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    const QByteArray old = "an older file";
    if (kind == QLatin1String("link") || kind == QLatin1String("link chain")) {
        QFile file(real);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        if (kind == QLatin1String("link chain")) {
            // The links use targets relative to the folder; the chain runs from out.pdf to middle
            // to real.pdf.
            QVERIFY(QFile::link(QStringLiteral("real.pdf"), dir.filePath(QStringLiteral("middle"))));
            QVERIFY(QFile::link(QStringLiteral("middle"), name));
        } else {
            QVERIFY(QFile::link(QStringLiteral("real.pdf"), name));
        }
    } else if (kind == QLatin1String("dangling link")) {
        // A link whose target does not exist: the export is to create new.pdf beside it and keep
        // the link.
        QVERIFY(QFile::link(QStringLiteral("new.pdf"), name));
    } else if (kind == QLatin1String("fifo") || kind == QLatin1String("link to fifo")) {
        const QString path = kind == QLatin1String("fifo") ? name : fifo;
        // mkfifo with owner-only rights; for the link row the FIFO is named fifo and out.pdf links
        // to it.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (path != name)
            QVERIFY(QFile::link(QStringLiteral("fifo"), name));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out.pdf")));
    } else if (kind == QLatin1String("device")) {
        // A node of its own, in the test's folder; only root may make one.
        if (geteuid() != 0 || mknod(QFile::encodeName(name).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here");
    }
    // System is included so that FIFOs and device nodes appear in the listing.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                          | QDir::System);
    const QFileInfo info(name);
    // Whether out.pdf is a link must be the same after the export.
    const bool wasLink = info.isSymLink();

    QTextDocument document(sampleXml());
    QWidget window;
    TextPrinter engine(&window);
    ModalDriver driver;
    QString text;
    driver.expect("QFileDialog", chooseFile(dir.filePath(QStringLiteral("out"))));
    // Only rows that must fail await a box, the export's warning, whose text is kept.
    if (writtenTo.isEmpty())
        driver.expect("QMessageBox", answerBox(QMessageBox::Ok, nullptr, &text));
    engine.exportPdf(&document, QStringLiteral("sample.xml"), nullptr);
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());

    QStringList after = before;
    // A newly written name is added and the list sorted to match the listing; real.pdf is already
    // there for the link rows.
    if (!writtenTo.isEmpty() && !after.contains(writtenTo)) {
        after << writtenTo;
        after.sort();
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             after);
    QCOMPARE(QFileInfo(name).isSymLink(), wasLink);
    if (writtenTo.isEmpty()) {
        QVERIFY2(text.contains(QDir::toNativeSeparators(name)), qPrintable(text));
        // A folder stays a folder and stays empty, and no other kind becomes a directory.
        QCOMPARE(QFileInfo(name).isDir(), kind == QLatin1String("folder"));
        QVERIFY(!QFileInfo(name).isFile() || kind.contains(QLatin1String("fifo")) || kind == QLatin1String("device"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(name).isEmpty());
    } else {
        // Written through the link: its target holds a one-page PDF.
        QCOMPARE(pageCount(dir.filePath(writtenTo)), 1);
    }
}

// The busy cursor shows while the pages are made, for the preview as for
// the PDF, and is gone when they are done, and before a warning.
void TestTextPrinter::busyCursorWhileWorking()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTextDocument document(sampleXml());
    QTextDocument own;
    CursorWatcher watcher(&own);

    // The pages as the preview asks for them.
    TextPrinter engine;
    engine.printer->setOutputFormat(QPrinter::PdfFormat);
    engine.printer->setOutputFileName(dir.filePath(QStringLiteral("direct.pdf")));
    engine.workDocument = &document;
    // With the watcher as the engine's highlighter, its highlightBlock runs while the pages are
    // made and records the cursor.
    engine.highlighter = &watcher;
    engine.print(engine.printer);
    engine.workDocument = nullptr;
    engine.highlighter = nullptr;
    QVERIFY(!watcher.shapes.isEmpty());
    // Every recorded shape is the wait cursor, and the override is gone when print returns.
    QCOMPARE(watcher.shapes.toSet(), QSet<int>{int(Qt::WaitCursor)});
    QCOMPARE(QGuiApplication::overrideCursor(), static_cast<QCursor *>(nullptr));

    // The export, written and failing.
    for (const bool fails : {false, true}) {
        watcher.shapes.clear();
        QString folder = dir.path();
        // The second pass aims the export below a regular file, so writing fails and the warning
        // box appears.
        if (fails) {
            QFile blocker(dir.filePath(QStringLiteral("plain-file")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            folder = blocker.fileName();
        }
        QWidget window;
        TextPrinter exporter(&window);
        ModalDriver driver;
        bool restored = false;
        driver.expect("QFileDialog", chooseFile(QDir(folder).filePath(QStringLiteral("out%1").arg(fails))));
        if (fails) {
            driver.expect("QMessageBox", [&](QWidget *box) {
                // Inside the warning box no override cursor may be set.
                restored = !QGuiApplication::overrideCursor();
                answerBox(QMessageBox::Ok)(box);
            });
        }
        exporter.exportPdf(&document, QStringLiteral("sample.xml"), &watcher);
        QVERIFY(driver.allAnswered());
        QCOMPARE(QGuiApplication::overrideCursor(), static_cast<QCursor *>(nullptr));
        if (fails)
            QVERIFY(restored);
        else
            QCOMPARE(watcher.shapes.toSet(), QSet<int>{int(Qt::WaitCursor)});
    }

    // The open preview shows the usual cursor.
    QWidget window;
    TextPrinter previewer(&window);
    ModalDriver driver;
    bool restored = false;
    driver.expect("QPrintPreviewDialog", [&](QWidget *dialog) {
        // The wait cursor must be gone once the preview dialog is up.
        restored = !QGuiApplication::overrideCursor();
        static_cast<QDialog *>(dialog)->reject();
    });
    previewer.showPreview(&document, QStringLiteral("sample.xml"));
    QVERIFY(driver.allAnswered());
    QVERIFY(restored);
    QCOMPARE(QGuiApplication::overrideCursor(), static_cast<QCursor *>(nullptr));
}

int main(int argc, char **argv)
{
    // Before the application object starts any thread.
    FullDisk::prepare();
    QApplication app(argc, argv);
    // Set only in the child that paperByLocale starts; the child prints its paper and exits
    // instead of running the tests.
    if (qEnvironmentVariableIsSet("QUILLMERE_PAPER_PROBE"))
        return TestTextPrinter::printPaperName();
    TestTextPrinter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_textprinter.moc"
