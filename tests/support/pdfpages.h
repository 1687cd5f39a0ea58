#ifndef PDFPAGES_H
#define PDFPAGES_H

// Reading PDF files back with poppler-utils: pages, their texts and pictures.

#include <QColor>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace PdfPages {

// Path of a poppler tool, or an empty string (the caller fails with a hint).
inline QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

inline QString missingTools()
{
    QStringList missing;
    for (const QString &name : {QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"),
                                QStringLiteral("pdftoppm")}) {
        if (tool(name).isEmpty())
            missing << name;
    }
    if (missing.isEmpty())
        return QString();
    return missing.join(QLatin1String(", "))
        + QStringLiteral(" not found on PATH; install the Debian package poppler-utils");
}

inline QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(tool(program), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// Number of pages that pdfinfo reports, -1 when the file is no readable PDF.
inline int pageCount(const QString &pdf)
{
    const QByteArray info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QByteArray &line : info.split('\n')) {
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The text of every page, trimmed; a blank page gives an empty string.
// With topPoints > 0 only the text within that many points from the top of
// each page counts: the pages are cut from one long layout by clipping, and
// pdftotext also reads the clipped-away start of the next page.
inline QStringList pageTexts(const QString &pdf, int topPoints = 0)
{
    QStringList arguments;
    if (topPoints > 0) {
        arguments << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y") << QStringLiteral("0")
                  << QStringLiteral("-W") << QStringLiteral("10000")
                  << QStringLiteral("-H") << QString::number(topPoints);
    }
    arguments << pdf << QStringLiteral("-");
    const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), arguments));
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // pdftotext ends the last page with a form feed too
    for (QString &page : pages)
        page = page.trimmed();
    return pages;
}

// One page rendered without antialiasing, so glyphs keep their exact colour.
inline QImage renderPage(const QString &pdf, int page, const QString &prefix)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"),
                                     QStringLiteral("-aa"), QStringLiteral("no"),
                                     QStringLiteral("-aaVector"), QStringLiteral("no"),
                                     QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"),
                                     pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Pixels within a small distance of the colour (tolerates smoothing).
inline int countColour(const QImage &image, const QColor &colour, int tolerance = 40)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qAbs(qRed(line[x]) - colour.red()) <= tolerance
                && qAbs(qGreen(line[x]) - colour.green()) <= tolerance
                && qAbs(qBlue(line[x]) - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace PdfPages

#endif // PDFPAGES_H
