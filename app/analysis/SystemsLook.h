#pragma once
// The labels and buttons of the number systems window and of its picker.
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "forms/WindowKit.h"
#include "ui/Fonts.h"

namespace SystemsLook {

// White bold Verdana on the panels' blue.
inline Caption* label(QWidget* host, const char* name, const QString& text, double points = 8)
{
    return WindowKit::label(host, QString::fromLatin1(name), text, 0xC88520, points);
}

inline isButton* button(QWidget* host, const char* name, const QString& caption, const QRect& place)
{
    isButton::Design design;
    design.Caption = caption;
    design.Font = ui::programFont(QStringLiteral("Verdana"), 8.25);
    auto* b = new isButton(design, host, QString::fromLatin1(name));
    b->setGeometry(place);
    return b;
}

} // namespace SystemsLook
