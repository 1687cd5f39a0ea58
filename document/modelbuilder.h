#ifndef MODELBUILDER_H
#define MODELBUILDER_H

#include <QByteArray>
#include <QDomElement>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

class XMLElement;

// Converts a DOM element with everything below it into the document model.
// Each element node holds its subtree as the DOM writer saves it; saving
// every element on its own costs the size of its subtree each time, so the
// builder saves the root once and cuts every element's text from that. When
// the saved text holds anything the cutting does not expect, it falls back
// to saving each element on its own. The elements below the root are taken
// out of the DOM as they are converted.
class ModelBuilder
{
public:
    enum Path {
        NotBuilt,
        CutFromOneSave,
        SavedEachElement
    };

    // The writer indents each level by this many spaces.
    static const int IndentStep = 4;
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

    // One element's text, and where its attributes stand in the whole text.
    struct Cut {
        QByteArray text;
        Run attributes;
    };

    bool walkElement(const QDomElement &element, int depth);
    bool walkChild(const QDomNode &node, int depth);
    bool expect(char c);
    bool expect(const QByteArray &text);
    bool expectIndent(int depth);
    bool skipPast(const char *end);
    QByteArray cut(int start, int end, int firstRun, int shift) const;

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
    QVector<Run> runs;
    QVector<Cut> cuts;
    int next = 0;

    QSet<QString> names;
    QHash<QString, QByteArray> values;
    QSet<QByteArray> texts;
};

#endif // MODELBUILDER_H
