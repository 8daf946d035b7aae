/*
 * Turns a target text into a URL and hands it to the opener plugged in, the replaceable one before
 * the default. Both entry points end in openUrl, which refuses an invalid URL, so an empty target
 * never reaches an opener.
 */
#include "Shell.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace rt {
namespace {
struct Handlers {
    ShellOpenHandler current;
    ShellOpenHandler fallback;
};

Handlers& handlers()
{
    static Handlers h;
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
    // "mailto:x" matches, while "C:/x" does not and becomes a file URL. A text with a scheme that
    // gives no valid URL is also taken as a path.
    if (scheme.match(t).hasMatch()) {
        const QUrl url(t, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    return QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
}

bool openWithAssociatedProgram(const QString& target) { return openUrl(targetUrl(target)); }

bool openUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const Handlers& h = handlers();
    if (h.current)
        return h.current(url);
    return h.fallback && h.fallback(url);
}

void setShellOpenHandler(ShellOpenHandler h) { handlers().current = std::move(h); }
void setDefaultShellOpenHandler(ShellOpenHandler h) { handlers().fallback = std::move(h); }

} // namespace rt
