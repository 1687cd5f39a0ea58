/*
 * Keeps a strip of ListCheckableItem entries inside a scroll area. addItem creates each entry as a
 * child of the inner widget, wires its click, close and remove-request signals back to slots here,
 * and appends it to items; the order of items gives the indices the int signals carry. A click or
 * selectItem deselects every other entry and records the index in selectedIndex.
 * rearrangeAddedList places the entries left to right in rows and sizes the inner widget to fit;
 * it runs after an add with data, after a removal and on each resize. Removal goes through
 * deleteLater, so entries are deleted once control is back in the event loop.
 */
#include "slistwidget.h"
#include "listcheckableitem.h"

#include <QResizeEvent>
#include <QScrollBar>

SListWidget::SListWidget(QWidget *parent)
    : QScrollArea(parent)
{
    // setWidget() reparents the inner widget to the viewport.
    QWidget *inner = new QWidget(this);
    setWidget(inner);
    // The style sheet's #widget selector matches this object name, so renaming it drops the white
    // background.
    inner->setObjectName(QStringLiteral("widget"));
    // The inner widget keeps the size rearrangeAddedList gives it instead of following the
    // viewport.
    setWidgetResizable(false);
    selectedIndex = 0;
    setStyleSheet(QStringLiteral("#widget, QScrollArea {background-color: white}"));
}

SListWidget::~SListWidget()
{
}

void SListWidget::rearrangeAddedList(bool force)
{
    Q_UNUSED(force);
    if (items.isEmpty())
        return;

    // The strip's own size, frame and scroll bars included.
    const int w = width();
    const int h = height();
    int x = 0;
    int y = 0;
    for (ListCheckableItem *item : qAsConst(items)) {
        // An entry wraps to a new row when it would come within 32 pixels of the right edge; e.g.
        // w = 300 and entries 100 wide: x = 0 and x = 100 are below 168 and fit, and at x = 200
        // the third entry wraps to x = 0.
        if (x >= w - 32 - item->width()) {
            y += item->height();
            x = 0;
        }
        item->move(x, y);
        // Each entry takes the strip's height less 2; its width is kept.
        item->resize(item->width(), h - 2);
        x += item->width();
    }
    // The inner widget is 24 pixels narrower than the strip and tall enough for the last row,
    // measured by the last entry's height.
    widget()->resize(w - 24, y + items.last()->height());
}

ListCheckableItem *SListWidget::addItem()
{
    // Parented to the inner widget, so entries scroll with it and are deleted with it.
    ListCheckableItem *item = new ListCheckableItem(widget());
    item->setTitle(QStringLiteral("New Item"));
    items.append(item);
    // The SIGNAL/SLOT strings pick the overloads taking ListCheckableItem*, not the int signals of
    // the same names.
    connect(item, SIGNAL(itemClicked(ListCheckableItem*)),
            this, SLOT(itemClicked(ListCheckableItem*)));
    connect(item, SIGNAL(itemClose(ListCheckableItem*)),
            this, SLOT(itemClose(ListCheckableItem*)));
    // askToRemove carries no entry; checkForExisting recovers it from sender().
    connect(item, SIGNAL(askToRemove()), this, SLOT(checkForExisting()));
    item->show();
    return item;
}

ListCheckableItem *SListWidget::addItem(QString p_Title, QVariant p_Data)
{
    ListCheckableItem *item = addItem();
    item->setTitle(p_Title);
    item->setData(p_Data);
    // Selecting the entry and then running itemClicked leaves the new entry as the only selected
    // one and emits itemClickedSignal for it.
    item->changeSelected(true);
    itemClicked(item);
    rearrangeAddedList();
    return item;
}

void SListWidget::itemClicked(ListCheckableItem *p_Item)
{
    for (ListCheckableItem *item : qAsConst(items)) {
        if (item != p_Item)
            item->deselect();
    }
    // indexOf gives -1 for an entry that is not in items.
    selectedIndex = items.indexOf(p_Item);
    emit itemClickedSignal(p_Item);
}

void SListWidget::itemChecked(ListCheckableItem *p_Item)
{
    // The int argument makes this emit the itemChecked signal rather than call this slot again.
    emit itemChecked(items.indexOf(p_Item));
}

void SListWidget::itemUnchecked(ListCheckableItem *p_Item)
{
    emit itemUnchecked(items.indexOf(p_Item));
}

void SListWidget::clear()
{
    for (ListCheckableItem *item : qAsConst(items))
        item->deleteLater();
    // Entries are dropped from items at once, so count() is 0 before they are actually deleted.
    items.clear();
}

void SListWidget::fillFromItemList()
{
}

void SListWidget::selectItem(int p_Id)
{
    // An out-of-range id records -1 and leaves every entry's selection as it was.
    if (p_Id < 0 || p_Id >= items.size()) {
        selectedIndex = -1;
        return;
    }
    selectedIndex = p_Id;
    for (int i = 0; i < items.size(); ++i) {
        if (i != p_Id)
            items.at(i)->deselect();
    }
    items.at(p_Id)->changeSelected(true);
    // Unlike a click, this path emits the index form itemClicked(int), not itemClickedSignal.
    verticalScrollBar()->setValue(0);
    emit itemClicked(p_Id);
}

void SListWidget::setChecked(int p_Id, bool p_Checked)
{
    Q_UNUSED(p_Id);
    Q_UNUSED(p_Checked);
}

void SListWidget::checkAll()
{
}

void SListWidget::uncheckAll()
{
}

int SListWidget::count()
{
    return items.size();
}

QString SListWidget::currentItemText()
{
    return QString();
}

void SListWidget::setCurrentItemText(QString p_Text)
{
    Q_UNUSED(p_Text);
}

void SListWidget::setItemText(int p_Id, QString p_Text)
{
    Q_UNUSED(p_Id);
    Q_UNUSED(p_Text);
}

int SListWidget::selectedItemIndex()
{
    return selectedIndex;
}

void SListWidget::removeCurrentItem()
{
}

void SListWidget::appendItem(QString p_Title)
{
    Q_UNUSED(p_Title);
}

void SListWidget::itemClose(ListCheckableItem *p_Item)
{
    emit itemCloseSignal(p_Item);
}

void SListWidget::removeItem(ListCheckableItem *p_Item)
{
    // removeOne drops only the first occurrence of the entry.
    items.removeOne(p_Item);
    // A second deleteLater() on the same entry is harmless: it is deleted once.
    p_Item->deleteLater();
    rearrangeAddedList();
}

void SListWidget::checkForExisting()
{
    // Only an entry relaying askToRemove() names something to remove.
    ListCheckableItem *item = qobject_cast<ListCheckableItem *>(sender());
    if (!item)
        return;
    removeItem(item);
}

void SListWidget::resizeEvent(QResizeEvent *event)
{
    // The scroll area handles the resize before the entries are laid out again.
    QScrollArea::resizeEvent(event);
    if (!items.isEmpty())
        rearrangeAddedList();
}
