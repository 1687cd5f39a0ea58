#include "linepieces.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// The mark of a block that continues the line of the block before it. It
// is no format: setting a format is an edit, which costs far more.
class Continuation : public QTextBlockUserData
{
};

// Set on a document by mark(): whether any of its blocks continues a line.
const char *const HasPieces = "linePiecesCut";

// Characters of the document as QTextDocument::find() searches them,
// without the text of their whole blocks.
QString searchedText(const QTextDocument *document, int position, int count)
{
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text += document->characterAt(position + i);
    return text.replace(QChar::Nbsp, QLatin1Char(' '));
}

// The first match that begins at or after the position in the block
// before the piece and ends in the piece.
QTextCursor spanningMatch(const QTextBlock &piece, const QString &text, int from)
{
    const QTextDocument *document = piece.document();
    const QTextBlock before = piece.previous();
    const int tailLength = qMin(text.size() - 1, before.length() - 1);
    const int tailStart = before.position() + before.length() - 1 - tailLength;
    const QString window = searchedText(document, tailStart, tailLength)
            + searchedText(document, piece.position(), qMin(text.size() - 1, piece.length() - 1));
    for (int i = window.indexOf(text, qMax(0, from - tailStart), Qt::CaseInsensitive);
         i >= 0 && i < tailLength; i = window.indexOf(text, i + 1, Qt::CaseInsensitive)) {
        if (i + text.size() <= tailLength)
            continue;
        QTextCursor match(const_cast<QTextDocument *>(document));
        match.setPosition(tailStart + i);
        match.setPosition(piece.position() + i + text.size() - tailLength, QTextCursor::KeepAnchor);
        return match;
    }
    return QTextCursor();
}

} // namespace

QString LinePieces::cut(const QString &text, QVector<int> *continuations, int pieceLength)
{
    continuations->clear();
    const int size = text.size();
    // The next of each character that starts a block; searched for one at
    // a time, which is far quicker than looking at every character.
    int nextLineFeed = -1;
    int nextReturn = -1;
    int nextSeparator = -1;
    auto next = [&text, size](int *cached, QChar c, int from) {
        if (*cached < from) {
            *cached = text.indexOf(c, from);
            if (*cached < 0)
                *cached = size;
        }
        return *cached;
    };

    QString pieced;
    int copied = 0;
    int block = 0;
    int lineStart = 0;
    for (;;) {
        const int lineEnd = qMin(next(&nextLineFeed, QLatin1Char('\n'), lineStart),
                                 qMin(next(&nextReturn, QLatin1Char('\r'), lineStart),
                                      next(&nextSeparator, QChar::ParagraphSeparator, lineStart)));
        for (int end = lineStart + pieceLength; end < lineEnd; end += pieceLength) {
            if (pieced.isEmpty())
                pieced.reserve(size + size / pieceLength + 1);
            pieced.append(text.midRef(copied, end - copied));
            pieced.append(QLatin1Char('\n'));
            copied = end;
            continuations->append(++block);
        }
        if (lineEnd == size)
            break;
        int i = lineEnd;
        if (text.at(i) == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        ++block;
        lineStart = i + 1;
    }
    if (continuations->isEmpty())
        return text;
    pieced.append(text.midRef(copied));
    return pieced;
}

void LinePieces::mark(QTextDocument *document, const QVector<int> &continuations)
{
    document->setProperty(HasPieces, !continuations.isEmpty());
    for (int number : continuations) {
        QTextBlock block = document->findBlockByNumber(number);
        if (!block.isValid())
            break;
        block.setUserData(new Continuation);
    }
}

bool LinePieces::continuesLine(const QTextBlock &block)
{
    return dynamic_cast<Continuation *>(block.userData()) != nullptr;
}

QString LinePieces::plainText(const QTextDocument *document)
{
    QString text = document->toPlainText();
    if (!document->property(HasPieces).toBool())
        return text;
    // Each position of the document is one character of its plain text; a
    // piece's line break stands just before it.
    QString joined;
    joined.reserve(text.size());
    int copied = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!continuesLine(block))
            continue;
        joined.append(text.midRef(copied, block.position() - 1 - copied));
        copied = block.position();
    }
    joined.append(text.midRef(copied));
    return joined;
}

QTextCursor LinePieces::find(const QTextDocument *document, const QString &text, const QTextCursor &from)
{
    const QTextCursor match = document->find(text, from);
    if (text.size() < 2 || !document->property(HasPieces).toBool())
        return match;
    // A match that spans a piece's start and begins before the one found.
    const int start = from.isNull() ? 0 : from.selectionEnd();
    const int end = match.isNull() ? document->characterCount() : match.selectionStart();
    for (QTextBlock block = document->findBlock(start).next(); block.isValid(); block = block.next()) {
        if (block.previous().position() >= end)
            break;
        if (!continuesLine(block))
            continue;
        const QTextCursor spanning = spanningMatch(block, text, start);
        if (!spanning.isNull() && spanning.selectionStart() < end)
            return spanning;
    }
    return match;
}
