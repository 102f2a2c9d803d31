// The title picture the program shows while it starts, "titel_de.f3d" in the
// installation folder: a PNG (the reader takes the format from the content)
// with a transparent margin, so the splash gets a rounded outline. Only
// shapes, no text: the generator runs without a font system.
#include "tools/demodata/DemoData.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>

namespace demo {

bool writeSplashPicture(const QString& folder, const Options&, QString* error) {
    const int w = 480, h = 300;
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(4, 4, w - 8, h - 8), 24, 24);
        p.setClipPath(card);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0.0, QColor(40, 90, 170));
        sky.setColorAt(0.7, QColor(170, 205, 240));
        p.fillPath(card, sky);
        // Two ridges of hills, the far one paler.
        const auto ridge = [&](double base, double amp, double period, double phase, const QColor& colour) {
            QPainterPath hills;
            hills.moveTo(0, h);
            for (int x = 0; x <= w; x += 4)
                hills.lineTo(x, base - amp * std::sin(x / period + phase) - amp * 0.4 * std::sin(x / (period * 0.37)));
            hills.lineTo(w, h);
            hills.closeSubpath();
            p.fillPath(hills, colour);
        };
        ridge(h * 0.62, 34, 70, 0.8, QColor(110, 140, 120));
        ridge(h * 0.78, 22, 45, 2.1, QColor(60, 120, 60));
        // A flight line across the hills.
        p.setPen(QPen(QColor(220, 40, 40), 4, Qt::DashLine, Qt::RoundCap));
        p.drawLine(QPointF(w * 0.12, h * 0.85), QPointF(w * 0.85, h * 0.30));
        p.setClipping(false);
        p.setPen(QPen(QColor(30, 50, 80), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(card);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QString file = folder + QStringLiteral("/titel_de.f3d");
    QSaveFile out(file);
    if (!picture.save(&buffer, "PNG") || !out.open(QIODevice::WriteOnly) || out.write(png) != png.size() ||
        !out.commit()) {
        if (error) *error = featuredb::messages::cannotWrite(file);
        return false;
    }
    return true;
}

}  // namespace demo
