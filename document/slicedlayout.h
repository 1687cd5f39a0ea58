#ifndef SLICEDLAYOUT_H
#define SLICEDLAYOUT_H

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTextDocument>
#include <QTextLayout>
#include <QVector>

class QPaintDevice;
class QPainter;
class QSyntaxHighlighter;
class QTextBlock;

// Lays out a document on pages one slice at a time. The toolkit's layout
// keeps positions in 26.6 fixed point, at most about 33.5 million device
// units: at 1200 dpi some 140,000 lines, past which the positions wrap
// around and pages go missing or never end. A slice is a copy of a run of
// the document's blocks, small enough to stay far inside that range, that
// begins where one of the document's pages begins; its pages up to the one
// that the next slice begins with are the document's pages. A block too long
// for a slice is cut, and the next slice goes on from the first line of the
// page that the cut could change. Only one slice is alive at a time.
class SlicedLayout
{
public:
    // The highlighter, when given, colours each slice as it would colour the
    // whole document; it is moved to a document of this object's own.
    SlicedLayout(const QTextDocument *source, QPaintDevice *device, const QSizeF &pageSize,
                 QSyntaxHighlighter *highlighter = nullptr);
    ~SlicedLayout();

    // At most this many blocks and characters in a slice, unless a page
    // needs more.
    void setSliceLimits(int blocks, int characters);

    // Pages are numbered from 1; asking for one lays out the slices up to it.
    bool hasPage(int page);
    int pageCount();
    // The laid-out slice that holds the page, with the page's number in it;
    // null past the last page. The slice lives until the next call.
    QTextDocument *slice(int page, int *pageInSlice);

    // The height by which the layout steps from page to page: the page
    // height as a fixed-point number.
    static qreal layoutPageHeight(const QTextDocument *document);
    // Draws the lines of a page of a laid-out slice, each on the page that
    // holds its middle, with the page's top left at the offset, as the
    // toolkit's layout draws them. (The layout draws a block running on from the page above
    // with the last line it has there, cut off by the clip but still in a
    // PDF's text.)
    static void drawPage(QPainter *painter, const QTextDocument *slice, int page,
                         const QPointF &offset = QPointF());

private:
    // Where a slice begins: a block of the source, the character in it, the
    // highlighter's state of the block above and the slice's first page.
    struct Start {
        int block;
        int offset;
        int stateAbove;
        int firstPage;
        // How many times the limits the slice needed; 0 until it is laid out.
        int scale;
    };
    // A run of one source block in a slice.
    struct Run {
        int from;
        int to;
    };

    void layOutSlice(int index);
    void buildSlice(const Start &start, int blocks, int characters, QVector<int> *states);
    void colourSlice(const Start &start, QVector<int> *states);
    void colourBlocks(const QTextBlock &first, int count, int stateAbove,
                      QVector<QVector<QTextLayout::FormatRange>> *formats, QVector<int> *states);
    bool findNextStart(int index, const QVector<int> &states);

    const QTextDocument *source;
    QPaintDevice *device;
    QSizeF pageSize;
    QSyntaxHighlighter *highlighter;
    // The highlighter's own document, given back at the end.
    QPointer<QTextDocument> highlighted;
    int maxBlocks;
    int maxCharacters;

    QVector<Start> starts;
    // The number of pages, once the last slice has been laid out; else -1.
    int totalPages;

    QTextDocument *current;
    int currentIndex;
    QVector<Run> runs;
    // Whether the current slice ends inside a block.
    bool cut;

    // The highlighter's own document: the lines being coloured after one
    // empty line that carries the state of the line above them.
    QTextDocument lines;
    // The colours of the one long block met last, kept for its next slices.
    int longBlock;
    int longBlockState;
    QVector<QTextLayout::FormatRange> longFormats;
};

#endif // SLICEDLAYOUT_H
