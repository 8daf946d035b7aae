/*
 * Supplies the settings record that the update code reads: the values fixed at build time, unless
 * setUpdateSettings() has stored a replacement, which wins until resetUpdateSettings().
 */
#include "UpdateSettings.h"

#include "BuildSettings.h"

#include <optional>

namespace {
std::optional<UpdateSettings>& overridden()
{
    static std::optional<UpdateSettings> s;
    return s;
}
} // namespace

UpdateSettings buildUpdateSettings()
{
    UpdateSettings s;
    s.archiveUrl = QStringLiteral(RUVELLO_ARCHIVE_URL);
    s.updateUrl = QStringLiteral(RUVELLO_UPDATE_URL);
    s.updatePublicKey = QStringLiteral(RUVELLO_UPDATE_PUBKEY);
    s.versionMajor = RUVELLO_VERSION_MAJOR;
    s.versionMinor = RUVELLO_VERSION_MINOR;
    s.versionRevision = RUVELLO_VERSION_PATCH;
    return s;
}

const UpdateSettings& updateSettings()
{
    static const UpdateSettings built = buildUpdateSettings();
    // While a replacement is set, the reference points into it, so do not keep it across a reset.
    return overridden() ? *overridden() : built;
}

void setUpdateSettings(const UpdateSettings& settings) { overridden() = settings; }
void resetUpdateSettings() { overridden().reset(); }
