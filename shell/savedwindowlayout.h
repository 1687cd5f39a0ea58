#ifndef SAVEDWINDOWLAYOUT_H
#define SAVEDWINDOWLAYOUT_H

#include <QByteArray>
#include <QRect>
#include <QStringList>

// Checks what the settings store holds for the main window before the
// toolkit is given it: QMainWindow::restoreState trusts the bytes it reads
// (a dock area at any index, dock groups nested without end, toolbar counts
// it loops over), and QWidget::restoreGeometry places a window wherever the
// numbers say.
class SavedWindowLayout
{
public:
    // The files QSettings reads for the application's store, in its order.
    static QStringList storeFiles();
    // False when one of them is something other than a regular file (a FIFO
    // or a device never ends a read), or far larger than the store this
    // program writes.
    static bool storeIsReadable();

    // A state as QMainWindow::saveState writes it for a window without dock
    // widgets and toolbars.
    static bool isSoundState(const QByteArray &p_State, int p_Version);
    // A geometry as QWidget::saveGeometry writes it, whose window has at
    // least half its width and half its height on p_Desktop.
    static bool isSoundGeometry(const QByteArray &p_Geometry, const QRect &p_Desktop);
};

#endif // SAVEDWINDOWLAYOUT_H
