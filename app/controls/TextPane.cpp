#include "TextPane.h"
#include "ui/access/FocusRules.h"
#include "ui/desktop/KeyCodes.h"

#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
// Qt reads the first format without asking whether there is one.
bool holdsData(const QMimeData* source) { return source && !source->formats().isEmpty(); }
} // namespace

TextPane::TextPane(QWidget* parent) : QPlainTextEdit(parent), m_caretWidth(cursorWidth()) { setTabChangesFocus(true); }

bool TextPane::canInsertFromMimeData(const QMimeData* source) const
{
    return holdsData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TextPane::insertFromMimeData(const QMimeData* source)
{
    if (holdsData(source))
        QPlainTextEdit::insertFromMimeData(source);
}

void TextPane::keyPressEvent(QKeyEvent* e)
{
    // Tab alone moved the focus before reaching here; Ctrl+Tab does the same.
    if (const std::optional<bool> ahead = ui::focusMoveOf(e)) {
        focusNextPrevChild(*ahead);
        return;
    }
    showCaret();
    QPlainTextEdit::keyPressEvent(e);
}

void TextPane::focusInEvent(QFocusEvent* e)
{
    showCaret();
    QPlainTextEdit::focusInEvent(e);
}

void TextPane::mousePressEvent(QMouseEvent* e)
{
    showCaret();
    QPlainTextEdit::mousePressEvent(e);
}

void TextPane::paintEvent(QPaintEvent* e)
{
    QPlainTextEdit::paintEvent(e);
    if (!ui::focusMarkShows(this))
        return;
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.rect = viewport()->rect();
    o.backgroundColor = o.palette.color(QPalette::Base);
    QPainter p(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}

void TextPane::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    // The ring's sides along the edges would move in with the lines scrolled.
    if (ui::focusMarkShows(this))
        viewport()->update();
}

void TextPane::showCaret()
{
    const int width = isReadOnly() && !ui::focusMarkShows(this) ? 0 : m_caretWidth;
    if (cursorWidth() != width)
        setCursorWidth(width);
}

void TextPane::changeEvent(QEvent* e)
{
    QPlainTextEdit::changeEvent(e);
    // Made read-only, a plain text box keeps only the mouse's selection.
    if (e->type() == QEvent::ReadOnlyChange && isReadOnly())
        setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
    if (e->type() == QEvent::ReadOnlyChange)
        showCaret();
}
