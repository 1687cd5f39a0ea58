/*
 * Declares a tab widget that, given a file name, reads the file's bytes into content, builds an
 * XMLElement tree from them and shows them both as text and as a tree of items. It can also search
 * the shown content, print it, export it to PDF and save it under another name.
 */
#ifndef EDITWINDOW_H
#define EDITWINDOW_H

#include <QByteArray>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QTabWidget>

#include <future>

// These types appear here only through pointers, so declaring their names is enough and their
// headers stay out of this one.
class DecodedTextFiller;
class QTextDocument;
class QTreeWidgetItem;
class QsciScintilla;
class TextPrinter;
class XMLElement;
class XmlHighlighter;

namespace Ui {
class EditWindow;
}

class EditWindow : public QTabWidget
{
    Q_OBJECT

public:
    explicit EditWindow(QString fileName, QWidget *parent = nullptr);
    ~EditWindow();

    int find(QString text);
    void print();
    void exportToPDF();

private slots:
    void itemClicked(QTreeWidgetItem *p_Item, int p_Id);

public slots:
    void readFile();
    void saveAs();

private:
    bool readContent();
    // The parse is handed a promise of a bool as well as the bytes.
    XMLElement *parseModel(const QByteArray &bytes, std::promise<bool> *parsed);
    void showText();
    QTreeWidgetItem *takeRows();
    void showModel(XMLElement *root);
    QList<QTreeWidgetItem *> createTreeItems(XMLElement *node);
    XMLElement *readElement(QDomElement element);
    QList<QTreeWidgetItem *> collectMatches(QTreeWidgetItem *item, QString text);

    Ui::EditWindow *ui;
    QString fileName;
    QByteArray content;
    XmlHighlighter *sourceHighlighter;
    TextPrinter *textPrinter;
    // The root's "Text" document, filled during a read until it is shown.
    QTextDocument *readText;
    // The image entry whose picture image_label shows.
    const XMLElement *shownPicture;
    DecodedTextFiller *decodedText;
    QsciScintilla *preview;
};

#endif // EDITWINDOW_H
