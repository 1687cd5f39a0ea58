/*
 * Keeps a model node's name, value, raw data and its attribute and child lists, and decodes the
 * data as a picture on request. The accessors read and write the public fields directly. The lists
 * are only appended to, so indexes handed out stay valid as nodes are added.
 */
#include "xmlelement.h"

#include "picturebounds.h"

// A new node counts as an element and not as an image until its builder sets otherwise.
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
    return data;
}

void XMLElement::setData(QByteArray data)
{
    this->data = data;
}

QImage XMLElement::getImage()
{
    // The data is held as base64 text, and the picture is decoded from it each time it is asked
    // for.
    const QByteArray bytes = QByteArray::fromBase64(data);
    // Empty data, or data that decodes to no bytes, gives a null image without asking
    // PictureBounds.
    if (bytes.isEmpty())
        return QImage();
    // The format is recognised by the content, and refused past the bounds
    // like bytes that are no picture.
    return PictureBounds::read(bytes);
}

int XMLElement::attributeCount()
{
    return attributes.count();
}

// The index must lie below attributeCount(); nothing here checks it.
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
