#include "boundedxmlsource.h"

#include "boundedxmlreader.h"

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

BoundedXmlSource::BoundedXmlSource(QIODevice *device, BoundedXmlReader *reader)
    : QXmlInputSource(device), reader(reader)
{
}

QChar BoundedXmlSource::next()
{
    if (ended)
        return QChar(EndOfDocument);
    const QChar c = QXmlInputSource::next();
    const ushort code = c.unicode();
    // Marks the end of a chunk, which may fall inside a reference.
    if (code == EndOfData)
        return c;
    if (code == '<')
        reader->markupRead();

    if (code == '&' || code == '%') {
        reference = c;
    } else if (!reference.isEmpty()) {
        // No name holds one of these; the parser reads no reference here.
        if (code == ';') {
            ended = !reader->referenceRead(reference);
            reference.clear();
            if (ended)
                return QChar(EndOfDocument);
        } else if (c.isSpace() || code == '<' || code == '>' || code == '"' || code == '\''
                   || code == EndOfDocument) {
            reference.clear();
        } else {
            reference += c;
        }
    }
    return c;
}

bool BoundedXmlSource::wasEnded() const
{
    return ended;
}

QT_WARNING_POP
