#include "boundedxmlreader.h"

#include "boundedxmlsource.h"

#include <QBuffer>
#include <QDomDocument>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

bool BoundedXmlReader::setContent(QDomDocument *document, const QByteArray &bytes)
{
    BoundedXmlReader reader(qBound(MinimumEntityExpansion, EntityExpansionPerByte * bytes.size(),
                                   MaximumEntityExpansion));
    QBuffer buffer;
    buffer.setData(bytes);
    BoundedXmlSource source(&buffer, &reader);
    // The only overload that takes a reader of one's own is deprecated with
    // the SAX classes in Qt 5.15; the byte-array overload runs the same
    // reader on the same source.
    const bool parsed = document->setContent(&source, &reader);
    return parsed && !source.wasEnded();
}

// The features that the DOM gives its own reader when it parses without
// namespace processing.
BoundedXmlReader::BoundedXmlReader(qint64 expansionLimit)
    : expansionLimit(expansionLimit)
{
    setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"),
               false);
}

void BoundedXmlReader::markupRead()
{
    inMarkup = true;
}

bool BoundedXmlReader::referenceRead(const QString &reference)
{
    const QString name = reference.startsWith(QLatin1Char('&')) ? reference.mid(1) : reference;
    if (!entities.contains(name))
        return true;
    expansion += expandedLength(name, 0);
    return expansion <= expansionLimit;
}

void BoundedXmlReader::setContentHandler(QXmlContentHandler *handler)
{
    content = handler;
    QXmlSimpleReader::setContentHandler(handler ? this : nullptr);
}

void BoundedXmlReader::setLexicalHandler(QXmlLexicalHandler *handler)
{
    lexical = handler;
    QXmlSimpleReader::setLexicalHandler(handler ? this : nullptr);
}

void BoundedXmlReader::setDeclHandler(QXmlDeclHandler *handler)
{
    declarations = handler;
    QXmlSimpleReader::setDeclHandler(handler ? this : nullptr);
}

void BoundedXmlReader::setDocumentLocator(QXmlLocator *locator)
{
    content->setDocumentLocator(locator);
}

bool BoundedXmlReader::startDocument()
{
    return content->startDocument();
}

bool BoundedXmlReader::endDocument()
{
    return content->endDocument();
}

bool BoundedXmlReader::startPrefixMapping(const QString &prefix, const QString &uri)
{
    return content->startPrefixMapping(prefix, uri);
}

bool BoundedXmlReader::endPrefixMapping(const QString &prefix)
{
    return content->endPrefixMapping(prefix);
}

bool BoundedXmlReader::startElement(const QString &namespaceURI, const QString &localName,
                                    const QString &qName, const QXmlAttributes &atts)
{
    inMarkup = false;
    if (++depth > MaximumDepth)
        return fail(QStringLiteral("nested too deeply"));
    return content->startElement(namespaceURI, localName, qName, atts);
}

bool BoundedXmlReader::endElement(const QString &namespaceURI, const QString &localName,
                                  const QString &qName)
{
    inMarkup = false;
    --depth;
    return content->endElement(namespaceURI, localName, qName);
}

bool BoundedXmlReader::characters(const QString &ch)
{
    return content->characters(ch);
}

bool BoundedXmlReader::ignorableWhitespace(const QString &ch)
{
    return content->ignorableWhitespace(ch);
}

bool BoundedXmlReader::processingInstruction(const QString &target, const QString &data)
{
    inMarkup = false;
    return content->processingInstruction(target, data);
}

// The DOM keeps a skipped entity only where it stands in content. Its own
// reader tells it so; here, a reference in a declaration or in an attribute
// value of a start tag whose '<' has been read but not yet reported.
bool BoundedXmlReader::skippedEntity(const QString &name)
{
    if (inDtd || inMarkup)
        return true;
    return content->skippedEntity(name);
}

bool BoundedXmlReader::startDTD(const QString &name, const QString &publicId,
                                const QString &systemId)
{
    inDtd = true;
    return lexical->startDTD(name, publicId, systemId);
}

bool BoundedXmlReader::endDTD()
{
    inDtd = false;
    inMarkup = false;
    return lexical->endDTD();
}

bool BoundedXmlReader::startEntity(const QString &name)
{
    return lexical->startEntity(name);
}

bool BoundedXmlReader::endEntity(const QString &name)
{
    return lexical->endEntity(name);
}

bool BoundedXmlReader::startCDATA()
{
    inMarkup = false;
    return lexical->startCDATA();
}

bool BoundedXmlReader::endCDATA()
{
    inMarkup = false;
    return lexical->endCDATA();
}

bool BoundedXmlReader::comment(const QString &ch)
{
    inMarkup = false;
    return lexical->comment(ch);
}

bool BoundedXmlReader::attributeDecl(const QString &eName, const QString &aName,
                                     const QString &type, const QString &valueDefault,
                                     const QString &value)
{
    return declarations->attributeDecl(eName, aName, type, valueDefault, value);
}

// The parser reports only the first declaration of a name.
bool BoundedXmlReader::internalEntityDecl(const QString &name, const QString &value)
{
    comparisons += entities.size() * (value.size() + EntityPairCost);
    if (comparisons > MaximumEntityComparisons)
        return fail(QStringLiteral("too many entity declarations"));
    entities.insert(name, value);
    expandedLengths.clear();
    return declarations->internalEntityDecl(name, value);
}

bool BoundedXmlReader::externalEntityDecl(const QString &name, const QString &publicId,
                                          const QString &systemId)
{
    return declarations->externalEntityDecl(name, publicId, systemId);
}

QString BoundedXmlReader::errorString() const
{
    return error.isEmpty() ? content->errorString() : error;
}

bool BoundedXmlReader::fail(const QString &message)
{
    error = message;
    return false;
}

// The length of an entity's replacement text with every reference in it
// expanded, as far as it matters: an entity that refers to itself, or
// nests deeper than elements may, counts as too long.
qint64 BoundedXmlReader::expandedLength(const QString &name, int nesting)
{
    const qint64 tooLong = expansionLimit + 1;
    auto known = expandedLengths.constFind(name);
    if (known != expandedLengths.constEnd())
        return *known;
    if (nesting > MaximumDepth)
        return tooLong;
    expandedLengths.insert(name, tooLong);

    const QString value = entities.value(name);
    qint64 length = value.size();
    for (int at = value.indexOf(QLatin1Char('&')); at >= 0 && length <= expansionLimit;
         at = value.indexOf(QLatin1Char('&'), at + 1)) {
        const int end = value.indexOf(QLatin1Char(';'), at + 1);
        if (end < 0)
            break;
        const QString inner = value.mid(at + 1, end - at - 1);
        if (entities.contains(inner))
            length += expandedLength(inner, nesting + 1);
    }
    length = qMin(length, tooLong);
    expandedLengths.insert(name, length);
    return length;
}

QT_WARNING_POP
