#ifndef BOUNDEDTEXTDELEGATE_H
#define BOUNDEDTEXTDELEGATE_H

#include <QStyledItemDelegate>

// Draws a row's or cell's text from its start only. The style lays out
// the whole text of a cell to measure and elide it, for every row it
// sizes or paints: a value of ten million characters froze the tree and
// the attribute table for minutes, though one line of a cell shows a few
// hundred characters at most.
class BoundedTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Far more characters than a screen's width holds.
    static const int ShownLength = 4096;

    explicit BoundedTextDelegate(QObject *parent = nullptr);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

#endif // BOUNDEDTEXTDELEGATE_H
