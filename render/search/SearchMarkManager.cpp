/*
 * Draws search result marks with fixed-function OpenGL and finds the mark under the pointer.
 * SearchDrawable2D::draw hands each frame to the manager, which draws the streets first and then
 * the textured symbols. The vector layer may draw the streets earlier through
 * drawStreetsUnderLabels; the flag streetsDrawn_ carries that to the next draw, which skips them
 * and clears it. Drawing and mouseEvent share the same geographic conversion and halfSize, so
 * sizes follow the camera's eye height. Drawing needs a current GL context, since icon textures
 * are loaded on first use.
 */
#include "render/search/SearchMarkManager.h"

#include <GL/gl.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/Product.h"
#include "coords/CoordManager.h"
#include "render/Camera.h"
#include "render/DispManager.h"

namespace {

constexpr double kEdgeTolerance = 1e-6;
// Reach of the pointer around a street in screen pixels; mouseEvent turns it into map units.
constexpr double kStreetPixels = 5.0;

// Held in a function-local static, so a source can be set before a manager exists.
SearchMarkManager::PoiDesignSource& poiDesignSource() {
    static SearchMarkManager::PoiDesignSource source;
    return source;
}

// The picture of a design: the file below the product's installation
// folder (or as given), else a red ring on white.
QImage iconPicture(const std::string& icon) {
    QString path = QString::fromStdString(icon);
    // The name is tried as given first; the installation folder is put in front only when that
    // yields no picture and a product is current.
    if (!icon.empty() && QImage(path).isNull()) {
        if (const Product* product = Product::current())
            path = product->getInstallDir() + QLatin1Char('/') + QString::fromStdString(icon);
    }
    QImage image(path);
    if (image.isNull()) {
        image = QImage(32, 32, QImage::Format_RGBA8888);
        // A new QImage has undefined pixels, so the area around the ring must be cleared first.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(Qt::red, 4));
        // The pen reaches 2 pixels beyond the ellipse, so the ring covers 1 to 31 and stays inside
        // the 32 pixel picture.
        painter.drawEllipse(QRectF(3, 3, 26, 26));
    }
    // This format stores the bytes as R, G, B, A, which is what the upload in textureId declares.
    return image.convertToFormat(QImage::Format_RGBA8888);
}

bool inBox(const P2D& point, const P2D& centre, double h) {
    return std::fabs(point.x - centre.x) <= h + kEdgeTolerance &&
           std::fabs(point.y - centre.y) <= h + kEdgeTolerance;
}

// Projects p onto a-b and clamps to the ends. For a = (0,0), b = (10,0), the point (3,4) gives t =
// 0.3 and distance 4, while (13,4) is clamped to t = 1 and gives 5. A segment without length is
// measured from a, avoiding a division by zero.
double segmentDistance(const P2D& p, const P2D& a, const P2D& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

namespace marks {

unsigned int FeaturePOIDesign::textureId() const {
    if (texture_ != 0) return texture_;
    const QImage image = iconPicture(icon);
    GLuint id = 0;
    glGenTextures(1, &id);
    // Nothing is cached on failure, so the next call tries again.
    if (id == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Top row first: texture row 0 is the picture's top (t = 0 at the top).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
    texture_ = id;
    return texture_;
}

void FeaturePOIDesign::release() const {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    // Zero makes the next textureId() load the icon anew instead of returning a deleted name.
    texture_ = 0;
}

}  // namespace marks

void SearchDrawable2D::draw() {
    if (!visible) {
        // The marks may be hidden after the streets were drawn under the labels; a flag left set
        // would suppress the streets in a later frame.
        SearchMarkManager::instance()->streetsDrawn_ = false;
        return;
    }
    SearchMarkManager::instance()->draw(dispManager);
}

SearchMarkManager* SearchMarkManager::instance() {
    // Deliberately held by pointer and not deleted, so the manager stays usable until the process
    // ends.
    static SearchMarkManager* manager = new SearchMarkManager();
    return manager;
}

SearchMarkManager::SearchMarkManager() {
    placeDesign.icon = "Features/Icons/suchmarke.png";
    addressDesign.icon = "Features/Icons/house.png";
    // The width must be in the table before selectLevel(0) caches it, because StreetShape::styleOf
    // asks for width(-1), the cached width.
    streetDesign.setWidth(0, 10.0);
    streetDesign.selectLevel(0);
    streetDesign.setFillColor(RGBAColor(1.0f, 0.0f, 0.0f, 1.0f));
    streetDesign.setBorderColor(RGBAColor(0.0f, 0.0f, 0.0f, 1.0f));
}

void SearchMarkManager::setPoiDesignSource(PoiDesignSource source) { poiDesignSource() = std::move(source); }

SearchDrawable2D* SearchMarkManager::drawable2D() {
    if (!drawable2D_) drawable2D_ = std::make_unique<SearchDrawable2D>();
    return drawable2D_.get();
}

SearchDrawable3D* SearchMarkManager::drawable3D() {
    if (!drawable3D_) drawable3D_ = std::make_unique<SearchDrawable3D>();
    return drawable3D_.get();
}

// The size grows with eye height and shrinks with the number of rows. With symbolSize 24, eye
// height 1000 and 500 rows, the result is 24 * (1000 / 24) / 500 * 25 = 50 map units. Without rows
// it is 0, which avoids dividing by zero.
double SearchMarkManager::halfSize(const marks::FeaturePOIDesign& design, const Camera& camera) {
    const int rows = static_cast<int>(camera.yRes);
    if (rows <= 0) return 0.0;
    return design.symbolSize * (camera.EyePos.z / 24.0) / rows * 25.0;
}

void SearchMarkManager::drawIcon(const marks::FeaturePOIDesign& design, double lon, double lat, double h,
                                 double alpha) const {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, design.textureId());
    const P2D p = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
    // White leaves the texture's colours unchanged under the default modulation, so only alpha
    // takes effect.
    glColor4d(1.0, 1.0, 1.0, alpha);
    glBegin(GL_QUADS);
    // The lower corners take t = 1 because the picture's top row was uploaded as texture row 0.
    glTexCoord2d(0.0, 1.0);
    glVertex3d(p.x - h, p.y - h, 1.0);
    glTexCoord2d(1.0, 1.0);
    glVertex3d(p.x + h, p.y - h, 1.0);
    glTexCoord2d(1.0, 0.0);
    glVertex3d(p.x + h, p.y + h, 1.0);
    glTexCoord2d(0.0, 0.0);
    glVertex3d(p.x - h, p.y + h, 1.0);
    glEnd();
    glDisable(GL_BLEND);
    // Texturing must be off before the outline, or the red lines would be coloured by the icon.
    glDisable(GL_TEXTURE_2D);
    glLineWidth(3.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_STRIP);
    glVertex3d(p.x - h, p.y - h, 1.0);
    glVertex3d(p.x + h, p.y - h, 1.0);
    glVertex3d(p.x + h, p.y + h, 1.0);
    glVertex3d(p.x - h, p.y + h, 1.0);
    glVertex3d(p.x - h, p.y - h, 1.0);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SearchMarkManager::drawStreetsUnderLabels() {
    // Hidden marks stay hidden under the names as well.
    if (drawable2D_ && !drawable2D_->visible) return;
    drawStreets();
    // Tells the next draw() to leave the streets out, even when the list was empty.
    streetsDrawn_ = true;
}

void SearchMarkManager::drawStreets() {
    // Each set up with the marks' design.
    for (const StreetMark& street : streetMarks) {
        // StreetShape::draw takes colours and widths from the shared style, not from its argument;
        // without this call the marks would appear in whichever design was applied last.
        StreetShape::applyDesign(&streetDesign);
        street.shape.draw(&streetDesign);
    }
}

void SearchMarkManager::draw(const DispManager* display) {
    // Streets first, under the symbols: here unless the vector layer drew
    // them under its names in this frame.
    const bool drawn = streetsDrawn_;
    // Cleared before the camera check, so a call that returns early also uses up the flag.
    streetsDrawn_ = false;
    const Camera* camera = display ? &display->camera : camera2D_;
    if (!camera) return;
    if (!drawn) drawStreets();

    const double alpha = placeDesign.opacity;
    for (const marks::SearchResultV6& m : placeMarks)
        drawIcon(placeDesign, m.longitude, m.latitude, halfSize(placeDesign, *camera), alpha);
    for (const marks::SearchResultV6& m : addressMarks)
        drawIcon(addressDesign, m.longitude, m.latitude, halfSize(addressDesign, *camera), alpha);
    for (const marks::SearchMark& m : featureMarks) {
        // Looked up per mark, since each subtype can have its own design.
        const marks::FeaturePOIDesign* design = poiDesignSource() ? poiDesignSource()(m.poiSubtype) : nullptr;
        if (!design) continue;
        drawIcon(*design, m.longitude, m.latitude, halfSize(*design, *camera), alpha);
    }
}

QString SearchMarkManager::mouseEvent(const P2D& point) const {
    if (!camera2D_) return {};
    const CoordManager* cm = CoordManager::instance();
    const double h = halfSize(placeDesign, *camera2D_);
    for (const marks::SearchResultV6& m : placeMarks) {
        if (inBox(point, cm->convertGeoTo2D(m.longitude, m.latitude, true), h))
            return QString::number(m.kind) + QLatin1Char(' ') + QString::fromUtf8(m.name.c_str());
    }
    for (const marks::SearchResultV6& m : addressMarks) {
        if (inBox(point, cm->convertGeoTo2D(m.longitude, m.latitude, true), h))
            return QString::fromUtf8(m.name.c_str());
    }
    for (const marks::SearchMark& m : featureMarks) {
        if (inBox(point, cm->convertGeoTo2D(m.longitude, m.latitude, true), h)) return m.name;
    }
    const int rows = static_cast<int>(camera2D_->yRes);
    // At eye height 1000 and 500 rows, 5 pixels become 10 map units.
    const double tolerance = rows > 0 ? kStreetPixels * camera2D_->EyePos.z / rows : 0.0;
    // Street shapes hold map coordinates (the origin not subtracted), the
    // pointer is local.
    const P2D at = cm->addOrigin(point);
    for (const StreetMark& street : streetMarks) {
        const std::vector<P2D>& pts = street.shape.pointList();
        if (pts.empty()) continue;
        // The box is widened by the tolerance: a straight east-west or
        // north-south street has a box without height or width.
        const BBox2D box = street.shape.bbox();
        if (at.x < box.min.x - tolerance || at.x > box.max.x + tolerance || at.y < box.min.y - tolerance ||
            at.y > box.max.y + tolerance)
            continue;
        // A single point has no segment to measure, so its distance is taken directly; otherwise
        // the infinite start value yields to the first segment.
        double distance = pts.size() == 1 ? std::hypot(at.x - pts[0].x, at.y - pts[0].y) : HUGE_VAL;
        for (size_t i = 1; i < pts.size(); ++i)
            distance = std::min(distance, segmentDistance(at, pts[i - 1], pts[i]));
        // The first street within reach wins, not the nearest. The strict comparison means a
        // tolerance of 0 matches nothing.
        if (distance < tolerance) return street.label;
    }
    return {};
}
