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
