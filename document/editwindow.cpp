#include "editwindow.h"
#include "ui_editwindow.h"

#include "xmlelement.h"

#include <Qsci/qsciscintilla.h>

EditWindow::EditWindow(QString fileName, QWidget *parent)
    : QTabWidget(parent), ui(new Ui::EditWindow)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    textPrinter = nullptr;
    sourceHighlighter = nullptr;
    preview = nullptr;
    this->fileName = fileName;
}

EditWindow::~EditWindow()
{
    delete ui;
}

void EditWindow::readFile()
{
}

void EditWindow::itemClicked(QTreeWidgetItem *p_Item, int p_Id)
{
    Q_UNUSED(p_Item);
    Q_UNUSED(p_Id);
}

QList<QTreeWidgetItem *> EditWindow::createTreeItems(XMLElement *node)
{
    Q_UNUSED(node);
    return QList<QTreeWidgetItem *>();
}

XMLElement *EditWindow::readElement(QDomElement element)
{
    Q_UNUSED(element);
    return new XMLElement;
}

// Document commands

int EditWindow::find(QString text)
{
    Q_UNUSED(text);
    return 0;
}

void EditWindow::saveAs()
{
}

void EditWindow::print()
{
}

void EditWindow::exportToPDF()
{
}

QList<QTreeWidgetItem *> EditWindow::collectMatches(QTreeWidgetItem *item, QString text)
{
    Q_UNUSED(item);
    Q_UNUSED(text);
    return QList<QTreeWidgetItem *>();
}
