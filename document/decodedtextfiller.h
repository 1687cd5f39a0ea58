#ifndef DECODEDTEXTFILLER_H
#define DECODEDTEXTFILLER_H

#include <QObject>
#include <QString>

class QTabWidget;
class QTextEdit;

// Fills the "Decoded Text" view. HTML is rendered at once. A value too
// long to render in bounded time is shown as its plain text, uncoloured,
// in lines of a fixed length that are not wrapped (the view lays out its
// whole text, again at every width it is given); it fills the view only
// once the view's tab is made current, since a click shows "Text" first.
class DecodedTextFiller : public QObject
{
    Q_OBJECT

public:
    DecodedTextFiller(QTextEdit *view, QTabWidget *tabs);

    void setText(const QString &text);

private slots:
    void followTabs(int index);

private:
    void fillWhenShown();
    void showPlainText(const QString &text);

    QTextEdit *view;
    QTabWidget *tabs;
    // The plain text waiting for its tab; null when none waits.
    QString waiting;
};

#endif // DECODEDTEXTFILLER_H
