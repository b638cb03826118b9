#pragma once
// Loads the banner picture the brand settings chose into the two banner labels of the main
// window: an animation plays in gifBanner, a still picture shows in imgBanner.

#include "BrandSettings.h"

#include <QByteArray>
#include <QString>

class QLabel;
class QWidget;

struct TBannerShown {
    bool Ok = false;
    QString Error;       // the picture could not be read; the banner panel is then hidden
    int PanelHeight = 0; // picture height + 10
};

// One banner picture: read from Path in Format, played as an animation or shown still.
struct TBannerPicture {
    QString Path;
    QByteArray Format;
    bool Animated = false;
};

// Shows the picture in the label of its kind, sizing the label to the picture and the panel to
// the label; on a picture that cannot be read the panel is hidden.
TBannerShown ShowBannerPicture(const TBannerPicture& picture, QWidget* panBanner, QLabel* imgBanner,
                               QLabel* gifBanner);

// Applies the banner part of changes (kind, path, format, hand cursor, panel visibility) to
// the window's controls, sizing the label to the picture and the panel to the label.
TBannerShown ShowBannerPicture(const TBrandWindowChanges& changes, QWidget* panBanner,
                               QLabel* imgBanner, QLabel* gifBanner);
