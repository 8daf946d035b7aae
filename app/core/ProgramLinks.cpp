/*
 * Builds web page addresses by joining a file name to the configured root.
 */
#include "ProgramLinks.h"
#include "SysParam.h"

namespace ProgramLinks {
namespace {
QString page(const QString& name)
{
    QString root = SysParam.httpRoot.trimmed();
    if (root.isEmpty())
        return {};
    // A root with or without its final slash gives the same address.
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + name;
}
} // namespace

QString licensePage() { return page(QStringLiteral("licenza.htm")); }
QString donationPage() { return page(QStringLiteral("donazioni.htm")); }
} // namespace ProgramLinks
