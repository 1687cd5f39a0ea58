#include "selfcontainedtextdocument.h"

#include <QColor>
#include <QImage>
#include <QUrl>
#include <QVariant>

SelfContainedTextDocument::SelfContainedTextDocument(QObject *parent)
    : QTextDocument(parent)
{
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
