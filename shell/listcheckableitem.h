/*
 * Declares one entry of the open-documents strip. It shows a title and a close button and carries
 * an opaque data value, and it reports clicks and close requests through signals that take the
 * entry itself. The selection state decides which highlight the entry's style sheet shows.
 */
#ifndef LISTCHECKABLEITEM_H
#define LISTCHECKABLEITEM_H

#include <QString>
#include <QVariant>
#include <QWidget>

class QMouseEvent;
class QResizeEvent;
class Ui_ListCheckableItem;

class ListCheckableItem : public QWidget
{
    Q_OBJECT

public:
    explicit ListCheckableItem(QWidget *parent = nullptr);
    ~ListCheckableItem() override;

    QVariant getData();
    void setData(QVariant p_Data);

signals:
    void itemClicked(ListCheckableItem *);
    void itemChecked(ListCheckableItem *);
    void itemUnchecked(ListCheckableItem *);
    void itemClose(ListCheckableItem *);
    // The main window connects a sub-window's destroyed() to this signal, so the entry announces
    // that its document window is gone.
    void askToRemove();

public slots:
    void setTitle(QString p_Title);
    void setChecked(bool p_Checked);
    void checkChanged(bool p_Checked);
    QString getTitle();
    bool getChecked();
    void changeSelected(bool p_Selected = false);
    void deselect();
    void closeClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui_ListCheckableItem *ui;
    QString title;
    bool selected;
    // Opaque to the entry; the main window stores the entry's sub-window pointer here and casts it
    // back when the entry is clicked or closed.
    QVariant data;
};

#endif // LISTCHECKABLEITEM_H
