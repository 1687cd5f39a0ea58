#ifndef MODELBUILDER_H
#define MODELBUILDER_H

#include "documenttext.h"

#include <QByteArray>
#include <QDomElement>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

class XMLElement;

// Converts a DOM element with everything below it into the document model.
// Each element node's text is its subtree as the DOM writer saves it. The
// builder saves the root once, without indentation, and follows that text
// to find every element's span in it and the places the writer indents;
// the nodes share the text and make their own from it when asked. When the
// saved text holds anything the walk does not expect, each element is saved
// on its own instead. The elements below the root are taken out of the DOM
// as they are converted.
class ModelBuilder
{
public:
    enum Path {
        NotBuilt,
        SharedSave,
        SavedEachElement
    };

    static const int IndentStep = DocumentText::IndentStep;
    // Saved texts up to this size are shared between equal elements;
    // longer ones seldom repeat.
    static const int SharingLimit = 256;

    XMLElement *build(QDomElement root);
    Path path() const;

private:
    struct Run {
        int position;
        int length;
    };

    // Where one element stands in the whole text, and its attributes.
    struct Span {
        Run text;
        Run attributes;
        int level;
    };

    bool walkElement(const QDomElement &element, int level);
    bool walkChild(const QDomNode &node, int level);
    bool expect(char c);
    bool expect(const QByteArray &text);
    void indent(int level);
    bool skipPast(const char *end);

    XMLElement *convertElement(QDomElement element);
    static Run attributesIn(const QByteArray &saved, const QDomElement &element);
    void addAttributes(XMLElement *node, const QDomElement &element, const QByteArray &saved,
                       Run attributes);
    void addAttribute(XMLElement *node, const QDomNode &attribute);
    void addImage(XMLElement *node, const QDomElement &element);

    QString sharedName(const QString &name);
    QByteArray sharedText(const QByteArray &text);

    Path taken = NotBuilt;
    QByteArray all;
    int position = 0;
    QVector<DocumentText::Indent> indents;
    QVector<Span> spans;
    int next = 0;
    QExplicitlySharedDataPointer<DocumentText> text;

    QSet<QString> names;
    QHash<QString, QByteArray> values;
    QSet<QByteArray> texts;
};

#endif // MODELBUILDER_H
