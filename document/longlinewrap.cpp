/*
 * Chooses a wrap mode for plain text or a document by checking each line longer than
 * SafeRunLength. Each such line is split at its line-break opportunities, and the squares of the
 * runs between them are summed. Once that sum passes SafeRunLength squared, the text gets
 * WrapAnywhere; otherwise it keeps the usual word wrap.
 */
#include "longlinewrap.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

static const QTextOption::WrapMode UsualWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;

QTextOption::WrapMode LongLineWrap::forText(const QString &text)
{
    // Only a line longer than the bound can hold runs that cost more.
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end - start > SafeRunLength && isCostly(text.mid(start, end - start)))
            return QTextOption::WrapAnywhere;
        // Stepping past the newline means a trailing newline simply ends the loop, since start
        // then equals the size.
        start = end + 1;
    }
    return UsualWrap;
}

QTextOption::WrapMode LongLineWrap::forDocument(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.length() > SafeRunLength && isCostly(block.text()))
            return QTextOption::WrapAnywhere;
    }
    return UsualWrap;
}

bool LongLineWrap::isCostly(const QString &line)
{
    // The bound is 20000 × 20000 = 400,000,000, so one unbroken run of 20,001 letters costs
    // 400,040,001 and already exceeds it.
    const qint64 bound = qint64(SafeRunLength) * SafeRunLength;
    qint64 cost = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    int previous = 0;
    for (int next = breaks.toNextBoundary(); next >= 0; next = breaks.toNextBoundary()) {
        const qint64 run = next - previous;
        cost += run * run;
        if (cost > bound)
            return true;
        previous = next;
    }
    return false;
}
