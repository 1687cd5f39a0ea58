/*
 * Builds XML text for benchmarks that want an ordinary document of about a given size.
 * base64Picture paints a 240 by 160 gradient with an ellipse, saves it as PNG and wraps its Base64
 * at 76 characters a line; typicalDocument puts that picture in a CDATA section after the root's
 * start tag, then appends shelves of four books each until the size is reached.
 */
#ifndef TYPICALDOCUMENT_H
#define TYPICALDOCUMENT_H

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

// A picture as a mail program would embed it: Base64 in lines of 76.
inline QByteArray base64Picture()
{
    QImage image(240, 160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 160);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.drawEllipse(40, 30, 160, 100);
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray encoded = buffer.data().toBase64();
    QByteArray out;
    // The last line may be shorter than 76; every line, the last included, ends with a newline.
    for (int i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\n";
    return out;
}

// An everyday document: records with attributes, text and comments, six
// element levels deep, and a picture near the start.
inline QByteArray typicalDocument(int targetBytes)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<library name=\"main\" xmlns:x=\"urn:example\">\n"
                     "  <cover type=\"image/png\"><![CDATA[\n" + base64Picture() + "]]></cover>\n";
    // The size is checked before each shelf, so the result passes targetBytes by up to one shelf
    // and the closing tag.
    for (int g = 0; out.size() < targetBytes; ++g) {
        QByteArray n = QByteArray::number(g);
        // Rooms cycle through 0 to 16: shelf 20 is in room 3.
        out += "  <shelf id=\"s" + n + "\" room=\"" + QByteArray::number(g % 17) + "\">\n";
        out += "    <!-- shelf " + n + " -->\n";
        for (int b = 0; b < 4; ++b) {
            QByteArray m = QByteArray::number(b);
            // Shelf and book numbers make each isbn distinct, e.g. 978-5-2 for shelf 5, book 2.
            out += "    <book isbn=\"978-" + n + "-" + m + "\" lang=\"en\" x:state=\"ok\">\n"
                   "      <title>Collected notes, volume " + m + "</title>\n"
                   "      <authors>\n"
                   "        <author role=\"main\"><name first=\"Ada\" last=\"Tolvastra\">"
                   "Ada &amp; friends</name></author>\n"
                   "        <author role=\"editor\"><name first=\"Lin\" last=\"Quill\">"
                   "Lin Quill</name></author>\n"
                   "      </authors>\n"
                   "      <summary>A short summary of the book with some words in it, "
                   "enough to be a paragraph of ordinary text.</summary>\n"
                   "      <!-- checked " + m + " -->\n"
                   "    </book>\n";
        }
        out += "  </shelf>\n";
    }
    out += "</library>\n";
    return out;
}

#endif // TYPICALDOCUMENT_H
