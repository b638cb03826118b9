// The main window's brand: the settings read at start-up and the about window.
#include "FMain.h"

#include "AppVersion.h"
#include "FAbout.h"

TStepResult TfrmMain::LoadBrandSettings() {
    const TBrandLoad load =
        ::LoadBrandSettings(FFolders.Installation, FInstallation.SettingsPassPhrase);
    FBrand = load.Settings;
    if (!load.Window.Present)
        return {}; // no dbsettings.dat: the window keeps its own definition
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

void TfrmMain::btnAboutClick() {
    TfrmAbout about({FBrand.ApplicationName, QString::fromLatin1(AppVersion), FBrand.CopyrightYears,
                     FBrand.CopyrightCompany, FBrand.AboutText},
                    this);
    about.exec();
}
