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
#include <QTextDecoder>
#include <QVariant>
#include <QXmlStreamReader>
#include <QtConcurrent>

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <future>
#include <memory>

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

// A read's work beside the views runs on one thread, kept for the
// program's life: the memory it frees then serves the next read, instead of
// staying with a thread that has gone.
QThreadPool *workerPool()
{
    static QThreadPool *pool = nullptr;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
    }
    return pool;
}

// Runs on a worker thread; the document is handed back to the thread of
// the views, with the wrap mode chosen for its text in its text option.
// The text goes in a piece of about a megabyte at a time, each ending at a
// line's end, so that only a piece of it is ever held twice; the document
// is the one a view's setViewText would make of the text up to its first
// zero byte.
QTextDocument *plainTextDocument(const QByteArray &utf8)
{
    const int Piece = 1 << 20;
    QTextDocument *document = new QTextDocument;
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // One decoder for all pieces, so that only a byte-order mark at the very
    // start is dropped, as the whole text's conversion does.
    std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForMib(106)->makeDecoder());
    // The usual wrap, unless a piece's lines need another.
    QTextOption::WrapMode wrap = LongLineWrap::forText(QString());
    QVector<int> continuations;
    const int size = int(qstrnlen(utf8.constData(), uint(utf8.size())));
    for (int start = 0; start < size;) {
        const int newline = utf8.indexOf('\n', qMin(start + Piece, size) - 1);
        const int end = newline < 0 || newline >= size ? size : newline + 1;
        const QString text = decoder->toUnicode(utf8.constData() + start, end - start);
        if (wrap != QTextOption::WrapAnywhere)
            wrap = LongLineWrap::forText(text);
        // The piece goes on in the document's last block.
        const int firstBlock = document->blockCount() - 1;
        QVector<int> pieceContinuations;
        cursor.insertText(LinePieces::cut(text, &pieceContinuations));
        for (int block : qAsConst(pieceContinuations))
            continuations.append(firstBlock + block);
        start = end;
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    LinePieces::mark(document, continuations);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(wrap);
    document->setDefaultTextOption(option);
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

// The rows go first, so that no row refers to a node being released.
void releaseRows(QTreeWidgetItem *rows)
{
    XMLElement *model = nodeOf(rows);
    delete rows;
    deleteModel(model);
}

// Removes the rows first, so that no row refers to a node being released.
void clearTree(QTreeWidget *tree)
{
    XMLElement *model = tree->topLevelItemCount() > 0 ? nodeOf(tree->topLevelItem(0)) : nullptr;
    tree->clear();
    if (model)
        deleteModel(model);
}

// Adds the rows below a node's row. Each row is added while it has no
// children: the toolkit walks the whole subtree of a row it is given, which
// costs a tree built from its leaves up its size times its depth.
void addRows(QTreeWidgetItem *item, XMLElement *node)
{
    for (XMLElement *entry : qAsConst(node->attributes)) {
        item->addChild(new TreeRow(entry, sharedIcon(entry->isImage ? "://images/Actions-tools-wizard.png"
                                                                    : "://images/value.png")));
    }
    for (XMLElement *child : qAsConst(node->children)) {
        QTreeWidgetItem *row = new TreeRow(child, sharedIcon("://images/tag.png"));
        item->addChild(row);
        addRows(row, child);
    }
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
    // Nothing is ever undone in a read-only editor, and each text set would
    // otherwise keep a copy of itself until the undo history is emptied.
    preview->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, false);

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

    if (!readContent())
        return;
    setWindowTitle(QFileInfo(fileName).fileName());
    // The texts do not depend on the parse, and the model is plain data
    // until it reaches the tree: the document is parsed and converted on a
    // worker thread while "Source" and "Preview" are filled here.
    std::promise<bool> parsed;
    std::future<bool> parsedAnswer = parsed.get_future();
    const QByteArray bytes = content;
    QFuture<XMLElement *> model = QtConcurrent::run(workerPool(), [this, bytes, &parsed] {
        return parseModel(bytes, &parsed);
    });
    showText();
    // Once the new document has parsed, the old rows and their model are
    // released on the worker thread, after the new ones are built: a large
    // document's take a second to free.
    QTreeWidgetItem *oldRows = parsedAnswer.get() ? takeRows() : nullptr;
    if (XMLElement *root = model.result())
        showModel(root);
    if (oldRows)
        QtConcurrent::run(workerPool(), releaseRows, oldRows);
}

bool EditWindow::readContent()
{
    QByteArray bytes;
    if (!WholeFile::read(fileName, &bytes))
        return false;
    content = bytes;
    return true;
}

// Runs on a worker thread; says whether the document parsed as soon as it
// is known, and returns null when it did not. The DOM goes as soon as it is
// converted.
XMLElement *EditWindow::parseModel(const QByteArray &bytes, std::promise<bool> *parsed)
{
    QDomDocument document;
    bool parses = false;
    {
        // The window waits for the answer, whatever happens.
        const auto answer = qScopeGuard([&] { parsed->set_value(parses); });
        parses = BoundedXmlReader::setContent(&document, bytes);
    }
    return parses ? readElement(document.documentElement()) : nullptr;
}

// The decoded text lives only until both views have it.
void EditWindow::showText()
{
    ui->source_tab->clear();
    preview->clear();
    // Always plain text: the automatic format would render some files as HTML.
    const QString text = decodeText(content);
    setViewText(ui->source_tab, text);
    preview->setText(text);
}

// The old rows leave the tree, and the old root's text goes. Rows out of a
// tree are plain data.
QTreeWidgetItem *EditWindow::takeRows()
{
    // A new node may take the address of a released one.
    shownPicture = nullptr;
    ui->text_edit->clear();
    return ui->treeWidget->takeTopLevelItem(0);
}

void EditWindow::showModel(XMLElement *root)
{
    // Filling a text document with a large file takes longer than the rows:
    // the root's "Text", shown first, is filled on a worker thread meanwhile.
    QFuture<QTextDocument *> rootText = QtConcurrent::run(workerPool(), plainTextDocument, root->getData());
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
            setViewText(ui->text_edit, QString(node->getData()));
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
    addRows(item, node);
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
