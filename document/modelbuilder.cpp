#include "modelbuilder.h"

#include "elementwriter.h"
#include "xmlelement.h"

#include <QDomNamedNodeMap>

#include <cstring>

namespace {

QByteArray saveElement(const QDomElement &element)
{
    ElementWriter writer(ModelBuilder::IndentStep);
    return writer.save(element).toUtf8();
}

bool startsWithCData(const QDomElement &element)
{
    QDomNode first = element.firstChild();
    return !first.isNull() && first.nodeType() == QDomNode::CDATASectionNode;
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
    all = saveElement(root);
    position = 0;
    next = 0;
    if (walkElement(root, 1) && position == all.size()) {
        taken = CutFromOneSave;
    } else {
        taken = SavedEachElement;
        cuts.clear();
    }
    runs.clear();

    XMLElement *model = convertElement(root);
    all.clear();
    cuts.clear();
    names.clear();
    values.clear();
    texts.clear();
    return model;
}

ModelBuilder::Path ModelBuilder::path() const
{
    return taken;
}

// An element saved alone differs from its part of the root's saved text only
// in the indentation, which the writer puts before markup and which grows by
// one step per level. The walk follows the writer step by step and gives up
// on anything it does not expect.
bool ModelBuilder::walkElement(const QDomElement &element, int depth)
{
    const int index = cuts.size();
    cuts.append(Cut());
    const int start = position;
    const int firstRun = runs.size();
    const QByteArray name = element.tagName().toUtf8();

    if (!element.previousSibling().isText() && !expectIndent(depth))
        return false;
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
    cuts[index].attributes = { attributesStart, position - attributesStart - (empty ? 1 : 0) };
    ++position;
    if (empty == element.hasChildNodes())
        return false;

    if (!empty) {
        if (!element.firstChild().isText() && !expect('\n'))
            return false;
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!walkChild(child, depth + 1))
                return false;
        }
        if (!element.lastChild().isText() && !expectIndent(depth))
            return false;
        if (!expect("</" + name + ">"))
            return false;
    }
    if (!element.nextSibling().isText() && !expect('\n'))
        return false;

    if (!startsWithCData(element))
        cuts[index].text = sharedText(cut(start, position, firstRun, IndentStep * (depth - 1)));
    return true;
}

bool ModelBuilder::walkChild(const QDomNode &node, int depth)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode:
        return walkElement(node.toElement(), depth);
    case QDomNode::TextNode: {
        // Escaped text holds no '<'; an entity reference after it would
        // not be told apart.
        if (node.nextSibling().nodeType() == QDomNode::EntityReferenceNode)
            return false;
        int found = all.indexOf('<', position);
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
        if (!node.previousSibling().isText() && !expectIndent(depth))
            return false;
        if (!expect("<!--") || !skipPast("-->"))
            return false;
        return node.nextSibling().isText() || expect('\n');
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

bool ModelBuilder::expectIndent(int depth)
{
    const int length = IndentStep * depth;
    for (int i = 0; i < length; ++i) {
        if (position + i >= all.size() || all.at(position + i) != ' ')
            return false;
    }
    runs.append({ position, length });
    position += length;
    return true;
}

bool ModelBuilder::skipPast(const char *end)
{
    int found = all.indexOf(end, position);
    if (found < 0)
        return false;
    position = found + int(qstrlen(end));
    return true;
}

// The text from start to end with each indentation run from firstRun on
// shortened by shift.
QByteArray ModelBuilder::cut(int start, int end, int firstRun, int shift) const
{
    if (shift == 0)
        return all.mid(start, end - start);
    const int lastRun = runs.size();
    QByteArray text;
    text.reserve(end - start - (lastRun - firstRun) * shift);
    int from = start;
    for (int i = firstRun; i < lastRun; ++i) {
        const Run &run = runs.at(i);
        text.append(all.constData() + from, run.position - from);
        text.append(run.length - shift, ' ');
        from = run.position + run.length;
    }
    text.append(all.constData() + from, end - from);
    return text;
}

// cuts holds the walk's result for every element in document order; next is
// this element's place in it.
XMLElement *ModelBuilder::convertElement(QDomElement element)
{
    const int index = next++;
    QDomNode child = element.firstChild();
    const bool image = !child.isNull() && child.nodeType() == QDomNode::CDATASectionNode;
    XMLElement *node = new XMLElement;
    node->name = sharedName(element.tagName());

    if (taken == CutFromOneSave) {
        Cut &own = cuts[index];
        addAttributes(node, element, all, own.attributes);
        node->data = own.text;
        own.text.clear();
    } else {
        const QByteArray saved = saveElement(element);
        addAttributes(node, element, saved, attributesIn(saved, element));
        if (!image)
            node->data = sharedText(saved);
    }
    if (image)
        addImage(node, element);

    // With the texts cut, each child leaves the DOM once it is converted:
    // the memory of its nodes then goes to the model's nodes instead of
    // adding to them. Saving an element alone needs its siblings in place.
    while (!child.isNull()) {
        const QDomNode nextChild = child.nextSibling();
        if (child.isElement())
            node->addChild(convertElement(child.toElement()));
        if (taken == CutFromOneSave)
            element.removeChild(child);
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
