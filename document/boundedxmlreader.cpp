#include "boundedxmlreader.h"

#include <QBuffer>
#include <QDomDocument>
#include <QHash>
#include <QString>
#include <QXmlSimpleReader>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED // the SAX classes are deprecated in Qt 5.15

namespace {

// Follows a text through the markup that decides whether the parser
// expands a reference: in content and attribute values a general entity
// reference, in the internal subset a parameter entity reference, outside
// comments, processing instructions and CDATA sections; a general entity
// reference in an entity value is kept as written, one in an attribute
// default expanded. Where the text is not XML, every reference counts.
class MarkupScanner
{
public:
    enum Level { Content, Subset };

    explicit MarkupScanner(Level level);

    // Whether c completes a reference; its entity's name then follows, a
    // parameter entity's with its '%'.
    bool next(QChar c);
    const QString &reference() const;
    // The text ended at the level where it began, outside any markup.
    bool balanced() const;
    // Parenthesised groups of a declaration nested deeper than the bound.
    bool tooDeep() const;

private:
    enum State {
        Text, Open, Bang, Comment, Instruction, CData, Tag, TagLiteral, DocumentType,
        DocumentTypeLiteral, SubsetLevel, SubsetOpen, SubsetBang, Declaration,
        DeclarationLiteral, AfterSubset
    };

    void read(QChar c);
    void readBang(QChar c);
    void startDeclaration(QChar c);
    void readDeclaration(QChar c);

    const State start;
    State state;
    State resume = Text;
    QChar quote;
    QString word;
    QString name;
    QString completed;
    int run = 0;
    int parentheses = 0;
    bool inKeyword = false;
    bool entityDeclaration = false;
    bool deep = false;
};

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')
            || c == QLatin1Char('_') || c == QLatin1Char(':') || c.unicode() >= 0x80;
}

MarkupScanner::MarkupScanner(Level level)
    : start(level == Content ? Text : SubsetLevel), state(start)
{
}

bool MarkupScanner::next(QChar c)
{
    if (!name.isEmpty()) {
        if (c == QLatin1Char(';')) {
            completed = name.startsWith(QLatin1Char('&')) ? name.mid(1) : name;
            name.clear();
            return true;
        }
        if (isNameCharacter(c)) {
            name += c;
            return false;
        }
        name.clear();
    }
    read(c);
    return false;
}

const QString &MarkupScanner::reference() const
{
    return completed;
}

bool MarkupScanner::balanced() const
{
    return state == start && name.isEmpty();
}

bool MarkupScanner::tooDeep() const
{
    return deep;
}

void MarkupScanner::read(QChar c)
{
    const ushort code = c.unicode();
    switch (state) {
    case Text:
        if (code == '&')
            name = c;
        else if (code == '<')
            state = Open;
        break;
    case Open:
        // The parser reads the document's first character twice; no other
        // "<<" is XML.
        if (code == '!') {
            state = Bang;
            word.clear();
        } else if (code == '?') {
            state = Instruction;
            resume = Text;
            run = 0;
        } else if (code != '<') {
            state = Tag;
        }
        break;
    case Bang:
        readBang(c);
        break;
    case Comment:
        if (code == '>' && run >= 2)
            state = resume;
        run = code == '-' ? run + 1 : 0;
        break;
    case Instruction:
        if (code == '>' && run > 0)
            state = resume;
        run = code == '?' ? 1 : 0;
        break;
    case CData:
        if (code == '>' && run >= 2)
            state = Text;
        run = code == ']' ? run + 1 : 0;
        break;
    case Tag:
        if (code == '"' || code == '\'') {
            state = TagLiteral;
            quote = c;
        } else if (code == '>') {
            state = Text;
        }
        break;
    case TagLiteral:
        if (code == '&')
            name = c;
        else if (c == quote)
            state = Tag;
        break;
    case DocumentType:
        if (code == '"' || code == '\'') {
            state = DocumentTypeLiteral;
            quote = c;
        } else if (code == '[') {
            state = SubsetLevel;
        } else if (code == '>') {
            state = Text;
        }
        break;
    case DocumentTypeLiteral:
        if (c == quote)
            state = DocumentType;
        break;
    case SubsetLevel:
        if (code == '%')
            name = c;
        else if (code == '<')
            state = SubsetOpen;
        else if (code == ']')
            state = AfterSubset;
        break;
    case SubsetOpen:
        if (code == '!') {
            state = SubsetBang;
            run = 0;
        } else if (code == '?') {
            state = Instruction;
            resume = SubsetLevel;
            run = 0;
        } else {
            startDeclaration(c);
        }
        break;
    case SubsetBang:
        if (code == '-' && run == 0) {
            run = 1;
        } else if (code == '-') {
            state = Comment;
            resume = SubsetLevel;
            run = 0;
        } else {
            startDeclaration(c);
        }
        break;
    case Declaration:
        readDeclaration(c);
        break;
    case DeclarationLiteral:
        if (code == '%' || (code == '&' && !entityDeclaration))
            name = c;
        else if (c == quote)
            state = Declaration;
        break;
    case AfterSubset:
        if (code == '>')
            state = Text;
        break;
    }
}

// After "<!" in content: a comment, a CDATA section or the document type.
void MarkupScanner::readBang(QChar c)
{
    static const QString comment = QStringLiteral("--");
    static const QString cdata = QStringLiteral("[CDATA[");
    static const QString doctype = QStringLiteral("DOCTYPE");
    word += c;
    if (word == comment) {
        state = Comment;
        resume = Text;
        run = 0;
    } else if (word == cdata) {
        state = CData;
        run = 0;
    } else if (word == doctype) {
        state = DocumentType;
    } else if (!comment.startsWith(word) && !cdata.startsWith(word) && !doctype.startsWith(word)) {
        state = Tag;
    }
}

void MarkupScanner::startDeclaration(QChar c)
{
    state = Declaration;
    word.clear();
    inKeyword = true;
    entityDeclaration = false;
    readDeclaration(c);
}

// A markup declaration of the internal subset, from its keyword on.
void MarkupScanner::readDeclaration(QChar c)
{
    const ushort code = c.unicode();
    if (inKeyword && c.isLetter() && word.size() < 8) {
        word += c;
        entityDeclaration = word == QLatin1String("ENTITY");
        return;
    }
    inKeyword = false;
    if (code == '"' || code == '\'') {
        state = DeclarationLiteral;
        quote = c;
    } else if (code == '%') {
        name = c;
    } else if (code == '(') {
        deep = deep || ++parentheses > BoundedXmlReader::MaximumDepth;
    } else if (code == ')') {
        parentheses = qMax(0, parentheses - 1);
    } else if (code == '>') {
        state = SubsetLevel;
        parentheses = 0;
    }
}

} // namespace

// The toolkit's SAX reader, set up as QDomDocument::setContent sets up its
// own for a byte array, with the DOM's handlers behind a counting proxy.
class BoundedXmlReader::Parser : public QXmlSimpleReader, public QXmlContentHandler,
                                 public QXmlLexicalHandler, public QXmlDeclHandler
{
public:
    explicit Parser(qint64 expansionLimit);

private:
    friend class Source;

    // Called by the input source for every '<' and for every reference
    // that the parser expands; false ends the input.
    void markupRead();
    bool referenceRead(const QString &name);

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

// The toolkit's input source, which decodes the bytes as the DOM parser's
// own does; it shows the parser the markup and the references it reads,
// and ends the input when the parser says so or when a declaration nests
// too deeply.
class BoundedXmlReader::Source : public QXmlInputSource
{
public:
    Source(QIODevice *device, Parser *parser);

    QChar next() override;
    bool wasEnded() const;

private:
    Parser *parser;
    MarkupScanner scanner { MarkupScanner::Content };
    bool ended = false;
};

bool BoundedXmlReader::setContent(QDomDocument *document, const QByteArray &bytes)
{
    Parser parser(qBound(MinimumEntityExpansion, EntityExpansionPerByte * bytes.size(),
                         MaximumEntityExpansion));
    QBuffer buffer;
    buffer.setData(bytes);
    Source source(&buffer, &parser);
    // The only overload that takes a reader of one's own is deprecated with
    // the SAX classes in Qt 5.15; the byte-array overload runs the same
    // reader on the same source.
    const bool parsed = document->setContent(&source, &parser);
    return parsed && !source.wasEnded();
}

BoundedXmlReader::Source::Source(QIODevice *device, Parser *parser)
    : QXmlInputSource(device), parser(parser)
{
}

QChar BoundedXmlReader::Source::next()
{
    if (ended)
        return QChar(EndOfDocument);
    const QChar c = QXmlInputSource::next();
    // Marks the end of a chunk, which may fall inside a reference.
    if (c.unicode() == EndOfData)
        return c;
    if (c == QLatin1Char('<'))
        parser->markupRead();
    ended = (scanner.next(c) && !parser->referenceRead(scanner.reference())) || scanner.tooDeep();
    return ended ? QChar(EndOfDocument) : c;
}

bool BoundedXmlReader::Source::wasEnded() const
{
    return ended;
}

// The features that the DOM gives its own reader when it parses without
// namespace processing.
BoundedXmlReader::Parser::Parser(qint64 expansionLimit)
    : expansionLimit(expansionLimit)
{
    setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"),
               false);
}

void BoundedXmlReader::Parser::markupRead()
{
    inMarkup = true;
}

bool BoundedXmlReader::Parser::referenceRead(const QString &name)
{
    if (!entities.contains(name))
        return true;
    expansion += expandedLength(name, 0);
    return expansion <= expansionLimit;
}

void BoundedXmlReader::Parser::setContentHandler(QXmlContentHandler *handler)
{
    content = handler;
    QXmlSimpleReader::setContentHandler(handler ? this : nullptr);
}

void BoundedXmlReader::Parser::setLexicalHandler(QXmlLexicalHandler *handler)
{
    lexical = handler;
    QXmlSimpleReader::setLexicalHandler(handler ? this : nullptr);
}

void BoundedXmlReader::Parser::setDeclHandler(QXmlDeclHandler *handler)
{
    declarations = handler;
    QXmlSimpleReader::setDeclHandler(handler ? this : nullptr);
}

void BoundedXmlReader::Parser::setDocumentLocator(QXmlLocator *locator)
{
    content->setDocumentLocator(locator);
}

bool BoundedXmlReader::Parser::startDocument()
{
    return content->startDocument();
}

bool BoundedXmlReader::Parser::endDocument()
{
    return content->endDocument();
}

bool BoundedXmlReader::Parser::startPrefixMapping(const QString &prefix, const QString &uri)
{
    return content->startPrefixMapping(prefix, uri);
}

bool BoundedXmlReader::Parser::endPrefixMapping(const QString &prefix)
{
    return content->endPrefixMapping(prefix);
}

bool BoundedXmlReader::Parser::startElement(const QString &namespaceURI, const QString &localName,
                                    const QString &qName, const QXmlAttributes &atts)
{
    inMarkup = false;
    if (++depth > MaximumDepth)
        return fail(QStringLiteral("nested too deeply"));
    return content->startElement(namespaceURI, localName, qName, atts);
}

bool BoundedXmlReader::Parser::endElement(const QString &namespaceURI, const QString &localName,
                                  const QString &qName)
{
    inMarkup = false;
    --depth;
    return content->endElement(namespaceURI, localName, qName);
}

bool BoundedXmlReader::Parser::characters(const QString &ch)
{
    return content->characters(ch);
}

bool BoundedXmlReader::Parser::ignorableWhitespace(const QString &ch)
{
    return content->ignorableWhitespace(ch);
}

bool BoundedXmlReader::Parser::processingInstruction(const QString &target, const QString &data)
{
    inMarkup = false;
    return content->processingInstruction(target, data);
}

// The DOM keeps a skipped entity only where it stands in content. Its own
// reader tells it so; here, a reference in a declaration or in an attribute
// value of a start tag whose '<' has been read but not yet reported.
bool BoundedXmlReader::Parser::skippedEntity(const QString &name)
{
    if (inDtd || inMarkup)
        return true;
    return content->skippedEntity(name);
}

bool BoundedXmlReader::Parser::startDTD(const QString &name, const QString &publicId,
                                const QString &systemId)
{
    inDtd = true;
    return lexical->startDTD(name, publicId, systemId);
}

bool BoundedXmlReader::Parser::endDTD()
{
    inDtd = false;
    inMarkup = false;
    return lexical->endDTD();
}

bool BoundedXmlReader::Parser::startEntity(const QString &name)
{
    return lexical->startEntity(name);
}

bool BoundedXmlReader::Parser::endEntity(const QString &name)
{
    return lexical->endEntity(name);
}

bool BoundedXmlReader::Parser::startCDATA()
{
    inMarkup = false;
    return lexical->startCDATA();
}

bool BoundedXmlReader::Parser::endCDATA()
{
    inMarkup = false;
    return lexical->endCDATA();
}

bool BoundedXmlReader::Parser::comment(const QString &ch)
{
    inMarkup = false;
    return lexical->comment(ch);
}

bool BoundedXmlReader::Parser::attributeDecl(const QString &eName, const QString &aName,
                                     const QString &type, const QString &valueDefault,
                                     const QString &value)
{
    return declarations->attributeDecl(eName, aName, type, valueDefault, value);
}

// The parser reports only the first declaration of a name.
bool BoundedXmlReader::Parser::internalEntityDecl(const QString &name, const QString &value)
{
    comparisons += entities.size() * (value.size() + EntityPairCost);
    if (comparisons > MaximumEntityComparisons)
        return fail(QStringLiteral("too many entity declarations"));
    entities.insert(name, value);
    expandedLengths.clear();
    return declarations->internalEntityDecl(name, value);
}

bool BoundedXmlReader::Parser::externalEntityDecl(const QString &name, const QString &publicId,
                                          const QString &systemId)
{
    return declarations->externalEntityDecl(name, publicId, systemId);
}

QString BoundedXmlReader::Parser::errorString() const
{
    return error.isEmpty() ? content->errorString() : error;
}

bool BoundedXmlReader::Parser::fail(const QString &message)
{
    error = message;
    return false;
}

// The length of an entity's replacement text with every reference in it
// that the parser expands expanded, as far as it matters. An entity that
// refers to itself, nests deeper than elements may, or leaves the parser
// inside markup it did not open (which XML does not allow, and which would
// hide the references after it from the count) counts as too long.
qint64 BoundedXmlReader::Parser::expandedLength(const QString &name, int nesting)
{
    const qint64 tooLong = expansionLimit + 1;
    auto known = expandedLengths.constFind(name);
    if (known != expandedLengths.constEnd())
        return *known;
    if (nesting > MaximumDepth)
        return tooLong;
    expandedLengths.insert(name, tooLong);

    const QString value = entities.value(name);
    MarkupScanner scanner(name.startsWith(QLatin1Char('%')) ? MarkupScanner::Subset
                                                            : MarkupScanner::Content);
    qint64 length = value.size();
    for (int i = 0; i < value.size() && length <= expansionLimit; ++i) {
        if (scanner.next(value.at(i)) && entities.contains(scanner.reference()))
            length += expandedLength(scanner.reference(), nesting + 1);
    }
    if (!scanner.balanced() || scanner.tooDeep())
        length = tooLong;
    length = qMin(length, tooLong);
    expandedLengths.insert(name, length);
    return length;
}

QT_WARNING_POP
