#include "Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

const QList<int> GlyphSizes = {16, 24, 32, 36, 48, 64};

QIcon ThemeIcon(const char* name, const QIcon& fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), fallback);
}

namespace {
const QColor GlyphInk(0x2b, 0x4a, 0x6f);

QIcon Draw(const std::function<void(QPainter&, qreal)>& paint) {
    QIcon icon;
    // Every size a 16, 24 or 32 pixel icon needs at 1x, 1.5x and 2x, each drawn at its own
    // size so none is scaled.
    for (int side : GlyphSizes) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 24.0, side / 24.0);
        paint(painter, side / 24.0);
        icon.addPixmap(pixmap);
    }
    return icon;
}
} // namespace

QIcon NewsGlyph() {
    return Draw([](QPainter& p, qreal) {
        p.setPen(QPen(GlyphInk, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xff, 0xf6, 0xd8));
        p.drawRoundedRect(QRectF(3, 6, 18, 13), 1.5, 1.5);
        p.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(12, 13.5), QPointF(20.5, 7)}));
    });
}

QIcon UpdateGlyph() {
    return Draw([](QPainter& p, qreal) {
        p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc runs from 100 to 390 degrees, leaving a gap from 30 to 100 where the arrowhead
        // goes.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 100 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(11, 1.5);
        head.lineTo(16, 4.8);
        head.lineTo(11, 8.2);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2e, 0x7d, 0x32));
        p.drawPath(head);
    });
}

QIcon HelpGlyph() {
    return Draw([](QPainter& p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1e, 0x63, 0xb5));
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        QFont font = p.font();
        font.setBold(true);
        // Counted in grid units, since the painter's scale applies to text too: 15 becomes 30
        // pixels in the 48-pixel picture.
        font.setPixelSize(15);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(2.5, 2.5, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon AppGlyph() {
    return Draw([](QPainter& p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x3b, 0x5c));
        p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
        // A pen nib: the ink that rides out to every directory.
        QPainterPath nib;
        nib.moveTo(12, 4);
        nib.lineTo(17, 12);
        nib.lineTo(12, 20);
        nib.lineTo(7, 12);
        nib.closeSubpath();
        p.setBrush(QColor(0xf2, 0xc1, 0x4e));
        p.drawPath(nib);
        // The slit and hole use the background's colour, so they look cut out of the nib.
        p.setPen(QPen(QColor(0x1f, 0x3b, 0x5c), 1.2));
        p.drawLine(QPointF(12, 9), QPointF(12, 19));
        p.setBrush(QColor(0x1f, 0x3b, 0x5c));
        p.drawEllipse(QPointF(12, 11), 1.3, 1.3);
    });
}

namespace {
QIcon OutcomeGlyph(const QColor& disc, const std::function<void(QPainter&)>& mark) {
    return Draw([disc, mark](QPainter& p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        mark(p);
    });
}
} // namespace

QIcon AcceptedGlyph() {
    return OutcomeGlyph(QColor(0x2e, 0x7d, 0x32), [](QPainter& p) {
        p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
    });
}

QIcon RefusedGlyph() {
    return OutcomeGlyph(QColor(0xc6, 0x28, 0x28), [](QPainter& p) {
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    });
}
