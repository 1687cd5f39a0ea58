#include "viewhighlighter.h"

#include "xmlhighlighter.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

// Lines scanned at once when only their states are wanted.
static const int StatesBatch = 4096;
// Characters whose states one paint works out: past them the shown lines
// wait, uncoloured, for the next paint, and the view answers meanwhile.
static const int StatesPerPaint = 2000000;

ViewHighlighter::ViewHighlighter(QPlainTextEdit *view)
    : QObject(view), view(view), statesKnown(0)
{
    lines.setUndoRedoEnabled(false);
    // The highlighter sits on a document without a layout, which never reports
    // its changes: it colours only when told to, and only the lines handed
    // to it.
    xmlHighlighter = new XmlHighlighter(&lines);

    followDocument();
    view->viewport()->installEventFilter(this);
}

// The view may be given another document; the states known belong to the
// one they were worked out for.
void ViewHighlighter::followDocument()
{
    if (view->document() == document)
        return;
    document = view->document();
    connect(document, SIGNAL(contentsChange(int,int,int)),
            this, SLOT(forgetStates(int,int,int)));
    statesKnown = 0;
}

XmlHighlighter *ViewHighlighter::highlighter() const
{
    return xmlHighlighter;
}

bool ViewHighlighter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        colourShownLines();
    return QObject::eventFilter(watched, event);
}

void ViewHighlighter::forgetStates(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    Q_UNUSED(charsAdded);
    statesKnown = qMin(statesKnown, view->document()->findBlock(position).blockNumber());
}

// A line is coloured when it has formats: the highlighter gives one to every
// character. An empty line has nothing to colour once its state is known.
static bool isColoured(const QTextBlock &block, int statesKnown)
{
    if (block.blockNumber() >= statesKnown)
        return false;
    return block.length() <= 1 || !block.layout()->formats().isEmpty();
}

void ViewHighlighter::colourShownLines()
{
    followDocument();
    QTextBlock block = view->cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock last = view->cursorForPosition(QPoint(0, view->viewport()->height())).block();
    if (!block.isValid() || !last.isValid())
        return;
    while (block != last && isColoured(block, statesKnown))
        block = block.next();
    if (isColoured(block, statesKnown))
        return;
    if (!findStatesAbove(block)) {
        QTimer::singleShot(0, view->viewport(), SLOT(update()));
        return;
    }
    scan(block, last, true);
}

// False when the characters above are too many to scan in one paint.
bool ViewHighlighter::findStatesAbove(const QTextBlock &block)
{
    const int end = block.blockNumber();
    int characters = 0;
    while (statesKnown < end) {
        if (characters >= StatesPerPaint)
            return false;
        const QTextBlock first = view->document()->findBlockByNumber(statesKnown);
        QTextBlock last = first;
        characters += first.length();
        for (int lines = 1; lines < StatesBatch && last.blockNumber() + 1 < end
                            && characters < StatesPerPaint; ++lines) {
            last = last.next();
            characters += last.length();
        }
        scan(first, last, false);
    }
    return true;
}

// Runs the highlighter over the lines first to last, with the state of the
// line above first, and keeps their states; with colour, also gives their
// formats to the lines that have none yet.
void ViewHighlighter::scan(const QTextBlock &first, const QTextBlock &last, bool colour)
{
    QString text;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        text += QLatin1Char('\n');
        text += block.text();
        if (block == last)
            break;
    }
    lines.setPlainText(text);
    // The empty first line keeps the state it is given: the highlighter sets
    // no state for an empty line that follows no comment or tag.
    const QTextBlock above = first.previous();
    lines.firstBlock().setUserState(above.isValid() ? above.userState() : -1);
    xmlHighlighter->rehighlight();

    QTextBlock block = first;
    for (QTextBlock line = lines.firstBlock().next(); line.isValid(); line = line.next()) {
        block.setUserState(line.userState());
        if (colour && block.layout()->formats().isEmpty() && block.length() > 1) {
            block.layout()->setFormats(line.layout()->formats());
            view->document()->markContentsDirty(block.position(), block.length());
        }
        block = block.next();
    }
    statesKnown = qMax(statesKnown, last.blockNumber() + 1);
    lines.clear();
}
