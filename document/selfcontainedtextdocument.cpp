#include "selfcontainedtextdocument.h"

#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLength>
#include <QTextTable>
#include <QUrl>
#include <QVariant>
#include <QVector>

namespace {

// The toolkit's layout of a document without pages loops for good once a
// line lies below 8,388,607 pixels, and sizes beyond 33,554,431 pixels
// overflow. One length is at most a few screens high, and the lengths of
// a document together stay far below that.
const qreal MaximumLength = 10000;
const qreal LengthBudget = 1000000;

// A length that counts the given number of times, once for each row or
// line it applies to.
qreal bounded(qreal length, qreal *budget, int times = 1)
{
    const qreal magnitude = qMin(qAbs(length), qMin(MaximumLength, *budget / times));
    *budget -= magnitude * times;
    return length < 0 ? -magnitude : magnitude;
}

QVariant bounded(const QVariant &value, qreal *budget, int times)
{
    if (value.userType() == QMetaType::Double)
        return bounded(value.toDouble(), budget, times);
    if (value.userType() == qMetaTypeId<QTextLength>()) {
        const QTextLength length = value.value<QTextLength>();
        return QVariant::fromValue(QTextLength(length.type(), bounded(length.rawValue(), budget, times)));
    }
    if (value.userType() == QMetaType::QVariantList) {
        QVariantList lengths = value.toList();
        for (QVariant &length : lengths)
            length = bounded(length, budget, times);
        return lengths;
    }
    return value;
}

// The format with every length bounded; equal to the given one when all
// are within bounds.
QTextFormat bounded(QTextFormat format, qreal *budget, int times = 1)
{
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        format.setProperty(it.key(), bounded(it.value(), budget, times));
    return format;
}

void boundFrame(QTextFrame *frame, qreal *budget)
{
    // A table's padding, spacing and border count above and below each row.
    QTextTable *table = qobject_cast<QTextTable *>(frame);
    const QTextFormat format = bounded(frame->frameFormat(), budget, table ? 2 * table->rows() + 1 : 1);
    if (format != frame->frameFormat())
        frame->setFrameFormat(format.toFrameFormat());

    if (table) {
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue; // a spanned cell, bounded at its first place
                const QTextFormat cellFormat = bounded(cell.format(), budget);
                if (cellFormat != cell.format())
                    cell.setFormat(cellFormat.toCharFormat());
            }
        }
    }

    for (QTextFrame *child : frame->childFrames())
        boundFrame(child, budget);
}

} // namespace

SelfContainedTextDocument::SelfContainedTextDocument(QObject *parent)
    : QTextDocument(parent)
{
}

// The lengths of frames, tables, cells, paragraphs and pictures, in
// pixels, as HTML gives them without a limit; nothing in ordinary HTML
// comes near the bounds.
void SelfContainedTextDocument::boundLengths()
{
    qreal budget = LengthBudget;
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    boundFrame(rootFrame(), &budget);
    QVector<QTextCursor> pictures;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat lines = block.blockFormat();
        // A line height in pixels counts for each line, and a block has at
        // most as many lines as characters.
        if (lines.lineHeightType() != QTextBlockFormat::SingleHeight
                && lines.lineHeightType() != QTextBlockFormat::ProportionalHeight)
            lines.setProperty(QTextFormat::LineHeight, bounded(lines.lineHeight(), &budget, block.length()));
        const QTextFormat format = bounded(lines, &budget);
        if (format != block.blockFormat()) {
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format.toBlockFormat());
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat()) {
                QTextCursor picture(this);
                picture.setPosition(fragment.position());
                picture.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                pictures.append(picture);
            }
        }
    }
    // Setting a character format may merge fragments, so the pictures are
    // bounded once all are found.
    for (QTextCursor &picture : pictures) {
        const QTextFormat format = bounded(picture.charFormat(), &budget);
        if (format != picture.charFormat())
            picture.setCharFormat(format.toCharFormat());
    }
    cursor.endEditBlock();
}

QVariant SelfContainedTextDocument::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(name)
    // Given no picture, the toolkit's image handler loads the file itself,
    // so every picture is a blank pixel. A missing style sheet is just left out.
    if (type != QTextDocument::ImageResource)
        return QVariant();
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
}
