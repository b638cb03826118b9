/*
 * Puts a chosen banner picture into the matching one of two labels and fits the panel around it.
 * The overload taking the window changes settles the cursor and the cases without a banner, then
 * hands a TBannerPicture to the other overload, which loads it. The picture is decoded before
 * either label changes, so a failure only hides the panel.
 */
#include "BannerPicture.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPixmap>

namespace {
// The callers fill %1 and %2 in a single arg call, so a path that contains "%2" is left alone.
QString BannerError() {
    return QCoreApplication::translate("TBannerPicture",
                                       "Cannot load the banner picture \"%1\". %2");
}
} // namespace

TBannerShown ShowBannerPicture(const TBrandWindowChanges& changes, QWidget* panBanner,
                               QLabel* imgBanner, QLabel* gifBanner) {
    TBannerShown shown;
    // Returns with Ok false and an empty Error, leaving the controls untouched.
    if (!changes.Present)
        return shown;
    if (changes.BannerHandCursor) {
        imgBanner->setCursor(Qt::PointingHandCursor);
        gifBanner->setCursor(Qt::PointingHandCursor);
    }
    if (!changes.BannerPanelVisible || changes.BannerKind == TBannerKind::None) {
        panBanner->setVisible(false);
        shown.Ok = true;
        return shown;
    }

    return ShowBannerPicture({changes.BannerPicturePath, changes.BannerPictureFormat,
                              changes.BannerKind == TBannerKind::Animated},
                             panBanner, imgBanner, gifBanner);
}

TBannerShown ShowBannerPicture(const TBannerPicture& picture, QWidget* panBanner, QLabel* imgBanner,
                               QLabel* gifBanner) {
    TBannerShown shown;
    if (picture.Animated) {
        auto* movie = new QMovie(picture.Path, picture.Format, gifBanner);
        // Jumping to frame 0 decodes the first picture, which gives currentPixmap its size below.
        if (!movie->isValid() || !movie->jumpToFrame(0)) {
            shown.Error = BannerError().arg(picture.Path, movie->lastErrorString());
            delete movie;
            panBanner->setVisible(false);
            return shown;
        }
        // QLabel does not take ownership of a movie, so the old one is deleted here, once the
        // label has let go of it. The parent test spares a movie that belongs to another object.
        QMovie* previous = gifBanner->movie();
        gifBanner->setMovie(movie);
        if (previous && previous->parent() == gifBanner)
            delete previous; // a banner shown before this one
        gifBanner->resize(movie->currentPixmap().size());
        movie->start();
        imgBanner->setVisible(false);
        gifBanner->setVisible(true);
        // An animation 60 pixels high gives a panel of 70.
        shown.PanelHeight = gifBanner->height() + 10;
    } else {
        // The format is passed in because a name such as banner3.dat does not tell it.
        QImageReader reader(picture.Path, picture.Format);
        const QImage image = reader.read();
        if (image.isNull()) {
            shown.Error = BannerError().arg(picture.Path, reader.errorString());
            panBanner->setVisible(false);
            return shown;
        }
        imgBanner->setPixmap(QPixmap::fromImage(image));
        imgBanner->resize(image.size());
        gifBanner->setVisible(false);
        imgBanner->setVisible(true);
        shown.PanelHeight = imgBanner->height() + 10;
    }
    panBanner->setFixedHeight(shown.PanelHeight);
    panBanner->setVisible(true);
    shown.Ok = true;
    return shown;
}
