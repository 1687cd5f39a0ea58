// A document window built from arbitrary bytes: opened, refreshed once and
// every tree row clicked with its last value tab shown, the way a user meets
// a hostile file. Every element node's text must be its element as the DOM
// writer saves it.
#include "boundedxmlreader.h"
#include "editwindow.h"
#include "xmlelement.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTextStream>
#include <QTreeWidgetItemIterator>

#include <cstddef>
#include <cstdint>

namespace {

// Qt's warnings about broken pictures and encodings would flood the log;
// fatal messages still abort.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// One application and one file for the whole run. The application stays
// to the end, reachable, so the leak checker does not count it; the folder
// goes at the exit.
QString inputPath()
{
    static QString path;
    if (path.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(dropMessage);
        static int argc = 1;
        static char name[] = "fuzz_editwindow";
        static char *argv[] = { name, nullptr };
        new QApplication(argc, argv);
        static QTemporaryDir dir;
        path = dir.filePath("input.xml");
    }
    return path;
}

QByteArray saved(const QDomElement &element)
{
    QString text;
    QTextStream stream(&text);
    element.save(stream, 4);
    stream.flush();
    return text.toUtf8();
}

void compareWithSave(XMLElement *node, const QDomElement &element)
{
    QDomNode first = element.firstChild();
    const bool image = !first.isNull() && first.nodeType() == QDomNode::CDATASectionNode;
    if (node->getData() != (image ? QByteArray() : saved(element)))
        qFatal("the text of <%s> differs from its save", qPrintable(element.tagName()));
    int i = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement(), ++i) {
        if (i >= node->childCount())
            qFatal("<%s> has fewer child nodes than elements", qPrintable(element.tagName()));
        compareWithSave(node->getChild(i), child);
    }
}

// The same parse as the window's, of the bytes it read.
void checkTexts(QTreeWidget *tree, const QByteArray &bytes)
{
    if (tree->topLevelItemCount() == 0)
        return;
    QDomDocument document;
    if (!BoundedXmlReader::setContent(&document, bytes))
        qFatal("the window has a tree of bytes that do not parse");
    auto *root = static_cast<XMLElement *>(tree->topLevelItem(0)->data(0, Qt::UserRole).value<void *>());
    compareWithSave(root, document.documentElement());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = inputPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    EditWindow *window = new EditWindow(path, nullptr);
    window->readFile();
    // Through the tree's signal, so that the window's own connection runs.
    QTreeWidget *tree = window->findChild<QTreeWidget *>("treeWidget");
    QTabWidget *tabs = window->findChild<QTabWidget *>("text_tabs");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        emit tree->itemClicked(*it, 0);
        tabs->setCurrentIndex(tabs->count() - 1);
    }
    checkTexts(tree, QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    delete window;
    return 0;
}
