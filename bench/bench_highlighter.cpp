// Colouring speed of XmlHighlighter on a ~5 MB document, once written on one
// line and once split into lines, against a highlighter that gives every
// character one fixed format (what the toolkit's own machinery costs).
// A third form puts the one line inside a comment left open on the line
// before, where each line is searched for the comment's end.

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

// One document with its highlighter; keeps the fastest colouring pass.
struct Subject
{
    QTextDocument document;
    QSyntaxHighlighter *highlighter = nullptr;
    double best = 1e30;

    void colour()
    {
        QElapsedTimer timer;
        timer.start();
        highlighter->rehighlight();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    const QStringList lines = documentLines(5 * 1000 * 1000);
    const QString multiLine = lines.join(QLatin1Char('\n'));
    const QString oneLine = lines.join(QLatin1Char(' '));
    const double megabytes = multiLine.toUtf8().size() / 1e6;
    const int rounds = 5;

    Subject xmlOne, xmlMulti, xmlComment, baseOne, baseMulti;
    xmlOne.document.setPlainText(oneLine);
    xmlOne.highlighter = new XmlHighlighter(&xmlOne.document);
    xmlMulti.document.setPlainText(multiLine);
    xmlMulti.highlighter = new XmlHighlighter(&xmlMulti.document);
    const QString inComment = QLatin1String("<!--\n")
            + QString(oneLine).replace(QLatin1String("--"), QLatin1String("-"));
    const double commentMegabytes = inComment.toUtf8().size() / 1e6;
    xmlComment.document.setPlainText(inComment);
    xmlComment.highlighter = new XmlHighlighter(&xmlComment.document);
    baseOne.document.setPlainText(oneLine);
    baseOne.highlighter = new FixedFormatHighlighter(&baseOne.document);
    baseMulti.document.setPlainText(multiLine);
    baseMulti.highlighter = new FixedFormatHighlighter(&baseMulti.document);

    // Interleaved, so that a busy machine slows all of them alike.
    for (int round = 0; round < rounds; ++round) {
        xmlOne.colour();
        xmlMulti.colour();
        xmlComment.colour();
        baseOne.colour();
        baseMulti.colour();
    }

    std::printf("document: %.2f MB, %d lines (fastest of %d passes each)\n",
                megabytes, lines.size(), rounds);
    std::printf("XmlHighlighter, one line:    %8.3f s  %7.1f MB/s\n", xmlOne.best, megabytes / xmlOne.best);
    std::printf("XmlHighlighter, multi-line:  %8.3f s  %7.1f MB/s\n", xmlMulti.best, megabytes / xmlMulti.best);
    std::printf("XmlHighlighter, in comment:  %8.3f s  %7.1f MB/s\n", xmlComment.best, commentMegabytes / xmlComment.best);
    std::printf("baseline, one line:          %8.3f s  %7.1f MB/s\n", baseOne.best, megabytes / baseOne.best);
    std::printf("baseline, multi-line:        %8.3f s  %7.1f MB/s\n", baseMulti.best, megabytes / baseMulti.best);
    std::printf("one line / multi-line time (XmlHighlighter): %.2f  (target <= 1.5)\n", xmlOne.best / xmlMulti.best);
    std::printf("in comment / multi-line time per byte (XmlHighlighter): %.2f\n",
                (xmlComment.best / commentMegabytes) / (xmlMulti.best / megabytes));
    std::printf("XmlHighlighter / baseline time (multi-line): %.2f  (target <= 3.0)\n", xmlMulti.best / baseMulti.best);
    std::printf("XmlHighlighter / baseline time (one line):   %.2f\n", xmlOne.best / baseOne.best);
    return 0;
}
