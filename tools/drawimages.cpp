// drawimages: paints Quillmere's image collection and writes it into a folder.
//
//     drawimages <picture list> <outdir>
//
// Every picture of the list (resources/images/pictures.txt) is drawn here with
// QPainter in the size the list gives it, so running the program again
// reproduces the files in resources/images (to a level in a few pixels: the
// raster engine rounds differently on different processors).

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QRawFont>
#include <QVector>
#include <QtMath>

#include <cstdio>

namespace {

// drawLogo loads this file at pixel size 30. If it cannot be read, the run stops with an error
// once the list names logo.png, and no other picture needs it.
const char *const LogoFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Tango-like palette: light, middle and dark shade of each hue.
const QColor ButterLight(0xfc, 0xe9, 0x4f), Butter(0xed, 0xd4, 0x00), ButterDark(0xc4, 0xa0, 0x00);
const QColor OrangeLight(0xfc, 0xaf, 0x3e), Orange(0xf5, 0x79, 0x00), OrangeDark(0xce, 0x5c, 0x00);
const QColor ChocLight(0xe9, 0xb9, 0x6e), Choc(0xc1, 0x7d, 0x11), ChocDark(0x8f, 0x59, 0x02);
const QColor GreenLight(0x8a, 0xe2, 0x34), Green(0x73, 0xd2, 0x16), GreenDark(0x4e, 0x9a, 0x06);
const QColor BlueLight(0x72, 0x9f, 0xcf), Blue(0x34, 0x65, 0xa4), BlueDark(0x20, 0x4a, 0x87);
const QColor RedLight(0xef, 0x29, 0x29), Red(0xcc, 0x00, 0x00), RedDark(0xa4, 0x00, 0x00);
// Alu1 to Alu6 run from lightest to darkest grey. The drawings use the low numbers for fills and
// the high ones for outlines, bars and handles.
const QColor Alu1(0xee, 0xee, 0xec), Alu2(0xd3, 0xd7, 0xcf), Alu3(0xba, 0xbd, 0xb6);
const QColor Alu4(0x88, 0x8a, 0x85), Alu5(0x55, 0x57, 0x53), Alu6(0x2e, 0x34, 0x36);

// A new QImage holds uninitialised memory, so it is cleared to transparent first. The
// premultiplied ARGB format is the one QPainter's raster engine paints into directly.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

using DrawFunction = void (*)(QPainter &);

// Every draw function paints in the pixel coordinates of the requested size on a fresh painter
// with antialiasing on. A function may change the hint, pen, brush or transform freely, because
// the painter is discarded after one picture.
QImage paint(QSize size, DrawFunction draw)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// Only y matters: the colour is `from` at y = top and `to` at y = bottom, padded beyond both ends.
// vertical(2, 14, ChocLight, Choc) shades the folder back from row 2 down to row 14.
QLinearGradient vertical(qreal top, qreal bottom, const QColor &from, const QColor &to)
{
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

QLinearGradient diagonal(QPointF from, QPointF to, const QColor &a, const QColor &b)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    return gradient;
}

void fillOutlined(QPainter &p, const QPainterPath &path, const QBrush &fill,
                  const QColor &outline, qreal width = 1.0)
{
    p.setPen(QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

// Turns a line into the area it would cover, so it can be filled, outlined and united with other
// shapes. simplified() merges the overlapping pieces into one outline, so no inner seams are
// outlined.
QPainterPath stroked(const QPainterPath &path, qreal width,
                     Qt::PenCapStyle cap = Qt::RoundCap, Qt::PenJoinStyle join = Qt::RoundJoin)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(join);
    return stroker.createStroke(path).simplified();
}

// An open one-segment path, meant for stroked().
QPainterPath line(QPointF a, QPointF b)
{
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

// The radius is in pixels, not a percentage of the rectangle.
QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A sheet of paper with its top right corner folded over.
void drawPage(QPainter &p, const QRectF &r, qreal fold)
{
    // Five corners: the top edge stops `fold` short of the right side and a diagonal cuts down to
    // the right edge. With fold 0, as drawText passes, the cut collapses and the ear has no area.
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    fillOutlined(p, page, diagonal(r.topLeft(), r.bottomRight(), Qt::white, Alu2), Alu4);

    // The ear is the triangle just inside the cut, shaded from its inner corner toward the middle
    // of the diagonal.
    QPainterPath ear;
    ear.moveTo(r.right() - fold, r.top());
    ear.lineTo(r.right() - fold, r.top() + fold);
    ear.lineTo(r.right(), r.top() + fold);
    ear.closeSubpath();
    fillOutlined(p, ear, diagonal(QPointF(r.right() - fold, r.top() + fold),
                                  QPointF(r.right() - fold / 2, r.top() + fold / 2), Alu1, Alu3),
                 Alu4);
}

// Horizontal bars standing for lines of text, one pixel high.
void drawTextLines(QPainter &p, qreal left, int firstRow, int step,
                   const QVector<qreal> &lengths, const QColor &colour)
{
    // Bar i starts at (left, firstRow + i * step) and is lengths[i] wide and 1 high. For example,
    // (5, 7, 2, {6, 4}) gives a 6-pixel bar on row 7 and a 4-pixel bar on row 9. With no pen and
    // whole-number rows the bars fill whole pixels.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int i = 0; i < lengths.size(); ++i)
        p.drawRect(QRectF(left, firstRow + i * step, lengths.at(i), 1));
}

void drawMagnifier(QPainter &p, QPointF centre, qreal radius, QPointF handleEnd, qreal handleWidth)
{
    // dir is the unit vector from the centre toward the handle end, so handleEnd must differ from
    // centre. The handle starts 0.6 beyond the rim.
    const QPointF dir = (handleEnd - centre) / QLineF(centre, handleEnd).length();
    const QPointF handleStart = centre + dir * (radius + 0.6);
    // The handle is painted first so the glass covers its inner end. A dark stroke handleWidth + 1
    // wide lies under a light one handleWidth - 0.6 wide, leaving a 0.8 dark border on each side.
    p.setPen(QPen(Alu6, handleWidth + 1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleStart, handleEnd);
    p.setPen(QPen(Alu4, handleWidth - 0.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleStart + dir * 1.2, handleEnd);

    // The gradient centre sits up and to the left of the lens centre by 0.35 radius, and the
    // gradient radius reaches 1.4 times the lens radius, so the upper left is lit.
    QRadialGradient glass(centre - QPointF(radius, radius) * 0.35, radius * 1.4);
    glass.setColorAt(0, QColor(255, 255, 255, 235));
    glass.setColorAt(1, QColor(0x9d, 0xbe, 0xe3, 220));
    p.setPen(QPen(Alu5, 1.5));
    p.setBrush(glass);
    p.drawEllipse(centre, radius, radius);

    p.setPen(QPen(QColor(255, 255, 255, 220), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const qreal r = radius * 0.58;
    // Arc angles are in sixteenths of a degree, counter-clockwise from 3 o'clock. This draws 100°
    // to 170°, a glint in the upper left at 0.58 of the radius.
    p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 100 * 16, 70 * 16);
}

// A small application window: blue title bar over a white client area.
void drawWindow(QPainter &p, const QRectF &r)
{
    // The title bar is inset 0.5 on each side so it stays inside the 1-pixel outline, and the dark
    // line under it closes the bar. Callers pass .5-aligned rectangles so the outline lands on
    // whole pixels.
    fillOutlined(p, roundedRect(r, 0.8), QColor(Qt::white), Alu5);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(r.top(), r.top() + 3, BlueLight, Blue));
    p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2.5));
    p.setPen(QPen(BlueDark, 1));
    p.drawLine(QPointF(r.left() + 0.5, r.top() + 3.5), QPointF(r.right() - 0.5, r.top() + 3.5));
}

// A round button filling the icon, lit from the top left.
void drawBall(QPainter &p, const QColor &light, const QColor &dark, const QColor &outline)
{
    // The sizes are fixed for a 16x16 icon. A radius of 7.3 plus half the 1-pixel pen reaches 7.8
    // from the centre (8, 8), so the ball spans 0.2 to 15.8.
    QRadialGradient ball(QPointF(6, 5), 9);
    ball.setColorAt(0, light);
    ball.setColorAt(1, dark);
    p.setPen(QPen(outline, 1));
    p.setBrush(ball);
    p.drawEllipse(QPointF(8, 8), 7.3, 7.3);
}

// Builds 2 * points vertices alternating between the outer and inner radius, π/points apart,
// starting straight up (−π/2 in y-down coordinates). With points = 4 the tips point up, right,
// down and left, with the inner corners on the diagonals.
QPainterPath star(QPointF centre, qreal outer, qreal inner, int points)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const qreal angle = M_PI * i / points - M_PI / 2;
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF pt = centre + QPointF(qCos(angle) * r, qSin(angle) * r);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// Letters of a 3x5 pixel font, for lettering too small for any outline font.
void drawPixelGlyph(QPainter &p, int x, int y, const char *rows[5], const QColor &colour)
{
    // rows[r][c] == '#' sets pixel (x + c, y + r). Each of the 5 strings must hold at least 3
    // characters.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (rows[row][col] == '#')
                p.fillRect(x + col, y + row, 1, 1, colour);
}

// --- the 16x16 icons --------------------------------------------------------

void drawDocumentOpen(QPainter &p)
{
    // Painting order gives the depth: folder back, then the sheet, then the front flap, which
    // covers the lower part of the sheet.
    QPainterPath back;
    back.moveTo(1.5, 13.5);
    back.lineTo(1.5, 3.0);
    back.quadTo(1.5, 2.5, 2.0, 2.5);
    back.lineTo(5.5, 2.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(13.0, 3.5);
    back.quadTo(13.5, 3.5, 13.5, 4.0);
    back.lineTo(13.5, 13.5);
    back.closeSubpath();
    fillOutlined(p, back, vertical(2, 14, ChocLight, Choc), ChocDark);

    p.setPen(QPen(Alu4, 1));
    p.setBrush(QColor(Qt::white));
    p.drawRect(QRectF(3.5, 5.5, 9, 5));
    drawTextLines(p, 5, 7, 2, {6, 4}, Alu3);

    // The flap leans forward. Its top edge at y 7.5 is offset to the right of its bottom edge at y
    // 13.5.
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(3.8, 8.0);
    front.quadTo(4.0, 7.5, 4.5, 7.5);
    front.lineTo(15.0, 7.5);
    front.quadTo(15.6, 7.5, 15.4, 8.1);
    front.lineTo(13.5, 13.5);
    front.closeSubpath();
    fillOutlined(p, front, vertical(7.5, 13.5, QColor(0xfd, 0xe3, 0x9a), QColor(0xe4, 0xaf, 0x4c)),
                 ChocDark);
    // A translucent white line just under the flap's top edge serves as a highlight.
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.drawLine(QPointF(4.8, 8.5), QPointF(14.2, 8.5));
}

void drawDocumentSaveAs(QPainter &p)
{
    // The disk body has its top right corner cut off, from (12.5, 1.5) to (14.5, 3.5), and its
    // other corners rounded.
    QPainterPath body;
    body.moveTo(2.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 13.5);
    body.quadTo(14.5, 14.5, 13.5, 14.5);
    body.lineTo(2.5, 14.5);
    body.quadTo(1.5, 14.5, 1.5, 13.5);
    body.lineTo(1.5, 2.5);
    body.quadTo(1.5, 1.5, 2.5, 1.5);
    fillOutlined(p, body, diagonal(QPointF(1, 1), QPointF(15, 15), BlueLight, BlueDark),
                 QColor(0x16, 0x33, 0x5e));

    // metal shutter with its window
    fillOutlined(p, roundedRect(QRectF(4.5, 1.5, 7, 5), 0.5),
                 vertical(1.5, 6.5, Alu1, Alu3), Alu5);
    p.setPen(Qt::NoPen);
    p.setBrush(Alu5);
    p.drawRect(QRectF(8.5, 2.5, 2, 3));

    // paper label
    fillOutlined(p, roundedRect(QRectF(3.5, 8.5, 9, 6), 0.5), vertical(8.5, 14.5, Qt::white, Alu1),
                 Alu4);
    drawTextLines(p, 5, 10, 2, {6, 4}, BlueLight);
}

void drawDocumentPrint(QPainter &p)
{
    // fillOutlined takes a path, so the lambda builds a rectangular one. This input sheet is drawn
    // before the printer body, which covers its lower part from y 5.5 down.
    fillOutlined(p, QPainterPath([] { QPainterPath path; path.addRect(4.5, 1.5, 7, 6); return path; }()),
                 QColor(Qt::white), Alu4);

    fillOutlined(p, roundedRect(QRectF(1.5, 5.5, 13, 6.5), 1.5), vertical(5.5, 12, Alu1, Alu4), Alu5);
    p.setPen(QPen(QColor(255, 255, 255, 180), 1));
    p.drawLine(QPointF(2.8, 6.5), QPointF(13.2, 6.5));
    p.setPen(Qt::NoPen);
    p.setBrush(Alu6);
    p.drawRect(QRectF(3.5, 9.5, 9, 1.5));

    // A small radial gradient gives a green status light near the body's top right.
    QRadialGradient led(QPointF(12.2, 7.8), 1.3);
    led.setColorAt(0, GreenLight);
    led.setColorAt(1, GreenDark);
    p.setBrush(led);
    p.drawEllipse(QPointF(12.5, 8.0), 0.9, 0.9);

    // The output sheet is drawn after the dark slot, so it appears to come out of the printer.
    fillOutlined(p, QPainterPath([] { QPainterPath path; path.addRect(4.5, 10.5, 7, 4.5); return path; }()),
                 vertical(10.5, 15, Qt::white, Alu1), Alu4);
    drawTextLines(p, 6, 12, 2, {4, 3}, Alu4);
}

void drawApplicationPdf(QPainter &p)
{
    // The page is cut short by the red label, which covers its lower half. Only two text bars stay
    // visible above it.
    drawPage(p, QRectF(2.5, 0.5, 11, 15), 4);
    drawTextLines(p, 4, 3, 2, {4, 4}, Alu3);

    fillOutlined(p, roundedRect(QRectF(1.5, 7.5, 13, 7), 1), vertical(7.5, 14.5, RedLight, RedDark),
                 QColor(0x80, 0x00, 0x00));

    // Antialiasing goes off so each glyph pixel is a whole, sharp pixel. The three letters start 4
    // pixels apart, 3 wide with a 1-pixel gap, on rows 9 to 13 inside the label.
    p.setRenderHint(QPainter::Antialiasing, false);
    static const char *letterP[5] = {"###", "#.#", "###", "#..", "#.."};
    static const char *letterD[5] = {"##.", "#.#", "#.#", "#.#", "##."};
    static const char *letterF[5] = {"###", "#..", "##.", "#..", "#.."};
    drawPixelGlyph(p, 3, 9, letterP, Qt::white);
    drawPixelGlyph(p, 7, 9, letterD, Qt::white);
    drawPixelGlyph(p, 11, 9, letterF, Qt::white);
}

void drawViewRefresh(QPainter &p)
{
    const QPointF centre(8, 8);
    const qreal radius = 5.2;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath shape;
    // Two 120° arcs run clockwise (negative sweep) from 165° and from −15°. That leaves two 60°
    // gaps, one after each arc, where the arrow heads go.
    for (qreal start : {165.0, -15.0}) {
        const qreal sweep = -120.0;
        QPainterPath arc;
        arc.arcMoveTo(box, start);
        arc.arcTo(box, start, sweep);
        // Flat caps end each arc flush where its head's base begins.
        shape = shape.united(stroked(arc, 2.2, Qt::FlatCap));

        // arrow head at the end, pointing clockwise
        const qreal end = qDegreesToRadians(start + sweep);
        // The y component is negated because Qt angles count counter-clockwise with y pointing up,
        // while the image's y points down. For the first arc, end = 45° and the head sits at about
        // (11.7, 4.3).
        const QPointF at = centre + QPointF(qCos(end), -qSin(end)) * radius;
        // along is the clockwise tangent and out is the outward radius. The head is a triangle 5.8
        // wide across the ring, set 0.4 back, with its tip 2.8 ahead.
        const QPointF along(qSin(end), qCos(end));
        const QPointF out(qCos(end), -qSin(end));
        QPainterPath head;
        head.moveTo(at + out * 2.9 - along * 0.4);
        head.lineTo(at + along * 2.8);
        head.lineTo(at - out * 2.9 - along * 0.4);
        head.closeSubpath();
        shape = shape.united(head);
    }
    // Arcs and heads are united into one shape, so the outline traces only its outer edge.
    fillOutlined(p, shape.simplified(), diagonal(QPointF(3, 2), QPointF(13, 14), BlueLight, Blue),
                 BlueDark, 1.0);
}

void drawPageZoom(QPainter &p)
{
    // The largest magnifier, its handle ending near the bottom right corner.
    drawMagnifier(p, QPointF(6.5, 6.5), 4.8, QPointF(13.8, 13.8), 2.6);
}

void drawFindNext(QPainter &p)
{
    // A smaller magnifier in the upper left leaves the lower right free for the arrow, which is
    // painted afterwards and covers the handle's end.
    drawMagnifier(p, QPointF(5.5, 5.5), 4.0, QPointF(9.6, 9.6), 2.2);

    QPainterPath arrow;
    arrow.moveTo(6.5, 11.0);
    arrow.lineTo(10.5, 11.0);
    arrow.lineTo(10.5, 8.5);
    arrow.lineTo(15.2, 12.5);
    arrow.lineTo(10.5, 16.5 - 0.0);
    arrow.lineTo(10.5, 14.0);
    arrow.lineTo(6.5, 14.0);
    arrow.closeSubpath();
    QTransform shift;
    // After the shift the arrow spans y 7.8 to 15.8.
    shift.translate(0, -0.7);
    fillOutlined(p, shift.map(arrow), vertical(8, 15.5, GreenLight, GreenDark),
                 QColor(0x3a, 0x73, 0x04));
}

void drawCascade(QPainter &p)
{
    // Each window is 3 to the right of and 4 below the previous one and is painted over it, so the
    // last window is in front.
    drawWindow(p, QRectF(0.5, 0.5, 9, 7));
    drawWindow(p, QRectF(3.5, 4.5, 9, 7));
    drawWindow(p, QRectF(6.5, 8.5, 9, 7));
}

void drawTileHorizontally(QPainter &p)
{
    // The first window ends at 7.5 and the second starts at 8.5, leaving a one-pixel gap between
    // them. The same holds sideways in drawTileVertically.
    drawWindow(p, QRectF(0.5, 0.5, 15, 7));
    drawWindow(p, QRectF(0.5, 8.5, 15, 7));
}

void drawTileVertically(QPainter &p)
{
    drawWindow(p, QRectF(0.5, 0.5, 7, 15));
    drawWindow(p, QRectF(8.5, 0.5, 7, 15));
}

void drawViewListTree(QPainter &p)
{
    // Connectors are drawn before the nodes so the node boxes cover their ends. The vertical line
    // at x 2.5 leaves the root and branches right to x 5, where the child boxes begin at 5.5.
    p.setPen(QPen(Alu4, 1));
    p.drawLine(QPointF(2.5, 4.5), QPointF(2.5, 13.5));
    p.drawLine(QPointF(2.5, 7.5), QPointF(5, 7.5));
    p.drawLine(QPointF(2.5, 13.5), QPointF(5, 13.5));

    const QRectF nodes[] = {QRectF(0.5, 0.5, 4, 4), QRectF(5.5, 5.5, 4, 4), QRectF(5.5, 11.5, 4, 4)};
    for (const QRectF &node : nodes)
        fillOutlined(p, roundedRect(node, 0.8), vertical(node.top(), node.bottom(), BlueLight, Blue),
                     BlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(Alu5);
    // Each bar stands to the right of one node as its label.
    p.drawRect(QRectF(6, 2, 9, 1.5));
    p.drawRect(QRectF(11, 7, 5, 1.5));
    p.drawRect(QRectF(11, 13, 4, 1.5));
}

void drawDrawText(QPainter &p)
{
    // Bars on rows 2, 5, 8 and 11 get shorter downwards, leaving the lower left for the pencil.
    drawTextLines(p, 1, 2, 3, {13, 10, 6, 4}, Alu4);

    // a pencil lying from the bottom left to the top right
    p.translate(2.2, 14.2);
    p.rotate(-45);
    QPainterPath wood;
    wood.moveTo(0, 0);
    wood.lineTo(3.4, -1.7);
    wood.lineTo(3.4, 1.7);
    wood.closeSubpath();
    fillOutlined(p, wood, QColor(0xe9, 0xc9, 0x9a), ChocDark, 0.8);
    // The lead shares the wood cone's tip and is painted over it, covering the first 1.3 units.
    QPainterPath lead;
    lead.moveTo(0, 0);
    lead.lineTo(1.3, -0.65);
    lead.lineTo(1.3, 0.65);
    lead.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Alu6);
    p.drawPath(lead);

    // The body is shaded across its width, light on one edge and dark on the other, to look round.
    QLinearGradient body(0, -1.7, 0, 1.7);
    body.setColorAt(0, ButterLight);
    body.setColorAt(0.5, Butter);
    body.setColorAt(1, OrangeDark);
    fillOutlined(p, [] { QPainterPath path; path.addRect(3.4, -1.7, 8.0, 3.4); return path; }(), body,
                 ChocDark, 0.8);
    fillOutlined(p, [] { QPainterPath path; path.addRoundedRect(11.4, -1.7, 2.4, 3.4, 0.6, 0.6); return path; }(),
                 QColor(0xef, 0x8d, 0x9c), QColor(0x9e, 0x3a, 0x4a), 0.8);
}

void drawDocumentPreview(QPainter &p)
{
    drawPage(p, QRectF(1.5, 0.5, 11, 14), 3.5);
    // a little picture on the page
    p.setPen(Qt::NoPen);
    // A sky rectangle with a hill on it. Closing the hill path draws a straight line from (8, 6)
    // back to (3, 6), so the curve sits on the picture's bottom edge.
    p.setBrush(vertical(2, 6, BlueLight, QColor(0xc8, 0xdc, 0xf0)));
    p.drawRect(QRectF(3, 2, 5, 4));
    p.setBrush(Green);
    QPainterPath hill;
    hill.moveTo(3, 6);
    hill.quadTo(5, 3.5, 8, 6);
    hill.closeSubpath();
    p.drawPath(hill);
    drawTextLines(p, 3, 8, 2, {8, 7, 4}, Alu4);

    // The magnifier is painted last, over the page's lower right corner.
    drawMagnifier(p, QPointF(10.5, 10.5), 2.8, QPointF(14.8, 14.8), 2.0);
}

void drawText(QPainter &p)
{
    // Fold 0 gives a plain sheet with no turned corner. A blue heading bar comes above four text
    // bars on rows 6, 8, 10 and 12.
    drawPage(p, QRectF(1.5, 0.5, 13, 15), 0);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawRect(QRectF(3, 2.5, 7, 1.5));
    drawTextLines(p, 3, 6, 2, {10, 9, 10, 6}, Alu5);
}

void drawDecoded(QPainter &p)
{
    // The page is shortened to end at y 12, and the key is drawn across its bottom.
    drawPage(p, QRectF(2.5, 0.5, 11, 11.5), 3);
    drawTextLines(p, 4, 3, 2, {6, 8, 7, 5}, Alu5);

    // a key: the bow on the left, the bit with two teeth on the right
    QPainterPath key;
    key.addEllipse(QPointF(3.8, 12.5), 2.9, 2.9);
    key.addRect(QRectF(6.2, 11.6, 9.0, 1.9));
    key.addRect(QRectF(11.2, 13.0, 1.6, 2.4));
    key.addRect(QRectF(13.6, 13.0, 1.6, 2.0));
    // The bow, shaft and two teeth overlap. Simplifying merges them into one outline before the
    // hole is cut. The hole sits 0.4 left of the bow's centre.
    key = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(3.4, 12.5), 1.1, 1.1);
    key = key.subtracted(hole);
    fillOutlined(p, key, vertical(9.5, 15.5, ButterLight, QColor(0xd4, 0xa0, 0x17)), ChocDark, 0.9);
}

void drawToolsWizard(QPainter &p)
{
    const QPointF handle(1.8, 14.2), tip(9.6, 6.4);
    // dir is the unit vector from the handle to the tip. The white end covers the last 2.4 units
    // of the black wand.
    const QPointF dir = (tip - handle) / QLineF(handle, tip).length();
    fillOutlined(p, stroked(line(handle, tip), 2.0, Qt::FlatCap),
                 diagonal(QPointF(2, 8), QPointF(4, 10), Alu5, QColor(0x10, 0x10, 0x10)),
                 QColor(0x10, 0x10, 0x10), 0.8);
    fillOutlined(p, stroked(line(tip - dir * 2.4, tip), 2.0, Qt::FlatCap), QColor(Qt::white), Alu5, 0.8);

    QRadialGradient glow(QPointF(12, 4), 4);
    glow.setColorAt(0, QColor(0xff, 0xff, 0xc0));
    glow.setColorAt(1, Butter);
    // Three four-pointed sparkles. The largest gets a pale-centred radial glow, and the two small
    // ones are filled flat.
    fillOutlined(p, star(QPointF(12.2, 3.8), 3.6, 1.1, 4), glow, ButterDark, 0.8);
    fillOutlined(p, star(QPointF(5.8, 3.0), 2.2, 0.7, 4), QColor(ButterLight), ButterDark, 0.7);
    fillOutlined(p, star(QPointF(13.4, 10.6), 2.0, 0.6, 4), QColor(ButterLight), ButterDark, 0.7);
}

void drawTag(QPainter &p)
{
    // a label tag, its pointed end to the top left
    QPainterPath tag;
    // The tag is built with its point at the origin and its body along +x, 7.2 high, ending at x
    // 13.4.
    tag.moveTo(0, 0);
    tag.lineTo(3.8, -3.6);
    tag.lineTo(12.4, -3.6);
    tag.quadTo(13.4, -3.6, 13.4, -2.6);
    tag.lineTo(13.4, 2.6);
    tag.quadTo(13.4, 3.6, 12.4, 3.6);
    tag.lineTo(3.8, 3.6);
    tag.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(3.9, 0), 1.6, 1.6);
    // The hole is cut before placing, so it moves with the tag.
    tag = tag.subtracted(hole);

    QTransform place;
    // A QTransform applies its last operation first. The tag is therefore rotated 45° clockwise on
    // screen, body toward the bottom right, and then moved so its point lands at (1.2, 1.2).
    place.translate(1.2, 1.2);
    place.rotate(45);
    const QPainterPath shape = place.map(tag);
    fillOutlined(p, shape, diagonal(QPointF(4, 4), QPointF(12, 12), OrangeLight, Orange), OrangeDark);
}

void drawValue(QPainter &p)
{
    fillOutlined(p, roundedRect(QRectF(1.5, 3.5, 13, 9), 2), vertical(3.5, 12.5, GreenLight, GreenDark),
                 QColor(0x3a, 0x73, 0x04));
    // The "=" bars are whole-pixel rectangles on rows 6 and 9, x 5 to 10.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(5, 6, 6, 1, Qt::white);
    p.fillRect(5, 9, 6, 1, Qt::white);
}

void drawHelpAbout(QPainter &p)
{
    drawBall(p, BlueLight, BlueDark, QColor(0x16, 0x33, 0x5e));

    // the "i": a dot over a stem with a foot
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot of the "i". The stem path below has a short flag to the upper left (x 6.3 to 6.9, y
    // 6.6 to 7.8) and a foot from x 6.0 to 10.0.
    p.drawEllipse(QPointF(8, 4.4), 1.35, 1.35);
    QPainterPath stem;
    stem.moveTo(6.3, 6.6);
    stem.lineTo(9.1, 6.6);
    stem.lineTo(9.1, 11.3);
    stem.lineTo(10.0, 11.3);
    stem.lineTo(10.0, 12.6);
    stem.lineTo(6.0, 12.6);
    stem.lineTo(6.0, 11.3);
    stem.lineTo(6.9, 11.3);
    stem.lineTo(6.9, 7.8);
    stem.lineTo(6.3, 7.8);
    stem.closeSubpath();
    p.drawPath(stem);
}

void drawDialogClose(QPainter &p)
{
    drawBall(p, RedLight, RedDark, QColor(0x80, 0x00, 0x00));

    // Round-capped strokes from 5.3 to 10.7 form a cross centred on the ball's centre (8, 8).
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
    p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
}

void drawEditDelete(QPainter &p)
{
    // Flat caps end both strokes square at 3.5 and 12.5. Uniting them lets the outline follow only
    // the outside of the X.
    QPainterPath cross = stroked(line(QPointF(3.5, 3.5), QPointF(12.5, 12.5)), 3.4, Qt::FlatCap)
            .united(stroked(line(QPointF(12.5, 3.5), QPointF(3.5, 12.5)), 3.4, Qt::FlatCap));
    fillOutlined(p, cross.simplified(), diagonal(QPointF(3, 3), QPointF(13, 13), RedLight, RedDark),
                 QColor(0x80, 0x00, 0x00), 1.0);
}

// --- the 9x9 toggle pictures --------------------------------------------------

void drawToggleBox(QPainter &p, bool plus)
{
    // whole pixels only: at 9x9 any blur shows
    p.setRenderHint(QPainter::Antialiasing, false);
    // Without antialiasing, a 1-pixel pen outline of drawRect(0, 0, 8, 8) covers pixels 0 through
    // 8, the whole 9x9 image.
    p.setPen(Alu4);
    p.setBrush(vertical(0, 9, Qt::white, Alu2));
    p.drawRect(0, 0, 8, 8);
    // The minus bar covers x 2 to 6 on row 4. The plus adds column 4 on rows 2 to 6, so both cross
    // at (4, 4), the box's centre pixel.
    p.fillRect(2, 4, 5, 1, Alu6);
    if (plus)
        p.fillRect(4, 2, 1, 5, Alu6);
}

void drawCollapse(QPainter &p)
{
    drawToggleBox(p, false);
}

void drawFlipPlus(QPainter &p)
{
    drawToggleBox(p, true);
}

// --- the application icon ---------------------------------------------------

// "</>" on a blue tile, its slash a quill. Drawn anew for every size: the
// smallest ones drop the fine detail and snap the tile to whole pixels.
QImage drawAppIcon(int size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The design is laid out on a 256-unit grid. s scales it, for example to 0.125 at 32 pixels.
    const qreal s = size / 256.0;
    const bool small = size <= 32;
    const qreal px = 1.0;    // one device pixel

    // the tile
    const qreal margin = small ? 0.5 : qRound(size * 10 / 256.0) + 0.5;
    const QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
    const qreal radius = size * 0.19;
    QLinearGradient tileFill(0, 0, 0, size);
    tileFill.setColorAt(0, QColor(0x4a, 0x7f, 0xc1));
    tileFill.setColorAt(1, QColor(0x1a, 0x3c, 0x72));
    fillOutlined(p, roundedRect(tile, radius), tileFill, QColor(0x10, 0x28, 0x50), px);
    if (!small) {
        // soft gloss over the upper half
        QPainterPath gloss;
        // The gloss rectangle is inset one pixel from the outline and stops at the tile's middle.
        gloss.addRoundedRect(tile.adjusted(px, px, -px, -tile.height() * 0.5), radius - px, radius - px);
        p.setPen(Qt::NoPen);
        p.setBrush(vertical(tile.top(), tile.center().y(), QColor(255, 255, 255, 70), QColor(255, 255, 255, 8)));
        p.drawPath(gloss);
    }

    // the angle brackets
    const qreal bracketWidth = qMax(1.6, 24 * s);
    QPainterPath brackets;
    // The two chevrons mirror each other about x = 128: 84 pairs with 172 and 38 with 218.
    brackets.moveTo(84 * s, 80 * s);
    brackets.lineTo(38 * s, 128 * s);
    brackets.lineTo(84 * s, 176 * s);
    brackets.moveTo(172 * s, 80 * s);
    brackets.lineTo(218 * s, 128 * s);
    brackets.lineTo(172 * s, 176 * s);
    if (!small) {
        p.setPen(QPen(QColor(0, 0, 0, 60), bracketWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The shadow is the same brackets moved 4 units down and drawn first in translucent black.
        p.drawPath(QTransform::fromTranslate(0, 4 * s).map(brackets));
    }
    p.setPen(QPen(Qt::white, bracketWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(brackets);

    // the quill, from its nib at the bottom left up to the top right
    const QPointF nib(98 * s, 214 * s), top(176 * s, 34 * s);
    const QLineF axis(nib, top);
    const QPointF dir = (top - nib) / axis.length();
    // For the quill, which points up and to the right, this normal points right and slightly down.
    // The vane bulges `wide` to the left and `narrow` to the right.
    const QPointF normal(-dir.y(), dir.x());    // points to the right of the shaft
    const qreal length = axis.length();
    // The vane starts 30% of the way from the nib. At 256 the axis is about 196 units long, so the
    // vane starts about 59 units up.
    const QPointF vaneStart = nib + dir * length * 0.30;
    const qreal wide = qMax(2.2, 30 * s), narrow = qMax(1.2, 14 * s);

    QPainterPath vane;
    vane.moveTo(vaneStart);
    vane.cubicTo(vaneStart + dir * length * 0.20 - normal * wide * 1.2,
                 top - dir * length * 0.25 - normal * wide,
                 top);
    vane.cubicTo(top - dir * length * 0.30 + normal * narrow,
                 vaneStart + dir * length * 0.15 + normal * narrow * 1.2,
                 vaneStart);
    vane.closeSubpath();
    // The gradient runs across the vane, from its wide-side edge to its narrow-side edge.
    QLinearGradient vaneFill(vaneStart - normal * wide, vaneStart + normal * narrow);
    vaneFill.setColorAt(0, QColor(0xff, 0xfb, 0xf0));
    vaneFill.setColorAt(1, QColor(0xe8, 0xd3, 0xa2));
    if (small) {
        p.setPen(Qt::NoPen);
        p.setBrush(vaneFill);
        p.drawPath(vane);
    } else {
        fillOutlined(p, vane, vaneFill, ChocDark, qMax(px, 3 * s));
        // cuts in the vane, only where there are pixels for them
        p.setPen(QPen(QColor(0x8f, 0x59, 0x02, 150), qMax(px, 2.5 * s), Qt::SolidLine, Qt::RoundCap));
        // Barb cuts at 45%, 62% and 78% of the length go into the wide side and slant toward the
        // top. One more at 55% goes into the narrow side.
        for (qreal t : {0.45, 0.62, 0.78}) {
            const QPointF on = nib + dir * length * t;
            p.drawLine(on, on - normal * wide * 0.55 + dir * length * 0.05);
        }
        p.drawLine(nib + dir * length * 0.55, nib + dir * length * 0.55 + normal * narrow * 0.6 + dir * length * 0.04);
    }
    // shaft and nib; at the smallest sizes a shaft would only darken the vane
    if (!small) {
        p.setPen(QPen(ChocDark, qMax(px, 4 * s), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(vaneStart, top - dir * length * 0.08);
    }
    // The dark point runs from the nib to a base across the vane's start, at least 1 pixel to each
    // side. It is painted last so it covers the vane's lower end.
    QPainterPath point;
    point.moveTo(nib);
    point.lineTo(vaneStart - normal * qMax(1.0, 9 * s));
    point.lineTo(vaneStart + normal * qMax(1.0, 9 * s));
    point.closeSubpath();
    p.setPen(small ? Qt::NoPen : QPen(QColor(0x10, 0x10, 0x10), px * 0.8));
    p.setBrush(diagonal(nib, vaneStart, QColor(0x10, 0x10, 0x10), Alu5));
    p.drawPath(point);
    return image;
}

// --- the logo ----------------------------------------------------------------

bool drawLogo(QImage *logo)
{
    // PreferNoHinting keeps the outlines from being fitted to the pixel grid, so glyph shapes do
    // not depend on a hinting engine.
    QRawFont font(QString::fromLatin1(LogoFontFile), 30, QFont::PreferNoHinting);
    if (!font.isValid()) {
        std::fprintf(stderr, "drawimages: cannot load the font %s (Debian: fonts-dejavu-core)\n",
                     LogoFontFile);
        return false;
    }

    // The logo is always 322x40. main rejects it unless the list gives exactly that size.
    QImage image = canvas(322, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The 36-pixel icon at (2, 2) fills rows 2 to 37. 36 is above the small threshold, so it keeps
    // its detail.
    p.drawImage(2, 2, drawAppIcon(36));

    const QString name = QStringLiteral("Quillmere");
    const QVector<quint32> glyphs = font.glyphIndexesForString(name);
    const QVector<QPointF> advances = font.advancesForGlyphIndexes(
            glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
    QPainterPath text;
    // Glyphs are placed one by one from x 48 on baseline 31, each moved on by its kerned advance
    // in design units. Afterwards pen.x() is where the name ends.
    QPointF pen(48, 31);
    for (int i = 0; i < glyphs.size(); ++i) {
        text.addPath(font.pathForGlyph(glyphs.at(i)).translated(pen));
        pen += advances.at(i);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // A faint copy offset by (1, 1) is painted first as a shadow.
    p.drawPath(text.translated(1, 1));
    QLinearGradient fill(0, 8, 0, 32);
    fill.setColorAt(0, QColor(0x2c, 0x5a, 0x96));
    fill.setColorAt(1, QColor(0x14, 0x2e, 0x58));
    p.setBrush(fill);
    p.drawPath(text);

    // a rule trailing off to the right of the name
    const qreal ruleStart = pen.x() + 8;
    QLinearGradient rule(ruleStart, 0, 320, 0);
    rule.setColorAt(0, QColor(0xc1, 0x7d, 0x11, 220));
    rule.setColorAt(1, QColor(0xc1, 0x7d, 0x11, 0));
    p.setBrush(rule);
    // The rule starts 8 pixels after the name, covers rows 28 to 30 up to x 320, and fades to
    // transparent. The pen is still NoPen from the text.
    p.drawRect(QRectF(ruleStart, 28, 320 - ruleStart, 3));
    // Painting ends before the image is handed to the caller.
    p.end();
    *logo = image;
    return true;
}

// --- writing ------------------------------------------------------------------

QImage forWriting(const QImage &image)
{
    // Straight (not premultiplied) alpha, and a fixed resolution: QImage
    // otherwise takes the screen's, which would end up in the PNG.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // 3780 dots per metre is about 96 dots per inch (3780 × 0.0254 ≈ 96).
    out.setDotsPerMeterX(3780);
    out.setDotsPerMeterY(3780);
    return out;
}

bool pngBytes(const QImage &image, QByteArray *bytes)
{
    // Encodes into the caller's byte array through an in-memory device. Returns false if the PNG
    // writer fails.
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(forWriting(image));
}

// One icon image as a 32-bit DIB: a BITMAPINFOHEADER counting the colour
// rows and the AND-mask rows together, BGRA rows bottom-up, then the mask.
QByteArray dibBytes(const QImage &source)
{
    // A DIB stores straight alpha, which forWriting provides. The Format_ARGB32 scan lines can be
    // read directly as QRgb arrays.
    const QImage image = forWriting(source);
    const int w = image.width(), h = image.height();
    // Each mask row is padded to a multiple of 4 bytes. For w = 16, (16 + 31) / 32 × 4 = 4 bytes
    // per row.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The header gives: header size 40, width, height doubled for colour plus mask rows, 1 plane,
    // 32 bits, no compression, and data size. At 16x16 the size is 1024 + 64 = 1088. Resolution
    // and palette fields are 0.
    out << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32)
        << quint32(0) << quint32(w * h * 4 + maskStride * h)
        << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Rows go bottom-up, and each pixel is written as B, G, R, A.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x]))
                << quint8(qAlpha(row[x]));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray mask(maskStride, '\0');
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(uchar(mask.at(x / 8)) | (0x80 >> (x % 8)));
        out.writeRawData(mask.constData(), mask.size());
    }
    return bytes;
}

// The ICO container: header, one directory entry per image, then the images.
// Qt's ICO plug-in writes neither PNG entries nor alpha bitmaps, so it is
// written here by hand.
bool icoBytes(const QVector<QSize> &sizes, QByteArray *bytes)
{
    const int count = sizes.size();
    QVector<QByteArray> images;
    for (const QSize &square : sizes) {
        // Only the width is used, so every entry is treated as square.
        const int size = square.width();
        QByteArray data;
        // The 256 entry is stored as a PNG and every other size as a DIB. This call is the only
        // way icoBytes can fail.
        if (size == 256) {
            if (!pngBytes(drawAppIcon(size), &data))
                return false;
        } else {
            data = dibBytes(drawAppIcon(size));
        }
        images.append(data);
    }

    QDataStream out(bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The header holds reserved 0, type 1 (icon) and the number of images.
    out << quint16(0) << quint16(1) << quint16(count);
    // Image data follows the 6-byte header and one 16-byte entry per image. With 4 sizes, the
    // first image starts at byte 70.
    quint32 offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        // An entry's width and height are single bytes, and 0 stands for 256.
        const quint8 side = sizes.at(i).width() >= 256 ? 0 : quint8(sizes.at(i).width());
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(images.at(i).size()) << offset;
        offset += images.at(i).size();
    }
    for (const QByteArray &data : images)
        out.writeRawData(data.constData(), data.size());
    return true;
}

bool writeFile(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    // Names are resolved inside the output directory, and an existing file is truncated. A short
    // write counts as a failure, just like a failed open.
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "drawimages: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

// name is both the output file name and the key that picks the drawing. sizes keeps the list's
// order. PNG pictures use only the first size, while the icon uses all of them.
struct Picture {
    QString name;
    QVector<QSize> sizes;
};

// Reads "name WxH [WxH...]" lines; "#" starts a comment line.
bool readPictureList(const QString &path, QVector<Picture> *pictures)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "drawimages: cannot read %s\n", qPrintable(path));
        return false;
    }
    while (!file.atEnd()) {
        // simplified() trims and collapses whitespace, so a blank line yields one empty field and
        // is skipped.
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.first().isEmpty() || fields.first().startsWith('#'))
            continue;
        Picture picture{QString::fromUtf8(fields.first()), {}};
        for (int i = 1; i < fields.size(); ++i) {
            // A field is split on 'x', and the first and last parts give width and height. "16"
            // alone gives 16x16. A part that is not a number gives 0.
            const QList<QByteArray> sides = fields.at(i).split('x');
            picture.sizes << QSize(sides.first().toInt(), sides.last().toInt());
        }
        // Only the first size is checked. A zero or negative side there stops the whole run.
        if (picture.sizes.isEmpty() || picture.sizes.first().isEmpty()) {
            std::fprintf(stderr, "drawimages: no size for %s\n", qPrintable(picture.name));
            return false;
        }
        // Pictures are appended to whatever the vector already holds.
        pictures->append(picture);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Headless by default; the pictures need no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep the raster engine on its baseline code paths: fewer of the pixels
    // depend on which vector extensions the processor has (not none).
    qputenv("QT_NO_CPU_FEATURE", "sse3 ssse3 sse4.1 sse4.2 avx avx2 avx512f");
    // Both environment variables are set before this constructor runs, which is when the platform
    // plugin is loaded.
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    // Expects the program name plus two arguments. A usage error exits with 2 and every other
    // failure with 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: drawimages <picture list> <outdir>\n");
        return 2;
    }
    QDir dir(args.at(2));
    // mkpath creates the directory and any missing parents. It also succeeds if the directory
    // already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "drawimages: cannot create %s\n", qPrintable(args.at(2)));
        return 1;
    }

    // Maps an output file name to its draw function. Names are compared case-sensitively with the
    // list.
    struct Drawing {
        const char *name;
        DrawFunction draw;
    };
    const Drawing drawings[] = {
        {"Actions-help-about.png", drawHelpAbout},
        {"Actions-document-open.png", drawDocumentOpen},
        {"Actions-document-save-as.png", drawDocumentSaveAs},
        {"Mimetypes-application-pdf.png", drawApplicationPdf},
        {"Actions-view-refresh.png", drawViewRefresh},
        {"Actions-document-print.png", drawDocumentPrint},
        {"Actions-dialog-close.png", drawDialogClose},
        {"Actions-page-zoom.png", drawPageZoom},
        {"find_next.png", drawFindNext},
        {"cascade.png", drawCascade},
        {"title_h.png", drawTileHorizontally},
        {"title_v.png", drawTileVertically},
        {"Actions-edit-delete.png", drawEditDelete},
        {"Actions-view-list-tree.png", drawViewListTree},
        {"Actions-draw-text.png", drawDrawText},
        {"Actions-document-preview.png", drawDocumentPreview},
        {"text.png", drawText},
        {"decoded.png", drawDecoded},
        {"Actions-tools-wizard.png", drawToolsWizard},
        {"tag.png", drawTag},
        {"value.png", drawValue},
        {"COLLAPSE.png", drawCollapse},
        {"FLIPPLUS.png", drawFlipPlus},
    };

    // The whole list is read before anything is drawn. Drawing then stops at the first failure,
    // and files written before it remain.
    QVector<Picture> pictures;
    if (!readPictureList(args.at(1), &pictures))
        return 1;
    for (const Picture &picture : pictures) {
        QByteArray bytes;
        bool drawn = false;
        // The icon takes every listed size. The logo has a fixed size that must match the listed
        // one.
        if (picture.name == QLatin1String("main_icon.ico")) {
            drawn = icoBytes(picture.sizes, &bytes);
        } else if (picture.name == QLatin1String("logo.png")) {
            QImage logo;
            drawn = drawLogo(&logo) && logo.size() == picture.sizes.first() && pngBytes(logo, &bytes);
        } else {
            for (const Drawing &drawing : drawings) {
                // A name found in no branch and not in the table leaves drawn false and ends the
                // run.
                if (picture.name == QLatin1String(drawing.name))
                    drawn = pngBytes(paint(picture.sizes.first(), drawing.draw), &bytes);
            }
        }
        if (!drawn) {
            std::fprintf(stderr, "drawimages: cannot draw %s\n", qPrintable(picture.name));
            return 1;
        }
        // Each picture is written as soon as it is encoded, under the name from the list.
        if (!writeFile(dir, picture.name, bytes))
            return 1;
    }
    return 0;
}
