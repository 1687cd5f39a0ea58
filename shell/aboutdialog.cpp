/*
 * Fills the about dialog with the application's name and version, as large rich text, and its
 * window icon, all read from the running application, and sizes the dialog to fit them.
 */
#include "aboutdialog.h"
#include "ui_aboutdialog.h"

#include <QApplication>
#include <QIcon>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent),
      ui(new Ui_AboutDialog)
{
    ui->setupUi(this);
    // Closing the dialog, including through its close button, deletes it, so a caller can create
    // it on the heap and keep no pointer.
    setAttribute(Qt::WA_DeleteOnClose);

    ui->name_label->setText(QStringLiteral("<span style=\" font-size:24pt;\">")
                            + QCoreApplication::applicationName()
                            + QStringLiteral("</span>"));
    ui->version_label->setText(QStringLiteral("<span style=\" font-size:18pt;\">")
                               + QCoreApplication::applicationVersion()
                               + QStringLiteral("</span>"));
    ui->icon_label->setPixmap(QApplication::windowIcon().pixmap(QSize(128, 128),
                                                                QIcon::Normal, QIcon::Off));

    connect(ui->close_button, SIGNAL(clicked()), this, SLOT(close()));

    // Sizes the dialog to the labels' new text.
    adjustSize();
}

AboutDialog::~AboutDialog()
{
    delete ui;
}
