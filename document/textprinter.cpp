#include "textprinter.h"

#include "pendingfile.h"
#include "slicedlayout.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSyntaxHighlighter>
#include <QTextDocument>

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

// The file that writing to the name writes to: symbolic links are followed,
// as QSaveFile follows them, so that the link stays.
QString linkTarget(const QString &fileName)
{
    QFileInfo info(fileName);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? fileName : info.filePath();
}

// Shows the busy cursor while it lives, as reading a document does.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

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
    , highlighter(nullptr)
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

    // No highlighter: the preview shows the text uncoloured.
    workDocument = document;
    dialog->exec();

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

    workDocument = document;
    this->highlighter = highlighter;
    const bool written = writePdf(fileName);
    workDocument = nullptr;
    this->highlighter = nullptr;
    printer->setOutputFileName(fileName);
    if (!written)
        warnCannotWrite(parentWidget, caption, fileName);
}

// The pages go to a file beside the target, which takes the target's place
// only once it is complete: a full disk, a cancel or a killed program leaves
// neither a truncated PDF nor a damaged old one. A folder, FIFO or device
// is no PDF file and is left alone.
bool TextPrinter::writePdf(const QString &fileName)
{
    const BusyCursor busy;
    const QFileInfo target(linkTarget(fileName));
    if (target.exists() && !target.isFile())
        return false;
    PendingFile pages(target.filePath());
    if (!pages.open(target.exists() ? target.permissions()
                                    : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return false;

    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pages.path());
    print(printer);

    // The printer does not notice every failed write; the file shows them.
    const QPrinter::PrinterState state = printer->printerState();
    return state != QPrinter::Error && state != QPrinter::Aborted && isCompletePdf(pages.path())
            && pages.place();
}

void TextPrinter::print(QPrinter *printer)
{
    if (!printer || !workDocument)
        return;
    const BusyCursor busy;

    SlicedLayout layout(workDocument, printer, bodyArea(printer).size(), highlighter);

    // Where the printing system makes the copies itself, draw each page once.
    const int copies = printer->supportsMultipleCopies() ? 1 : printer->copyCount();
    int runs = 1;
    int pageCopies = 1;
    if (printer->collateCopies())
        pageCopies = copies;
    else
        runs = copies;

    // Every page, in order, needs no page count up front: the slices are
    // laid out as the pages are drawn. Last page up to 0 stands for that.
    int first = printer->fromPage();
    int last = printer->toPage();
    if (first == 0 && last == 0)
        first = 1;
    int step = 1;
    if (printer->pageOrder() == QPrinter::LastPageFirst) {
        if (last == 0)
            last = layout.pageCount();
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
                int pageInSlice = 0;
                // A page past the end is left blank.
                if (QTextDocument *slice = layout.slice(page, &pageInSlice))
                    drawPage(&painter, slice, pageInSlice);
                if (copy < pageCopies - 1)
                    printer->newPage();
            }
            if (page == last || (last == 0 && !layout.hasPage(page + 1)))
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
    // The layout steps from page to page by the page height in its fixed
    // point; a page's lines lie wholly inside such a step. The lines are
    // placed, not the painter moved: a PDF then needs no transformation for
    // each run of text.
    const qreal height = SlicedLayout::layoutPageHeight(document);
    painter->setClipRect(QRectF(body.left(), body.top(), body.width(), height));
    SlicedLayout::drawPage(painter, document, page, body.topLeft());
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
