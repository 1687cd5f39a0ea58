#include "editwindow.h"
#include "ui_editwindow.h"

#include "boundedtextdelegate.h"
#include "boundedxmlreader.h"
#include "decodedtextfiller.h"
#include "linepieces.h"
#include "longlinewrap.h"
#include "modelbuilder.h"
#include "selfcontainedtextdocument.h"
#include "textprinter.h"
#include "treerow.h"
#include "viewhighlighter.h"
#include "wholefile.h"
#include "xmlelement.h"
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
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextCodec>
#include <QVariant>
#include <QXmlStreamReader>
#include <QtConcurrent>

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

namespace {

// Decodes the file's text the way the XML parser does: a byte-order mark
// first, then the encoding named in the XML declaration, else UTF-8. The
// text ends before its first zero character, as a QString made from UTF-8
// bytes does: the preview's editor takes no text past one.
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
    QString text = codec->toUnicode(bytes);
    const int zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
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

// Runs on a worker thread; the document is handed back to the thread of
// the views, with the wrap mode chosen for its text in its text option.
QTextDocument *plainTextDocument(const QByteArray &utf8)
{
    QTextDocument *document = new QTextDocument;
    const QString text(utf8);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(LongLineWrap::forText(text));
    document->setDefaultTextOption(option);
    QVector<int> continuations;
    document->setPlainText(LinePieces::cut(text, &continuations));
    LinePieces::mark(document, continuations);
    document->moveToThread(QCoreApplication::instance()->thread());
    return document;
}

// The old text goes first: it would be laid out again in the new mode.
void setWrapMode(QPlainTextEdit *view, QTextOption::WrapMode mode)
{
    if (view->wordWrapMode() == mode)
        return;
    view->clear();
    view->setWordWrapMode(mode);
}

// Gives the view a document filled elsewhere, set up as the view sets up
// its own, and releases the one it had.
void setViewDocument(QPlainTextEdit *view, QTextDocument *document)
{
    // A shown view lays out its last lines in its own mode as it takes the
    // document, so the mode comes first.
    setWrapMode(view, document->defaultTextOption().wrapMode());
    QPointer<QTextDocument> old = view->document();
    document->setParent(view);
    document->setDefaultFont(view->font());
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->documentLayout()->setPaintDevice(view->viewport());
    view->setDocument(document);
    // The view deletes only the document it made itself.
    delete old;
}

// Sets the view's text with the wrap mode that lays it out at once, its
// long lines in pieces.
void setViewText(QPlainTextEdit *view, const QString &text)
{
    setWrapMode(view, LongLineWrap::forText(text));
    QVector<int> continuations;
    view->setPlainText(LinePieces::cut(text, &continuations));
    LinePieces::mark(view->document(), continuations);
}

void warnCannotSave(QWidget *window, const QString &name, const QString &error)
{
    QMessageBox::warning(window, EditWindow::tr("Save XML"),
                         EditWindow::tr("Cannot save %1:\n%2.").arg(QDir::toNativeSeparators(name), error));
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
    readText = nullptr;
    shownPicture = nullptr;
    ui->treeWidget->header()->resizeSection(0, 200);
    ui->treeWidget->setItemDelegate(new BoundedTextDelegate(ui->treeWidget));
    ui->attributes_table->setItemDelegate(new BoundedTextDelegate(ui->attributes_table));
    this->fileName = fileName;

    // "Source" and "Text" are QPlainTextEdit, unlike the rest of the form:
    // QTextEdit lays out the whole text, and again at every width change,
    // which freezes the window on large files. They colour only the lines
    // they show. "Decoded Text" renders HTML, so it stays a QTextEdit.
    sourceHighlighter = (new ViewHighlighter(ui->source_tab))->highlighter();
    new ViewHighlighter(ui->text_edit);
    ui->decoded_text_edit->setDocument(new SelfContainedTextDocument(ui->decoded_text_edit));
    new XmlHighlighter(ui->decoded_text_edit->document());
    decodedText = new DecodedTextFiller(ui->decoded_text_edit, ui->text_tabs);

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

    QByteArray bytes;
    if (!WholeFile::read(fileName, &bytes))
        return;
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
            // A new node may take the address of a released one.
            shownPicture = nullptr;
            // The new root's text replaces it below; on a refresh it would
            // otherwise stay alive beside the new model.
            ui->text_edit->clear();
            root = readElement(document.documentElement());
        }
    }

    // Filling a text document with a large file takes about as long as the
    // parse. The root's "Text", shown first, is filled on a worker thread
    // while "Source", the preview and the tree are filled here. ("Source"
    // is not: a view given a document lays out every line at once, which it
    // otherwise does only once shown.)
    QFuture<QTextDocument *> rootText;
    if (root)
        rootText = QtConcurrent::run(plainTextDocument, root->data);

    // Always plain text: the automatic format would render some files as HTML.
    QString text = decodeText(content);
    setViewText(ui->source_tab, text);
    preview->setText(text);
    text.clear();

    if (!root)
        return;
    ui->treeWidget->addTopLevelItems(createTreeItems(root));
    QTreeWidgetItem *top = ui->treeWidget->topLevelItem(0);
    ui->treeWidget->setCurrentItem(top);
    readText = rootText.result();
    itemClicked(top, 0);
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
        if (readText) {
            // The root's text, filled during the read.
            setViewDocument(ui->text_edit, readText);
            readText = nullptr;
        } else {
            setViewText(ui->text_edit, QString(node->data));
        }
        ui->text_tabs->insertTab(0, ui->text_tab, sharedIcon("://images/text.png"), tr("Text"));
    } else if (node->isImage) {
        ui->text_tabs->insertTab(0, ui->image_tab, sharedIcon("://images/Actions-tools-wizard.png"),
                                 tr("Image"));
        // The label still shows this node's picture, or its refusal, after
        // a click elsewhere that showed no other picture.
        if (node != shownPicture) {
            ui->image_label->setPixmap(QPixmap::fromImage(node->getImage()));
            shownPicture = node;
        }
        QSize size = ui->image_label->pixmap(Qt::ReturnByValue).size();
        ui->scrollArea->widget()->resize(size);
        ui->image_label->resize(size);
    } else {
        const QString text(node->data);
        setViewText(ui->text_edit, text);
        decodedText->setText(text);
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

// QPlainTextEdit and QTextEdit have the same cursor calls but no common base
// that declares them.
template <class View>
static int findInView(View *view, const QString &text)
{
    const QTextCursor match = LinePieces::find(view->document(), text, view->textCursor());
    if (match.isNull())
        return 0;
    view->setTextCursor(match);
    return 1;
}

int EditWindow::find(QString text)
{
    switch (currentIndex()) {
    case 0:
        if (ui->text_edit->hasFocus())
            return findInView(ui->text_edit, text);
        if (ui->decoded_text_edit->hasFocus())
            return findInView(ui->decoded_text_edit, text);
        break;
    case 1:
        return findInView(ui->source_tab, text);
    default:
        return 2;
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
    // Only a read that succeeded gives content, even an empty one; without
    // it there is nothing to copy.
    if (content.isNull()) {
        warnCannotSave(this, name, tr("The document's file could not be read"));
        return;
    }

    // QSaveFile replaces an existing file only once every byte is written;
    // where the folder takes no temporary file, a writable file is written
    // in place. A write or flush that gets only part of the bytes out sets
    // no error, so the rest is tried again: that attempt fails at once and
    // tells why ("No space left on device"). commit() does not notice a
    // failed flush, so the flush comes first.
    QSaveFile file(name);
    file.setDirectWriteFallback(true);
    bool saved = file.open(QIODevice::WriteOnly);
    qint64 written = 0;
    while (saved && written < content.size()) {
        const qint64 count = file.write(content.constData() + written, content.size() - written);
        saved = count > 0;
        written += qMax<qint64>(count, 0);
    }
    saved = saved && (file.flush() || file.flush()) && file.commit();
    if (saved)
        return;

    const QString error = file.errorString();
    file.cancelWriting();
    warnCannotSave(this, name, error);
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
