#ifndef FINDDIALOG_H
#define FINDDIALOG_H

#include <QDialog>
#include <QString>

class Ui_FindDialog;

class FindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FindDialog(QWidget *parent = nullptr);
    ~FindDialog() override;

    // Not a slot of its own: QDialog's accept() slot reaches it virtually.
    void accept() override;

    QString searchText();

private:
    Ui_FindDialog *ui;
};

#endif // FINDDIALOG_H
