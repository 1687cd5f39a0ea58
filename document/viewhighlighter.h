#ifndef VIEWHIGHLIGHTER_H
#define VIEWHIGHLIGHTER_H

#include <QObject>
#include <QPointer>
#include <QTextDocument>

class QPlainTextEdit;
class QTextBlock;
class XmlHighlighter;

// Colours the lines of a plain text view with an XmlHighlighter just before
// they are first painted, instead of the whole text up front. A line's
// colours depend on the block state of the line above it, so the states of
// the lines above are worked out first, without keeping their formats.
class ViewHighlighter : public QObject
{
    Q_OBJECT

public:
    explicit ViewHighlighter(QPlainTextEdit *view);

    XmlHighlighter *highlighter() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void forgetStates(int position, int charsRemoved, int charsAdded);

private:
    void followDocument();
    void colourShownLines();
    bool findStatesAbove(const QTextBlock &block);
    void scan(const QTextBlock &first, const QTextBlock &last, bool colour);

    QPlainTextEdit *view;
    // The view's document, whose block states are known.
    QPointer<QTextDocument> document;
    // The lines being scanned, after one empty line that carries the state
    // of the line above them; empty between scans.
    QTextDocument lines;
    XmlHighlighter *xmlHighlighter;
    // The lines above this block number have their block states.
    int statesKnown;
};

#endif // VIEWHIGHLIGHTER_H
