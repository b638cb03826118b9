// The main window's publisher services: the start-up news check, the news button, the update
// button and the news notice. The work is in TPublisherServices.
#include "FMain.h"

#include "AppVersion.h"
#include "FNews.h"
#include "LiveUpdate.h"
#include "MessageBox.h"
#include "NewsNotice.h"
#include "PublisherServices.h"

#include <QToolButton>

// Builds the publisher object and gives it callbacks into this window for reading the last news
// id, showing news and closing the window. The two button handlers forward to that object, and the
// notice appears at the news button. CreatePublisherServices has to run before ShowNewsWindow and
// ShowNewsNotice, which use the publisher and the notice without a null check.
void TfrmMain::CreatePublisherServices() {
    const TPublisherBrand brand{FBrand.BranderType,         FBrand.BranderCode,
                                FBrand.MasterPublID,        FBrand.PlatinumPublID,
                                FBrand.GoldPublID,          FBrand.MasterNewsBaseURL,
                                FBrand.PlatinumNewsBaseURL, FBrand.GoldNewsBaseURL};
    TPublisherCallbacks callbacks;
    callbacks.ReadLastNewsId = [this] {
        return ::ReadLastNewsId(FFolders, FInstallation.SettingsPassPhrase);
    };
    callbacks.ShowNewsNotice = [this](const QString& text) { ShowNewsNotice(text); };
    callbacks.ShowNewsWindow = [this] { ShowNewsWindow(); };
    callbacks.CloseMainWindow = [this] { close(); };
    FPublisher = std::make_unique<TPublisherServices>(
        brand, LiveUpdateSettingsFor(FFolders, QString::fromLatin1(AppVersion)), *FMessageBox,
        std::move(callbacks));
    if (!LMDMessageHint1)
        LMDMessageHint1 = new TNewsNotice(this);
    // A hook that is already set stays in place. The default one looks up FPublisher when called,
    // so it reaches whichever object is held then.
    if (!Hooks.StartupCheck)
        Hooks.StartupCheck = [this] { FPublisher->StartupCheck(); };
    if (!Hooks.DisconnectHttp)
        Hooks.DisconnectHttp = [this] { FPublisher->Disconnect(); };
}

// The window lives on the stack, and exec() returns once it is closed. An id that cannot be stored
// leaves text in Error, which is shown to the user.
void TfrmMain::ShowNewsWindow() {
    auto save = [this](const QString& id) {
        const TLastNewsIdSave saved =
            ::SaveLastNewsId(FFolders, FInstallation.SettingsPassPhrase, id);
        if (!saved.Error.isEmpty())
            ShowError(saved.Error);
    };
    TfrmNews news(FPublisher->NewsList(), FPublisher->News(), save, this);
    news.exec();
}

// FPublisher is missing only when its start-up step failed, which was reported then.
void TfrmMain::btnNewsClick() {
    if (FPublisher)
        FPublisher->NewsButton();
}

void TfrmMain::btnUpdateClick() {
    if (FPublisher)
        FPublisher->CheckForUpdate(false);
}

void TfrmMain::ShowNewsNotice(const QString& text) {
    LMDMessageHint1->ShowAt(FC.btnNews, text);
}
