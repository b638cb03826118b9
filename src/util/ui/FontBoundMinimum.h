#pragma once
// Keeps a field's size limits in characters and lines of whatever font it has, so a larger
// font (a brand's skin, the desktop's setting) never leaves a field too small to use, and its
// designed size still holds where that is larger.

#include <QObject>

class QWidget;

struct TFieldSize {
    int Chars = 0;      // average characters of width at the least (0: no limit)
    int Lines = 0;      // text lines of height at the least (0: no limit)
    int Extra = 0;      // pixels of frame and margins around the text
    int FixedWidth = 0; // the designed width, kept unless the characters need more
    int MaxHeight = 0;  // the designed height it grows no further than, unless its lines need more
};

class TFontBoundMinimum : public QObject {
public:
    // Owned by field.
    TFontBoundMinimum(QWidget* field, const TFieldSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply(QWidget* field) const;
    TFieldSize FSize;
};
