// A document window built from arbitrary bytes: opened, refreshed once and
// every tree row clicked with its last value tab shown, the way a user meets
// a hostile file.
#include "editwindow.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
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
    delete window;
    return 0;
}
