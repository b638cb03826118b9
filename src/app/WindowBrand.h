#pragma once
// The brand values the main window shows, as plain values. The brand settings loader fills
// one of these when dbsettings.dat exists; without it the window keeps its own definition.

#include <QByteArray>
#include <QString>

struct TWindowBrand {
    QString Caption; // empty: the caption stays "Inkrider"
    bool NewsButtonVisible = true;
    QString MakeMoneyCaption; // empty: "Make Money"
    QString AffiliateURL;     // "Make Money"
    QString AppHelpURL;       // "Help"
    QString WelcomeText;      // HTML; empty: no welcome page

    bool BannerPanelVisible = true;
    QString BannerPicturePath;      // empty: no picture
    QByteArray BannerPictureFormat; // "gif", "png", ...; empty: told from the content
    bool BannerAnimated = false;    // play as an animation (a GIF)
    QString BannerClickURL;         // not empty: the banner opens it and shows the hand cursor

    bool LinkPanelVisible = true;
    QString Link1Caption, Link1URL;
    QString Link2Caption, Link2URL;

    QString StyleSheet; // empty: the built-in look stays
    QString IconPath;   // empty: the built-in icon stays
};
