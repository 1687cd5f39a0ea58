#include "fileversion.h"
#include "heapsettings.h"
#include "mainwindow.h"

#include <QApplication>
#include <QIcon>
#include <QString>

#include <vector>

int main(int argc, char *argv[])
{
    HeapSettings::restartWithLargePages();
    HeapSettings::apply();
    QApplication app(argc, argv);

    // Kept as the version when readFileVersion returns false.
    QString version = "1.0.0.0";
    FileVersion fileVersion = { 0, 0, 0, 0 };
    const QString path = QCoreApplication::applicationFilePath();
    // toWCharArray writes no terminator, so the buffer is one element longer and zero-filled,
    // which gives the path the NUL that readFileVersion expects.
    std::vector<wchar_t> widePath(size_t(path.size()) + 1, L'\0');
    path.toWCharArray(widePath.data());
    if (readFileVersion(widePath.data(), fileVersion)) {
        version = QString::number(fileVersion.major, 10) + "."
                  + QString::number(fileVersion.minor, 10) + "."
                  + QString::number(fileVersion.build, 10) + "."
                  + QString::number(fileVersion.revision, 10);
    }

    // These names must be set before MainWindow is built, because its loadSettings opens
    // QSettings, which takes its file location from them.
    QCoreApplication::setApplicationName("Quillmere");
    QCoreApplication::setApplicationVersion(version);
    QCoreApplication::setOrganizationName("Tolvastra");
    QCoreApplication::setOrganizationDomain("tolvastra.example");

    QIcon icon;
    icon.addFile("://images/main_icon.ico", QSize(), QIcon::Normal, QIcon::Off);
    QApplication::setWindowIcon(icon);

    MainWindow window;
    window.setWindowTitle(QCoreApplication::applicationName());
    window.show();

    return app.exec();
}
