#pragma once
// Places widgets at fixed design coordinates inside their parent and lets chosen edges follow
// the parent's edges when it grows or shrinks, so a form keeps its designed look at any size.

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

enum TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class TAnchorLayout : public QLayout {
public:
    // designSize: the parent's size for which the design rectangles are given.
    TAnchorLayout(QWidget* parent, QSize designSize);
    ~TAnchorLayout() override;

    // rect is relative to the parent's top-left corner (not to its contents rectangle).
    void Place(QWidget* widget, QRect rect, int anchors = akLeft | akTop);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // Where rect, designed for designSize, lands in a parent of size actual.
    static QRect Anchored(QRect rect, int anchors, QSize designSize, QSize actual);

private:
    struct TPlacement {
        QLayoutItem* Item = nullptr;
        QRect Rect;
        int Anchors = akLeft | akTop;
    };
    QList<TPlacement> FItems;
    QSize FDesignSize;
};
