#include "savedwindowlayout.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>

namespace {

// The store this program writes holds two values of a few hundred bytes;
// the toolkit reads a file of this size in a fraction of a second.
const qint64 largestStoreFile = 16 * 1024 * 1024;

// The markers and areas of the toolkit's main-window state.
const int stateVersionMarker = 0xff;
const quint8 dockAreasMarker = 0xfd;
const quint8 toolBarAreasMarker = 0xfc;
const quint32 geometryMagic = 0x1D9D0CB;

bool isDockArea(qint32 p_Area)
{
    return p_Area == Qt::LeftDockWidgetArea || p_Area == Qt::RightDockWidgetArea
           || p_Area == Qt::TopDockWidgetArea || p_Area == Qt::BottomDockWidgetArea;
}

// A rectangle's extent along one axis, in 64 bits so that no sum overflows.
struct Span
{
    qint64 first = 0;
    qint64 last = -1;
    qint64 length() const { return last - first + 1; }
};

struct Rect
{
    Span x;
    Span y;
};

QDataStream &operator>>(QDataStream &p_Stream, Rect &p_Rect)
{
    qint32 left, top, right, bottom;
    p_Stream >> left >> top >> right >> bottom;
    p_Rect.x = { left, right };
    p_Rect.y = { top, bottom };
    return p_Stream;
}

// Not empty, and at least half of it on the desktop: the toolkit brings the
// title bar down onto the screen, but neither moves a window that touches
// it nor makes one smaller.
bool fitsOn(const Span &p_Span, qint64 p_First, qint64 p_Length)
{
    const qint64 length = p_Span.length();
    const qint64 shared = std::min(p_Span.last, p_First + p_Length - 1) - std::max(p_Span.first, p_First) + 1;
    return length > 0 && 2 * shared >= length;
}

bool fitsOn(const Rect &p_Rect, const QRect &p_Desktop)
{
    return fitsOn(p_Rect.x, p_Desktop.x(), p_Desktop.width())
           && fitsOn(p_Rect.y, p_Desktop.y(), p_Desktop.height());
}

} // namespace

// QSettings' rule for the native format on Unix: the application's file and
// the organization's, in the user's folder and then the system's.
QStringList SavedWindowLayout::storeFiles()
{
    QString organization = QCoreApplication::organizationName();
    if (organization.isEmpty())
        organization = QCoreApplication::organizationDomain();
    const QString application = QCoreApplication::applicationName();
    const QStringList folders = {
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QLibraryInfo::location(QLibraryInfo::SettingsPath),
    };
    QStringList files;
    for (const QString &folder : folders) {
        if (!application.isEmpty())
            files << folder + "/" + organization + "/" + application + ".conf";
        files << folder + "/" + organization + ".conf";
    }
    return files;
}

bool SavedWindowLayout::storeIsReadable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    for (const QString &file : storeFiles()) {
        const QFileInfo info(file);
        if (info.exists() && (!info.isFile() || info.size() > largestStoreFile))
            return false;
    }
#endif
    return true;
}

// What saveState writes here: the version, the dock areas (none, the
// central widget's size, the four corners' areas) and the toolbar lines
// (none), in that order and nothing after.
bool SavedWindowLayout::isSoundState(const QByteArray &p_State, int p_Version)
{
    QDataStream stream(p_State);
    stream.setVersion(QDataStream::Qt_5_0);
    qint32 marker, version, docks, width, height, lines;
    quint8 docksMarker, toolBarsMarker;
    qint32 corners[4];
    stream >> marker >> version >> docksMarker >> docks >> width >> height;
    for (qint32 &corner : corners)
        stream >> corner;
    stream >> toolBarsMarker >> lines;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return false;
    if (marker != stateVersionMarker || version != p_Version || docksMarker != dockAreasMarker
        || docks != 0 || toolBarsMarker != toolBarAreasMarker || lines != 0)
        return false;
    if (width < 0 || width > QWIDGETSIZE_MAX || height < 0 || height > QWIDGETSIZE_MAX)
        return false;
    for (qint32 corner : corners) {
        if (!isDockArea(corner))
            return false;
    }
    return true;
}

// What saveGeometry writes in format 3: the frame, the normal geometry, the
// screen, the maximized and full-screen flags, the screen's width and the
// geometry.
bool SavedWindowLayout::isSoundGeometry(const QByteArray &p_Geometry, const QRect &p_Desktop)
{
    QDataStream stream(p_Geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic;
    quint16 major, minor;
    Rect frame, normal, geometry;
    qint32 screen, screenWidth;
    quint8 maximized, fullScreen;
    stream >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen
           >> screenWidth >> geometry;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return false;
    if (magic != geometryMagic || major != 3 || screen < 0 || screenWidth <= 0)
        return false;
    // The frame only adds the window's borders; the toolkit places the
    // window by the other two.
    if (frame.x.length() <= 0 || frame.y.length() <= 0)
        return false;
    return fitsOn(normal, p_Desktop) && fitsOn(geometry, p_Desktop);
}
