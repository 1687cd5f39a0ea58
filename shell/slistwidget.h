/*
 * Declares SListWidget, a QScrollArea holding a strip of ListCheckableItem entries, with slots
 * that add, select and remove entries and signals that report them either by index into items or
 * by the entry itself.
 */
#ifndef SLISTWIDGET_H
#define SLISTWIDGET_H

#include <QList>
#include <QScrollArea>
#include <QString>
#include <QVariant>

#include "listcheckableitem.h"

class QResizeEvent;

class SListWidget : public QScrollArea
{
    Q_OBJECT

public:
    explicit SListWidget(QWidget *parent = nullptr);
    ~SListWidget() override;

signals:
    // Signals come in pairs: the int forms give an index into items, the *Signal forms pass the
    // entry.
    void itemClicked(int);
    void itemClickedSignal(ListCheckableItem *);
    void itemChecked(int);
    void itemUnchecked(int);
    void itemClose(int);
    void itemCloseSignal(ListCheckableItem *);

public slots:
    void rearrangeAddedList(bool force = false);
    ListCheckableItem *addItem();
    ListCheckableItem *addItem(QString p_Title, QVariant p_Data);
    void itemClicked(ListCheckableItem *p_Item);
    void itemChecked(ListCheckableItem *p_Item);
    void itemUnchecked(ListCheckableItem *p_Item);
    void clear();
    void fillFromItemList();
    void selectItem(int p_Id);
    void setChecked(int p_Id, bool p_Checked);
    void checkAll();
    void uncheckAll();
    int count();
    QString currentItemText();
    void setCurrentItemText(QString p_Text);
    void setItemText(int p_Id, QString p_Text);
    int selectedItemIndex();
    void removeCurrentItem();
    void appendItem(QString p_Title);
    void itemClose(ListCheckableItem *p_Item);
    void removeItem(ListCheckableItem *p_Item);
    void checkForExisting();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Entries in display order; an entry's position here is the index that the int signals and
    // selectItem use.
    QList<ListCheckableItem *> items;
    // Index recorded by the last click or selectItem, or -1 after selectItem with an id out of
    // range.
    int selectedIndex;
};

#endif // SLISTWIDGET_H
