/*
 * Qt Test suite for SListWidget, a scroll area whose inner widget holds ListCheckableItem entries
 * placed in rows by layout passes. It checks construction, meta-object order, the row arithmetic,
 * adding, clicking, selecting, removing, clearing and members that change nothing. init builds a
 * fresh 400x36 strip for each test; cleanup deletes it and flushes deferred deletions, so entries
 * whose deletion was scheduled by a removal are gone before the next test. Tests call
 * processDeletions themselves to tell when an entry is scheduled for deletion and when it is
 * actually destroyed. The style sheets from looks.h tell which entries have the selected look.
 */
#include "listcheckableitem.h"
#include "slistwidget.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "looks.h"

// Lets QList<QRect> be a QTest data column type.
Q_DECLARE_METATYPE(QList<QRect>)

static void processDeletions()
{
    // A null receiver delivers every pending deleteLater request now, without a running event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each private slot is a QTest test function with init before and cleanup after it.
class TestDocumentsStrip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void metaObjectOrder();
    void layout_data();
    void layout();
    void titleSitsInsideEntry();
    void addWithoutTitle();
    void addWithTitleSelects();
    void click_data();
    void click();
    void removeItem_data();
    void removeItem();
    void askToRemove();
    void closeThenDestroyedDeletesOnce();
    void checkForExistingWithoutSender();
    void selectItem_data();
    void selectItem();
    void clearBeforeDeletions();
    void inertMembers();

private:
    // Adds n titled entries "doc0.xml", "doc1.xml", ... with data 0, 1, ...; each titled add
    // selects the new entry, so afterwards entry n - 1 is selected.
    QList<ListCheckableItem *> addEntries(int n);

    // Rebuilt for each test; entries are children of its inner widget.
    SListWidget *strip = nullptr;
};

void TestDocumentsStrip::init()
{
    strip = new SListWidget;
    strip->resize(400, 36);
}

void TestDocumentsStrip::cleanup()
{
    delete strip;
    strip = nullptr;
    // Entries removed during the test may still be waiting for deferred deletion; this destroys
    // them now.
    processDeletions();
}

QList<ListCheckableItem *> TestDocumentsStrip::addEntries(int n)
{
    QList<ListCheckableItem *> entries;
    for (int i = 0; i < n; ++i)
        entries << strip->addItem(QStringLiteral("doc%1.xml").arg(i), i);
    return entries;
}

void TestDocumentsStrip::construction()
{
    QWidget *inner = strip->widget();
    QVERIFY(inner);
    QCOMPARE(inner->objectName(), QStringLiteral("widget"));
    // The scroll area hands its widget to the viewport.
    QCOMPARE(inner->parentWidget(), strip->viewport());
    // With resizing off, the strip's layout passes set the inner widget's size themselves, which
    // the layout rows check.
    QVERIFY(!strip->widgetResizable());
    QCOMPARE(strip->styleSheet(), QStringLiteral("#widget, QScrollArea {background-color: white}"));
    QCOMPARE(strip->count(), 0);
    // The index starts at 0 even though there is no entry.
    QCOMPARE(strip->selectedItemIndex(), 0);
}

void TestDocumentsStrip::metaObjectOrder()
{
    // Order matters: ownMethods walks the meta-object from the class's own offset, signals first,
    // then slots and invokables as declared.
    const QStringList expected = {
        "itemClicked(int)", "itemClickedSignal(ListCheckableItem*)", "itemChecked(int)",
        "itemUnchecked(int)", "itemClose(int)", "itemCloseSignal(ListCheckableItem*)",
        "rearrangeAddedList(bool)", "rearrangeAddedList()", "addItem()",
        "addItem(QString,QVariant)", "itemClicked(ListCheckableItem*)",
        "itemChecked(ListCheckableItem*)", "itemUnchecked(ListCheckableItem*)", "clear()",
        "fillFromItemList()", "selectItem(int)", "setChecked(int,bool)", "checkAll()",
        "uncheckAll()", "count()", "currentItemText()", "setCurrentItemText(QString)",
        "setItemText(int,QString)", "selectedItemIndex()", "removeCurrentItem()",
        "appendItem(QString)", "itemClose(ListCheckableItem*)",
        "removeItem(ListCheckableItem*)", "checkForExisting()"
    };
    const QMetaObject *mo = strip->metaObject();
    QCOMPARE(mo->className(), "SListWidget");
    int signalCount = 0;
    QCOMPARE(ownMethods(mo, &signalCount), expected);
    // The first six signatures are the signals.
    QCOMPARE(signalCount, 6);
}

void TestDocumentsStrip::layout_data()
{
    // Entries are added with titles, then get the given widths and one more
    // layout pass. Then optionally: one more entry with a title (its own
    // width; -1 below stands for it), another pass, a strip resize and
    // removal of the first entries. An invalid inner size means "as before".
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QString>("newTitle");
    QTest::addColumn<bool>("extraPass");
    QTest::addColumn<int>("resizeWidth");
    QTest::addColumn<int>("removals");
    QTest::addColumn<QList<QRect>>("rects");
    QTest::addColumn<QSize>("innerSize");

    // W = 400, H = 36: the row test is against 368, entries are 34 high,
    // the inner widget 376 wide.
    QTest::newRow("one entry")
            << 400 << QList<int>{100} << QString() << false << 0 << 0
            << QList<QRect>{QRect(0, 0, 100, 34)} << QSize(376, 34);
    // Worked case: 200 + 168 = 368 reaches the row test, so the second entry drops to a new row at
    // y = 34 and the inner height doubles to 68.
    QTest::newRow("exactly at the row break")
            << 400 << QList<int>{200, 168} << QString() << false << 0 << 0
            << QList<QRect>{QRect(0, 0, 200, 34), QRect(0, 34, 168, 34)} << QSize(376, 68);
    // 200 + 167 = 367 stays under 368, so the second entry follows the first at x = 200.
    QTest::newRow("one pixel before the row break")
            << 400 << QList<int>{200, 167} << QString() << false << 0 << 0
            << QList<QRect>{QRect(0, 0, 200, 34), QRect(200, 0, 167, 34)} << QSize(376, 34);
    // 150 + 150 = 300 fits, adding the third gives 450 and wraps; 150 + 100 = 250 fits, adding 300
    // gives 550 and wraps to y = 68; three rows make 102.
    QTest::newRow("three rows")
            << 400 << QList<int>{150, 150, 150, 100, 300}
            << QString() << false << 0 << 0
            << QList<QRect>{QRect(0, 0, 150, 34), QRect(150, 0, 150, 34),
                            QRect(0, 34, 150, 34), QRect(150, 34, 100, 34),
                            QRect(0, 68, 300, 34)}
            << QSize(376, 102);
    // Even the first entry wraps once its width reaches 368, leaving row 0 empty.
    QTest::newRow("first entry as wide as W - 32")
            << 400 << QList<int>{368} << QString() << false << 0 << 0
            << QList<QRect>{QRect(0, 34, 368, 34)} << QSize(376, 68);
    // Each entry wider than the break starts its own row, at y = 34 and y = 68.
    QTest::newRow("wide entries each on a row of their own")
            << 400 << QList<int>{380, 390} << QString() << false << 0 << 0
            << QList<QRect>{QRect(0, 34, 380, 34), QRect(0, 68, 390, 34)} << QSize(376, 102);
    // 360 plus the new entry's width passes 368, and the pass that ends addItem puts the new row
    // only 30 down, so the inner height is 34 + 30 = 64.
    QTest::newRow("new row 30 pixels down in the pass ending addItem")
            << 400 << QList<int>{360} << QStringLiteral("next.xml") << false << 0 << 0
            << QList<QRect>{QRect(0, 0, 360, 34), QRect(0, 30, -1, 34)} << QSize(376, 64);
    // After a further rearrangeAddedList(true) the same entry sits at the usual 34 and the inner
    // height is 68.
    QTest::newRow("new row H - 2 down from the next pass on")
            << 400 << QList<int>{360} << QStringLiteral("next.xml") << true << 0 << 0
            << QList<QRect>{QRect(0, 0, 360, 34), QRect(0, 34, -1, 34)} << QSize(376, 68);
    // Resizing to 401 runs a pass: inner width becomes 377 and the break rises to 369, so 200 +
    // 168 now fits on one row.
    QTest::newRow("resizing the strip lays it out")
            << 400 << QList<int>{200, 168} << QString() << false << 401 << 0
            << QList<QRect>{QRect(0, 0, 200, 34), QRect(200, 0, 168, 34)} << QSize(377, 34);
    // Removing the first entry runs a pass that moves the other to the origin and shrinks the
    // inner widget to one row.
    QTest::newRow("removal lays out the rest")
            << 400 << QList<int>{200, 168} << QString() << false << 0 << 1
            << QList<QRect>{QRect(0, 0, 168, 34)} << QSize(376, 34);
    // After the first removal the lone entry fits the first row; removing
    // it too leaves the inner widget as that pass made it.
    QTest::newRow("removing the last entry keeps the inner size")
            << 400 << QList<int>{200, 168} << QString() << false << 0 << 2
            << QList<QRect>{} << QSize(376, 34);
    // No entries ever went through a pass, so the inner size must be what it was before.
    QTest::newRow("empty strip, resized")
            << 400 << QList<int>{} << QString() << false << 500 << 0
            << QList<QRect>{} << QSize();
}

void TestDocumentsStrip::layout()
{
    QFETCH(int, stripWidth);
    QFETCH(QList<int>, widths);
    QFETCH(QString, newTitle);
    QFETCH(bool, extraPass);
    QFETCH(int, resizeWidth);
    QFETCH(int, removals);
    QFETCH(QList<QRect>, rects);
    QFETCH(QSize, innerSize);

    strip->resize(stripWidth, 36);
    strip->show();
    QVERIFY(QTest::qWaitForWindowExposed(strip));
    QCOMPARE(strip->size(), QSize(stripWidth, 36));
    // Kept for rows whose expected inner size is invalid.
    const QSize innerBefore = strip->widget()->size();

    QList<ListCheckableItem *> entries = addEntries(widths.size());
    for (int i = 0; i < widths.size(); ++i)
        entries[i]->resize(widths[i], entries[i]->height());
    strip->rearrangeAddedList();

    if (!newTitle.isEmpty()) {
        // A titled addItem runs its own pass, which the 30-pixel row reflects.
        ListCheckableItem *added = strip->addItem(newTitle, QVariant());
        entries << added;
        QCOMPARE(added->getTitle(), newTitle);
    }
    if (extraPass)
        strip->rearrangeAddedList(true);
    if (resizeWidth > 0) {
        strip->resize(resizeWidth, 36);
        QCOMPARE(strip->width(), resizeWidth);
    }
    for (int i = 0; i < removals; ++i)
        strip->removeItem(entries.takeFirst());

    QCOMPARE(strip->count(), rects.size());
    for (int i = 0; i < rects.size(); ++i) {
        QRect expected = rects[i];
        // A negative expected width takes the entry's own width, which the strip sets when the
        // entry is added.
        if (expected.width() < 0)
            expected.setWidth(entries[i]->width());
        QCOMPARE(entries[i]->geometry(), expected);
    }
    QCOMPARE(strip->widget()->size(), innerSize.isValid() ? innerSize : innerBefore);
}

void TestDocumentsStrip::titleSitsInsideEntry()
{
    strip->show();
    QVERIFY(QTest::qWaitForWindowExposed(strip));
    const QStringList titles = {"a.xml", "catalogue.xml", ""};
    for (const QString &title : titles)
        strip->addItem(title, QVariant());
    // Lets pending layout and polish events settle before geometry is read.
    QApplication::processEvents();

    const auto entries = strip->widget()->findChildren<ListCheckableItem *>();
    QCOMPARE(entries.size(), titles.size());
    for (ListCheckableItem *entry : entries) {
        QLabel *label = entry->findChild<QLabel *>("item_title_label");
        // The label's rectangle is mapped into entry coordinates so it can be tested against
        // entry->rect(), including for the empty title.
        const QRect inEntry(label->mapTo(entry, QPoint(0, 0)), label->size());
        QVERIFY2(entry->rect().contains(inEntry), qPrintable(entry->getTitle()));
        QVERIFY(label->height() >= label->fontMetrics().height());
    }
}

void TestDocumentsStrip::addWithoutTitle()
{
    QList<ListCheckableItem *> entries = addEntries(2);
    strip->rearrangeAddedList();
    QSignalSpy clicked(strip, SIGNAL(itemClickedSignal(ListCheckableItem*)));

    // Without a title the entry gets a default title, no layout pass (it stays at the origin) and
    // the initial sheet, and the selection stays on entry 1 with no click signal.
    ListCheckableItem *plain = strip->addItem();
    QCOMPARE(strip->count(), 3);
    QCOMPARE(plain->getTitle(), QStringLiteral("New Item"));
    QCOMPARE(plain->pos(), QPoint(0, 0));
    QCOMPARE(plain->height(), 30);
    QCOMPARE(plain->styleSheet(), initialSheet);
    QCOMPARE(plain->parentWidget(), strip->widget());
    QVERIFY(!plain->isHidden());
    QCOMPARE(strip->selectedItemIndex(), 1);
    QCOMPARE(entries[1]->styleSheet(), selectedSheet);
    QCOMPARE(clicked.count(), 0);

    // The new entry takes part in clicks like any other.
    QTest::mouseClick(plain, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(strip->selectedItemIndex(), 2);
    QCOMPARE(entries[1]->styleSheet(), unselectedSheet);
}

void TestDocumentsStrip::addWithTitleSelects()
{
    QSignalSpy clicked(strip, SIGNAL(itemClickedSignal(ListCheckableItem*)));
    QList<ListCheckableItem *> entries = addEntries(3);
    // Each titled add emits itemClickedSignal once, with the new entry as the argument.
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(qvariant_cast<ListCheckableItem *>(clicked.last().at(0)), entries[2]);
    QCOMPARE(strip->selectedItemIndex(), 2);
    QCOMPARE(entries[0]->styleSheet(), unselectedSheet);
    QCOMPARE(entries[1]->styleSheet(), unselectedSheet);
    QCOMPARE(entries[2]->styleSheet(), selectedSheet);
    QCOMPARE(entries[1]->getTitle(), QStringLiteral("doc1.xml"));
    QCOMPARE(entries[1]->getData(), QVariant(1));
}

void TestDocumentsStrip::click_data()
{
    QTest::addColumn<int>("clickIndex");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<int>("emissions");

    QTest::newRow("unselected first") << 0 << 0 << 1;
    QTest::newRow("unselected middle") << 1 << 1 << 1;
    // Clicking the entry that is already selected emits nothing and changes no look.
    QTest::newRow("the selected one") << 2 << 2 << 0;
}

void TestDocumentsStrip::click()
{
    QFETCH(int, clickIndex);
    QFETCH(int, expectedIndex);
    QFETCH(int, emissions);

    strip->show();
    QVERIFY(QTest::qWaitForWindowExposed(strip));
    QList<ListCheckableItem *> entries = addEntries(3);
    QSignalSpy clicked(strip, SIGNAL(itemClickedSignal(ListCheckableItem*)));
    // The strip's signal count must equal the entry's own, so each click on an entry is passed on
    // once.
    QSignalSpy entryClicked(entries[clickIndex], SIGNAL(itemClicked(ListCheckableItem*)));

    QTest::mouseClick(entries[clickIndex], Qt::LeftButton);

    QCOMPARE(clicked.count(), emissions);
    QCOMPARE(entryClicked.count(), emissions);
    if (emissions)
        QCOMPARE(qvariant_cast<ListCheckableItem *>(clicked.at(0).at(0)), entries[clickIndex]);
    QCOMPARE(strip->selectedItemIndex(), expectedIndex);
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(entries[i]->styleSheet(), i == expectedIndex ? selectedSheet : unselectedSheet);
}

void TestDocumentsStrip::removeItem_data()
{
    QTest::addColumn<int>("removeIndex");
    QTest::addColumn<bool>("listed");

    QTest::newRow("the selected last entry") << 2 << true;
    QTest::newRow("an unselected entry") << 0 << true;
    // The -1 row builds an entry in the inner widget that was never added to the strip's list.
    QTest::newRow("an entry never listed") << -1 << false;
}

void TestDocumentsStrip::removeItem()
{
    QFETCH(int, removeIndex);
    QFETCH(bool, listed);

    QList<ListCheckableItem *> entries = addEntries(3);
    ListCheckableItem *victim = listed ? entries[removeIndex]
                                       : new ListCheckableItem(strip->widget());
    QPointer<ListCheckableItem> guard(victim);
    QSignalSpy clicked(strip, SIGNAL(itemClickedSignal(ListCheckableItem*)));
    // A pass must follow the removal: put the entries out of place first.
    for (ListCheckableItem *entry : qAsConst(entries))
        entry->move(50, 50);

    strip->removeItem(victim);

    QCOMPARE(strip->count(), listed ? 2 : 3);
    // Removal only schedules deletion, so the entry still exists here.
    QVERIFY(guard);  // not before the event loop gets to it
    entries.removeOne(victim);
    QCOMPARE(entries.first()->pos(), QPoint(0, 0));
    // The selected index stays 2 in every row, even when entry 2 itself was removed.
    QCOMPARE(strip->selectedItemIndex(), 2);
    QCOMPARE(clicked.count(), 0);
    // Removing the selected entry leaves every remaining entry with the unselected look.
    if (listed && removeIndex == 2) {
        // No entry takes over the selection.
        for (ListCheckableItem *entry : qAsConst(entries))
            QCOMPARE(entry->styleSheet(), unselectedSheet);
    }

    processDeletions();
    // The entry is destroyed once deferred deletions run, even when it was never listed, and the
    // count does not change again.
    QVERIFY(!guard);
    QCOMPARE(strip->count(), listed ? 2 : 3);
}

void TestDocumentsStrip::askToRemove()
{
    QList<ListCheckableItem *> entries = addEntries(3);
    QObject *subWindow = new QObject;
    // SIGNAL-to-SIGNAL connection: destroying the stand-alone object makes the entry emit
    // askToRemove, which leads the strip to remove the entry.
    QObject::connect(subWindow, SIGNAL(destroyed()), entries[0], SIGNAL(askToRemove()));
    QPointer<ListCheckableItem> guard(entries[0]);

    delete subWindow;

    // The strip drops the entry and lays out again at once; only the deletion waits.
    QCOMPARE(strip->count(), 2);
    QCOMPARE(entries[1]->pos(), QPoint(0, 0));
    processDeletions();
    QVERIFY(!guard);
}

void TestDocumentsStrip::closeThenDestroyedDeletesOnce()
{
    QList<ListCheckableItem *> entries = addEntries(2);
    QObject *subWindow = new QObject;
    QObject::connect(subWindow, SIGNAL(destroyed()), entries[0], SIGNAL(askToRemove()));
    QSignalSpy destroyedSpy(entries[0], SIGNAL(destroyed(QObject*)));

    // The close button path: removal first, the sub-window goes later.
    strip->removeItem(entries[0]);
    QCOMPARE(strip->count(), 1);
    delete subWindow;
    // The late askToRemove removes nothing more and destroys nothing yet.
    QCOMPARE(strip->count(), 1);
    QCOMPARE(destroyedSpy.count(), 0);

    processDeletions();
    // The entry is destroyed exactly once after deferred deletions run.
    QCOMPARE(destroyedSpy.count(), 1);
    QCOMPARE(strip->count(), 1);
    QCOMPARE(entries[1]->pos(), QPoint(0, 0));
}

void TestDocumentsStrip::checkForExistingWithoutSender()
{
    QList<ListCheckableItem *> entries = addEntries(2);
    QPointer<ListCheckableItem> first(entries[0]);
    QPointer<ListCheckableItem> second(entries[1]);

    // Both calls have no signal sender (invokeMethod connects directly within the same thread),
    // and the strip must neither remove nor delete any entry.
    strip->checkForExisting();
    QMetaObject::invokeMethod(strip, "checkForExisting");

    QCOMPARE(strip->count(), 2);
    processDeletions();
    QVERIFY(first);
    QVERIFY(second);
}

void TestDocumentsStrip::selectItem_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("expectedIndex");

    QTest::newRow("-1") << -1 << -1;
    // Ids from 3 upward are past the last entry, like -1, and give an index of -1.
    QTest::newRow("count") << 3 << -1;
    QTest::newRow("far past the end") << 100 << -1;
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("middle") << 1 << 1;
}

void TestDocumentsStrip::selectItem()
{
    QFETCH(int, id);
    QFETCH(int, expectedIndex);

    // Short and tall, so that the rows scroll.
    strip->resize(120, 36);
    strip->show();
    QVERIFY(QTest::qWaitForWindowExposed(strip));
    QList<ListCheckableItem *> entries = addEntries(3);
    // A second entry with the selected look lets a valid selection show that it clears all other
    // looks.
    entries[1]->changeSelected(true);  // a second selected look to be cleared
    QScrollBar *bar = strip->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int barBefore = bar->value();
    QVERIFY(barBefore > 0);
    QStringList sheetsBefore;
    for (ListCheckableItem *entry : qAsConst(entries))
        sheetsBefore << entry->styleSheet();
    QSignalSpy indexSignal(strip, SIGNAL(itemClicked(int)));
    QSignalSpy itemSignal(strip, SIGNAL(itemClickedSignal(ListCheckableItem*)));

    strip->selectItem(id);

    QCOMPARE(strip->selectedItemIndex(), expectedIndex);
    QCOMPARE(itemSignal.count(), 0);
    // An invalid id only sets the index to -1: no signal, no scrolling and no change of look.
    if (expectedIndex < 0) {
        QCOMPARE(indexSignal.count(), 0);
        QCOMPARE(bar->value(), barBefore);
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(entries[i]->styleSheet(), sheetsBefore[i]);
    } else {
        // A valid id emits itemClicked(int) with that id, never itemClickedSignal, and scrolls
        // back to the top.
        QCOMPARE(indexSignal.count(), 1);
        QCOMPARE(indexSignal.at(0).at(0).toInt(), id);
        QCOMPARE(bar->value(), 0);
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(entries[i]->styleSheet(), i == id ? selectedSheet : unselectedSheet);
    }
}

void TestDocumentsStrip::clearBeforeDeletions()
{
    QList<ListCheckableItem *> entries = addEntries(3);
    const QSize innerBefore = strip->widget()->size();
    const QPoint lastPos = entries[2]->pos();
    QList<QPointer<ListCheckableItem>> guards;
    for (ListCheckableItem *entry : qAsConst(entries))
        guards << entry;
    QSignalSpy clicked(strip, SIGNAL(itemClickedSignal(ListCheckableItem*)));

    // clear empties the list without a layout pass or any change of selection: positions and the
    // inner size stay, the index stays 2, and deletion is deferred.
    strip->clear();

    QCOMPARE(strip->count(), 0);
    QCOMPARE(strip->selectedItemIndex(), 2);
    QCOMPARE(clicked.count(), 0);
    for (const auto &guard : qAsConst(guards))
        QVERIFY(guard);
    QCOMPARE(entries[2]->pos(), lastPos);
    QCOMPARE(strip->widget()->size(), innerBefore);

    processDeletions();
    for (const auto &guard : qAsConst(guards))
        QVERIFY(!guard);

    // The strip goes on working after it was cleared.
    ListCheckableItem *again = strip->addItem(QStringLiteral("again.xml"), QVariant());
    QCOMPARE(strip->count(), 1);
    QCOMPARE(strip->selectedItemIndex(), 0);
    QCOMPARE(again->pos(), QPoint(0, 0));
}

void TestDocumentsStrip::inertMembers()
{
    QList<ListCheckableItem *> entries = addEntries(2);
    QSignalSpy closeSignal(strip, SIGNAL(itemCloseSignal(ListCheckableItem*)));
    QSignalSpy checkedSignal(strip, SIGNAL(itemChecked(int)));
    QSignalSpy uncheckedSignal(strip, SIGNAL(itemUnchecked(int)));

    // None of these calls changes the count, the title or the current item text.
    strip->setCurrentItemText(QStringLiteral("x"));
    strip->setItemText(0, QStringLiteral("x"));
    strip->appendItem(QStringLiteral("x"));
    strip->removeCurrentItem();
    strip->fillFromItemList();
    strip->setChecked(0, true);
    strip->checkAll();
    strip->uncheckAll();
    QCOMPARE(strip->count(), 2);
    QCOMPARE(strip->currentItemText(), QString());
    QCOMPARE(entries[0]->getTitle(), QStringLiteral("doc0.xml"));

    // The entry's close button reaches the strip, which only passes it on.
    QTest::mouseClick(entries[0]->findChild<QWidget *>("close_button"), Qt::LeftButton);
    // The close button click only emits itemCloseSignal with the entry; the strip keeps the entry.
    QCOMPARE(closeSignal.count(), 1);
    QCOMPARE(qvariant_cast<ListCheckableItem *>(closeSignal.at(0).at(0)), entries[0]);
    QCOMPARE(strip->count(), 2);

    // Each call emits the given entry's index in the list: 1 for entries[1], -1 for a null
    // pointer.
    strip->itemChecked(entries[1]);
    strip->itemUnchecked(nullptr);
    QCOMPARE(checkedSignal.count(), 1);
    QCOMPARE(checkedSignal.at(0).at(0).toInt(), 1);
    QCOMPARE(uncheckedSignal.count(), 1);
    QCOMPARE(uncheckedSignal.at(0).at(0).toInt(), -1);
}

QTEST_MAIN(TestDocumentsStrip)
#include "test_documentsstrip.moc"
