#ifndef DIALOGANSWERS_H
#define DIALOGANSWERS_H

// Answers for ModalDriver: what a user does in a file dialog or a message box.

#include "modaldriver.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

namespace DialogAnswers {

// Types the path into a file dialog's name field and accepts it.
inline ModalDriver::Handler chooseFile(const QString &path, QString *title = nullptr,
                                       QStringList *filters = nullptr)
{
    return [=](QWidget *widget) {
        QFileDialog *dialog = static_cast<QFileDialog *>(widget);
        if (title)
            *title = dialog->windowTitle();
        if (filters)
            *filters = dialog->nameFilters();
        // selectFile() leaves a focused name field alone.
        if (QLineEdit *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept() is protected
    };
}

// Clicks the button of a message box, after noting its title and text.
inline ModalDriver::Handler answerBox(QMessageBox::StandardButton button, QString *title = nullptr,
                                      QString *text = nullptr)
{
    return [=](QWidget *widget) {
        QMessageBox *box = static_cast<QMessageBox *>(widget);
        if (title)
            *title = box->windowTitle();
        if (text)
            *text = box->text();
        if (QAbstractButton *answer = box->button(button))
            answer->click();
        else
            box->reject();
    };
}

} // namespace DialogAnswers

#endif // DIALOGANSWERS_H
