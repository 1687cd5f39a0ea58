#include "picturebounds.h"

#include <QBuffer>
#include <QImageReader>

namespace {

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

// Little- and big-endian fields; bytes past the end read as 0.
quint32 byteAt(const QByteArray &bytes, qint64 i)
{
    return i >= 0 && i < bytes.size() ? uchar(bytes.at(int(i))) : 0;
}

quint32 little16(const QByteArray &bytes, qint64 i)
{
    return byteAt(bytes, i) | byteAt(bytes, i + 1) << 8;
}

quint32 little32(const QByteArray &bytes, qint64 i)
{
    return little16(bytes, i) | little16(bytes, i + 2) << 16;
}

quint32 big32(const QByteArray &bytes, qint64 i)
{
    return byteAt(bytes, i) << 24 | byteAt(bytes, i + 1) << 16 | byteAt(bytes, i + 2) << 8
            | byteAt(bytes, i + 3);
}

bool pixelsWithinBounds(quint64 width, quint64 height)
{
    // Each factor alone is below 2^32, so the product does not overflow.
    return width * height <= quint64(PictureBounds::MaximumPixels);
}

// The position after a GIF's chain of data sub-blocks, which ends with an
// empty one.
qint64 afterSubBlocks(const QByteArray &bytes, qint64 i)
{
    while (i < bytes.size()) {
        const quint32 length = byteAt(bytes, i);
        ++i;
        if (length == 0)
            break;
        i += length;
    }
    return i;
}

qint64 colourTableSize(quint32 flags)
{
    return flags & 0x80 ? 3 << ((flags & 7) + 1) : 0;
}

bool isText(const QByteArray &type)
{
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

// The PNG from start to end without its text chunks, and whether it had
// compressed ones. The decoder inflates every compressed text, 8 MB each
// at most, and keeps them all beside the picture: a PNG of one pixel and
// 770 KB took 24 s and 3.9 GB.
QByteArray pngWithoutTexts(const QByteArray &bytes, qint64 start, qint64 end, bool *compressedText)
{
    end = qMin<qint64>(end, bytes.size());
    QByteArray kept = bytes.mid(int(start), 8);
    *compressedText = false;
    qint64 chunk = start + 8;
    while (chunk < end) {
        // Length, type, data and check sum; a cut chunk is kept as it is.
        const qint64 next = qMin<qint64>(chunk + 12 + big32(bytes, chunk), end);
        const QByteArray type = bytes.mid(int(chunk) + 4, 4);
        if (isText(type))
            *compressedText = *compressedText || type != "tEXt";
        else
            kept += bytes.mid(int(chunk), int(next - chunk));
        chunk = next;
    }
    return kept;
}

} // namespace

QImage PictureBounds::read(const QByteArray &bytes)
{
    const QByteArray format = formatOf(bytes);
    if (format.isEmpty())
        return QImage();
    QBuffer buffer;
    bool compressedText = false;
    buffer.setData(format == "png" ? pngWithoutTexts(bytes, 0, bytes.size(), &compressedText) : bytes);
    // The format is given, so no other decoder takes the bytes for its own.
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || !pixelsWithinBounds(size.width(), size.height())
            || !withinBounds(format, bytes))
        return QImage();
    return reader.read();
}

// Only the formats the toolkit itself reads, each known by its first
// bytes; every other format (SVG, compressed SVG, those of plugins
// installed besides) tells too little before it is decoded.
QByteArray PictureBounds::formatOf(const QByteArray &bytes)
{
    if (bytes.startsWith(PngSignature))
        return "png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    if (bytes.startsWith("BM"))
        return "bmp";
    if (bytes.size() > 6 && bytes.startsWith(QByteArray("\0\0", 2)) && (bytes.at(2) == 1 || bytes.at(2) == 2)
            && bytes.at(3) == 0)
        return bytes.at(2) == 1 ? "ico" : "cur";
    if (bytes.size() > 2 && bytes.at(0) == 'P' && bytes.at(1) >= '1' && bytes.at(1) <= '6')
        return "ppm";
    if (bytes.startsWith("#define"))
        return "xbm";
    if (bytes.startsWith("/* XPM */"))
        return "xpm";
    return QByteArray();
}

bool PictureBounds::withinBounds(const QByteArray &format, const QByteArray &bytes)
{
    if (format == "ico" || format == "cur")
        return icoWithinBounds(bytes);
    if (format == "gif")
        return gifWithinBounds(bytes);
    if (format == "jpeg")
        return jpegWithinBounds(bytes);
    return true;
}

// The reader shows the size of the directory's first entry, but an entry
// that holds a PNG is decoded at the PNG's own size.
bool PictureBounds::icoWithinBounds(const QByteArray &bytes)
{
    const quint32 count = little16(bytes, 4);
    for (quint32 index = 0; index < count; ++index) {
        const qint64 entry = 6 + 16 * qint64(index);
        if (entry + 16 > bytes.size())
            break;
        const qint64 offset = little32(bytes, entry + 12);
        if (bytes.mid(int(qMin<qint64>(offset, bytes.size())), 8) == PngSignature) {
            if (!pixelsWithinBounds(big32(bytes, offset + 16), big32(bytes, offset + 20)))
                return false;
            // Its texts cannot be left out without moving the entries after it.
            bool compressedText = false;
            pngWithoutTexts(bytes, offset, offset + little32(bytes, entry + 8), &compressedText);
            if (compressedText)
                return false;
        } else {
            // A bitmap's header counts its mask in the height.
            const qint64 width = qint32(little32(bytes, offset + 4));
            const qint64 height = qint32(little32(bytes, offset + 8));
            if (!pixelsWithinBounds(qAbs(width), qAbs(height) / 2))
                return false;
        }
    }
    return true;
}

// Each frame is decoded whole, also where it lies outside the screen, and
// a screen of no size takes the size of its frame.
bool PictureBounds::gifWithinBounds(const QByteArray &bytes)
{
    const quint32 screenWidth = little16(bytes, 6);
    const quint32 screenHeight = little16(bytes, 8);
    qint64 i = 13 + colourTableSize(byteAt(bytes, 10));
    while (i < bytes.size()) {
        const quint32 block = byteAt(bytes, i);
        if (block == 0x21) { // an extension: its label, then its sub-blocks
            i = afterSubBlocks(bytes, i + 2);
        } else if (block == 0x2c) { // a frame
            const quint32 right = little16(bytes, i + 1) + little16(bytes, i + 5);
            const quint32 bottom = little16(bytes, i + 3) + little16(bytes, i + 7);
            if (!pixelsWithinBounds(qMax(screenWidth, right), qMax(screenHeight, bottom)))
                return false;
            // The frame's colour table and the LZW code size come before its data.
            i = afterSubBlocks(bytes, i + 10 + colourTableSize(byteAt(bytes, i + 9)) + 1);
        } else {
            break; // the trailer, or bytes at which the decoder stops as well
        }
    }
    return true;
}

bool PictureBounds::jpegWithinBounds(const QByteArray &bytes)
{
    int scans = 0;
    qint64 i = 2;
    while (i + 1 < bytes.size()) {
        if (byteAt(bytes, i) != 0xff) {
            ++i; // inside a scan's data
            continue;
        }
        const quint32 marker = byteAt(bytes, i + 1);
        // A stuffed zero, a fill byte, a restart marker: no segment.
        if (marker == 0x00 || marker == 0xff || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
            i += marker == 0xff ? 1 : 2;
            continue;
        }
        if (marker == 0xd9)
            break;
        if (marker == 0xda && ++scans > MaximumJpegScans)
            return false;
        i += 2 + (byteAt(bytes, i + 2) << 8 | byteAt(bytes, i + 3));
    }
    return true;
}
