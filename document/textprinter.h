#ifndef TEXTPRINTER_H
#define TEXTPRINTER_H

#include <QObject>
#include <QRectF>

class QPaintDevice;
class QPainter;
class QPrinter;
class QSyntaxHighlighter;
class QTextDocument;
class QWidget;

class TextPrinter : public QObject
{
    Q_OBJECT

public:
    explicit TextPrinter(QObject *parent = nullptr);
    ~TextPrinter() override;

    void showPreview(const QTextDocument *document, const QString &caption);
    void exportPdf(const QTextDocument *document, const QString &caption,
                   QSyntaxHighlighter *highlighter);

private slots:
    void print(QPrinter *printer);

private:
    void drawPage(QPainter *painter, QTextDocument *document, int page);
    QRectF paperArea(QPaintDevice *device);
    QRectF bodyArea(QPaintDevice *device);
    double mmToInch(double mm);

    bool writePdf(const QString &target);

    QWidget *parentWidget;
    QPrinter *printer;
    // The document being previewed or exported. Its pages are laid out from
    // copies of it, one slice of pages at a time.
    const QTextDocument *workDocument;
    // What colours the exported pages; null for the preview.
    QSyntaxHighlighter *highlighter;
    double marginLeft;
    double marginRight;
    double marginTop;
    double marginBottom;

    friend class TestTextPrinter;
};

#endif // TEXTPRINTER_H
