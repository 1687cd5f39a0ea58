#ifndef BOUNDEDXMLREADER_H
#define BOUNDEDXMLREADER_H

#include <QHash>
#include <QString>
#include <QXmlSimpleReader>

class QDomDocument;

// The toolkit's SAX reader, set up as QDomDocument::setContent sets up its
// own for a byte array, with the DOM's handlers behind a counting proxy: a
// document nested deeper than MaximumDepth or whose entity references
// expand beyond its bound fails to parse, as soon as the parser gets there.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED // the SAX classes are deprecated in Qt 5.15
class BoundedXmlReader : public QXmlSimpleReader, public QXmlContentHandler,
                         public QXmlLexicalHandler, public QXmlDeclHandler
{
public:
    // The DOM parser, its writer and the model conversion all recurse once
    // per level.
    static constexpr int MaximumDepth = 256;
    // Characters of replacement text that entity references may deliver in
    // all: ten for every byte of the file, at least MinimumEntityExpansion
    // and at most MaximumEntityExpansion. Far above what documents that use
    // entities for names, symbols and boilerplate ever reach.
    static constexpr qint64 EntityExpansionPerByte = 10;
    static constexpr qint64 MinimumEntityExpansion = 1 << 16;
    static constexpr qint64 MaximumEntityExpansion = 1 << 20;
    // The parser compares every new entity with each one declared before
    // it, which costs about this many character comparisons for a pair.
    static constexpr qint64 EntityPairCost = 100;
    // Half a second or so: the internal subsets of real documents need a
    // small share of it.
    static constexpr qint64 MaximumEntityComparisons = 500 * 1000 * 1000;

    static bool setContent(QDomDocument *document, const QByteArray &bytes);

    // Called by the input source for every '<' and for every entity or
    // parameter entity reference it reads; false ends the input.
    void markupRead();
    bool referenceRead(const QString &reference);

private:
    // The DOM installs its handlers through these; they go behind the proxy.
    void setContentHandler(QXmlContentHandler *handler) override;
    void setLexicalHandler(QXmlLexicalHandler *handler) override;
    void setDeclHandler(QXmlDeclHandler *handler) override;

    void setDocumentLocator(QXmlLocator *locator) override;
    bool startDocument() override;
    bool endDocument() override;
    bool startPrefixMapping(const QString &prefix, const QString &uri) override;
    bool endPrefixMapping(const QString &prefix) override;
    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override;
    bool endElement(const QString &namespaceURI, const QString &localName,
                    const QString &qName) override;
    bool characters(const QString &ch) override;
    bool ignorableWhitespace(const QString &ch) override;
    bool processingInstruction(const QString &target, const QString &data) override;
    bool skippedEntity(const QString &name) override;

    bool startDTD(const QString &name, const QString &publicId, const QString &systemId) override;
    bool endDTD() override;
    bool startEntity(const QString &name) override;
    bool endEntity(const QString &name) override;
    bool startCDATA() override;
    bool endCDATA() override;
    bool comment(const QString &ch) override;

    bool attributeDecl(const QString &eName, const QString &aName, const QString &type,
                       const QString &valueDefault, const QString &value) override;
    bool internalEntityDecl(const QString &name, const QString &value) override;
    bool externalEntityDecl(const QString &name, const QString &publicId,
                            const QString &systemId) override;

    QString errorString() const override;

    explicit BoundedXmlReader(qint64 expansionLimit);

    bool fail(const QString &message);
    qint64 expandedLength(const QString &name, int nesting);

    QXmlContentHandler *content = nullptr;
    QXmlLexicalHandler *lexical = nullptr;
    QXmlDeclHandler *declarations = nullptr;
    QString error;
    int depth = 0;
    bool inDtd = false;
    bool inMarkup = false;
    const qint64 expansionLimit;
    qint64 expansion = 0;
    qint64 comparisons = 0;
    // Replacement texts by name, parameter entities with their '%'.
    QHash<QString, QString> entities;
    QHash<QString, qint64> expandedLengths;
};
QT_WARNING_POP

#endif // BOUNDEDXMLREADER_H
