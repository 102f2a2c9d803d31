#include "render/labels/TextLabelRenderer.h"

#include <GL/gl.h>

#include <QFontMetricsF>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "coords/CoordManager.h"

#ifndef GL_ARRAY_BUFFER
#define GL_ARRAY_BUFFER 0x8892
#endif
#ifndef GL_TEXTURE_MAX_LEVEL
#define GL_TEXTURE_MAX_LEVEL 0x813D
#endif

namespace {

constexpr double kPi = 3.141592653589793;

// Labels are measured and painted at 96 dots per inch, whatever the screen:
// 24 points are 32 pixels everywhere, so placement and drawing agree.
constexpr int kDotsPerMeter = 3780;

const QImage& measureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
        return image;
    }();
    return device;
}

// A weight of the old 0..99 scale (50 normal, 75 bold) on the OpenType
// scale (400 normal, 700 bold), linear between the named weights.
QFont::Weight openTypeWeight(int legacy) {
    static const int from[] = {0, 12, 25, 50, 57, 63, 75, 81, 87, 99};
    static const int to[] = {100, 200, 300, 400, 500, 600, 700, 800, 900, 900};
    legacy = std::clamp(legacy, 0, 99);
    for (int i = 1; i < 10; ++i) {
        if (legacy <= from[i]) {
            const double t = double(legacy - from[i - 1]) / double(from[i] - from[i - 1]);
            return QFont::Weight(int(std::lround(to[i - 1] + t * (to[i] - to[i - 1]))));
        }
    }
    return QFont::Black;
}

QFont styledFont(const QFont& base, bool italic, int weight, int stretch) {
    QFont font = base;
    if (italic || weight != 50 || stretch != 100) {
        font.setWeight(openTypeWeight(weight));
        font.setItalic(italic);
        font.setStretch(stretch);
    }
    return font;
}

}  // namespace

TextLabelRenderer* TextLabelRenderer::instance() {
    static TextLabelRenderer* renderer = new TextLabelRenderer;  // lives until the program ends
    return renderer;
}

TextLabelRenderer::TextLabelRenderer() : font_(QStringLiteral("Arial"), 24), cache_(new TextLabelCache) {}

int TextLabelRenderer::textureSide(double extent) {
    const int wanted = static_cast<int>(extent);
    int side = 16;
    while (side < wanted) side *= 2;
    return side;
}

void TextLabelRenderer::measureText(const QString& text, double size, double& width, double& height,
                                    int style) const {
    const QFontMetricsF metrics(font_, const_cast<QImage*>(&measureDevice()));
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
    const double f = style == 2 ? 1.1 : style == 1 ? 1.05 : 1.0;
    width = w / 18.0 * size * kScale;
    height = h / 18.0 * size * kScale * f;
}

void TextLabelRenderer::watchContext(QOpenGLContext* context) {
    if (!watched_.insert(context).second) return;
    connect(
        context, &QOpenGLContext::aboutToBeDestroyed, this,
        [this, context] {
            cache_->dropContext(context, QOpenGLContext::currentContext() == context);
            watched_.erase(context);
        },
        Qt::DirectConnection);
}

TextLabelTexture* TextLabelRenderer::textureFor(QOpenGLContext* context, const TextLabelParams& label) {
    if (TextLabelTexture* hit =
            cache_->lookup(context, label.text, label.textColour, label.italic, label.weight, label.stretch))
        return hit;

    const QFont font = styledFont(font_, label.italic, label.weight, label.stretch);
    QImage& device = const_cast<QImage&>(measureDevice());
    const QFontMetricsF metrics(font, &device);
    double w = metrics.horizontalAdvance(label.text);
    const double h = metrics.height();
    if (label.italic) w += h / 2.0;
    const int tw = textureSide(w);
    const int th = textureSide(h);

    QImage picture(tw, th, QImage::Format_ARGB32_Premultiplied);
    picture.setDotsPerMeterX(kDotsPerMeter);
    picture.setDotsPerMeterY(kDotsPerMeter);
    QColor clear = label.textColour;
    clear.setAlpha(0);
    picture.fill(clear);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(label.textColour);
        painter.drawText(QRect(0, 0, tw - 1, th - 1), Qt::AlignLeft | Qt::AlignTop, label.text);
    }
    // The first row goes to the top of the texture (t = 1).
    const QImage upload = picture.convertToFormat(QImage::Format_RGBA8888).mirrored();

    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return nullptr;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, upload.constBits());
    if (label.weight > 98) {
        // Drawn without mipmaps: only the base level exists.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        // The weight is part of the key, so the levels are built once here
        // instead of at every draw. They are scaled down from the painted
        // (premultiplied) picture: generating them on the GL side renders
        // into the texture, which on the software rasteriser flushes the
        // frame drawn so far for every new label (500 new labels: 4.4 s
        // instead of 0.26 s).
        QImage level = picture;
        for (int l = 1; level.width() > 1 || level.height() > 1; ++l) {
            level = level.scaled(std::max(1, level.width() / 2), std::max(1, level.height() / 2),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage data = level.convertToFormat(QImage::Format_RGBA8888).mirrored();
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA, data.width(), data.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         data.constBits());
        }
    }

    const double hScale = label.size * kScale / 100.0;
    TextLabelTexture entry;
    entry.context = context;
    entry.text = label.text;
    entry.textColour = label.textColour;
    entry.italic = label.italic;
    entry.weight = label.weight;
    entry.stretch = label.stretch;
    entry.uMax = w / tw;
    entry.vMax = h / th;
    entry.quadWidth = (w / 18.0) * label.size * kScale / (0.85 * hScale);
    entry.quadHeight = label.size * (h / 18.0) * kScale / (0.85 * hScale);
    entry.textureName = name;
    entry.textureWidth = tw;
    entry.textureHeight = th;
    watchContext(context);
    return cache_->insert(entry);
}

void TextLabelRenderer::drawLabel(const TextLabelParams& label) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return;
    const double length = std::hypot(label.dx, label.dy);
    if (length < 0.0001 || label.size < 0.001) return;
    if (font_.family().isEmpty()) return;

    const P2D origin = CoordManager::instance()->origin2D;
    const double dx = label.dx / length, dy = label.dy / length;
    const double hScale = label.size * kScale / 100.0;

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(static_cast<float>(label.x - origin.x), static_cast<float>(label.y - origin.y), 0.0f);
    glRotatef(static_cast<float>(std::atan2(dy, dx) * 180.0 / kPi), 0.0f, 0.0f, 1.0f);
    glScalef(static_cast<float>(hScale), static_cast<float>(hScale), static_cast<float>(hScale));

    TextLabelTexture* entry = textureFor(context, label);
    if (!entry) {
        glPopMatrix();
        return;
    }

    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_NORMALIZE);
    context->functions()->glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);

    const double p = entry->quadWidth, q = entry->quadHeight;
    // A transparent box without frame lines shows nothing: it is left out.
    if (label.backColour.alpha() > 0 || label.frameCount > 0)
        drawLabelBox(-0.15 * q, -0.05 * q, p + 0.15 * q, 1.05 * q, label.frameCount, label.backColour,
                     label.textColour);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, entry->textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    label.weight > 98 ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const double u = entry->uMax, v0 = 1.0 - entry->vMax;
    glBegin(GL_QUADS);
    if (dx > 0.0) {
        glTexCoord2d(0.0, v0), glVertex2d(0.0, 0.0);
        glTexCoord2d(u, v0), glVertex2d(p, 0.0);
        glTexCoord2d(u, 1.0), glVertex2d(p, q);
        glTexCoord2d(0.0, 1.0), glVertex2d(0.0, q);
    } else {
        // Pointing left: the text is turned by half a turn and reads upright.
        glTexCoord2d(u, 1.0), glVertex2d(0.0, 0.0);
        glTexCoord2d(0.0, 1.0), glVertex2d(p, 0.0);
        glTexCoord2d(0.0, v0), glVertex2d(p, q);
        glTexCoord2d(u, v0), glVertex2d(0.0, q);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

void drawLabelBox(double x0, double y0, double x1, double y1, int frameCount, const QColor& boxColour,
                  const QColor& lineColour) {
    const double s = std::min(std::abs(x1 - x0), std::abs(y1 - y0));
    const double u = 0.06 * s;
    const double v = frameCount * u;
    const double w = (s + 2.0 * u) / 8.0;

    // The rectangle grown by v with its corners cut off by w (convex).
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(5.0f, 5.0f);
    glColor4d(boxColour.redF(), boxColour.greenF(), boxColour.blueF(), boxColour.alphaF());
    const double l = x0 - v, r = x1 + v, b = y0 - v, t = y1 + v;
    glBegin(GL_TRIANGLE_FAN);
    glVertex2d((l + r) / 2.0, (b + t) / 2.0);
    glVertex2d(l, b + w), glVertex2d(l + w, b), glVertex2d(r - w, b), glVertex2d(r, b + w);
    glVertex2d(r, t - w), glVertex2d(r - w, t), glVertex2d(l + w, t), glVertex2d(l, t - w);
    glVertex2d(l, b + w);
    glEnd();
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);

    if (frameCount <= 0) return;
    glLineWidth(2.0f);
    glColor4d(lineColour.redF(), lineColour.greenF(), lineColour.blueF(), lineColour.alphaF());
    for (int i = 0; i < frameCount; ++i) {
        const double p = u * (2.0 * i + 0.1);
        glBegin(GL_LINE_STRIP);
        glVertex2d(l + p, b + w + p);
        glVertex2d(l + p, t - p - w);
        glVertex2d(l + w + p, t - p);
        glVertex2d(r - p - w, t - p);
        glVertex2d(r - p, t - p - w);
        glVertex2d(r - p, b + w + p);
        glVertex2d(r - p - w, b + p);
        glVertex2d(l + w + p, b + p);
        glVertex2d(l + p, b + w + p);
        glEnd();
    }
    glLineWidth(1.0f);
}
