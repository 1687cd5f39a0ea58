#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "editwindow.h"
#include "viewhighlighter.h"
#include "xmlhighlighter.h"

static const QString DataDir = QStringLiteral(QUILLMERE_TEST_DATA "/highlighter/");

// A long document whose colours depend on lines far above: the fixture
// repeated, a long comment around the middle, and a comment left open well
// above the end.
static QString longDocument()
{
    QFile file(DataDir + "states.xml");
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString piece = QString::fromUtf8(file.readAll());
    QString text;
    for (int i = 0; i < 120; ++i) {
        text += piece;
        if (i == 60) {
            text += QLatin1String("<!-- a long comment\n");
            for (int k = 0; k < 200; ++k)
                text += QStringLiteral("  <item n=\"%1\">inside the comment</item>\n").arg(k);
            text += QLatin1String("-->\n");
        }
    }
    text += QLatin1String("<!-- left open\n");
    for (int k = 0; k < 100; ++k)
        text += QStringLiteral("  <item n=\"%1\"/> <!-- still open\n").arg(k);
    return text;
}

static int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (qAbs(qRed(p[col]) - qRed(q[col])) > 8 || qAbs(qGreen(p[col]) - qGreen(q[col])) > 8
                    || qAbs(qBlue(p[col]) - qBlue(q[col])) > 8)
                ++count;
        }
    }
    return count;
}

class TestViewHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void looksLikeFullColouring_data();
    void looksLikeFullColouring();
    void unseenLinesStayUncoloured();
    void windowViewsColourOnDemand();
    void farLinesColouredSoonAfter();

private:
    void showBoth(const QString &text);
    void scrollBoth(int value);
    bool sameLook(const char *where);

    QWidget *container = nullptr;
    QPlainTextEdit *view = nullptr;      // coloured on demand
    QPlainTextEdit *reference = nullptr; // coloured completely up front
};

void TestViewHighlighter::init()
{
    container = new QWidget;
    QHBoxLayout *layout = new QHBoxLayout(container);
    view = new QPlainTextEdit;
    reference = new QPlainTextEdit;
    for (QPlainTextEdit *edit : { view, reference }) {
        edit->setReadOnly(true);
        edit->setFixedSize(420, 300);
        layout->addWidget(edit);
    }
    new ViewHighlighter(view);
    new XmlHighlighter(reference->document());
}

void TestViewHighlighter::cleanup()
{
    delete container;
    container = nullptr;
}

void TestViewHighlighter::showBoth(const QString &text)
{
    view->setPlainText(text);
    reference->setPlainText(text);
    container->show();
    QVERIFY(QTest::qWaitForWindowExposed(container));
}

void TestViewHighlighter::scrollBoth(int value)
{
    view->verticalScrollBar()->setValue(value);
    reference->verticalScrollBar()->setValue(value);
}

bool TestViewHighlighter::sameLook(const char *where)
{
    const QImage shown = view->viewport()->grab().toImage();
    const QImage expected = reference->viewport()->grab().toImage();
    const int differing = differingPixels(shown, expected);
    if (differing != 0) {
        shown.save(QDir::temp().filePath(QStringLiteral("viewhighlighter-%1-shown.png").arg(where)));
        expected.save(QDir::temp().filePath(QStringLiteral("viewhighlighter-%1-expected.png").arg(where)));
        qWarning("%s: %d pixels differ", where, differing);
    }
    return differing == 0;
}

void TestViewHighlighter::looksLikeFullColouring_data()
{
    QTest::addColumn<QString>("steps");
    QTest::newRow("top") << "";
    QTest::newRow("middle") << "middle";
    QTest::newRow("end") << "end";
    QTest::newRow("end, then middle") << "end middle";
    QTest::newRow("far find") << "find";
    QTest::newRow("resize in the middle") << "middle resize";
    QTest::newRow("refresh after the middle") << "middle refresh middle";
    QTest::newRow("new document after the middle") << "middle document middle";
    QTest::newRow("highlighter lent and returned") << "lend end";
}

// Every picture equals the one of a view coloured completely before it was
// shown.
void TestViewHighlighter::looksLikeFullColouring()
{
    QFETCH(QString, steps);
    const QString text = longDocument();
    QVERIFY(!text.isEmpty());
    showBoth(text);
    QVERIFY(sameLook("top"));

    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int maximum = reference->verticalScrollBar()->maximum();
        if (step == "middle") {
            scrollBoth(maximum / 2);
        } else if (step == "end") {
            scrollBoth(maximum);
        } else if (step == "find") {
            // The last item of the long comment, far below the first screen.
            for (QPlainTextEdit *edit : { view, reference })
                edit->setTextCursor(edit->document()->find(QStringLiteral("n=\"199\"")));
        } else if (step == "resize") {
            for (QPlainTextEdit *edit : { view, reference })
                edit->setFixedSize(260, 380);
        } else if (step == "refresh") {
            // New text whose states differ from the old one's everywhere below
            // its first line.
            const QString changed = QLatin1String("<!-- opened before the old text\n") + text;
            view->setPlainText(changed);
            reference->setPlainText(changed);
        } else if (step == "document") {
            // As the window's root "Text" gets one on every read.
            const QString changed = QLatin1String("<!-- opened before the old text\n") + text;
            QTextDocument *document = new QTextDocument(view);
            document->setDefaultFont(view->font());
            document->setDocumentLayout(new QPlainTextDocumentLayout(document));
            document->setPlainText(changed);
            view->setDocument(document);
            reference->setPlainText(changed);
        } else if (step == "lend") {
            // As the PDF export does: colour another document, then come back.
            XmlHighlighter *highlighter = view->findChild<ViewHighlighter *>()->highlighter();
            QTextDocument *own = highlighter->document();
            QTextDocument copy(text);
            highlighter->setDocument(&copy);
            highlighter->rehighlight();
            highlighter->setDocument(own);
            QCoreApplication::processEvents();
        }
        QVERIFY2(sameLook(qPrintable(step)), qPrintable(step));
        QCOMPARE(view->verticalScrollBar()->value(), reference->verticalScrollBar()->value());
    }
}

// Only what was shown gets formats; the lines above it get only their states.
void TestViewHighlighter::unseenLinesStayUncoloured()
{
    showBoth(longDocument());
    scrollBoth(reference->verticalScrollBar()->maximum());
    QVERIFY(sameLook("end"));

    const QTextBlock firstShown = view->cursorForPosition(QPoint(0, 0)).block();
    QVERIFY(firstShown.blockNumber() > 1000);
    QTextBlock expected = reference->document()->firstBlock();
    int colouredAbove = 0;
    for (QTextBlock block = view->document()->firstBlock(); block.isValid();
         block = block.next(), expected = expected.next()) {
        QCOMPARE(block.userState(), expected.userState());
        if (block.blockNumber() < firstShown.blockNumber() && !block.layout()->formats().isEmpty())
            ++colouredAbove;
    }
    // The first screen and nothing else above the last one.
    const int firstScreen = reference->height() / reference->fontMetrics().lineSpacing() + 1;
    QVERIFY2(colouredAbove <= firstScreen, qPrintable(QString::number(colouredAbove)));
    QVERIFY(view->document()->findBlockByNumber(firstScreen + 50).layout()->formats().isEmpty());
}

// Far down a long text, the shown lines get their colours over the next
// paints, each of which works out only part of the states above them.
void TestViewHighlighter::farLinesColouredSoonAfter()
{
    QString text = QStringLiteral("<!-- open\n");
    while (text.size() < 5000000)
        text += QStringLiteral("  <item n=\"%1\">a line of text, then more of it</item>\n").arg(text.size());
    text += QStringLiteral("-->\n<end a=\"1\"/>\n");
    showBoth(text);
    scrollBoth(reference->verticalScrollBar()->maximum());
    // Waiting paints nothing itself: the view asks for the next paints.
    const QTextBlock shown = view->document()->lastBlock().previous();
    QTRY_VERIFY(!shown.layout()->formats().isEmpty());
    QVERIFY(sameLook("far"));
    QCOMPARE(view->document()->lastBlock().previous().userState(),
             reference->document()->lastBlock().previous().userState());
}

// The window's "Source" and the root's "Text" colour what they show only.
void TestViewHighlighter::windowViewsColourOnDemand()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("long.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("  <item n=\"%1\">text</item>\n").arg(i);
    file.write(("<list>\n" + text + "</list>\n").toUtf8());
    file.close();

    EditWindow window(path);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPlainTextEdit *textEdit = window.findChild<QPlainTextEdit *>(QStringLiteral("text_edit"));
    QPlainTextEdit *source = window.findChild<QPlainTextEdit *>(QStringLiteral("source_tab"));
    QVERIFY(textEdit && source);

    // A document reports its changes to a highlighter only once it has a layout.
    QTextDocument expected;
    expected.documentLayout();
    new XmlHighlighter(&expected);
    expected.setPlainText(textEdit->toPlainText());
    QTRY_VERIFY(!textEdit->document()->firstBlock().layout()->formats().isEmpty());
    QCOMPARE(textEdit->document()->findBlockByNumber(1).layout()->formats(),
             expected.findBlockByNumber(1).layout()->formats());
    QVERIFY(textEdit->document()->lastBlock().previous().layout()->formats().isEmpty());
    QVERIFY(source->document()->firstBlock().layout()->formats().isEmpty());

    // The root's text is filled in a document apart from the view; it is set
    // up as the view sets up its own, like the document of "Source".
    QCOMPARE(textEdit->document()->defaultFont(), textEdit->font());
    QCOMPARE(source->document()->defaultFont(), textEdit->document()->defaultFont());
    QCOMPARE(source->document()->documentMargin(), textEdit->document()->documentMargin());
    QCOMPARE(source->document()->defaultTextOption().tabStopDistance(),
             textEdit->document()->defaultTextOption().tabStopDistance());

    window.setCurrentWidget(source);
    QTRY_VERIFY(!source->document()->firstBlock().layout()->formats().isEmpty());
    QVERIFY(source->document()->lastBlock().previous().layout()->formats().isEmpty());
}

QTEST_MAIN(TestViewHighlighter)
#include "test_viewhighlighter.moc"
