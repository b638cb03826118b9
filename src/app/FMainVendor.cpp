// The main window's vendor services: the start-up news check, the news button, the update
// button and the news notice. The work is in TVendorServices.
#include "FMain.h"

#include "AppVersion.h"
#include "FNews.h"
#include "LiveUpdate.h"
#include "MessageBox.h"
#include "NewsNotice.h"
#include "VendorServices.h"

#include <QToolButton>

// Builds FVendor first, then fills the start-up and disconnect hooks only where they are still
// empty, so a hook set earlier is kept. The callbacks and hooks capture this and must not be
// called after the window is gone.
void TfrmMain::CreateVendorServices() {
    const TVendorBrand brand{FBrand.BranderType,         FBrand.BranderCode,
                             FBrand.MasterPublID,        FBrand.PlatinumPublID,
                             FBrand.GoldPublID,          FBrand.MasterNewsBaseURL,
                             FBrand.PlatinumNewsBaseURL, FBrand.GoldNewsBaseURL};
    TVendorCallbacks callbacks;
    callbacks.ReadLastNewsId = [this] {
        return ::ReadLastNewsId(FFolder, FInstallation.SettingsPassPhrase);
    };
    callbacks.ShowNewsNotice = [this](const QString& text) { ShowNewsNotice(text); };
    callbacks.ShowNewsWindow = [this] { ShowNewsWindow(); };
    callbacks.CloseMainWindow = [this] { close(); };
    // FMessageBox is dereferenced here, so it must exist before this step runs.
    FVendor = std::make_unique<TVendorServices>(
        brand, LiveUpdateSettingsFor(FFolder, QString::fromLatin1(AppVersion)), *FMessageBox,
        std::move(callbacks));
    if (!LMDMessageHint1)
        LMDMessageHint1 = new TNewsNotice(this);
    // The hook looks FVendor up when it is called, not now, and does so without a null check.
    if (!Hooks.StartupCheck)
        Hooks.StartupCheck = [this] { FVendor->StartupCheck(); };
    if (!Hooks.DisconnectHttp)
        Hooks.DisconnectHttp = [this] { FVendor->Disconnect(); };
}

void TfrmMain::ShowNewsWindow() {
    auto save = [this](const QString& id) {
        const TLastNewsIdSave saved =
            ::SaveLastNewsId(FFolder, FInstallation.SettingsPassPhrase, id);
        if (!saved.Error.isEmpty())
            ShowError(saved.Error);
    };
    // FVendor is used unchecked because this window is opened through a callback handed to
    // FVendor. The save lambda lives on this stack frame, which exec() holds until the news window
    // closes.
    TfrmNews news(FVendor->NewsList(), FVendor->News(), save, this);
    news.exec();
}

// FVendor is missing only when its start-up step failed, which was reported then.
void TfrmMain::btnNewsClick() {
    if (FVendor)
        FVendor->NewsButton();
}

void TfrmMain::btnUpdateClick() {
    if (FVendor)
        FVendor->CheckForUpdate(false);
}

void TfrmMain::ShowNewsNotice(const QString& text) {
    // Needs the notice that CreateVendorServices makes.
    LMDMessageHint1->ShowAt(NoticeAnchorOf(FC.btnNews), text);
}
