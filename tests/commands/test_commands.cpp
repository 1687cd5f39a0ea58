/*
 * Drives EditWindow's find, save-as, print and PDF-export commands through Qt Test, each window
 * built on the stack. Modal dialogs are answered by a ModalDriver that is told in advance which
 * dialog classes to expect and what to do with each; every test then checks that all expectations
 * were met and that no unexpected dialog appeared. Files are built in QTemporaryDir folders from
 * fixtures under QUILLMERE_TEST_DATA. Results are checked on disk, in dialog titles and texts, and
 * for printing by reading back the PDF's text and counting coloured pixels on a rendered page.
 */
#include "editwindow.h"
#include "textprinter.h"
#include "dialoganswers.h"
#include "filesizelimit.h"
#include "fulldisk.h"
#include "modaldriver.h"
#include "pdfpages.h"
#include "readonlyfolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace DialogAnswers;
using namespace PdfPages;

// Lets the find table hold a QList<int> column that QFETCH can read back.
Q_DECLARE_METATYPE(QList<int>)

namespace {

QString fixture(const QString &name)
{
    // QStringLiteral needs a literal, so QUILLMERE_TEST_DATA is joined to the suffix at compile
    // time.
    return QStringLiteral(QUILLMERE_TEST_DATA "/commands/") + name;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A marker instead of empty bytes, so a missing file never compares equal to an expected empty
    // copy.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written; a short write of 5 of 9 bytes
    // returns false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entries(const QString &path)
{
    // Hidden names count too, so a file left behind is seen whatever its name; the list comes back
    // sorted by name.
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QTreeWidgetItem *rowNamed(QTreeWidget *tree, const QString &name)
{
    // The iterator walks the tree in pre-order, so the first row with that column-0 text wins.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == name)
            return *it;
    }
    return nullptr;
}

// "Text" and "Source" are QPlainTextEdit, "Decoded Text" a QTextEdit.
QTextCursor viewCursor(QWidget *view)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(view))
        return plain->textCursor();
    // Any view that is not a QPlainTextEdit is taken to be a QTextEdit.
    return static_cast<QTextEdit *>(view)->textCursor();
}

QRect viewCursorRect(QWidget *view)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(view))
        return plain->cursorRect();
    return static_cast<QTextEdit *>(view)->cursorRect();
}

// Shows "Source" and waits until its first lines are coloured.
bool showSource(EditWindow *window, QPlainTextEdit *source)
{
    window->setCurrentWidget(source);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    // Colouring counts as done once the first block's layout has formats; qWaitFor gives up after
    // its default timeout and then returns false.
    return QTest::qWaitFor([&] { return !source->document()->firstBlock().layout()->formats().isEmpty(); });
}

QVector<QVector<QTextLayout::FormatRange>> layoutFormats(const QTextDocument *document)
{
    QVector<QVector<QTextLayout::FormatRange>> formats;
    // One list of format ranges per block, in block order, so two snapshots are equal only if
    // every line is coloured the same.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        formats << block.layout()->formats();
    return formats;
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void find_data();
    void find();
    void saveWritesBytesOfLastRead_data();
    void saveWritesBytesOfLastRead();
    void cancelledSaveWritesNothing();
    void failedSaveWarnsAndKeepsFile_data();
    void failedSaveWarnsAndKeepsFile();
    void saveOverFileInReadOnlyFolder();
    void saveWithoutReadFileWarns_data();
    void saveWithoutReadFileWarns();
    void printShowsUncolouredPreview();
    void exportCarriesSourceColours();
};

void TestCommands::initTestCase()
{
    // A failure in initTestCase stops the whole run, so a non-empty report from missingTools fails
    // once instead of in every test.
    const QString missing = missingTools();
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
}

void TestCommands::find_data()
{
    // Each row calls window.find(text) once per entry in results and compares the return values;
    // tab 2 is the preview, 1 the Source view and 0 the tree, and start names the row selected
    // first.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("results");
    // Tree: the current row's name after each search; text views: the selection.
    QTest::addColumn<QStringList>("after");

    const QString xml = QStringLiteral("find.xml");
    QTest::newRow("preview") << xml << 2 << "tree" << "" << "abc" << QList<int>{2} << QStringList();
    QTest::newRow("preview, empty text") << xml << 2 << "tree" << "" << "" << QList<int>{2} << QStringList();

    QTest::newRow("source ignores case and stops at the end")
        << xml << 1 << "tree" << "" << "abc" << QList<int>{1, 1, 1, 1, 1, 1, 1, 0}
        << QStringList{"abc", "ABC", "abc", "abc", "abc", "ABC", "abc", "abc"};
    QTest::newRow("source, empty text") << xml << 1 << "tree" << "" << "" << QList<int>{0} << QStringList{""};

    // From root: abc (1), then abc2 (1), then no further match (0), with the current row staying
    // on abc2.
    QTest::newRow("tree walks the matches in order")
        << xml << 0 << "tree" << "root" << "abc" << QList<int>{1, 1, 0}
        << QStringList{"abc", "abc2", "abc2"};
    QTest::newRow("tree goes to the first match from a non-match")
        << xml << 0 << "tree" << "ABC" << "abc" << QList<int>{1} << QStringList{"abc"};
    QTest::newRow("tree on the last match") << xml << 0 << "tree" << "abc2" << "abc"
                                            << QList<int>{0} << QStringList{"abc2"};
    QTest::newRow("tree compares letter case")
        << xml << 0 << "tree" << "root" << "ABC" << QList<int>{1, 0} << QStringList{"ABC", "ABC"};
    QTest::newRow("tree never searches values")
        << xml << 0 << "tree" << "root" << "value" << QList<int>{0} << QStringList{"root"};
    QTest::newRow("tree finds attribute rows")
        << xml << 0 << "tree" << "root" << "label" << QList<int>{1} << QStringList{"label"};
    // With empty text each call moves one row on, so the names list the tree in pre-order until
    // the last row, where find returns 0.
    QTest::newRow("tree, empty text moves one row in pre-order")
        << xml << 0 << "tree" << "root" << "" << QList<int>{1, 1, 1, 1, 1, 1, 1, 0}
        << QStringList{"abc", "note", "item", "label", "ABC", "group", "abc2", "abc2"};
    QTest::newRow("focus in the attribute table searches the tree")
        << xml << 0 << "attributes" << "note" << "abc" << QList<int>{1} << QStringList{"abc"};
    // broken.xml gives a tree without rows: find returns 0 and no row is current.
    QTest::newRow("empty tree") << QStringLiteral("broken.xml") << 0 << "tree" << "" << ""
                                << QList<int>{0} << QStringList{""};

    // The panes get the text "one ABC two abc three" in the test.
    QTest::newRow("text pane") << xml << 0 << "text" << "note" << "abc" << QList<int>{1, 1, 0}
                               << QStringList{"ABC", "abc", "abc"};
    QTest::newRow("decoded pane") << xml << 0 << "decoded" << "note" << "abc" << QList<int>{1, 1, 0}
                                  << QStringList{"ABC", "abc", "abc"};
    QTest::newRow("text pane, empty text") << xml << 0 << "text" << "note" << ""
                                           << QList<int>{0} << QStringList{""};
}

void TestCommands::find()
{
    QFETCH(QString, file);
    QFETCH(int, tab);
    QFETCH(QString, focus);
    QFETCH(QString, start);
    QFETCH(QString, text);
    QFETCH(QList<int>, results);
    QFETCH(QStringList, after);

    EditWindow window(fixture(file));
    // The window lives on the stack, so closing it must not delete it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QTreeWidget *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QPlainTextEdit *source = window.findChild<QPlainTextEdit *>(QStringLiteral("source_tab"));
    QTabWidget *textTabs = window.findChild<QTabWidget *>(QStringLiteral("text_tabs"));
    QVERIFY(tree && source && textTabs);

    if (!start.isEmpty()) {
        QTreeWidgetItem *row = rowNamed(tree, start);
        QVERIFY2(row, qPrintable(start));
        tree->setCurrentItem(row);
        // setCurrentItem alone does not emit itemClicked, so the signal is emitted here to run the
        // window's reaction to a click on that row.
        emit tree->itemClicked(row, 0);
    }

    window.show();
    // Focus can be given only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setCurrentIndex(tab);

    QWidget *pane = nullptr;
    QWidget *focusWidget = tree;
    if (focus == QLatin1String("text") || focus == QLatin1String("decoded")) {
        pane = window.findChild<QWidget *>(focus == QLatin1String("text") ? QStringLiteral("text_edit")
                                                                           : QStringLiteral("decoded_text_edit"));
        QVERIFY(pane);
        // The tab holding the pane is made current, so the pane is shown.
        for (int i = 0; i < textTabs->count(); ++i) {
            if (textTabs->widget(i)->isAncestorOf(pane))
                textTabs->setCurrentIndex(i);
        }
        // invokeMethod reaches setPlainText on either view type and returns false if the pane has
        // no such method.
        QVERIFY(QMetaObject::invokeMethod(pane, "setPlainText",
                                          Q_ARG(QString, QStringLiteral("one ABC two abc three"))));
        focusWidget = pane;
    } else if (focus == QLatin1String("attributes")) {
        focusWidget = window.findChild<QTableWidget *>(QStringLiteral("attributes_table"));
        QVERIFY(focusWidget);
    }
    if (tab == 1)
        pane = source;
    // On the tree tab the focused widget decides what find searches: a text pane, or the tree when
    // the tree or the attribute table has focus.
    if (tab == 0) {
        focusWidget->setFocus();
        QTRY_VERIFY(focusWidget->hasFocus());
    }

    QList<int> got;
    QStringList seen;
    int lastStart = -1;
    // One find per expected result; on the preview tab only the return values are checked.
    for (int i = 0; i < results.size(); ++i) {
        const int result = window.find(text);
        got << result;
        if (tab == 2)
            continue;
        if (pane) {
            const QTextCursor cursor = viewCursor(pane);
            seen << cursor.selectedText();
            // Each hit must start after the previous one; after a miss the selection stays where
            // the last hit left it.
            if (result == 1) {
                QVERIFY(cursor.selectionStart() > lastStart);
                lastStart = cursor.selectionStart();
                // The match is scrolled into view.
                QVERIFY(pane->rect().contains(viewCursorRect(pane)));
            } else if (lastStart >= 0) {
                QCOMPARE(cursor.selectionStart(), lastStart);
            }
        } else {
            seen << (tree->currentItem() ? tree->currentItem()->text(0) : QString());
        }
    }
    QCOMPARE(got, results);
    QCOMPARE(seen, after);

    if (pane && lastStart >= 0) {
        // Stopped on the last occurrence, whatever its letter case.
        const QString all = viewCursor(pane).document()->toPlainText();
        // With "one ABC two abc three" and "abc", the hits start at 4 and then 12, and lastIndexOf
        // also gives 12.
        QCOMPARE(lastStart, all.lastIndexOf(text, -1, Qt::CaseInsensitive));
    }
    if (!pane && tab == 0 && tree->currentItem()) {
        // The value pane follows the row that the search selected.
        QLineEdit *path = window.findChild<QLineEdit *>(QStringLiteral("path_edit"));
        QVERIFY(path);
        // The path only has to contain the row's name, not equal it.
        QVERIFY2(path->text().contains(tree->currentItem()->text(0)), qPrintable(path->text()));
    }
}

void TestCommands::saveWritesBytesOfLastRead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("replace");
    // The typed name is used as given: "copy" must not gain an .xml suffix.
    QTest::newRow("name without suffix stays without") << "copy" << false;
    QTest::newRow("xml name") << "copy.xml" << false;
    // An existing target makes the file dialog ask before replacing it, which the driver answers
    // with Yes.
    QTest::newRow("replaces an existing file") << "copy.xml" << true;
}

void TestCommands::saveWritesBytesOfLastRead()
{
    QFETCH(QString, typed);
    QFETCH(bool, replace);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The window reads these bytes; the file is rewritten below only after that read.
    const QByteArray original = readBytes(fixture(QStringLiteral("bytes.xml")));
    const QString path = dir.filePath(QStringLiteral("source.xml"));
    QVERIFY(writeBytes(path, original));
    if (replace)
        QVERIFY(writeBytes(dir.filePath(typed), "old bytes"));

    EditWindow window(path);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // The file changes on disk after it was read.
    QVERIFY(writeBytes(path, "<changed/>"));

    ModalDriver driver;
    QString title;
    QStringList filters;
    driver.expect("QFileDialog", chooseFile(dir.filePath(typed), &title, &filters));
    if (replace)
        driver.expect("QMessageBox", answerBox(QMessageBox::Yes)); // the dialog's overwrite question
    // The copy must equal original, not "<changed/>", so saveAs writes the bytes read when the
    // window was built.
    window.saveAs();

    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QCOMPARE(title, QStringLiteral("Save XML"));
    QCOMPARE(filters, (QStringList{"XML files (*.xml)", "All files (*.*)"}));
    QCOMPARE(readBytes(dir.filePath(typed)), original);
    QStringList expected{QStringLiteral("source.xml"), typed};
    expected.sort();
    // Exactly the source and the copy: no temporary or backup file stays, and expected is sorted
    // to match entryList's order.
    QCOMPARE(entries(dir.path()), expected);

    // The same bytes can be saved again.
    driver.expect("QFileDialog", chooseFile(dir.filePath(QStringLiteral("second"))));
    window.saveAs();
    QVERIFY(driver.allAnswered());
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("second"))), original);
}

void TestCommands::cancelledSaveWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EditWindow window(fixture(QStringLiteral("find.xml")));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    ModalDriver driver;
    driver.expect("QFileDialog", [&](QWidget *widget) {
        QFileDialog *dialog = static_cast<QFileDialog *>(widget);
        // The dialog is pointed at the empty folder before it is cancelled, so any file written
        // would show up there.
        dialog->setDirectory(dir.path());
        static_cast<QDialog *>(dialog)->reject();
    });
    window.saveAs();
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestCommands::failedSaveWarnsAndKeepsFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("contentSize");
    QTest::addColumn<QString>("cause");
    // Root writes into read-only directories, so the failures are made
    // otherwise: a parent that is a regular file cannot hold the new file,
    // a file-size limit fails the writing for any user, and a full tmpfs
    // (root only) fails it as a full disk does. Below the write buffer's
    // 16 KB only the flush fails; above it write() itself.
    QTest::newRow("target cannot be created") << "parent is a file" << 1000 << "Not a directory";
    QTest::newRow("write fails") << "size limit" << 100000 << "File too large";
    QTest::newRow("flush fails") << "size limit" << 8000 << "File too large";
    QTest::newRow("write fails on a full disk") << "full disk" << 100000 << "No space left on device";
    QTest::newRow("flush fails on a full disk") << "full disk" << 8000 << "No space left on device";
}

void TestCommands::failedSaveWarnsAndKeepsFile()
{
    QFETCH(QString, how);
    QFETCH(int, contentSize);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The opening is 28 bytes, x's pad up to contentSize - 8 and "</data>\n" adds 8; for 1000 that
    // is 964 x's and exactly 1000 bytes.
    QByteArray content = "<?xml version=\"1.0\"?>\n<data>";
    while (content.size() < contentSize - 8)
        content += 'x';
    content += "</data>\n";
    const QString sourcePath = dir.filePath(QStringLiteral("source.xml"));
    QVERIFY(writeBytes(sourcePath, content));

    const QByteArray old = "old bytes that must survive";
    QString folder = dir.path();
    QScopedPointer<FullDisk> disk;
    if (how == QLatin1String("full disk")) {
        // The full disk is set up in its own subfolder, and the test is skipped when it cannot be.
        folder = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("disk")));
        disk.reset(new FullDisk(folder));
        if (!disk->isValid())
            QSKIP(qPrintable(disk->errorString()));
    }
    QString target;
    bool existing = false;
    if (how == QLatin1String("parent is a file")) {
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("plain-file")), old));
        // No copy exists here beforehand, so no overwrite question comes, and the bytes checked
        // afterwards are those of plain-file itself.
        target = dir.filePath(QStringLiteral("plain-file/copy.xml"));
    } else {
        target = QDir(folder).filePath(QStringLiteral("copy.xml"));
        QVERIFY(writeBytes(target, old));
        existing = true;
    }
    // The disk is filled only after the old copy is written, so that copy exists to be kept.
    if (disk)
        QVERIFY(disk->fill());
    // Listing taken before the save; the same listing afterwards shows no file was left behind.
    const QStringList before = entries(folder);

    EditWindow window(sourcePath);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    ModalDriver driver;
    QString title;
    QString text;
    driver.expect("QFileDialog", chooseFile(target));
    if (existing)
        driver.expect("QMessageBox", answerBox(QMessageBox::Yes)); // the dialog's overwrite question
    // After the optional overwrite question, the failure warning is the last box; its title and
    // text are captured.
    driver.expect("QMessageBox", answerBox(QMessageBox::Ok, &title, &text));
    {
        // The limit is held only around saveAs, so writing the fixture before it and reading files
        // after it are not limited.
        QScopedPointer<FileSizeLimit> limit;
        if (how == QLatin1String("size limit"))
            limit.reset(new FileSizeLimit(4096));
        window.saveAs();
    }

    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QCOMPARE(title, QStringLiteral("Save XML"));
    // The warning names the target in native separators.
    QVERIFY2(text.contains(QDir::toNativeSeparators(target)), qPrintable(text));
    // The warning names what went wrong.
    QVERIFY2(text.contains(cause), qPrintable(text));
    if (existing)
        QCOMPARE(readBytes(target), old);
    else
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("plain-file"))), old);
    // No half-written temporary file is left behind.
    QCOMPARE(entries(folder), before);
}

void TestCommands::saveOverFileInReadOnlyFolder()
{
    QTemporaryDir sourceDir;
    QTemporaryDir targetDir;
    QVERIFY(sourceDir.isValid() && targetDir.isValid());
    const QByteArray original = readBytes(fixture(QStringLiteral("bytes.xml")));
    const QString source = sourceDir.filePath(QStringLiteral("source.xml"));
    QVERIFY(writeBytes(source, original));
    const QString target = targetDir.filePath(QStringLiteral("copy.xml"));
    QVERIFY(writeBytes(target, "old bytes"));
    // The target itself is writable by everyone, so only the folder keeps a new file from being
    // made.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                              | QFileDevice::ReadOther | QFileDevice::WriteOther));

    // The window reads its source from another folder before the target folder is locked.
    EditWindow window(source);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // No temporary file can be made beside the target, but the target itself
    // is writable: it is written in place.
    ReadOnlyFolder folder(targetDir.path());
    if (!folder.isValid())
        QSKIP("cannot keep new files out of a folder here");
    ModalDriver driver;
    driver.expect("QFileDialog", chooseFile(target));
    driver.expect("QMessageBox", answerBox(QMessageBox::Yes)); // the dialog's overwrite question
    window.saveAs();

    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QCOMPARE(readBytes(target), original);
    QCOMPARE(entries(targetDir.path()), QStringList{QStringLiteral("copy.xml")});
}

void TestCommands::saveWithoutReadFileWarns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("saved");
    QTest::newRow("missing file") << "missing" << false;
    // Only the empty file is read and saved; "3 GiB" is a file resized to qint64(3) << 30 =
    // 3221225472 bytes, and the /proc entry reports size 0 yet yields data.
    QTest::newRow("3 GiB") << "3 GiB" << false;
    QTest::newRow("size 0, yields data") << "/proc/self/status" << false;
    QTest::newRow("empty file, which is read") << "empty" << true;
}

// A document whose file was never read has nothing to copy: the save warns
// and writes nothing. An empty file read is saved as an empty copy.
void TestCommands::saveWithoutReadFileWarns()
{
    QFETCH(QString, kind);
    QFETCH(bool, saved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.xml"));
    // A kind starting with '/' is linked to, so the window opens that file through a link inside
    // the temporary folder.
    if (kind.startsWith(QLatin1Char('/')))
        QVERIFY(QFile::link(kind, source));
    else if (kind != QLatin1String("missing"))
        QVERIFY(writeBytes(source, QByteArray()));
    if (kind == QLatin1String("3 GiB"))
        QVERIFY(QFile::resize(source, qint64(3) << 30));

    EditWindow window(source);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    const QString target = dir.filePath(QStringLiteral("copy.xml"));
    ModalDriver driver;
    QString text;
    driver.expect("QFileDialog", chooseFile(target));
    // A save that writes nothing shows one warning box; only its text is captured.
    if (!saved)
        driver.expect("QMessageBox", answerBox(QMessageBox::Ok, nullptr, &text));
    window.saveAs();

    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    // The copy exists only when the save is expected to succeed, and then it is empty.
    QCOMPARE(QFile::exists(target), saved);
    if (saved)
        QCOMPARE(readBytes(target), QByteArray());
    else
        QVERIFY2(text.contains(QDir::toNativeSeparators(target)) && text.contains(QStringLiteral("could not be read")),
                 qPrintable(text));
}

void TestCommands::printShowsUncolouredPreview()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EditWindow window(fixture(QStringLiteral("find.xml")));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QPlainTextEdit *source = window.findChild<QPlainTextEdit *>(QStringLiteral("source_tab"));
    QVERIFY(source);
    QVERIFY(showSource(&window, source));
    const auto coloured = layoutFormats(source->document());

    // The QPointer turns null once the first run's TextPrinter is deleted.
    QPointer<TextPrinter> first;
    for (int run = 0; run < 2; ++run) {
        const QString pdf = dir.filePath(QStringLiteral("preview%1.pdf").arg(run));
        ModalDriver driver;
        QString title;
        QWidget *parent = nullptr;
        // Runs inside the preview dialog's modal loop: it prints into a PDF file as the print
        // button would, then closes the dialog.
        driver.expect("QPrintPreviewDialog", [&](QWidget *widget) {
            QPrintPreviewDialog *dialog = static_cast<QPrintPreviewDialog *>(widget);
            title = dialog->windowTitle();
            parent = dialog->parentWidget();
            // Print from the preview, as its print button does, into a PDF file.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            dialog->findChild<QPrintPreviewWidget *>()->print();
            dialog->reject();
        });
        window.print();
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
        // The preview is titled with the file name and parented to the window.
        QCOMPARE(title, QStringLiteral("find.xml"));
        QCOMPARE(parent, &window);

        QVERIFY(pageTexts(pdf).value(0).contains(QStringLiteral("<item label=\"abc\">value abc</item>")));
        const QImage page = renderPage(pdf, 1, dir.filePath(QStringLiteral("page%1").arg(run)));
        QVERIFY(!page.isNull());
        // No pixels of these two colours may appear, so printing drops the Source view's
        // colouring.
        QCOMPARE(countColour(page, QColor(0, 0, 255)), 0);
        QCOMPARE(countColour(page, QColor(128, 0, 0)), 0);

        if (run == 0) {
            first = window.findChild<TextPrinter *>();
            QVERIFY(first);
        }
    }
    // The second command made its own engine; the first goes with the event loop.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(window.findChildren<TextPrinter *>().size(), 1);
    // Printing leaves the Source view coloured exactly as before.
    QCOMPARE(layoutFormats(source->document()), coloured);
}

void TestCommands::exportCarriesSourceColours()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EditWindow window(fixture(QStringLiteral("find.xml")));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QPlainTextEdit *source = window.findChild<QPlainTextEdit *>(QStringLiteral("source_tab"));
    QVERIFY(source);
    QVERIFY(showSource(&window, source));
    const auto coloured = layoutFormats(source->document());
    // value(1) is empty when there is no second block, so this also needs the colouring to reach
    // past the first line.
    QVERIFY(!coloured.value(1).isEmpty());

    ModalDriver driver;
    QString title;
    QStringList filters;
    // The name is typed without a suffix; the export still writes find.pdf.
    driver.expect("QFileDialog", chooseFile(dir.filePath(QStringLiteral("find")), &title, &filters));
    window.exportToPDF();
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected().join(QLatin1Char(',')), QString());
    QCOMPARE(title, QStringLiteral("find.xml"));
    QCOMPARE(filters, QStringList{"*.pdf"});

    const QString pdf = dir.filePath(QStringLiteral("find.pdf"));
    QVERIFY(pageTexts(pdf).value(0).contains(QStringLiteral("<item label=\"abc\">value abc</item>")));
    const QImage page = renderPage(pdf, 1, dir.filePath(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    // More than 20 pixels of each colour show the Source view's colours reached the page.
    QVERIFY2(countColour(page, QColor(0, 0, 255)) > 20, "no markup blue on the page");
    QVERIFY2(countColour(page, QColor(128, 0, 0)) > 20, "no element-name red on the page");

    // The "Source" view gets its colours back.
    QTRY_COMPARE(layoutFormats(source->document()), coloured);
    QCOMPARE(window.findChildren<TextPrinter *>().size(), 1);
}

int main(int argc, char **argv)
{
    // Before the application object starts any thread.
    FullDisk::prepare();
    QApplication app(argc, argv);
    TestCommands test;
    // Records this file's folder for QFINDTESTDATA lookups.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_commands.moc"
