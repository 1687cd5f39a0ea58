#ifndef BOUNDEDXMLSOURCE_H
#define BOUNDEDXMLSOURCE_H

#include <QString>
#include <QXmlInputSource>

class BoundedXmlReader;

// The toolkit's input source, which decodes the bytes as the DOM parser's
// own does; it shows the reader the markup and the references it reads,
// and ends the input when the reader says so.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED // the SAX classes are deprecated in Qt 5.15
class BoundedXmlSource : public QXmlInputSource
{
public:
    BoundedXmlSource(QIODevice *device, BoundedXmlReader *reader);

    QChar next() override;
    bool wasEnded() const;

private:
    BoundedXmlReader *reader;
    QString reference;
    bool ended = false;
};
QT_WARNING_POP

#endif // BOUNDEDXMLSOURCE_H
