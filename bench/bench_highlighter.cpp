// Colouring speed of XmlHighlighter on a ~5 MB document, once written on one
// line and once split into lines, against a highlighter that gives every
// character one fixed format (what the toolkit's own machinery costs).

#include <QApplication>
#include <QElapsedTimer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

#include "xmlhighlighter.h"

class FixedFormatHighlighter : public QSyntaxHighlighter
{
public:
    explicit FixedFormatHighlighter(QTextDocument *parent)
        : QSyntaxHighlighter(parent)
    {
        format.setForeground(QBrush(QColor(0, 0, 0)));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        setFormat(0, text.length(), format);
    }

private:
    QTextCharFormat format;
};

// Lines of a typical document: nested elements, attributes in both quote
// kinds, text content, empty elements and comments.
static QStringList documentLines(int targetBytes)
{
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
          << QStringLiteral("<catalog xmlns:q=\"urn:quillmere\" version='2'>");
    int bytes = 0;
    for (int n = 0; bytes < targetBytes; ++n) {
        const QString id = QString::number(n);
        const QStringList record = {
            QStringLiteral("  <!-- record %1 -->").arg(id),
            QStringLiteral("  <book id=\"bk%1\" lang='en' q:state=\"available\">").arg(id),
            QStringLiteral("    <title>Notes on river crossings, volume %1</title>").arg(id),
            QStringLiteral("    <author role='editor' sort=\"Harrow, Ida\">Ida Harrow</author>"),
            QStringLiteral("    <price currency=\"EUR\">%1.95</price>").arg(n % 90 + 10),
            QStringLiteral("    <shelf row='%1' column=\"%2\"/>").arg(n % 12).arg(n % 7),
            QStringLiteral("    <summary>A survey of fords &amp; ferries, with maps and tables.</summary>"),
            QStringLiteral("  </book>")
        };
        for (const QString &line : record) {
            lines << line;
            bytes += line.length() + 1;
        }
    }
    lines << QStringLiteral("</catalog>");
    return lines;
}

// Best of several colouring passes over an already filled document.
template <class Highlighter>
static double colouringSeconds(const QString &text, int rounds)
{
    QTextDocument document;
    document.setPlainText(text);
    Highlighter *highlighter = new Highlighter(&document);
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        highlighter->rehighlight();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    const QStringList lines = documentLines(5 * 1000 * 1000);
    const QString multiLine = lines.join(QLatin1Char('\n'));
    const QString oneLine = lines.join(QLatin1Char(' '));
    const double megabytes = multiLine.toUtf8().size() / 1e6;
    const int rounds = 3;

    const double xmlOne = colouringSeconds<XmlHighlighter>(oneLine, rounds);
    const double xmlMulti = colouringSeconds<XmlHighlighter>(multiLine, rounds);
    const double baseOne = colouringSeconds<FixedFormatHighlighter>(oneLine, rounds);
    const double baseMulti = colouringSeconds<FixedFormatHighlighter>(multiLine, rounds);

    std::printf("document: %.2f MB, %d lines (best of %d passes each)\n",
                megabytes, lines.size(), rounds);
    std::printf("XmlHighlighter, one line:    %8.3f s  %7.1f MB/s\n", xmlOne, megabytes / xmlOne);
    std::printf("XmlHighlighter, multi-line:  %8.3f s  %7.1f MB/s\n", xmlMulti, megabytes / xmlMulti);
    std::printf("baseline, one line:          %8.3f s  %7.1f MB/s\n", baseOne, megabytes / baseOne);
    std::printf("baseline, multi-line:        %8.3f s  %7.1f MB/s\n", baseMulti, megabytes / baseMulti);
    std::printf("one line / multi-line time (XmlHighlighter): %.2f  (target <= 1.5)\n", xmlOne / xmlMulti);
    std::printf("XmlHighlighter / baseline time (multi-line): %.2f  (target <= 3.0)\n", xmlMulti / baseMulti);
    std::printf("XmlHighlighter / baseline time (one line):   %.2f\n", xmlOne / baseOne);
    return 0;
}
