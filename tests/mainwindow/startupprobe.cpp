// Linked into copies of the real program: once the event loop runs, prints
// the start-up's results and quits the way the environment asks for.
//   QM_PROBE_GEOMETRY=x,y,w,h  set the main window's geometry before quitting
//   QM_PROBE_EXIT=n            end the loop with exit(n) instead of "Exit"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

#include <cstdio>

// Once the event loop is running, finds the main window among the top-level widgets (the last one
// if there are several) and prints its identity, visibility, sub-window count, geometry and icon
// state as key=value lines. It then triggers the About action and prints the text of the dialog's
// version label. Stdout is flushed before any step that can end the program, so a parent reading
// the pipe gets every line. Last, it applies QM_PROBE_GEOMETRY when that has exactly four
// comma-separated parts, then either exits the loop with QM_PROBE_EXIT's value or triggers the
// window's own Exit action, so the program's normal quit path runs.
static void report()
{
    QMainWindow *window = nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (QMainWindow *mainWindow = qobject_cast<QMainWindow *>(widget))
            window = mainWindow;
    }
    if (!window) {
        std::printf("no main window\n");
        // Exit code 99 tells the caller that start-up produced no main window at all.
        QCoreApplication::exit(99);
        return;
    }
    const QRect geometry = window->geometry();
    QMdiArea *area = window->findChild<QMdiArea *>("mdiArea");
    std::printf("version=%s\n", qPrintable(QCoreApplication::applicationVersion()));
    std::printf("name=%s\n", qPrintable(QCoreApplication::applicationName()));
    std::printf("organization=%s\n", qPrintable(QCoreApplication::organizationName()));
    std::printf("domain=%s\n", qPrintable(QCoreApplication::organizationDomain()));
    std::printf("title=%s\n", qPrintable(window->windowTitle()));
    std::printf("visible=%d\n", window->isVisible());
    // -1 tells a missing MDI area apart from an empty one, which prints 0.
    std::printf("subwindows=%d\n", area ? area->subWindowList().count() : -1);
    std::printf("geometry=%d,%d,%d,%d\n", geometry.x(), geometry.y(), geometry.width(), geometry.height());
    std::printf("icon=%d\n", !QApplication::windowIcon().pixmap(32).isNull());

    if (QAction *about = window->findChild<QAction *>("actionAbout")) {
        about->trigger();
        QDialog *dialog = window->findChild<QDialog *>("AboutDialog");
        QLabel *label = dialog ? dialog->findChild<QLabel *>("version_label") : nullptr;
        std::printf("about=%s\n", label ? qPrintable(label->text()) : "");
        if (dialog)
            dialog->close();
    }
    std::fflush(stdout);

    // An unset variable splits into one empty part, so the size check below leaves the geometry
    // alone.
    const QStringList wanted = qEnvironmentVariable("QM_PROBE_GEOMETRY").split(',');
    if (wanted.size() == 4)
        window->setGeometry(wanted[0].toInt(), wanted[1].toInt(), wanted[2].toInt(), wanted[3].toInt());

    if (qEnvironmentVariableIsSet("QM_PROBE_EXIT")) {
        QCoreApplication::exit(qEnvironmentVariableIntValue("QM_PROBE_EXIT"));
        return;
    }
    // Quitting through the real action runs whatever the program does on a user's exit, such as
    // writing its settings.
    if (QAction *exit = window->findChild<QAction *>("actionExit"))
        exit->trigger();
}

static void scheduleReport()
{
    // A zero timeout defers the report until exec() has started, after main has built and shown
    // its windows.
    QTimer::singleShot(0, report);
}

// Registers scheduleReport to run while the application object is being constructed, before main
// creates any window.
Q_COREAPP_STARTUP_FUNCTION(scheduleReport)
