/*
 * Runs the find dialog built from its form: the Find button accepts and Close rejects, and
 * searchText hands the typed text to whoever reacts to the acceptance.
 */
#include "finddialog.h"
#include "ui_finddialog.h"

FindDialog::FindDialog(QWidget *parent)
    : QDialog(parent),
      ui(new Ui_FindDialog)
{
    ui->setupUi(this);
    connect(ui->find_button, SIGNAL(clicked()), this, SLOT(accept()));
    connect(ui->close_button, SIGNAL(clicked()), this, SLOT(reject()));
}

FindDialog::~FindDialog()
{
    delete ui;
}

void FindDialog::accept()
{
    close();
    done(QDialog::Accepted);
}

QString FindDialog::searchText()
{
    return ui->find_edit->text();
}
