#include "editwindow.h"
#include "ui_editwindow.h"

#include "modelbuilder.h"
#include "xmlelement.h"
#include "textprinter.h"
#include "treerow.h"
#include "xmlhighlighter.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QFileInfo>
#include <QHash>
#include <QDomDocument>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QTextCodec>
#include <QVariant>
#include <QXmlStreamReader>


#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

namespace {

// Deeper documents are treated as XML that does not parse: the DOM parser,
// its writer and the model conversion all recurse once per level.
const int MaximumDepth = 256;

// A rough count of element levels in the text, for what the reader rejects
// but the DOM parser may still take (an XML 1.1 declaration, an unknown
// encoding): skips comments, CDATA, processing instructions, declarations
// and quoted attribute values.
int roughDepth(const QString &text)
{
    const int length = text.size();
    int depth = 0;
    int deepest = 0;
    int i = 0;
    auto skipPast = [&](const char *end, int from) {
        int found = text.indexOf(QLatin1String(end), from);
        i = found < 0 ? length : found + int(qstrlen(end));
    };
    while (i < length) {
        if (text.at(i) != QLatin1Char('<')) {
            ++i;
        } else if (text.midRef(i, 4) == QLatin1String("<!--")) {
            skipPast("-->", i + 4);
        } else if (text.midRef(i, 9) == QLatin1String("<![CDATA[")) {
            skipPast("]]>", i + 9);
        } else if (text.midRef(i, 2) == QLatin1String("<?")) {
            skipPast("?>", i + 2);
        } else if (text.midRef(i, 2) == QLatin1String("<!")) {
            int brackets = 0;
            for (++i; i < length; ++i) {
                QChar c = text.at(i);
                if (c == QLatin1Char('['))
                    ++brackets;
                else if (c == QLatin1Char(']'))
                    --brackets;
                else if (c == QLatin1Char('>') && brackets <= 0)
                    break;
            }
            ++i;
        } else if (text.midRef(i, 2) == QLatin1String("</")) {
            --depth;
            skipPast(">", i + 2);
        } else {
            QChar quote;
            for (++i; i < length; ++i) {
                QChar c = text.at(i);
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    quote = c;
                } else if (c == QLatin1Char('>')) {
                    break;
                }
            }
            if (i >= length || text.at(i - 1) != QLatin1Char('/'))
                deepest = qMax(deepest, ++depth);
            ++i;
        }
    }
    return deepest;
}

bool isNestedTooDeep(const QByteArray &bytes, const QString &text)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > MaximumDepth)
                return true;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return reader.hasError() && roughDepth(text) > MaximumDepth;
}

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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    content = file.readAll();

    // Always plain text: the automatic format would render some files as HTML.
    QString text = decodeText(content);
    ui->source_tab->setPlainText(text);
    preview->setText(text);
    setWindowTitle(QFileInfo(fileName).fileName());

    // The parsed document is dropped as soon as it is converted.
    QDomDocument document;
    bool parsed = !isNestedTooDeep(content, text) && document.setContent(content);
    text.clear();
    file.close();
    if (!parsed)
        return;

    clearTree(ui->treeWidget);

    XMLElement *root = readElement(document.documentElement());
    document.clear();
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
    // One row at a time would cost the header a pass over all rows each.
    table->setRowCount(node->attributeCount());
    for (int i = 0; i < node->attributeCount(); ++i) {
        QTableWidgetItem *nameItem = new QTableWidgetItem(sharedIcon("://images/value.png"),
                                                          node->getAttributeName(i));
        QTableWidgetItem *valueItem = new QTableWidgetItem(node->getAttributeValue(i));
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        valueItem->setFlags(valueItem->flags() & ~Qt::ItemIsEditable);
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
        ui->decoded_text_edit->setHtml(text);
        ui->text_tabs->insertTab(0, ui->text_tab, sharedIcon("://images/text.png"), tr("Text"));
        ui->text_tabs->insertTab(1, ui->decoded_text_tab, sharedIcon("://images/decoded.png"),
                                 tr("Decoded Text"));
    }
    ui->text_tabs->setCurrentIndex(0);
}

QList<QTreeWidgetItem *> EditWindow::createTreeItems(XMLElement *node)
{
    QTreeWidgetItem *item = new TreeRow(node, sharedIcon("://images/tag.png"));
    for (XMLElement *entry : qAsConst(node->attributes)) {
        item->addChild(new TreeRow(entry, sharedIcon(entry->isImage ? "://images/Actions-tools-wizard.png"
                                                                    : "://images/value.png")));
    }
    for (XMLElement *child : qAsConst(node->children))
        item->addChildren(createTreeItems(child));
    return QList<QTreeWidgetItem *>() << item;
}

XMLElement *EditWindow::readElement(QDomElement element)
{
    ModelBuilder builder;
    return builder.build(element);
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
