/*
 * Declares the main window, which owns the MDI area from its form, the strip that lists open
 * documents and the single find dialog. Its slots connect menu actions, strip entries and
 * sub-window events; the private helpers enable actions and prepare tiling.
 */
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>

class EditWindow;
class FindDialog;
class ListCheckableItem;
class QMdiSubWindow;
class SListWidget;
class Ui_MainWindow;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

private slots:
    void loadSettings();
    void writeSettings();
    void showAboutDialog();
    // Placed among the slots but called directly; it returns null when the active sub-window holds
    // no EditWindow.
    EditWindow *activeMdiChild();
    void openFile();
    void saveAs();
    void refresh();
    void exportToPDF();
    void print();
    void tileVertically();
    void tileHorizontally();
    void itemClicked(ListCheckableItem *p_Item);
    void itemClosed(ListCheckableItem *p_Item);
    void subWindowActivated(QMdiSubWindow *p_SubWindow);
    void find();
    void subWindowDestroyed();

private:
    void updateActions();
    void prepareTiling(const QList<QMdiSubWindow *> &p_SubWindows);

    Ui_MainWindow *ui;
    // Created in the constructor before any file opens, so updateActions can always read its
    // count.
    SListWidget *windowsList;
    // One dialog is kept for the window's lifetime, so the last search text remains for Find next.
    FindDialog *findDialog;
};

#endif // MAINWINDOW_H
