// The main window: its form, the document actions, opening and closing
// documents, the title, tiling, find messages, about dialogs and settings.
#include "editwindow.h"
#include "finddialog.h"
#include "listcheckableitem.h"
#include "mainwindow.h"
#include "slistwidget.h"
#include "ui_mainwindow.h"
#include "freedblocks.h"
#include "modaldriver.h"
#include "procstatus.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// Exercises MainWindow through its form, its slots and the modal dialogs it raises.
// openThroughDialog triggers Open and lets a ModalDriver answer the file dialog, and note records
// what each modal showed. Small helpers find the MDI area, the SListWidget strip and its visible
// ListCheckableItem entries. init gives every test a cleared QSettings store, and cleanup flushes
// deferred deletions, because closed sub-windows and entries only disappear when those run. main
// points XDG_CONFIG_HOME at a temporary folder and sets the application and organization names
// first, so QSettings() writes to a private store. catalogPath and notesPath are two readable test
// documents.
const QString catalogPath = QUILLMERE_TEST_DATA "/mainwindow/catalog.xml";
const QString notesPath = QUILLMERE_TEST_DATA "/mainwindow/notes.xml";

// These must be disabled with no document open and enabled while one is; enabledActions checks
// exactly these names plus the always-enabled three.
const QStringList documentActions = {
    "actionCascade", "actionFind", "actionFind_next", "actionPrint", "actionRefresh",
    "actionSave_as", "actionSave_to_PDF", "actionTile_horizontally", "actionTile_vertically"
};
const QStringList alwaysEnabledActions = { "actionOpen", "actionExit", "actionAbout" };

// What a modal dialog showed before the test answered it.
struct SeenDialog
{
    bool seen = false;
    QString title;
    QString text;
    QStringList filters;
    // The number of message-box buttons; it stays 0 for every other kind of dialog.
    int buttons = 0;
    bool information = false;
    // Problems reported by openThroughDialog and the driver; it is empty when everything went as
    // planned.
    QStringList unexpected;
};

// Records whatever the tests compare. filters is filled only for file dialogs; text, buttons and
// information only for message boxes. The other fields keep their defaults.
void note(SeenDialog *p_Seen, QWidget *p_Modal)
{
    p_Seen->seen = true;
    p_Seen->title = p_Modal->windowTitle();
    if (QFileDialog *fileDialog = qobject_cast<QFileDialog *>(p_Modal))
        p_Seen->filters = fileDialog->nameFilters();
    if (QMessageBox *box = qobject_cast<QMessageBox *>(p_Modal)) {
        p_Seen->text = box->text();
        p_Seen->buttons = box->buttons().count();
        p_Seen->information = box->icon() == QMessageBox::Information;
    }
}

// Triggers "Open..." and answers the dialog with p_Path (empty: cancel).
// With p_Remove the file is deleted once the dialog has accepted it.
SeenDialog openThroughDialog(MainWindow &p_Window, const QString &p_Path, bool p_Remove = false)
{
    SeenDialog seen;
    ModalDriver driver;
    // The lambda copies p_Path and p_Remove but holds seen by reference; it runs inside trigger()
    // while the dialog is modal, before seen is returned.
    driver.expect("QFileDialog", [&seen, p_Path, p_Remove](QWidget *p_Modal) {
        note(&seen, p_Modal);
        QFileDialog *dialog = static_cast<QFileDialog *>(p_Modal);
        if (p_Path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed as a user would: selectFile() leaves the name field
        // alone while that field has the focus.
        QLineEdit *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        // The name field is used when present; selectFile is the fallback when the dialog has no
        // such field.
        if (name)
            name->setText(p_Path);
        else
            dialog->selectFile(p_Path);
        // The dialog can refuse the name and stay open, which the visibility check below relies
        // on.
        QMetaObject::invokeMethod(dialog, "accept");
        // The file is removed only after the dialog has closed with the path, so the window is
        // handed a path that no longer exists.
        if (p_Remove && !dialog->isVisible())
            QFile::remove(p_Path);
    });
    p_Window.findChild<QAction *>("actionOpen")->trigger();
    // The dialog is modal: it has been answered once the action returns.
    if (!driver.allAnswered())
        seen.unexpected << "the open dialog did not come";
    // Appended after the missing-dialog note, so a test can compare the whole list against an
    // empty one.
    seen.unexpected += driver.unexpected();
    return seen;
}

QMdiArea *areaOf(MainWindow &p_Window)
{
    // Found by object name, so a rename in the form makes every test that uses the area fail.
    return p_Window.findChild<QMdiArea *>("mdiArea");
}

SListWidget *stripOf(MainWindow &p_Window)
{
    // findChild without a name returns the first SListWidget anywhere under the window.
    return p_Window.findChild<SListWidget *>();
}

QStringList enabledActions(MainWindow &p_Window)
{
    QStringList enabled;
    // Every name in both lists has to be an action on the window, because findChild's result is
    // used unchecked.
    for (const QString &name : documentActions + alwaysEnabledActions) {
        if (p_Window.findChild<QAction *>(name)->isEnabled())
            enabled << name;
    }
    // Sorted, so a comparison does not depend on list order; callers compare against sorted()
    // lists.
    enabled.sort();
    return enabled;
}

QStringList sorted(QStringList p_List)
{
    p_List.sort();
    return p_List;
}

// Lets closed sub-windows and removed entries go.
void settle()
{
    // Deferred deletions first, then events they posted, then the deletions those events caused,
    // such as an entry removed after its sub-window went.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<ListCheckableItem *> listedEntries(MainWindow &p_Window)
{
    QList<ListCheckableItem *> entries;
    // Only visible entries count, so entries that are hidden but not yet deleted are left out.
    const QList<ListCheckableItem *> all = stripOf(p_Window)->findChildren<ListCheckableItem *>();
    for (ListCheckableItem *entry : all) {
        if (entry->isVisible())
            entries << entry;
    }
    return entries;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formCreatesItsObjectsInOrder();
    void formMenus();
    void formActions_data();
    void formActions();
    void formKeepsAnObjectName();
    void formStripContainerIsFixed_data();
    void formStripContainerIsFixed();

    void slotsInOrder();
    void firstStart();
    void openDialogCancelled();
    void openFiles();
    void titleFollowsActivation();
    void closeThroughEntry();
    void closeInactiveEntry();
    void closeThroughSubWindow();
    void destroyedWhileDocumentCloses();
    void closedDocumentGivesTheHeapBack_data();
    void closedDocumentGivesTheHeapBack();
    void refreshRereadsTheActiveDocument();
    void heldRefreshKeyRereadsOnce();
    void commandsGoToTheActiveDocument_data();
    void commandsGoToTheActiveDocument();
    void tileOneSubWindow();
    void tileThreeSubWindows_data();
    void tileThreeSubWindows();
    void findMessages_data();
    void findMessages();
    void findWithoutDocument();
    void aboutDialogs();
    void settingsWrittenAtQuit();
};

void TestMainWindow::init()
{
    // A cleared store means no geometry or state saved by an earlier test can change the next
    // window.
    QSettings().clear();
}

void TestMainWindow::cleanup()
{
    // Without this, sub-windows and entries closed by one test could still be pending when the
    // next one starts.
    settle();
}

void TestMainWindow::formCreatesItsObjectsInOrder()
{
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);

    QStringList named;
    // Qt's internal children (named _q_…) and the main window's _layout are skipped; the rest must
    // appear in the order setupUi creates them.
    for (QObject *child : window.children()) {
        if (!child->objectName().isEmpty() && !child->objectName().startsWith("_q_")
            && child->objectName() != "_layout")
            named << child->objectName();
    }
    QCOMPARE(named, QStringList({ "actionAbout", "actionOpen", "actionSave_as", "actionFind",
                                  "actionFind_next", "actionPrint", "actionSave_to_PDF",
                                  "actionExit", "actionCascade", "actionTile_horizontally",
                                  "actionTile_vertically", "actionRefresh", "centralWidget",
                                  "menuBar", "statusBar" }));

    QStringList central;
    for (QObject *child : ui.centralWidget->children())
        central << child->objectName();
    QCOMPARE(central, QStringList({ "verticalLayout", "windows_list_widget", "mdiArea" }));

    QStringList menus;
    // FindDirectChildrenOnly keeps submenus out. This order is creation order, which differs from
    // the menu bar's order checked in formMenus.
    for (QMenu *menu : ui.menuBar->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        menus << menu->objectName();
    QCOMPARE(menus, QStringList({ "menu_Help", "menu_File", "menu_Find", "menu_Windows" }));

    QCOMPARE(window.objectName(), QString("MainWindow"));
    // The form's size; firstStart expects MainWindow to keep it when no geometry is stored.
    QCOMPARE(window.size(), QSize(922, 617));
    QCOMPARE(window.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(window.windowTitle(), QString("MainWindow"));
    QCOMPARE(window.centralWidget(), ui.centralWidget);
    QCOMPARE(window.menuBar(), ui.menuBar);
    QCOMPARE(window.statusBar(), ui.statusBar);
    QCOMPARE(ui.verticalLayout->spacing(), 3);
    QCOMPARE(ui.verticalLayout->contentsMargins(), QMargins());
    QCOMPARE(ui.verticalLayout_2->spacing(), 6);
    QCOMPARE(ui.verticalLayout_2->contentsMargins(), QMargins());
    QCOMPARE(ui.verticalLayout_2->count(), 0);
    QCOMPARE(ui.statusBar->currentMessage(), QString());
    QVERIFY(ui.statusBar->findChildren<QLabel *>().isEmpty());
    QVERIFY(window.findChildren<QToolBar *>().isEmpty());
    QVERIFY(window.findChildren<QDockWidget *>().isEmpty());
}

void TestMainWindow::formMenus()
{
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);

    QStringList bar;
    for (QAction *action : ui.menuBar->actions())
        bar << action->text();
    QCOMPARE(bar, QStringList({ "&File", "&Edit", "&Windows", "&Info" }));

    // Separators are listed as "|" and have to be owned by the menu that shows them.
    auto entries = [](QMenu *p_Menu) {
        QStringList texts;
        for (QAction *action : p_Menu->actions()) {
            texts << (action->isSeparator() ? QString("|") : action->objectName());
            if (action->isSeparator())
                Q_ASSERT(action->parent() == p_Menu);
        }
        return texts;
    };
    QCOMPARE(entries(ui.menu_File),
             QStringList({ "actionOpen", "actionSave_as", "actionSave_to_PDF", "|", "actionRefresh",
                           "|", "actionPrint", "|", "actionExit" }));
    QCOMPARE(entries(ui.menu_Find), QStringList({ "actionFind", "actionFind_next" }));
    QCOMPARE(entries(ui.menu_Windows),
             QStringList({ "actionCascade", "actionTile_horizontally", "actionTile_vertically" }));
    QCOMPARE(entries(ui.menu_Help), QStringList({ "actionAbout" }));
}

void TestMainWindow::formActions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("About") << "actionAbout" << "About..." << QKeySequence();
    QTest::newRow("Open") << "actionOpen" << "Open..." << QKeySequence(Qt::CTRL + Qt::Key_O);
    QTest::newRow("Save as") << "actionSave_as" << "Save as..." << QKeySequence(Qt::CTRL + Qt::Key_S);
    QTest::newRow("Find") << "actionFind" << "Find..." << QKeySequence(Qt::CTRL + Qt::Key_F);
    QTest::newRow("Find next") << "actionFind_next" << "Find next" << QKeySequence(Qt::Key_F3);
    QTest::newRow("Print") << "actionPrint" << "Print..." << QKeySequence(Qt::CTRL + Qt::Key_P);
    QTest::newRow("Save to PDF") << "actionSave_to_PDF" << "Save to PDF..."
                                 << QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S);
    QTest::newRow("Exit") << "actionExit" << "Exit" << QKeySequence();
    QTest::newRow("Cascade") << "actionCascade" << "Cascade" << QKeySequence();
    QTest::newRow("Tile horizontally") << "actionTile_horizontally" << "Tile horizontally" << QKeySequence();
    QTest::newRow("Tile vertically") << "actionTile_vertically" << "Tile vertically" << QKeySequence();
    QTest::newRow("Refresh") << "actionRefresh" << "Refresh" << QKeySequence(Qt::CTRL + Qt::Key_R);
}

void TestMainWindow::formActions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);

    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);

    QAction *action = window.findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->parent(), &window);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isEnabled());
    QVERIFY(!action->isCheckable());
    QVERIFY(!action->icon().pixmap(16).isNull());
    // A tool tip is the text without its ellipsis, e.g. "Open..." becomes "Open".
    QCOMPARE(action->toolTip(), QString(text).remove("..."));
    QCOMPARE(action->statusTip(), QString());
}

void TestMainWindow::formKeepsAnObjectName()
{
    QMainWindow window;
    // setupUi must not overwrite an object name that is already set.
    window.setObjectName("Viewer");
    Ui_MainWindow ui;
    ui.setupUi(&window);
    QCOMPARE(window.objectName(), QString("Viewer"));
}

void TestMainWindow::formStripContainerIsFixed_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("form size") << QSize(922, 617);
    QTest::newRow("small") << QSize(400, 300);
    QTest::newRow("large") << QSize(1200, 900);
}

void TestMainWindow::formStripContainerIsFixed()
{
    QFETCH(QSize, size);

    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QRect strip = ui.windows_list_widget->geometry();
    const QRect area = ui.mdiArea->geometry();
    // The strip spans the full width at a fixed 36 pixels at every size, and the MDI area starts
    // after the layout's 3-pixel spacing. With the strip at rows 0 to 35, area.top() is 35 + 1 + 3
    // = 39.
    QCOMPARE(strip, QRect(0, 0, ui.centralWidget->width(), 36));
    QCOMPARE(area.top(), strip.bottom() + 1 + 3);
    QCOMPARE(area.left(), 0);
    QCOMPARE(area.width(), ui.centralWidget->width());
    // The area runs down to the central widget's last row, so it takes all height left over at
    // each window size.
    QCOMPARE(area.bottom(), ui.centralWidget->height() - 1);
}

void TestMainWindow::slotsInOrder()
{
    const QMetaObject *meta = &MainWindow::staticMetaObject;
    QCOMPARE(meta->className(), "MainWindow");
    QStringList slotList;
    // methodOffset skips QMainWindow's inherited methods, so only MainWindow's own are listed, and
    // each must be a private slot.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
        slotList << QString::fromLatin1(method.typeName()) + ' ' + method.methodSignature();
    }
    // Dispatch goes by index: the first fifteen keep their places; the
    // destruction report of sub-windows comes after them.
    QCOMPARE(slotList, QStringList({ "void loadSettings()", "void writeSettings()",
                                     "void showAboutDialog()", "EditWindow* activeMdiChild()",
                                     "void openFile()", "void saveAs()", "void refresh()",
                                     "void exportToPDF()", "void print()", "void tileVertically()",
                                     "void tileHorizontally()",
                                     "void itemClicked(ListCheckableItem*)",
                                     "void itemClosed(ListCheckableItem*)",
                                     "void subWindowActivated(QMdiSubWindow*)", "void find()",
                                     "void subWindowDestroyed()" }));
}

void TestMainWindow::firstStart()
{
    MainWindow window;
    // With a cleared store there is no saved geometry, so the form's size stays.
    QCOMPARE(window.size(), QSize(922, 617));
    QCOMPARE(enabledActions(window), sorted(alwaysEnabledActions));
    QCOMPARE(stripOf(window)->count(), 0);
    QCOMPARE(stripOf(window)->parentWidget()->objectName(), QString("windows_list_widget"));
    // The window creates its find dialog up front but keeps it hidden.
    QVERIFY(!window.findChild<FindDialog *>()->isVisible());
}

void TestMainWindow::openDialogCancelled()
{
    MainWindow window;
    window.show();
    const SeenDialog seen = openThroughDialog(window, QString());
    QVERIFY(seen.seen);
    // Title and filters are what the user sees when choosing a file.
    QCOMPARE(seen.title, QString("Open XML file"));
    QCOMPARE(seen.filters, QStringList({ "XML files (*.xml)", "All files (*.*)" }));
    QCOMPARE(areaOf(window)->subWindowList().count(), 0);
    QCOMPARE(stripOf(window)->count(), 0);
    QCOMPARE(enabledActions(window), sorted(alwaysEnabledActions));

    // With a document open, a cancelled request leaves the actions enabled.
    openThroughDialog(window, catalogPath);
    // A cancelled open while a document exists must neither add a sub-window nor disable any
    // action.
    openThroughDialog(window, QString());
    QCOMPARE(areaOf(window)->subWindowList().count(), 1);
    QCOMPARE(enabledActions(window), sorted(documentActions + alwaysEnabledActions));
}

void TestMainWindow::openFiles()
{
    MainWindow window;
    window.setWindowTitle("Quillmere");
    window.show();

    openThroughDialog(window, catalogPath);
    QMdiArea *area = areaOf(window);
    QCOMPARE(area->subWindowList().count(), 1);
    QMdiSubWindow *first = area->subWindowList().first();
    // A newly opened document is maximized and becomes the active sub-window.
    QVERIFY(first->isMaximized());
    QCOMPARE(area->activeSubWindow(), first);
    QVERIFY(qobject_cast<EditWindow *>(first->widget()));
    QCOMPARE(first->widget()->windowTitle(), QString("catalog.xml"));
    // The main title is the window title followed by " - [" and the document title "]".
    QCOMPARE(window.windowTitle(), QString("Quillmere - [catalog.xml]"));
    QCOMPARE(stripOf(window)->count(), 1);
    QCOMPARE(listedEntries(window).first()->getTitle(), QString("catalog.xml"));
    // The entry's data holds the sub-window pointer, which ties the entry to the sub-window it
    // stands for.
    QCOMPARE(listedEntries(window).first()->getData().value<void *>(), static_cast<void *>(first));
    QCOMPARE(enabledActions(window), sorted(documentActions + alwaysEnabledActions));

    // The same file again: a second, independent document.
    openThroughDialog(window, catalogPath);
    // Opening the same path again is not merged with the first document.
    QCOMPARE(area->subWindowList().count(), 2);
    QCOMPARE(stripOf(window)->count(), 2);
    QCOMPARE(listedEntries(window).at(1)->getTitle(), QString("catalog.xml"));
    // Each opening creates its own document widget.
    QVERIFY(area->subWindowList().at(1)->widget() != first->widget());
    QCOMPARE(area->activeSubWindow(), area->subWindowList().at(1));

    // A path that cannot be read still gets its window, titled "Form".
    QTemporaryDir scratch;
    // The copy is removed once the dialog accepts it, so the window gets a path it cannot read.
    const QString vanishing = scratch.filePath("vanishing.xml");
    QFile::copy(catalogPath, vanishing);
    openThroughDialog(window, vanishing, true);
    QCOMPARE(area->subWindowList().count(), 3);
    // The unreadable document keeps the form's own title "Form", and the entry shows that.
    QCOMPARE(listedEntries(window).at(2)->getTitle(), QString("Form"));
    QCOMPARE(window.windowTitle(), QString("Quillmere - [Form]"));
}

void TestMainWindow::titleFollowsActivation()
{
    QCoreApplication::setApplicationName("Quillmere");
    MainWindow window;
    window.setWindowTitle("Quillmere");
    window.show();
    openThroughDialog(window, catalogPath);
    openThroughDialog(window, notesPath);
    QMdiArea *area = areaOf(window);
    QMdiSubWindow *catalog = area->subWindowList().at(0);
    QMdiSubWindow *notes = area->subWindowList().at(1);

    // While a sub-window is maximized Qt itself adds " - [title]" to the
    // window title; with normal sub-windows the title is ours alone.
    notes->showNormal();
    // Both normal, so every title below comes from MainWindow alone.
    catalog->showNormal();
    QCOMPARE(window.windowTitle(), QString("Quillmere - [notes.xml]"));
    area->setActiveSubWindow(catalog);
    QCOMPARE(window.windowTitle(), QString("Quillmere - [catalog.xml]"));
    area->setActiveSubWindow(notes);
    QCOMPARE(window.windowTitle(), QString("Quillmere - [notes.xml]"));

    // A click on the entry activates its sub-window.
    QTest::mouseClick(listedEntries(window).at(0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The entry's click goes through itemClicked to the sub-window stored in its data.
    QCOMPARE(area->activeSubWindow(), catalog);
    QCOMPARE(window.windowTitle(), QString("Quillmere - [catalog.xml]"));

    catalog->showMaximized();
    // Maximizing the active sub-window must not add a second bracketed part to the title.
    QCOMPARE(window.windowTitle(), QString("Quillmere - [catalog.xml]"));
    area->setActiveSubWindow(notes);
    QCOMPARE(window.windowTitle(), QString("Quillmere - [notes.xml]"));

    area->closeAllSubWindows();
    settle();
    // With no sub-window left, the title loses its bracketed part.
    QCOMPARE(window.windowTitle(), QString("Quillmere"));
}

void TestMainWindow::closeThroughEntry()
{
    MainWindow window;
    window.show();
    openThroughDialog(window, catalogPath);
    openThroughDialog(window, notesPath);

    // Entries follow opening order, so index 1 is notes.xml.
    QAbstractButton *close = listedEntries(window).at(1)->findChild<QAbstractButton *>("close_button");
    QVERIFY(close);
    close->click();
    settle();
    QCOMPARE(areaOf(window)->subWindowList().count(), 1);
    QCOMPARE(stripOf(window)->count(), 1);
    QCOMPARE(listedEntries(window).first()->getTitle(), QString("catalog.xml"));
    // One document is still open, so the document actions stay enabled.
    QCOMPARE(enabledActions(window), sorted(documentActions + alwaysEnabledActions));

    listedEntries(window).first()->findChild<QAbstractButton *>("close_button")->click();
    settle();
    QCOMPARE(areaOf(window)->subWindowList().count(), 0);
    QCOMPARE(stripOf(window)->count(), 0);
    // Closing the last entry disables the document actions again.
    QCOMPARE(enabledActions(window), sorted(alwaysEnabledActions));
}

void TestMainWindow::closeInactiveEntry()
{
    MainWindow window;
    window.show();
    openThroughDialog(window, catalogPath);
    openThroughDialog(window, notesPath);
    QMdiArea *area = areaOf(window);
    // QPointer turns null once the sub-window is deleted, which shows the close reached it rather
    // than only hiding it.
    QPointer<QMdiSubWindow> catalog = area->subWindowList().at(0);
    QCOMPARE(area->activeSubWindow()->widget()->windowTitle(), QString("notes.xml"));

    // Catalog is not active; its button has to close catalog's own sub-window, not the active one.
    listedEntries(window).at(0)->findChild<QAbstractButton *>("close_button")->click();
    settle();
    QVERIFY(catalog.isNull());
    QCOMPARE(area->subWindowList().count(), 1);
    QCOMPARE(area->subWindowList().first()->widget()->windowTitle(), QString("notes.xml"));
    QCOMPARE(listedEntries(window).count(), 1);
    QCOMPARE(listedEntries(window).first()->getTitle(), QString("notes.xml"));
}

void TestMainWindow::closeThroughSubWindow()
{
    QCoreApplication::setApplicationName("Quillmere");
    MainWindow window;
    window.show();
    openThroughDialog(window, catalogPath);
    openThroughDialog(window, notesPath);

    // Closing the sub-window directly has to take its strip entry with it.
    areaOf(window)->subWindowList().at(0)->close();
    settle();
    QCOMPARE(stripOf(window)->count(), 1);
    QCOMPARE(listedEntries(window).first()->getTitle(), QString("notes.xml"));
    QCOMPARE(enabledActions(window), sorted(documentActions + alwaysEnabledActions));

    // The last one: its entry goes, and so do the document actions.
    areaOf(window)->subWindowList().at(0)->close();
    settle();
    QCOMPARE(stripOf(window)->count(), 0);
    QCOMPARE(window.windowTitle(), QString("Quillmere"));
    // The title loses the document part too, like a close through the entry.
    QCOMPARE(enabledActions(window), sorted(alwaysEnabledActions));
}

void TestMainWindow::destroyedWhileDocumentCloses()
{
    // On the heap, so it can be deleted while the sub-window's deletion is still pending.
    MainWindow *window = new MainWindow;
    window->show();
    openThroughDialog(*window, catalogPath);
    openThroughDialog(*window, notesPath);
    QPointer<QMdiSubWindow> closing = areaOf(*window)->subWindowList().at(0);
    // close() of a sub-window schedules a deferred deletion instead of deleting it at once.
    closing->close();
    // Its deletion is still pending when the window goes.
    QVERIFY(!closing.isNull());
    // Deleting the main window deletes its sub-windows as descendants, whether or not their
    // deferred deletion has run.
    delete window;
    QVERIFY(closing.isNull());
}

void TestMainWindow::closedDocumentGivesTheHeapBack_data()
{
    QTest::addColumn<bool>("throughEntry");
    QTest::newRow("entry's close button") << true;
    QTest::newRow("sub-window's close button") << false;
}

// Freed pages that the heap would keep once a document has gone are handed
// back, whichever way it closes.
void TestMainWindow::closedDocumentGivesTheHeapBack()
{
#if !defined(__GLIBC__)
    // The check relies on glibc's heap returning pages to the system.
    QSKIP("the heap is glibc's only here");
#endif
    QFETCH(bool, throughEntry);

    MainWindow window;
    window.show();
    openThroughDialog(window, catalogPath);
    settle();
    FreedBlocks freed(60);
    // VmRSS is the process's resident memory in kilobytes, read before the document closes.
    const long before = statusKilobytes("VmRSS:");
    // One row calls the itemClosed slot by name with the first entry; the other closes the
    // sub-window directly.
    if (throughEntry)
        QMetaObject::invokeMethod(&window, "itemClosed",
                                  Q_ARG(ListCheckableItem *, listedEntries(window).first()));
    else
        areaOf(window)->subWindowList().first()->close();
    // QTRY_VERIFY2 keeps processing events and retrying until resident memory has dropped by more
    // than 40 MB (40 * 1024 kB), or until its timeout.
    QTRY_VERIFY2(statusKilobytes("VmRSS:") < before - 40 * 1024,
                 qPrintable(QString("%1 kB resident after the close, %2 kB before")
                                .arg(statusKilobytes("VmRSS:")).arg(before)));
}

void TestMainWindow::refreshRereadsTheActiveDocument()
{
    QCoreApplication::setApplicationName("Quillmere");
    QTemporaryDir scratch;
    const QString path = scratch.filePath("later.xml");
    QFile::copy(catalogPath, path);

    MainWindow window;
    window.show();
    // The file is removed once opened, so the first read fails.
    openThroughDialog(window, path, true);
    QMdiSubWindow *subWindow = areaOf(window)->activeSubWindow();
    // The failed read leaves the form's own title.
    QCOMPARE(subWindow->widget()->windowTitle(), QString("Form"));

    // Qt appends a maximized sub-window's new title to the main window's
    // title by itself, so the rule shows with a normal sub-window.
    subWindow->showNormal();
    // The path is free again after the removal, so the copy gives refresh a readable file to find.
    QFile::copy(notesPath, path);
    // Refresh rereads the active document, which now succeeds and takes the file name as its
    // title.
    window.findChild<QAction *>("actionRefresh")->trigger();
    QCOMPARE(subWindow->widget()->windowTitle(), QString("later.xml"));
    // Neither the entry nor the main title follow until the next activation.
    QCOMPARE(listedEntries(window).first()->getTitle(), QString("Form"));
    // The main title still shows the title it had at the last activation.
    QCOMPARE(window.windowTitle(), QString("Quillmere - [Form]"));

    openThroughDialog(window, catalogPath);
    areaOf(window)->setActiveSubWindow(subWindow);
    // Activating the sub-window again brings both the main title and the new document title up to
    // date.
    QCOMPARE(window.windowTitle(), QString("Quillmere - [later.xml]"));
}

// A held key sends presses marked as repeats; each would queue a whole
// re-read. Separate presses still re-read each time.
void TestMainWindow::heldRefreshKeyRereadsOnce()
{
    // Only one press must reach the action while a key is held, since each trigger rereads the
    // whole document.
    MainWindow window;
    window.show();
    openThroughDialog(window, catalogPath);
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Counts each trigger of Refresh, i.e. each re-read.
    QSignalSpy rereads(window.findChild<QAction *>("actionRefresh"), SIGNAL(triggered()));

    auto key = [&window](QEvent::Type p_Type, bool p_Repeat) {
        // Sent down the platform path, so the autorepeat flag reaches shortcut handling as a real
        // held key would.
        qt_handleKeyEvent(window.windowHandle(), p_Type, Qt::Key_R, Qt::ControlModifier, QString(),
                          p_Repeat);
    };
    // One real press, five repeats and one release: a single trigger.
    key(QEvent::KeyPress, false);
    for (int i = 0; i < 5; ++i)
        key(QEvent::KeyPress, true);
    key(QEvent::KeyRelease, false);
    QCoreApplication::processEvents();
    QCOMPARE(rereads.count(), 1);

    // A fresh press after the release triggers again.
    key(QEvent::KeyPress, false);
    key(QEvent::KeyRelease, false);
    QCoreApplication::processEvents();
    QCOMPARE(rereads.count(), 2);
}

void TestMainWindow::commandsGoToTheActiveDocument_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialogTitle");

    // Save as shows "Save XML". Save to PDF shows a dialog titled after the active document, here
    // notes.xml, the one opened last.
    QTest::newRow("Save as") << "actionSave_as" << "Save XML";
    QTest::newRow("Save to PDF") << "actionSave_to_PDF" << "notes.xml";
}

void TestMainWindow::commandsGoToTheActiveDocument()
{
    QFETCH(QString, action);
    QFETCH(QString, dialogTitle);

    MainWindow window;
    window.show();
    // Without a document the command does nothing: a dialog would have come
    // and been rejected within the call.
    {
        // With no document, the slot has to return without raising any dialog.
        ModalDriver none;
        // The slot is called by name: saveAs for the Save as row, exportToPDF for the other.
        QMetaObject::invokeMethod(&window, action == "actionSave_as" ? "saveAs" : "exportToPDF");
        QCOMPARE(none.unexpected(), QStringList());
    }

    QCOMPARE(openThroughDialog(window, catalogPath).unexpected, QStringList());
    QCOMPARE(openThroughDialog(window, notesPath).unexpected, QStringList());
    SeenDialog seen;
    ModalDriver driver;
    // The dialog is recorded and then rejected, so nothing is written to disk.
    driver.expect("QDialog", [&seen](QWidget *p_Modal) {
        note(&seen, p_Modal);
        static_cast<QDialog *>(p_Modal)->reject();
    });
    window.findChild<QAction *>(action)->trigger();
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected(), QStringList());
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, dialogTitle);
}

void TestMainWindow::tileOneSubWindow()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openThroughDialog(window, catalogPath);
    QMdiSubWindow *subWindow = areaOf(window)->subWindowList().first();

    QMetaObject::invokeMethod(&window, "tileHorizontally");
    // A single sub-window takes the whole viewport and leaves the maximized state.
    QCOMPARE(subWindow->geometry(), areaOf(window)->viewport()->rect());
    QVERIFY(!subWindow->isMaximized());

    // Shrunk first, so tiling vertically has to set the full size again instead of keeping it.
    subWindow->resize(100, 80);
    QMetaObject::invokeMethod(&window, "tileVertically");
    QCOMPARE(subWindow->geometry(), areaOf(window)->viewport()->rect());
}

void TestMainWindow::tileThreeSubWindows_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("side by side") << "actionTile_horizontally";
    QTest::newRow("one above the other") << "actionTile_vertically";
}

void TestMainWindow::tileThreeSubWindows()
{
    QFETCH(QString, action);

    QCoreApplication::setApplicationName("Quillmere");
    MainWindow window;
    window.setWindowTitle("Quillmere");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openThroughDialog(window, catalogPath);
    openThroughDialog(window, notesPath);
    openThroughDialog(window, catalogPath);
    QMdiArea *area = areaOf(window);
    // Tiles are laid out in creation order, so the expected rectangles are indexed by it.
    const QList<QMdiSubWindow *> created = area->subWindowList(QMdiArea::CreationOrder);
    // Activation order differs from creation order.
    area->setActiveSubWindow(created.at(0));
    // created.at(1) is now active and maximized, while created.at(2) is the last created.
    area->setActiveSubWindow(created.at(1));
    QVERIFY(created.at(1)->isMaximized());

    window.findChild<QAction *>(action)->trigger();
    // Whatever the tiling left for the event loop (title updates) runs first.
    QCoreApplication::sendPostedEvents();
    // Title updates that the tiling queued for the event loop have now run.
    QCoreApplication::processEvents();
    // Leaving the maximized state must not take the document out of the title.
    QCOMPARE(area->activeSubWindow(), created.at(1));
    // Leaving the maximized state must keep the active document in the title.
    QCOMPARE(window.windowTitle(), QString("Quillmere - [notes.xml]"));

    const QSize viewport = area->viewport()->size();
    const bool sideBySide = action == "actionTile_horizontally";
    // Example: a viewport 900 pixels wide gives step 300, and tiles start at x 0, 300 and 600.
    const int step = sideBySide ? viewport.width() / 3 : viewport.height() / 3;
    for (int i = 0; i < 3; ++i) {
        const QRect expected = sideBySide ? QRect(i * step, 0, step, viewport.height())
                                          : QRect(0, i * step, viewport.width(), step);
        QCOMPARE(created.at(i)->geometry(), expected);
        QVERIFY(!created.at(i)->isMaximized());
    }
    // The tiles stay inside the visible area.
    const QRect last = created.at(2)->geometry();
    // The last tile ends before the viewport's edge; with step 300 its right edge is 899.
    QVERIFY(last.bottom() < viewport.height() && last.right() < viewport.width());
}

void TestMainWindow::findMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    // The data tag's leading number gives the row's order; an empty title means no message box may
    // appear.
    QTest::newRow("0, not found") << "no such element" << 0 << "Not found" << "Text not found!";
    QTest::newRow("1, found") << "book" << 0 << QString() << QString();
    QTest::newRow("2, not searchable") << "book" << 2 << "Can not search"
                                       << "No searchable element is selected!";
}

void TestMainWindow::findMessages()
{
    QFETCH(QString, text);
    QFETCH(int, tab);
    QFETCH(QString, title);
    QFETCH(QString, message);

    MainWindow window;
    window.show();
    openThroughDialog(window, catalogPath);
    EditWindow *document = qobject_cast<EditWindow *>(areaOf(window)->activeSubWindow()->widget());
    // The current tab decides whether a search can run at all, as the third row shows.
    document->setCurrentIndex(tab);
    window.findChild<FindDialog *>()->findChild<QLineEdit *>()->setText(text);

    SeenDialog seen;
    ModalDriver driver;
    driver.expect("QMessageBox", [&seen](QWidget *p_Modal) {
        note(&seen, p_Modal);
        QMessageBox *box = static_cast<QMessageBox *>(p_Modal);
        // A one-button box is answered with its button. Anything else is closed, and the
        // button-count check then fails.
        if (box->buttons().count() == 1)
            box->buttons().first()->click();
        else
            box->close();
    });
    window.findChild<QAction *>("actionFind_next")->trigger();
    // The box is modal: had it come, it would have been answered by now.
    QCOMPARE(driver.unexpected(), QStringList());
    // A successful search shows nothing, so no box may have been seen.
    if (title.isEmpty()) {
        QVERIFY(!seen.seen);
        return;
    }
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.buttons, 1);
    QVERIFY(seen.information);
}

void TestMainWindow::findWithoutDocument()
{
    MainWindow window;
    window.show();
    window.findChild<FindDialog *>()->findChild<QLineEdit *>()->setText("book");
    // Without a document, find returns without raising a modal.
    QMetaObject::invokeMethod(&window, "find");
    QVERIFY(!QApplication::activeModalWidget());

    // "Find..." shows the one find dialog.
    openThroughDialog(window, catalogPath);
    window.findChild<QAction *>("actionFind")->trigger();
    QVERIFY(window.findChild<FindDialog *>()->isVisible());
    // Triggering Find shows the window's existing find dialog rather than creating another.
    QCOMPARE(window.findChildren<FindDialog *>().count(), 1);
}

void TestMainWindow::aboutDialogs()
{
    MainWindow window;
    window.show();
    QAction *about = window.findChild<QAction *>("actionAbout");
    // Each trigger creates a new modeless About dialog, so two exist side by side.
    about->trigger();
    about->trigger();
    QList<QDialog *> dialogs = window.findChildren<QDialog *>("AboutDialog");
    QCOMPARE(dialogs.count(), 2);
    for (QDialog *dialog : dialogs) {
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        dialog->close();
    }
    settle();
    // The closed dialogs are gone after the deferred deletions, which shows they are deleted on
    // close.
    QCOMPARE(window.findChildren<QDialog *>("AboutDialog").count(), 0);
}

void TestMainWindow::settingsWrittenAtQuit()
{
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(30, 40, 500, 350);
        // The quit runs inside exec, so settings are written the way they are when the real
        // program quits.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
    }
    QSettings store;
    // Geometry and state are the only keys stored.
    QCOMPARE(sorted(store.allKeys()), QStringList({ "Quillmere/mainwindow/geometry",
                                                   "Quillmere/mainwindow/state" }));
    {
        MainWindow window;
        // The geometry is already restored when the constructor returns, before the window is
        // shown.
        QCOMPARE(window.geometry(), QRect(30, 40, 500, 350));
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // Quits while maximized, so the stored state records that.
        qApp->exec();
    }
    MainWindow restored;
    // A window built from that store starts in the maximized state.
    QVERIFY(restored.windowState() & Qt::WindowMaximized);
}

int main(int argc, char *argv[])
{
    // Each run gets a settings store of its own.
    QTemporaryDir config;
    // Set before QApplication exists, so QSettings puts its store in the temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quillmere");
    // Application and organization names form the settings file's path, so the tests' QSettings()
    // and MainWindow's share one store.
    QCoreApplication::setOrganizationName("Tolvastra");
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindow.moc"
