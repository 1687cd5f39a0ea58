#ifndef LINEPIECES_H
#define LINEPIECES_H

#include <QString>
#include <QTextCursor>
#include <QVector>

class QTextBlock;
class QTextDocument;

// Holds a line of millions of characters as a run of blocks of a bounded
// length. The toolkit lays out, shapes, colours and searches a text block
// by block, each block whole: one block of ten million characters took
// seconds and a gigabyte to show, and again at every resize. The blocks
// after the first of a line are marked as continuing it; search finds the
// matches that span them, and the plain text joins them again.
class LinePieces
{
public:
    // Lines up to this long stay one block.
    static const int PieceLength = 65536;

    // The text with a line break after every pieceLength characters of a
    // longer line, and the numbers of the blocks that continue a line.
    // Text without such lines is returned as it is.
    static QString cut(const QString &text, QVector<int> *continuations, int pieceLength = PieceLength);
    // Marks the blocks that cut() numbered, once the document holds the
    // text it gave.
    static void mark(QTextDocument *document, const QVector<int> &continuations);

    static bool continuesLine(const QTextBlock &block);
    // The document's plain text with each line whole again.
    static QString plainText(const QTextDocument *document);
    // As QTextDocument::find() with the default options, also finding a
    // match that spans the end of a piece.
    static QTextCursor find(const QTextDocument *document, const QString &text, const QTextCursor &from);
};

#endif // LINEPIECES_H
