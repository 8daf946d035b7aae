#pragma once
#include "Colors.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

// A tooltip window of a control's own: plain or balloon-shaped, with an optional title and
// icon and its own colours. It watches the control's mouse events and shows its tip by itself
// while the pointer rests over the control; it is a child of the control, so it can never
// outlive it.
namespace ui {

struct TooltipOptions {
    QString text;
    QString title;
    int icon = 0;          // 0 none, 1 information, 2 warning, 3 error
    bool balloon = false;  // rounded shape
    bool showTitle = false; // title row (also with an empty title when an icon is set)
    Color foreColor = 0;   // 0 keeps the tooltip's own colour; otherwise plain RGB
    Color backColor = 0;
};

class TooltipWindow : public QWidget {
    Q_OBJECT
public:
    TooltipWindow(QWidget* tool, const TooltipOptions& options);
    ~TooltipWindow() override;

    const TooltipOptions& options() const { return m_options; }
    void setText(const QString& text);
    // Time the pointer rests before the tip shows (ms).
    static int wakeUpDelay();

    // Shows the tip at once near `globalPos` (no tip for an empty text).
    void popUp(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutTip();
    QColor textColor() const;
    QColor baseColor() const;

    QPointer<QWidget> m_tool;
    TooltipOptions m_options;
    QTimer m_wake;
    QTimer m_autoPop;
    QPoint m_lastPos;
};

} // namespace ui
