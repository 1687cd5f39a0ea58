// Run under LeakSanitizer: every model a window builds must be released,
// on refresh and when the window goes.
#include "editwindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class TestDocumentWindowLeaks : public QObject
{
    Q_OBJECT

private slots:
    void refreshAndClose();
};

void TestDocumentWindowLeaks::refreshAndClose()
{
    QTemporaryDir dir;
    QString path = dir.filePath("doc.xml");
    auto write = [&path](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write("<root a=\"1\" b=\"2\"><item x=\"y\">text<!--c--></item>"
          "<picture><![CDATA[aGVsbG8=]]><sub/></picture></root>");

    EditWindow *window = new EditWindow(path, nullptr);
    auto *tree = window->findChild<QTreeWidget *>("treeWidget");
    QCOMPARE(tree->topLevelItemCount(), 1);
    for (int i = 0; i < 5; ++i)
        window->readFile();
    write("<root><broken></root>");
    window->readFile();
    // Refused while the parse runs: what the DOM has built so far goes too.
    write("<r>" + QByteArray("<e>").repeated(300) + QByteArray("</e>").repeated(300) + "</r>");
    window->readFile();
    write("<!DOCTYPE r [<!ENTITY e \"" + QByteArray(50000, 'x') + "\">]><r><a/>"
          + QByteArray("&e;").repeated(100) + "</r>");
    window->readFile();
    write("<other z=\"1\"><e/></other>");
    window->readFile();
    QCOMPARE(tree->topLevelItem(0)->text(0), QString("other"));
    delete window;

    // A window closed by its user deletes itself.
    window = new EditWindow(path, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QPointer<EditWindow> guard(window);
    window->close();
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestDocumentWindowLeaks)
#include "tst_documentwindow_leaks.moc"
