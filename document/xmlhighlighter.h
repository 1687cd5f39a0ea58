#ifndef XMLHIGHLIGHTER_H
#define XMLHIGHLIGHTER_H

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

// Colours XML text line by line: tag brackets, element and attribute names,
// quoted attribute values and comments. Only two facts cross a line break:
// the line ends inside a comment, or inside a tag after the tag's name.
class XmlHighlighter : public QSyntaxHighlighter
{
public:
    // Where the scan stands inside markup (parseState).
    enum ParseState {
        OutsideMarkup = 0,
        AfterTagOpen = 1,       // after a "<" met at depth 0
        AfterEndTagOpen = 2,    // after "</"
        InsideTag = 3,          // after the tag's name or a complete attribute value
        AfterAttributeName = 4,
        AfterEquals = 5         // after the "=" that follows an attribute name
    };

    // What a line passes on to the next one as its block state; a line that
    // ends otherwise keeps the state it had.
    enum BlockState {
        InComment = 0,
        InTag = 1               // the line ends inside a tag, after its name
    };

    explicit XmlHighlighter(QTextDocument *parent);
    ~XmlHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    void setupFormats();
    int highlightToken(int position, const QString &text);

    QTextCharFormat markupFormat;
    QTextCharFormat elementNameFormat;
    QTextCharFormat commentFormat;
    QTextCharFormat attributeNameFormat;
    QTextCharFormat attributeValueFormat;
    QTextCharFormat nestedBracketFormat;
    QTextCharFormat otherFormat;
    int parseState;
};

#endif // XMLHIGHLIGHTER_H
