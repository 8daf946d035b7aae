#include "Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace ui {
namespace {
std::function<bool(const QUrl&)>& handler()
{
    static std::function<bool(const QUrl&)> h;
    return h;
}
} // namespace

QUrl targetUrl(const QString& target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return {};
    // A scheme of two or more letters; one letter would be a drive, which is a path.
    static const QRegularExpression scheme(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9+.\-]+:)"));
    if (scheme.match(t).hasMatch()) {
        const QUrl url(t, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    return QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
}

bool openWithAssociatedProgram(const QString& target)
{
    const QUrl url = targetUrl(target);
    if (!url.isValid())
        return false;
    return handler() ? handler()(url) : QDesktopServices::openUrl(url);
}

void setShellOpenHandler(std::function<bool(const QUrl&)> h) { handler() = std::move(h); }

} // namespace ui
