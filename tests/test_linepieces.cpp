/*
 * Tests LinePieces, which holds text in a QTextDocument with each long line cut into blocks of at
 * most one piece, marks the blocks that continue a line, joins them back and finds words across
 * the cuts. fill() builds a document the way the views do. wholePosition() maps a document
 * position back to the uncut text, so results can be compared with QString results on the
 * original.
 */
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "linepieces.h"

namespace {

const int Piece = LinePieces::PieceLength;

// A document holding the text as the views hold it.
void fill(QTextDocument *document, const QString &text, int pieceLength = Piece)
{
    QVector<int> continuations;
    document->setPlainText(LinePieces::cut(text, &continuations, pieceLength));
    LinePieces::mark(document, continuations);
}

// The position in the text whole of a document position.
int wholePosition(const QTextDocument *document, int position)
{
    // Each cut adds one block separator, so subtracting the continuation blocks that start at or
    // before the position gives the whole-text position. With pieces of 10 and a 25-character
    // line, blocks start at 0, 11 and 22; position 23 lies after two cuts and maps to 21.
    int cuts = 0;
    for (QTextBlock block = document->begin(); block.isValid() && block.position() <= position;
         block = block.next()) {
        if (LinePieces::continuesLine(block))
            ++cuts;
    }
    return position - cuts;
}

} // namespace

class TestLinePieces : public QObject
{
    Q_OBJECT

private slots:
    void cutAndJoin_data();
    void cutAndJoin();
    void findSpansPieces_data();
    void findSpansPieces();
};

void TestLinePieces::cutAndJoin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pieces");   // blocks added

    const QString full(Piece, 'x');
    QTest::newRow("short lines") << "<a>\n  <b/>\n</a>\n" << 0;
    QTest::newRow("a line of the piece length") << full + "\n" + full << 0;
    QTest::newRow("one character more") << full + "y" << 1;
    QTest::newRow("three pieces and a bit") << QString(3 * Piece + 5, 'z') << 3;
    QTest::newRow("after CR LF line ends") << "<a>\r\n<b/>\r\n" + full + full + "\r\n</a>" << 1;
    QTest::newRow("after CR line ends") << "<a>\r<b/>\r" + full + "yy\r</a>" << 1;
    QTest::newRow("after a paragraph separator") << "<a>" + QString(QChar::ParagraphSeparator) + full + "!" << 1;
    QTest::newRow("two long lines") << full + "1\n\n" + full + full + "2" << 3;
    QTest::newRow("tabs") << QString(2 * Piece + 1, '\t') << 2;
}

// The views hold the text in blocks of at most one piece; the text joined
// again is the one a document filled whole gives.
void TestLinePieces::cutAndJoin()
{
    QFETCH(QString, text);
    QFETCH(int, pieces);

    QTextDocument whole;
    whole.setPlainText(text);
    QTextDocument cut;
    fill(&cut, text);

    // Each added piece is one block more than the uncut text has. "three pieces and a bit" gives
    // four blocks where the whole document has one. In the CR LF row, full + full is exactly two
    // pieces, so only one cut is made.
    QCOMPARE(cut.blockCount(), whole.blockCount() + pieces);
    int continuing = 0;
    for (QTextBlock block = cut.begin(); block.isValid(); block = block.next()) {
        // A block's length counts its separator, hence Piece + 1. A continuation must follow a
        // block that was cut at full length.
        QVERIFY(block.length() <= Piece + 1);
        if (LinePieces::continuesLine(block)) {
            ++continuing;
            QCOMPARE(block.previous().length(), Piece + 1);
        }
    }
    QCOMPARE(continuing, pieces);
    QCOMPARE(LinePieces::plainText(&cut), whole.toPlainText());
}

void TestLinePieces::findSpansPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("pieceLength");

    const QString before(Piece - 3, 'a');
    QTest::newRow("inside a piece") << before + "xx needle" << "needle" << Piece;
    QTest::newRow("across a piece's start") << before + "needle" + before << "needle" << Piece;
    QTest::newRow("in letter case of its own") << before + "NeEdLe, needle" << "needle" << Piece;
    QTest::newRow("across, then inside a piece") << before + "needle needle" << "needle" << Piece;
    QTest::newRow("across several short pieces") << QString("ab").repeated(50) << "bab" << 7;
    QTest::newRow("overlapping occurrences") << QString(30, 'a') << "aaaa" << 10;
    QTest::newRow("not across a line break") << before + "nee\ndle needle" << "needle" << Piece;
    QTest::newRow("a piece's last character") << before + "abc" + "d" << "cd" << Piece;
    QTest::newRow("no match") << QString(3 * Piece, 'b') << "bc" << Piece;
}

// Find next, repeated from the start, finds every match of the text whole,
// those that span a piece's start included, and selects each in full.
void TestLinePieces::findSpansPieces()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(int, pieceLength);

    QList<int> expected;
    // Expected matches are case-insensitive and do not overlap, because the search resumes after
    // each match: thirty a's searched for "aaaa" give 0, 4, ..., 24.
    for (int i = text.indexOf(word, 0, Qt::CaseInsensitive); i >= 0;
         i = text.indexOf(word, i + word.size(), Qt::CaseInsensitive))
        expected << i;

    QTextDocument document;
    fill(&document, text, pieceLength);
    QList<int> found;
    QTextCursor cursor(&document);
    for (;;) {
        cursor = LinePieces::find(&document, word, cursor);
        // Stopping once more matches are found than expected ends the loop even if find never
        // returns a null cursor.
        if (cursor.isNull() || found.size() > expected.size())
            break;
        const int start = wholePosition(&document, cursor.selectionStart());
        found << start;
        QCOMPARE(wholePosition(&document, cursor.selectionEnd()) - start, word.size());
        // The selection of a match that spans a cut holds a paragraph separator, which is removed
        // before comparing.
        QCOMPARE(cursor.selectedText().remove(QChar::ParagraphSeparator).toLower(), word.toLower());
    }
    QCOMPARE(found, expected);
}

QTEST_MAIN(TestLinePieces)
#include "test_linepieces.moc"
