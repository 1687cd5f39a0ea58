#ifndef ELEMENTWRITER_H
#define ELEMENTWRITER_H

#include <QDomElement>
#include <QDomNode>
#include <QString>
#include <QVector>

class QTextCodec;

// Saves an element as the DOM writer does, in time linear in its size. The
// writer escapes a text or an attribute value by replacing one character at
// a time in place, which moves the rest of the value each time: a value
// with many characters to escape costs the square of its length (a
// megabyte of "&" from an entity takes minutes). Such values are given to
// the writer as short markers and escaped here afterwards, in one copy by
// the writer's own rules; every other byte is the writer's.
class ElementWriter
{
public:
    // A value is escaped here once the characters the writer may replace,
    // times its length, reach this.
    static const qint64 CostlyEscaping = qint64(1) << 20;

    explicit ElementWriter(int indent);

    QString save(const QDomElement &element);
    // The number of values the last save escaped itself.
    int escapedHere() const;

private:
    struct Mark {
        QDomNode node;
        QString value;
        bool attribute;
    };

    void markCostlyValues(const QDomElement &element);
    void markIfCostly(const QDomNode &node, bool attribute);
    void restoreValues();
    bool replaceMarks(const QString &saved, QString *result, QTextCodec *codec) const;
    static QString escaped(const QString &value, bool attribute, QTextCodec *codec);

    int indent;
    QString prefix;
    QVector<Mark> marks;
    int lastEscaped = 0;
};

#endif // ELEMENTWRITER_H
