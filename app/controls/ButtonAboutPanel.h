#pragma once
#include <QImage>
#include <QWidget>

// The About box of isButton: a borderless panel inside the button that About() turns into a
// small topmost window naming the control and its version, with a drawn "Close" face. A click
// anywhere on it hides it again.
class ButtonAboutPanel : public QWidget {
    Q_OBJECT
public:
    explicit ButtonAboutPanel(QWidget* button);

    // The panel's picture as last drawn (none before it is first drawn).
    const QImage& surface() const { return m_canvas; }
    // Draws the whole panel (texts and the raised Close face).
    void paintPanel();
    // Draws only the Close face, raised or pressed.
    void paintCloseFace(bool pressed);

    static constexpr int kWidth = 377;  // 5655 twips
    static constexpr int kHeight = 145; // 2175 twips

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void makeCanvas();
    QImage m_canvas;
};
