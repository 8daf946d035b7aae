#pragma once
#include "controls/Splitter.h"

#include <QScrollArea>
#include <functional>
#include <optional>

// The surface of a window's design, inside a scroll area that fills the window. The surface takes
// the window's inner size but never less than the design needs, so a large screen shows the layout
// as designed and a small one scrolls it: every control stays within reach.
class DesignArea : public QScrollArea {
    Q_OBJECT
public:
    // Puts `surface` (the window's top control, e.g. its main splitter) into a new area filling
    // `window`; the surface is never made smaller than widthTwips x heightTwips. `laidOut` runs
    // on every resize of the surface: the window lays out what the surface holds there.
    DesignArea(QWidget* window, QWidget* surface, int widthTwips, int heightTwips,
               std::function<void()> laidOut = {});

    // A splitter of the windows: its design (over the windows' common bar colour and panes that
    // follow the bar on release), then the set-up the windows make when they are created: no
    // maximum size, no pane minimum, a bar of 100 twips and, when given, its position.
    static void setUpSplitter(Splitter* s, Splitter::Design design, std::optional<int> pos);

    // A window of fixed size (FormLook::setUp) whose design is `surface`'s: shown on a screen whose
    // work area cannot hold it with its frame, it takes the size the work area leaves, centred
    // again, and its design scrolls, as in the windows that open maximised; on a screen that
    // holds it, it is as designed.
    static void fitFixedWindow(QWidget* window, QWidget* surface, int widthTwips, int heightTwips,
                               std::function<void()> laidOut = {});

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::function<void()> m_laidOut;
};
