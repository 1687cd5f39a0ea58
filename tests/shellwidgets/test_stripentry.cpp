/*
 * Exercises ListCheckableItem under a 20-pixel application font set once in initTestCase(). It
 * covers the order of its meta-object methods and which style sheet each sequence of selection
 * calls leaves. It also covers how mouse releases and the close button map to itemClicked and
 * itemClose, its size and title layout after setTitle(), and its starting values. Each row gets a
 * fresh entry inside a 600 by 100 parent from init(), deleted with that parent in cleanup(). The
 * look rows compare against initialSheet, selectedSheet and unselectedSheet from looks.h. A
 * follow-up click then shows whether the entry counts itself selected, since the tests expect
 * itemClicked only from an unselected entry.
 */
#include "listcheckableitem.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "looks.h"

class TestStripEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void metaObjectOrder();
    void look_data();
    void look();
    void mouseRelease_data();
    void mouseRelease();
    void closeButton_data();
    void closeButton();
    void sizeAfterSetTitle_data();
    void sizeAfterSetTitle();
    void titleShownAsWritten_data();
    void titleShownAsWritten();
    void labelMinimumHeight();
    void initialValues();
    void closeButtonIsTransparent_data();
    void closeButtonIsTransparent();

private:
    // Null if the entry has no QLabel with that object name.
    QLabel *titleLabel() const { return entry->findChild<QLabel *>("item_title_label"); }

    QWidget *parent = nullptr;
    ListCheckableItem *entry = nullptr;
};

void TestStripEntry::initTestCase()
{
    // An application font well away from 12 pixels shows whether the entry's
    // own font really sizes the title label.
    QFont font = QApplication::font();
    font.setPixelSize(20);
    QApplication::setFont(font);
}

void TestStripEntry::init()
{
    // Entries always live inside the strip's inner widget.
    parent = new QWidget;
    parent->resize(600, 100);
    // The entry is not shown here; tests that need real geometry or painting show the parent
    // themselves.
    entry = new ListCheckableItem(parent);
}

void TestStripEntry::cleanup()
{
    delete parent;
    parent = nullptr;
    entry = nullptr;
}

void TestStripEntry::metaObjectOrder()
{
    // The entry's own methods in declaration order, with its five signals first as moc lists them;
    // ownMethods() also fills signalCount, so adding, removing or reordering any signal or slot
    // changes these comparisons.
    const QStringList expected = {
        "itemClicked(ListCheckableItem*)", "itemChecked(ListCheckableItem*)",
        "itemUnchecked(ListCheckableItem*)", "itemClose(ListCheckableItem*)",
        "askToRemove()", "setTitle(QString)", "setChecked(bool)", "checkChanged(bool)",
        "getTitle()", "getChecked()", "changeSelected(bool)", "changeSelected()",
        "deselect()", "closeClicked()"
    };
    const QMetaObject *mo = entry->metaObject();
    QCOMPARE(mo->className(), "ListCheckableItem");
    int signalCount = 0;
    QCOMPARE(ownMethods(mo, &signalCount), expected);
    QCOMPARE(signalCount, 5);
}

void TestStripEntry::look_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("selectedAfter");

    // Steps are tokens read by look(): "true", "false" and "default" call changeSelected,
    // "deselect" calls deselect(), and "mark" sets the sheet to the word mark so a later call that
    // leaves the sheet alone shows up. On a new entry only deselect() changes the sheet.
    QTest::newRow("initial") << QStringList() << initialSheet << false;
    QTest::newRow("changeSelected(false) on new") << QStringList{"false"} << initialSheet << false;
    QTest::newRow("changeSelected() on new") << QStringList{"default"} << initialSheet << false;
    QTest::newRow("deselect on new") << QStringList{"deselect"} << unselectedSheet << false;
    QTest::newRow("selected") << QStringList{"true"} << selectedSheet << true;
    // On a selected entry, changeSelected() with no argument ends as deselect does, with
    // unselectedSheet and no selection.
    QTest::newRow("selected, then changeSelected()")
            << QStringList{"true", "default"} << unselectedSheet << false;
    QTest::newRow("selected, then deselect")
            << QStringList{"true", "deselect"} << unselectedSheet << false;
    // A sheet put in by hand between two equal calls survives the second one.
    QTest::newRow("changeSelected(true) twice sets once")
            << QStringList{"true", "mark", "true"} << QStringLiteral("mark") << true;
    // deselect() sets the sheet every time, overwriting the mark, unlike a repeated
    // changeSelected(true).
    QTest::newRow("deselect always sets")
            << QStringList{"deselect", "mark", "deselect"} << unselectedSheet << false;
}

void TestStripEntry::look()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, sheet);
    QFETCH(bool, selectedAfter);

    for (const QString &step : steps) {
        if (step == "true")
            entry->changeSelected(true);
        else if (step == "false")
            entry->changeSelected(false);
        else if (step == "default")
            entry->changeSelected();
        else if (step == "deselect")
            entry->deselect();
        else if (step == "mark")
            entry->setStyleSheet(QStringLiteral("mark"));
    }
    QCOMPARE(entry->styleSheet(), sheet);

    // A click tells whether the entry thinks it is selected.
    QSignalSpy clicked(entry, SIGNAL(itemClicked(ListCheckableItem*)));
    QTest::mouseClick(entry, Qt::LeftButton);
    // Worked case: after "true", selectedAfter is true, so the click must emit nothing; after
    // "true" then "default", it must emit once.
    QCOMPARE(clicked.count(), selectedAfter ? 0 : 1);
}

void TestStripEntry::mouseRelease_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("target");

    // Any button counts, as does a release on a child such as the title label or the background
    // widget, so children pass the click on to the entry.
    QTest::newRow("left on entry") << int(Qt::LeftButton) << QString();
    QTest::newRow("right on entry") << int(Qt::RightButton) << QString();
    QTest::newRow("middle on entry") << int(Qt::MiddleButton) << QString();
    QTest::newRow("left on title") << int(Qt::LeftButton) << QStringLiteral("item_title_label");
    QTest::newRow("right on background") << int(Qt::RightButton) << QStringLiteral("background_widget");
}

void TestStripEntry::mouseRelease()
{
    QFETCH(int, button);
    QFETCH(QString, target);

    entry->setTitle(QStringLiteral("document.xml"));
    // Showing the parent gives the children real geometry, so a click at a child's centre lands on
    // that child.
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    QWidget *widget = target.isEmpty() ? entry : entry->findChild<QWidget *>(target);
    QVERIFY(widget);

    QSignalSpy clicked(entry, SIGNAL(itemClicked(ListCheckableItem*)));
    QSignalSpy closed(entry, SIGNAL(itemClose(ListCheckableItem*)));
    QTest::mouseClick(widget, Qt::MouseButton(button));
    QCOMPARE(clicked.count(), 1);
    // The signal carries the entry itself as its only argument, and the click also selects it.
    QCOMPARE(qvariant_cast<ListCheckableItem *>(clicked.at(0).at(0)), entry);
    QCOMPARE(entry->styleSheet(), selectedSheet);

    // A selected entry ignores further clicks.
    QTest::mouseClick(widget, Qt::MouseButton(button));
    QTest::mouseClick(entry, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(entry->styleSheet(), selectedSheet);
}

void TestStripEntry::closeButton_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("unselected") << false;
    QTest::newRow("selected") << true;
}

void TestStripEntry::closeButton()
{
    QFETCH(bool, selected);

    entry->setTitle(QStringLiteral("document.xml"));
    if (selected)
        entry->changeSelected(true);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    // The sheet left by the chosen selection is recorded, since the close button must not change
    // it.
    const QString sheetBefore = entry->styleSheet();

    QSignalSpy clicked(entry, SIGNAL(itemClicked(ListCheckableItem*)));
    QSignalSpy closed(entry, SIGNAL(itemClose(ListCheckableItem*)));
    QToolButton *button = entry->findChild<QToolButton *>("close_button");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(closed.count(), 1);
    QCOMPARE(qvariant_cast<ListCheckableItem *>(closed.at(0).at(0)), entry);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(entry->styleSheet(), sheetBefore);
    // The close click emits only itemClose: the entry stays visible, keeps its look and does not
    // count it as a click on itself.
    QVERIFY(entry->isVisible());

    // The selection is still what it was: an unselected entry still answers a click.
    QTest::mouseClick(entry, Qt::LeftButton);
    QCOMPARE(clicked.count(), selected ? 0 : 1);
}

void TestStripEntry::sizeAfterSetTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("wraps");

    // The wrapping title is far wider than the entry, yet all three rows expect the same fixed
    // height of 30.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("short") << QStringLiteral("notes.xml") << false;
    QTest::newRow("wrapping") << QStringLiteral(
            "a rather long document title made of many words that cannot stay on one line "
            "of the strip entry because it goes on and on.xml") << true;
}

void TestStripEntry::sizeAfterSetTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, wraps);

    entry->setTitle(title);
    // Before showing, the height is 30 and the width is the size hint's width plus 16; a hint
    // width of 260 would give 276.
    QCOMPARE(entry->height(), 30);
    QCOMPARE(entry->width(), entry->sizeHint().width() + 16);
    QCOMPARE(entry->getTitle(), title);
    QCOMPARE(titleLabel()->text(), title);

    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    QCOMPARE(entry->size().height(), 30);
    // Wrapping is detected by the label being narrower than the title's single-line advance in the
    // label's own font.
    const int lineWidth = titleLabel()->fontMetrics().horizontalAdvance(title);
    if (wraps)
        QVERIFY2(titleLabel()->width() < lineWidth, "the title should wrap");
    else
        QVERIFY(titleLabel()->width() >= lineWidth);
}

void TestStripEntry::titleShownAsWritten_data()
{
    QTest::addColumn<QString>("title");
    // Legal file names that read as markup.
    QTest::newRow("bold and an entity") << QStringLiteral("<b>bold &amp; big.xml");
    QTest::newRow("line break tag") << QStringLiteral("one<br>two.xml");
}

void TestStripEntry::titleShownAsWritten()
{
    QFETCH(QString, title);

    entry->setTitle(title);
    // Laid out like a plain-text label of the same font, not as rich text
    // (where "<b>bold &amp; big.xml" is the shorter, bold "bold & big.xml").
    QLabel plain;
    // The reference label copies the title label's font and word wrap, so the two size hints
    // differ only if the title is read as rich text.
    plain.setTextFormat(Qt::PlainText);
    plain.setWordWrap(true);
    plain.setFont(titleLabel()->font());
    plain.setText(title);
    QCOMPARE(titleLabel()->text(), title);
    QCOMPARE(titleLabel()->sizeHint().width(), plain.sizeHint().width());
}

void TestStripEntry::labelMinimumHeight()
{
    QFont entryFont = QApplication::font();
    entryFont.setPixelSize(12);
    // The expected minimum is two line heights of a 12-pixel font, not of the 20-pixel application
    // font; a 12-pixel font with 15-pixel lines would give 30.
    const int twoLines = 2 * QFontMetrics(entryFont).height();
    QCOMPARE(titleLabel()->minimumHeight(), twoLines);

    // Neither a long title nor selection changes that minimum.
    entry->setTitle(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    entry->changeSelected(true);
    QCOMPARE(titleLabel()->minimumHeight(), twoLines);
}

void TestStripEntry::initialValues()
{
    // A new entry carries an invalid data variant and an empty title, and measures 276 by 30.
    QVERIFY(!entry->getData().isValid());
    QCOMPARE(entry->getTitle(), QString());
    QCOMPARE(entry->size(), QSize(276, 30));

    entry->setChecked(true);
    QCOMPARE(entry->getChecked(), false);

    QWidget window;
    // A pointer stored through QVariant's void* conversion comes back as the same address.
    entry->setData(QVariant::fromValue(static_cast<void *>(&window)));
    QCOMPARE(entry->getData().value<void *>(), static_cast<void *>(&window));
}

void TestStripEntry::closeButtonIsTransparent_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("background");
    // One row stays selected; the other selects and then deselects, which must bring back the
    // parent's white.
    QTest::newRow("selected") << true << QColor(0x33, 0x99, 0xFF);
    QTest::newRow("unselected again") << false << QColor(Qt::white);
}

// The close button's corners show the entry's own background, not a dark
// button face.
void TestStripEntry::closeButtonIsTransparent()
{
    QFETCH(bool, selected);
    QFETCH(QColor, background);

    // The white sheet on the parent gives the unselected entry a known background to compare
    // against.
    parent->setStyleSheet(QStringLiteral("QWidget { background-color: white }"));
    entry->setTitle(QStringLiteral("catalog.xml"));
    entry->changeSelected(true);
    if (!selected)
        entry->changeSelected(false);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));

    QToolButton *button = entry->findChild<QToolButton *>(QStringLiteral("close_button"));
    QVERIFY(button);
    const QImage image = parent->grab().toImage();
    // The grab is in parent coordinates, so the button's geometry, relative to its own parent
    // widget, is shifted by that widget's offset; the pixels one inside the top-left and
    // bottom-right corners are then compared.
    const QRect r = button->geometry().translated(button->parentWidget()->mapTo(parent, QPoint()));
    for (const QPoint &corner : { r.topLeft() + QPoint(1, 1), r.bottomRight() - QPoint(1, 1) })
        QCOMPARE(QColor(image.pixel(corner)), background);
}

QTEST_MAIN(TestStripEntry)
#include "test_stripentry.moc"
