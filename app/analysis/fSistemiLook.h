#pragma once
// The labels and buttons of the number systems window and of its picker.
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "ui/Fonts.h"

namespace fSistemiLook {

// White bold Verdana on the panels' blue.
inline Caption* label(QWidget* host, const char* name, const QString& text, double points = 8)
{
    const Caption::Design design{.Caption = text,
                                 .Font = ui::programFont(QStringLiteral("Verdana"), points, true),
                                 .BackColor = 0xC88520,
                                 .CaptionINColor = 0xFFFFFF,
                                 .CaptionOUTColor = 0xFFFFFF,
                                 .CaptionOutlined = false,
                                 .CaptionShadowed = false};
    return new Caption(design, host, QString::fromLatin1(name));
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

} // namespace fSistemiLook
