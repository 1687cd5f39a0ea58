/*
 * Checks the compiled-in picture collection against its list file. Every listed file must be
 * present under :/images with nothing extra, be stored uncompressed and decode to the listed
 * format and size, and every PNG must be 8-bit RGBA. The icon's bytes are checked entry by entry
 * against the ICO and BMP headers. The drawing tool is run to redraw the collection: its output
 * must match the committed files within a small pixel tolerance, and the resource bytes must equal
 * the committed files exactly. A last test proves that the tolerance still catches real changes.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>

namespace {

// One entry of the list: the file name, the format taken from its suffix ("png" for "logo.png"),
// and the sizes written after the name.
struct Picture {
    QString name;
    QByteArray format;
    QVector<QSize> sizes; // the icon file: every image it holds, in file order
};

// The collection as resources/images/pictures.txt gives it.
QVector<Picture> collection()
{
    QVector<Picture> pictures;
    QFile list(QStringLiteral(QUILLMERE_PICTURE_LIST));
    // An unreadable list gives an empty collection, which files_data() rejects.
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return pictures;
    while (!list.atEnd()) {
        // simplified() collapses runs of whitespace, so a blank line gives one empty field; it is
        // skipped, along with lines starting with '#'.
        const QList<QByteArray> fields = list.readLine().simplified().split(' ');
        if (fields.first().isEmpty() || fields.first().startsWith('#'))
            continue;
        Picture picture;
        picture.name = QString::fromUtf8(fields.first());
        picture.format = QFileInfo(picture.name).suffix().toLatin1();
        for (int i = 1; i < fields.size(); ++i) {
            // Each size field is WxH, so "48x32" gives 48 by 32. A field with no x, such as "16",
            // has one part that serves as both sides, giving 16 by 16.
            const QList<QByteArray> sides = fields.at(i).split('x');
            picture.sizes << QSize(sides.first().toInt(), sides.last().toInt());
        }
        pictures << picture;
    }
    return pictures;
}

QStringList collectionNames()
{
    QStringList names;
    for (const Picture &picture : collection())
        names << picture.name;
    return names;
}

// The sides of the icon's images, in file order.
QVector<int> iconSides()
{
    QVector<int> sides;
    for (const Picture &picture : collection()) {
        // Only the icon's entry counts. Its widths serve as the sides, since
        // iconHoldsEightImagesLargestFirst() requires each image to be square.
        if (picture.name == QLatin1String("main_icon.ico")) {
            for (const QSize &size : picture.sizes)
                sides << size.width();
        }
    }
    return sides;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The drawing differs between processors by a level in a channel here and
// there (the raster engine's vector paths round differently), so a drawn
// picture is the committed one when it has the same size and format and no
// channel of any pixel is more than one level off, in a few pixels at most.
const int toleratedLevels = 1;
const int toleratedPixels = 64;

// Empty when the pictures match within the tolerance, else what differs.
QString pictureDifference(const QImage &drawn, const QImage &kept)
{
    // Size is checked before format, and both before any pixel, so a taller picture is reported by
    // its size alone.
    if (drawn.size() != kept.size())
        return QStringLiteral("size %1x%2 instead of %3x%4").arg(drawn.width()).arg(drawn.height())
                .arg(kept.width()).arg(kept.height());
    if (drawn.format() != kept.format())
        return QStringLiteral("pixel format %1 instead of %2").arg(drawn.format()).arg(kept.format());
    // Both images are converted to ARGB32 so that each pixel reads as one QRgb, alpha included.
    const QImage a = drawn.convertToFormat(QImage::Format_ARGB32);
    const QImage b = kept.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] == rowB[x])
                continue;
            ++differing;
            // worst is the largest difference in any one channel over all differing pixels, alpha
            // included. With the tolerances above, 64 pixels one level off pass, a 65th fails, and
            // a single pixel two levels off fails.
            worst = qMax(worst, qAbs(qRed(rowA[x]) - qRed(rowB[x])));
            worst = qMax(worst, qAbs(qGreen(rowA[x]) - qGreen(rowB[x])));
            worst = qMax(worst, qAbs(qBlue(rowA[x]) - qBlue(rowB[x])));
            worst = qMax(worst, qAbs(qAlpha(rowA[x]) - qAlpha(rowB[x])));
        }
    }
    if (worst > toleratedLevels || differing > toleratedPixels)
        return QStringLiteral("%1 pixels differ, by up to %2 levels").arg(differing).arg(worst);
    return QString();
}

// Every image a picture file holds (the icon holds several), in file order.
QList<QImage> decodeAll(const QString &path, QByteArray *format)
{
    QImageReader reader(path);
    // The format comes from the content, not the suffix, and is read before any image.
    reader.setDecideFormatFromContent(true);
    *format = reader.format();
    QList<QImage> images;
    // A reader that does not report an image count returns 0, so at least one image is read. A
    // failed jump to the first image is ignored because such readers still read their only image;
    // a failed later jump ends the list.
    const int count = qMax(reader.imageCount(), 1);
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i) && i > 0)
            break;
        images << reader.read();
    }
    return images;
}

// Reads a little-endian value at a byte offset; bytes must hold at least at + 2 bytes.
quint16 le16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 le32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void oneAndTwoSlashesNameTheSamePicture();
    void iconHoldsEightImagesLargestFirst();
    void iconEntriesArePngThenAlphaBitmaps();
    void letterCaseMatters_data();
    void letterCaseMatters();
    void files_data();
    void files();
    void collectionHoldsExactlyTheFiles();
    void drawImagesReproducesTheCollection();
    void comparisonCatchesChangedPictures_data();
    void comparisonCatchesChangedPictures();
};

void TestImages::oneAndTwoSlashesNameTheSamePicture()
{
    // Resource paths are accepted with ":/" and with "://"; both must give the same picture and
    // the same bytes.
    const QImage one(QStringLiteral(":/images/text.png"));
    const QImage two(QStringLiteral("://images/text.png"));
    QVERIFY(!one.isNull());
    QCOMPARE(one.size(), QSize(16, 16));
    QCOMPARE(two, one);
    QCOMPARE(readAll(QStringLiteral("://images/text.png")), readAll(QStringLiteral(":/images/text.png")));
}

void TestImages::iconHoldsEightImagesLargestFirst()
{
    const QVector<int> sides = iconSides();
    QCOMPARE(sides.size(), 8);
    // Sorted over reversed iterators means non-increasing in file order, so the largest image
    // comes first.
    QVERIFY(std::is_sorted(sides.rbegin(), sides.rend()));
    QImageReader reader(QStringLiteral("://images/main_icon.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QCOMPARE(reader.imageCount(), 8);

    for (int i = 0; i < 8; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(sides[i], sides[i]));
        QVERIFY(image.hasAlphaChannel());
        // transparent corners, an opaque middle: the alpha survived
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(sides[i] / 2, sides[i] / 2)), 255);
    }
}

void TestImages::iconEntriesArePngThenAlphaBitmaps()
{
    const QByteArray ico = readAll(QStringLiteral(":/images/main_icon.ico"));
    // A 6-byte header and eight 16-byte directory entries come before any image data, 134 bytes in
    // all.
    QVERIFY(ico.size() > 6 + 8 * 16);
    // Header fields: reserved 0, type 1 for an icon, and eight images.
    QCOMPARE(le16(ico, 0), quint16(0));
    QCOMPARE(le16(ico, 2), quint16(1));
    QCOMPARE(le16(ico, 4), quint16(8));

    const QVector<int> sides = iconSides();
    QCOMPARE(sides.size(), 8);
    // Image data must follow the directory back to back in entry order. The first image starts at
    // 134, each next one at the previous offset plus its size, and the last one ends at the end of
    // the file.
    quint32 expectedOffset = 6 + 8 * 16;
    for (int i = 0; i < 8; ++i) {
        const int entry = 6 + 16 * i;
        const int side = sides[i];
        // A width or height byte of 0 stands for 256, which does not fit in a byte.
        QCOMPARE(int(uchar(ico.at(entry))), side == 256 ? 0 : side);
        QCOMPARE(int(uchar(ico.at(entry + 1))), side == 256 ? 0 : side);
        // One colour plane and 32 bits per pixel.
        QCOMPARE(le16(ico, entry + 4), quint16(1));
        QCOMPARE(le16(ico, entry + 6), quint16(32));
        const quint32 size = le32(ico, entry + 8);
        const quint32 offset = le32(ico, entry + 12);
        QCOMPARE(offset, expectedOffset);
        QVERIFY(offset + size <= quint32(ico.size()));
        expectedOffset += size;

        const QByteArray data = ico.mid(int(offset), int(size));
        if (side == 256) {
            // The 256 entry is a PNG, and byte 25 is the colour type in its IHDR chunk.
            QVERIFY(data.startsWith("\x89PNG\r\n\x1a\n"));
            QCOMPARE(int(uchar(data.at(25))), 6);    // colour type RGBA
        } else {
            // Smaller entries are BMP data without a file header: a 40-byte info header, 32-bit
            // colour rows, then a 1-bit mask whose rows pad to whole 4-byte words. For side 16 the
            // mask row is 4 bytes and the data is 40 + 1024 + 64 = 1128 bytes; for side 48 the
            // mask row is 8 bytes.
            const int maskStride = ((side + 31) / 32) * 4;
            QCOMPARE(le32(data, 0), quint32(40));
            QCOMPARE(qint32(le32(data, 4)), qint32(side));
            QCOMPARE(qint32(le32(data, 8)), qint32(2 * side));    // colour rows + mask rows
            QCOMPARE(le16(data, 14), quint16(32));
            QCOMPARE(le32(data, 16), quint32(0));    // uncompressed
            QCOMPARE(data.size(), 40 + side * side * 4 + maskStride * side);
        }
    }
    QCOMPARE(expectedOffset, quint32(ico.size()));
}

void TestImages::letterCaseMatters_data()
{
    // Each path is a wrongly cased resource name. The test needs that neither a file nor an image
    // exists under it.
    QTest::addColumn<QString>("path");
    QTest::newRow("flipplus lower case") << QStringLiteral(":/images/flipplus.png");
    QTest::newRow("collapse lower case") << QStringLiteral(":/images/collapse.png");
    QTest::newRow("text upper case") << QStringLiteral(":/images/TEXT.png");
    QTest::newRow("icon suffix upper case") << QStringLiteral(":/images/main_icon.ICO");
    QTest::newRow("directory upper case") << QStringLiteral(":/Images/text.png");
    QTest::newRow("two slashes, wrong case") << QStringLiteral("://images/Flipplus.png");
}

void TestImages::letterCaseMatters()
{
    QFETCH(QString, path);
    QVERIFY(!QFile::exists(path));
    QVERIFY(QImage(path).isNull());
}

void TestImages::files_data()
{
    // One row per listed picture. The expected size is the first listed size, which is what the
    // reader reports for the file's first image.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    const QVector<Picture> pictures = collection();
    QVERIFY(!pictures.isEmpty());
    for (const Picture &picture : pictures)
        QTest::newRow(qPrintable(picture.name)) << picture.name << picture.format
                                                << picture.sizes.first();
}

void TestImages::files()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);

    const QString path = QStringLiteral(":/images/") + name;
    const QResource resource(path);
    QVERIFY(resource.isValid());
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    // The size is asked before reading, from the header alone, and must agree with the decoded
    // image.
    QCOMPARE(reader.size(), size);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);

    if (format == "png") {
        // signature, then IHDR: length, type, width, height, depth, colour type,
        // compression, filter, interlace
        const QByteArray bytes = readAll(path);
        // IHDR ends at byte 33 (an 8-byte signature, an 8-byte chunk head, 13 data bytes and a
        // 4-byte CRC). Width and height are big-endian at 16 and 20, and the picture must be 8-bit
        // RGBA without interlacing.
        QVERIFY(bytes.size() > 33);
        QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 16), quint32(size.width()));
        QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 20), quint32(size.height()));
        QCOMPARE(int(uchar(bytes.at(24))), 8);
        QCOMPARE(int(uchar(bytes.at(25))), 6);
        QCOMPARE(int(uchar(bytes.at(28))), 0);
    }
}

void TestImages::collectionHoldsExactlyTheFiles()
{
    QStringList expected = collectionNames();
    expected.sort();
    // Hidden entries count too, so a dot-file in the resources makes the two lists differ.
    QStringList present = QDir(QStringLiteral(":/images")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    present.sort();
    QCOMPARE(present, expected);
}

void TestImages::drawImagesReproducesTheCollection()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());

    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the tool draw without a display, and its error output goes
    // straight into the test's output.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(DRAWIMAGES_PATH), {QStringLiteral(QUILLMERE_PICTURE_LIST), out.path()});
    // The test fails if the tool is still running after a minute.
    QVERIFY2(tool.waitForFinished(60000), qPrintable(tool.errorString()));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);

    QStringList expected = collectionNames();
    expected.sort();
    // The tool must write exactly the listed files, no more and no fewer.
    QStringList written = QDir(out.path()).entryList(QDir::Files);
    written.sort();
    QCOMPARE(written, expected);

    const QDir committed(QStringLiteral(QUILLMERE_SOURCE_DIR "/resources/images"));
    for (const QString &name : expected) {
        QByteArray drawnFormat;
        QByteArray keptFormat;
        const QList<QImage> drawn = decodeAll(QDir(out.path()).filePath(name), &drawnFormat);
        const QList<QImage> kept = decodeAll(committed.filePath(name), &keptFormat);
        // Decoded formats and image counts must agree before pixels are compared image by image. A
        // null committed image fails with the file's name.
        QCOMPARE(drawnFormat, keptFormat);
        QCOMPARE(drawn.size(), kept.size());
        for (int i = 0; i < kept.size(); ++i) {
            QVERIFY2(!kept.at(i).isNull(), qPrintable(name));
            const QString difference = pictureDifference(drawn.at(i), kept.at(i));
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1, image %2: %3").arg(name).arg(i).arg(difference)));
        }
        // and the compiled-in copy is the committed file
        QVERIFY2(readAll(QStringLiteral(":/images/") + name) == readAll(committed.filePath(name)),
                 qPrintable(name));
    }
}

void TestImages::comparisonCatchesChangedPictures_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("caught");
    // Rows sit on both sides of each tolerance: toleratedPixels pixels one level off pass, while
    // one pixel more, or a single pixel two levels off, fails.
    QTest::newRow("unchanged") << "none" << false;
    QTest::newRow("one level in a few pixels") << "one level, few pixels" << false;
    QTest::newRow("two levels in one pixel") << "two levels, one pixel" << true;
    QTest::newRow("one level in many pixels") << "one level, many pixels" << true;
    QTest::newRow("one pixel repainted") << "repainted" << true;
    QTest::newRow("one row more") << "taller" << true;
    QTest::newRow("other pixel format") << "format" << true;
}

void TestImages::comparisonCatchesChangedPictures()
{
    QFETCH(QString, change);
    QFETCH(bool, caught);

    const QImage kept(QStringLiteral(":/images/logo.png"));
    QVERIFY(!kept.isNull());
    QImage changed = kept.convertToFormat(QImage::Format_ARGB32);
    // Nudges the blue channel of the first count pixels by delta levels.
    const auto nudge = [&changed](int count, int delta) {
        for (int i = 0; i < count; ++i) {
            const int x = i % changed.width();
            const int y = i / changed.width();
            const QRgb pixel = changed.pixel(x, y);
            // Pixels are taken in row order, wrapping at the width. Blue moves toward the middle
            // of its range (down from 128 upward, up below 128), so it never clips at 0 or 255 and
            // each nudged pixel differs by exactly delta.
            const int blue = qBlue(pixel) >= 128 ? qBlue(pixel) - delta : qBlue(pixel) + delta;
            changed.setPixel(x, y, qRgba(qRed(pixel), qGreen(pixel), blue, qAlpha(pixel)));
        }
    };
    if (change == QLatin1String("one level, few pixels"))
        nudge(toleratedPixels, 1);
    else if (change == QLatin1String("two levels, one pixel"))
        nudge(1, 2);
    else if (change == QLatin1String("one level, many pixels"))
        nudge(toleratedPixels + 1, 1);
    else if (change == QLatin1String("repainted"))
        changed.setPixel(changed.width() / 2, changed.height() / 2, qRgba(255, 0, 255, 255));
    else if (change == QLatin1String("taller"))
        changed = changed.copy(0, 0, changed.width(), changed.height() + 1);
    // Every change is converted back to the kept picture's format, except the format row, which
    // goes to RGB32 so that the format differs.
    changed = changed.convertToFormat(change == QLatin1String("format") ? QImage::Format_RGB32
                                                                        : kept.format());

    QCOMPARE(!pictureDifference(changed, kept).isEmpty(), caught);
}

QTEST_GUILESS_MAIN(TestImages)
#include "test_images.moc"
