#include "TextPane.h"

#include <QMimeData>

namespace {
// Qt reads the first format without asking whether there is one.
bool holdsData(const QMimeData* source) { return source && !source->formats().isEmpty(); }
} // namespace

bool TextPane::canInsertFromMimeData(const QMimeData* source) const
{
    return holdsData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TextPane::insertFromMimeData(const QMimeData* source)
{
    if (holdsData(source))
        QPlainTextEdit::insertFromMimeData(source);
}
