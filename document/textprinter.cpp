#include "textprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSyntaxHighlighter>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

namespace {

// Whether the file is a whole PDF: it ends with its end-of-file marker, and
// the cross-reference table that its last lines point to is where they say.
// A write that failed on the way leaves a file short of one or the other.
bool isCompletePdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 64 || !file.seek(file.size() - 64))
        return false;
    const QByteArray tail = file.readAll().trimmed();
    const int start = tail.lastIndexOf("startxref");
    if (start < 0 || !tail.endsWith("%%EOF"))
        return false;
    const QByteArray number = tail.mid(start + 9, tail.size() - start - 9 - 5).trimmed();
    bool ok = false;
    const qint64 table = number.toLongLong(&ok);
    return ok && table > 0 && table < file.size() && file.seek(table) && file.read(4) == "xref";
}

// Puts the file in place of the target in one step; an existing target is
// replaced, never first removed.
bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

void warnCannotWrite(QWidget *parent, const QString &caption, const QString &fileName)
{
    QMessageBox::warning(parent, caption,
                         TextPrinter::tr("Cannot write %1.").arg(QDir::toNativeSeparators(fileName)));
}

} // namespace

TextPrinter::TextPrinter(QObject *parent)
    : QObject(parent)
    , parentWidget(nullptr)
    , printer(new QPrinter(QPrinter::HighResolution))
    , workDocument(nullptr)
    , marginLeft(15.0)
    , marginRight(15.0)
    , marginTop(15.0)
    , marginBottom(15.0)
{
    if (parent && parent->isWidgetType())
        parentWidget = static_cast<QWidget *>(parent);

    // The white border comes from our own margins, not the printer's.
    printer->setFullPage(true);
    printer->setPageOrientation(QPageLayout::Portrait);

    switch (QLocale::system().country()) {
    case QLocale::AnyCountry:
    case QLocale::Canada:
    case QLocale::UnitedStates:
    case QLocale::UnitedStatesMinorOutlyingIslands:
        printer->setPageSize(QPageSize(QPageSize::Letter));
        break;
    default:
        printer->setPageSize(QPageSize(QPageSize::A4));
        break;
    }
}

TextPrinter::~TextPrinter()
{
    delete printer;
}

void TextPrinter::showPreview(const QTextDocument *document, const QString &caption)
{
    if (!document)
        return;

    QPrintPreviewDialog *dialog = new QPrintPreviewDialog(printer, parentWidget);
    dialog->setWindowTitle(caption);
    connect(dialog, SIGNAL(paintRequested(QPrinter*)), this, SLOT(print(QPrinter*)));

    // The copy carries no highlighter: the preview shows the text uncoloured.
    workDocument = document->clone();
    dialog->exec();

    delete workDocument;
    workDocument = nullptr;
    delete dialog;
}

void TextPrinter::exportPdf(const QTextDocument *document, const QString &caption,
                            QSyntaxHighlighter *highlighter)
{
    if (!document)
        return;

    QString fileName = QFileDialog::getSaveFileName(parentWidget, caption, QString(),
                                                    QStringLiteral("*.pdf"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");

    // The pages go to a temporary file beside the target, which takes the
    // target's place only once it is complete: a full disk leaves neither a
    // truncated PDF nor a damaged old one.
    QTemporaryFile pages(fileName + QStringLiteral(".XXXXXX"));
    if (!pages.open()) {
        warnCannotWrite(parentWidget, caption, fileName);
        return;
    }
    pages.close();
    const QFileInfo target(fileName);
    pages.setPermissions(target.exists() ? target.permissions()
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pages.fileName());

    workDocument = document->clone();

    QTextDocument *ownDocument = nullptr;
    if (highlighter) {
        ownDocument = highlighter->document();
        highlighter->setDocument(workDocument);
        // setDocument() only schedules the colouring for the event loop, so the
        // pages would come out black. Colour now, while the copy has no layout
        // for the printer yet: once the paint device is set, every block that
        // gets coloured is laid out again, which takes minutes on large files.
        highlighter->rehighlight();
    }

    {
        // The copy is coloured already; creating its layout and changing its
        // margin would each make the highlighter colour all of it again.
        const QSignalBlocker blocker(workDocument);
        print(printer);
    }

    // The printer does not notice every failed write; the file shows them.
    const bool written = printer->printerState() != QPrinter::Error
            && isCompletePdf(pages.fileName()) && replaceFile(pages.fileName(), fileName);
    printer->setOutputFileName(fileName);

    // The copy goes first: handing the highlighter back while it still sits
    // on the copy would clear the copy's colours block by block for nothing.
    delete workDocument;
    workDocument = nullptr;
    if (highlighter)
        highlighter->setDocument(ownDocument);

    if (written)
        pages.setAutoRemove(false);
    else
        warnCannotWrite(parentWidget, caption, fileName);
}

void TextPrinter::print(QPrinter *printer)
{
    if (!printer || !workDocument)
        return;

    workDocument->setUseDesignMetrics(true);
    workDocument->documentLayout()->setPaintDevice(printer);
    workDocument->setPageSize(bodyArea(printer).size());

    QTextFrameFormat frameFormat = workDocument->rootFrame()->frameFormat();
    frameFormat.setMargin(0);
    workDocument->rootFrame()->setFrameFormat(frameFormat);

    // Where the printing system makes the copies itself, draw each page once.
    const int copies = printer->supportsMultipleCopies() ? 1 : printer->copyCount();
    int runs = 1;
    int pageCopies = 1;
    if (printer->collateCopies())
        pageCopies = copies;
    else
        runs = copies;

    int first = printer->fromPage();
    int last = printer->toPage();
    if (first == 0 && last == 0) {
        first = 1;
        last = workDocument->pageCount();
    }
    int step = 1;
    if (printer->pageOrder() == QPrinter::LastPageFirst) {
        qSwap(first, last);
        step = -1;
    }

    QPainter painter;
    if (!painter.begin(printer))
        return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);

    for (int run = 0; run < runs; ++run) {
        if (run > 0)
            printer->newPage();
        for (int page = first;; page += step) {
            for (int copy = 0; copy < pageCopies; ++copy) {
                if (printer->printerState() == QPrinter::Aborted
                    || printer->printerState() == QPrinter::Error) {
                    painter.end();
                    return;
                }
                drawPage(&painter, workDocument, page);
                if (copy < pageCopies - 1)
                    printer->newPage();
            }
            if (page == last)
                break;
            printer->newPage();
        }
    }
    painter.end();
}

void TextPrinter::drawPage(QPainter *painter, QTextDocument *document, int page)
{
    painter->save();
    const QRectF body = bodyArea(painter->device());
    painter->translate(body.left(), body.top() - (page - 1) * body.height());
    const QRectF clip(0, (page - 1) * body.height(), body.width(), body.height());
    document->drawContents(painter, clip);
    painter->restore();
}

QRectF TextPrinter::paperArea(QPaintDevice *device)
{
    QRectF paper(printer->pageLayout().fullRectPixels(printer->resolution()));
    paper.setWidth(paper.width() * device->logicalDpiX() / printer->logicalDpiX());
    paper.setHeight(paper.height() * device->logicalDpiY() / printer->logicalDpiY());
    return paper;
}

QRectF TextPrinter::bodyArea(QPaintDevice *device)
{
    QRectF body = paperArea(device);
    body.setLeft(body.left() + mmToInch(marginLeft) * device->logicalDpiX());
    body.setTop(body.top() + mmToInch(marginTop) * device->logicalDpiY());
    body.setRight(body.right() - mmToInch(marginRight) * device->logicalDpiX());
    body.setBottom(body.bottom() - mmToInch(marginBottom) * device->logicalDpiY());
    return body;
}

double TextPrinter::mmToInch(double mm)
{
    return mm * 0.039370147;
}
