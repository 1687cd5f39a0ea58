/*
 * Checks that a SlicedLayout, which lays a document out a slice of blocks or characters at a time,
 * draws the same pages as one laid out whole. renderPage finds the slice holding a page and the
 * page's number within it, then paints it with SlicedLayout::drawPage, or with the toolkit's own
 * drawContents for comparison. linesOnFirstPage measures how many short lines a page holds, so the
 * data rows can end slices at chosen points. Each row compares a whole and a sliced layout page by
 * page, forwards then backwards; further tests check page bottoms at printer resolution and the
 * return of a borrowed highlighter.
 */
#include "slicedlayout.h"
#include "xmlhighlighter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>

namespace {

// A page of the layout as the engine draws it: the fixed-point step from
// page to page, and a clip that leaves out the lines of the pages around.
// With toolkit, the toolkit's own drawing of the document.
QImage renderPage(SlicedLayout *layout, int page, const QSize &size, int *pageInSlice = nullptr,
                  bool toolkit = false)
{
    int inSlice = 0;
    // slice() turns the document-wide page number into the page's number within the returned
    // slice; from here on page means that inner number.
    QTextDocument *slice = layout->slice(page, &inSlice);
    if (pageInSlice)
        *pageInSlice = inSlice;
    page = inSlice;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const qreal step = SlicedLayout::layoutPageHeight(slice);
    // Pages count from 1, so with a step of 300 page 3 begins 600 units down the slice.
    const qreal top = (page - 1) * step;
    if (toolkit) {
        // The toolkit path shifts the painter up by top, so the page's band lands at the image's
        // top, and clips to that band; drawPage needs no shift, only a clip one step high, so both
        // outputs cover the same pixels.
        painter.translate(0, -top);
        painter.setClipRect(QRectF(0, top, size.width(), step));
        slice->drawContents(&painter, QRectF(0, top, size.width(), step));
    } else {
        painter.setClipRect(QRectF(0, 0, size.width(), step));
        SlicedLayout::drawPage(&painter, slice, page);
    }
    return image;
}

QString numberedLines(int count, const QString &pattern)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += pattern.arg(i) + QLatin1Char('\n');
    return text;
}

// A 96 dpi image as the paint device: pages of 400 x 300 pixels.
QImage device()
{
    // Only the resolution matters: 3780 dots per metre times 0.0254 is 96.012, which the image
    // reports as 96 dpi.
    QImage image(8, 8, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

// Every layout in this file uses this size, so the row values derived from linesOnFirstPage hold
// for the layouts compared.
const QSize pageSize(400, 300);

QFont testFont()
{
    // A fixed family and size keep line heights, and with them the rows' page arithmetic, the same
    // from run to run.
    return QFont(QStringLiteral("DejaVu Sans"), 10);
}

// How many lines of the text fit on the first page.
int linesOnFirstPage(const QString &text)
{
    QTextDocument document;
    document.setDefaultFont(testFont());
    document.setPlainText(text);
    QImage paintDevice = device();
    SlicedLayout layout(&document, &paintDevice, pageSize);
    int inSlice = 0;
    QTextDocument *slice = layout.slice(1, &inSlice);
    int lines = 0;
    for (QTextBlock block = slice->begin(); block.isValid(); block = block.next()) {
        // A block counts when its first line starts above the first page's bottom; with the short
        // lines used here each block is one line, so this gives lines per page.
        if (block.layout()->position().y() + block.layout()->lineAt(0).y() < SlicedLayout::layoutPageHeight(slice))
            ++lines;
    }
    return lines;
}

} // namespace

class TestSlicedLayout : public QObject
{
    Q_OBJECT

private slots:
    void slicesMatchWholeLayout_data();
    void slicesMatchWholeLayout();
    void noLineAcrossPageBottom();
    void highlighterComesBack();
};

void TestSlicedLayout::slicesMatchWholeLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("anywhere");
    QTest::addColumn<bool>("coloured");

    const QString shortLines = numberedLines(300, QStringLiteral("<l n=\"%1\">line %1</l>"));
    const int perPage = linesOnFirstPage(shortLines);
    // The row arithmetic needs several lines per page: with perPage 20 the first row ends each
    // slice at block 50, halfway down page 3.
    QVERIFY(perPage > 5);
    QTest::newRow("slice ends inside a page") << shortLines << perPage * 2 + perPage / 2 << 100000 << false << false;
    // perPage + 1 blocks end a slice just after the first line of its second page; perPage * 2
    // ends it exactly on a page boundary.
    QTest::newRow("slice ends after a page's first line") << shortLines << perPage + 1 << 100000 << false << true;
    QTest::newRow("slice ends with a page") << shortLines << perPage * 2 << 100000 << false << true;
    // 2000 characters of short lines with a limit of one block, so every block is its own slice.
    QTest::newRow("one block a slice") << shortLines.left(2000) << 1 << 100000 << false << false;
    // Lines wrapped over several screen lines run across page bottoms, so
    // slices begin inside a block.
    const QString wrapped = numberedLines(60, QStringLiteral("<item n=\"%1\">%1 ")
                                          + QStringLiteral("words in a long line, ").repeated(8)
                                          + QStringLiteral("</item>"));
    QTest::newRow("slices begin inside wrapped lines") << wrapped << 7 << 100000 << false << true;
    // One block longer than a slice is cut, at word boundaries or anywhere.
    const QString longLine = QStringLiteral("<root a=\"") + QStringLiteral("value with spaces ").repeated(900)
            + QStringLiteral("\">") + QStringLiteral("text&amp;more ").repeated(600) + QStringLiteral("</root>");
    // A limit of 3000 characters is far shorter than this single block, so the block must be cut
    // inside.
    QTest::newRow("long line cut") << longLine << 100 << 3000 << false << true;
    QString digits;
    // Eight-digit zero-padded numbers up to 40000 characters, 5000 of them, with no space for word
    // wrapping to break at; the row turns on WrapAnywhere.
    for (int i = 0; digits.size() < 40000; ++i)
        digits += QString::number(i).rightJustified(8, QLatin1Char('0'));
    QTest::newRow("long line without spaces cut") << QStringLiteral("<root>") + digits << 100 << 2500 << true << true;
    // A comment's colour carries over from slice to slice.
    const QString comment = QStringLiteral("<a>\n<!-- a comment\n") + numberedLines(80, QStringLiteral("comment line %1"))
            + QStringLiteral("-->\n<b c=\"d\"\n  e=\"f\">g</b>\n") + shortLines.left(1500);
    QTest::newRow("comment across slices") << comment << 9 << 100000 << false << true;
    // The length of one line, its newline included.
    const int lineLength = shortLines.indexOf(QLatin1Char('\n')) + 1;
    // 3 * perPage + 1 lines without the final newline: three full pages and a fourth holding one
    // line, 61 lines when perPage is 20.
    QTest::newRow("last page of one line") << shortLines.left(lineLength * (3 * perPage + 1) - 1) << perPage + 2
                                           << 100000 << false << true;
}

// Pages laid out a slice at a time are the pages of the whole layout.
void TestSlicedLayout::slicesMatchWholeLayout()
{
    QFETCH(QString, text);
    QFETCH(int, blocks);
    QFETCH(int, characters);
    QFETCH(bool, anywhere);
    QFETCH(bool, coloured);

    QTextDocument document;
    document.setDefaultFont(testFont());
    if (anywhere) {
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WrapAnywhere);
        document.setDefaultTextOption(option);
    }
    document.setPlainText(text);

    QImage paintDevice = device();
    QTextDocument wholeLines;
    QTextDocument slicedLines;
    // Each layout gets its own highlighter, parked on a document of its own; highlighterComesBack
    // shows that a layout takes its highlighter over while it lives.
    XmlHighlighter wholeHighlighter(&wholeLines);
    XmlHighlighter slicedHighlighter(&slicedLines);
    SlicedLayout whole(&document, &paintDevice, pageSize, coloured ? &wholeHighlighter : nullptr);
    // Limits so large that the whole document is one slice; the loop checks this by requiring each
    // page's number within the slice to equal its document page.
    whole.setSliceLimits(INT_MAX / 8, INT_MAX / 8);
    SlicedLayout sliced(&document, &paintDevice, pageSize, coloured ? &slicedHighlighter : nullptr);
    sliced.setSliceLimits(blocks, characters);

    const int pages = whole.pageCount();
    QVERIFY(pages > 2);
    QCOMPARE(sliced.pageCount(), pages);
    QImage blank(pageSize, QImage::Format_RGB32);
    blank.fill(Qt::white);
    int slices = 0;
    for (int page = 1; page <= pages; ++page) {
        int wholePage = 0;
        int slicePage = 0;
        const QImage expected = renderPage(&whole, page, pageSize, &wholePage);
        QCOMPARE(wholePage, page);
        // A blank page would let the comparisons pass without testing anything.
        QVERIFY(expected != blank);
        // The reference's drawPage must agree with the toolkit drawing the same band, so the
        // reference itself is checked.
        QCOMPARE(expected, renderPage(&whole, page, pageSize, nullptr, true));
        const QImage actual = renderPage(&sliced, page, pageSize, &slicePage);
        // A page that is first in its slice starts a new slice; the count shows the row really
        // split the document, and more than two are required.
        if (slicePage == 1)
            ++slices;
        if (actual != expected) {
            // Both images are saved in the working directory before the test fails, for
            // inspection.
            expected.save(QStringLiteral("whole-%1.png").arg(page));
            actual.save(QStringLiteral("sliced-%1.png").arg(page));
            QFAIL(qPrintable(QStringLiteral("page %1 differs (slice page %2)").arg(page).arg(slicePage)));
        }
    }
    QVERIFY2(slices > 2, qPrintable(QString::number(slices)));
    // Pages are not lost past the end, nor found.
    QVERIFY(!sliced.hasPage(pages + 1));
    int beyond = -1;
    QVERIFY(!sliced.slice(pages + 1, &beyond));
    // Drawn backwards, the slices are laid out again the same.
    for (int page = pages; page >= 1; --page)
        QCOMPARE(renderPage(&sliced, page, pageSize), renderPage(&whole, page, pageSize));
}

// At printer resolution the toolkit, laying out a large document in steps,
// leaves lines across the bottom of a page; a slice has none, and its
// pages hold the lines the page height holds.
void TestSlicedLayout::noLineAcrossPageBottom()
{
    QTextDocument document;
    // 20000 one-line blocks, enough for several slices.
    document.setPlainText(numberedLines(20000, QStringLiteral("<l>%1</l>")));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const QSizeF page(8500, 11782.67);
    SlicedLayout layout(&document, &printer, page);
    const int pages = layout.pageCount();

    int lineHeight = 0;
    int crossing = 0;
    for (int number = 1; number <= pages; ++number) {
        int inSlice = 0;
        QTextDocument *slice = layout.slice(number, &inSlice);
        // Only each slice's first page is visited; its blocks cover every page of that slice.
        if (inSlice != 1)
            continue;
        const qreal step = SlicedLayout::layoutPageHeight(slice);
        for (QTextBlock block = slice->begin(); block.isValid(); block = block.next()) {
            const QTextLine line = block.layout()->lineAt(0);
            const qreal top = block.layout()->position().y() + line.y();
            lineHeight = qRound(line.height());
            if (int(top / step) != int((top + line.height() - 1) / step))
                ++crossing;
        }
    }
    QCOMPARE(crossing, 0);
    // Lines per page by floor; the page count is then a ceiling division, e.g. 20000 blocks at 50
    // a page give 400 pages.
    const int perPage = int(page.height() / lineHeight);
    QCOMPARE(pages, (document.blockCount() + perPage - 1) / perPage);
}

void TestSlicedLayout::highlighterComesBack()
{
    QTextDocument own;
    XmlHighlighter highlighter(&own);
    QTextDocument document(QStringLiteral("<a/>"));
    QImage paintDevice = device();
    {
        // While the layout lives its highlighter works on another document; after the layout is
        // destroyed at the end of the block, it is back on its own.
        SlicedLayout layout(&document, &paintDevice, pageSize, &highlighter);
        QCOMPARE(layout.pageCount(), 1);
        QVERIFY(highlighter.document() != &own);
    }
    QCOMPARE(highlighter.document(), &own);
}

QTEST_MAIN(TestSlicedLayout)

#include "test_slicedlayout.moc"
