/*
 * Drives a FindDialog, parented to a shown top-level widget, through Qt Test. It checks the
 * dialog's form as built, the grid cell of each named child, and that its meta-object adds no
 * methods to QDialog's. It also checks how Find, Close and Escape end the dialog. init() builds a
 * fresh window and dialog before each test function and each data row, and cleanup() deletes the
 * window, which as parent deletes the dialog too, so no row sees another row's text or result.
 * Children are reached by object name through child(), so renaming a widget in the form breaks
 * these lookups.
 */
#include "finddialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestFindDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void gridCells_data();
    void gridCells();
    void noSlotOfItsOwn();
    void findAccepts_data();
    void findAccepts();
    void closeKeepsText_data();
    void closeKeepsText();

private:
    // Finds a descendant of the dialog by object name and type, giving null if none has both, so
    // every caller relies on that name existing in the form.
    template <typename T> T *child(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }

    QWidget *mainWindow = nullptr;
    FindDialog *dialog = nullptr;
};

void TestFindDialog::init()
{
    mainWindow = new QWidget;
    mainWindow->resize(600, 400);
    mainWindow->show();
    // A failed wait fails this row in init(), before the dialog is created.
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    dialog = new FindDialog(mainWindow);
}

void TestFindDialog::cleanup()
{
    // Deleting the parent also deletes the dialog through Qt's parent ownership, so the dialog
    // pointer is only cleared, never deleted a second time.
    delete mainWindow;
    mainWindow = nullptr;
    dialog = nullptr;
}

void TestFindDialog::form()
{
    // Creating the dialog must not show it, and a QDialog with a parent is still its own top-level
    // window.
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->isWindow());
    QCOMPARE(dialog->objectName(), QStringLiteral("FindDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog->size(), QSize(400, 91));
    QCOMPARE(dialog->searchText(), QString());
    QCOMPARE(child<QLabel>("label")->text(), QStringLiteral("Text to search:"));
    QCOMPARE(child<QPushButton>("find_button")->text(), QStringLiteral("Find"));
    QCOMPARE(child<QPushButton>("close_button")->text(), QStringLiteral("Close"));
    QVERIFY(!child<QPushButton>("find_button")->icon().isNull());
    QVERIFY(!child<QPushButton>("close_button")->icon().isNull());
    // An icon can be non-null yet have no pixmap at a given size, so a 16 by 16 pixmap is checked
    // as well.
    QVERIFY(!child<QPushButton>("find_button")->icon().pixmap(16, 16).isNull());
    QVERIFY(!child<QPushButton>("close_button")->icon().pixmap(16, 16).isNull());
    QCOMPARE(child<QLineEdit>("find_edit")->text(), QString());
    QCOMPARE(child<QLineEdit>("find_edit")->placeholderText(), QString());
}

void TestFindDialog::gridCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowSpan");
    QTest::addColumn<int>("columnSpan");

    QTest::newRow("label") << "label" << 0 << 0 << 1 << 2;
    QTest::newRow("find_edit") << "find_edit" << 1 << 0 << 1 << 1;
    QTest::newRow("find_button") << "find_button" << 1 << 1 << 1 << 1;
    QTest::newRow("close_button") << "close_button" << 2 << 1 << 1 << 1;
}

void TestFindDialog::gridCells()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, rowSpan);
    QFETCH(int, columnSpan);

    QGridLayout *grid = qobject_cast<QGridLayout *>(dialog->layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout"));
    // Three rows and two columns hold only four items: the label spans both columns of row 0, and
    // cell (2, 0), beside the close button, stays empty.
    QCOMPARE(grid->count(), 4);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->columnCount(), 2);
    QVERIFY(!grid->itemAtPosition(2, 0));

    QWidget *widget = dialog->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The widget must sit directly in the dialog, not inside another container, for the dialog's
    // grid to know its index.
    QCOMPARE(widget->parentWidget(), dialog);
    int r, c, rs, cs;
    // Comparing the four values as one list reports every mismatch of a row in a single message.
    grid->getItemPosition(grid->indexOf(widget), &r, &c, &rs, &cs);
    QCOMPARE(QList<int>({r, c, rs, cs}), QList<int>({row, column, rowSpan, columnSpan}));
}

void TestFindDialog::noSlotOfItsOwn()
{
    const QMetaObject *mo = dialog->metaObject();
    QCOMPARE(mo->className(), "FindDialog");
    // Equal method counts, and an offset equal to the count, mean FindDialog declares no signal,
    // slot or invokable of its own, so its buttons can reach only inherited slots.
    QCOMPARE(mo->methodCount(), QDialog::staticMetaObject.methodCount());
    QCOMPARE(mo->methodOffset(), mo->methodCount());
}

void TestFindDialog::findAccepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");

    QTest::newRow("empty text") << QString() << true;
    QTest::newRow("some text") << QStringLiteral("needle <b>") << true;
    // The third row sets the text on a dialog that was never shown, so the Find click arrives
    // without the dialog ever being exposed.
    QTest::newRow("dialog never shown") << QStringLiteral("needle") << false;
}

void TestFindDialog::findAccepts()
{
    QFETCH(QString, text);
    QFETCH(bool, shown);

    if (shown) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Typing the characters one by one, markup included, checks that searchText() returns them
        // as typed.
        QTest::keyClicks(child<QLineEdit>("find_edit"), text);
    } else {
        child<QLineEdit>("find_edit")->setText(text);
    }
    QSignalSpy accepted(dialog, SIGNAL(accepted()));
    QSignalSpy finished(dialog, SIGNAL(finished(int)));

    QTest::mouseClick(child<QPushButton>("find_button"), Qt::LeftButton);

    // Accepting hides the dialog, reports Accepted through both accepted() and finished(int), and
    // leaves the parent window shown.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(finished.last().at(0).toInt(), int(QDialog::Accepted));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->searchText(), text);
    QVERIFY(mainWindow->isVisible());

    // Shown again for the next search, still holding the text.
    dialog->show();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->searchText(), text);
}

void TestFindDialog::closeKeepsText_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Close button") << false;
    QTest::newRow("Escape key") << true;
}

void TestFindDialog::closeKeepsText()
{
    QFETCH(bool, escape);

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClicks(child<QLineEdit>("find_edit"), QStringLiteral("kept"));
    QSignalSpy accepted(dialog, SIGNAL(accepted()));
    QSignalSpy rejected(dialog, SIGNAL(rejected()));

    // Escape goes to the focused line edit and must still reach the dialog; either path must give
    // one rejected() and no accepted().
    if (escape)
        QTest::keyClick(child<QLineEdit>("find_edit"), Qt::Key_Escape);
    else
        QTest::mouseClick(child<QPushButton>("close_button"), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(rejected.count(), 1);
    // Rejecting keeps the typed text, both through searchText() and in the field once the dialog
    // is shown again.
    QCOMPARE(dialog->searchText(), QStringLiteral("kept"));

    dialog->show();
    QCOMPARE(child<QLineEdit>("find_edit")->text(), QStringLiteral("kept"));
}

QTEST_MAIN(TestFindDialog)
#include "test_finddialog.moc"
