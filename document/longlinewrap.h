#ifndef LONGLINEWRAP_H
#define LONGLINEWRAP_H

#include <QString>
#include <QTextOption>

class QTextDocument;

// Chooses how a text view wraps a text. The toolkit wraps at word
// boundaries, else anywhere, by scanning for every screen line up to the
// next break opportunity before falling back: a line with long runs that
// have none costs the square of their length (600,000 letters in one
// element froze the window for minutes). Such text is wrapped anywhere,
// which gives those runs the same screen lines in linear time; every other
// text keeps the usual word wrap.
class LongLineWrap
{
public:
    // A line whose runs without a break opportunity are this long in all
    // (as the root of the sum of their squares) still lays out at once.
    static const int SafeRunLength = 20000;

    static QTextOption::WrapMode forText(const QString &text);
    static QTextOption::WrapMode forDocument(const QTextDocument *document);

private:
    static bool isCostly(const QString &line);
};

#endif // LONGLINEWRAP_H
