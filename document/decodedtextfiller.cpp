#include "decodedtextfiller.h"

#include "linepieces.h"
#include "longlinewrap.h"
#include "selfcontainedtextdocument.h"

#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTextEdit>

DecodedTextFiller::DecodedTextFiller(QTextEdit *view, QTabWidget *tabs)
    : QObject(view), view(view), tabs(tabs)
{
    connect(tabs, SIGNAL(currentChanged(int)), this, SLOT(followTabs(int)));
}

void DecodedTextFiller::setText(const QString &text)
{
    auto *decoded = static_cast<SelfContainedTextDocument *>(view->document());
    QSyntaxHighlighter *highlighter = decoded->findChild<QSyntaxHighlighter *>();
    if (text.size() > SelfContainedTextDocument::MaximumHtmlLength) {
        highlighter->setDocument(nullptr);
        view->clear();
        waiting = text;
        fillWhenShown();
        return;
    }
    waiting = QString();
    if (!highlighter->document()) {
        view->clear();
        highlighter->setDocument(decoded);
        view->setLineWrapMode(QTextEdit::WidgetWidth);
    }
    // The view's layout runs inside setHtml and never ends on lengths of
    // millions of pixels; a document without a page size is not laid out,
    // so the lengths are bounded first.
    const QSizeF pageSize = decoded->pageSize();
    decoded->setPageSize(QSizeF(0, 0));
    view->setHtml(text);
    LinePieces::mark(decoded, QVector<int>()); // none of its lines is cut
    decoded->boundLengths();
    view->setWordWrapMode(LongLineWrap::forDocument(decoded));
    decoded->setPageSize(pageSize);
}

// The tabs are emptied at every click: a text still waiting then belongs
// to a node no longer shown.
void DecodedTextFiller::followTabs(int index)
{
    if (index < 0)
        waiting = QString();
    else
        fillWhenShown();
}

void DecodedTextFiller::fillWhenShown()
{
    if (waiting.isNull() || !tabs->currentWidget() || !tabs->currentWidget()->isAncestorOf(view))
        return;
    showPlainText(waiting);
    waiting = QString();
}

void DecodedTextFiller::showPlainText(const QString &text)
{
    view->setLineWrapMode(QTextEdit::NoWrap);
    view->setWordWrapMode(QTextOption::NoWrap);
    QVector<int> continuations;
    view->setPlainText(LinePieces::cut(text, &continuations, SelfContainedTextDocument::PlainLineLength));
    LinePieces::mark(view->document(), continuations);
}
