#include "editwindow.h"
#include "xmlelement.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <memory>

namespace {

const QString DataDir = QStringLiteral(QUILLMERE_TEST_DATA "/documentwindow/");

QByteArray chain(int depth, bool lineBreaks = true)
{
    QByteArray open = lineBreaks ? "<e>\n" : "<e>";
    return open.repeated(depth) + QByteArray("</e>").repeated(depth) + "\n";
}

QString chainDump(int depth)
{
    return QString("e(").repeated(depth - 1) + "e" + QString(")").repeated(depth - 1);
}

XMLElement *nodeOf(QTreeWidgetItem *item)
{
    return static_cast<XMLElement *>(item->data(0, Qt::UserRole).value<void *>());
}

// name{entries}(child elements). Entries are listed sorted, because their
// order is the attribute collection's hash order; the image entry must be
// the last entry, and every entry must come before the element rows.
QString dump(QTreeWidgetItem *item)
{
    QStringList entries;
    QStringList elements;
    bool image = false;
    bool misplaced = false;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *row = item->child(i);
        XMLElement *node = nodeOf(row);
        if (node->isElement) {
            elements << dump(row);
        } else {
            if (!elements.isEmpty() || image)
                misplaced = true;
            if (node->isImage)
                image = true;
            else
                entries << row->text(0) + "=" + row->text(1);
        }
        if (row->text(0) != node->name || row->text(1) != node->value)
            misplaced = true;
    }
    entries.sort();
    if (image)
        entries << "CDATA";
    QString text = item->text(0);
    if (!entries.isEmpty())
        text += "{" + entries.join(",") + "}";
    if (!elements.isEmpty())
        text += "(" + elements.join(",") + ")";
    if (misplaced)
        text += "!";
    return text;
}

QStringList tableRows(QTableWidget *table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text() + "=" + table->item(r, 1)->text();
    return rows;
}

QStringList tabTexts(QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// A mouse click on the row, as the user would do it.
void clickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item);
    QRect rect = tree->visualItemRect(item);
    QVERIFY(tree->viewport()->rect().contains(rect.center()));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

QTreeWidgetItem *rowAt(QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *item = tree->topLevelItem(0);
    for (const QString &name : path.split('/', Qt::SkipEmptyParts)) {
        QTreeWidgetItem *parent = item;
        item = nullptr;
        for (int i = 0; parent && !item && i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == name)
                item = parent->child(i);
        }
    }
    return item;
}

long residentKilobytes()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

class TestDocumentWindow : public QObject
{
    Q_OBJECT

private slots:
    void views_data();
    void views();
    void attributeSortFollowsHeader();
    void hideButton();
    void form();
    void formGeometry();
    void preview();
    void refreshDoesNotGrowMemory();

private:
    QTemporaryDir tempDir;
};

void TestDocumentWindow::views_data()
{
    QTest::addColumn<QString>("file");      // fixture name, or generated content below
    QTest::addColumn<QByteArray>("generated");
    QTest::addColumn<QString>("click");     // row names below the top row, "" = none
    QTest::addColumn<QString>("refresh");   // "", "delete" or "rewrite"
    QTest::addColumn<QByteArray>("rewrite");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("text");      // text_edit; "~" prefix: contains
    QTest::addColumn<QString>("decoded");   // checked when not null
    QTest::addColumn<QSize>("image");       // checked when valid
    QTest::addColumn<QString>("source");    // contained in "Source" and "Preview"

    const QStringList formTabs = { "Text", "Decoded Text", "Image" };
    const QStringList text = { "Text" };
    const QStringList attribute = { "Text", "Decoded Text" };
    const QString catalogTree = "catalog{owner=Tolvastra,version=2}"
                                "(book{id=b1,note=<b>bold</b>}(title),book{id=b2})";
    const QStringList bookTable = { "note=<b>bold</b>", "id=b1" };

    QTest::newRow("catalog, first read")
        << "catalog.xml" << QByteArray() << "" << "" << QByteArray()
        << "catalog.xml" << catalogTree << "/catalog"
        << QStringList { "version=2", "owner=Tolvastra" } << text
        << "~<title>Grüße aus Köln</title>" << QString() << QSize()
        << "<title>Grüße aus Köln</title>";
    QTest::newRow("catalog, element clicked")
        << "catalog.xml" << QByteArray() << "book" << "" << QByteArray()
        << "catalog.xml" << catalogTree << "/catalog/book"
        << bookTable << text
        << "~    <book " << QString() << QSize() << "";
    QTest::newRow("catalog, escaped HTML attribute clicked")
        << "catalog.xml" << QByteArray() << "book/note" << "" << QByteArray()
        << "catalog.xml" << catalogTree << "/catalog/book/note"
        << QStringList() << attribute
        << "<b>bold</b>" << "bold" << QSize() << "";
    QTest::newRow("catalog, deepest element clicked")
        << "catalog.xml" << QByteArray() << "book/title" << "" << QByteArray()
        << "catalog.xml" << catalogTree << "/catalog/book/title"
        << QStringList() << text
        << "    <title>Grüße aus Köln</title>\n" << QString() << QSize() << "";
    QTest::newRow("CDATA image entry, element")
        << "image.xml" << QByteArray() << "picture" << "" << QByteArray()
        << "image.xml" << "pictures(picture{kind=png,size=small,CDATA})" << "/pictures/picture"
        << QStringList { "size=small", "kind=png", "CDATA=" } << text
        << "" << QString() << QSize() << "<![CDATA[";
    QTest::newRow("CDATA image entry, image")
        << "image.xml" << QByteArray() << "picture/CDATA" << "" << QByteArray()
        << "image.xml" << "pictures(picture{kind=png,size=small,CDATA})"
        << "/pictures/picture/CDATA"
        << QStringList() << QStringList { "Image" }
        << QString() << QString() << QSize(20, 12) << "";
    QTest::newRow("comment before CDATA")
        << "comment-before-cdata.xml" << QByteArray() << "picture" << "" << QByteArray()
        << "comment-before-cdata.xml" << "pictures(picture)" << "/pictures/picture"
        << QStringList() << text
        << "~<!-- not an image --><![CDATA[iVBORw0KGgo" << QString() << QSize() << "";
    QTest::newRow("namespaces")
        << "namespaces.xml" << QByteArray() << "q:item/q:kind" << "" << QByteArray()
        << "namespaces.xml" << "q:root{xmlns:q=urn:quillmere:test}(q:item{q:kind=x})"
        << "/q:root/q:item/q:kind"
        << QStringList() << attribute
        << "x" << "x" << QSize() << "";
    QTest::newRow("entity in attribute")
        << "entity-attribute.xml" << QByteArray() << "test" << "" << QByteArray()
        << "entity-attribute.xml" << "root{test=a < b & c}" << "/root/test"
        << QStringList() << attribute
        << "a < b & c" << QString() << QSize() << "a &lt; b &amp; c";
    QTest::newRow("attributes b, a, c")
        << "attribute-order.xml" << QByteArray() << "" << "" << QByteArray()
        << "attribute-order.xml" << "root{a=first,b=second,c=third}" << "/root"
        << QStringList { "c=third", "b=second", "a=first" } << text
        << "~    <root " << QString() << QSize() << "";
    QTest::newRow("UTF-16 with BOM")
        << "utf16.xml" << QByteArray() << "" << "" << QByteArray()
        << "utf16.xml" << "city{name=Köln}" << "/city"
        << QStringList { "name=Köln" } << text
        << "~>Straße</city>" << QString() << QSize()
        << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<city name=\"Köln\">Straße</city>\n";
    QTest::newRow("UTF-16 big-endian without BOM, which the parser rejects")
        << "utf16be-no-bom.xml" << QByteArray() << "" << "" << QByteArray()
        << "utf16be-no-bom.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize()
        << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<city name=\"Köln\">Straße</city>\n";
    QTest::newRow("Latin-1")
        << "latin1.xml" << QByteArray() << "" << "" << QByteArray()
        << "latin1.xml" << "city{name=Köln}" << "/city"
        << QStringList { "name=Köln" } << text
        << "~>Straße</city>" << QString() << QSize()
        << "<city name=\"Köln\">Straße</city>";
    QTest::newRow("DOCTYPE shown as source")
        << "doctype.xml" << QByteArray() << "" << "" << QByteArray()
        << "doctype.xml" << "html(body(p(b)))" << "/html"
        << QStringList() << text
        << "~<p>Hello <b>world</b>" << QString() << QSize()
        << "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"";
    QTest::newRow("empty file")
        << "empty.xml" << QByteArray() << "" << "" << QByteArray()
        << "empty.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "";
    QTest::newRow("binary garbage")
        << "garbage.bin" << QByteArray() << "" << "" << QByteArray()
        << "garbage.bin" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "";
    QTest::newRow("missing file")
        << "no-such-file.xml" << QByteArray() << "" << "" << QByteArray()
        << "Form" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "";
    QTest::newRow("256 levels")
        << "deep-256.xml" << chain(256) << "" << "" << QByteArray()
        << "deep-256.xml" << chainDump(256) << "/e" << QStringList() << text
        << "~" + QString(" ").repeated(4 * 256) + "<e/>\n" << QString() << QSize()
        << "<e>\n<e>\n";
    QTest::newRow("257 levels")
        << "deep-257.xml" << chain(257) << "" << "" << QByteArray()
        << "deep-257.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<e>\n<e>\n";
    QTest::newRow("100000 levels")
        << "deep-100000.xml" << chain(100000, false) << "" << "" << QByteArray()
        << "deep-100000.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<e><e><e>";
    // The stream reader rejects XML 1.1, the DOM parser takes it.
    QTest::newRow("XML 1.1, 256 levels")
        << "v11-256.xml" << "<?xml version=\"1.1\"?>" + chain(256) << "" << "" << QByteArray()
        << "v11-256.xml" << chainDump(256) << "/e" << QStringList() << text
        << "~" + QString(" ").repeated(4 * 256) + "<e/>\n" << QString() << QSize() << "<e>\n";
    QTest::newRow("XML 1.1, 257 levels")
        << "v11-257.xml" << "<?xml version=\"1.1\"?>" + chain(257) << "" << "" << QByteArray()
        << "v11-257.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<e>\n";
    QTest::newRow("unknown encoding, 100000 levels")
        << "bogus-100000.xml" << "<?xml version=\"1.0\" encoding=\"bogus\"?>" + chain(100000, false)
        << "" << "" << QByteArray()
        << "bogus-100000.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<e><e><e>";
    QTest::newRow("refresh, valid change")
        << "catalog.xml" << QByteArray() << "book/note" << "rewrite" << QByteArray("<root a=\"1\"/>")
        << "catalog.xml" << "root{a=1}" << "/root"
        << QStringList { "a=1" } << text
        << "    <root a=\"1\"/>\n" << QString() << QSize() << "<root a=\"1\"/>";
    QTest::newRow("refresh, malformed keeps the old tree")
        << "catalog.xml" << QByteArray() << "book" << "rewrite" << QByteArray("<catalog><book></catalog>")
        << "catalog.xml" << catalogTree << "/catalog/book"
        << bookTable << text
        << "~    <book " << QString() << QSize() << "<catalog><book></catalog>";
    QTest::newRow("refresh, too deep keeps the old tree")
        << "catalog.xml" << QByteArray() << "book" << "rewrite" << chain(257)
        << "catalog.xml" << catalogTree << "/catalog/book"
        << bookTable << text
        << "~    <book " << QString() << QSize() << "<e>\n<e>\n";
    QTest::newRow("refresh, file deleted")
        << "catalog.xml" << QByteArray() << "book" << "delete" << QByteArray()
        << "catalog.xml" << catalogTree << "/catalog/book"
        << bookTable << text
        << "~    <book " << QString() << QSize() << "<title>Grüße aus Köln</title>";
}

void TestDocumentWindow::views()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, generated);
    QFETCH(QString, click);
    QFETCH(QString, refresh);
    QFETCH(QByteArray, rewrite);
    QFETCH(QString, title);
    QFETCH(QString, tree);
    QFETCH(QString, path);
    QFETCH(QStringList, table);
    QFETCH(QStringList, tabs);
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QFETCH(QSize, image);
    QFETCH(QString, source);

    // Each case reads its own copy, so that refreshing may change it.
    QVERIFY(tempDir.isValid());
    QString copy = tempDir.filePath(QString(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir(copy).removeRecursively() && QDir().mkpath(copy));
    copy += "/" + file;
    if (!generated.isEmpty()) {
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(generated);
    } else if (QFile::exists(DataDir + file)) {
        QVERIFY(QFile::copy(DataDir + file, copy));
    }

    std::unique_ptr<EditWindow> window(new EditWindow(copy, nullptr));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    auto *treeWidget = window->findChild<QTreeWidget *>("treeWidget");
    auto *pathEdit = window->findChild<QLineEdit *>("path_edit");
    auto *attributes = window->findChild<QTableWidget *>("attributes_table");
    auto *textTabs = window->findChild<QTabWidget *>("text_tabs");
    auto *textEdit = window->findChild<QPlainTextEdit *>("text_edit");
    auto *decodedEdit = window->findChild<QTextEdit *>("decoded_text_edit");
    auto *imageLabel = window->findChild<QLabel *>("image_label");
    auto *scrollArea = window->findChild<QScrollArea *>("scrollArea");
    auto *sourceTab = window->findChild<QPlainTextEdit *>("source_tab");
    auto *preview = window->findChild<QsciScintilla *>();
    QVERIFY(treeWidget && pathEdit && attributes && textTabs && textEdit && decodedEdit
            && imageLabel && scrollArea && sourceTab && preview);

    if (!click.isEmpty()) {
        QTreeWidgetItem *row = rowAt(treeWidget, click);
        QVERIFY(row);
        clickRow(treeWidget, row);
    }
    if (refresh == "delete") {
        QVERIFY(QFile::remove(copy));
        window->readFile();
    } else if (refresh == "rewrite") {
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(rewrite);
        out.close();
        window->readFile();
    }

    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->currentIndex(), 0);
    QCOMPARE(treeWidget->topLevelItemCount(), tree.isEmpty() ? 0 : 1);
    if (!tree.isEmpty()) {
        QCOMPARE(dump(treeWidget->topLevelItem(0)), tree);
        // The path line shows the current row.
        QString currentPath;
        for (QTreeWidgetItem *row = treeWidget->currentItem(); row; row = row->parent())
            currentPath = "/" + row->text(0) + currentPath;
        QCOMPARE(currentPath, path);
        if (refresh == "rewrite" && !tree.startsWith("catalog"))
            QVERIFY(!treeWidget->topLevelItem(0)->isExpanded());
    }
    QCOMPARE(pathEdit->text(), path);
    QCOMPARE(tableRows(attributes), table);
    QCOMPARE(tabTexts(textTabs), tabs);
    QCOMPARE(textTabs->currentIndex(), 0);
    if (text.startsWith('~'))
        QVERIFY2(textEdit->toPlainText().contains(text.mid(1)), qPrintable(textEdit->toPlainText()));
    else if (!text.isNull())
        QCOMPARE(textEdit->toPlainText(), text);
    if (!decoded.isNull())
        QCOMPARE(decodedEdit->toPlainText(), decoded);
    if (image.isValid()) {
        QCOMPARE(imageLabel->pixmap(Qt::ReturnByValue).size(), image);
        QCOMPARE(imageLabel->size(), image);
        QCOMPARE(scrollArea->widget()->size(), image);
    }

    // "Source" always holds the text itself, the same text as "Preview".
    QCOMPARE(sourceTab->toPlainText(), preview->text());
    QVERIFY2(sourceTab->toPlainText().contains(source), qPrintable(sourceTab->toPlainText().left(200)));
}

void TestDocumentWindow::attributeSortFollowsHeader()
{
    EditWindow window(DataDir + "attribute-order.xml", nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *attributes = window.findChild<QTableWidget *>("attributes_table");
    QHeaderView *header = attributes->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(!header->isSortIndicatorShown());

    // A click on "Name" turns the order round; later rows keep that order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QCOMPARE(tableRows(attributes), (QStringList { "a=first", "b=second", "c=third" }));
    window.readFile();
    QCOMPARE(tableRows(attributes), (QStringList { "a=first", "b=second", "c=third" }));

    // By "Value", each value still stands beside its own name.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    window.readFile();
    QStringList rows = tableRows(attributes);
    QVERIFY(rows == (QStringList { "a=first", "b=second", "c=third" })
            || rows == (QStringList { "c=third", "b=second", "a=first" }));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QVERIFY(!header->isSortIndicatorShown());
    for (int r = 0; r < attributes->rowCount(); ++r)
        QVERIFY(!(attributes->item(r, 0)->flags() & Qt::ItemIsEditable));
}

void TestDocumentWindow::hideButton()
{
    EditWindow window(DataDir + "catalog.xml", nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *button = window.findChild<QToolButton *>("hide_attributes_button");
    auto *attributes = window.findChild<QTableWidget *>("attributes_table");
    auto *title = window.findChild<QWidget *>("attributes_title_widget");
    QVERIFY(!button->isChecked());
    QVERIFY(attributes->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    QVERIFY(!attributes->isVisible());
    QVERIFY(title->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isChecked());
    QVERIFY(attributes->isVisible());
}

void TestDocumentWindow::form()
{
    EditWindow window(DataDir + "catalog.xml", nullptr);
    QCOMPARE(window.objectName(), QString("EditWindow"));
    QCOMPARE(window.count(), 3);
    QCOMPARE(tabTexts(&window), (QStringList { "Tree", "Source", "Preview" }));
    QCOMPARE(window.tabPosition(), QTabWidget::South);
    QCOMPARE(window.styleSheet().length(), 337);
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window.metaObject()->className(), "EditWindow");

    const QMetaObject *meta = window.metaObject();
    int first = meta->methodOffset();
    QCOMPARE(meta->methodCount() - first, 3);
    QCOMPARE(meta->method(first).methodSignature(), QByteArray("itemClicked(QTreeWidgetItem*,int)"));
    QCOMPARE(meta->method(first + 1).methodSignature(), QByteArray("readFile()"));
    QCOMPARE(meta->method(first + 2).methodSignature(), QByteArray("saveAs()"));

    auto *tree = window.findChild<QTreeWidget *>("treeWidget");
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->headerItem()->text(0), QString("Tag"));
    QCOMPARE(tree->headerItem()->text(1), QString("Value"));
    QCOMPARE(tree->header()->defaultSectionSize(), 200);
    QCOMPARE(tree->header()->sectionSize(0), 200);
    QVERIFY(!tree->topLevelItem(0)->isExpanded());

    auto *attributes = window.findChild<QTableWidget *>("attributes_table");
    QCOMPARE(attributes->columnCount(), 2);
    QCOMPARE(attributes->horizontalHeaderItem(0)->text(), QString("Name"));
    QCOMPARE(attributes->horizontalHeaderItem(1)->text(), QString("Value"));
    QVERIFY(attributes->isSortingEnabled());
    QVERIFY(!attributes->isCornerButtonEnabled());
    QVERIFY(attributes->verticalHeader()->isHidden());
    QVERIFY(attributes->horizontalHeader()->stretchLastSection());

    auto *textTabs = window.findChild<QTabWidget *>("text_tabs");
    QCOMPARE(textTabs->tabPosition(), QTabWidget::South);
    for (const char *name : { "path_edit" })
        QVERIFY(window.findChild<QLineEdit *>(name)->isReadOnly());
    // "Text" and "Source" hold plain text only; "Decoded Text" renders HTML.
    for (const char *name : { "text_edit", "source_tab" })
        QVERIFY(window.findChild<QPlainTextEdit *>(name)->isReadOnly());
    QVERIFY(window.findChild<QTextEdit *>("decoded_text_edit")->isReadOnly());
    QCOMPARE(window.findChild<QWidget *>("text_edit")->parentWidget()->objectName(), QString("text_tab"));
    QCOMPARE(window.indexOf(window.findChild<QWidget *>("source_tab")), 1);

    EditWindow unread(DataDir + "no-such-file.xml", nullptr);
    QCOMPARE(unread.windowTitle(), QString("Form"));
    QCOMPARE(unread.currentIndex(), 0);
}

void TestDocumentWindow::formGeometry()
{
    EditWindow window(DataDir + "no-such-file.xml", nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *valueTitle = window.findChild<QWidget *>("value_title_widget");
    auto *attributesTitle = window.findChild<QWidget *>("attributes_title_widget");
    auto *valueLabel = window.findChild<QLabel *>("label_2");
    auto *button = window.findChild<QToolButton *>("hide_attributes_button");
    auto *attributesLabel = window.findChild<QLabel *>("label");
    auto *attributes = window.findChild<QTableWidget *>("attributes_table");
    auto *scrollArea = window.findChild<QScrollArea *>("scrollArea");
    auto *imageLabel = window.findChild<QLabel *>("image_label");

    for (QSize size : { QSize(959, 596), QSize(500, 300), QSize(1200, 1000) }) {
        window.resize(size);
        QTest::qWait(20);
        QCOMPARE(attributesTitle->height(), 24);
        QVERIFY(valueTitle->height() >= 24);
        QCOMPARE(valueLabel->x(), 25);
        QCOMPARE(button->x(), 0);
        QVERIFY(attributesLabel->x() > button->x() + button->width() - 1);
        // The last column fills the table; it never shrinks below its default size.
        if (attributes->viewport()->width() > 400)
            QCOMPARE(attributes->horizontalHeader()->length(), attributes->viewport()->width());
    }

    QCOMPARE(scrollArea->widget()->objectName(), QString("scrollAreaWidgetContents"));
    QCOMPARE(scrollArea->widget()->size(), QSize(471, 237));
    QCOMPARE(imageLabel->geometry(), QRect(0, 0, 111, 51));
    QVERIFY(!scrollArea->widgetResizable());
}

void TestDocumentWindow::preview()
{
    EditWindow window(DataDir + "catalog.xml", nullptr);
    auto *editor = window.findChild<QsciScintilla *>();
    QCOMPARE(window.indexOf(editor), 2);
    QVERIFY(editor->isUtf8());
    QVERIFY(editor->isReadOnly());
    QVERIFY(qobject_cast<QsciLexerXML *>(editor->lexer()));
    QCOMPARE(editor->lexer()->parent(), &window);
    QCOMPARE(editor->folding(), QsciScintilla::BoxedTreeFoldStyle);
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_GETMARGINMASKN, 2UL) & QsciScintilla::SC_MASK_FOLDERS);
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_GETCARETLINEVISIBLE));
}

void TestDocumentWindow::refreshDoesNotGrowMemory()
{
    // About 300 KB: a model that is never released shows up at once.
    QByteArray document = "<root>\n";
    for (int i = 0; i < 2000; ++i)
        document += "  <item id=\"" + QByteArray::number(i) + "\"><a><b>text " + QByteArray::number(i)
                  + "</b><!-- note --></a><c x=\"1\" y=\"2\"/></item>\n";
    document += "</root>\n";
    QString file = tempDir.filePath("memory.xml");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(document);
    out.close();

    EditWindow window(file, nullptr);
    for (int i = 0; i < 5; ++i)
        window.readFile();
    long before = residentKilobytes();
    for (int i = 0; i < 100; ++i)
        window.readFile();
    long after = residentKilobytes();
    qDebug("resident before %ld KB, after 100 refreshes %ld KB", before, after);
    QVERIFY(before > 0);
    QVERIFY2(after - before < 8 * 1024, "memory grew by more than 8 MB");
}

QTEST_MAIN(TestDocumentWindow)
#include "tst_documentwindow.moc"
