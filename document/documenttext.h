#ifndef DOCUMENTTEXT_H
#define DOCUMENTTEXT_H

#include <QByteArray>
#include <QSharedData>
#include <QVector>

// The saved text of a document's root, kept once for all its element nodes:
// the writer's UTF-8 text without indentation, and each place where the
// writer indents with the level it indents for. An element's text is its
// span of this text with the indentation put back as the element saved on
// its own has it, so a document costs its size, not its size times its
// depth.
class DocumentText : public QSharedData
{
public:
    struct Indent {
        int position;
        int level;
    };

    // The writer indents each level by this many spaces.
    static const int IndentStep = 4;
    // The longest text given: past this, an element's text, indented,
    // would be more than its views can take.
    static const int MaximumLength = 512 * 1024 * 1024;

    // The indents stand in the order of their positions.
    DocumentText(const QByteArray &text, const QVector<Indent> &indents);

    // The span's text for an element of the given level, the root's level
    // being 1.
    QByteArray text(int offset, int length, int level) const;

private:
    QByteArray saved;
    QVector<Indent> indents;
};

#endif // DOCUMENTTEXT_H
