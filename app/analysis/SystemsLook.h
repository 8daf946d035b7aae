#pragma once
// The buttons of the number systems window and of its picker.
#include "controls/isButton.h"
#include "ui/look/Fonts.h"

namespace SystemsLook {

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
