#ifndef SELFCONTAINEDTEXTDOCUMENT_H
#define SELFCONTAINEDTEXTDOCUMENT_H

#include <QTextDocument>

// A text document that shows only what it holds: the pictures and style
// sheets its HTML names are never loaded, neither from files nor from
// data: URLs, so the text cannot decide which files the program reads.
class SelfContainedTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    // Longer HTML is not rendered: it is shown as plain text, in lines of
    // at most PlainLineLength characters.
    static const int MaximumHtmlLength = 100000;
    static const int PlainLineLength = 1000;

    explicit SelfContainedTextDocument(QObject *parent = nullptr);

    // Keeps the lengths that HTML gives without a limit within what the
    // toolkit's layout can handle; to be called before the text is laid out.
    void boundLengths();

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

#endif // SELFCONTAINEDTEXTDOCUMENT_H
