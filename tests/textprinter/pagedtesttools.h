#ifndef PAGEDTESTTOOLS_H
#define PAGEDTESTTOOLS_H

// Helpers shared by the paged-output and document-command tests: reading
// PDF files back with poppler-utils and answering modal dialogs from timers.

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace PagedTestTools {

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

// Answers modal dialogs in the order they are expected. Each handler names
// the class its dialog must inherit; a modal widget that nobody expects is
// recorded and rejected so that no test ever waits for a person.
class ModalDriver
{
public:
    using Handler = std::function<void(QWidget *)>;

    ModalDriver()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this]() { poll(); });
        timer.start();
    }

    void expect(const char *className, Handler handler)
    {
        expected.append(Expected{className, handler});
    }

    bool allAnswered() const { return expected.isEmpty(); }
    QStringList unexpected;

private:
    struct Expected
    {
        const char *className;
        Handler handler;
    };

    void poll()
    {
        QWidget *widget = QApplication::activeModalWidget();
        if (!widget || widget == busy)
            return;
        if (!expected.isEmpty() && widget->inherits(expected.first().className)) {
            // The handler runs outside this timer's slot: a timer does not
            // fire again while its slot runs, so a dialog that the handler
            // opens in turn (an overwrite question) would never be seen.
            const Handler handler = expected.takeFirst().handler;
            busy = widget;
            QPointer<QWidget> target = widget;
            QTimer::singleShot(0, [target, handler]() {
                if (target)
                    handler(target);
            });
            return;
        }
        unexpected << QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()),
                                                      widget->windowTitle());
        if (QDialog *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
        else
            widget->close();
    }

    QTimer timer;
    QList<Expected> expected;
    QPointer<QWidget> busy;
};

// Types the path into a file dialog's name field and accepts it.
inline ModalDriver::Handler chooseFile(const QString &path, QString *title = nullptr,
                                       QStringList *filters = nullptr)
{
    return [=](QWidget *widget) {
        QFileDialog *dialog = static_cast<QFileDialog *>(widget);
        if (title)
            *title = dialog->windowTitle();
        if (filters)
            *filters = dialog->nameFilters();
        // selectFile() leaves a focused name field alone.
        if (QLineEdit *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept() is protected
    };
}

} // namespace PagedTestTools

#endif // PAGEDTESTTOOLS_H
