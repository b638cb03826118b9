#pragma once
// A push button of a designed least width that still widens for a caption its font or its
// text makes longer (a brand's caption, a skin's larger font, a translation), so the caption is
// never cut.

#include <QPushButton>

class TCaptionButton : public QPushButton {
public:
    TCaptionButton(const QString& caption, int designedWidth, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int FDesignedWidth;
};
