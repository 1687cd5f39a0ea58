#ifndef SAVEDSTATES_H
#define SAVEDSTATES_H

// Main-window states and geometries written byte by byte, as a damaged or
// crafted settings store holds them.
#include <QByteArray>
#include <QDataStream>
#include <QRect>
#include <QSize>

class StateBytes
{
public:
    // Every state starts with the version marker and the version.
    explicit StateBytes(qint32 p_Version = 0)
        : stream(&bytes, QIODevice::WriteOnly)
    {
        stream.setVersion(QDataStream::Qt_5_0);
        stream << qint32(0xff) << p_Version;
    }

    // The dock areas' section without docks.
    StateBytes &noDocks(QSize p_Central = QSize(900, 560))
    {
        stream << quint8(0xfd) << qint32(0);
        return centralAndCorners(p_Central);
    }

    // One dock area at p_Position, holding an empty group nested p_Depth deep.
    StateBytes &dockArea(qint32 p_Position, int p_Depth = 0)
    {
        stream << quint8(0xfd) << qint32(1) << p_Position << QSize(100, 100);
        for (int i = 0; i < p_Depth; ++i)
            stream << quint8(0xfc) << quint8(Qt::Vertical) << qint32(1)
                   << quint8(0xfc) << qint32(0) << qint32(100) << qint32(0) << qint32(0);
        stream << quint8(0xfc) << quint8(Qt::Vertical) << qint32(0);
        return centralAndCorners(QSize(900, 560));
    }

    StateBytes &toolBarLines(qint32 p_Lines)
    {
        stream << quint8(0xfc) << p_Lines;
        return *this;
    }

    StateBytes &raw(const QByteArray &p_Bytes)
    {
        stream.writeRawData(p_Bytes.constData(), p_Bytes.size());
        return *this;
    }

    QByteArray bytes;

private:
    StateBytes &centralAndCorners(QSize p_Central)
    {
        stream << p_Central << qint32(Qt::TopDockWidgetArea) << qint32(Qt::TopDockWidgetArea)
               << qint32(Qt::BottomDockWidgetArea) << qint32(Qt::BottomDockWidgetArea);
        return *this;
    }

    QDataStream stream;
};

// A geometry in the toolkit's format 3, the window neither maximized nor
// full screen unless asked; the frame a few pixels around the geometry.
inline QByteArray geometryBytes(const QRect &p_Geometry, qint32 p_ScreenWidth, quint8 p_Maximized = 0,
                                qint32 p_Screen = 0)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    const QRect frame = p_Geometry.adjusted(-2, -20, 2, 2);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << p_Geometry << p_Screen
           << p_Maximized << quint8(0) << p_ScreenWidth << p_Geometry;
    return bytes;
}

#endif // SAVEDSTATES_H
