#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

struct Picture {
    const char *name;
    const char *format;
    int width;
    int height;
};

const Picture Collection[] = {
    {"main_icon.ico", "ico", 256, 256},
    {"logo.png", "png", 322, 40},
    {"Actions-help-about.png", "png", 16, 16},
    {"Actions-document-open.png", "png", 16, 16},
    {"Actions-document-save-as.png", "png", 16, 16},
    {"Mimetypes-application-pdf.png", "png", 16, 16},
    {"Actions-view-refresh.png", "png", 16, 16},
    {"Actions-document-print.png", "png", 16, 16},
    {"Actions-dialog-close.png", "png", 16, 16},
    {"Actions-page-zoom.png", "png", 16, 16},
    {"find_next.png", "png", 16, 16},
    {"cascade.png", "png", 16, 16},
    {"title_h.png", "png", 16, 16},
    {"title_v.png", "png", 16, 16},
    {"Actions-edit-delete.png", "png", 16, 16},
    {"Actions-view-list-tree.png", "png", 16, 16},
    {"Actions-draw-text.png", "png", 16, 16},
    {"Actions-document-preview.png", "png", 16, 16},
    {"text.png", "png", 16, 16},
    {"decoded.png", "png", 16, 16},
    {"Actions-tools-wizard.png", "png", 16, 16},
    {"tag.png", "png", 16, 16},
    {"value.png", "png", 16, 16},
    {"COLLAPSE.png", "png", 9, 9},
    {"FLIPPLUS.png", "png", 9, 9},
};

QStringList collectionNames()
{
    QStringList names;
    for (const Picture &picture : Collection)
        names << QString::fromLatin1(picture.name);
    return names;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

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
};

void TestImages::oneAndTwoSlashesNameTheSamePicture()
{
    const QImage one(QStringLiteral(":/images/text.png"));
    const QImage two(QStringLiteral("://images/text.png"));
    QVERIFY(!one.isNull());
    QCOMPARE(one.size(), QSize(16, 16));
    QCOMPARE(two, one);
    QCOMPARE(readAll(QStringLiteral("://images/text.png")), readAll(QStringLiteral(":/images/text.png")));
}

void TestImages::iconHoldsEightImagesLargestFirst()
{
    QImageReader reader(QStringLiteral("://images/main_icon.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QCOMPARE(reader.imageCount(), 8);

    const int sides[] = {256, 128, 96, 64, 48, 32, 24, 16};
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
    QVERIFY(ico.size() > 6 + 8 * 16);
    QCOMPARE(le16(ico, 0), quint16(0));
    QCOMPARE(le16(ico, 2), quint16(1));
    QCOMPARE(le16(ico, 4), quint16(8));

    const int sides[] = {256, 128, 96, 64, 48, 32, 24, 16};
    quint32 expectedOffset = 6 + 8 * 16;
    for (int i = 0; i < 8; ++i) {
        const int entry = 6 + 16 * i;
        const int side = sides[i];
        QCOMPARE(int(uchar(ico.at(entry))), side == 256 ? 0 : side);
        QCOMPARE(int(uchar(ico.at(entry + 1))), side == 256 ? 0 : side);
        QCOMPARE(le16(ico, entry + 4), quint16(1));
        QCOMPARE(le16(ico, entry + 6), quint16(32));
        const quint32 size = le32(ico, entry + 8);
        const quint32 offset = le32(ico, entry + 12);
        QCOMPARE(offset, expectedOffset);
        QVERIFY(offset + size <= quint32(ico.size()));
        expectedOffset += size;

        const QByteArray data = ico.mid(int(offset), int(size));
        if (side == 256) {
            QVERIFY(data.startsWith("\x89PNG\r\n\x1a\n"));
            QCOMPARE(int(uchar(data.at(25))), 6);    // colour type RGBA
        } else {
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
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    for (const Picture &picture : Collection)
        QTest::newRow(picture.name) << QString::fromLatin1(picture.name)
                                    << QByteArray(picture.format)
                                    << QSize(picture.width, picture.height);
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
    QCOMPARE(reader.size(), size);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);

    if (format == "png") {
        // signature, then IHDR: length, type, width, height, depth, colour type,
        // compression, filter, interlace
        const QByteArray bytes = readAll(path);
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
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(DRAWIMAGES_PATH), {out.path()});
    QVERIFY2(tool.waitForFinished(60000), qPrintable(tool.errorString()));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);

    QStringList expected = collectionNames();
    expected.sort();
    QStringList written = QDir(out.path()).entryList(QDir::Files);
    written.sort();
    QCOMPARE(written, expected);

    const QDir committed(QStringLiteral(QUILLMERE_SOURCE_DIR "/resources/images"));
    for (const QString &name : expected) {
        const QByteArray drawn = readAll(QDir(out.path()).filePath(name));
        const QByteArray kept = readAll(committed.filePath(name));
        QVERIFY2(!kept.isEmpty(), qPrintable(name));
        QVERIFY2(drawn == kept, qPrintable(name + QStringLiteral(" differs from the drawn picture")));
        // and the compiled-in copy is the committed file
        QVERIFY2(readAll(QStringLiteral(":/images/") + name) == kept, qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestImages)
#include "test_images.moc"
