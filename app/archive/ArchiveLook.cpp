/*
 * Builds labels and icon buttons from a filled-in design, giving each its host and its object
 * name. The functions keep no state, so the returned pointer is the caller's handle for any
 * further change.
 */
#include "ArchiveLook.h"
#include "controls/Caption.h"
#include "controls/isButton.h"

#include "ui/Fonts.h"
#include "ui/Picture.h"

#include <QApplication>

namespace ArchiveLook {

Caption* label(QWidget* host, const char* name, const QString& text, ui::Color back)
{
    const Caption::Design design{.Caption = text,
                                 .Font = ui::programFont(QStringLiteral("Verdana"), 8, true),
                                 .BackColor = back,
                                 .CaptionINColor = 0xFFFFFF,
                                 .CaptionOUTColor = 0xFFFFFF,
                                 .CaptionOutlined = false,
                                 .CaptionShadowed = false};
    return new Caption(design, host, QString::fromLatin1(name));
}

isButton* iconButton(QWidget* host, const char* name, QStyle::StandardPixmap pixmap, const QRect& place)
{
    isButton::Design design;
    // The picture comes from the running application's style, so a QApplication must exist before
    // this call; the 16 by 16 asked for matches IconSize below.
    design.Icon = ui::Picture::icon(QApplication::style()->standardIcon(pixmap).pixmap(16, 16).toImage());
    design.Caption = QString();
    design.IconSize = 16;
    auto* b = new isButton(design, host, QString::fromLatin1(name));
    b->setGeometry(place);
    return b;
}

} // namespace ArchiveLook
