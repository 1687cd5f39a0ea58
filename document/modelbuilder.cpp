#include "modelbuilder.h"

#include "elementwriter.h"
#include "heapsettings.h"
#include "xmlelement.h"

#include <QDomNamedNodeMap>

#include <cstring>

namespace {

QByteArray saveElement(const QDomElement &element, int indent)
{
    ElementWriter writer(indent);
    return writer.save(element).toUtf8();
}

// The attribute names of a saved start tag, in the order the writer put
// them: each as ' name="value"', the value with its quotes escaped. Empty
// when the text is not of that form.
QVector<QString> savedNames(const char *from, const char *end)
{
    QVector<QString> names;
    while (from < end && *from == ' ') {
        const char *equals = static_cast<const char *>(memchr(from, '=', size_t(end - from)));
        if (!equals || end - equals < 2 || equals[1] != '"')
            return {};
        const char *close = static_cast<const char *>(memchr(equals + 2, '"', size_t(end - equals - 2)));
        if (!close)
            return {};
        names.append(QString::fromUtf8(from + 1, int(equals - from - 1)));
        from = close + 1;
    }
    if (from != end)
        return {};
    return names;
}

} // namespace

// Where the attributes stand in the text of an element saved on its own:
// after the indentation, '<' and the tag name, up to the end of the tag.
ModelBuilder::Run ModelBuilder::attributesIn(const QByteArray &saved, const QDomElement &element)
{
    const QByteArray start = '<' + element.tagName().toUtf8();
    const int from = saved.indexOf(start);
    const int end = saved.indexOf('>', from);
    if (from < 0 || end < 0)
        return { 0, 0 };
    const int length = end - from - start.size() - (saved.at(end - 1) == '/' ? 1 : 0);
    return { from + start.size(), length };
}

XMLElement *ModelBuilder::build(QDomElement root)
{
    // Without indentation the text is the size of the document; the walk
    // notes where the indentation goes.
    all = saveElement(root, 0);
    position = 0;
    next = 0;
    if (walkElement(root, 1) && position == all.size()) {
        taken = SharedSave;
        text = new DocumentText(all, indents);
    } else {
        taken = SavedEachElement;
        spans.clear();
    }
    indents.clear();

    XMLElement *model = convertElement(root);
    all.clear();
    text.reset();
    spans.clear();
    names.clear();
    values.clear();
    texts.clear();
    // The DOM below the root has gone to the model; what the model did not
    // reuse would otherwise stay resident beside the views filled next.
    if (taken == SharedSave)
        HeapSettings::release();
    return model;
}

ModelBuilder::Path ModelBuilder::path() const
{
    return taken;
}

// The walk follows the writer step by step and gives up on anything it does
// not expect. The writer indents an element's tags and a comment unless a
// text stands beside them, by one step more for each level.
bool ModelBuilder::walkElement(const QDomElement &element, int level)
{
    const int index = spans.size();
    spans.append(Span());
    const int start = position;
    const QByteArray name = element.tagName().toUtf8();

    if (!element.previousSibling().isText())
        indent(level);
    if (!expect('<') || !expect(name))
        return false;
    const int attributesStart = position;
    // Attribute values are quoted, with any quote in them escaped.
    bool quoted = false;
    while (position < all.size() && (quoted || all.at(position) != '>')) {
        if (all.at(position) == '"')
            quoted = !quoted;
        ++position;
    }
    if (position >= all.size())
        return false;
    const bool empty = all.at(position - 1) == '/';
    const Run attributes = { attributesStart, position - attributesStart - (empty ? 1 : 0) };
    ++position;
    if (empty == element.hasChildNodes())
        return false;

    if (!empty) {
        if (!element.firstChild().isText() && !expect('\n'))
            return false;
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!walkChild(child, level + 1))
                return false;
        }
        if (!element.lastChild().isText())
            indent(level);
        if (!expect("</" + name + ">"))
            return false;
    }
    if (!element.nextSibling().isText() && !expect('\n'))
        return false;

    spans[index] = { { start, position - start }, attributes, level };
    return true;
}

bool ModelBuilder::walkChild(const QDomNode &node, int level)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode:
        return walkElement(node.toElement(), level);
    case QDomNode::TextNode: {
        // Escaped text holds no '<', and '&' only to start the references
        // of its escaping, whose names an entity reference cannot have.
        const QDomNode after = node.nextSibling();
        const int found = after.isEntityReference()
                ? all.indexOf('&' + after.nodeName().toUtf8() + ';', position)
                : all.indexOf('<', position);
        if (found < 0)
            return false;
        position = found;
        return true;
    }
    case QDomNode::CDATASectionNode:
        if (node.nodeValue().contains(QLatin1String("]]>")))
            return false;
        return expect("<![CDATA[") && skipPast("]]>");
    case QDomNode::CommentNode:
        if (!node.previousSibling().isText())
            indent(level);
        if (!expect("<!--") || !skipPast("-->"))
            return false;
        return node.nextSibling().isText() || expect('\n');
    case QDomNode::ProcessingInstructionNode:
        return expect("<?") && skipPast("?>") && expect('\n');
    case QDomNode::EntityReferenceNode:
        return expect('&' + node.nodeName().toUtf8() + ';');
    default:
        return false;
    }
}

bool ModelBuilder::expect(char c)
{
    if (position >= all.size() || all.at(position) != c)
        return false;
    ++position;
    return true;
}

bool ModelBuilder::expect(const QByteArray &text)
{
    if (position + text.size() > all.size()
            || memcmp(all.constData() + position, text.constData(), size_t(text.size())) != 0)
        return false;
    position += text.size();
    return true;
}

void ModelBuilder::indent(int level)
{
    indents.append({ position, level });
}

bool ModelBuilder::skipPast(const char *end)
{
    int found = all.indexOf(end, position);
    if (found < 0)
        return false;
    position = found + int(qstrlen(end));
    return true;
}

// spans holds the walk's result for every element in document order; next
// is this element's place in it.
XMLElement *ModelBuilder::convertElement(QDomElement element)
{
    const int index = next++;
    QDomNode child = element.firstChild();
    const bool image = !child.isNull() && child.nodeType() == QDomNode::CDATASectionNode;
    XMLElement *node = new XMLElement;
    node->name = sharedName(element.tagName());

    if (taken == SharedSave) {
        const Span &own = spans.at(index);
        addAttributes(node, element, all, own.attributes);
        if (!image)
            node->setSavedText(text.data(), own.text.position, own.text.length, own.level);
    } else {
        const QByteArray saved = saveElement(element, IndentStep);
        addAttributes(node, element, saved, attributesIn(saved, element));
        if (!image)
            node->data = sharedText(saved);
    }
    if (image)
        addImage(node, element);

    // With the text shared, each child leaves the DOM as it is converted:
    // the memory of its nodes then goes to the model's nodes instead of
    // adding to them. It leaves first, because the DOM looks for the
    // document above the parent of each node it takes out, and this way
    // finds it one step up at every level. Saving an element alone needs
    // its siblings in place.
    while (!child.isNull()) {
        const QDomNode nextChild = child.nextSibling();
        if (taken == SharedSave)
            element.removeChild(child);
        if (child.isElement())
            node->addChild(convertElement(child.toElement()));
        child = nextChild;
    }
    return node;
}

// The entries follow the index order of the element's attribute collection.
// Taking its items by index walks the collection's hash from its start each
// time; the writer walks that hash once, in the same order, so the names are
// read from the saved start tag instead and looked up by name.
void ModelBuilder::addAttributes(XMLElement *node, const QDomElement &element,
                                 const QByteArray &saved, Run attributes)
{
    const QDomNamedNodeMap map = element.attributes();
    const int count = map.count();
    if (count == 0)
        return;
    const char *from = saved.constData() + attributes.position;
    QVector<QDomNode> ordered;
    for (const QString &name : savedNames(from, from + attributes.length)) {
        QDomNode attribute = map.namedItem(name);
        if (attribute.isNull())
            break;
        ordered.append(attribute);
    }
    if (ordered.size() != count) {
        ordered.clear();
        for (int i = 0; i < count; ++i)
            ordered.append(map.item(i));
    }
    for (const QDomNode &attribute : qAsConst(ordered))
        addAttribute(node, attribute);
}

void ModelBuilder::addAttribute(XMLElement *node, const QDomNode &attribute)
{
    XMLElement *entry = new XMLElement;
    entry->isElement = false;
    entry->name = sharedName(attribute.nodeName());
    // Most values repeat; the value and its UTF-8 bytes are shared.
    const QString value = attribute.nodeValue();
    auto it = values.constFind(value);
    if (it == values.constEnd())
        it = values.insert(value, value.toUtf8());
    entry->value = it.key();
    entry->data = it.value();
    node->addAttribute(entry);
}

void ModelBuilder::addImage(XMLElement *node, const QDomElement &element)
{
    XMLElement *image = new XMLElement;
    image->isElement = false;
    image->name = "CDATA";
    image->data = element.text().toLatin1();
    image->isImage = true;
    node->addAttribute(image);
}

// Tag and attribute names repeat all through a document, and every
// occurrence comes with a string of its own; the model shares equal ones.
QString ModelBuilder::sharedName(const QString &name)
{
    auto it = names.constFind(name);
    if (it == names.constEnd())
        it = names.insert(name);
    return *it;
}

QByteArray ModelBuilder::sharedText(const QByteArray &text)
{
    if (text.size() > SharingLimit)
        return text;
    auto it = texts.constFind(text);
    if (it == texts.constEnd())
        it = texts.insert(text);
    return *it;
}
