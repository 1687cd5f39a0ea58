#include "xmlelement.h"

#include "documenttext.h"

#include <QBuffer>
#include <QImageReader>

XMLElement::XMLElement()
    : QObject(nullptr), isElement(true), isImage(false)
{
}

XMLElement::~XMLElement()
{
}

QString XMLElement::getName()
{
    return name;
}

void XMLElement::setName(QString name)
{
    this->name = name;
}

QString XMLElement::getValue()
{
    return value;
}

void XMLElement::setValue(QString value)
{
    this->value = value;
}

QByteArray XMLElement::getData()
{
    if (savedText)
        return savedText->text(savedOffset, savedLength, savedLevel);
    return data;
}

void XMLElement::setData(QByteArray data)
{
    savedText.reset();
    this->data = data;
}

void XMLElement::setSavedText(DocumentText *text, int offset, int length, int level)
{
    savedText = text;
    savedOffset = offset;
    savedLength = length;
    savedLevel = level;
}

// A decoded picture takes up to four bytes a pixel, as much again for the
// pixmap shown: one that claims more pixels than this (128 MB at 32 bits)
// is refused before it is decoded, like one that cannot be read.
static const qint64 MaximumImagePixels = 32 * 1024 * 1024;

QImage XMLElement::getImage()
{
    QByteArray bytes = QByteArray::fromBase64(data);
    if (bytes.isEmpty())
        return QImage();
    // No format name: the reader recognises the picture by its content.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaximumImagePixels)
        return QImage();
    return reader.read();
}

int XMLElement::attributeCount()
{
    return attributes.count();
}

XMLElement *XMLElement::getAttribute(int index)
{
    return attributes.at(index);
}

QString XMLElement::getAttributeName(int index)
{
    return attributes.at(index)->name;
}

QString XMLElement::getAttributeValue(int index)
{
    return attributes.at(index)->value;
}

void XMLElement::addAttribute(XMLElement *attribute)
{
    attributes.append(attribute);
}

int XMLElement::childCount()
{
    return children.count();
}

XMLElement *XMLElement::getChild(int index)
{
    return children.at(index);
}

void XMLElement::addChild(XMLElement *child)
{
    children.append(child);
}
