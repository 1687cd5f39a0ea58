#include "xmlhighlighter.h"

XmlHighlighter::XmlHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent), parseState(0)
{
    setupFormats();
}

XmlHighlighter::~XmlHighlighter()
{
}

void XmlHighlighter::setupFormats()
{
}

void XmlHighlighter::highlightBlock(const QString &text)
{
    Q_UNUSED(text);
}

int XmlHighlighter::highlightToken(int position, const QString &text)
{
    Q_UNUSED(position);
    Q_UNUSED(text);
    return 0;
}
