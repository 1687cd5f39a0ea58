#ifndef XMLELEMENT_H
#define XMLELEMENT_H

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class DocumentText;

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
    // An element node's text is the span of its document's shared text.
    void setSavedText(DocumentText *text, int offset, int length, int level);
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
    // Stays empty for an element node with a saved text: getData() makes
    // that text each time it is asked, and nothing keeps it.
    QByteArray data;

private:
    QExplicitlySharedDataPointer<DocumentText> savedText;
    int savedOffset = 0;
    int savedLength = 0;
    int savedLevel = 0;
};

#endif // XMLELEMENT_H
