#include "listcheckableitem.h"
#include "ui_listcheckableitem.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleFactory>

static const char styleSheetStart[] =
        "QWidget {background-color: transparent} QLabel {font-size: 12px} "
        "#background_widget {background-color: ";

ListCheckableItem::ListCheckableItem(QWidget *parent)
    : QWidget(parent),
      ui(new Ui_ListCheckableItem)
{
    ui->setupUi(this);
    selected = false;

    connect(ui->close_button, SIGNAL(clicked()), this, SLOT(closeClicked()));

    // Titles are file names, which may look like markup: show them as written.
    ui->item_title_label->setTextFormat(Qt::PlainText);

    // The looks' "background-color: transparent" reaches the close button's
    // palette; Fusion drops the alpha of that button colour and paints a black
    // square. The Windows style keeps the button transparent on the entry.
    if (QStyle *buttonStyle = QStyleFactory::create(QStringLiteral("Windows"))) {
        buttonStyle->setParent(ui->close_button);
        ui->close_button->setStyle(buttonStyle);
    }

    // The entry's "font: 12px" style sheet only reaches the label when the
    // label is polished; without this the application font would size the
    // two lines and a one-line title would be pushed out of the entry.
    ui->item_title_label->ensurePolished();
    ui->item_title_label->setMinimumHeight(2 * ui->item_title_label->fontMetrics().height());
}

ListCheckableItem::~ListCheckableItem()
{
    delete ui;
}

QVariant ListCheckableItem::getData()
{
    return data;
}

void ListCheckableItem::setData(QVariant p_Data)
{
    data = p_Data;
}

void ListCheckableItem::setTitle(QString p_Title)
{
    title = p_Title;
    ui->item_title_label->setText(title);
    adjustSize();
    resize(width() + 16, 30);
}

void ListCheckableItem::setChecked(bool p_Checked)
{
    Q_UNUSED(p_Checked);
}

void ListCheckableItem::checkChanged(bool p_Checked)
{
    Q_UNUSED(p_Checked);
}

QString ListCheckableItem::getTitle()
{
    return title;
}

bool ListCheckableItem::getChecked()
{
    return false;
}

void ListCheckableItem::changeSelected(bool p_Selected)
{
    if (p_Selected == selected)
        return;
    selected = p_Selected;
    setStyleSheet(QLatin1String(styleSheetStart)
                  + QLatin1String(selected ? "#3399FF }" : "transparent }"));
}

void ListCheckableItem::deselect()
{
    setStyleSheet(QLatin1String(styleSheetStart) + QLatin1String("transparent }"));
    selected = false;
}

void ListCheckableItem::closeClicked()
{
    emit itemClose(this);
}

void ListCheckableItem::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (selected)
        return;
    changeSelected(true);
    emit itemClicked(this);
}

void ListCheckableItem::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event);
}
