// Build tool: writes the images of the application icon (an ICO file) as
// PNG files in a hicolor icon theme tree, one per square size.
// Usage: extracticons <icon.ico> <theme dir> <name> <size>...
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSet>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: extracticons <icon.ico> <theme dir> <name> <size>...\n");
        return 2;
    }
    const QString themeDir = arguments.at(2);
    const QString name = arguments.at(3);
    QSet<int> wanted;
    for (int i = 4; i < arguments.size(); ++i)
        wanted.insert(arguments.at(i).toInt());

    QImageReader reader(arguments.at(1), "ico");
    QSet<int> written;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull() || image.width() != image.height() || !wanted.contains(image.width()))
            continue;
        const int size = image.width();
        const QString dir = QString("%1/%2x%2/apps").arg(themeDir).arg(size);
        if (!QDir().mkpath(dir) || !image.save(dir + "/" + name + ".png", "PNG")) {
            std::fprintf(stderr, "extracticons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
        written.insert(size);
    }
    if (written != wanted) {
        std::fprintf(stderr, "extracticons: %s lacks some of the wanted sizes (%s)\n",
                     qPrintable(arguments.at(1)), qPrintable(reader.errorString()));
        return 1;
    }
    return 0;
}
