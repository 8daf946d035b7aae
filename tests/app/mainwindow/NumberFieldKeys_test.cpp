// The number fields of every window refuse typed letters but let every editing key through:
// Delete, the arrows, Home and End, with Shift to select, and Ctrl+A; Tab and Shift+Tab move
// the focus on and back.
#include "WindowTestSupport.h"
#include "controls/ctlGridNum.h"
#include "forms/FormFactory.h"
#include "ui/widgets/GridView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <string>

using namespace windowtest;

namespace {

// A key press and release with the text the X11 platform gives the key: DEL for Delete, the
// control character for Ctrl+A, nothing for the moves.
void press(QWidget* field, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(field, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(field, &up);
}
void typeLetter(QWidget* field) { press(field, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }
void typeDigit(QWidget* field) { press(field, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")); }
void deleteKey(QWidget* field) { press(field, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f))); }
void selectAll(QWidget* field) { press(field, Qt::Key_A, Qt::ControlModifier, QString(QChar(1))); }

// What a field shows: its text, the cursor and the selection, for one- and many-line fields.
struct Seen {
    QString text;
    int cursor = -1;
    QString selected;
};
Seen seen(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return {line->text(), line->cursorPosition(), line->selectedText()};
    auto* box = qobject_cast<QPlainTextEdit*>(field);
    const QTextCursor c = box->textCursor();
    return {box->toPlainText(), c.position(), c.selectedText()};
}
void setText(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(field)->setPlainText(text);
}

class NumberFieldKeys : public WindowTest {
protected:
    void TearDown() override
    {
        for (QWidget* w : mFunctions::loadedForms())
            if (w != main.data())
                w->close();
        waitFor([] {
            flushDeletes();
            return mFunctions::loadedForms().isEmpty();
        });
        WindowTest::TearDown();
    }
};

} // namespace

TEST_F(NumberFieldKeys, EditingKeysPassEveryNumberFilter)
{
    const struct {
        const char* window;
        const char* tag;
        std::vector<const char*> fields;
    } windows[] = {
        {"fMaster", "Storico", {"txtNumeri", "ctlGridNum"}},
        {"fSistemi", "Sistemi", {"txtNumeri", "txtQtaNums", "txtNGiocate", "txtNColonne", "txtGaranzia", "txtCombiRes"}},
        {"frmAmbiTerni", "AmbiTerni",
         {"txtDistAttuale1", "txtDistAttuale2", "txtDistMin1", "txtDistMin2", "txtDistMax1", "txtDistMax2", "txtDistAvg1",
          "txtDistAvg2", "txtDistPrev1", "txtDistPrev2"}},
        {"fMarkov", "markovchain", {"txtNum", "txtSeed", "txtPrecisione", "txtJumpColCombi", "txtNumTrainingSet"}},
        {"fAI2", "Intelligenza Artificiale", {"txtNumTrainingSet", "txtSortiti", "txtMaxEpoch", "txtLearningRate", "txtMaxError"}},
    };
    for (const auto& w : windows) {
        QWidget* window = FormFactory::openForm(QString::fromLatin1(w.window), QString::fromLatin1(w.tag));
        ASSERT_TRUE(window) << w.window;
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        for (const char* name : w.fields) {
            const std::string why = std::string(w.window) + "." + name;
            QWidget* field = part<QWidget>(window, name);
            if (auto* grid = qobject_cast<ctlGridNum*>(field)) {
                // The draw grid's cell editor, open on a number cell.
                grid->setEditMode(true);
                grid->grid()->setCellSelected(2, 3);
                ASSERT_TRUE(grid->grid()->startEdit(2, 3)) << why;
                field = grid->editor();
            }
            // A field whose row is off still filters its keys; the keys reach it only when on.
            for (QWidget* p = field; p && p != window; p = p->parentWidget())
                p->setEnabled(true);
            field->setFocus();
            setText(field, QStringLiteral("12")); // two digits: the draw grid's cells hold no more

            // The filter is there: a letter is refused.
            typeLetter(field);
            EXPECT_EQ(seen(field).text, QStringLiteral("12")) << why;
            // The editing keys, and a digit typed among them.
            press(field, Qt::Key_Home);
            EXPECT_EQ(seen(field).cursor, 0) << why << ": Home";
            deleteKey(field);
            EXPECT_EQ(seen(field).text, QStringLiteral("2")) << why << ": Delete";
            typeDigit(field);
            EXPECT_EQ(seen(field).text, QStringLiteral("72")) << why;
            press(field, Qt::Key_End);
            EXPECT_EQ(seen(field).cursor, 2) << why << ": End";
            press(field, Qt::Key_Left);
            EXPECT_EQ(seen(field).cursor, 1) << why << ": Left";
            press(field, Qt::Key_Right);
            EXPECT_EQ(seen(field).cursor, 2) << why << ": Right";
            press(field, Qt::Key_Home, Qt::ShiftModifier);
            EXPECT_EQ(seen(field).selected, QStringLiteral("72")) << why << ": Shift+Home";
            press(field, Qt::Key_End);
            press(field, Qt::Key_Left, Qt::ShiftModifier);
            EXPECT_EQ(seen(field).selected, QStringLiteral("2")) << why << ": Shift+Left";
            press(field, Qt::Key_Home);
            selectAll(field);
            EXPECT_EQ(seen(field).selected, QStringLiteral("72")) << why << ": Ctrl+A";
            deleteKey(field);
            EXPECT_EQ(seen(field).text, QString()) << why << ": Delete over the selection";

            // Tab moves the focus on and Shift+Tab brings it back; neither is typed. The draw
            // grid's cells keep Tab for the next cell. A field another choice hides is shown.
            if (qobject_cast<ctlGridNum*>(part<QWidget>(window, name)))
                continue;
            for (QWidget* p = field; p && p != window; p = p->parentWidget())
                p->show();
            field->setFocus();
            setText(field, QStringLiteral("12"));
            ASSERT_EQ(QApplication::focusWidget(), field) << why;
            press(field, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            ASSERT_NE(QApplication::focusWidget(), field) << why << ": Tab";
            ASSERT_TRUE(QApplication::focusWidget()) << why << ": Tab";
            EXPECT_EQ(seen(field).text, QStringLiteral("12")) << why << ": Tab";
            press(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
            EXPECT_EQ(QApplication::focusWidget(), field) << why << ": Shift+Tab";
            EXPECT_EQ(seen(field).text, QStringLiteral("12")) << why << ": Shift+Tab";
        }
    }
}
