#pragma once
#include "ui/look/Picture.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The program's own pictures, drawn in code: the program icon, the logo, the two splash
// pictures, the menu button's icon, the small status icons by key and the pictures of the
// windows' icon buttons and image lists by kind. They look the same on every desktop, whatever
// its style or icon theme.
namespace ProgramPictures {

QIcon programIcon();
// The logo at the given size (the main window's logo box), drawn at `ratio` device pixels a
// logical pixel (the screen's device pixel ratio).
QPixmap logo(const QSize& size, qreal ratio = 1);
// The splash picture; `lit` is the variant with the lit balls that blinks over the plain one.
QPixmap splashLogo(const QSize& size, bool lit, qreal ratio = 1);
// The collapsed window's menu button picture: 32 pixels, and 64 for screens of ratio 2.
ui::Picture menuPicture();
// The keys of the small status icons, and the icon of a key (null when unknown).
QStringList statusIconKeys();
QIcon statusIcon(const QString& key);

// The pictures of the icon buttons, each after what its button does.
enum class Kind {
    Help,        // a lifebuoy: opens the help
    Check,       // a green tick: ticks every row
    Uncheck,     // a red cross: clears every tick
    Trash,       // a bin: deletes
    New,         // a blank page
    Save,        // a floppy disk
    SaveAsNew,   // a folder with a green plus
    Clear,       // a brush that sweeps values away
    Information, // a balloon with an "i"
    Find,        // a magnifying glass over a page
    List,        // a page of lines: the row for editing
    Discard,     // a basket: drops what is typed
    Close,       // a cross in a box: closes the detail windows
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Flag,
};
QList<Kind> kinds();
// The picture of a kind on a transparent square of `size` pixels.
QImage image(Kind kind, int size);
// The picture of a kind as an icon button carries it: 16 pixels, and 32 for screens of ratio 2.
ui::Picture picture(Kind kind);
// The picture of a kind for image lists and labels, drawn at every size asked of it.
QIcon icon(Kind kind);

} // namespace ProgramPictures
