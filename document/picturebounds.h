#ifndef PICTUREBOUNDS_H
#define PICTUREBOUNDS_H

#include <QByteArray>
#include <QImage>

// Reads a picture only when the decoder's real work stays within a bound.
// A reader's size is not always what it decodes: an ICO's directory names
// 256 x 256 while its PNG has a size of its own, a GIF frame may be far
// larger than the screen it is drawn on, and an SVG's size says nothing of
// the pictures it embeds or of what it decompresses. So the format is
// taken from the bytes, only formats whose headers tell the whole work are
// read, and those headers are checked first.
class PictureBounds
{
public:
    // A decoded picture takes up to four bytes a pixel, as much again for
    // the pixmap shown: 128 MB at 32 bits.
    static const qint64 MaximumPixels = 32 * 1024 * 1024;
    // More scans than a progressive JPEG writer makes; each one passes over
    // the whole picture.
    static const int MaximumJpegScans = 100;

    // The picture, or a null image when the bytes hold none that can be
    // read within the bounds.
    static QImage read(const QByteArray &bytes);

private:
    static QByteArray formatOf(const QByteArray &bytes);
    static bool withinBounds(const QByteArray &format, const QByteArray &bytes);
    static bool icoWithinBounds(const QByteArray &bytes);
    static bool gifWithinBounds(const QByteArray &bytes);
    static bool jpegWithinBounds(const QByteArray &bytes);
};

#endif // PICTUREBOUNDS_H
