/*
 * Qt Test cases for the document window, EditWindow, and for the helpers it uses to parse, wrap
 * and show XML. Each case opens a fixture or generated file in a window, drives it as a user
 * would, and reads the tree, path line, attributes table, text tabs, "Source" and "Preview" back
 * as strings to compare with expected values. The anonymous-namespace helpers build documents of
 * chosen depth, entity use and encoding, and turn widgets into compact dumps. Other cases call
 * BoundedXmlReader, LongLineWrap, LinePieces and SelfContainedTextDocument directly to check what
 * the window relies on. tempDir is shared by every test function, and each case writes its files
 * below it or into its own QTemporaryDir.
 */
#include "boundedxmlreader.h"
#include "editwindow.h"
#include "linepieces.h"
#include "longlinewrap.h"
#include "selfcontainedtextdocument.h"
#include "wholefile.h"
#include "xmlhighlighter.h"
#include "xmlelement.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QSyntaxHighlighter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCodec>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <memory>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folder of the fixture files; it ends in a slash so that a file name can be appended directly, as
// in DataDir + "catalog.xml".
const QString DataDir = QStringLiteral(QUILLMERE_TEST_DATA "/documentwindow/");

// Builds depth nested e elements: every start tag first, then every end tag, then a newline. For
// example chain(2) is "<e>\n<e>\n</e></e>\n". With lineBreaks false the start tags run on one
// line, which makes a very deep chain a single long line.
QByteArray chain(int depth, bool lineBreaks = true)
{
    QByteArray open = lineBreaks ? "<e>\n" : "<e>";
    return open.repeated(depth) + QByteArray("</e>").repeated(depth) + "\n";
}

// The dump expected for chain(depth): depth-1 openings, the innermost name, then depth-1 closings,
// so chainDump(3) is "e(e(e))". A leaf element has no parentheses in dump's format.
QString chainDump(int depth, const QString &name = "e")
{
    return QString(name + "(").repeated(depth - 1) + name + QString(")").repeated(depth - 1);
}

// The document element r holding a chain of b elements, depth levels in all.
QString rootedChainDump(int depth)
{
    // For example rootedChainDump(3) is "r(" + "b(b)" + ")", which is three levels counting r.
    return "r(" + chainDump(depth - 1, "b") + ")";
}

// The entity's value holds depth-1 nested b elements and r refers to it once, so the levels exist
// only once the entity is expanded. After expansion the tree is r over depth-1 b levels, which is
// rootedChainDump(depth).
QByteArray entityChain(int depth)
{
    return "<!DOCTYPE r [<!ENTITY e \"" + QByteArray("<b>").repeated(depth - 1)
            + QByteArray("</b>").repeated(depth - 1) + "\">]><r>&e;</r>";
}

// XML 1.1, which the stream reader rejects; the quoted "]" and "</b>" in
// the declarations end no declaration and close no element.
QByteArray declarationChain(int depth)
{
    // The value of y holds 20000 end tags, and r then holds depth-1 nested b levels. The expected
    // tree is therefore rootedChainDump(depth), the same as entityChain gives.
    return "<?xml version=\"1.1\"?><!DOCTYPE r [<!ENTITY x \"]\"><!ENTITY y \""
            + QByteArray("</b>").repeated(20000) + "\">]><r>" + QByteArray("<b>").repeated(depth - 1)
            + QByteArray("</b>").repeated(depth - 1) + "</r>";
}

// The explicit length 4 keeps the zero byte after "<r>", which a C string would end at. The rest
// is chain(depth - 1) on one line inside r, so the document has depth levels counting r.
QByteArray zeroByteChain(int depth)
{
    return QByteArray("<r>\0", 4) + chain(depth - 1, false) + "</r>";
}

// Declares the general entity e with value and then appends body. The value goes in double quotes
// as it stands, so it must not contain a double quote itself.
QByteArray entityUse(const QByteArray &value, const QByteArray &body)
{
    return "<!DOCTYPE r [<!ENTITY e \"" + value + "\">]>" + body;
}

// Entities as a DocBook chapter uses them: names, a symbol, a paragraph.
QByteArray docBookChapter(int sections)
{
    // The product entity is text and legal expands to a para element. Each section's title refers
    // to product once and then uses &amp;, so every section dumps as section(title,para).
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE chapter PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\""
                      " \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\" [\n"
                      "<!ENTITY product \"Quillmere\">\n"
                      "<!ENTITY legal \"<para>Copyright &#169; the authors.</para>\">\n]>\n"
                      "<chapter id=\"c1\"><title>About &product;</title>\n";
    // One section per count; with sections 0 the chapter holds only its title.
    for (int i = 0; i < sections; ++i)
        text += "<section><title>&product; &amp; XML</title>&legal;</section>\n";
    return text + "</chapter>\n";
}

// XHTML whose entities are declared only in the external DTD, which is not
// read: the parser skips them, in text and in attribute values.
QByteArray xhtmlPage(int paragraphs)
{
    // The entities nbsp and copy are named but never declared in the internal subset. &amp; is
    // predefined and is the one reference that is always resolved.
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\""
                      " \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title></head><body>\n";
    // Every paragraph has the same title attribute and text, so the expected dump is
    // repeatedDump("p{title=ab}", paragraphs).
    for (int i = 0; i < paragraphs; ++i)
        text += "<p title=\"a&nbsp;b\">x&nbsp;y &copy; &amp;</p>\n";
    return text + "</body></html>\n";
}

// Joins count copies of item with commas, e.g. repeatedDump("p", 3) is "p,p,p"; a count of 0 gives
// an empty string.
QString repeatedDump(const QString &item, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << item;
    return items.join(",");
}

QByteArray encoded(const QString &text, const char *codecName, bool byteOrderMark)
{
    // DefaultConversion lets the codec write its byte-order mark at the start, and IgnoreHeader
    // leaves the mark out. Encoding the same text both ways gives the "with BOM" and "no BOM" rows
    // of the same document.
    QTextCodec::ConverterState state(byteOrderMark ? QTextCodec::DefaultConversion
                                                   : QTextCodec::IgnoreHeader);
    // The codec is looked up by name, so each name passed here must be one the codec library
    // knows.
    return QTextCodec::codecForName(codecName)->fromUnicode(text.constData(), text.size(), &state);
}

QString declared(const char *encoding, const QString &body)
{
    // Prefixes an XML declaration that names encoding. The name only labels the text; the bytes
    // come from encoded(), so a row may declare one encoding and encode in another.
    return QString("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(encoding) + body;
}

XMLElement *nodeOf(QTreeWidgetItem *item)
{
    // Each tree row keeps a pointer to its XMLElement in column 0 under Qt::UserRole, stored as
    // void *, and this casts it back.
    return static_cast<XMLElement *>(item->data(0, Qt::UserRole).value<void *>());
}

// name{entries}(child elements). Entries are listed sorted, because their
// order is the attribute collection's hash order; the image entry must be
// the last entry, and every entry must come before the element rows.
QString dump(QTreeWidgetItem *item)
{
    // Attribute and image rows go to entries and child element rows go to elements. misplaced
    // records any order or text that breaks the rules in the comment above.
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
            // A non-element row after an element row, or after the image row, is out of place.
            if (!elements.isEmpty() || image)
                misplaced = true;
            if (node->isImage)
                image = true;
            else
                entries << row->text(0) + "=" + row->text(1);
        }
        // The row must show exactly its node's name and value; any difference marks the dump with
        // "!".
        if (row->text(0) != node->name || row->text(1) != node->value)
            misplaced = true;
    }
    // Sorting happens before "CDATA" is appended, so the image entry stays last. For example a
    // picture with kind, size and an image dumps as "picture{kind=png,size=small,CDATA}".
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
    // Reads name=value for each row in the order the table shows it, so the table's sort order is
    // part of the result. Both cells of each row must exist.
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
    // A collapsed ancestor gives its child no visual rectangle, so every ancestor is expanded
    // first. The QVERIFY checks that the centre really lies in the viewport, so the click lands on
    // this row. On failure it returns from this helper only, and QtTest records the failure.
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item);
    QRect rect = tree->visualItemRect(item);
    QVERIFY(tree->viewport()->rect().contains(rect.center()));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Starts at the top row and, for each segment of path, takes the first child whose column-0 text
// matches. An empty path returns the top row. Once a segment is missing the result is null and
// stays null. For example "book/note" goes from catalog to the first book row and then to its note
// row.
QTreeWidgetItem *rowAt(QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *item = tree->topLevelItem(0);
    for (const QString &name : path.split('/', Qt::SkipEmptyParts)) {
        QTreeWidgetItem *parent = item;
        item = nullptr;
        // A null parent stops the loop at once, which is how a miss carries through the later
        // segments.
        for (int i = 0; parent && !item && i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == name)
                item = parent->child(i);
        }
    }
    return item;
}

// Every node with its type, name, value and sorted attributes, the
// document type's declarations included.
QString domDump(const QDomNode &node, int level = 0)
{
    // One line per node: indentation by level, then the numeric node type, the name and the value.
    QString text = QString(level, ' ') + QString::number(node.nodeType()) + " " + node.nodeName()
            + "=" + node.nodeValue();
    if (node.isElement()) {
        const QDomNamedNodeMap attributes = node.attributes();
        QStringList pairs;
        for (int i = 0; i < attributes.count(); ++i)
            pairs << attributes.item(i).nodeName() + "=" + attributes.item(i).nodeValue();
        // Sorted so that two documents with the same attributes give the same text whatever order
        // the attribute map returns them in.
        pairs.sort();
        text += " [" + pairs.join(",") + "]";
    }
    text += "\n";
    // The document node adds a line for its document type: name, public and system identifiers,
    // and the number of declared entities.
    if (node.isDocument()) {
        const QDomDocumentType type = node.toDocument().doctype();
        text += type.name() + " " + type.publicId() + " " + type.systemId() + " "
                + QString::number(type.entities().count()) + " entities\n";
    }
    // Children are visited in document order, one level deeper each time.
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        text += domDump(child, level + 1);
    return text;
}

// A view's text, the pieces of its long lines joined.
QString shownText(QAbstractScrollArea *view)
{
    // A QPlainTextEdit is tried first; any other view is taken to be a QTextEdit.
    // LinePieces::plainText joins the pieces of long lines, so the result is the text as the file
    // holds it.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(view))
        return LinePieces::plainText(plain->document());
    return LinePieces::plainText(qobject_cast<QTextEdit *>(view)->document());
}

QString sourceText(QWidget *window)
{
    // The joined text of the "Source" tab, found by its object name.
    return shownText(window->findChild<QPlainTextEdit *>("source_tab"));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Truncates so that a rewrite shorter than the old file leaves none of the old bytes. QVERIFY
    // fails the current test and returns from this helper only.
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), qint64(bytes.size()));
}

long residentKilobytes()
{
    // Scans /proc/self/status for the VmRSS line, for example "VmRSS:    51200 kB". mid(6) drops
    // the label, trimming drops the spaces, and the first field before a space, 51200, is the
    // value in kilobytes. It returns -1 when there is no such line.
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Shows the window, clicks the attribute's row and makes "Decoded Text"
// current, as the user would; the view is left null when a step fails.
void showDecodedText(EditWindow *window, const QString &attribute, QTextEdit **view)
{
    // The window must be exposed first, because clickRow needs the row's place on screen.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *tree = window->findChild<QTreeWidget *>("treeWidget");
    QTreeWidgetItem *row = rowAt(tree, attribute);
    QVERIFY(row);
    clickRow(tree, row);
    auto *tabs = window->findChild<QTabWidget *>("text_tabs");
    // An attribute row shows only "Text" and "Decoded Text", so index 1 is the decoded view.
    QCOMPARE(tabTexts(tabs), QStringList({ "Text", "Decoded Text" }));
    tabs->setCurrentIndex(1);
    auto *decoded = window->findChild<QTextEdit *>("decoded_text_edit");
    // Every failing QVERIFY or QCOMPARE returns before this point, which leaves *view as the
    // caller set it, and callers set it to null first.
    QVERIFY(decoded->isVisible());
    *view = decoded;
}

// The names of the entries of a watched folder that were opened or read
// since the last call; "" stands for the folder itself.
QStringList openedEntries(int watch)
{
    // Reads events until the descriptor has none left; the watch is made with IN_NONBLOCK, so read
    // then returns -1 rather than waiting.
    QStringList names;
    // Aligned for inotify_event so that the header casts below read well-aligned fields.
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = read(watch, buffer, sizeof buffer)) > 0) {
        // Each event is a fixed header followed by len bytes of name, so the next event starts at
        // sizeof(inotify_event) + len. A len of 0 means the event concerns the watched folder
        // itself.
        for (ssize_t i = 0; i < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + i);
            names << QFile::decodeName(event->len ? event->name : "");
            i += sizeof(inotify_event) + event->len;
        }
    }
    return names;
}

// The intrinsic sizes of the document's pictures, as its layout gets them.
QList<QSizeF> pictureSizes(QTextDocument *document)
{
    // The layout's handler for image objects gives the size it lays a picture out at. Every
    // fragment of every block is visited, and only fragments with an image format are asked.
    QList<QSizeF> sizes;
    QTextObjectInterface *images = document->documentLayout()->handlerForObject(QTextFormat::ImageObject);
    for (QTextBlock block = document->begin(); block != document->end(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                sizes << images->intrinsicSize(document, fragment.position(), fragment.charFormat());
        }
    }
    return sizes;
}

} // namespace

// Test object for EditWindow and its helpers. Each private slot is one QtTest function, and a slot
// whose name ends in _data supplies the rows of the slot with the same name.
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
    void boundedParseBuildsTheSameTree_data();
    void boundedParseBuildsTheSameTree();
    void entityBoundFollowsFileSize_data();
    void entityBoundFollowsFileSize();
    void boundsFollowWhatTheParserDoes_data();
    void boundsFollowWhatTheParserDoes();
    void onlyWholeRegularFilesAreRead_data();
    void onlyWholeRegularFilesAreRead();
    void busyCursorWhileReading_data();
    void busyCursorWhileReading();
    void decodedTextLoadsNothing_data();
    void decodedTextLoadsNothing();
    void decodedTextBoundsLengths_data();
    void decodedTextBoundsLengths();
    void longRunsWrapAnywhere_data();
    void longRunsWrapAnywhere();
    void wrapAnywhereKeepsUnbrokenLines();
    void viewsWrapLongRunsAnywhere();
    void rootTextOfALargeDocument();
    void pictureDecodedOncePerRow();
    void decodedTextRendersUpToItsLimit_data();
    void decodedTextRendersUpToItsLimit();
    void longValuesDrawnInCellsAsBefore();
    void findSpansLinePieces();

private:
    // One temporary folder for the whole test object, removed when it is destroyed. views makes a
    // subfolder per data row, and some other tests write directly into it.
    QTemporaryDir tempDir;
};

void TestDocumentWindow::views_data()
{
    // An empty generated value means the fixture is copied. If no fixture exists either, nothing
    // is written and the window reads a missing file.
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

    // The tabs the text area shows when nothing could be parsed: all three.
    const QStringList formTabs = { "Text", "Decoded Text", "Image" };
    // The tabs shown for an element row.
    const QStringList text = { "Text" };
    // The tabs shown for an attribute row.
    const QStringList attribute = { "Text", "Decoded Text" };
    // Attributes appear in braces, sorted, and child elements in parentheses. The second book has
    // no title child, so it dumps with only its id.
    const QString catalogTree = "catalog{owner=Tolvastra,version=2}"
                                "(book{id=b1,note=<b>bold</b>}(title),book{id=b2})";
    // The table lists the book's attributes by name in descending order, note before id, which is
    // the table's initial sort.
    const QStringList bookTable = { "note=<b>bold</b>", "id=b1" };

    // No row is clicked, so the top row stays current, the path is /catalog and the table holds
    // the root's attributes in descending name order.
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
    // "Text" shows the value as it stands, HTML tags included, while "Decoded Text" renders it,
    // leaving only "bold".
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
    // The picture's CDATA section appears as an image entry after the attributes and as a table
    // row "CDATA=" with an empty value.
    QTest::newRow("CDATA image entry, element")
        << "image.xml" << QByteArray() << "picture" << "" << QByteArray()
        << "image.xml" << "pictures(picture{kind=png,size=small,CDATA})" << "/pictures/picture"
        << QStringList { "size=small", "kind=png", "CDATA=" } << text
        << "" << QString() << QSize() << "<![CDATA[";
    // Clicking the image entry shows only the "Image" tab, with the decoded picture at its own
    // size of 20 by 12.
    QTest::newRow("CDATA image entry, image")
        << "image.xml" << QByteArray() << "picture/CDATA" << "" << QByteArray()
        << "image.xml" << "pictures(picture{kind=png,size=small,CDATA})"
        << "/pictures/picture/CDATA"
        << QStringList() << QStringList { "Image" }
        << QString() << QString() << QSize(20, 12) << "";
    // Here the CDATA section does not count as a picture, so no image entry appears and the
    // section stays in the element's text.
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
    // The tree and "Text" show the value with its references resolved, while "Source" keeps the
    // escaped form of the file.
    QTest::newRow("entity in attribute")
        << "entity-attribute.xml" << QByteArray() << "test" << "" << QByteArray()
        << "entity-attribute.xml" << "root{test=a < b & c}" << "/root/test"
        << QStringList() << attribute
        << "a < b & c" << QString() << QSize() << "a &lt; b &amp; c";
    // The file names the attributes in the order b, a, c; the table shows them by name,
    // descending, whatever the file's order.
    QTest::newRow("attributes b, a, c")
        << "attribute-order.xml" << QByteArray() << "" << "" << QByteArray()
        << "attribute-order.xml" << "root{a=first,b=second,c=third}" << "/root"
        << QStringList { "c=third", "b=second", "a=first" } << text
        << "~    <root " << QString() << QSize() << "";
    // "Source" holds the decoded text, declaration included, and not the raw two-byte units.
    QTest::newRow("UTF-16 with BOM")
        << "utf16.xml" << QByteArray() << "" << "" << QByteArray()
        << "utf16.xml" << "city{name=Köln}" << "/city"
        << QStringList { "name=Köln" } << text
        << "~>Straße</city>" << QString() << QSize()
        << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<city name=\"Köln\">Straße</city>\n";
    // Without a mark the parse fails and every tab is offered, yet "Source" still shows the text
    // decoded by its declaration.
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
    // An empty file and binary garbage give no tree, but the title still shows the file name.
    QTest::newRow("empty file")
        << "empty.xml" << QByteArray() << "" << "" << QByteArray()
        << "empty.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "";
    QTest::newRow("binary garbage")
        << "garbage.bin" << QByteArray() << "" << "" << QByteArray()
        << "garbage.bin" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "";
    // Only a file that cannot be read leaves the title at "Form".
    QTest::newRow("missing file")
        << "no-such-file.xml" << QByteArray() << "" << "" << QByteArray()
        << "Form" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "";
    // 256 levels is the deepest chain accepted. "Text" indents four spaces per level, so the
    // innermost empty element stands after 4 * 256 spaces.
    QTest::newRow("256 levels")
        << "deep-256.xml" << chain(256) << "" << "" << QByteArray()
        << "deep-256.xml" << chainDump(256) << "/e" << QStringList() << text
        << "~" + QString(" ").repeated(4 * 256) + "<e/>\n" << QString() << QSize()
        << "<e>\n<e>\n";
    // One level past the bound is refused like a malformed file: no tree, and all tabs offered.
    QTest::newRow("257 levels")
        << "deep-257.xml" << chain(257) << "" << "" << QByteArray()
        << "deep-257.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<e>\n<e>\n";
    // 100000 levels on one line are refused too. "Source" still shows the start of the text.
    QTest::newRow("100000 levels")
        << "deep-100000.xml" << chain(100000, false) << "" << "" << QByteArray()
        << "deep-100000.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<e><e><e>";
    // The stream reader rejects XML 1.1, the DOM parser takes it.
    QTest::newRow("XML 1.1, 256 levels")
        << "v11-256.xml" << "<?xml version=\"1.1\"?>" + chain(256) << "" << "" << QByteArray()
        << "v11-256.xml" << chainDump(256) << "/e" << QStringList() << text
        << "~" + QString(" ").repeated(4 * 256) + "<e/>\n" << QString() << QSize() << "<e>\n";
    // The same bound holds for XML 1.1, which only the DOM parser reads.
    QTest::newRow("XML 1.1, 257 levels")
        << "v11-257.xml" << "<?xml version=\"1.1\"?>" + chain(257) << "" << "" << QByteArray()
        << "v11-257.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<e>\n";
    // An encoding name the parser does not know must not let the depth through either.
    QTest::newRow("unknown encoding, 100000 levels")
        << "bogus-100000.xml" << "<?xml version=\"1.0\" encoding=\"bogus\"?>" + chain(100000, false)
        << "" << "" << QByteArray()
        << "bogus-100000.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<e><e><e>";
    // The parser's own count decides, whatever hides the levels from a
    // reading of the text.
    QTest::newRow("zero byte, 256 levels in all")
        << "zero-256.xml" << zeroByteChain(256) << "" << "" << QByteArray()
        << "zero-256.xml" << "r(" + chainDump(255) + ")" << "/r" << QStringList() << text
        << QString() << QString() << QSize() << "<r>";
    // zeroByteChain(257) is r plus 256 levels of e, one level past the bound.
    QTest::newRow("zero byte, 257 levels in all")
        << "zero-257.xml" << zeroByteChain(257) << "" << "" << QByteArray()
        << "zero-257.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<r>";
    // zeroByteChain(20001) is r above 20000 levels of e.
    QTest::newRow("zero byte, then 20000 levels")
        << "zero-20000.xml" << zeroByteChain(20001) << "" << "" << QByteArray()
        << "zero-20000.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<r>";
    // The quoted "]" and end tags in the entity values change nothing, so 256 levels are accepted
    // as usual.
    QTest::newRow("XML 1.1, brackets and end tags in entity values, 256 levels")
        << "v11-entities-256.xml" << declarationChain(256) << "" << "" << QByteArray()
        << "v11-entities-256.xml" << rootedChainDump(256) << "/r" << QStringList() << text
        << QString() << QString() << QSize() << "<!ENTITY x \"]\">";
    QTest::newRow("XML 1.1, brackets and end tags in entity values, 20000 levels")
        << "v11-entities-20000.xml" << declarationChain(20000) << "" << "" << QByteArray()
        << "v11-entities-20000.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<!ENTITY x \"]\">";
    // The levels that come from the entity count just like written ones: r plus 255 levels of b,
    // the innermost indented 4 * 256 spaces.
    QTest::newRow("256 levels inside an entity")
        << "entity-256.xml" << entityChain(256) << "" << "" << QByteArray()
        << "entity-256.xml" << rootedChainDump(256) << "/r" << QStringList() << text
        << "~" + QString(" ").repeated(4 * 256) + "<b/>\n" << QString() << QSize() << "<r>&e;</r>";
    // Levels that come from an entity fail the same bound once there are 257 in all.
    QTest::newRow("257 levels inside an entity")
        << "entity-257.xml" << entityChain(257) << "" << "" << QByteArray()
        << "entity-257.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<r>&e;</r>";
    QTest::newRow("5000 levels inside an entity")
        << "entity-5000.xml" << entityChain(5000) << "" << "" << QByteArray()
        << "entity-5000.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<r>&e;</r>";
    // Expansion beyond the bound is refused as soon as the parser gets there.
    QTest::newRow("entity of 50000 characters used 50000 times")
        << "expansion.xml" << entityUse(QByteArray(50000, 'x'), "<r>" + QByteArray("&e;").repeated(50000) + "</r>")
        << "" << "" << QByteArray()
        << "expansion.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<r>&e;&e;";
    // The same expansion inside an attribute value is refused as well.
    QTest::newRow("entity of 50000 characters used 50000 times in an attribute value")
        << "expansion-attribute.xml"
        << entityUse(QByteArray(50000, 'x'), "<r a=\"" + QByteArray("&e;").repeated(50000) + "\"/>")
        << "" << "" << QByteArray()
        << "expansion-attribute.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<r a=\"&e;&e;";
    // 12500 elements times 50000 references would make 625 million elements.
    QTest::newRow("entity of elements used 50000 times")
        << "expansion-elements.xml"
        << entityUse(QByteArray("<x/>").repeated(12500), "<r>" + QByteArray("&e;").repeated(50000) + "</r>")
        << "" << "" << QByteArray()
        << "expansion-elements.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<r>&e;&e;";
    // The references are nested: b names a 60000 times, so the attribute would hold 60000 * 4000,
    // i.e. 240 million characters.
    QTest::newRow("entity of 60000 references to an entity of 4000 characters, in an attribute")
        << "nested-expansion.xml"
        << "<!DOCTYPE r [<!ENTITY a \"" + QByteArray(4000, 'x') + "\"><!ENTITY b \""
               + QByteArray("&a;").repeated(60000) + "\">]><r k=\"&b;\"/>"
        << "" << "" << QByteArray()
        << "nested-expansion.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<!ENTITY b \"&a;&a;";
    // Inside a CDATA section the names stay text and are never expanded, so the file is accepted.
    // Its CDATA section appears as the one entry of r.
    QTest::newRow("entity of 1000 characters named 2000 times in a CDATA section")
        << "cdata-names.xml"
        << entityUse(QByteArray(1000, 'x'), "<r><![CDATA[" + QByteArray("&e;").repeated(2000) + "]]></r>")
        << "" << "" << QByteArray()
        << "cdata-names.xml" << "r{CDATA}" << "/r" << QStringList { "CDATA=" } << text
        << "" << QString() << QSize() << "<r><![CDATA[&e;&e;";
    // A content model nested 100000 parentheses deep is refused like too deep an element chain.
    QTest::newRow("content model nested 100000 levels")
        << "content-model.xml"
        << "<!DOCTYPE r [<!ELEMENT r " + QByteArray(100000, '(') + "a" + QByteArray(100000, ')') + ">]><r/>"
        << "" << "" << QByteArray()
        << "content-model.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<!ELEMENT r (((";
    // 20000 declarations in all; boundsFollowWhatTheParserDoes shows the bound lies between 5000
    // and 6000.
    QByteArray declarations;
    for (int i = 0; i < 20000; ++i)
        declarations += "<!ENTITY e" + QByteArray::number(i) + " \"v\">";
    QTest::newRow("20000 entity declarations")
        << "declarations.xml" << "<!DOCTYPE r [" + declarations + "]><r>&e1;</r>" << "" << "" << QByteArray()
        << "declarations.xml" << "" << "" << QStringList() << formTabs
        << "" << QString() << QSize() << "<!ENTITY e19999 \"v\">";
    // The product entity's value replaces its reference in the chapter title, and the legal entity
    // gives every section its para.
    QTest::newRow("DocBook chapter with entities")
        << "chapter.xml" << docBookChapter(200) << "title" << "" << QByteArray()
        << "chapter.xml" << "chapter{id=c1}(title," + repeatedDump("section(title,para)", 200) + ")"
        << "/chapter/title" << QStringList() << text
        << "    <title>About Quillmere</title>\n" << QString() << QSize() << "<!ENTITY product";
    // The undeclared references vanish from the attribute value, giving title=ab, but "Text"
    // writes them back in the text as they were.
    QTest::newRow("XHTML page with undeclared entities")
        << "page.xml" << xhtmlPage(40) << "body/p" << "" << QByteArray()
        << "page.xml" << "html{xmlns=http://www.w3.org/1999/xhtml}(head(title),body("
               + repeatedDump("p{title=ab}", 40) + "))"
        << "/html/body/p" << QStringList { "title=ab" } << text
        << "    <p title=\"ab\">x&nbsp;y &copy; &amp;</p>\n" << QString() << QSize()
        << "<p title=\"a&nbsp;b\">";
    // Every encoding as the parser reads it; "Source" by byte-order mark,
    // then declared encoding, else UTF-8.
    const QString city = "<city name=\"Köln\">Straße</city>\n";
    // The tree and table are the same for every encoding below, because only the bytes differ.
    const QString cityTree = "city{name=Köln}";
    const QStringList cityTable = { "name=Köln" };
    // codec encodes the bytes and declaration names the encoding in the text, or is null for no
    // declaration. byteOrderMark chooses whether encoded() writes a mark.
    const struct {
        const char *tag;
        const char *codec;
        const char *declaration;
        bool byteOrderMark;
    } encodings[] = {
        { "UTF-8 without declaration", "UTF-8", nullptr, false },
        { "UTF-8 with BOM", "UTF-8", nullptr, true },
        { "UTF-16LE with BOM", "UTF-16LE", "UTF-16", true },
        { "UTF-16BE with BOM", "UTF-16BE", "UTF-16", true },
        { "UTF-16LE declared UTF-16, no BOM", "UTF-16LE", "UTF-16", false },
        { "UTF-16LE declared, no BOM", "UTF-16LE", "UTF-16LE", false },
        { "UTF-16BE declared, no BOM", "UTF-16BE", "UTF-16BE", false },
        { "UTF-32LE with BOM", "UTF-32LE", "UTF-32", true },
        { "UTF-32BE with BOM", "UTF-32BE", "UTF-32", true },
        { "ISO-8859-1 declared", "ISO-8859-1", "ISO-8859-1", false },
        { "windows-1252 declared", "windows-1252", "windows-1252", false },
        { "ISO-8859-15 declared", "ISO-8859-15", "ISO-8859-15", false },
    };
    // With a zero character in the text, "Source" and "Preview" both end
    // before it.
    const QString zeroCity = "<city name=\"Köln\">Stra" + QString(QChar(0)) + "ße</city>\n";
    // Two rows per encoding: the plain city, and the city with a zero character inside its text.
    for (const auto &encoding : encodings) {
        const QString document = encoding.declaration ? declared(encoding.declaration, city) : city;
        QTest::newRow(encoding.tag)
            << "encoded.xml" << encoded(document, encoding.codec, encoding.byteOrderMark) << "" << ""
            << QByteArray() << "encoded.xml" << cityTree << "/city" << cityTable << text
            << "~>Straße</city>" << QString() << QSize() << document;
        // The zero row's "Source" is expected to hold the text up to the zero only. For example,
        // with no declaration it is "<city name=\"Köln\">Stra".
        const QString zero = encoding.declaration ? declared(encoding.declaration, zeroCity) : zeroCity;
        QTest::newRow(qPrintable(QString(encoding.tag) + ", zero character"))
            << "encoded.xml" << encoded(zero, encoding.codec, encoding.byteOrderMark) << "" << ""
            << QByteArray() << "encoded.xml" << cityTree << "/city" << cityTable << text
            << "~<city name=\"Köln\">Stra" << QString() << QSize() << zero.left(zero.indexOf(QChar(0)));
    }
    // A multi-byte encoding that is neither Unicode nor Latin: the tree, the table and "Source"
    // all show the ideographs.
    const QString japanese = declared("Shift_JIS", "<city name=\"東京\">日本橋</city>\n");
    QTest::newRow("Shift_JIS declared")
        << "encoded.xml" << encoded(japanese, "Shift_JIS", false) << "" << "" << QByteArray()
        << "encoded.xml" << "city{name=東京}" << "/city" << QStringList { "name=東京" } << text
        << "~>日本橋</city>" << QString() << QSize() << japanese;
    // Read as UTF-8, the second byte is already a zero, so "Source" shows only "<", while the
    // parser still builds the whole tree.
    QTest::newRow("UTF-16LE without BOM or declaration: the text up to its first zero byte")
        << "encoded.xml" << encoded(city, "UTF-16LE", false) << "" << "" << QByteArray()
        << "encoded.xml" << cityTree << "/city" << cityTable << text
        << "~>Straße</city>" << QString() << QSize() << "<";
    // A declared name that no codec knows is read as UTF-8.
    QTest::newRow("unknown encoding name: UTF-8")
        << "encoded.xml" << encoded(declared("x-quillmere", city), "UTF-8", false) << "" << ""
        << QByteArray() << "encoded.xml" << cityTree << "/city" << cityTable << text
        << "~>Straße</city>" << QString() << QSize() << declared("x-quillmere", city);
    // Latin-1 bytes for ö and ß are not valid UTF-8, so each becomes U+FFFD in the tree, the table
    // and "Source" alike.
    QTest::newRow("Latin-1 undeclared: replacement characters")
        << "encoded.xml" << encoded(city, "ISO-8859-1", false) << "" << "" << QByteArray()
        << "encoded.xml" << "city{name=K\uFFFDln}" << "/city" << QStringList { "name=K\uFFFDln" } << text
        << "~>Stra\uFFFDe</city>" << QString() << QSize() << "<city name=\"K\uFFFDln\">Stra\uFFFDe</city>";
    // The picture is not shown: the label's pixmap, the label and the scroll area's widget are all
    // 0 by 0.
    QTest::newRow("CDATA picture too large to decode")
        << "huge-image.xml" << QByteArray() << "picture/CDATA" << "" << QByteArray()
        << "huge-image.xml" << "pictures(picture{kind=png,CDATA})" << "/pictures/picture/CDATA"
        << QStringList() << QStringList { "Image" }
        << QString() << QString() << QSize(0, 0) << "";
    // A valid rewrite replaces the tree. The click on book/note is gone, the current row goes back
    // to the new root, and its text is shown.
    QTest::newRow("refresh, valid change")
        << "catalog.xml" << QByteArray() << "book/note" << "rewrite" << QByteArray("<root a=\"1\"/>")
        << "catalog.xml" << "root{a=1}" << "/root"
        << QStringList { "a=1" } << text
        << "    <root a=\"1\"/>\n" << QString() << QSize() << "<root a=\"1\"/>";
    // A refresh whose parse fails keeps the old tree, the clicked row and its table. "Source"
    // still shows the new bytes.
    QTest::newRow("refresh, malformed keeps the old tree")
        << "catalog.xml" << QByteArray() << "book" << "rewrite" << QByteArray("<catalog><book></catalog>")
        << "catalog.xml" << catalogTree << "/catalog/book"
        << bookTable << text
        << "~    <book " << QString() << QSize() << "<catalog><book></catalog>";
    // A too-deep rewrite is kept out the same way, while "Source" shows the new chain.
    QTest::newRow("refresh, too deep keeps the old tree")
        << "catalog.xml" << QByteArray() << "book" << "rewrite" << chain(257)
        << "catalog.xml" << catalogTree << "/catalog/book"
        << bookTable << text
        << "~    <book " << QString() << QSize() << "<e>\n<e>\n";
    // An emptied file counts as a failed parse; the empty source text is contained in any text.
    QTest::newRow("refresh, file emptied keeps the old tree")
        << "catalog.xml" << QByteArray() << "book" << "rewrite" << QByteArray()
        << "catalog.xml" << catalogTree << "/catalog/book"
        << bookTable << text
        << "~    <book " << QString() << QSize() << "";
    // A deleted file changes nothing: even "Source" keeps the old text.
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
    // One folder per data tag, with spaces made underscores. It is removed and made again, so a
    // rerun starts from an empty folder.
    QString copy = tempDir.filePath(QString(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir(copy).removeRecursively() && QDir().mkpath(copy));
    copy += "/" + file;
    // Generated content takes precedence over a fixture of the same name.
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

    // A click path selects that row before any refresh, so a refresh's effect on the selection can
    // be seen.
    if (!click.isEmpty()) {
        QTreeWidgetItem *row = rowAt(treeWidget, click);
        QVERIFY(row);
        clickRow(treeWidget, row);
    }
    // Deleting or rewriting happens after the window has read the file once, and readFile() is the
    // refresh.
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
    // The "Tree" tab stays current in every case, refreshes included.
    QCOMPARE(window->currentIndex(), 0);
    // Either one top row or none, depending on whether a tree is expected.
    QCOMPARE(treeWidget->topLevelItemCount(), tree.isEmpty() ? 0 : 1);
    if (!tree.isEmpty()) {
        QCOMPARE(dump(treeWidget->topLevelItem(0)), tree);
        // The path line shows the current row.
        QString currentPath;
        // Climbs from the current row to the top, prepending each name, so the current book row
        // gives "/catalog/book".
        for (QTreeWidgetItem *row = treeWidget->currentItem(); row; row = row->parent())
            currentPath = "/" + row->text(0) + currentPath;
        QCOMPARE(currentPath, path);
        // A successful rewrite to another document leaves the new top row collapsed.
        if (refresh == "rewrite" && !tree.startsWith("catalog"))
            QVERIFY(!treeWidget->topLevelItem(0)->isExpanded());
    }
    QCOMPARE(pathEdit->text(), path);
    QCOMPARE(tableRows(attributes), table);
    QCOMPARE(tabTexts(textTabs), tabs);
    QCOMPARE(textTabs->currentIndex(), 0);
    // A "~" prefix asks only for containment; a null expected text skips the check.
    if (text.startsWith('~'))
        QVERIFY2(shownText(textEdit).contains(text.mid(1)), qPrintable(shownText(textEdit)));
    else if (!text.isNull())
        QCOMPARE(shownText(textEdit), text);
    if (!decoded.isNull())
        QCOMPARE(shownText(decodedEdit), decoded);
    // The label, its pixmap and the scroll area's widget must all have the picture's size, so
    // nothing is scaled or padded.
    if (image.isValid()) {
        QCOMPARE(imageLabel->pixmap(Qt::ReturnByValue).size(), image);
        QCOMPARE(imageLabel->size(), image);
        QCOMPARE(scrollArea->widget()->size(), image);
    }

    // "Source" always holds the text itself, the same text as "Preview".
    QCOMPARE(shownText(sourceTab), preview->text());
    // A zero character in a file must never reach "Source"; the text is cut before it.
    QVERIFY(!shownText(sourceTab).contains(QChar(0)));
    QVERIFY2(shownText(sourceTab).contains(source), qPrintable(shownText(sourceTab).left(200)));
}

void TestDocumentWindow::attributeSortFollowsHeader()
{
    EditWindow window(DataDir + "attribute-order.xml", nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *attributes = window.findChild<QTableWidget *>("attributes_table");
    QHeaderView *header = attributes->horizontalHeader();
    // The table starts sorted by "Name", descending, with the sort indicator hidden.
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(!header->isSortIndicatorShown());

    // A click on "Name" turns the order round; later rows keep that order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QCOMPARE(tableRows(attributes), (QStringList { "a=first", "b=second", "c=third" }));
    // A refresh rebuilds the rows, and they come back in the order the user chose.
    window.readFile();
    QCOMPARE(tableRows(attributes), (QStringList { "a=first", "b=second", "c=third" }));

    // By "Value", each value still stands beside its own name.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    window.readFile();
    QStringList rows = tableRows(attributes);
    // The test takes either order after the click on "Value". Because first, second and third sort
    // in the same order as a, b and c, each pair must still belong together in both.
    QVERIFY(rows == (QStringList { "a=first", "b=second", "c=third" })
            || rows == (QStringList { "c=third", "b=second", "a=first" }));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QVERIFY(!header->isSortIndicatorShown());
    // Attribute names cannot be edited in the table.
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

    // Checking the button hides the table but keeps its title bar, where the button stays visible
    // to be clicked again.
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
    // Three tabs, "Tree", "Source" and "Preview", with the tab bar at the bottom. The window
    // deletes itself when closed.
    QCOMPARE(window.count(), 3);
    QCOMPARE(tabTexts(&window), (QStringList { "Tree", "Source", "Preview" }));
    QCOMPARE(window.tabPosition(), QTabWidget::South);
    QCOMPARE(window.styleSheet().length(), 337);
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window.metaObject()->className(), "EditWindow");

    // Counts only the methods EditWindow itself declares, through methodOffset: exactly three, in
    // this order.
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
    // The top row starts collapsed on the first read.
    QVERIFY(!tree->topLevelItem(0)->isExpanded());

    auto *attributes = window.findChild<QTableWidget *>("attributes_table");
    QCOMPARE(attributes->columnCount(), 2);
    QCOMPARE(attributes->horizontalHeaderItem(0)->text(), QString("Name"));
    QCOMPARE(attributes->horizontalHeaderItem(1)->text(), QString("Value"));
    // The attributes table sorts, has no corner button or row numbers, and its last column
    // stretches.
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
    // "Text" lies in the tab named text_tab, and "Source" is tab 1 of the window.
    QCOMPARE(window.findChild<QWidget *>("text_edit")->parentWidget()->objectName(), QString("text_tab"));
    QCOMPARE(window.indexOf(window.findChild<QWidget *>("source_tab")), 1);

    // A file that cannot be read leaves the title at "Form" and the "Tree" tab current.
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

    // Sizes smaller and larger than the first must all keep the title bars and the button's place.
    for (QSize size : { QSize(959, 596), QSize(500, 300), QSize(1200, 1000) }) {
        window.resize(size);
        QTest::qWait(20);
        QCOMPARE(attributesTitle->height(), 24);
        QVERIFY(valueTitle->height() >= 24);
        QCOMPARE(valueLabel->x(), 25);
        QCOMPARE(button->x(), 0);
        // The attributes label starts to the right of the button's last pixel.
        QVERIFY(attributesLabel->x() > button->x() + button->width() - 1);
        // The last column fills the table; it never shrinks below its default size.
        if (attributes->viewport()->width() > 400)
            QCOMPARE(attributes->horizontalHeader()->length(), attributes->viewport()->width());
    }

    // The image area's widget and label keep a fixed geometry before any picture is shown, and the
    // scroll area does not resize its widget.
    QCOMPARE(scrollArea->widget()->objectName(), QString("scrollAreaWidgetContents"));
    QCOMPARE(scrollArea->widget()->size(), QSize(471, 237));
    QCOMPARE(imageLabel->geometry(), QRect(0, 0, 111, 51));
    QVERIFY(!scrollArea->widgetResizable());
}

void TestDocumentWindow::preview()
{
    EditWindow window(DataDir + "catalog.xml", nullptr);
    // "Preview" is the Scintilla editor at tab 2: read only, reading UTF-8, with the XML lexer.
    auto *editor = window.findChild<QsciScintilla *>();
    QCOMPARE(window.indexOf(editor), 2);
    QVERIFY(editor->isUtf8());
    QVERIFY(editor->isReadOnly());
    QVERIFY(qobject_cast<QsciLexerXML *>(editor->lexer()));
    // The lexer is owned by the window, so it lives exactly as long as the window does.
    QCOMPARE(editor->lexer()->parent(), &window);
    QCOMPARE(editor->folding(), QsciScintilla::BoxedTreeFoldStyle);
    // Margin 2 shows the fold markers of the boxed tree folding, and the caret line is
    // highlighted.
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_GETMARGINMASKN, 2UL) & QsciScintilla::SC_MASK_FOLDERS);
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_GETCARETLINEVISIBLE));
}

void TestDocumentWindow::refreshDoesNotGrowMemory()
{
    // About 300 KB: a model that is never released shows up at once.
    QByteArray document = "<root>\n";
    // 2000 items of roughly 80 bytes each. A hundred retained copies of even the raw bytes would
    // pass the 8 MB margin below.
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
    // Five refreshes first, so that caches and the allocator's pools are filled before the
    // baseline is taken.
    for (int i = 0; i < 5; ++i)
        window.readFile();
    long before = residentKilobytes();
    for (int i = 0; i < 100; ++i)
        window.readFile();
    long after = residentKilobytes();
    qDebug("resident before %ld KB, after 100 refreshes %ld KB", before, after);
    QVERIFY(before > 0);
    // The resident size may grow by less than 8 MB over 100 refreshes of the same file.
    QVERIFY2(after - before < 8 * 1024, "memory grew by more than 8 MB");
}

void TestDocumentWindow::boundedParseBuildsTheSameTree_data()
{
    QTest::addColumn<QByteArray>("document");

    // Every fixture is a row, sorted by name. At least ten must be found, so a wrong data folder
    // cannot pass with no rows.
    const QStringList fixtures = QDir(DataDir).entryList(QDir::Files, QDir::Name);
    QVERIFY(fixtures.size() >= 10);
    for (const QString &file : fixtures) {
        QFile in(DataDir + file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(file)) << in.readAll();
    }
    QTest::newRow("256 levels") << chain(256);
    QTest::newRow("256 levels inside an entity") << entityChain(256);
    QTest::newRow("DocBook chapter") << docBookChapter(3);
    QTest::newRow("XHTML page") << xhtmlPage(3);
    // Character reference &#38; inside an entity value, and entities in both quote styles, in text
    // and in attributes.
    QTest::newRow("entities in text and attribute values")
        << entityUse("x&#38;amp;y", "<r a=\"&e;&lt;\" b='&e;'>&e;<c d=\"&e;\"/>&e;</r>");
    // A parameter entity that declares e, and an external parameter entity that is not read.
    QTest::newRow("parameter entities")
        << QByteArray("<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'pe'>\"> %p; <!ENTITY % q SYSTEM \"q.ent\"> %q;]>"
                      "<r>&e;</r>");
    // The DOM keeps a skipped entity only where it stands in content.
    QTest::newRow("skipped entity in a start tag")
        << QByteArray("<!DOCTYPE a SYSTEM \"x.dtd\"><a><b c=\"&u;\"/></a>");
    QTest::newRow("skipped entity in the document element's start tag")
        << QByteArray("<!DOCTYPE a SYSTEM \"x.dtd\"><a c=\"x&u;y\"><b/></a>");
    QTest::newRow("skipped entities after every kind of markup")
        << QByteArray("<a>t&u;<b c=\"&v;\"/>&w;<!-- < -->&x;<?pi < ?>&y;<![CDATA[<]]>&z;<d/>&q;</a>");
    QTest::newRow("skipped entity after a '>' in an attribute value")
        << QByteArray("<a><b c=\"> &u;\" d='&v;'>&w;</b></a>");
    QTest::newRow("skipped entity in a declaration")
        << QByteArray("<!DOCTYPE a [<!ATTLIST a k CDATA \"&u;\"><!ENTITY % p SYSTEM \"p.ent\"> %p;]><a/>");
    QTest::newRow("skipped entity then an element from an entity")
        << entityUse("<b/>", "<r>&u;&e;</r>");
    QTest::newRow("skipped entity then an entity in the same attribute value")
        << entityUse("t", "<r><b c=\"&u;&e;\"/></r>");
    QTest::newRow("entity with a skipped entity in content")
        << entityUse("x&u;<b/>", "<r>&e;</r>");
    QTest::newRow("namespaces") << QByteArray("<q:r xmlns:q=\"urn:q\" xmlns=\"urn:d\"><q:e q:k=\"v\"/><e/></q:r>");
    QTest::newRow("white space only text")
        << QByteArray("<r>  <a> </a>\n<b>x </b> <![CDATA[ ]]></r>");
    // References in CDATA sections, comments and processing instructions, and "%e;" outside the
    // subset, are all plain text.
    QTest::newRow("references that are not expanded")
        << entityUse("v", "<r><![CDATA[&e;]]><!--&e;--><?pi &e;?>%e;<a k='%e;'/>&e;</r>");
    QTest::newRow("entity holding a CDATA section, a comment and a reference")
        << QByteArray("<!DOCTYPE r [<!ENTITY a \"A\"><!ENTITY e \"<![CDATA[&a;]]><!--&a;-->&a;\">]><r>&e;</r>");
    QTest::newRow("content model") << QByteArray("<!DOCTYPE r [<!ELEMENT r ((a|b)*,(c?))>]><r/>");
    // Malformed input must fail in both parsers and leave the same partial documents.
    QTest::newRow("not well-formed") << QByteArray("<r><a></r>");
}

// The reader that bounds the parse is the DOM's own, set up in the same way:
// whatever it accepts gives the tree of QDomDocument::setContent.
void TestDocumentWindow::boundedParseBuildsTheSameTree()
{
    QFETCH(QByteArray, document);
    QDomDocument plain;
    // The unbounded parse gives the reference result: whether it succeeds, and the tree it leaves.
    const bool parsed = plain.setContent(document);
    QDomDocument bounded;
    // Acceptance must agree row by row; none of these rows comes near a bound.
    QCOMPARE(BoundedXmlReader::setContent(&bounded, document), parsed);
    // The node dump compares types, values, sorted attributes and document type entities, and the
    // serialisation compares the rest as text.
    QCOMPARE(domDump(bounded), domDump(plain));
    QCOMPARE(bounded.toString(4), plain.toString(4));
}

void TestDocumentWindow::entityBoundFollowsFileSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parses");

    // An entity of 1,000 characters used count times, in a file padded
    // with a comment to the given size.
    const auto document = [](int count, int size) {
        QByteArray bytes = entityUse(QByteArray(1000, 'x'), "<r>" + QByteArray("&e;").repeated(count) + "</r>");
        // Pads with a comment so the file is exactly size bytes: 7 is the length of "<!--" and
        // "-->". A size of 0 gives an empty comment, and the file is only as long as its entity
        // use.
        return bytes + "<!--" + QByteArray(qMax(0, size - bytes.size() - 7), 'c') + "-->";
    };
    // About 1.2 KB of file: 60000 characters of expansion pass and 70000 do not, so a least bound
    // between those applies to small files.
    QTest::newRow("small file, within the least bound") << document(60, 0) << true;
    QTest::newRow("small file, past the least bound") << document(70, 0) << false;
    // 180000 characters are nine times 20000 and pass; 220000 are eleven times and are refused.
    QTest::newRow("20 KB file, nine times its size") << document(180, 20000) << true;
    QTest::newRow("20 KB file, eleven times its size") << document(220, 20000) << false;
    // A million characters from a 120 KB file pass. From 200 KB, 1.1 million are refused although
    // ten times the size would be 2 million, so a greatest bound lies between 1 and 1.1 million.
    QTest::newRow("120 KB file, a million characters") << document(1000, 120000) << true;
    QTest::newRow("200 KB file, past the greatest bound") << document(1100, 200000) << false;
}

// References may expand to ten times the file's size, within fixed bounds.
void TestDocumentWindow::entityBoundFollowsFileSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parses);
    QDomDocument document;
    // Only the acceptance is checked here; the tree for accepted rows is checked by
    // boundedParseBuildsTheSameTree.
    QCOMPARE(BoundedXmlReader::setContent(&document, bytes), parses);
}

void TestDocumentWindow::boundsFollowWhatTheParserDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parses");

    // The parser recurses once per parenthesis of a content model.
    const auto model = [](int depth) {
        return QByteArray("(").repeated(depth) + "a" + QByteArray(")").repeated(depth);
    };
    // Content models share the element bound: 256 levels pass and 257 are refused.
    QTest::newRow("content model, 256 levels")
        << "<!DOCTYPE r [<!ELEMENT r " + model(256) + ">]><r/>" << true;
    QTest::newRow("content model, 257 levels")
        << "<!DOCTYPE r [<!ELEMENT r " + model(257) + ">]><r/>" << false;
    QTest::newRow("content model, 100000 levels")
        << "<!DOCTYPE r [<!ELEMENT r " + model(100000) + ">]><r/>" << false;
    // Nesting that only appears once a parameter entity is expanded is counted as well.
    QTest::newRow("content model, 100000 levels, from a parameter entity")
        << "<!DOCTYPE r [<!ENTITY % p \"<!ELEMENT r " + model(100000) + ">\"> %p;]><r/>" << false;
    // A thousand parentheses in an entity value and in a comment are text, not nesting, so the
    // file is accepted.
    QTest::newRow("parentheses in literals and comments nest nothing")
        << "<!DOCTYPE r [<!ENTITY e \"" + QByteArray("(").repeated(1000) + "\"><!-- "
               + QByteArray("(").repeated(1000) + " --><!ELEMENT r (a|b)*>]><r>&e;</r>" << true;
    // Nested conditional sections count as depth like parentheses.
    QTest::newRow("conditional sections, 100000 levels")
        << "<!DOCTYPE r [" + QByteArray("<![INCLUDE[").repeated(100000)
               + QByteArray("]]>").repeated(100000) + "]><r/>" << false;

    // An entity of 1,000 characters named 2,000 times: two million
    // characters where the parser expands it, none where it does not.
    const QByteArray declaration = "<!ENTITY e \"" + QByteArray(1000, 'x') + "\">";
    const QByteArray named = QByteArray("&e;").repeated(2000);
    const auto document = [&](const QByteArray &subset, const QByteArray &body) {
        return "<!DOCTYPE r [" + declaration + subset + "]><r>" + body + "</r>";
    };
    // Each row below is refused only where the parser would expand the two million characters.
    QTest::newRow("named in content") << document("", named) << false;
    QTest::newRow("named in an attribute value") << document("", "<a k=\"" + named + "\"/>") << false;
    QTest::newRow("named in an attribute default")
        << document("<!ATTLIST r k CDATA \"" + named + "\">", "") << false;
    QTest::newRow("named in a CDATA section") << document("", "<![CDATA[" + named + "]]>") << true;
    QTest::newRow("named in a comment") << document("", "<!--" + named + "-->") << true;
    QTest::newRow("named in a processing instruction") << document("", "<?pi " + named + "?>") << true;
    QTest::newRow("named in comments and instructions of the subset")
        << document("<!--" + named + "--><?pi " + named + "?>", "") << true;
    // An entity value's general references are not expanded at declaration, so f costs nothing
    // until it is used; using f is refused.
    QTest::newRow("named in an entity value that is never used")
        << document("<!ENTITY f \"" + named + "\">", "&e;") << true;
    QTest::newRow("named in an entity value that is used")
        << document("<!ENTITY f \"" + named + "\">", "&f;") << false;
    // In a used entity's CDATA section the names stay text.
    QTest::newRow("named in a CDATA section of an entity value that is used")
        << document("<!ENTITY f \"<![CDATA[" + named + "]]>\">", "&f;") << true;
    // p declares an entity y of 1000 characters. Outside the subset "%p;" is plain text, so 2000
    // of them in content and attribute pass.
    const QByteArray parameter = "<!ENTITY % p \"<!ENTITY y '" + QByteArray(1000, 'x') + "'>\">";
    const QByteArray parameterNamed = QByteArray("%p;").repeated(2000);
    QTest::newRow("parameter entity named in content")
        << "<!DOCTYPE r [" + parameter + "]><r a=\"" + parameterNamed + "\">" + parameterNamed + "</r>"
        << true;
    // Parameter references in an entity value are expanded at declaration, so f would hold 2000
    // copies of the declaration.
    QTest::newRow("parameter entity named in an entity value")
        << "<!DOCTYPE r [" + parameter + "<!ENTITY f \"" + parameterNamed + "\">]><r/>" << false;
    // In the subset each "%p;" is expanded and parsed as a declaration, 2000 times.
    QTest::newRow("parameter entity named in the subset")
        << "<!DOCTYPE r [" + parameter + parameterNamed + "]><r/>" << false;
    // An entity that leaves the parser inside markup would hide the
    // references after it from the count; XML does not allow one.
    QTest::newRow("entity that opens a CDATA section")
        << document("<!ENTITY o \"<![CDATA[\">", "&o;<!--]]>" + named + "-->") << false;
    QTest::newRow("parameter entity that opens an entity value")
        << "<!DOCTYPE r [" + parameter + "<!ENTITY % s \"<!ENTITY x '\">%s;<!-- '>" + parameterNamed
               + "<!-- -->]><r/>" << false;
    // A self-referring entity can never finish expanding and is refused.
    QTest::newRow("entity that refers to itself")
        << QByteArray("<!DOCTYPE r [<!ENTITY e \"a&e;\">]><r>&e;</r>") << false;

    // Each declaration costs the parser a comparison with every one before.
    const auto declarations = [](int count) {
        // Declares e0 to e(count-1), each with value "v", and uses e1 once.
        QByteArray subset;
        for (int i = 0; i < count; ++i)
            subset += "<!ENTITY e" + QByteArray::number(i) + " \"v\">";
        return "<!DOCTYPE r [" + subset + "]><r>&e1;</r>";
    };
    // At one comparison with each earlier declaration, 5000 declarations cost 5000 * 4999 / 2,
    // about 12.5 million comparisons; 6000 cost about 18 million, past the bound.
    QTest::newRow("5000 entity declarations") << declarations(5000) << true;
    QTest::newRow("6000 entity declarations") << declarations(6000) << false;
}

// References count where the parser expands them, and the internal subset
// nests no deeper than the elements may.
void TestDocumentWindow::boundsFollowWhatTheParserDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parses);
    QDomDocument document;
    // The same check as entityBoundFollowsFileSize: only whether the bounded parse accepts.
    QCOMPARE(BoundedXmlReader::setContent(&document, bytes), parses);
}

void TestDocumentWindow::onlyWholeRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    // Each kind names what replaces document.xml. Kinds that begin with "/" are real system files,
    // opened directly and through a link.
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("directory") << "directory";
    QTest::newRow("device without end") << "device";
    QTest::newRow("file that cannot be read") << "unreadable";
    // Files that cannot be read whole are not read at all. The large ones
    // are sparse: nothing of them is read.
    QTest::newRow("one byte more than a string holds") << "sparse";
    QTest::newRow("3 GiB") << "3 GiB";
    QTest::newRow("size 0, yields text") << "/proc/self/status";
    QTest::newRow("size 0, yields more than a string holds") << "/proc/self/pagemap";
    QTest::newRow("yields less than its size") << "/sys/kernel/mm/transparent_hugepage/enabled";
}

// Nothing blocks and nothing changes, as for a file that cannot be opened:
// in a new window and on refresh, directly and through a link.
void TestDocumentWindow::onlyWholeRegularFilesAreRead()
{
    QFETCH(QString, kind);
    // Permissions do not stop root, so the unreadable case cannot be made.
    if (kind == "unreadable" && geteuid() == 0)
        QSKIP("root reads every file");
    if (kind == "device" && !QFileInfo::exists("/dev/zero"))
        QSKIP("no /dev/zero");
    const bool system = kind.startsWith('/');
    if (system && !QFileInfo(kind).isFile())
        QSKIP("no such file here");
    // A system file opened directly leaves the title at "Form" and "Source" empty.
    if (system) {
        EditWindow window(kind, nullptr);
        QCOMPARE(window.windowTitle(), QString("Form"));
        QCOMPARE(sourceText(&window), QString());
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("document.xml");
    // Puts the chosen kind at path. Devices and system files become symbolic links, so the read
    // goes through a link. Sparse kinds start from a small valid file and are then grown.
    auto replace = [&]() {
        QFile::remove(path);
        if (kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "directory")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (system)
            QVERIFY(QFile::link(kind, path));
        else
            writeFile(path, "<r/>");
        if (kind == "sparse" || kind == "3 GiB")
            QVERIFY(QFile::resize(path, kind == "sparse" ? WholeFile::MaximumSize + 1 : qint64(3) << 30));
        if (kind == "unreadable")
            QVERIFY(QFile(path).setPermissions(QFileDevice::Permissions()));
    };

    // First, a new window on the replaced path: no tree, an empty "Source" and "Preview", and the
    // title "Form".
    replace();
    {
        EditWindow window(path, nullptr);
        QCOMPARE(window.windowTitle(), QString("Form"));
        QCOMPARE(window.findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 0);
        QCOMPARE(sourceText(&window), QString());
        QCOMPARE(window.findChild<QsciScintilla *>()->text(), QString());
    }

    // Removes whatever the kind left at the path, a folder included, before copying a readable
    // catalog there.
    QDir(path).removeRecursively();
    QFile::remove(path);
    QVERIFY(QFile::copy(DataDir + "catalog.xml", path));
    EditWindow window(path, nullptr);
    auto *tree = window.findChild<QTreeWidget *>("treeWidget");
    const QString before = dump(tree->topLevelItem(0));
    const QString source = sourceText(&window);
    QVERIFY(source.contains("<catalog"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The catalog is replaced by the same kind, and the refresh must leave the title, tree,
    // "Source" and "Preview" exactly as they were.
    replace();
    window.readFile();
    QCOMPARE(window.windowTitle(), QString("document.xml"));
    QCOMPARE(dump(tree->topLevelItem(0)), before);
    QCOMPARE(sourceText(&window), source);
    QCOMPARE(window.findChild<QsciScintilla *>()->text(), source);
}

void TestDocumentWindow::busyCursorWhileReading_data()
{
    QTest::addColumn<QByteArray>("rewrite");
    QTest::addColumn<bool>("remove");
    QTest::newRow("valid document") << QByteArray("<root a=\"1\"/>") << false;
    QTest::newRow("malformed document") << QByteArray("<root>") << false;
    QTest::newRow("too deep") << chain(257) << false;
    QTest::newRow("file removed") << QByteArray() << true;
}

// The busy cursor is on while the file is read, and off however the read ends.
void TestDocumentWindow::busyCursorWhileReading()
{
    QFETCH(QByteArray, rewrite);
    QFETCH(bool, remove);
    const QString path = tempDir.filePath("busy.xml");
    QFile::remove(path);
    QVERIFY(QFile::copy(DataDir + "catalog.xml", path));
    EditWindow window(path, nullptr);
    // No override cursor may be set before the read.
    QVERIFY(!QGuiApplication::overrideCursor());

    auto *preview = window.findChild<QsciScintilla *>();
    QList<int> shapes;
    // Each change of the preview text during readFile records the override cursor shape at that
    // moment, or -1 if none is set.
    connect(preview, &QsciScintilla::textChanged, [&shapes] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    });
    if (remove)
        QVERIFY(QFile::remove(path));
    else
        writeFile(path, rewrite);
    window.readFile();

    // However readFile ends, the override cursor is removed by the time it returns.
    QVERIFY(!QGuiApplication::overrideCursor());
    // A removed file never changes the preview. Otherwise every change, including the new text of
    // a malformed or too-deep file, happens under the wait cursor.
    if (remove)
        QVERIFY(shapes.isEmpty());
    else
        QVERIFY(!shapes.isEmpty() && shapes.count(int(Qt::WaitCursor)) == shapes.size());
}

void TestDocumentWindow::decodedTextLoadsNothing_data()
{
    QTest::addColumn<QString>("attribute");
    // attribute names a row of the fixture. pictures is the number of picture placeholders
    // expected in its decoded HTML.
    QTest::addColumn<int>("pictures");
    QTest::newRow("picture from a FIFO") << "fifo" << 1;
    QTest::newRow("picture from a device without end") << "device" << 1;
    QTest::newRow("picture from a readable file") << "file" << 1;
    QTest::newRow("picture from a file URL") << "url" << 1;
    QTest::newRow("picture by a relative name") << "relative" << 1;
    QTest::newRow("picture in a data URL") << "data" << 1;
    QTest::newRow("style sheet") << "stylesheet" << 0;
    QTest::newRow("table background") << "background" << 0;
}

// HTML in an attribute value names files and pictures: the "Decoded Text"
// view, shown and painted, opens none of them and decodes no picture, and
// still shows the rest. Reading them would block on the FIFO for good and
// read the device until memory runs out.
void TestDocumentWindow::decodedTextLoadsNothing()
{
    QFETCH(QString, attribute);
    QFETCH(int, pictures);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("folder");
    QVERIFY(QDir().mkdir(folder));
    // A FIFO, a real picture and a style sheet in one folder, so that any read of them would be
    // seen by the watch.
    QCOMPARE(mkfifo(QFile::encodeName(folder + "/fifo").constData(), 0600), 0);
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(folder + "/picture.png"));
    writeFile(folder + "/style.css", "b { font-weight: normal }");
    QFile fixture(DataDir + "outside-resources.xml");
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QString path = dir.filePath("document.xml");
    // The fixture names the folder through the placeholder FOLDER, replaced here by its real path.
    writeFile(path, fixture.readAll().replace("FOLDER", QFile::encodeName(folder)));

    // Relative names would be taken against the working directory.
    const QString workingDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    // The guard puts the working directory back even when a QVERIFY below returns early.
    const auto restoreDirectory = qScopeGuard([&] { QDir::setCurrent(workingDirectory); });
    // Non-blocking, so openedEntries can drain the events without waiting. The watch covers opens
    // and reads of the folder and of every entry in it.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { close(watch); });
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) >= 0);

    EditWindow window(path, nullptr);
    QTextEdit *view = nullptr;
    showDecodedText(&window, attribute, &view);
    QVERIFY(view);
    // Grabbing paints the view, so anything the layout or painting loaded would have been opened
    // by now.
    view->viewport()->grab();

    QCOMPARE(openedEntries(watch), QStringList());
    QTextDocument *document = view->document();
    // The rest of the HTML is still rendered: the bold text is bold even though the style sheet
    // that would make it normal is not read.
    const QTextCursor bold = document->find("bold");
    QVERIFY(!bold.isNull());
    QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
    // A picture keeps its place as a blank pixel.
    QCOMPARE(pictureSizes(document), QVector<QSizeF>(pictures, QSizeF(1, 1)).toList());
}

void TestDocumentWindow::decodedTextBoundsLengths_data()
{
    QTest::addColumn<QString>("attribute");
    // Only the ordinary table is compared, pixel for pixel, against a view whose lengths are left
    // alone.
    QTest::addColumn<bool>("ordinary");
    QTest::newRow("table cell padding") << "cellpadding" << false;
    QTest::newRow("table cell spacing") << "cellspacing" << false;
    QTest::newRow("table margin") << "tablemargin" << false;
    QTest::newRow("cell padding in CSS") << "cellcss" << false;
    QTest::newRow("table height, then text") << "tableheight" << false;
    QTest::newRow("picture height, then text") << "picture" << false;
    QTest::newRow("negative margin and spacing") << "negative" << false;
    QTest::newRow("many long margins") << "many" << false;
    QTest::newRow("cell padding on many rows") << "rows" << false;
    QTest::newRow("line height on many lines") << "lines" << false;
    QTest::newRow("ordinary table") << "ordinarytable" << true;
}

// Lengths of millions of pixels in a value's HTML would keep the layout of
// "Decoded Text" looping for good once the view shows them; bounded, the
// view is laid out and painted, and ordinary HTML looks as it did before.
void TestDocumentWindow::decodedTextBoundsLengths()
{
    QFETCH(QString, attribute);
    QFETCH(bool, ordinary);

    EditWindow window(DataDir + "hostile-lengths.xml", nullptr);
    QTextEdit *view = nullptr;
    showDecodedText(&window, attribute, &view);
    QVERIFY(view);
    // Grabbing lays out and paints the view; a loop in the layout would never return from here.
    const QImage shown = view->viewport()->grab().toImage();

    // Below the toolkit's largest coordinate, and not overflowed past it.
    const qreal height = view->document()->size().height();
    QVERIFY2(qAbs(height) < 8388607, qPrintable(QString::number(height)));
    // Hostile rows only need to finish with a sane height.
    if (!ordinary)
        return;

    // The same HTML in a view of the same kind whose lengths are left alone.
    QTextEdit reference;
    reference.setReadOnly(true);
    // The reference uses the same document class and highlighter, so bounding is the one
    // difference between the two views.
    reference.setDocument(new SelfContainedTextDocument(&reference));
    new XmlHighlighter(reference.document());
    reference.resize(view->size());
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    // "Text" holds the attribute's raw value, i.e. the HTML itself.
    reference.setHtml(window.findChild<QPlainTextEdit *>("text_edit")->toPlainText());
    // Equal viewports first, so that equal document sizes and equal images mean equal layouts.
    QCOMPARE(reference.viewport()->size(), view->viewport()->size());
    QCOMPARE(view->document()->size(), reference.document()->size());
    QCOMPARE(shown, reference.viewport()->grab().toImage());
}

void TestDocumentWindow::longRunsWrapAnywhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anywhere");

    // 30000 characters without a break opportunity.
    const QString run(30000, 'x');
    QTest::newRow("short lines") << "<a>\n  <b>text</b>\n</a>\n" << false;
    QTest::newRow("one long run") << "<a>" + run + "</a>" << true;
    QTest::newRow("one long run after short lines") << "<a>\n<b/>\n" + run + "\n</a>" << true;
    // Words break every five characters, so the usual mode stays.
    QTest::newRow("a long line of words") << QString("word ").repeated(20000) << false;
    QTest::newRow("two runs that cost as much together")
        << QString(15000, 'x') + " " + QString(15000, 'x') << true;
    // Fifty lines of 19000 characters each are judged line by line, and none alone costs enough.
    QTest::newRow("many lines, each cheap") << (QString(19000, 'x') + "\n").repeated(50) << false;
    // Ideographs keep the usual mode, as one 30000-character run of x does not.
    QTest::newRow("ideographs") << QString(30000, QChar(0x6F22)) << false;
    // 24000 bytes encode to 32000 Base64 characters; this row expects the usual mode.
    QTest::newRow("Base64") << QString(QByteArray(24000, '\xfb').toBase64()) << false;
}

// The toolkit costs a line with long runs without a break opportunity the
// square of their length in its usual wrap mode.
void TestDocumentWindow::longRunsWrapAnywhere()
{
    QFETCH(QString, text);
    QFETCH(bool, anywhere);
    const QTextOption::WrapMode mode = anywhere ? QTextOption::WrapAnywhere
                                                : QTextOption::WrapAtWordBoundaryOrAnywhere;
    // The decision from the text and the decision from a document holding that text must agree.
    QCOMPARE(LongLineWrap::forText(text), mode);
    QTextDocument document;
    document.setPlainText(text);
    QCOMPARE(LongLineWrap::forDocument(&document), mode);
}

// A line without a break opportunity gets the same screen lines either way.
void TestDocumentWindow::wrapAnywhereKeepsUnbrokenLines()
{
    QPlainTextEdit usual;
    QPlainTextEdit anywhere;
    anywhere.setWordWrapMode(QTextOption::WrapAnywhere);
    for (QPlainTextEdit *view : { &usual, &anywhere }) {
        // A 3000-character run between short lines in a view 300 pixels wide; the two modes must
        // paint alike.
        view->setPlainText("<r>\n" + QString(3000, 'x') + "\n</r>");
        view->resize(300, 2000);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    QCOMPARE(usual.grab().toImage(), anywhere.grab().toImage());
}

void TestDocumentWindow::viewsWrapLongRunsAnywhere()
{
    const QByteArray run(30000, 'x');
    QTemporaryDir dir;
    // The attribute v and the element f each hold a 30000-character run, while e holds only a
    // short word.
    writeFile(dir.filePath("run.xml"), "<r v=\"" + run + "\"><e>short</e><f>" + run + "</f></r>");
    EditWindow window(dir.filePath("run.xml"), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tree = window.findChild<QTreeWidget *>("treeWidget");
    auto *text = window.findChild<QPlainTextEdit *>("text_edit");
    auto *source = window.findChild<QPlainTextEdit *>("source_tab");
    auto *decoded = window.findChild<QTextEdit *>("decoded_text_edit");
    // "Source" and the root's "Text" contain the runs, so both wrap anywhere from the first read.
    QCOMPARE(source->wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(text->wordWrapMode(), QTextOption::WrapAnywhere);

    // Each click sets the wrap mode of "Text" for its row; the empty row name is the root.
    const struct {
        const char *row;
        QTextOption::WrapMode mode;
    } clicks[] = {
        { "e", QTextOption::WrapAtWordBoundaryOrAnywhere },
        { "v", QTextOption::WrapAnywhere },
        { "f", QTextOption::WrapAnywhere },
        { "", QTextOption::WrapAnywhere },
    };
    for (const auto &click : clicks) {
        QTreeWidgetItem *row = rowAt(tree, click.row);
        QVERIFY(row);
        clickRow(tree, row);
        QCOMPARE(text->wordWrapMode(), click.mode);
    }
    // The attribute's "Decoded Text" wraps anywhere too and shows the whole run.
    clickRow(tree, rowAt(tree, "v"));
    QCOMPARE(decoded->wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(decoded->toPlainText(), QString(run));
    // Going back to the short element gives the usual mode again.
    clickRow(tree, rowAt(tree, "e"));
    QCOMPARE(text->toPlainText(), QString("    <e>short</e>\n"));
    QCOMPARE(text->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// The root's Text of a document of several megabytes is its whole saved
// text, byte-order marks at the start of its lines included, with a long
// line far down held in pieces as in any view.
void TestDocumentWindow::rootTextOfALargeDocument()
{
    QByteArray lines;
    // 200000 lines, each starting with the UTF-8 byte-order mark, then a line of 100000 "zz "
    // words, 300000 characters long.
    for (int i = 0; i < 200000; ++i)
        lines += "\xEF\xBB\xBFline " + QByteArray::number(i) + "\n";
    QByteArray words;
    for (int i = 0; i < 100000; ++i)
        words += "zz ";
    QTemporaryDir dir;
    writeFile(dir.filePath("large.xml"), "\xEF\xBB\xBF<r><e>" + lines + "</e><f a=\"1\">" + words + "</f></r>");
    EditWindow window(dir.filePath("large.xml"), nullptr);
    auto *tree = window.findChild<QTreeWidget *>("treeWidget");
    auto *text = window.findChild<QPlainTextEdit *>("text_edit");
    // The root row's XMLElement, whose getData() is the root's saved text.
    auto *root = static_cast<XMLElement *>(tree->topLevelItem(0)->data(0, Qt::UserRole).value<void *>());
    const QString saved(root->getData());
    // More than two million characters are saved.
    QVERIFY(saved.size() > 2 * 1024 * 1024);
    // Every mark at a line start stays as U+FEFF. The count is 200000, one fewer than the file
    // holds, so the mark before <r> is not part of the saved text.
    QCOMPARE(saved.count(QChar(0xFEFF)), 200000);
    QCOMPARE(LinePieces::plainText(text->document()), saved);
    // One block per line, plus one extra block for each full piece of the long words line: 300000
    // / PieceLength extra blocks.
    QCOMPARE(text->document()->blockCount(), saved.count(QLatin1Char('\n')) + 1 + words.size() / LinePieces::PieceLength);
    // The block before the last holds at most one piece, plus its separator.
    QVERIFY(text->document()->lastBlock().previous().length() <= LinePieces::PieceLength + 1);
    // The long line has spaces, so the usual wrap mode is kept.
    QCOMPARE(text->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// A click on the row whose picture is shown keeps it rather than decoding
// it again; a refresh's new model has its pictures decoded anew.
void TestDocumentWindow::pictureDecodedOncePerRow()
{
    // A green PNG of the given width and 10 pixels height, in Base64 in p's CDATA section. q gives
    // another row to click.
    auto document = [](int width) {
        QImage picture(width, 10, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return "<r><p><![CDATA[" + png.toBase64() + "]]></p><q/></r>";
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.xml");
    writeFile(path, document(20));
    EditWindow window(path, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tree = window.findChild<QTreeWidget *>("treeWidget");
    auto *label = window.findChild<QLabel *>("image_label");

    clickRow(tree, rowAt(tree, "p/CDATA"));
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    QCOMPARE(shown.size(), QSize(20, 10));
    clickRow(tree, rowAt(tree, "q"));
    clickRow(tree, rowAt(tree, "p/CDATA"));
    // The same cache key means the same pixmap object is shown again, so the picture was not
    // decoded a second time.
    QCOMPARE(label->pixmap(Qt::ReturnByValue).cacheKey(), shown.cacheKey());
    QCOMPARE(label->size(), QSize(20, 10));

    // The new model after a refresh decodes the wider picture, 30 by 10.
    writeFile(path, document(30));
    window.readFile();
    clickRow(tree, rowAt(tree, "p/CDATA"));
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(30, 10));
}

void TestDocumentWindow::decodedTextRendersUpToItsLimit_data()
{
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<bool>("rendered");
    // "<b>x</b>" is 8 characters, so marks copies make a value exactly MaximumHtmlLength long. The
    // QVERIFY checks that the limit divides by 8.
    const int marks = SelfContainedTextDocument::MaximumHtmlLength / 8;
    QVERIFY(marks * 8 == SelfContainedTextDocument::MaximumHtmlLength);
    QTest::newRow("at the limit") << QByteArray() << true;
    QTest::newRow("one character past it") << QByteArray("y") << false;
    // Three pieces of y on one line, far past the limit.
    QTest::newRow("far past it, one long line") << QByteArray(3 * LinePieces::PieceLength, 'y') << false;
}

// "Decoded Text" renders HTML up to a length; a longer value is shown as
// its plain text, every character of it, uncoloured, in lines of a fixed
// length. A short value after it is rendered and coloured again.
void TestDocumentWindow::decodedTextRendersUpToItsLimit()
{
    QFETCH(QByteArray, rest);
    QFETCH(bool, rendered);
    const int marks = SelfContainedTextDocument::MaximumHtmlLength / 8;
    // In the file the markup is escaped; the attribute's value is the unescaped HTML.
    const QByteArray written = QByteArray("&lt;b&gt;x&lt;/b&gt;").repeated(marks) + rest;
    const QString value = QString("<b>x</b>").repeated(marks) + rest;
    QTemporaryDir dir;
    writeFile(dir.filePath("long.xml"), "<r long=\"" + written + "\" short=\"&lt;b&gt;bold&lt;/b&gt;\"/>");
    EditWindow window(dir.filePath("long.xml"), nullptr);
    QTextEdit *view = nullptr;
    showDecodedText(&window, "long", &view);
    QVERIFY(view);
    view->viewport()->grab();
    QTextDocument *document = view->document();
    // The highlighter is a child of the document, so it can be found there even when it is
    // detached.
    const auto *highlighter = document->findChild<QSyntaxHighlighter *>();
    QVERIFY(highlighter);
    QCOMPARE(shownText(window.findChild<QPlainTextEdit *>("text_edit")), value);

    // At the limit the value is rendered: marks bold x's, highlighted and wrapped to the widget.
    if (rendered) {
        QCOMPARE(document->toPlainText(), QString(marks, 'x') + rest);
        QCOMPARE(document->find("x").charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(highlighter->document(), document);
        QCOMPARE(view->lineWrapMode(), QTextEdit::WidgetWidth);
    } else {
        // Past it the value is shown as plain text, not wrapped, and the highlighter is detached.
        // Every block is at most PlainLineLength characters plus a separator and carries no
        // formats.
        QCOMPARE(shownText(view), value);
        QCOMPARE(highlighter->document(), nullptr);
        QCOMPARE(view->lineWrapMode(), QTextEdit::NoWrap);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() <= SelfContainedTextDocument::PlainLineLength + 1);
            QVERIFY(block.layout()->formats().isEmpty());
        }
    }

    // The same document object is used for the short value, which is rendered and highlighted
    // again.
    showDecodedText(&window, "short", &view);
    QCOMPARE(document->toPlainText(), QString("bold"));
    QCOMPARE(document->find("bold").charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(highlighter->document(), document);
    QCOMPARE(view->lineWrapMode(), QTextEdit::WidgetWidth);
}

// A cell draws a long value from its start only, and looks as it did.
void TestDocumentWindow::longValuesDrawnInCellsAsBefore()
{
    // 200000 characters of words in one attribute.
    const QString value = QString("wide ").repeated(40000);
    QTemporaryDir dir;
    writeFile(dir.filePath("long.xml"), "<r v=\"" + value.toUtf8() + "\"/>");
    EditWindow window(dir.filePath("long.xml"), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tree = window.findChild<QTreeWidget *>("treeWidget");
    auto *table = window.findChild<QTableWidget *>("attributes_table");
    tree->expandAll();
    // Waits until the table shows the single attribute.
    QTRY_COMPARE(table->rowCount(), 1);

    for (QAbstractItemView *view : { static_cast<QAbstractItemView *>(tree),
                                     static_cast<QAbstractItemView *>(table) }) {
        // The value cell of the first child row in the tree, or of the first table row.
        const QModelIndex cell = view == tree ? tree->model()->index(0, 1, tree->model()->index(0, 0))
                                              : table->model()->index(0, 1);
        // The model still holds the whole value; only its drawing is bounded.
        QCOMPARE(cell.data().toString(), value);
        const QImage bounded = view->viewport()->grab(view->visualRect(cell)).toImage();
        QAbstractItemDelegate *delegate = view->itemDelegate();
        QStyledItemDelegate whole;
        // A plain delegate draws the whole value. The view's own delegate is put back before the
        // comparison, so the view is left as it was even when the comparison fails.
        view->setItemDelegate(&whole);
        const QImage drawn = view->viewport()->grab(view->visualRect(cell)).toImage();
        view->setItemDelegate(delegate);
        QVERIFY(!bounded.isNull());
        QCOMPARE(bounded, drawn);
    }
}

// A line longer than a piece is held in pieces: Find next in "Source"
// finds a word cut by a piece's end, the root's "Text" finds it too, and
// the views' text joined again is the file's.
void TestDocumentWindow::findSpansLinePieces()
{
    // The needle starts at 3 + (PieceLength - 6) = PieceLength - 3, so "nee" ends the first piece
    // and "dle" starts the second.
    const QByteArray line = "<r>" + QByteArray(LinePieces::PieceLength - 6, 'x') + "needle" + QByteArray(100, 'x')
            + "</r>";
    QTemporaryDir dir;
    writeFile(dir.filePath("line.xml"), line);
    EditWindow window(dir.filePath("line.xml"), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *source = window.findChild<QPlainTextEdit *>("source_tab");
    auto *text = window.findChild<QPlainTextEdit *>("text_edit");
    // The single line is held as two blocks, and joined it is the whole file.
    QCOMPARE(source->document()->blockCount(), 2);
    QCOMPARE(sourceText(&window), QString(line));
    // The root's "Text" indents the line by four spaces and ends it with a newline.
    QCOMPARE(shownText(text), "    " + QString(line) + "\n");

    window.setCurrentIndex(1);
    // With "Source" current, find() returns 1 for the upper-case needle, so the search ignores
    // case. The selection spans the piece break, and its paragraph separator is removed for the
    // comparison.
    QCOMPARE(window.find("NEEDLE"), 1);
    QCOMPARE(source->textCursor().selectedText().remove(QChar::ParagraphSeparator), QString("needle"));
    // A second search finds no further needle and returns 0.
    QCOMPARE(window.find("needle"), 0);

    // On the "Tree" tab with "Text" focused, find() searches "Text", which also holds the line in
    // pieces.
    window.setCurrentIndex(0);
    text->setFocus();
    QCOMPARE(window.find("needle"), 1);
    QCOMPARE(text->textCursor().selectedText().remove(QChar::ParagraphSeparator), QString("needle"));
}

QTEST_MAIN(TestDocumentWindow)
#include "tst_documentwindow.moc"
