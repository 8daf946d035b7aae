/*
 * Turns two kinds of folder reference, an identifier text or a small number, into a directory path
 * on this desktop. An identifier is looked up in the fixed table, the name found there is looked
 * up in the short list of user folders, and that gives a Qt standard location. A number skips both
 * tables and goes to its location by a switch. Both ways end in existingLocation, which asks Qt
 * for the path at each call and lets it through only when the directory is there. No result is
 * kept between calls, so a folder created or moved later can show up in the next answer.
 */
#include "ui/desktop/KnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace ui {

// The platform's known folders, in the numbering the file dialog hands out.
const std::array<KnownFolder, KnownFolderCount>& knownFolders()
{
    // The position of a row is its number, counted from 0 for AccountPictures, so a row inserted,
    // removed or sorted elsewhere renumbers those after it. The order is not strictly alphabetical
    // (PicturesLibrary stands before Pictures) and has to stay so. The row count is tied to
    // KnownFolderCount: a row too many does not compile, but a row too few compiles and leaves a
    // last entry whose name and id are null pointers.
    static const std::array<KnownFolder, KnownFolderCount> table{{
        {"AccountPictures", "{008CA0B1-55B4-4C56-B8A8-4DE4B299D3BE}"},
        {"AddNewPrograms", "{DE61D971-5EBC-4F02-A3A9-6C82895E5C04}"},
        {"AdminTools", "{724EF170-A42D-4FEF-9F26-B60E846FBA4F}"},
        {"AppDataDesktop", "{B2C5E279-7ADD-439F-B28C-C41FE1BBF672}"},
        {"AppDataDocuments", "{7BE16610-1F7F-44AC-BFF0-83E15F2FFCA1}"},
        {"AppDataFavorites", "{7CFBEFBC-DE1F-45AA-B843-A542AC536CC9}"},
        {"AppDataProgramData", "{559D40A3-A036-40FA-AF61-84CB430A4D34}"},
        {"ApplicationShortcuts", "{A3918781-E5F2-4890-B3D9-A7E54332328C}"},
        {"AppsFolder", "{1E87508D-89C2-42F0-8A7E-645A0F50CA58}"},
        {"AppUpdates", "{A305CE99-F527-492B-8B1A-7E76FA98D6E4}"},
        {"CameraRoll", "{AB5FB87B-7CE2-4F83-915D-550846C9537B}"},
        {"CDBurning", "{9E52AB10-F80D-49DF-ACB8-4330F5687855}"},
        {"ChangeRemovePrograms", "{DF7266AC-9274-4867-8D55-3BD661DE872D}"},
        {"CommonAdminTools", "{D0384E7D-BAC3-4797-8F14-CBA229B392B5}"},
        {"CommonOEMLinks", "{C1BAE2D0-10DF-4334-BEDD-7AA20B227A9D}"},
        {"CommonPrograms", "{0139D44E-6AFE-49F2-8690-3DAFCAE6FFB8}"},
        {"CommonStartMenu", "{A4115719-D62E-491D-AA7C-E74B8BE3B067}"},
        {"CommonStartup", "{82A5EA35-D9CD-47C5-9629-E15D2F714E6E}"},
        {"CommonTemplates", "{B94237E7-57AC-4347-9151-B08C6C32D1F7}"},
        {"ComputerFolder", "{0AC0837C-BBF8-452A-850D-79D08E667CA7}"},
        {"ConflictFolder", "{4BFEFB45-347D-4006-A5BE-AC0CB0567192}"},
        {"ConnectionsFolder", "{6F0CD92B-2E97-45D1-88FF-B0D186B8DEDD}"},
        {"Contacts", "{56784854-C6CB-462B-8169-88E350ACB882}"},
        {"ControlPanelFolder", "{82A74AEB-AEB4-465C-A014-D097EE346D63}"},
        {"Cookies", "{2B0F765D-C0E9-4171-908E-08A611B84FF6}"},
        {"Desktop", "{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}"},
        {"DeviceMetadataStore", "{5CE4A5E9-E4EB-479D-B89F-130C02886155}"},
        {"Documents", "{FDD39AD0-238F-46AF-ADB4-6C85480369C7}"},
        {"DocumentsLibrary", "{7B0DB17D-9CD2-4A93-9733-46CC89022E7C}"},
        {"Downloads", "{374DE290-123F-4565-9164-39C4925E467B}"},
        {"Favorites", "{1777F761-68AD-4D8A-87BD-30B759FA33DD}"},
        {"Fonts", "{FD228CB7-AE11-4AE3-864C-16F3910AB8FE}"},
        {"Games", "{CAC52C1A-B53D-4EDC-92D7-6B2E8AC19434}"},
        {"GameTasks", "{054FAE61-4DD8-4787-80B6-090220C4B700}"},
        {"History", "{D9DC8A3B-B784-432E-A781-5A1130A75963}"},
        {"HomeGroup", "{52528A6B-B9E3-4ADD-B60D-588C2DBA842D}"},
        {"HomeGroupCurrentUser", "{9B74B6A3-0DFD-4F11-9E78-5F7800F2E772}"},
        {"ImplicitAppShortcuts", "{BCB5256F-79F6-4CEE-B725-DC34E402FD46}"},
        {"InternetCache", "{352481E8-33BE-4251-BA85-6007CAEDCF9D}"},
        {"InternetFolder", "{4D9F7874-4E0C-4904-967B-40B0D20C3E4B}"},
        {"Libraries", "{1B3EA5DC-B587-4786-B4EF-BD1DC332AEAE}"},
        {"Links", "{BFB9D5E0-C6A9-404C-B2B2-AE6DB6AF4968}"},
        {"LocalAppData", "{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}"},
        {"LocalAppDataLow", "{A520A1A4-1780-4FF6-BD18-167343C5AF16}"},
        {"LocalizedResourcesDir", "{2A00375E-224C-49DE-B8D1-440DF7EF3DDC}"},
        {"Music", "{4BD8D571-6D19-48D3-BE97-422220080E43}"},
        {"MusicLibrary", "{2112AB0A-C86A-4FFE-A368-0DE96E47012E}"},
        {"NetHood", "{C5ABBF53-E17F-4121-8900-86626FC2C973}"},
        {"NetworkFolder", "{D20BEEC4-5CA8-4905-AE3B-BF251EA09B53}"},
        {"Objects3D", "{31C0DD25-9439-4F12-BF41-7FF4EDA38722}"},
        {"OriginalImages", "{2C36C0AA-5812-4B87-BFD0-4CD0DFB19B39}"},
        {"PhotoAlbums", "{69D2CF90-FC33-4FB7-9A0C-EBB0F0FCB43C}"},
        {"PicturesLibrary", "{A990AE9F-A03B-4E80-94BC-9912D7504104}"},
        {"Pictures", "{33E28130-4E1E-4676-835A-98395C3BC3BB}"},
        {"Playlists", "{DE92C1C7-837F-4F69-A3BB-86E631204A23}"},
        {"PrintersFolder", "{76FC4E2D-D6AD-4519-A663-37BD56068185}"},
        {"PrintHood", "{9274BD8D-CFD1-41C3-B35E-B13F55A758F4}"},
        {"Profile", "{5E6C858F-0E22-4760-9AFE-EA3317B67173}"},
        {"ProgramData", "{62AB5D82-FDC1-4DC3-A9DD-070D1D495D97}"},
        {"ProgramFiles", "{905E63B6-C1BF-494E-B29C-65B732D3D21A}"},
        {"ProgramFilesX64", "{6D809377-6AF0-444B-8957-A3773F02200E}"},
        {"ProgramFilesX86", "{7C5A40EF-A0FB-4BFC-874A-C0F2E0B9FA8E}"},
        {"ProgramFilesCommon", "{F7F1ED05-9F6D-47A2-AAAE-29D317C6F066}"},
        {"ProgramFilesCommonX64", "{6365D5A7-0F0D-45E5-87F6-0DA56B6A4F7D}"},
        {"ProgramFilesCommonX86", "{DE974D24-D9C6-4D3E-BF91-F4455120B917}"},
        {"Programs", "{A77F5D77-2E2B-44C3-A6A2-ABA601054A51}"},
        {"Public", "{DFDF76A2-C82A-4D63-906A-5644AC457385}"},
        {"PublicDesktop", "{C4AA340D-F20F-4863-AFEF-F87EF2E6BA25}"},
        {"PublicDocuments", "{ED4824AF-DCE4-45A8-81E2-FC7965083634}"},
        {"PublicDownloads", "{3D644C9B-1FB8-4F30-9B45-F670235F79C0}"},
        {"PublicGameTasks", "{DEBF2536-E1A8-4C59-B6A2-414586476AEA}"},
        {"PublicLibraries", "{48DAF80B-E6CF-4F4E-B800-0E69D84EE384}"},
        {"PublicMusic", "{3214FAB5-9757-4298-BB61-92A9DEAA44FF}"},
        {"PublicPictures", "{B6EBFB86-6907-413C-9AF7-4FC2ABF07CC5}"},
        {"PublicRingtones", "{E555AB60-153B-4D17-9F04-A5FE99FC15EC}"},
        {"PublicUserTiles", "{0482AF6C-08F1-4C34-8C90-E17EC98B1E17}"},
        {"PublicVideos", "{2400183A-6185-49FB-A2D8-4A392A602BA3}"},
        {"QuickLaunch", "{52A4F021-7B75-48A9-9F6B-4B87A210BC8F}"},
        {"Recent", "{AE50C081-EBD2-438A-8655-8A092E34987A}"},
        {"RecordedTV", "{BD85E001-112E-431E-983B-7B15AC09FFF1}"},
        {"RecordedTVLibrary", "{1A6FDBA2-F42D-4358-A798-B74D745926C5}"},
        {"RecycleBinFolder", "{B7534046-3ECB-4C18-BE4E-64CD4CB7D6AC}"},
        {"ResourceDir", "{8AD10C31-2ADB-4296-A8F7-E4701232C972}"},
        {"Ringtones", "{C870044B-F49E-4126-A9C3-B52A1FF411E8}"},
        {"RoamingAppData", "{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}"},
        {"RoamedTileImages", "{AAA8D5A5-F1D6-4259-BAA8-78E7EF60835E}"},
        {"RoamingTiles", "{00BCFC5A-ED94-4E48-96A1-3F6217F21990}"},
        {"SampleMusic", "{B250C668-F57D-4EE1-A63C-290EE7D1AA1F}"},
        {"SamplePictures", "{C4900540-2379-4C75-844B-64E6FAF8716B}"},
        {"SamplePlaylists", "{15CA69B3-30EE-49C1-ACE1-6B5EC372AFB5}"},
        {"SampleVideos", "{859EAD94-2E85-48AD-A71A-0969CB56A6CD}"},
        {"SavedGames", "{4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}"},
        {"SavedPictures", "{3B193882-D3AD-4EAB-965A-69829D1FB59F}"},
        {"SavedPicturesLibrary", "{E25B5812-BE88-4BD9-94B0-29233477B6C3}"},
        {"SavedSearches", "{7D1D3A04-DEBB-4115-95CF-2F29DA2920DA}"},
        {"Screenshots", "{B7BEDE81-DF94-4682-A7D8-57A52620B86F}"},
        {"SEARCH_CSC", "{EE32E446-31CA-4ABA-814F-A5EBD2FD6D5E}"},
        {"SearchHistory", "{0D4C3DB6-03A3-462F-A0E6-08924C41B5D4}"},
        {"SearchHome", "{190337D1-B8CA-4121-A639-6D472D16972A}"},
        {"SEARCH_MAPI", "{98EC0E18-2098-4D44-8644-66979315A281}"},
        {"SearchTemplates", "{7E636BFE-DFA9-4D5E-B456-D7B39851D8A9}"},
        {"SendTo", "{8983036C-27C0-404B-8F08-102D10DCFD74}"},
        {"SidebarDefaultParts", "{7B396E54-9EC5-4300-BE0A-2482EBAE1A26}"},
        {"SidebarParts", "{A75D362E-50FC-4FB7-AC2C-A8BEAA314493}"},
        {"SkyDrive", "{A52BBA46-E9E1-435F-B3D9-28DAA648C0F6}"},
        {"SkyDriveCameraRoll", "{767E6811-49CB-4273-87C2-20F355E1085B}"},
        {"SkyDriveDocuments", "{24D89E24-2F19-4534-9DDE-6A6671FBB8FE}"},
        {"SkyDrivePictures", "{339719B5-8C47-4894-94C2-D8F77ADD44A6}"},
        {"StartMenu", "{625B53C3-AB48-4EC1-BA1F-A1EF4146FC19}"},
        {"Startup", "{B97D20BB-F46A-4C97-BA10-5E3608430854}"},
        {"SyncManagerFolder", "{43668BF8-C14E-49B2-97C9-747784D784B7}"},
        {"SyncResultsFolder", "{289A9A43-BE44-4057-A41B-587A76D7E7F9}"},
        {"SyncSetupFolder", "{0F214138-B1D3-4A90-BBA9-27CBC0C5389A}"},
        {"System", "{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}"},
        {"SystemX86", "{D65231B0-B2F1-4857-A4CE-A8E7C6EA7D27}"},
        {"Templates", "{A63293E8-664E-48DB-A079-DF759E0509F7}"},
        {"TreeProperties", "{5B3749AD-B49F-49C1-83EB-15370FBD4882}"},
        {"UserPinned", "{9E3995AB-1F9C-4F13-B827-48B24B6C7174}"},
        {"UserProfiles", "{0762D272-C50A-4BB0-A382-697DCD729B80}"},
        {"UserProgramFiles", "{5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}"},
        {"UserProgramFilesCommon", "{BCBD3057-CA5C-4622-B42D-BC56DB0AE516}"},
        {"UsersFiles", "{F3CE0F7C-4901-4ACC-8648-D5D44B04EF8F}"},
        {"UsersLibraries", "{A302545D-DEFF-464B-ABE8-61C8648D939B}"},
        {"Videos", "{18989B1D-99B5-455B-841C-AB7C74E4DDFC}"},
        {"VideosLibrary", "{491E922F-5643-4AF4-A7EB-4E7A138D8174}"},
        {"Windows", "{F38BF404-1D43-42F2-9305-67DE0B28FC23}"},
    }};
    // Handed out by reference to the one static table, so rows and their texts stay valid after
    // the call and callers need no copy.
    return table;
}

namespace {

// Only the user's own folders exist on this desktop; every other known folder names nothing.
QString existingLocation(QStandardPaths::StandardLocation where)
{
    // Qt names the place where the folder belongs, whether or not it has been created, so a path
    // from here proves nothing about the disk yet.
    const QString path = QStandardPaths::writableLocation(where);
    // The path is empty when Qt cannot determine the location. The directory test follows symbolic
    // links, so a folder linked to another disk counts, while a plain file of that name does not.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return {};
    // Tidies the text only, dropping doubled or trailing slashes and "." parts; symbolic links are
    // left as they are, so the user sees the path they know.
    return QDir::cleanPath(path);
}

// Joins a table row to a Qt location by the row's name, so this list needs neither the identifiers
// nor the row numbers.
struct UserFolder {
    // Must be spelled exactly as in the knownFolders table, letter case included; a name that
    // differs matches no row and its folder quietly resolves to nothing.
    const char* name;
    QStandardPaths::StandardLocation where;
};

// To give another known folder a path, add its table name here with a location. Near names are
// separate folders: DocumentsLibrary and PublicDocuments have no row here and so stay empty,
// although Documents resolves. Videos goes to what Qt calls the movies location.
constexpr UserFolder userFolders[] = {
    {"Desktop", QStandardPaths::DesktopLocation},   {"Documents", QStandardPaths::DocumentsLocation},
    {"Downloads", QStandardPaths::DownloadLocation}, {"Music", QStandardPaths::MusicLocation},
    {"Pictures", QStandardPaths::PicturesLocation}, {"Videos", QStandardPaths::MoviesLocation},
    {"Profile", QStandardPaths::HomeLocation},
};

} // namespace

// An empty result does not tell the caller why: malformed text, an unknown identifier, a folder
// with no counterpart and a missing directory all look the same.
QString knownFolderPath(const QString& id)
{
    // Parsing first makes the later comparison one of values, not of text, which is why letter
    // case does not matter. Text that is no identifier parses to the null value and is turned away
    // below.
    const QUuid wanted = QUuid::fromString(id);
    // The braced form has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all. The parser
    // alone would also take the 36 characters without braces; the length test refuses them.
    if (wanted.isNull() || id.size() != 38)
        return {};
    // A plain scan that parses each row's identifier until one matches; the table is short, and no
    // index has to be kept in step with it.
    for (const auto& row : knownFolders()) {
        if (QUuid::fromString(QLatin1String(row.id)) != wanted)
            continue;
        // For example, the identifier of the Music row leads to the name "Music", that name to
        // MusicLocation, and this to the user's music directory if it exists.
        for (const auto& user : userFolders)
            if (qstrcmp(user.name, row.name) == 0)
                return existingLocation(user.where);
        // The identifier is known but has no user folder, as with Fonts, so the remaining rows
        // need no look.
        return {};
    }
    // Well-formed, but in no row of the table.
    return {};
}

// Works apart from the knownFolders table: these numbers are not row positions there. Row 5, for
// one, is AppDataFavorites, while number 5 here gives the documents folder.
QString systemFolderPath(int number)
{
    // The system folder numbers that have a counterpart among the user's folders.
    switch (number) {
    // Two numbers share one directory, so a path cannot be turned back into a single number.
    case 0: case 16: return existingLocation(QStandardPaths::DesktopLocation);
    case 5: return existingLocation(QStandardPaths::DocumentsLocation);
    case 13: return existingLocation(QStandardPaths::MusicLocation);
    // The same location as the Videos row of userFolders; the two lists are kept by hand, so a
    // change of location belongs in both.
    case 14: return existingLocation(QStandardPaths::MoviesLocation);
    case 39: return existingLocation(QStandardPaths::PicturesLocation);
    // The home directory, which the identifier way reaches under the name Profile.
    case 40: return existingLocation(QStandardPaths::HomeLocation);
    // Takes in numbers outside 0 to 255 as well, negative ones included, so callers need no range
    // check. Downloads has no number above and is reached by its identifier alone.
    default: return {};
    }
}

} // namespace ui
