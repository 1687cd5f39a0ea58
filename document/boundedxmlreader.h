#ifndef BOUNDEDXMLREADER_H
#define BOUNDEDXMLREADER_H

#include <QtGlobal>

class QByteArray;
class QDomDocument;

// Parses bytes as QDomDocument::setContent does for a byte array, with the
// same reader set up in the same way, but refuses a document as soon as the
// parser would pass one of these bounds: elements nested deeper than
// MaximumDepth, parenthesised groups of the internal subset nested deeper
// than MaximumDepth, entity references that the parser expands delivering
// more replacement text than the expansion bound, or entity declarations
// that cost the parser more than MaximumEntityComparisons to check.
class BoundedXmlReader
{
public:
    // The DOM parser, its writer and the model conversion all recurse once
    // per element level; the parser also once per parenthesis of a content
    // model.
    static constexpr int MaximumDepth = 256;
    // Characters of replacement text that entity references may deliver in
    // all: ten for every byte of the file, at least MinimumEntityExpansion
    // and at most MaximumEntityExpansion. Far above what documents that use
    // entities for names, symbols and boilerplate ever reach.
    static constexpr qint64 EntityExpansionPerByte = 10;
    static constexpr qint64 MinimumEntityExpansion = 1 << 16;
    static constexpr qint64 MaximumEntityExpansion = 1 << 20;
    // The parser compares every new entity with each one declared before
    // it, at a cost of about the new value's length plus EntityPairCost
    // characters for each pair (roughly a nanosecond each). The bound takes
    // about a second: some 5,400 declarations of short values.
    static constexpr qint64 EntityPairCost = 100;
    static constexpr qint64 MaximumEntityComparisons = 1500 * 1000 * 1000;

    static bool setContent(QDomDocument *document, const QByteArray &bytes);

private:
    // The toolkit's deprecated SAX classes stay in the source file.
    class Parser;
    class Source;
};

#endif // BOUNDEDXMLREADER_H
