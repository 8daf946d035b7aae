// One-line fields, and the item a drop-down list shows, as assistive technologies read them: the
// text at, before and after every offset with every boundary, answered at once, one run of
// attributes over the whole text, each character's box where it shows.
#include "ControlsTestKit.h"
#include "controls/ControlsAccessibility.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

namespace {

QAccessibleInterface* read(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

// Ends the test program, failed, when what it guards does not come back: a text interface that
// spins would otherwise hold the run for ever.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : m_thread([this, what] {
              std::unique_lock lock(m_mutex);
              if (!m_back.wait_for(lock, std::chrono::minutes(2), [this] { return m_done; })) {
                  std::fprintf(stderr, "FAILED: %s never came back\n", what);
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_back.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_back;
    bool m_done = false;
    std::thread m_thread;
};

struct Piece {
    QString text;
    int start = -1, end = -1;
    bool operator==(const Piece&) const = default;
};
void PrintTo(const Piece& p, std::ostream* os) { *os << '"' << p.text.toStdString() << "\" " << p.start << ".." << p.end; }
const Piece kNone{};

enum class Side { Before, At, After };

Piece ask(QAccessibleTextInterface* t, Side side, int offset, QAccessible::TextBoundaryType boundary)
{
    Piece p;
    switch (side) {
    case Side::Before: p.text = t->textBeforeOffset(offset, boundary, &p.start, &p.end); break;
    case Side::At: p.text = t->textAtOffset(offset, boundary, &p.start, &p.end); break;
    case Side::After: p.text = t->textAfterOffset(offset, boundary, &p.start, &p.end); break;
    }
    return p;
}

// A field's text and where its words start: a word runs from its start to the next word's
// start, the spaces and signs after it with it (AT-SPI's WORD_START).
struct FieldCase {
    const char* what;
    QString text;
    QList<int> wordEdges;
};

const FieldCase kFields[] = {
    {"one word", QStringLiteral("209"), {0, 3}},
    {"a date", QStringLiteral("30/12/2025"), {0, 3, 6, 10}},
    {"a list", QStringLiteral("1,2,3"), {0, 5}},
    {"words and spaces", QStringLiteral("Ridotto di 6 numeri"), {0, 8, 11, 13, 19}},
    {"a period", QStringLiteral("1 anno"), {0, 2, 6}},
    {"nothing", QString(), {0}},
};

const QAccessible::TextBoundaryType kBoundaries[] = {QAccessible::CharBoundary,     QAccessible::WordBoundary,
                                                     QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary,
                                                     QAccessible::LineBoundary,     QAccessible::NoBoundary};

// What a reader is to get: the text falls into pieces at a boundary (each character; each word
// with what follows it up to the next; the one sentence; the one line, paragraph or whole). The piece
// at an offset is the one it stands in; at the end of the text there is no character, but the
// last word, sentence or line, which the caret stands after. Before and after: its neighbours.
Piece expected(const FieldCase& f, QAccessible::TextBoundaryType boundary, Side side, int offset)
{
    QList<int> edges{0};
    if (!f.text.isEmpty()) {
        if (boundary == QAccessible::CharBoundary)
            for (int i = 1; i <= f.text.size(); ++i)
                edges << i;
        else if (boundary == QAccessible::WordBoundary)
            edges = f.wordEdges;
        else
            edges << int(f.text.size());
    }
    const int pieces = int(edges.size()) - 1;
    int at = 0;
    while (at < pieces && edges[at + 1] <= offset)
        ++at;
    if (offset == f.text.size() && boundary != QAccessible::CharBoundary)
        at = pieces - 1;
    const int i = at + (side == Side::Before ? -1 : side == Side::After ? 1 : 0);
    if (i < 0 || i >= pieces)
        return kNone;
    return {f.text.mid(edges[i], edges[i + 1] - edges[i]), edges[i], edges[i + 1]};
}

// Where a reader reads a one-line text: a field, or a drop-down list showing an item.
enum class Holder { Field, DropDown };
const Holder kHolders[] = {Holder::Field, Holder::DropDown};
const char* nameOf(Holder h) { return h == Holder::Field ? "a field" : "a drop-down list"; }

// The controls made once their interfaces are known, as at start.
class LineFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        installControlsAccessibility();
        list->setGeometry(0, 40, 200, 24);
    }
    // The field holding `text`, as a reader reads its text.
    QAccessibleTextInterface* holding(const QString& text) { return holding(text, Holder::Field); }
    QAccessibleTextInterface* holding(const QString& text, Holder h)
    {
        if (h == Holder::Field) {
            field->setText(text);
            return read(field)->textInterface();
        }
        list->clear();
        list->addItem(text);
        return read(list)->textInterface();
    }
    QWidget* holder(Holder h) const { return h == Holder::Field ? static_cast<QWidget*>(field) : list; }

    kit::Host host;
    QLineEdit* field = new QLineEdit(host.window.get());
    QComboBox* list = new QComboBox(host.window.get());
};

// Every offset of the field, the end and offsets past it and before it too, with every boundary:
// the answer comes back, and it is the piece there.
TEST_F(LineFields, TheTextAtAnyOffsetComesBackAtOnce)
{
    for (const Holder h : kHolders)
    for (const FieldCase& f : kFields) {
        SCOPED_TRACE(::testing::Message() << nameOf(h) << ", " << f.what);
        QAccessibleTextInterface* t = holding(f.text, h);
        ASSERT_NE(t, nullptr);
        const int length = int(f.text.size());
        ASSERT_EQ(t->characterCount(), length);
        Watchdog guard("asking a field for its text");
        for (const QAccessible::TextBoundaryType boundary : kBoundaries) {
            for (int offset = -3; offset <= length + 2; ++offset) {
                for (const Side side : {Side::Before, Side::At, Side::After}) {
                    SCOPED_TRACE(::testing::Message() << "boundary " << int(boundary) << " offset " << offset << " side " << int(side));
                    const Piece got = ask(t, side, offset, boundary);
                    if (offset == -1) // Qt's names for the end of the text and for the caret
                        EXPECT_EQ(got, ask(t, side, length, boundary));
                    else if (offset == -2)
                        EXPECT_EQ(got, ask(t, side, t->cursorPosition(), boundary));
                    else if (offset < 0 || offset > length)
                        EXPECT_EQ(got, kNone);
                    else
                        EXPECT_EQ(got, expected(f, boundary, side, offset));
                }
            }
        }
    }
}

// What a reader asks for after Home then Ctrl+Right in a field holding a date, read out.
TEST_F(LineFields, TheEndOfADateIsItsYear)
{
    QAccessibleTextInterface* t = holding(QStringLiteral("30/12/2025"));
    ASSERT_NE(t, nullptr);
    Watchdog guard("asking a field for its last word");
    EXPECT_EQ(ask(t, Side::At, 10, QAccessible::WordBoundary), (Piece{QStringLiteral("2025"), 6, 10}));
    EXPECT_EQ(ask(t, Side::Before, 10, QAccessible::WordBoundary), (Piece{QStringLiteral("12/"), 3, 6}));
    EXPECT_EQ(ask(t, Side::At, 4, QAccessible::WordBoundary), (Piece{QStringLiteral("12/"), 3, 6}));
    EXPECT_EQ(ask(t, Side::At, 10, QAccessible::CharBoundary), kNone);
    EXPECT_EQ(ask(t, Side::Before, 10, QAccessible::CharBoundary), (Piece{QStringLiteral("5"), 9, 10}));
    EXPECT_EQ(ask(t, Side::At, 10, QAccessible::LineBoundary), (Piece{QStringLiteral("30/12/2025"), 0, 10}));
    // -2 is Qt's name for the caret.
    field->setCursorPosition(4);
    EXPECT_EQ(ask(t, Side::At, -2, QAccessible::WordBoundary), (Piece{QStringLiteral("12/"), 3, 6}));
}

// Ctrl+Right moves the caret to the next word's start, over the spaces; a reader then reads the
// word at the caret, which starts there: each word is heard, up to the last.
TEST_F(LineFields, CtrlRightIsHeardWordByWord)
{
    QAccessibleTextInterface* t = holding(QStringLiteral("Ridotto di 6 numeri"));
    ASSERT_NE(t, nullptr);
    field->setCursorPosition(0);
    QStringList heard{ask(t, Side::At, 0, QAccessible::WordBoundary).text};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(field, Qt::Key_Right, Qt::ControlModifier);
        const Piece word = ask(t, Side::At, field->cursorPosition(), QAccessible::WordBoundary);
        EXPECT_EQ(word.start, field->cursorPosition());
        heard << word.text;
    }
    EXPECT_EQ(heard, (QStringList{QStringLiteral("Ridotto "), QStringLiteral("di "), QStringLiteral("6 "), QStringLiteral("numeri")}));
}

// A reader splits what it says by the runs of attributes: each offset's run is the whole text.
TEST_F(LineFields, OneRunOfAttributesCoversTheWholeText)
{
    for (const Holder h : kHolders)
    for (const FieldCase& f : kFields) {
        SCOPED_TRACE(::testing::Message() << nameOf(h) << ", " << f.what);
        QAccessibleTextInterface* t = holding(f.text, h);
        ASSERT_NE(t, nullptr);
        for (int offset = 0; offset <= f.text.size(); ++offset) {
            SCOPED_TRACE(offset);
            int start = -7, end = -7;
            EXPECT_EQ(t->attributes(offset, &start, &end), QString());
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, f.text.size());
        }
    }
}

// Each character has its box where it shows, one after the other on the control's line, and the
// point at a box's centre is that character; there is none past the text or before it.
TEST_F(LineFields, EachCharacterHasItsBoxWhereItShows)
{
    field->show();
    list->show();
    for (const Holder h : kHolders) {
        SCOPED_TRACE(nameOf(h));
        const QString text = QStringLiteral("1 anno");
        QAccessibleTextInterface* t = holding(text, h);
        ASSERT_NE(t, nullptr);
        QWidget* w = holder(h);
        const QRect control(w->mapToGlobal(QPoint(0, 0)), w->size());
        QRect previous;
        for (int offset = 0; offset < text.size(); ++offset) {
            SCOPED_TRACE(offset);
            const QRect box = t->characterRect(offset);
            EXPECT_TRUE(control.contains(box)) << "the box lies outside the control";
            EXPECT_EQ(box.isEmpty(), false);
            if (offset > 0) {
                EXPECT_NEAR(box.left(), previous.right() + 1, 1) << "the boxes follow each other";
                EXPECT_EQ(box.top(), previous.top());
            }
            EXPECT_EQ(t->offsetAtPoint(box.center()), offset);
            previous = box;
        }
        for (const int offset : {-1, int(text.size()), INT_MAX, INT_MIN})
            EXPECT_TRUE(t->characterRect(offset).isEmpty()) << offset;
    }
}

// A range that ends inside the text is read, selected, replaced and deleted as it stands, the
// rest of the text as it was; a range past either end is cut at the end, whatever the numbers.
TEST_F(LineFields, ARangeIsReadSelectedAndEditedAsItStands)
{
    QAccessibleInterface* a = read(field);
    QAccessibleTextInterface* t = holding(QStringLiteral("30/12/2025"));
    ASSERT_NE(t, nullptr);
    QAccessibleEditableTextInterface* edit = a->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(t->text(3, 5), QStringLiteral("12"));
    EXPECT_EQ(t->text(-5, 2), QStringLiteral("30"));
    EXPECT_EQ(t->text(8, INT_MAX), QStringLiteral("25"));
    EXPECT_EQ(t->text(INT_MIN, INT_MAX), QStringLiteral("30/12/2025"));
    EXPECT_EQ(t->text(5, 3), QString());

    t->setSelection(0, 3, 5);
    EXPECT_EQ(field->selectedText(), QStringLiteral("12"));
    int start = -1, end = -1;
    t->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(3, 5));
    t->setSelection(0, 8, INT_MAX);
    EXPECT_EQ(field->selectedText(), QStringLiteral("25"));

    edit->deleteText(2, 3);
    EXPECT_EQ(field->text(), QStringLiteral("3012/2025"));
    edit->replaceText(2, 4, QStringLiteral("-"));
    EXPECT_EQ(field->text(), QStringLiteral("30-/2025"));
    edit->insertText(3, QStringLiteral("01"));
    EXPECT_EQ(field->text(), QStringLiteral("30-01/2025"));
    edit->deleteText(INT_MIN, 3);
    EXPECT_EQ(field->text(), QStringLiteral("01/2025"));
    edit->insertText(INT_MAX, QStringLiteral("!"));
    EXPECT_EQ(field->text(), QStringLiteral("01/2025!"));
    edit->deleteText(6, INT_MAX);
    EXPECT_EQ(field->text(), QStringLiteral("01/202"));
}

// Read as Qt reads a field: an editable text named by the label beside it, its text its value,
// its caret, selection and text changed by a reader.
TEST_F(LineFields, IsAnEditableTextNamedByItsLabel)
{
    field->setAccessibleName(QStringLiteral("Dal"));
    field->setText(QStringLiteral("30/12/2025"));
    QAccessibleInterface* a = read(field);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Dal"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("30/12/2025"));
    EXPECT_TRUE(a->state().editable);
    EXPECT_TRUE(a->state().focusable);
    EXPECT_FALSE(a->state().passwordEdit);

    QAccessibleTextInterface* t = a->textInterface();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(0, 2), QStringLiteral("30"));
    // Each character where it shows, one after the other; none past the end.
    field->show();
    const QRect first = t->characterRect(0), fourth = t->characterRect(3);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_LT(first.right(), fourth.left());
    EXPECT_TRUE(t->characterRect(10).isEmpty());
    EXPECT_EQ(t->offsetAtPoint(QPoint(fourth.left() + 1, fourth.center().y())), 3);
    t->setCursorPosition(3);
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_EQ(t->cursorPosition(), 3);
    t->setSelection(0, 6, 10);
    EXPECT_EQ(field->selectedText(), QStringLiteral("2025"));
    int start = -1, end = -1;
    ASSERT_EQ(t->selectionCount(), 1);
    t->selection(0, &start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 10);
    EXPECT_TRUE(a->state().selected);
    t->removeSelection(0);
    EXPECT_FALSE(field->hasSelectedText());

    QAccessibleEditableTextInterface* edit = a->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    edit->replaceText(6, 10, QStringLiteral("2024"));
    EXPECT_EQ(field->text(), QStringLiteral("30/12/2024"));
    edit->deleteText(5, 10);
    edit->insertText(0, QStringLiteral("0"));
    EXPECT_EQ(field->text(), QStringLiteral("030/12"));

    field->setReadOnly(true);
    EXPECT_TRUE(a->state().readOnly);
    EXPECT_FALSE(a->state().editable);

    // The field typed in of a drop-down list is read so too.
    auto* list = new QComboBox(host.window.get());
    list->setEditable(true);
    list->lineEdit()->setText(QStringLiteral("22"));
    QAccessibleTextInterface* typed = read(list->lineEdit())->textInterface();
    ASSERT_NE(typed, nullptr);
    start = end = -1;
    typed->attributes(1, &start, &end);
    EXPECT_EQ(end, 2);
}

// A tooltip is a field's description, unless it shows the field's text again (a list cut at the
// field's edge, whole on lines in its tooltip): then the value is read once.
TEST_F(LineFields, ATooltipRepeatingTheTextIsNoDescription)
{
    field->setText(QStringLiteral("1,2,3"));
    const struct {
        QString tip, description;
    } cases[] = {{QStringLiteral("1,2,\n3"), QString()}, {QStringLiteral("1,2,3"), QString()},
                 {QStringLiteral("Numeri separati da virgola"), QStringLiteral("Numeri separati da virgola")}};
    for (const auto& c : cases) {
        field->setToolTip(c.tip);
        EXPECT_EQ(read(field)->text(QAccessible::Description), c.description) << c.tip.toStdString();
    }
}

// A password field tells how long its text is, never the text.
TEST_F(LineFields, APasswordIsNotRead)
{
    field->setText(QStringLiteral("30/12/2025"));
    field->setEchoMode(QLineEdit::Password);
    QAccessibleInterface* a = read(field);
    EXPECT_TRUE(a->state().passwordEdit);
    EXPECT_EQ(a->text(QAccessible::Value), QString(10, u'*'));
    QAccessibleTextInterface* t = a->textInterface();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(0, 10), QString());
    for (const QAccessible::TextBoundaryType boundary : kBoundaries)
        for (int offset = -1; offset <= 10; ++offset)
            for (const Side side : {Side::Before, Side::At, Side::After})
                EXPECT_EQ(ask(t, side, offset, boundary), kNone) << int(boundary) << " at " << offset;
}

// A field the keyboard cannot edit (read-only, disabled) takes no edit of any kind: setText writes
// a read-only field, which its interface must not call then.
TEST_F(LineFields, AFieldTheKeyboardCannotEditTakesNoEdit)
{
    QLineEdit legend(QStringLiteral("6,12,25"));
    QAccessibleInterface* a = read(&legend);
    QAccessibleEditableTextInterface* edit = a->editableTextInterface();
    ASSERT_TRUE(edit);
    for (const bool disabled : {false, true}) {
        legend.setReadOnly(!disabled);
        legend.setEnabled(!disabled);
        edit->insertText(-1, QStringLiteral("X"));
        edit->deleteText(0, 2);
        edit->replaceText(0, -1, QStringLiteral("X"));
        a->setText(QAccessible::Value, QStringLiteral("X"));
        EXPECT_EQ(legend.text(), QStringLiteral("6,12,25")) << (disabled ? "a disabled field" : "a read-only field");
    }
    legend.setEnabled(true);
    edit->insertText(-1, QStringLiteral("X"));
    EXPECT_EQ(legend.text(), QStringLiteral("X6,12,25"));
}

} // namespace
