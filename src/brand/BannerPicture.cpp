/*
 * Puts the chosen banner into the window: a film in one label or a still picture in the other,
 * with the panel's height fitted to it. The panel is shown only after the picture has loaded; if
 * loading fails, it is hidden and the error text names the file.
 */
#include "BannerPicture.h"

#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPixmap>

TBannerShown ShowBannerPicture(const TBrandWindowChanges& changes, QWidget* panBanner,
                               QLabel* imgBanner, QLabel* gifBanner) {
    TBannerShown shown;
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

    if (changes.BannerKind == TBannerKind::Animated) {
        // The label is the movie's parent and deletes it later; a movie that fails to load is
        // deleted below at once.
        auto* movie = new QMovie(changes.BannerPicturePath, changes.BannerPictureFormat, gifBanner);
        if (!movie->isValid()) {
            shown.Error = QStringLiteral("Cannot load the banner picture \"%1\". %2")
                              .arg(changes.BannerPicturePath, movie->lastErrorString());
            delete movie;
            panBanner->setVisible(false);
            return shown;
        }
        // Loads the first frame before the label is sized, because currentPixmap() has no size
        // until a frame has been read.
        movie->jumpToFrame(0);
        gifBanner->setMovie(movie);
        gifBanner->resize(movie->currentPixmap().size());
        movie->start();
        imgBanner->setVisible(false);
        gifBanner->setVisible(true);
        // Ten pixels more than the picture: a height of 60 gives a panel of 70.
        shown.PanelHeight = gifBanner->height() + 10;
    } else {
        // The file's own name ends in .dat and says nothing about its kind, so the format is
        // passed along. An empty format makes the reader detect it from the content.
        QImageReader reader(changes.BannerPicturePath, changes.BannerPictureFormat);
        const QImage image = reader.read();
        if (image.isNull()) {
            shown.Error = QStringLiteral("Cannot load the banner picture \"%1\". %2")
                              .arg(changes.BannerPicturePath, reader.errorString());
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
