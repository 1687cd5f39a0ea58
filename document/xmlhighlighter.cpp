#include "xmlhighlighter.h"

#include <QBrush>
#include <QColor>
#include <QRegExp>

static const QColor markupColor(0, 0, 255);
static const QColor elementNameColor(128, 0, 0);
static const QColor commentColor(0, 128, 0);
static const QColor attributeNameColor(255, 0, 0);
static const QColor attributeValueColor(0, 0, 255);
static const QColor nestedBracketColor(128, 0, 128);
static const QColor otherColor(0, 0, 0);

// A whole comment without "--" in its text, through the first "-->".
static const char fullComment[] = "<!--[^-]*-([^-][^-]*-)*->";
static const char commentStart[] = "<!--";
// The rest of a comment, through the first "-->".
static const char commentEnd[] = "[^-]*-([^-][^-]*-)*->";
static const char quotedValue[] = "\"[^<\"]*\"|'[^<']*'";
static const char xmlName[] = "([A-Za-z_:]|[^\\x00-\\x7F])([A-Za-z0-9_:.-]|[^\\x00-\\x7F])*";

// A pattern that can only match where the search starts. With
// QRegExp::CaretAtOffset the caret stands for the offset, and a
// caret-anchored QRegExp tries that single position and gives up, instead
// of searching the rest of the line: a line is scanned in linear time.
// QRegExp keeps the longest match at that position.
static QRegExp anchoredPattern(const char *pattern)
{
    return QRegExp(QLatin1String("^(?:") + QLatin1String(pattern) + QLatin1Char(')'),
                   Qt::CaseSensitive, QRegExp::RegExp);
}

// Length of the longest match beginning exactly at position, or 0.
static int matchLengthAt(QRegExp &pattern, const QString &text, int position)
{
    if (pattern.indexIn(text, position, QRegExp::CaretAtOffset) != position)
        return 0;
    return pattern.matchedLength();
}

// End of the first commentEnd match in the line, or -1. A plain QRegExp
// search retries the leading [^-]* from every index, which is quadratic on a
// long line inside a comment. A match holds no "--" before its final "->",
// so every match beginning between k and the first "--" after k ends where
// the one tried at k does; after a failed try only the index after that
// "--" is worth trying, and the line is read about once. When the comment
// text holds "--" the match begins after 0; the comment still runs up to
// the match's end.
static int commentEndIn(const QString &text)
{
    static QRegExp commentEndAt = anchoredPattern(commentEnd);

    int start = 0;
    while (start < text.length()) {
        const int n = matchLengthAt(commentEndAt, text, start);
        if (n > 0)
            return start + n;
        const int dashes = text.indexOf(QLatin1String("--"), start);
        if (dashes < 0)
            return -1;
        start = dashes + 1;
    }
    return -1;
}

XmlHighlighter::XmlHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent), parseState(OutsideMarkup)
{
    setupFormats();
}

XmlHighlighter::~XmlHighlighter()
{
}

void XmlHighlighter::setupFormats()
{
    markupFormat.setForeground(QBrush(markupColor));
    elementNameFormat.setForeground(QBrush(elementNameColor));
    commentFormat.setForeground(QBrush(commentColor));
    attributeNameFormat.setForeground(QBrush(attributeNameColor));
    attributeValueFormat.setForeground(QBrush(attributeValueColor));
    nestedBracketFormat.setForeground(QBrush(nestedBracketColor));
    otherFormat.setForeground(QBrush(otherColor));
}

void XmlHighlighter::highlightBlock(const QString &text)
{
    static QRegExp fullCommentAt = anchoredPattern(fullComment);
    static QRegExp commentStartAt = anchoredPattern(commentStart);
    static QRegExp quotedValueAt = anchoredPattern(quotedValue);

    const int previous = previousBlockState();
    const int length = text.length();
    parseState = previous == InTag ? InsideTag : OutsideMarkup;
    int depth = 0;
    int i = 0;

    if (previous == InComment) {
        const int end = commentEndIn(text);
        if (end < 0) {
            setFormat(0, length, commentFormat);
            setCurrentBlockState(InComment);
            return;
        }
        setFormat(0, end - 3, commentFormat);
        setFormat(end - 3, 3, markupFormat);
        i = end;
    }

    while (i < length) {
        switch (text.at(i).unicode()) {
        case '<':
            if (depth == 0) {
                setFormat(i, 1, markupFormat);
                parseState = AfterTagOpen;
            } else {
                setFormat(i, 1, nestedBracketFormat);
            }
            ++depth;
            break;
        case '>':
            setFormat(i, 1, depth == 1 ? markupFormat : nestedBracketFormat);
            parseState = OutsideMarkup;
            --depth;
            break;
        case '/':
            if (parseState == AfterTagOpen || parseState == InsideTag) {
                setFormat(i, 1, markupFormat);
                if (parseState == AfterTagOpen)
                    parseState = AfterEndTagOpen;
            } else {
                highlightToken(i, text);
            }
            break;
        case '=':
            if (parseState == AfterAttributeName) {
                setFormat(i, 1, otherFormat);
                parseState = AfterEquals;
            } else {
                highlightToken(i, text);
            }
            break;
        case '"':
        case '\'': {
            const int n = parseState == AfterEquals ? matchLengthAt(quotedValueAt, text, i) : 0;
            if (n > 0) {
                setFormat(i, 1, otherFormat);
                setFormat(i + 1, n - 2, attributeValueFormat);
                setFormat(i + n - 1, 1, otherFormat);
                parseState = InsideTag;
                i += n;
                continue;
            }
            highlightToken(i, text);
            break;
        }
        case '!':
            if (parseState == AfterTagOpen) {
                const int n = matchLengthAt(fullCommentAt, text, i - 1);
                if (n > 0) {
                    setFormat(i - 1, 4, markupFormat);
                    setFormat(i + 3, n - 7, commentFormat);
                    setFormat(i + n - 4, 3, markupFormat);
                    parseState = OutsideMarkup;
                    --depth;
                    i += n - 1;
                    continue;
                }
                if (matchLengthAt(commentStartAt, text, i - 1) > 0) {
                    setFormat(i, 3, markupFormat);
                    setFormat(i + 3, length - i - 3, commentFormat);
                    setCurrentBlockState(InComment);
                    return;
                }
            }
            highlightToken(i, text);
            break;
        default: {
            const int n = highlightToken(i, text);
            if (n > 0) {
                i += n;
                continue;
            }
            break;
        }
        }
        ++i;
    }

    if (parseState == InsideTag)
        setCurrentBlockState(InTag);
}

int XmlHighlighter::highlightToken(int position, const QString &text)
{
    static QRegExp nameAt = anchoredPattern(xmlName);

    if (parseState == AfterTagOpen || parseState == AfterEndTagOpen || parseState == InsideTag) {
        const int n = matchLengthAt(nameAt, text, position);
        if (n > 0) {
            if (parseState == InsideTag) {
                setFormat(position, n, attributeNameFormat);
                parseState = AfterAttributeName;
            } else {
                setFormat(position, n, elementNameFormat);
                parseState = InsideTag;
            }
            return n;
        }
    }
    setFormat(position, 1, otherFormat);
    return 0;
}
