// The main window's brand: the settings read at start-up and the about window.
#include "FMain.h"

#include "AppVersion.h"
#include "FAbout.h"

TStepResult TfrmMain::LoadBrandSettings() {
    const TBrandLoad load =
        ::LoadBrandSettings(FFolders.Installation, FInstallation.SettingsPassPhrase);
    FBrand = load.Settings;
    if (!load.Window.Present) {
        // No dbsettings.dat: the window keeps its own definition, which has no banner to show.
        FC.panBanner->setVisible(false);
        return {};
    }
    const TBrandWindowChanges& changes = load.Window;
    TWindowBrand brand;
    brand.Caption = changes.SetCaption ? changes.Caption : QString();
    brand.NewsButtonVisible = changes.NewsButtonVisible;
    // Only a caption the brand names replaces the window's own, which is translated and keeps
    // its mnemonic.
    brand.MakeMoneyCaption = FBrand.MakeMoneyButton;
    brand.AffiliateURL = FBrand.AffiliateURL;
    brand.AppHelpURL = FBrand.AppHelpURL;
    brand.WelcomeText = FBrand.WelcomeText;
    brand.BannerPanelVisible = changes.BannerPanelVisible;
    brand.BannerPicturePath = changes.BannerPicturePath;
    brand.BannerPictureFormat = changes.BannerPictureFormat;
    brand.BannerAnimated = changes.BannerKind == TBannerKind::Animated;
    brand.BannerClickURL = FBrand.BannerClickURL;
    brand.LinkPanelVisible = changes.LinkPanelVisible;
    brand.Link1Caption = FBrand.Link1Caption;
    brand.Link1URL = FBrand.Link1URL;
    brand.Link2Caption = FBrand.Link2Caption;
    brand.Link2URL = FBrand.Link2URL;
    brand.StyleSheet =
        changes.SkinFilePath.isEmpty() ? QString() : ReadSkinStyleSheet(changes.SkinFilePath);
    brand.IconPath = changes.IconFilePath;
    const TStepResult applied = ApplyBrand(brand);
    if (!load.Verdict)
        return TStepResult::Failed(load.Error);
    return applied;
}

TAboutTexts TfrmMain::AboutTexts() const {
    const QString version = QString::fromLatin1(AppVersion);
    // A brand names the product; without one the program speaks for itself.
    if (!FBrand.ApplicationName.isEmpty())
        return {FBrand.ApplicationName, version, FBrand.CopyrightYears, FBrand.CopyrightCompany,
                FBrand.AboutText};
    return {QStringLiteral("Inkrider"), version, QString::fromLatin1(AppCopyrightYears),
            QString::fromLatin1(AppCopyrightHolder),
            tr("Inkrider writes one article once and submits it to many article directories, "
               "each described by a site script.\n\nLicence: %1. All rights reserved.\n\nHelp: "
               "press F1 or the \"?\" button.")
                .arg(QString::fromLatin1(AppLicence))};
}

void TfrmMain::btnAboutClick() {
    TfrmAbout about(AboutTexts(), this);
    about.exec();
}
