#include "boundedtextdelegate.h"

BoundedTextDelegate::BoundedTextDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QString BoundedTextDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Still longer than the cell, so the style elides it as it would the whole.
    return QStyledItemDelegate::displayText(value, locale).left(ShownLength);
}
