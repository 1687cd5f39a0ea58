#include "editwindow.h"
#include "ui_editwindow.h"

#include "boundedxmlreader.h"
#include "selfcontainedtextdocument.h"
#include "xmlelement.h"
#include "textprinter.h"
#include "xmlhighlighter.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QScopeGuard>
#include <QSet>
#include <QTextCodec>
#include <QTextStream>
#include <QVariant>
#include <QVector>
#include <QXmlStreamReader>

#include <cstring>

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

namespace {

// Decodes the file's text the way the XML parser does: a byte-order mark
// first, then the encoding named in the XML declaration, else UTF-8.
QString decodeText(const QByteArray &bytes)
{
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, nullptr);
    if (!codec) {
        // The declaration stands at the very start; the reader would
        // otherwise decode the whole file to reach it.
        QXmlStreamReader reader(bytes.left(4096));
        if (reader.readNext() == QXmlStreamReader::StartDocument
                && !reader.documentEncoding().isEmpty())
            codec = QTextCodec::codecForName(reader.documentEncoding().toLatin1());
        // Without a byte-order mark the first character, '<', shows the byte order.
        if (codec && codec->mibEnum() == 1015 && bytes.size() > 1)
            codec = QTextCodec::codecForName(bytes.at(0) == 0 ? "UTF-16BE" : "UTF-16LE");
    }
    if (!codec || codec->mibEnum() == 106) // UTF-8
        return QString(bytes);
    return codec->toUnicode(bytes);
}

// A QIcon made from a file name decodes the file; rows and cells share one
// icon per picture instead.
QIcon sharedIcon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    static bool cleanupAdded = false;
    if (!cleanupAdded) {
        qAddPostRoutine([] { icons.clear(); });
        cleanupAdded = true;
    }
    auto it = icons.find(path);
    if (it == icons.end())
        it = icons.insert(path, QIcon(path));
    return *it;
}

XMLElement *nodeOf(QTreeWidgetItem *item)
{
    return static_cast<XMLElement *>(item->data(0, Qt::UserRole).value<void *>());
}

// The nodes do not own what they list, so a model is released as a whole.
void deleteModel(XMLElement *node)
{
    qDeleteAll(node->attributes);
    for (XMLElement *child : qAsConst(node->children))
        deleteModel(child);
    delete node;
}

// Removes the rows first, so that no row refers to a node being released.
void clearTree(QTreeWidget *tree)
{
    XMLElement *model = tree->topLevelItemCount() > 0 ? nodeOf(tree->topLevelItem(0)) : nullptr;
    tree->clear();
    if (model)
        deleteModel(model);
}

QByteArray saveElement(const QDomElement &element)
{
    QString text;
    QTextStream stream(&text);
    element.save(stream, 4);
    stream.flush();
    return text.toUtf8();
}

bool startsWithCData(const QDomElement &element)
{
    QDomNode first = element.firstChild();
    return !first.isNull() && first.nodeType() == QDomNode::CDATASectionNode;
}

// Saving every element on its own costs the size of its subtree each time,
// which adds up to the document's size times its depth. Instead the root is
// saved once, and each element's text is cut from that: it differs from the
// element saved alone only in the indentation, which the writer puts before
// markup and which grows by 4 spaces per level. The walk follows the writer
// step by step and gives up (leaving the texts empty) on anything it does
// not expect.
class SubtreeTexts
{
public:
    explicit SubtreeTexts(const QDomElement &root)
        : all(saveElement(root))
    {
        if (!walkElement(root, 1) || position != all.size())
            texts.clear();
    }

    // The texts of all elements in document order; empty when the walk
    // gave up.
    QVector<QByteArray> texts;
    QByteArray all;

private:
    struct Run {
        int position;
        int length;
    };

    bool expect(char c)
    {
        if (position >= all.size() || all.at(position) != c)
            return false;
        ++position;
        return true;
    }

    bool expect(const QByteArray &text)
    {
        if (position + text.size() > all.size()
                || memcmp(all.constData() + position, text.constData(), size_t(text.size())) != 0)
            return false;
        position += text.size();
        return true;
    }

    bool expectIndent(int depth)
    {
        const int length = 4 * depth;
        for (int i = 0; i < length; ++i) {
            if (position + i >= all.size() || all.at(position + i) != ' ')
                return false;
        }
        runs.append({ position, length });
        position += length;
        return true;
    }

    bool skipPast(const char *end)
    {
        int found = all.indexOf(end, position);
        if (found < 0)
            return false;
        position = found + int(qstrlen(end));
        return true;
    }

    bool walkElement(const QDomElement &element, int depth)
    {
        const int index = texts.size();
        texts.append(QByteArray());
        const int start = position;
        const int firstRun = runs.size();
        const QByteArray name = element.tagName().toUtf8();

        if (!element.previousSibling().isText() && !expectIndent(depth))
            return false;
        if (!expect('<') || !expect(name))
            return false;
        // Attribute values are quoted, with any quote in them escaped.
        bool quoted = false;
        while (position < all.size() && (quoted || all.at(position) != '>')) {
            if (all.at(position) == '"')
                quoted = !quoted;
            ++position;
        }
        if (position >= all.size())
            return false;
        const bool empty = all.at(position - 1) == '/';
        ++position;
        if (empty == element.hasChildNodes())
            return false;

        if (!empty) {
            if (!element.firstChild().isText() && !expect('\n'))
                return false;
            for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
                if (!walkChild(child, depth + 1))
                    return false;
            }
            if (!element.lastChild().isText() && !expectIndent(depth))
                return false;
            if (!expect("</" + name + ">"))
                return false;
        }
        if (!element.nextSibling().isText() && !expect('\n'))
            return false;

        if (!startsWithCData(element))
            texts[index] = cut(start, position, firstRun, runs.size(), 4 * (depth - 1));
        return true;
    }

    bool walkChild(const QDomNode &node, int depth)
    {
        switch (node.nodeType()) {
        case QDomNode::ElementNode:
            return walkElement(node.toElement(), depth);
        case QDomNode::TextNode: {
            // Escaped text holds no '<'; an entity reference after it would
            // not be told apart.
            if (node.nextSibling().nodeType() == QDomNode::EntityReferenceNode)
                return false;
            int next = all.indexOf('<', position);
            if (next < 0)
                return false;
            position = next;
            return true;
        }
        case QDomNode::CDATASectionNode:
            if (node.nodeValue().contains(QLatin1String("]]>")))
                return false;
            return expect("<![CDATA[") && skipPast("]]>");
        case QDomNode::CommentNode:
            if (!node.previousSibling().isText() && !expectIndent(depth))
                return false;
            if (!expect("<!--") || !skipPast("-->"))
                return false;
            return node.nextSibling().isText() || expect('\n');
        default:
            return false;
        }
    }

    QByteArray cut(int start, int end, int firstRun, int lastRun, int shift) const
    {
        if (shift == 0)
            return all.mid(start, end - start);
        QByteArray text;
        text.reserve(end - start - (lastRun - firstRun) * shift);
        int from = start;
        for (int i = firstRun; i < lastRun; ++i) {
            const Run &run = runs.at(i);
            text.append(all.constData() + from, run.position - from);
            text.append(run.length - shift, ' ');
            from = run.position + run.length;
        }
        text.append(all.constData() + from, end - from);
        return text;
    }

    QVector<Run> runs;
    int position = 0;
};

// Tag names, attribute names, most attribute values and the texts of many
// small elements repeat all through a document, and every occurrence comes
// with a string of its own. The model shares equal ones, which keeps a
// large model much smaller.
class SharedStrings
{
public:
    QString name(const QString &text)
    {
        auto it = names.constFind(text);
        if (it == names.constEnd())
            it = names.insert(text);
        return *it;
    }

    // The value, and the same value in UTF-8.
    void value(const QString &text, QString *value, QByteArray *data)
    {
        auto it = values.constFind(text);
        if (it == values.constEnd())
            it = values.insert(text, text.toUtf8());
        *value = it.key();
        *data = it.value();
    }

    // An element's saved text; long ones are seldom repeated.
    QByteArray text(const QByteArray &text)
    {
        if (text.size() > 256)
            return text;
        auto it = texts.constFind(text);
        if (it == texts.constEnd())
            it = texts.insert(text);
        return *it;
    }

private:
    QSet<QString> names;
    QHash<QString, QByteArray> values;
    QSet<QByteArray> texts;
};

// One element of the conversion; texts holds the saved text of every
// element in document order, next is this element's place in it.
XMLElement *convertElement(const QDomElement &element, const QVector<QByteArray> &texts, int &next,
                           SharedStrings &strings)
{
    const int index = next++;
    QDomNode child = element.firstChild();
    XMLElement *node = new XMLElement;
    node->name = strings.name(element.tagName());

    QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        QDomNode attribute = attributes.item(i);
        XMLElement *entry = new XMLElement;
        entry->isElement = false;
        entry->name = strings.name(attribute.nodeName());
        strings.value(attribute.nodeValue(), &entry->value, &entry->data);
        node->addAttribute(entry);
    }

    if (!child.isNull() && child.nodeType() == QDomNode::CDATASectionNode) {
        XMLElement *image = new XMLElement;
        image->isElement = false;
        image->name = "CDATA";
        image->data = element.text().toLatin1();
        image->isImage = true;
        node->addAttribute(image);
    } else {
        node->data = strings.text(index < texts.size() ? texts.at(index) : saveElement(element));
    }

    for (; !child.isNull(); child = child.nextSibling()) {
        QDomElement childElement = child.toElement();
        if (!childElement.isNull())
            node->addChild(convertElement(childElement, texts, next, strings));
    }
    return node;
}

} // namespace

EditWindow::EditWindow(QString fileName, QWidget *parent)
    : QTabWidget(parent), ui(new Ui::EditWindow)
{
    ui->setupUi(this);
    // Inserting the two columns shifts the header's sort indicator past
    // them; put it back on "Name", descending, still hidden.
    ui->attributes_table->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    setAttribute(Qt::WA_DeleteOnClose);
    textPrinter = nullptr;
    ui->treeWidget->header()->resizeSection(0, 200);
    this->fileName = fileName;

    sourceHighlighter = new XmlHighlighter(ui->source_tab->document());
    new XmlHighlighter(ui->text_edit->document());
    ui->decoded_text_edit->setDocument(new SelfContainedTextDocument(ui->decoded_text_edit));
    new XmlHighlighter(ui->decoded_text_edit->document());

    preview = new QsciScintilla;
    preview->setUtf8(true);
    addTab(preview, QIcon("://images/Actions-document-preview.png"), tr("Preview"));
    preview->setLexer(new QsciLexerXML(this));
    preview->setReadOnly(true);
    preview->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    preview->setCaretLineVisible(true);

    readFile();

    connect(ui->treeWidget, SIGNAL(itemClicked(QTreeWidgetItem*,int)),
            this, SLOT(itemClicked(QTreeWidgetItem*,int)));
    connect(ui->hide_attributes_button, SIGNAL(clicked(bool)),
            ui->attributes_table, SLOT(setHidden(bool)));
}

EditWindow::~EditWindow()
{
    clearTree(ui->treeWidget);
    delete ui;
}

void EditWindow::readFile()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });

    // A FIFO would block in open(), a device read without end.
    if (!QFileInfo(fileName).isFile())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    file.close();
    content = bytes;
    setWindowTitle(QFileInfo(fileName).fileName());

    // No event loop runs before the end, so the views can be filled last:
    // the file's bytes, the DOM, the model and the text are then never all
    // alive at once. The old texts go first, the old model once the new
    // document has parsed.
    ui->source_tab->clear();
    preview->clear();
    XMLElement *root = nullptr;
    {
        QDomDocument document;
        if (BoundedXmlReader::setContent(&document, content)) {
            clearTree(ui->treeWidget);
            root = readElement(document.documentElement());
        }
    }

    // Always plain text: the automatic format would render some files as HTML.
    QString text = decodeText(content);
    ui->source_tab->setPlainText(text);
    preview->setText(text);
    text.clear();

    if (!root)
        return;
    ui->treeWidget->addTopLevelItems(createTreeItems(root));
    if (ui->treeWidget->topLevelItemCount() > 0) {
        ui->treeWidget->setCurrentItem(ui->treeWidget->topLevelItem(0));
        itemClicked(ui->treeWidget->topLevelItem(0), 0);
    }
}

void EditWindow::itemClicked(QTreeWidgetItem *p_Item, int p_Id)
{
    Q_UNUSED(p_Id);
    QVariant data = p_Item->data(0, Qt::UserRole);

    ui->path_edit->clear();
    for (QTreeWidgetItem *item = p_Item; item; item = item->parent())
        ui->path_edit->setText("/" + item->text(0) + ui->path_edit->text());

    if (!data.canConvert(QMetaType::VoidStar))
        return;
    XMLElement *node = static_cast<XMLElement *>(data.value<void *>());

    // Sorting is suspended while the rows are filled, so that each name
    // stays beside its own value; the header keeps its indicator hidden.
    QTableWidget *table = ui->attributes_table;
    table->clearContents();
    table->setRowCount(0);
    bool indicatorShown = table->horizontalHeader()->isSortIndicatorShown();
    table->setSortingEnabled(false);
    for (int i = 0; i < node->attributeCount(); ++i) {
        QTableWidgetItem *nameItem = new QTableWidgetItem(sharedIcon("://images/value.png"),
                                                          node->getAttributeName(i));
        QTableWidgetItem *valueItem = new QTableWidgetItem(node->getAttributeValue(i));
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        valueItem->setFlags(valueItem->flags() & ~Qt::ItemIsEditable);
        table->insertRow(i);
        table->setItem(i, 0, nameItem);
        table->setItem(i, 1, valueItem);
    }
    table->setSortingEnabled(true);
    table->horizontalHeader()->setSortIndicatorShown(indicatorShown);

    ui->text_tabs->clear();
    if (node->isElement) {
        ui->text_edit->setPlainText(QString(node->data));
        ui->text_tabs->insertTab(0, ui->text_tab, sharedIcon("://images/text.png"), tr("Text"));
    } else if (node->isImage) {
        ui->text_tabs->insertTab(0, ui->image_tab, sharedIcon("://images/Actions-tools-wizard.png"),
                                 tr("Image"));
        ui->image_label->setPixmap(QPixmap::fromImage(node->getImage()));
        QSize size = ui->image_label->pixmap(Qt::ReturnByValue).size();
        ui->scrollArea->widget()->resize(size);
        ui->image_label->resize(size);
    } else {
        QString text(node->data);
        ui->text_edit->setPlainText(text);
        // The view's layout runs inside setHtml and never ends on lengths of
        // millions of pixels; a document without a page size is not laid out,
        // so the lengths are bounded first.
        auto *decoded = static_cast<SelfContainedTextDocument *>(ui->decoded_text_edit->document());
        const QSizeF pageSize = decoded->pageSize();
        decoded->setPageSize(QSizeF(0, 0));
        ui->decoded_text_edit->setHtml(text);
        decoded->boundLengths();
        decoded->setPageSize(pageSize);
        ui->text_tabs->insertTab(0, ui->text_tab, sharedIcon("://images/text.png"), tr("Text"));
        ui->text_tabs->insertTab(1, ui->decoded_text_tab, sharedIcon("://images/decoded.png"),
                                 tr("Decoded Text"));
    }
    ui->text_tabs->setCurrentIndex(0);
}

QList<QTreeWidgetItem *> EditWindow::createTreeItems(XMLElement *node)
{
    QTreeWidgetItem *item = new QTreeWidgetItem;
    item->setText(0, node->name);
    item->setText(1, node->value);
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(node)));

    for (XMLElement *entry : qAsConst(node->attributes)) {
        QTreeWidgetItem *entryItem = new QTreeWidgetItem(item);
        entryItem->setText(0, entry->name);
        entryItem->setText(1, entry->value);
        entryItem->setIcon(0, sharedIcon(entry->isImage ? "://images/Actions-tools-wizard.png"
                                                        : "://images/value.png"));
        entryItem->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(entry)));
    }
    for (XMLElement *child : qAsConst(node->children))
        item->addChildren(createTreeItems(child));

    item->setIcon(0, sharedIcon("://images/tag.png"));
    return QList<QTreeWidgetItem *>() << item;
}

XMLElement *EditWindow::readElement(QDomElement element)
{
    SubtreeTexts texts(element);
    SharedStrings strings;
    int next = 0;
    return convertElement(element, texts.texts, next, strings);
}

// Document commands

int EditWindow::find(QString text)
{
    QTextEdit *view = nullptr;
    switch (currentIndex()) {
    case 0:
        if (ui->text_edit->hasFocus())
            view = ui->text_edit;
        else if (ui->decoded_text_edit->hasFocus())
            view = ui->decoded_text_edit;
        break;
    case 1:
        view = ui->source_tab;
        break;
    default:
        return 2;
    }

    if (view) {
        const QTextCursor match = view->document()->find(text, view->textCursor());
        if (match.isNull())
            return 0;
        view->setTextCursor(match);
        return 1;
    }

    QList<QTreeWidgetItem *> matches;
    for (int i = 0; i < ui->treeWidget->topLevelItemCount(); ++i)
        matches += collectMatches(ui->treeWidget->topLevelItem(i), text);

    const int current = matches.indexOf(ui->treeWidget->currentItem());
    if (current + 1 >= matches.size())
        return 0;
    QTreeWidgetItem *next = matches.at(current + 1);
    ui->treeWidget->setCurrentItem(next);
    itemClicked(next, 0);
    return 1;
}

void EditWindow::saveAs()
{
    const QString name = QFileDialog::getSaveFileName(this, tr("Save XML"), QString(),
                                                      tr("XML files (*.xml);;All files (*.*)"));
    if (name.isEmpty())
        return;

    // QSaveFile replaces an existing file only once every byte is written.
    // Its commit() does not notice a failed flush of buffered data, so the
    // count and the flush are checked first.
    QSaveFile file(name);
    const bool saved = file.open(QIODevice::WriteOnly)
            && file.write(content) == content.size()
            && file.flush()
            && file.commit();
    if (saved)
        return;

    const QString error = file.errorString();
    file.cancelWriting();
    QMessageBox::warning(this, tr("Save XML"),
                         tr("Cannot save %1:\n%2.").arg(QDir::toNativeSeparators(name), error));
}

void EditWindow::print()
{
    if (textPrinter)
        textPrinter->deleteLater();
    textPrinter = new TextPrinter(this);
    textPrinter->showPreview(ui->source_tab->document(), windowTitle());
}

void EditWindow::exportToPDF()
{
    if (textPrinter)
        textPrinter->deleteLater();
    textPrinter = new TextPrinter(this);
    textPrinter->exportPdf(ui->source_tab->document(), windowTitle(), sourceHighlighter);
}

QList<QTreeWidgetItem *> EditWindow::collectMatches(QTreeWidgetItem *item, QString text)
{
    QList<QTreeWidgetItem *> matches;
    if (item->text(0).contains(text, Qt::CaseSensitive))
        matches.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        matches += collectMatches(item->child(i), text);
    return matches;
}
