#include "elementwriter.h"

#include <QDomNamedNodeMap>
#include <QRandomGenerator>
#include <QTextCodec>
#include <QTextStream>

// Reading attributes by index walks the element's attribute hash from its
// start each time; past this many, the attributes are left to the writer.
static const int AttributesLooked = 256;

ElementWriter::ElementWriter(int indent)
    : indent(indent)
{
    // Private-use characters pass the writer unchanged; the random part
    // keeps a document from holding a marker by chance or on purpose.
    prefix = QChar(0xE000) + QString::number(QRandomGenerator::global()->generate64(), 36)
            + QChar(0xE001);
}

static QString writerSave(const QDomElement &element, int indent, QTextCodec **codec)
{
    QString saved;
    QTextStream stream(&saved);
    element.save(stream, indent);
    stream.flush();
    *codec = stream.codec();
    return saved;
}

QString ElementWriter::save(const QDomElement &element)
{
    markCostlyValues(element);
    QTextCodec *codec = nullptr;
    const QString saved = writerSave(element, indent, &codec);
    lastEscaped = marks.size();
    if (marks.isEmpty())
        return saved;

    QString result;
    const bool replaced = replaceMarks(saved, &result, codec);
    restoreValues();
    if (replaced)
        return result;
    // A marker did not come back as it went in: the writer alone.
    lastEscaped = 0;
    return writerSave(element, indent, &codec);
}

int ElementWriter::escapedHere() const
{
    return lastEscaped;
}

void ElementWriter::markCostlyValues(const QDomElement &element)
{
    marks.clear();
    QDomNode node = element;
    while (!node.isNull()) {
        if (node.nodeType() == QDomNode::TextNode) {
            markIfCostly(node, false);
        } else if (node.isElement()) {
            const QDomNamedNodeMap attributes = node.attributes();
            if (attributes.count() <= AttributesLooked) {
                for (int i = 0; i < attributes.count(); ++i)
                    markIfCostly(attributes.item(i), true);
            }
        }
        // Depth first, in document order, without leaving the element.
        if (node.isElement() && node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        while (node != element && node.nextSibling().isNull())
            node = node.parentNode();
        if (node == element)
            break;
        node = node.nextSibling();
    }
}

// Counts the characters the writer might replace: more than it does, so
// that no costly value is missed.
void ElementWriter::markIfCostly(const QDomNode &node, bool attribute)
{
    const QString value = node.nodeValue();
    if (value.size() < 1024)
        return;
    qint64 replaced = 0;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u == '<' || u == '>' || u == '&' || u == '"' || u == '\r' || u == '\n' || u == '\t'
                || u >= 0x80)
            ++replaced;
    }
    if (replaced * value.size() < CostlyEscaping)
        return;
    QDomNode marked = node;
    marked.setNodeValue(prefix + QString::number(marks.size()) + QChar(0xE001));
    marks.append({ node, value, attribute });
}

void ElementWriter::restoreValues()
{
    for (Mark &mark : marks)
        mark.node.setNodeValue(mark.value);
    marks.clear();
}

// Puts each value, escaped, where its marker stands. Every marker must come
// back exactly once.
bool ElementWriter::replaceMarks(const QString &saved, QString *result, QTextCodec *codec) const
{
    QVector<bool> seen(marks.size(), false);
    result->reserve(saved.size());
    int from = 0;
    for (int at = saved.indexOf(prefix); at >= 0; at = saved.indexOf(prefix, from)) {
        result->append(saved.constData() + from, at - from);
        const int start = at + prefix.size();
        const int end = saved.indexOf(QChar(0xE001), start);
        bool ok = false;
        const int index = end < 0 ? -1 : saved.midRef(start, end - start).toInt(&ok);
        if (!ok || index < 0 || index >= marks.size() || seen.at(index))
            return false;
        seen[index] = true;
        result->append(escaped(marks.at(index).value, marks.at(index).attribute, codec));
        from = end + 1;
    }
    result->append(saved.constData() + from, saved.size() - from);
    return !seen.contains(false);
}

// The writer's escaping: of an attribute value with its quotes and white
// space, of a text with its carriage returns; a closing "]]>" and any
// character the stream's codec cannot encode as references.
QString ElementWriter::escaped(const QString &value, bool attribute, QTextCodec *codec)
{
    QString out;
    out.reserve(value.size() + value.size() / 4);
    const QChar *chars = value.constData();
    int from = 0;
    for (int i = 0; i < value.size(); ++i) {
        const ushort u = chars[i].unicode();
        QLatin1String replacement;
        if (u == '<') {
            replacement = QLatin1String("&lt;");
        } else if (attribute && u == '"') {
            replacement = QLatin1String("&quot;");
        } else if (u == '&') {
            replacement = QLatin1String("&amp;");
        } else if (u == '>' && i >= 2 && chars[i - 1] == QLatin1Char(']') && chars[i - 2] == QLatin1Char(']')) {
            replacement = QLatin1String("&gt;");
        } else if (!(attribute && (u == '\n' || u == '\r' || u == '\t')) && !(!attribute && u == '\r')
                   && (u < 0x80 || codec->canEncode(chars[i]))) {
            continue;
        }
        out.append(chars + from, i - from);
        if (replacement.size())
            out += replacement;
        else
            out += QLatin1String("&#x") + QString::number(u, 16) + QLatin1Char(';');
        from = i + 1;
    }
    out.append(chars + from, value.size() - from);
    return out;
}
