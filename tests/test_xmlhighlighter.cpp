/*
 * Checks the XML highlighter's colour for every character and the state each line ends in. Each
 * data row gives source lines, one code string per line and one expected userState per line.
 * colours() fills a document with the lines, colours it, then turns each block's format ranges
 * into a code string through blockCodes and colourCode and compares the strings letter by letter.
 * In these rows a line that ends inside an open comment ends in state 0, and one that ends inside
 * an open start tag often ends in state 1.
 */
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "xmlhighlighter.h"

// One letter per character for the format it should get:
//   m markup, e element name, c comment, a attribute name,
//   v attribute value, n nested bracket, o other.
// Markup and attribute values share one colour, so they compare alike.
static QChar colourCode(const QTextCharFormat &format)
{
    // Each format carries its foreground colour and nothing else.
    const QBrush brush = format.foreground();
    // A format holding more than its foreground, a brush that is not solid, or a colour that is
    // not fully opaque becomes '?', so an extra property fails the comparison even when the colour
    // itself is right.
    if (format.properties().size() != 1 || brush.style() != Qt::SolidPattern
            || brush.color().alpha() != 255)
        return QLatin1Char('?');
    // Alpha is masked off so that only the RGB part picks the letter; a colour that no case names
    // also gives '?'.
    const QRgb rgb = brush.color().rgb() & 0xffffff;
    switch (rgb) {
    case 0x0000ff: return QLatin1Char('m');
    case 0x800000: return QLatin1Char('e');
    case 0x008000: return QLatin1Char('c');
    case 0xff0000: return QLatin1Char('a');
    case 0x800080: return QLatin1Char('n');
    case 0x000000: return QLatin1Char('o');
    }
    return QLatin1Char('?');
}

static QString blockCodes(const QTextBlock &block)
{
    // block.length() counts the block separator, hence the minus one; characters that no range
    // covers stay '_', so a gap in the colouring shows up in the comparison, e.g. "<q>" starts as
    // "___".
    QString codes(block.length() - 1, QLatin1Char('_'));
    const QVector<QTextLayout::FormatRange> ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange &range : ranges) {
        // The bound on codes.length() stops a range that runs over the separator from writing past
        // the string; where ranges overlap, the later one wins.
        for (int k = range.start; k < range.start + range.length && k < codes.length(); ++k)
            codes[k] = colourCode(range.format);
    }
    return codes;
}

class TestXmlHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void colours_data();
    void colours();
};

void TestXmlHighlighter::colours_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("codes");
    // One expected userState per line, in the order of the lines.
    QTest::addColumn<QList<int>>("states");

    QTest::newRow("element with text content")
        << QStringList{"<a href=\"x\">hi</a>"}
        << QStringList{"meoaaaaoovomoommem"}
        << QList<int>{-1};
    QTest::newRow("single quotes, empty-element tag")
        << QStringList{"<b x='1' y=\"22\"/>"}
        << QStringList{"meoaoovooaoovvomm"}
        << QList<int>{-1};
    QTest::newRow("second name without value")
        << QStringList{"<c d e=\"f\">"}
        << QStringList{"meoaoooovom"}
        << QList<int>{-1};
    QTest::newRow("comment inside a line, tag after it")
        << QStringList{"x<!-- hi -->y<p/>"}
        << QStringList{"ommmmccccmmmomemm"}
        << QList<int>{-1};
    QTest::newRow("empty comment")
        << QStringList{"<!----><q>"}
        << QStringList{"mmmmmmmmem"}
        << QList<int>{-1};
    // Only the four characters "<!--" are markup here; the "->x" after them is comment, and the
    // line ends inside it.
    QTest::newRow("dash and bracket do not close the opening")
        << QStringList{"<!--->x"}
        << QStringList{"mmmmccc"}
        << QList<int>{0};
    QTest::newRow("comment over several lines")
        << QStringList{"<r><!-- open", "<inside a=\"b\">", "", "end --><s/>"}
        << QStringList{"memmmmmccccc", "cccccccccccccc", "", "ccccmmmmemm"}
        << QList<int>{0, 0, 0, -1};
    QTest::newRow("double dash inside a comment")
        << QStringList{"<!-- a -- b --> <t>", "<u>x</u>", "y --> <v>"}
        << QStringList{"mmmmccccccccccccccc", "cccccccc", "ccmmmomem"}
        << QList<int>{0, 0, -1};
    // The end found on a continued line may begin after a "--": the comment
    // runs up to that end, and the scan goes on after its "-->".
    QTest::newRow("comment end after a double dash")
        << QStringList{"<!-- a -- b", "c -- d --> <w/>"}
        << QStringList{"mmmmccccccc", "cccccccmmmomemm"}
        << QList<int>{0, -1};
    QTest::newRow("comment ending in three dashes")
        << QStringList{"<!--", "a--->x"}
        << QStringList{"mmmm", "ccmmmo"}
        << QList<int>{0, -1};
    QTest::newRow("declaration, then a comment")
        << QStringList{"<!DOCTYPE note SYSTEM \"note.dtd\"><!-- c -->", "<x>"}
        << QStringList{"moeeeeeeeoaaaaoooooooooooooooooommmmmcccmmm", "mem"}
        << QList<int>{-1, -1};
    QTest::newRow("comment in an internal subset")
        << QStringList{"<!DOCTYPE r [<!-- c -->]>"}
        << QStringList{"moeeeeeeeoaoonoooooooonom"}
        << QList<int>{-1};
    QTest::newRow("xml declaration")
        << QStringList{"<?xml version=\"1.0\" encoding='UTF-8'?>"}
        << QStringList{"moeeeoaaaaaaaoovvvooaaaaaaaaoovvvvvoom"}
        << QList<int>{-1};
    QTest::newRow("start tag over two lines")
        << QStringList{"<item", "  id=\"7\" kind='k'> <b>x", "<c>"}
        << QStringList{"meeee", "ooaaoovooaaaaoovononono", "mem"}
        << QList<int>{1, -1, -1};
    // The open tag's state 1 carries across the empty line, and the name on the third line still
    // counts as an attribute.
    QTest::newRow("empty line inside a tag")
        << QStringList{"<item a=\"1\"", "", "b='2'/>"}
        << QStringList{"meeeeoaoovo", "", "aoovomn"}
        << QList<int>{1, 1, -1};
    // These lines end in state -1 although the tag is not closed, so the quoted text on the next
    // line is 'o' and its '>' is 'n'.
    QTest::newRow("line ends after a name or its equals sign")
        << QStringList{"<p q", "\"v\">", "<p q=", "'v'>"}
        << QStringList{"meoa", "ooon", "meoao", "ooon"}
        << QList<int>{-1, -1, -1, -1};
    // A '>' outside any tag gets the nested-bracket code 'n', just like the '<' and '>' of "<c>"
    // here.
    QTest::newRow("closing bracket in content")
        << QStringList{"a > b <c>"}
        << QStringList{"oonooonon"}
        << QList<int>{-1};
    QTest::newRow("value holding an opening bracket")
        << QStringList{"<d v=\"x<y\">z</d>"}
        << QStringList{"meoaooonoononoon"}
        << QList<int>{-1};
    QTest::newRow("names beyond ASCII")
        << QStringList{"<größe maß=\"1\">ü</größe>", "<𝒳 y=\"z\"/>"}
        << QStringList{"meeeeeoaaaoovomommeeeeem", "meeoaoovomm"}
        << QList<int>{-1, -1};
    // U+013C and U+013E end in the bytes of "<" and ">".
    QTest::newRow("no markup beyond ASCII")
        << QStringList{"<aļ>ľ＜b＞</aļ>"}
        << QStringList{"meemoooommeem"}
        << QList<int>{-1};
}

void TestXmlHighlighter::colours()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, codes);
    QFETCH(QList<int>, states);

    QTextDocument document;
    // Joining with '\n' makes each line one block, which the blockCount check below relies on.
    document.setPlainText(lines.join(QLatin1Char('\n')));
    XmlHighlighter *highlighter = new XmlHighlighter(&document);
    // Attaching only schedules the colouring.
    highlighter->rehighlight();

    QCOMPARE(document.blockCount(), lines.size());
    for (int line = 0; line < lines.size(); ++line) {
        const QTextBlock block = document.findBlockByNumber(line);
        QString expected = codes.at(line);
        // colourCode has no case for attribute values, so each expected 'v' must read as 'm'.
        expected.replace(QLatin1Char('v'), QLatin1Char('m'));
        // The lengths are checked first, so a code string in the data with the wrong length fails
        // here rather than as a colour mismatch.
        QCOMPARE(expected.length(), block.length() - 1);
        QCOMPARE(blockCodes(block), expected);
        QCOMPARE(block.userState(), states.at(line));
    }
}

QTEST_MAIN(TestXmlHighlighter)
#include "test_xmlhighlighter.moc"
