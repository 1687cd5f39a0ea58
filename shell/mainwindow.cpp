/*
 * Main window of a multi-document viewer. Each opened file becomes an EditWindow inside an MDI
 * sub-window, and a matching entry in a strip of entries stores that sub-window's pointer.
 * Clicking or closing an entry activates or closes its sub-window, and a sub-window's destruction
 * updates the actions and hands back the heap. The document actions follow the active sub-window,
 * and they are enabled only while the strip holds entries. Geometry and state are restored at
 * construction and saved when the application is about to quit, each only after validation.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "editwindow.h"
#include "finddialog.h"
#include "heapsettings.h"
#include "listcheckableitem.h"
#include "savedwindowlayout.h"
#include "slistwidget.h"

#include <QApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_MainWindow)
{
    ui->setupUi(this);
    // Runs before any other widget is set up, so the restored geometry and state apply to the
    // window as built by its form.
    loadSettings();

    findDialog = new FindDialog(this);

    // The strip is placed inside the form's container widget and added to that widget's layout.
    windowsList = new SListWidget(ui->windows_list_widget);
    ui->windows_list_widget->layout()->addWidget(windowsList);
    windowsList->show();

    // Saving happens on aboutToQuit, while the window still exists to report its geometry.
    connect(qApp, SIGNAL(aboutToQuit()), this, SLOT(writeSettings()));
    connect(ui->actionAbout, SIGNAL(triggered()), this, SLOT(showAboutDialog()));
    connect(ui->actionOpen, SIGNAL(triggered()), this, SLOT(openFile()));
    connect(ui->actionSave_as, SIGNAL(triggered()), this, SLOT(saveAs()));
    connect(ui->actionSave_to_PDF, SIGNAL(triggered()), this, SLOT(exportToPDF()));
    connect(ui->actionPrint, SIGNAL(triggered()), this, SLOT(print()));
    connect(ui->actionRefresh, SIGNAL(triggered()), this, SLOT(refresh()));
    connect(ui->actionCascade, SIGNAL(triggered()), ui->mdiArea, SLOT(cascadeSubWindows()));
    connect(ui->actionTile_horizontally, SIGNAL(triggered()), this, SLOT(tileHorizontally()));
    connect(ui->actionTile_vertically, SIGNAL(triggered()), this, SLOT(tileVertically()));
    connect(ui->mdiArea, SIGNAL(subWindowActivated(QMdiSubWindow*)),
            this, SLOT(subWindowActivated(QMdiSubWindow*)));
    connect(ui->actionFind, SIGNAL(triggered()), findDialog, SLOT(show()));
    connect(ui->actionFind_next, SIGNAL(triggered()), this, SLOT(find()));
    connect(ui->actionExit, SIGNAL(triggered()), this, SLOT(close()));
    // Accepting the find dialog triggers Find next, so find() then reads the dialog's search text.
    connect(findDialog, SIGNAL(accepted()), ui->actionFind_next, SLOT(trigger()));

    // The strip is empty here, so every document action starts disabled.
    updateActions();
}

MainWindow::~MainWindow()
{
    // The sub-windows outlive the strip while the window's children are
    // destroyed; they must not report their destruction to us then. Closed
    // ones still waiting for deletion count too.
    const QList<QMdiSubWindow *> subWindows = ui->mdiArea->findChildren<QMdiSubWindow *>();
    for (QMdiSubWindow *subWindow : subWindows)
        disconnect(subWindow, SIGNAL(destroyed()), this, SLOT(subWindowDestroyed()));
    delete ui;
}

// The toolkit restores whatever the store holds, and a broken value there
// would break every start: only values this window could have written are
// given to it, and a store that cannot be read is left alone.
void MainWindow::loadSettings()
{
    if (!SavedWindowLayout::storeIsReadable())
        return;
    QSettings settings(this);
    const QByteArray geometry = settings.value("Quillmere/mainwindow/geometry").toByteArray();
    // The geometry is restored only when it passes the check against the virtual desktop, which
    // spans all screens.
    if (SavedWindowLayout::isSoundGeometry(geometry, screen()->virtualGeometry()))
        restoreGeometry(geometry);
    const QByteArray state = settings.value("Quillmere/mainwindow/state").toByteArray();
    // Version 0 matches the saveState(0) call in writeSettings.
    if (SavedWindowLayout::isSoundState(state, 0))
        restoreState(state, 0);
}

void MainWindow::writeSettings()
{
    // Uses the same check as loading: when it fails, nothing is written and the store stays as it
    // was.
    if (!SavedWindowLayout::storeIsReadable())
        return;
    QSettings settings(this);
    settings.setValue("Quillmere/mainwindow/geometry", saveGeometry());
    settings.setValue("Quillmere/mainwindow/state", saveState(0));
}

void MainWindow::showAboutDialog()
{
    AboutDialog *dialog = new AboutDialog(this);
    dialog->show();
}

EditWindow *MainWindow::activeMdiChild()
{
    // Returns null when no sub-window is active, and also when the active sub-window's widget is
    // not an EditWindow, because qobject_cast yields null then.
    QMdiSubWindow *subWindow = ui->mdiArea->activeSubWindow();
    if (!subWindow)
        return nullptr;
    return qobject_cast<EditWindow *>(subWindow->widget());
}

void MainWindow::openFile()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open XML file"), QString(),
                                                          tr("XML files (*.xml);;All files (*.*)"));
    // An empty name means the file dialog was cancelled.
    if (!fileName.isEmpty()) {
        EditWindow *editWindow = new EditWindow(fileName, this);
        QMdiSubWindow *subWindow = ui->mdiArea->addSubWindow(editWindow);

        // The sub-window is stored as an untyped pointer; itemClicked and itemClosed cast it back.
        ListCheckableItem *item = windowsList->addItem(editWindow->windowTitle(),
                                                       QVariant::fromValue(static_cast<void *>(subWindow)));
        connect(item, SIGNAL(itemClicked(ListCheckableItem*)), this, SLOT(itemClicked(ListCheckableItem*)));
        connect(item, SIGNAL(itemClose(ListCheckableItem*)), this, SLOT(itemClosed(ListCheckableItem*)));
        connect(subWindow, SIGNAL(destroyed()), item, SIGNAL(askToRemove()));
        // Connected after the relay above, so the strip has dropped the entry
        // by the time the document actions are set again.
        connect(subWindow, SIGNAL(destroyed()), this, SLOT(subWindowDestroyed()));

        editWindow->showMaximized();
    }
    // After a file opens, the strip holds at least one entry, so this call enables the document
    // actions.
    updateActions();
}

void MainWindow::saveAs()
{
    if (EditWindow *editWindow = activeMdiChild())
        editWindow->saveAs();
}

void MainWindow::refresh()
{
    if (EditWindow *editWindow = activeMdiChild())
        editWindow->readFile();
}

void MainWindow::exportToPDF()
{
    if (EditWindow *editWindow = activeMdiChild())
        editWindow->exportToPDF();
}

void MainWindow::print()
{
    if (EditWindow *editWindow = activeMdiChild())
        editWindow->print();
}

// Tiling fills the area's viewport, the part of the window that shows the
// sub-windows, rather than the whole main window.
void MainWindow::tileVertically()
{
    const QList<QMdiSubWindow *> subWindows = ui->mdiArea->subWindowList();
    // With fewer than two sub-windows, the toolkit's own tiling is used: a single window then
    // fills the viewport, and with none there is nothing to place.
    if (subWindows.count() < 2) {
        ui->mdiArea->tileSubWindows();
        return;
    }
    prepareTiling(subWindows);
    const int width = ui->mdiArea->viewport()->width();
    // The viewport height is split evenly into stacked rows, and the remainder of the division
    // stays empty; for example, 3 windows in 601 pixels get 200 each, at y 0, 200 and 400.
    const int height = ui->mdiArea->viewport()->height() / subWindows.count();
    int y = 0;
    for (QMdiSubWindow *subWindow : subWindows) {
        subWindow->resize(width, height);
        subWindow->move(0, y);
        y += height;
    }
}

void MainWindow::tileHorizontally()
{
    const QList<QMdiSubWindow *> subWindows = ui->mdiArea->subWindowList();
    if (subWindows.count() < 2) {
        ui->mdiArea->tileSubWindows();
        return;
    }
    prepareTiling(subWindows);
    // The viewport width is split evenly into side-by-side columns, in the order of subWindowList,
    // which by default is creation order; for example, 4 windows in 1000 pixels get 250 each.
    const int width = ui->mdiArea->viewport()->width() / subWindows.count();
    const int height = ui->mdiArea->viewport()->height();
    int x = 0;
    for (QMdiSubWindow *subWindow : subWindows) {
        subWindow->resize(width, height);
        subWindow->move(x, 0);
        x += width;
    }
}

// A maximized sub-window would keep its maximized state under a tiled
// geometry, so it is shown normal first.
void MainWindow::prepareTiling(const QList<QMdiSubWindow *> &p_SubWindows)
{
    for (QMdiSubWindow *subWindow : p_SubWindows) {
        if (subWindow->isMaximized())
            subWindow->showNormal();
    }
}

void MainWindow::itemClicked(ListCheckableItem *p_Item)
{
    // Casts back the sub-window pointer that openFile stored in the entry.
    QMdiSubWindow *subWindow = static_cast<QMdiSubWindow *>(p_Item->getData().value<void *>());
    ui->mdiArea->setActiveSubWindow(subWindow);
}

void MainWindow::itemClosed(ListCheckableItem *p_Item)
{
    QMdiSubWindow *subWindow = static_cast<QMdiSubWindow *>(p_Item->getData().value<void *>());
    // closeActiveSubWindow acts only on the active sub-window, so the entry's sub-window is made
    // active first.
    ui->mdiArea->setActiveSubWindow(subWindow);
    ui->mdiArea->closeActiveSubWindow();
    // The entry is removed before updateActions runs, so the count it reads no longer includes it.
    windowsList->removeItem(p_Item);
    updateActions();
}

void MainWindow::subWindowActivated(QMdiSubWindow *p_SubWindow)
{
    if (p_SubWindow)
        setWindowTitle(QCoreApplication::applicationName() + " - [" + p_SubWindow->windowTitle() + "]");
    else
        setWindowTitle(QCoreApplication::applicationName());
}

void MainWindow::find()
{
    EditWindow *editWindow = activeMdiChild();
    if (!editWindow)
        return;

    // A result of 0 means not found and 2 means nothing searchable is selected; any other value
    // shows no message.
    const int result = editWindow->find(findDialog->searchText());
    if (result == 0)
        QMessageBox::information(this, tr("Not found"), tr("Text not found!"));
    else if (result == 2)
        QMessageBox::information(this, tr("Can not search"), tr("No searchable element is selected!"));
}

void MainWindow::subWindowDestroyed()
{
    updateActions();
    // The sub-window reports its end before its document window goes: the
    // heap is handed back once the whole document is gone.
    QTimer::singleShot(0, &HeapSettings::release);
}

void MainWindow::updateActions()
{
    // Enabled exactly when the strip has entries. Open, About and Exit are not touched here, so
    // they stay available with no documents open.
    const bool enabled = windowsList->count() != 0;
    ui->actionCascade->setEnabled(enabled);
    ui->actionFind->setEnabled(enabled);
    ui->actionFind_next->setEnabled(enabled);
    ui->actionPrint->setEnabled(enabled);
    ui->actionRefresh->setEnabled(enabled);
    ui->actionSave_as->setEnabled(enabled);
    ui->actionSave_to_PDF->setEnabled(enabled);
    ui->actionTile_horizontally->setEnabled(enabled);
    ui->actionTile_vertically->setEnabled(enabled);
}
