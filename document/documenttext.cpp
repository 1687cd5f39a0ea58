/*
 * Rebuilds an element's text from the shared, unindented root text: two binary searches over the
 * sorted indents pick those inside the span, and each gets spaces for its depth relative to the
 * element. The result never passes MaximumLength.
 */
#include "documenttext.h"

#include <algorithm>

DocumentText::DocumentText(const QByteArray &text, const QVector<Indent> &indents)
    : saved(text), indents(indents)
{
}

QByteArray DocumentText::text(int offset, int length, int level) const
{
    const int end = offset + length;
    const auto before = [](const Indent &indent, int position) { return indent.position < position; };
    const auto first = std::lower_bound(indents.cbegin(), indents.cend(), offset, before);
    // An indent at exactly the span's end belongs to what follows, so it is left out.
    const auto last = std::lower_bound(first, indents.cend(), end, before);

    // Saved alone, the element stands at the writer's first level.
    const int shift = level - 1;
    qint64 size = length;
    for (auto it = first; it != last; ++it)
        size += qint64(IndentStep) * (it->level - shift);
    QByteArray out;
    out.reserve(int(qMin<qint64>(size, MaximumLength)));
    int from = offset;
    for (auto it = first; it != last; ++it) {
        // For example, an element at level 3 gives shift 2, so an indent at level 4 inside it gets
        // 4 × (4 − 2) = 8 spaces.
        const int spaces = IndentStep * (it->level - shift);
        if (out.size() + qint64(it->position - from) + spaces > MaximumLength)
            break;
        out.append(saved.constData() + from, it->position - from);
        out.append(spaces, ' ');
        from = it->position;
    }
    // After an early stop, the rest is cut to the room left below MaximumLength.
    out.append(saved.constData() + from, int(qMin<qint64>(end - from, MaximumLength - out.size())));
    return out;
}
