#pragma once
#include "ui/Colors.h"

#include <QRect>
#include <QStyle>

class Caption;
class QWidget;
class isButton;

// The labels and icon buttons of the archive windows and their controls.
namespace ArchiveLook {
// A white bold Verdana label on `back`.
Caption* label(QWidget* host, const char* name, const QString& text, ui::Color back);
// An icon button with a standard picture, placed at `place` (pixels).
isButton* iconButton(QWidget* host, const char* name, QStyle::StandardPixmap pixmap, const QRect& place);
} // namespace ArchiveLook
