#pragma once
// The brand settings: the publisher's tagged document in the encrypted dbsettings.dat, read
// once at start-up into plain values plus what the main window must change.

#include "InstallationFolders.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QRandomGenerator;

inline constexpr char BrandSettingsFileName[] = "dbsettings.dat";
// Plain copy written by older versions; never written now, only cleaned up.
inline constexpr char StalePlainCopyFileName[] = "dbsettings.sim";
inline constexpr char BrandSkinFileName[] = "mainskin.dat";
inline constexpr char BrandIconFileName[] = "main.ico";
inline constexpr int MaxNumberedEntries = 16;
// Where the last news id is kept when the program writes apart from the installation, whose
// dbsettings.dat is then only read: one tagged line in the data folder.
inline constexpr char LastNewsIdFileName[] = "lastnews.dat";

struct TBrandSettings {
    QString ApplicationName;
    QString BranderCode;
    QString BranderType;
    QString AffiliateURL; // with every "%%AFFILIATEID%%" replaced
    QString AffiliateTYPE;
    QString AffiliateID;
    QString MasterNewsBaseURL;
    QString PlatinumNewsBaseURL;
    QString GoldNewsBaseURL;
    QString MasterPublID;
    QString PlatinumPublID;
    QString GoldPublID;
    QString MakeMoneyButton;
    QString AppHelpURL;
    QString CopyrightYears;
    QString CopyrightCompany;
    QString AboutText;
    QString WelcomeText;
    QString BannerImageName;
    QString BannerClickURL;
    int BannerNumber = 0; // n of the chosen banner entry; 0 when none
    QString Link1Caption;
    QString Link1URL;
    QString Link2Caption;
    QString Link2URL;
    QString IconFileName;
};

enum class TBannerKind { None, Animated, Still };

// What the main window changes. Nothing at all when Present is false (no dbsettings.dat).
struct TBrandWindowChanges {
    bool Present = false;
    bool SetCaption = false; // false: keep the caption from the window's definition
    QString Caption;         // ApplicationName + " v" + AppVersion
    bool NewsButtonVisible = false;
    QString MakeMoneyCaption;
    bool BannerPanelVisible = false;
    TBannerKind BannerKind = TBannerKind::None;
    QString BannerPicturePath;      // folder + "banner" + n + ".dat"
    QByteArray BannerPictureFormat; // from the entry's extension, lower case ("gif", "png", ...)
    bool BannerHandCursor = false;
    bool LinkPanelVisible = false;
    QString SkinFilePath; // set when mainskin.dat exists
    QString IconFilePath; // set when main.ico exists
};

// One tag as the forward reader met it; used by the brand kit's check.
struct TBrandTagRead {
    QString Tag;
    QString Value;
    bool Found = false;      // the reader found it at its turn
    bool InDocument = false; // the opening tag occurs somewhere in the document
    bool Ignored() const { return InDocument && !Found; }
};

struct TBrandLoad {
    TBrandSettings Settings;
    TBrandWindowChanges Window;
    QList<TBrandTagRead> Tags; // tags 1-17, then the numbered entries, in reading order
    bool Verdict = true;       // false: the file did not decrypt and read as an empty document
    QString Error;             // why, when Verdict is false
};

// Reads folder/dbsettings.dat with passPhrase. A file that fails its password check or its
// authentication code reads as an empty document. random picks the welcome, banner and links
// (the global generator when null).
TBrandLoad LoadBrandSettings(const QString& folder, const QString& passPhrase,
                             QRandomGenerator* random = nullptr);
// The same from a plain document (folder is where the banner, skin and icon files are).
TBrandLoad ParseBrandSettings(const QString& document, const QString& folder,
                              QRandomGenerator& random);

// True when News should show for these values.
bool NewsButtonVisible(const TBrandSettings& settings);

// Deletes a plain copy left by an older version when dbsettings.dat exists; an error or empty.
QString RemoveStalePlainCopy(const QString& folder);

// The LastNewsId value of the file; empty when the file, the tag or a valid file is absent.
QString ReadLastNewsId(const QString& folder, const QString& passPhrase);

// A news id as the news service sends it and LastNewsId keeps it: a decimal integer in ASCII
// digits, at most 18 of them so that it compares as a number. Anything else (blanks, markup,
// line breaks) could rewrite other settings once written into the document.
inline constexpr int MaxNewsIdDigits = 18;
bool IsValidNewsId(const QString& id);

struct TLastNewsIdSave {
    bool Written = false;
    QString Error; // empty with Written false: there is no dbsettings.dat, nothing to do
};
// Rewrites the LastNewsId line under a fresh salt, replacing dbsettings.dat atomically. A file
// that does not decrypt and authenticate, or an id that IsValidNewsId refuses, leaves the file
// untouched with an error.
TLastNewsIdSave SaveLastNewsId(const QString& folder, const QString& passPhrase, const QString& id);

// The same for an installation: dbsettings.dat in place, or the data folder's lastnews.dat
// when the program writes apart (the installation's value until one is saved). Without an
// installation dbsettings.dat there is nothing to read or save, as in place.
QString ReadLastNewsId(const TInstallationFolders& folders, const QString& passPhrase);
TLastNewsIdSave SaveLastNewsId(const TInstallationFolders& folders, const QString& passPhrase,
                               const QString& id);

// The plain document as text (CR LF lines).
QString SettingsDocumentText(const QByteArray& plain);

// mainskin.dat as style-sheet text; empty when the file is missing, unreadable or blank.
QString ReadSkinStyleSheet(const QString& path);
