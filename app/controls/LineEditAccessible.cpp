#include "LineEditAccessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <algorithm>

namespace {

// Where the pieces of `text` at `boundary` start and end, in order: 0, every place in between
// where a character, a word (or what stands between two words) or a sentence starts or ends, and
// the length. A field is one line and one paragraph, read whole where no boundary is asked. An
// empty text has no piece.
QList<int> edgesOf(const QString& text, QAccessible::TextBoundaryType boundary)
{
    QList<int> edges{0};
    if (text.isEmpty())
        return edges;
    QTextBoundaryFinder::BoundaryType type = QTextBoundaryFinder::Grapheme;
    switch (boundary) {
    case QAccessible::CharBoundary: type = QTextBoundaryFinder::Grapheme; break;
    case QAccessible::WordBoundary: type = QTextBoundaryFinder::Word; break;
    case QAccessible::SentenceBoundary: type = QTextBoundaryFinder::Sentence; break;
    default: edges << int(text.size()); return edges;
    }
    QTextBoundaryFinder finder(type, text);
    // The finder answers -1 past the last boundary: the walk ends there or at the length.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
        if (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))
            edges << int(at);
    edges << int(text.size());
    return edges;
}

// What stands between two edges; none where there is no such piece.
QString piece(const QString& text, const QList<int>& edges, qsizetype i, int* start, int* end)
{
    if (i < 0 || i + 1 >= edges.size()) {
        *start = *end = -1;
        return {};
    }
    *start = edges[i];
    *end = edges[i + 1];
    return text.mid(*start, *end - *start);
}

// The piece at `offset` (0 to the length), the one that starts at the last edge at or before it:
// at the end of the text none of the characters, but the last word, sentence or line, which the
// caret stands after.
qsizetype pieceAt(const QList<int>& edges, int offset, QAccessible::TextBoundaryType boundary)
{
    const qsizetype i = std::upper_bound(edges.cbegin(), edges.cend(), offset) - edges.cbegin() - 1;
    return boundary == QAccessible::CharBoundary ? i : std::min(i, edges.size() - 2);
}

class LineEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* e) : QAccessibleWidget(e, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        QString s;
        if (t == QAccessible::Value && field()->echoMode() == QLineEdit::Normal)
            s = field()->text();
        else if (t == QAccessible::Value && field()->echoMode() != QLineEdit::NoEcho)
            s = QString(field()->text().size(), u'*');
        if (s.isEmpty())
            s = QAccessibleWidget::text(t);
        if (s.isEmpty() && t == QAccessible::Description)
            s = field()->placeholderText();
        return s;
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::setText(t, text);
        QString typed = text;
        int at = 0;
        if (field()->validator() && field()->validator()->validate(typed, at) != QValidator::Acceptable)
            return;
        field()->setText(typed);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !field()->isReadOnly();
        s.readOnly = field()->isReadOnly();
        s.passwordEdit = field()->echoMode() != QLineEdit::Normal;
        s.selectable = true;
        s.selected = field()->hasSelectedText();
        s.hasPopup = field()->contextMenuPolicy() != Qt::NoContextMenu && field()->contextMenuPolicy() != Qt::PreventContextMenu;
        return s;
    }

    // QAccessibleTextInterface. A password field gives none of its text.
    QString text(int start, int end) const override
    {
        return start > end ? QString() : shownText().mid(start, end - start);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return pieceNear(offset, boundary, 0, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return pieceNear(offset, boundary, -1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return pieceNear(offset, boundary, 1, start, end);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0)
            return;
        *start = field()->selectionStart();
        *end = *start + int(field()->selectedText().size());
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            field()->setSelection(start, end - start);
    }
    QRect characterRect(int offset) const override
    {
        const QString ch = text(offset, offset + 1);
        const QFontMetrics fm(field()->font());
        const int width = ch.isEmpty() ? 0 : fm.horizontalAdvance(ch);
        if (width == 0)
            return {};
        // Measured from the caret, which the field places itself (margins, alignment, scrolling):
        // the rectangle it gives for it stands around it.
        const QString all = field()->text();
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = qRound(QRectF(caret).center().x()) + fm.horizontalAdvance(all.left(offset))
                    - fm.horizontalAdvance(all.left(field()->cursorPosition()));
        return QRect(field()->mapToGlobal(QPoint(x, caret.y())), QSize(width, caret.height()));
    }
    int offsetAtPoint(const QPoint& point) const override { return field()->cursorPositionAt(field()->mapFromGlobal(point)); }
    void scrollToSubstring(int start, int end) override
    {
        field()->setCursorPosition(end);
        field()->setCursorPosition(start);
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { field()->setText(field()->text().remove(start, end - start)); }
    void insertText(int offset, const QString& text) override { field()->setText(field()->text().insert(offset, text)); }
    void replaceText(int start, int end, const QString& text) override
    {
        field()->setText(field()->text().replace(start, end - start, text));
    }

private:
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }
    // The text a screen reader may read: none of a password field.
    QString shownText() const { return field()->echoMode() == QLineEdit::Normal ? field()->text() : QString(); }
    // The piece at `offset` (step 0), the one before it (-1) or the one after it (1).
    QString pieceNear(int offset, QAccessible::TextBoundaryType boundary, int step, int* start, int* end) const
    {
        const QString all = shownText();
        offset = placeOf(offset, all);
        if (offset < 0)
            return piece(all, {}, -1, start, end);
        const QList<int> edges = edgesOf(all, boundary);
        return piece(all, edges, pieceAt(edges, offset, boundary) + step, start, end);
    }
    // An offset within the text: -1 is its end, -2 the caret, as Qt numbers them; -1 where there
    // is no such place (an offset past the end or before the start, any offset in a password field).
    int placeOf(int offset, const QString& all) const
    {
        if (field()->echoMode() != QLineEdit::Normal)
            return -1;
        if (offset == -2)
            offset = cursorPosition();
        else if (offset == -1)
            offset = int(all.size());
        return offset >= 0 && offset <= all.size() ? offset : -1;
    }
};

} // namespace

QAccessibleInterface* LineEditAccessibleFactory(const QString& classname, QObject* object)
{
    // A spin box's field is read through its spin box, as Qt does.
    if (classname != QLatin1String("QLineEdit") || !object || !object->isWidgetType()
        || object->objectName() == QLatin1String("qt_spinbox_lineedit"))
        return nullptr;
    return new LineEditAccessible(static_cast<QLineEdit*>(object));
}
