#ifndef XMLELEMENT_H
#define XMLELEMENT_H

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

// One node of a document's model: an element, one of its attributes, or the
// picture held in an element's leading CDATA section. The lists hold plain
// pointers; a node never deletes the nodes it lists.
class XMLElement : public QObject
{
    Q_OBJECT

public:
    XMLElement();
    ~XMLElement();

    QString getName();
    void setName(QString name);
    QString getValue();
    void setValue(QString value);
    QByteArray getData();
    void setData(QByteArray data);
    QImage getImage();

    int attributeCount();
    XMLElement *getAttribute(int index);
    QString getAttributeName(int index);
    QString getAttributeValue(int index);
    void addAttribute(XMLElement *attribute);

    int childCount();
    XMLElement *getChild(int index);
    void addChild(XMLElement *child);

    bool isElement;
    bool isImage;
    QString name;
    QString value;
    QList<XMLElement *> attributes;
    QList<XMLElement *> children;
    QByteArray data;
};

#endif // XMLELEMENT_H
