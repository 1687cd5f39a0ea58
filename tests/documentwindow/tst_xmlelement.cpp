/*
 * Checks the node type that the edit window's tree is built from, and how the window, the model
 * builder and the element writer turn an XML document into those nodes. Each data-driven slot has
 * a matching _data slot that supplies its rows. open() writes the bytes to a new file in the
 * shared temporary directory, replaces the owned window with one that reads that file, and returns
 * the node stored on the tree's first top-level row. compareWithSave and compareEntries walk a
 * node and a separately parsed QDomElement in step, so each check is made against the DOM's own
 * output. The remaining helpers build picture bytes in memory for the image rows.
 */
#include "editwindow.h"
#include "elementwriter.h"
#include "modelbuilder.h"
#include "xmlelement.h"

#include <QBuffer>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>

namespace {

// QUILLMERE_TEST_DATA has to expand to a string literal, because adjacent literals are joined into
// one path at compile time.
const QString DataDir = QStringLiteral(QUILLMERE_TEST_DATA "/documentwindow/");

// Tree rows keep their node's address as a void pointer in column 0 under Qt::UserRole. A row
// without that data yields a null pointer here, since an empty QVariant converts to a default
// value.
XMLElement *nodeOf(QTreeWidgetItem *item)
{
    return static_cast<XMLElement *>(item->data(0, Qt::UserRole).value<void *>());
}

// Encodes into an in-memory buffer, and the caller gets back whatever the image writer put there.
QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One bit a pixel keeps the decoded pictures small.
QByteArray monochromePng(int width, int height)
{
    // A one-bit image stores eight pixels per byte, so 8192 x 4096 pixels take 1024 bytes a row
    // and 4 MiB in all.
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    return encodedImage(image, "PNG");
}

// Low byte first: 300 (0x012C) becomes the bytes 0x2C, 0x01.
QByteArray little16(int value)
{
    return QByteArray(1, char(value & 0xff)) + char(value >> 8 & 0xff);
}

// The low half goes first, so 0x00012345 becomes 45 23 01 00.
QByteArray little32(quint32 value)
{
    return little16(value & 0xffff) + little16(value >> 16);
}

// An icon file whose entries each hold a PNG, with the directory's
// 256 x 256 whatever the PNG's own size.
QByteArray icoOfPngs(const QList<QByteArray> &pngs)
{
    // The header is three 16-bit fields, and the last of them is the number of entries.
    QByteArray directory = little16(0) + little16(1) + little16(pngs.size());
    QByteArray images;
    // The images begin after the 6-byte header and one 16-byte entry per PNG. Two PNGs put the
    // first image at offset 38 and the second at 38 plus the first PNG's size.
    const int start = 6 + 16 * pngs.size();
    for (const QByteArray &png : pngs) {
        // Each entry is 4 + 2 + 2 + 4 + 4 = 16 bytes and ends with the PNG's length and offset.
        // The offset reads images.size() before this PNG is appended, which makes it point at this
        // PNG's own start.
        directory += QByteArray(4, '\0') + little16(1) + little16(32) + little32(png.size())
                + little32(start + images.size());
        images += png;
    }
    return directory + images;
}

// A GIF on a screen of 100 x 100 whose frames have the given sizes, each
// holding one pixel's data.
QByteArray gifOfFrames(const QList<QSize> &frames)
{
    // The screen's width and height of 100 are written low byte first, followed by fixed bytes
    // that every GIF built here shares.
    QByteArray gif = "GIF89a" + little16(100) + little16(100) + QByteArray("\x80\0\0", 3)
            + QByteArray("\0\0\0\xff\xff\xff", 6);
    for (const QSize &frame : frames) {
        // Every frame sits at the origin with its own width and height, and fixed bytes follow for
        // its single pixel. Each size passes through little16, so the largest frame this can
        // describe is 65535 x 65535.
        gif += "," + little16(0) + little16(0) + little16(frame.width()) + little16(frame.height())
                + QByteArray("\0\x02\x02\x44\x01\0", 6);
    }
    return gif + ";";
}

QByteArray svg(const QByteArray &body)
{
    // The xlink namespace is declared so that an embedded <image xlink:href=...> parses.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
           " width=\"10\" height=\"10\">" + body + "</svg>";
}

bool startsWithCData(const QDomElement &element)
{
    // Only the first child node of any kind counts. In <p><!--c--><![CDATA[abc]]></p> the comment
    // comes first, so this returns false.
    QDomNode first = element.firstChild();
    return !first.isNull() && first.nodeType() == QDomNode::CDATASectionNode;
}

QByteArray saved(const QDomElement &element)
{
    // Indent 4 matches what the model texts are compared against.
    QString text;
    QTextStream stream(&text);
    element.save(stream, 4);
    // Flushing pushes the buffered output into text before the conversion reads it.
    stream.flush();
    return text.toUtf8();
}

// Every element node's text must be the element saved on its own.
void compareWithSave(XMLElement *node, const QDomElement &element, int &checked)
{
    // The name is checked on every element, and the text only on elements that don't open with
    // CDATA. checked counts the texts that were compared, so the caller can require at least one.
    QCOMPARE(node->name, element.tagName());
    if (!startsWithCData(element)) {
        QCOMPARE(node->data, saved(element));
        ++checked;
    }
    int i = 0;
    // Model children are matched to element children by position in document order. Text, comment
    // and CDATA nodes are skipped on the DOM side.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement(), ++i) {
        // This keeps getChild from being called past the end when the model has fewer children
        // than the DOM.
        QVERIFY(i < node->childCount());
        compareWithSave(node->getChild(i), child, checked);
        // A failed QCOMPARE only returns from this helper, so the recursion is stopped here by
        // hand after the first failure.
        if (QTest::currentTestFailed())
            return;
    }
    // After the loop i is the number of element children, so any extra model child fails here.
    QCOMPARE(node->childCount(), i);
}

// Every element node's entries must follow the index order of its
// element's attribute collection, each with its own value.
void compareEntries(XMLElement *node, const QDomElement &element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    const bool image = startsWithCData(element);
    // An element that opens with CDATA carries one extra entry after its attributes. Two
    // attributes plus a picture means three entries.
    QCOMPARE(node->attributeCount(), attributes.count() + (image ? 1 : 0));
    for (int i = 0; i < attributes.count(); ++i) {
        // Entries are compared by index, so the builder has to keep the map's index order and not
        // sort it.
        QCOMPARE(node->getAttributeName(i), attributes.item(i).nodeName());
        QCOMPARE(node->getAttributeValue(i), attributes.item(i).nodeValue());
    }
    // The extra entry sits at index attributes.count(), which makes it the last one.
    if (image)
        QVERIFY(node->getAttribute(attributes.count())->isImage);
    int i = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement(), ++i) {
        compareEntries(node->getChild(i), child);
        if (QTest::currentTestFailed())
            return;
    }
}

// One element with count attributes a0, a1, ... (values v0, v1, ...)
// between the given head and tail.
QByteArray elementWithAttributes(const QByteArray &head, int count, const QByteArray &tail)
{
    // With count 2 and an empty head and tail this gives <e a0="v0" a1="v1"/>. Each value is "v"
    // followed by the name's number, which later checks rely on.
    QByteArray text = head + "<e";
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i) + "=\"v" + QByteArray::number(i) + "\"";
    return text + "/>" + tail;
}

} // namespace

// QtTest runs the slots in declaration order. The window and the temporary directory stay alive
// across slots, and each open() replaces the window.
class TestXmlElement : public QObject
{
    Q_OBJECT

private slots:
    void accessors();
    void image_data();
    void image();
    void conversion_data();
    void conversion();
    void textsEqualSave_data();
    void textsEqualSave();
    void builderPaths_data();
    void builderPaths();
    void manyAttributes_data();
    void manyAttributes();
    void tableOfManyAttributes();
    void rowsShowTheirNodes();

private:
    // Opens bytes in a window and returns the root node of its model.
    XMLElement *open(const QByteArray &bytes);

    // Lives as long as the test object, so every file written by open() stays readable by the
    // window that was built from it.
    QTemporaryDir dir;
    // reset() constructs the new window before it deletes the old one, so two windows exist for a
    // moment during each open().
    std::unique_ptr<EditWindow> window;
    // Gives each open() a new file name: doc0.xml, doc1.xml, and so on.
    int files = 0;
};

XMLElement *TestXmlElement::open(const QByteArray &bytes)
{
    QString path = dir.filePath(QString("doc%1.xml").arg(files++));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(bytes);
    file.close();
    window.reset(new EditWindow(path, nullptr));
    auto *tree = window->findChild<QTreeWidget *>("treeWidget");
    // Returns null when the file can't be written or when the window's tree has no top-level row.
    return tree->topLevelItemCount() ? nodeOf(tree->topLevelItem(0)) : nullptr;
}

void TestXmlElement::accessors()
{
    // A default node is an element with no parent, no entries and no children.
    XMLElement node;
    QVERIFY(node.isElement);
    QVERIFY(!node.isImage);
    QVERIFY(!node.parent());
    // Comparing const char pointers with QCOMPARE compares the strings, so this confirms that
    // XMLElement has its own meta-object.
    QCOMPARE(node.metaObject()->className(), "XMLElement");
    QCOMPARE(node.attributeCount(), 0);
    QCOMPARE(node.childCount(), 0);

    node.setName("book");
    node.setValue("v");
    node.setData("d");
    QCOMPARE(node.getName(), QString("book"));
    QCOMPARE(node.getValue(), QString("v"));
    QCOMPARE(node.getData(), QByteArray("d"));

    XMLElement entry;
    entry.setName("id");
    entry.setValue("b1");
    XMLElement child;
    node.addAttribute(&entry);
    node.addChild(&child);
    QCOMPARE(node.attributeCount(), 1);
    // The getters return the very addresses that were added.
    QCOMPARE(node.getAttribute(0), &entry);
    QCOMPARE(node.getAttributeName(0), QString("id"));
    QCOMPARE(node.getAttributeValue(0), QString("b1"));
    QCOMPARE(node.childCount(), 1);
    QCOMPARE(node.getChild(0), &child);
}

void TestXmlElement::image_data()
{
    // Each row pairs Base64 text with the expected decoded size. An invalid QSize means getImage
    // must return a null image.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("size");

    QFile png(DataDir + "image.xml");
    QVERIFY(png.open(QIODevice::ReadOnly));
    QByteArray xml = png.readAll();
    // Adding 9 skips the nine characters of "<![CDATA[", and the text runs up to the first "]]>".
    int start = xml.indexOf("<![CDATA[") + 9;
    QByteArray base64 = xml.mid(start, xml.indexOf("]]>") - start);

    QTest::newRow("PNG in lines with white space") << base64 << QSize(20, 12);
    // simplified() collapses the line breaks into single spaces, which replace() then removes.
    QTest::newRow("PNG on one line") << base64.simplified().replace(" ", "") << QSize(20, 12);
    QTest::newRow("empty") << QByteArray() << QSize();
    QTest::newRow("no Base64 at all") << QByteArray("*** !!! ***") << QSize();
    QTest::newRow("Base64 of no picture") << QByteArray("aGVsbG8gd29ybGQ=") << QSize();
    // The stray characters are expected to be ignored, so the picture still decodes at 20 x 12.
    QTest::newRow("Base64 with foreign characters") << "*" + base64 + "*!" << QSize(20, 12);
    const QByteArray picture = QByteArray::fromBase64(base64);
    // The PNG is cut to half its bytes and Base64-encoded again, and it must not decode.
    QTest::newRow("truncated PNG") << picture.left(picture.size() / 2).toBase64() << QSize();

    QFile huge(DataDir + "huge-image.xml");
    QVERIFY(huge.open(QIODevice::ReadOnly));
    xml = huge.readAll();
    start = xml.indexOf("<![CDATA[") + 9;
    QTest::newRow("PNG that declares 50000 x 50000 pixels")
        << xml.mid(start, xml.indexOf("]]>") - start) << QSize();

    // 8192 x 4096 = 33,554,432 pixels is accepted, while one row more (33,562,624 pixels) is
    // refused, so the bound lies between the two.
    QTest::newRow("PNG at the pixel bound") << monochromePng(8192, 4096).toBase64() << QSize(8192, 4096);
    QTest::newRow("PNG one row above the pixel bound") << monochromePng(8192, 4097).toBase64() << QSize();

    // The toolkit decodes an icon's PNG at the PNG's size, not the directory's.
    const QByteArray beyond = monochromePng(8192, 4097);
    // The expected 300 x 200 is the PNG's own size, not whatever the directory entry states.
    QTest::newRow("ICO of a PNG larger than the directory says")
        << icoOfPngs({ monochromePng(300, 200) }).toBase64() << QSize(300, 200);
    QTest::newRow("ICO of a PNG above the pixel bound") << icoOfPngs({ beyond }).toBase64() << QSize();
    QTest::newRow("ICO whose second PNG is above the pixel bound")
        << icoOfPngs({ monochromePng(16, 16), beyond }).toBase64() << QSize();
    QImage described(16, 16, QImage::Format_Mono);
    described.fill(0);
    described.setText("Comment", QString(5000, 'c'));
    const QByteArray describedPng = encodedImage(described, "PNG");
    QVERIFY(describedPng.contains("zTXt"));
    QTest::newRow("PNG with a compressed text") << describedPng.toBase64() << QSize(16, 16);
    // The same PNG decodes on its own at 16 x 16, but wrapped in an icon it is expected to give a
    // null image.
    QTest::newRow("ICO of a PNG with a compressed text") << icoOfPngs({ describedPng }).toBase64() << QSize();
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QTest::newRow("ICO of a bitmap") << encodedImage(icon, "ICO").toBase64() << QSize(32, 32);

    // The other formats the toolkit reads itself stay shown.
    QImage drawing(12, 7, QImage::Format_RGB32);
    drawing.fill(Qt::darkGreen);
    // The same 12 x 7 picture is written in each format and must decode back at 12 x 7.
    for (const char *format : { "BMP", "PPM", "PGM", "PBM", "XPM", "XBM" })
        QTest::newRow(format) << encodedImage(drawing, format).toBase64() << QSize(12, 7);

    // Each scan of a JPEG passes over the whole picture.
    QImage photo(64, 64, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    const QByteArray jpeg = encodedImage(photo, "JPEG");
    // scanSegment runs from the first occurrence of the marker bytes up to the file's last two
    // bytes. It is repeated 101 times and the end bytes are put back, and such a file must not
    // decode.
    const int scan = jpeg.indexOf("\xff\xda");
    const QByteArray scanSegment = jpeg.mid(scan, jpeg.size() - 2 - scan);
    QTest::newRow("JPEG") << jpeg.toBase64() << QSize(64, 64);
    QTest::newRow("JPEG of more scans than a writer makes")
        << (jpeg.left(scan) + scanSegment.repeated(101) + "\xff\xd9").toBase64() << QSize();

    // A frame is decoded whole, however small the screen it is drawn on.
    QTest::newRow("GIF") << gifOfFrames({ QSize(1, 1) }).toBase64() << QSize(100, 100);
    QTest::newRow("GIF frame at the pixel bound")
        << gifOfFrames({ QSize(8192, 4096) }).toBase64() << QSize(100, 100);
    // A frame of 65535 x 65535 is refused even though the screen is only 100 x 100.
    QTest::newRow("GIF frame far larger than its screen")
        << gifOfFrames({ QSize(65535, 65535) }).toBase64() << QSize();
    QTest::newRow("GIF whose second frame is above the pixel bound")
        << gifOfFrames({ QSize(1, 1), QSize(8192, 4097) }).toBase64() << QSize();

    // An SVG's size bounds neither the pictures it embeds nor what it
    // decompresses: it is never decoded, whatever plugins are installed.
    QTest::newRow("SVG") << svg("<rect width=\"5\" height=\"5\" fill=\"red\"/>").toBase64() << QSize();
    QTest::newRow("SVG embedding a PNG")
        << svg("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64,"
               + beyond.toBase64() + "\"/>").toBase64() << QSize();
    QFile compressed(DataDir + "spaces.svgz");
    QVERIFY(compressed.open(QIODevice::ReadOnly));
    QTest::newRow("compressed SVG of 50 MB") << compressed.readAll().toBase64() << QSize();
}

// A picture is decoded only as far as its bounds go; a PNG's texts, which
// the decoder would inflate without a bound in all, are left out.
void TestXmlElement::image()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, size);
    // A stand-alone node with only its data set is enough for getImage.
    XMLElement node;
    node.setData(data);
    QImage image = node.getImage();
    // A null image must go together with an invalid expected size, and a non-null image with a
    // valid one.
    QCOMPARE(image.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(image.size(), size);
    // Checked on every row, so a PNG's comment text must never reach the decoded image.
    QVERIFY(!image.textKeys().contains("Comment"));
}

void TestXmlElement::conversion_data()
{
    QTest::addColumn<QByteArray>("document");
    // Slash-separated child indices, for example "0" for the root's first child and "" for the
    // root itself.
    QTest::addColumn<QString>("path");      // child indices below the root
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("entries"); // sorted "name=value"
    QTest::addColumn<bool>("image");
    QTest::addColumn<QByteArray>("imageData");
    QTest::addColumn<int>("children");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("lone empty element")
        << QByteArray("<r><e/></r>") << "0" << "e" << QStringList() << false << QByteArray() << 0
        << QByteArray("    <e/>\n");
    // Text before the element drops its indentation, giving "<e/>\n", and text after it (next row)
    // drops the newline.
    QTest::newRow("text before")
        << QByteArray("<r>t<e/></r>") << "0" << "e" << QStringList() << false << QByteArray() << 0
        << QByteArray("<e/>\n");
    QTest::newRow("text after")
        << QByteArray("<r><e/>t</r>") << "0" << "e" << QStringList() << false << QByteArray() << 0
        << QByteArray("    <e/>");
    QTest::newRow("nested, with text")
        << QByteArray("<r><a x=\"1\"><b>t</b><c/></a></r>") << "0" << "a" << QStringList { "x=1" }
        << false << QByteArray() << 2
        << QByteArray("    <a x=\"1\">\n        <b>t</b>\n        <c/>\n    </a>\n");
    QTest::newRow("root holds the whole document")
        << QByteArray("<?xml version=\"1.0\"?>\n<!-- c --><r><a/></r>") << "" << "r" << QStringList()
        << false << QByteArray() << 1
        << QByteArray("    <r>\n        <a/>\n    </r>\n");
    QTest::newRow("entity in attribute")
        << QByteArray("<r a=\"x &lt; y\"/>") << "" << "r" << QStringList { "a=x < y" }
        << false << QByteArray() << 0 << QByteArray("    <r a=\"x &lt; y\"/>\n");
    QTest::newRow("namespaces")
        << QByteArray("<q:r xmlns:q=\"urn:x\"><q:e q:k=\"v\"/></q:r>") << "0" << "q:e"
        << QStringList { "q:k=v" } << false << QByteArray() << 0
        << QByteArray("    <q:e q:k=\"v\"/>\n");
    QTest::newRow("CDATA image, white space before it")
        << QByteArray("<r><p a=\"1\">\n  <![CDATA[aGVs\nbG8=]]></p></r>") << "0" << "p"
        << QStringList { "a=1" } << true << QByteArray("aGVs\nbG8=") << 0 << QByteArray();
    // A comment before the CDATA leaves the element as an ordinary one whose text holds the
    // comment and the CDATA.
    QTest::newRow("comment before CDATA")
        << QByteArray("<r><p><!--c--><![CDATA[abc]]></p></r>") << "0" << "p" << QStringList()
        << false << QByteArray() << 0
        << QByteArray("    <p>\n        <!--c--><![CDATA[abc]]></p>\n");
    QTest::newRow("text before CDATA")
        << QByteArray("<r><p>x<![CDATA[abc]]></p></r>") << "0" << "p" << QStringList()
        << false << QByteArray() << 0 << QByteArray("    <p>x<![CDATA[abc]]></p>\n");
    // The expected image data holds one byte per character: the euro sign becomes '?' and é
    // becomes byte 0xE9.
    QTest::newRow("image text above U+00FF")
        << QByteArray("<r><p><![CDATA[a\xe2\x82\xac" "b\xc3\xa9]]></p></r>") << "0" << "p"
        << QStringList() << true << QByteArray("a?b\xe9") << 0 << QByteArray();
    // The image data takes in the text of the child elements as well, giving "abcdef", while the
    // child still counts as one.
    QTest::newRow("CDATA first, then child elements")
        << QByteArray("<r><p><![CDATA[abc]]><q>def</q></p></r>") << "0" << "p" << QStringList()
        << true << QByteArray("abcdef") << 1 << QByteArray();
}

void TestXmlElement::conversion()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QStringList, entries);
    QFETCH(bool, image);
    QFETCH(QByteArray, imageData);
    QFETCH(int, children);
    QFETCH(QByteArray, data);

    XMLElement *node = open(document);
    QVERIFY(node);
    // SkipEmptyParts turns an empty path into no steps, which leaves node at the root.
    for (const QString &index : path.split('/', Qt::SkipEmptyParts))
        node = node->getChild(index.toInt());

    QVERIFY(node->isElement);
    QVERIFY(!node->isImage);
    QCOMPARE(node->name, name);
    // Element nodes keep an empty value, and their content is in data.
    QCOMPARE(node->value, QString());
    QCOMPARE(node->childCount(), children);
    QCOMPARE(node->data, data);

    QStringList names;
    for (int i = 0; i < node->attributeCount(); ++i) {
        XMLElement *entry = node->getAttribute(i);
        QVERIFY(!entry->isElement);
        QCOMPARE(entry->attributeCount(), 0);
        QCOMPARE(entry->childCount(), 0);
        // Only the last entry may be the picture, named "CDATA" with an empty value and the CDATA
        // text as data.
        if (entry->isImage) {
            QCOMPARE(i, node->attributeCount() - 1);
            QCOMPARE(entry->name, QString("CDATA"));
            QCOMPARE(entry->value, QString());
            QCOMPARE(entry->data, imageData);
        } else {
            // For an ordinary entry, data holds the value as UTF-8.
            QCOMPARE(entry->data, entry->value.toUtf8());
            names << entry->name + "=" + entry->value;
        }
    }
    // Sorting makes this check ignore entry order, which compareEntries checks elsewhere.
    names.sort();
    QCOMPARE(names, entries);
    // The && stops before getAttribute when there are no entries.
    bool hasImage = node->attributeCount() && node->getAttribute(node->attributeCount() - 1)->isImage;
    QCOMPARE(hasImage, image);
}

void TestXmlElement::textsEqualSave_data()
{
    QTest::addColumn<QByteArray>("document");

    // The UTF-16 and Latin-1 files check that texts come out as the DOM writes them whatever the
    // input encoding.
    for (const char *file : { "catalog.xml", "image.xml", "comment-before-cdata.xml", "namespaces.xml",
                              "doctype.xml", "utf16.xml", "latin1.xml" }) {
        QFile in(DataDir + file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QTest::newRow(file) << in.readAll();
    }
    QTest::newRow("text with line breaks and spaces before markup")
        << QByteArray("<a>abc\n        <b/>more\n    <c>x\n    </c>\n  tail</a>");
    QTest::newRow("comments everywhere")
        << QByteArray("<a><!--c1--><b/><!-- two --><c>t<!--in text-->u</c><!--last--></a>");
    QTest::newRow("processing instruction")
        << QByteArray("<a><?pi some data?><b><?x?></b>t<?y z?></a>");
    QTest::newRow("CDATA in mixed content")
        << QByteArray("<a>x<![CDATA[<y> & ]]>z<b/><![CDATA[w]]></a>");
    QTest::newRow("attribute values")
        << QByteArray("<a x=\"1 &gt; 0\" y='say \"hi\"' z=\"tab&#9;nl&#10;cr&#13;\"><b q=\"&amp;&lt;\"/></a>");
    QTest::newRow("entities")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"ent\">]><a>&e;<b>&amp;&lt;&gt;</b>x]]&gt;y</a>");
    QTest::newRow("undeclared entity")
        << QByteArray("<!DOCTYPE a SYSTEM \"x.dtd\"><a>x&undeclared;<b/></a>");
    QTest::newRow("outside the BMP")
        << QByteArray("<a t=\"\xf0\x9f\x98\x80\">\xf0\x9f\x98\x80<b>\xc3\xa9</b></a>");
    QTest::newRow("carriage return in text") << QByteArray("<a>line&#13;x<b/></a>");
    QByteArray deep;
    // With i from 0 to 255, an opening tag is followed by "t" when i % 3 == 0 and a closing tag is
    // preceded by "u" when i % 5 == 0. i = 0 gives <e n="0">t.
    for (int i = 0; i < 256; ++i)
        deep += "<e n=\"" + QByteArray::number(i) + "\">" + (i % 3 ? "" : "t");
    for (int i = 0; i < 256; ++i)
        deep += QByteArray(i % 5 ? "" : "u") + "</e>";
    QTest::newRow("256 levels with text") << deep;
}

void TestXmlElement::textsEqualSave()
{
    QFETCH(QByteArray, document);
    XMLElement *root = open(document);
    QVERIFY(root);
    QDomDocument dom;
    // A separate parse of the same bytes supplies the reference.
    QVERIFY(dom.setContent(document));
    int checked = 0;
    compareWithSave(root, dom.documentElement(), checked);
    // A document in which every element opens with CDATA would compare no text and fail here.
    QVERIFY(checked > 0);
}

void TestXmlElement::builderPaths_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("path");
    // Values with many characters to escape are escaped by the builder's
    // own writer; every byte must still be the DOM writer's.
    QTest::addColumn<int>("escapedHere");

    const int cut = ModelBuilder::CutFromOneSave;
    const int each = ModelBuilder::SavedEachElement;
    QTest::newRow("text, comments and CDATA")
        << QByteArray("<a k=\"1\"><!--c--><b>t<![CDATA[x]]></b><p q=\"2\"><![CDATA[aGVs]]><s/></p>u</a>")
        << cut << 0;
    QTest::newRow("attribute values that look like markup")
        << QByteArray("<a x='say \"hi\" = /&gt;' y=\"a&lt;b\" \xc3\xa9:n=\"1\" z=\"\"><b w=\"=&quot;\"/></a>")
        << cut << 0;
    QTest::newRow("entity reference after text")
        << QByteArray("<!DOCTYPE a SYSTEM \"x.dtd\"><a k=\"1\">x&e;<b j=\"2\"/></a>") << each << 0;
    QTest::newRow("processing instruction, attributes and an image")
        << QByteArray("<a k=\"1\" l=\"2\"><?pi data?><p q=\"&quot;\" r=\"/\"><![CDATA[aGVs]]><s t=\"3\"/></p></a>")
        << each << 0;
    // 500 repeats give long runs full of characters that need escaping.
    const QByteArray markup = QByteArray("x&lt;y&amp;]]&gt;z&#13;\n>]&gt;\"'").repeated(500);
    const QByteArray quoted = QByteArray("&quot;&amp;&#9;&#10;&#13;]]>&lt;'").repeated(500);
    const QByteArray wide = QByteArray("\xf0\x9f\x98\x80\xc3\xa9\xee\x80\x80\xee\x80\x81").repeated(500);
    QTest::newRow("markup in text") << "<a>" + markup + "<b/>" + markup + "</a>" << cut << 2;
    QTest::newRow("markup in an attribute") << "<a v=\"" + quoted + "\"><b w=\"" + quoted + "\"/></a>"
                                            << cut << 2;
    QTest::newRow("outside the BMP and private use")
        << "<a v=\"" + wide + "\">" + wide + "<b>" + wide + "</b></a>" << cut << 3;
    QTest::newRow("saved one by one")
        << "<a><?pi?><b v=\"" + quoted + "\">" + markup + "</b></a>" << each << 2;
    QTest::newRow("from an entity")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"&#38;#38;&#38;#60;&#38;#13;\">]><a v=\"")
               + QByteArray("&e;").repeated(1000) + "\">" + QByteArray("&e;").repeated(1000) + "</a>"
        << cut << 2;
    // Element e ends up with 301 attributes, v and a0 to a299, which is past 256.
    QByteArray many = "<a><e v=\"" + quoted + "\"";
    for (int i = 0; i < 300; ++i)
        many += " a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("left to the writer past 256 attributes") << many + ">" + markup + "</e></a>" << cut << 1;
    QTest::newRow("long values with little to escape")
        << "<a v=\"" + QByteArray(5000, 'v') + "&amp;\">" + QByteArray(5000, 't') + "&lt;</a>" << cut << 0;
}

void TestXmlElement::builderPaths()
{
    QFETCH(QByteArray, document);
    QFETCH(int, path);
    QFETCH(int, escapedHere);
    // The builder takes the elements out of its DOM; the same parse of the
    // same bytes gives the same attribute order.
    QDomDocument dom;
    QDomDocument reference;
    QVERIFY(dom.setContent(document));
    QVERIFY(reference.setContent(document));

    // The writer puts every value back as it was.
    ElementWriter writer(ModelBuilder::IndentStep);
    // The writer's output must equal the DOM's own save byte for byte.
    QCOMPARE(writer.save(dom.documentElement()).toUtf8(), saved(reference.documentElement()));
    QCOMPARE(writer.escapedHere(), escapedHere);
    // Writing must leave dom exactly as it was before the builder uses it.
    QCOMPARE(saved(dom.documentElement()), saved(reference.documentElement()));

    ModelBuilder builder;
    QCOMPARE(builder.path(), ModelBuilder::NotBuilt);
    XMLElement *root = builder.build(dom.documentElement());
    // The cast lets the enum be compared with the int column.
    QCOMPARE(int(builder.path()), path);
    int checked = 0;
    compareWithSave(root, reference.documentElement(), checked);
    compareEntries(root, reference.documentElement());
}

void TestXmlElement::manyAttributes_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("path");

    // All three rows give e 2000 attributes: at the root, under text, and after a processing
    // instruction.
    QTest::newRow("root") << elementWithAttributes("", 2000, "") << int(ModelBuilder::CutFromOneSave);
    QTest::newRow("nested")
        << elementWithAttributes("<r><s>t", 2000, "</s></r>") << int(ModelBuilder::CutFromOneSave);
    QTest::newRow("saved one by one")
        << elementWithAttributes("<r><?pi?><s>", 2000, "</s></r>") << int(ModelBuilder::SavedEachElement);
}

void TestXmlElement::manyAttributes()
{
    QFETCH(QByteArray, document);
    QFETCH(int, path);
    QDomDocument dom;
    QDomDocument reference;
    QVERIFY(dom.setContent(document));
    QVERIFY(reference.setContent(document));
    ModelBuilder builder;
    XMLElement *root = builder.build(dom.documentElement());
    QCOMPARE(int(builder.path()), path);
    QDomElement element = reference.documentElement();
    XMLElement *node = root;
    // Follows first children down until element e, taking the model node and the DOM element
    // together.
    while (element.tagName() != "e") {
        element = element.firstChildElement();
        node = node->getChild(0);
    }
    QCOMPARE(node->attributeCount(), 2000);
    compareEntries(node, element);
    for (int i = 0; i < node->attributeCount(); ++i)
        QCOMPARE(node->getAttributeValue(i).mid(1), node->getAttributeName(i).mid(1));
}

void TestXmlElement::tableOfManyAttributes()
{
    XMLElement *root = open(elementWithAttributes("", 2000, ""));
    QVERIFY(root);
    auto *table = window->findChild<QTableWidget *>("attributes_table");
    // One table row per attribute.
    QCOMPARE(table->rowCount(), 2000);
    QSet<QString> names;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString name = table->item(row, 0)->text();
        QCOMPARE(table->item(row, 1)->text(), "v" + name.mid(1));
        names.insert(name);
    }
    // 2000 distinct names means no attribute was shown twice.
    QCOMPARE(names.size(), 2000);
}

// Every row shows its own node's name, value and kind icon, and carries the
// node's address.
void TestXmlElement::rowsShowTheirNodes()
{
    QFile in(DataDir + "image.xml");
    QVERIFY(in.open(QIODevice::ReadOnly));
    QVERIFY(open(in.readAll()));
    auto *tree = window->findChild<QTreeWidget *>("treeWidget");
    // QIcon has no equality, so icons are compared as 16 x 16 rendered images.
    auto picture = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage tag = picture(QIcon("://images/tag.png"));
    const QImage value = picture(QIcon("://images/value.png"));
    const QImage wizard = picture(QIcon("://images/Actions-tools-wizard.png"));
    // If the icons were identical, the kind checks below would prove nothing.
    QVERIFY(tag != value && value != wizard);

    int images = 0;
    int entries = 0;
    // The iterator visits every row at every depth, entry rows included.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *row = *it;
        XMLElement *node = nodeOf(row);
        QVERIFY(node);
        QCOMPARE(row->text(0), node->name);
        QCOMPARE(row->text(1), node->value);
        const QImage shown = picture(row->icon(0));
        if (node->isElement) {
            QCOMPARE(shown, tag);
        } else if (node->isImage) {
            QCOMPARE(shown, wizard);
            ++images;
        } else {
            QCOMPARE(shown, value);
            ++entries;
        }
    }
    // image.xml has to yield at least one picture row and one entry row, or the kind checks would
    // never run.
    QVERIFY(images > 0);
    QVERIFY(entries > 0);
}

// The class is declared in this .cpp, so its moc output is included here.
QTEST_MAIN(TestXmlElement)
#include "tst_xmlelement.moc"
