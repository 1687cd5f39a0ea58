#include "slicedlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextFrameFormat>

#include <climits>

namespace {

// A slice of 8,192 short lines or 262,144 characters is about a hundred
// pages and a few megabytes; at 1200 dpi it stays below 2 million device
// units, far inside the layout's range.
const int SliceBlocks = 8192;
const int SliceCharacters = 262144;
// A block this long is coloured once for all the slices it runs through.
const int LongBlock = 100000;

// The part of a block's formats that falls in from..to, moved to start at 0.
QVector<QTextLayout::FormatRange> formatsIn(const QVector<QTextLayout::FormatRange> &formats,
                                            int from, int to)
{
    QVector<QTextLayout::FormatRange> part;
    for (const QTextLayout::FormatRange &range : formats) {
        const int start = qMax(range.start, from);
        const int end = qMin(range.start + range.length, to);
        if (end > start)
            part.append({start - from, end - start, range.format});
    }
    return part;
}

// The page a line is on, counted from 0: a line never crosses a page's
// bottom, the layout moves it to the next page instead.
int pageOfLine(const QTextBlock &block, int line, qreal step)
{
    const QTextLayout *layout = block.layout();
    qreal middle = layout->position().y();
    if (line >= 0 && line < layout->lineCount()) {
        const QTextLine textLine = layout->lineAt(line);
        middle += textLine.y() + textLine.height() / 2;
    }
    return int(middle / step);
}

} // namespace

SlicedLayout::SlicedLayout(const QTextDocument *source, QPaintDevice *device, const QSizeF &pageSize,
                           QSyntaxHighlighter *highlighter)
    : source(source)
    , device(device)
    , pageSize(pageSize)
    , highlighter(highlighter)
    , maxBlocks(SliceBlocks)
    , maxCharacters(SliceCharacters)
    , totalPages(-1)
    , current(nullptr)
    , currentIndex(-1)
    , cut(false)
    , longBlock(-1)
    , longBlockState(-1)
{
    starts.append({0, 0, -1, 1, 0});
    lines.setUndoRedoEnabled(false);
    // Without a layout the document never reports its changes: the
    // highlighter colours only when told to.
    if (highlighter) {
        highlighted = highlighter->document();
        highlighter->setDocument(&lines);
    }
}

// The highlighter goes back first, from an empty document: it clears the
// formats of the one it leaves.
SlicedLayout::~SlicedLayout()
{
    if (highlighter)
        highlighter->setDocument(highlighted);
    delete current;
}

void SlicedLayout::setSliceLimits(int blocks, int characters)
{
    maxBlocks = qMax(1, blocks);
    maxCharacters = qMax(1, characters);
}

bool SlicedLayout::hasPage(int page)
{
    while (totalPages < 0 && starts.last().firstPage <= page)
        layOutSlice(starts.size() - 1);
    return page >= 1 && (totalPages < 0 || page <= totalPages);
}

int SlicedLayout::pageCount()
{
    hasPage(INT_MAX);
    return totalPages;
}

QTextDocument *SlicedLayout::slice(int page, int *pageInSlice)
{
    if (!hasPage(page))
        return nullptr;
    int index = starts.size() - 1;
    while (starts.at(index).firstPage > page)
        --index;
    layOutSlice(index);
    *pageInSlice = page - starts.at(index).firstPage + 1;
    return current;
}

qreal SlicedLayout::layoutPageHeight(const QTextDocument *document)
{
    // As QFixed::fromReal makes it: cut to 1/64, not rounded.
    return int(document->pageSize().height() * 64) / 64.0;
}

void SlicedLayout::drawPage(QPainter *painter, const QTextDocument *slice, int page, const QPointF &offset)
{
    const qreal step = layoutPageHeight(slice);
    const int index = page - 1;
    const QPointF origin = offset - QPointF(0, index * step);
    // The first block that reaches down to the page.
    int low = 0;
    int high = slice->blockCount() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTextBlock block = slice->findBlockByNumber(middle);
        if (pageOfLine(block, block.layout()->lineCount() - 1, step) < index)
            low = middle + 1;
        else
            high = middle;
    }
    // The pen that the layout gives a block's text.
    painter->setPen(QAbstractTextDocumentLayout::PaintContext().palette.color(QPalette::Text));
    for (QTextBlock block = slice->findBlockByNumber(low); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!block.isVisible())
            continue;
        for (int line = 0; line < layout->lineCount(); ++line) {
            const int linePage = pageOfLine(block, line, step);
            if (linePage > index)
                return;
            if (linePage == index)
                layout->lineAt(line).draw(painter, origin + layout->position());
        }
    }
}

// Lays out the slice that begins at the start of this index. The first time,
// it also finds where the next slice begins, or the number of pages.
void SlicedLayout::layOutSlice(int index)
{
    if (current && currentIndex == index)
        return;
    delete current;
    current = nullptr;
    currentIndex = index;

    const Start start = starts.at(index);
    for (int scale = qMax(1, start.scale);; scale *= 2) {
        QVector<int> states;
        buildSlice(start, int(qMin<qint64>(qint64(maxBlocks) * scale, INT_MAX / 4)),
                   int(qMin<qint64>(qint64(maxCharacters) * scale, INT_MAX / 4)), &states);
        const int pages = current->pageCount();

        const bool last = !cut && !source->findBlockByNumber(start.block + runs.size()).isValid();
        if (last)
            totalPages = start.firstPage + pages - 1;
        if (last || index + 1 < starts.size() || findNextStart(index, states)) {
            starts[index].scale = scale;
            return;
        }
        // Not a single whole page: a larger slice.
        delete current;
        current = nullptr;
    }
}

// A copy of the source from the start, block by block with their formats,
// up to the limits; a block longer than what is left of them is cut.
void SlicedLayout::buildSlice(const Start &start, int blocks, int characters, QVector<int> *states)
{
    current = new QTextDocument;
    current->setUndoRedoEnabled(false);
    current->setDefaultFont(source->defaultFont());
    current->setDefaultTextOption(source->defaultTextOption());
    current->setIndentWidth(source->indentWidth());
    // The white border is the printer's page margin, not the document's.
    QTextFrameFormat frameFormat = source->rootFrame()->frameFormat();
    frameFormat.setMargin(0);
    current->rootFrame()->setFrameFormat(frameFormat);
    current->setUseDesignMetrics(true);
    current->documentLayout()->setPaintDevice(device);
    current->setPageSize(pageSize);

    // The text comes in one edit, which the layout takes in one go. A whole
    // new document would be laid out in steps instead, and where the
    // toolkit resumes a step it can leave a line across the bottom of a
    // page, drawn on both.
    runs.clear();
    cut = false;
    int used = 0;
    QTextCursor cursor(current);
    cursor.beginEditBlock();
    for (QTextBlock block = source->findBlockByNumber(start.block); block.isValid(); block = block.next()) {
        const bool first = runs.isEmpty();
        if (!first && (runs.size() >= blocks || used >= characters))
            break;
        const int length = block.length() - 1;
        const int from = first ? start.offset : 0;
        int to = length;
        if (to - from > characters - used) {
            // A block that fits in a slice of its own begins the next one.
            if (!first && length <= characters)
                break;
            to = from + characters - used;
            if (to - from > 1 && source->characterAt(block.position() + to - 1).isHighSurrogate())
                --to;
            cut = true;
        }

        QTextBlockFormat blockFormat = block.blockFormat();
        if (from > 0)
            blockFormat.setTextIndent(0);
        if (first && start.firstPage > 1) {
            // The slice begins at the top of a page already.
            blockFormat.setPageBreakPolicy(blockFormat.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        }
        if (first) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(block.charFormat());
        } else {
            cursor.insertBlock(blockFormat, block.charFormat());
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int begin = fragment.position() - block.position();
            const int end = begin + fragment.length();
            if (end <= from)
                continue;
            if (begin >= to)
                break;
            const int a = qMax(begin, from);
            const int b = qMin(end, to);
            cursor.insertText(fragment.text().mid(a - begin, b - a), fragment.charFormat());
        }

        runs.append({from, to});
        used += to - from;
        if (cut)
            break;
    }
    // Coloured before the edit ends: each change of colours would lay the
    // block out again.
    colourSlice(start, states);
    cursor.endEditBlock();
}

// Gives each block of the slice the colours of its whole source block, as
// the highlighter would give them in the whole document, and notes the
// block state that each source block ends with.
void SlicedLayout::colourSlice(const Start &start, QVector<int> *states)
{
    if (!highlighter)
        return;
    QTextBlock block = source->findBlockByNumber(start.block);
    QTextBlock sliceBlock = current->firstBlock();
    int stateAbove = start.stateAbove;
    int i = 0;
    while (i < runs.size()) {
        QVector<QVector<QTextLayout::FormatRange>> formats;
        QVector<int> ends;
        int count = 0;
        if (block.length() > LongBlock) {
            if (longBlock != block.blockNumber()) {
                colourBlocks(block, 1, stateAbove, &formats, &ends);
                longBlock = block.blockNumber();
                longFormats = formats.first();
                longBlockState = ends.first();
            }
            formats = {longFormats};
            ends = {longBlockState};
            count = 1;
        } else {
            QTextBlock b = block;
            while (i + count < runs.size() && b.length() <= LongBlock) {
                ++count;
                b = b.next();
            }
            colourBlocks(block, count, stateAbove, &formats, &ends);
        }
        for (int k = 0; k < count; ++k, ++i) {
            const Run run = runs.at(i);
            if (run.from == 0 && run.to == block.length() - 1)
                sliceBlock.layout()->setFormats(formats.at(k));
            else
                sliceBlock.layout()->setFormats(formatsIn(formats.at(k), run.from, run.to));
            states->append(ends.at(k));
            block = block.next();
            sliceBlock = sliceBlock.next();
        }
        stateAbove = states->last();
    }
}

// Runs the highlighter over count source blocks from first, after the state
// of the line above them.
void SlicedLayout::colourBlocks(const QTextBlock &first, int count, int stateAbove,
                                QVector<QVector<QTextLayout::FormatRange>> *formats, QVector<int> *states)
{
    QString text;
    QTextBlock block = first;
    for (int i = 0; i < count; ++i) {
        text += QLatin1Char('\n');
        text += block.text();
        block = block.next();
    }
    lines.setPlainText(text);
    text.clear();
    // The highlighter sets no state for an empty line that follows no
    // comment or tag: the first line keeps the one it is given.
    lines.firstBlock().setUserState(stateAbove);
    highlighter->rehighlight();
    for (QTextBlock line = lines.firstBlock().next(); line.isValid(); line = line.next()) {
        formats->append(line.layout()->formats());
        states->append(line.userState());
    }
    lines.clear();
}

// The next slice begins with the first line of the last page whose lines
// are as in the whole layout: the last page of the slice, or where the cut
// block ends, the page of its last but one line (the line before a cut
// breaks where the text after the cut would let it).
bool SlicedLayout::findNextStart(int index, const QVector<int> &states)
{
    const qreal step = layoutPageHeight(current);
    const QTextBlock lastBlock = current->lastBlock();
    const int lastLine = lastBlock.layout()->lineCount() - 1;
    const int boundary = pageOfLine(lastBlock, cut ? qMax(0, lastLine - 1) : lastLine, step);

    // The earliest line on that page.
    int startBlock = -1;
    int offset = 0;
    int i = runs.size() - 1;
    for (QTextBlock block = lastBlock; block.isValid(); block = block.previous(), --i) {
        const QTextLayout *layout = block.layout();
        int line = layout->lineCount() - 1;
        while (line >= 0 && pageOfLine(block, line, step) >= boundary)
            --line;
        if (line + 1 < layout->lineCount()) {
            startBlock = i;
            offset = runs.at(i).from + layout->lineAt(line + 1).textStart();
        }
        if (line >= 0)
            break;
    }
    const Start start = starts.at(index);
    if (boundary == 0 || startBlock < 0 || (startBlock == 0 && offset <= start.offset))
        return false;

    int stateAbove = -1;
    if (highlighter)
        stateAbove = startBlock > 0 ? states.at(startBlock - 1) : start.stateAbove;
    starts.append({start.block + startBlock, offset, stateAbove, start.firstPage + boundary, 0});
    return true;
}
