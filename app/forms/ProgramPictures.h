#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The program's own pictures, drawn in code: the program icon, the logo, the two splash
// pictures, the menu button's icon and the small status icons by key.
namespace ProgramPictures {

QIcon programIcon();
// The logo at the given size (the main window's logo box).
QPixmap logo(const QSize& size);
// The splash picture; `lit` is the variant with the lit balls that blinks over the plain one.
QPixmap splashLogo(const QSize& size, bool lit);
// The 32-pixel icon of the collapsed window's menu button.
QPixmap menuIcon();
// The keys of the small status icons, and the 16-pixel icon of a key (null when unknown).
QStringList statusIconKeys();
QPixmap statusIcon(const QString& key);

} // namespace ProgramPictures
