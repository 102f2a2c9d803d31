/*
 * Shows an overview picture as an inset with marks for pointer, visible area or camera, and turns
 * clicks on it into a fly-to target. loadProduct reads layout and layers through readConfig; the
 * pictures themselves are loaded when draw first needs them. The slots bring positions into the
 * picture's coordinate system, and updateView derives from them the current layer and texWindow,
 * the part of the picture on show. toWindow and windowToOverview both rely on these two, so a
 * click is read against what the last draw showed.
 */
#include "render/gadgets/OverviewMap.h"

#include <GL/gl.h>

#include <QImageReader>
#include <QMouseEvent>
#include <QPixelFormat>

#include <algorithm>
#include <cmath>

#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/Paths.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "geometry/core/KexError.h"
#include "render/TextureAccess.h"
#include "render/gadgets/TextureLocking.h"

#ifndef GL_CLAMP_TO_BORDER
#define GL_CLAMP_TO_BORDER 0x812D
#endif

namespace {

constexpr double kPi = 3.141592653589793;

// Window positions and sizes of the file in whole pixels, kept to a range in
// which the window arithmetic cannot overflow (also the fly-to target, whose
// signal carries ints).
int toPixels(double value, double limit = 1.0e6) {
    // Values that are not finite become 0, since casting them to int is undefined. Others are cut
    // towards zero: 3.7 gives 3 and -3.7 gives -3.
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

// 600 gives 1024, 512 stays 512, and 1 or less gives 1. The bound at 2^30 stops the doubling
// before int overflows.
int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p *= 2;
    return p;
}

// A box shrunk to a single point still counts as set; one with min above max, or with a NaN, does
// not.
bool isSet(const BBox2D& box) { return box.min.x <= box.max.x && box.min.y <= box.max.y; }

}  // namespace

OverviewMap::OverviewMap(QObject* parent) : Gadget(parent) {
    texLeft = 0.0f;
    texTop = 1.0f;
    texRight = 1.0f;
    texBottom = 0.0f;
}

OverviewMap::~OverviewMap() { clearLayers(); }

void OverviewMap::clearLayers() {
    // The handles live in the layer records, so the textures have to be given back before the list
    // is emptied.
    for (OverviewLayer& layer : layers) unlockAndRelease(layer.texture);
    layers.clear();
    currentLayer = 0;
}

// ------------------------------------------------------------------ loading

bool OverviewMap::loadProduct(int newMode) {
    // The mode is stored before anything can fail, because slotSwitchProduct passes it back in for
    // the next product. 0 is the 2D view and 1 the 3D view; another mode has no file name, so
    // readConfig returns false.
    mode = newMode;
    Product* product = Product::current();
    if (!product) return false;
    const QString overviewFolder =
        product->getInstallDir() + QLatin1Char('\\') + product->getOverviewMapDir();
    const QString name = newMode == 0   ? product->getOverviewMap2DConfig()
                         : newMode == 1 ? product->getOverviewMap3DConfig()
                                        : QString();
    ConfigManager* settings = ConfigManager::instance();
    // This has to be known before readConfig, whose setGeometry call may already lay out the
    // button for the open or the minimised state.
    minimised = newMode == 1 ? !settings->getShowOverviewMap3D() : !settings->getShowOverviewMap2D();
    if (!readConfig(overviewFolder, name)) return false;
    // setGeometry skips the layout while the window size is unknown, so the button's offsets are
    // brought up to date here in any case.
    layoutButton();
    return true;
}

bool OverviewMap::readConfig(const QString& overviewFolder, const QString& fileName) {
    if (fileName.isEmpty()) return false;
    XML_File file;
    // If the file cannot be opened, the error is reported and the layers and layout read earlier
    // stay as they are.
    if (!file.openForLoad(resolvePath(overviewFolder + QLatin1Char('\\') + fileName),
                          QStringLiteral("Overview-Config-File"))) {
        KexError(4, "OverviewMap::readConfig", "%s", file.takeErrorText().toUtf8().constData());
        return false;
    }
    // A reread replaces what was read before (a product switch must not keep
    // the old product's pictures).
    clearLayers();
    folder = overviewFolder;
    coordSystem = coordSystemFromString(file.readString(QStringLiteral("COORDSYSTEM"), QString()));
    zone = file.readInt(QStringLiteral("ZONE"), 0);
    backgroundColor = file.readColor(QStringLiteral("BACKGROUNDCOLOR"), RGBAColor(0.0f, 0.0f, 0.0f, 1.0f));
    texScaleMin = file.readDouble(QStringLiteral("TEXSCALEMINLIMIT"), 0.05);
    texScaleMax = file.readDouble(QStringLiteral("TEXSCALEMAXLIMIT"), 1.0);
    borderFactor = file.readDouble(QStringLiteral("BORDERFACTOR"), 0.5);
    const P2D button = file.readP2D(QStringLiteral("MINIMIZEBUTTONPOSITION"), P2D(0.0, 0.0));
    const P2D minimisedButton = file.readP2D(QStringLiteral("MINIMIZEDBUTTONPOSITION"), P2D(0.0, 0.0));
    buttonPosition = P2D(toPixels(button.x), toPixels(button.y));
    minimisedButtonPosition = P2D(toPixels(minimisedButton.x), toPixels(minimisedButton.y));
    const P2D buttonSize = file.readP2D(QStringLiteral("MINIMIZEBUTTONSIZE"), P2D(0.0, 0.0));
    // Offsets and sizes are kept in logical pixels; layoutButton applies the pixel ratio.
    minimiseButton.offsetX = buttonPosition.x;
    minimiseButton.offsetY = buttonPosition.y;
    minimiseButton.width = toPixels(buttonSize.x);
    minimiseButton.height = toPixels(buttonSize.y);
    const P2D position = file.readP2D(QStringLiteral("WINDOWPOSITION"), P2D(0.0, 0.0));
    const P2D size = file.readP2D(QStringLiteral("WINDOWSIZE"), P2D(0.0, 0.0));
    // The button positions must be set by now, because this can lead through geometryChanged to
    // layoutButton, which reads them.
    setGeometry(toPixels(position.x), toPixels(position.y), toPixels(size.x), toPixels(size.y));

    int count = file.readInt(QStringLiteral("LAYERS"), 0);
    // A count of 0 or less simply gives an empty list, and draw then shows nothing.
    if (count > kMaxLayers) {
        KexError(4, "OverviewMap::readConfig", "%d layers, only the first %d are read", count, kMaxLayers);
        count = kMaxLayers;
    }
    OverviewLayer record;
    // The suffix becomes part of the texture key, so the 2D and the 3D inset ask for the same
    // picture under different keys.
    record.textureKeySuffix = mode == 0 ? QStringLiteral("2D") : mode == 1 ? QStringLiteral("3D") : QString();
    for (int i = 0; i < count; ++i) {
        // A missing entry reads as defaults (the file class reports the index).
        XML_File entry = file.getListElement(QStringLiteral("LAYER"), i);
        record.path =
            overviewFolder + QLatin1Char('\\') + entry.readString(QStringLiteral("TEXTURENAME"), QString());
        record.geometry = entry.readBBox2D(QStringLiteral("GEOMETRYBBOX2D"), BBox2D());
        record.maxLevel = entry.readDouble(QStringLiteral("MAXLEVEL"), 0.0);
        record.minLevel = entry.readDouble(QStringLiteral("MINLEVEL"), 0.0);
        const QString alignment = entry.readString(QStringLiteral("ALIGNMENT"), QString());
        if (alignment == QLatin1String("Center"))
            record.alignment = 1;
        else if (alignment == QLatin1String("Float"))
            record.alignment = 2;
        layers.append(record);
    }
    file.close();
    return true;
}

// Loads the layer's picture and derives its aspect values. On every failure the texture stays 0,
// so a later draw tries again.
void OverviewMap::loadLayerTexture(OverviewLayer& layer) {
    unlockAndRelease(layer.texture);
    TextureAccess* access = textureAccess();
    if (!access) return;
    // The picture must lie in the overview folder.
    const QString base = resolvePath(folder);
    const QString path = resolvePath(layer.path);
    // Both paths are resolved before they are compared. A texture name that leads out of the
    // folder, or to the folder itself, loads nothing.
    if (!isPathBelow(path, base) || path == base) return;
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!reader.canRead() || size.width() <= 0 || size.height() <= 0) return;
    layer.imageWidth = size.width();
    layer.imageHeight = size.height();
    // The texture size asked for is rounded up, 600 x 400 becoming 1024 x 512, while the aspect
    // below comes from the picture's own size.
    layer.textureWidth = powerOfTwoAtLeast(layer.imageWidth);
    layer.textureHeight = powerOfTwoAtLeast(layer.imageHeight);
    layer.imageAspect = double(layer.imageWidth) / double(layer.imageHeight);
    // These factors make up for picture units running from 0 to 1 on both axes. A 600 x 400
    // picture gets aspectU 1 and aspectV 1.5: the same length on screen spans 1.5 times as much of
    // the height as of the width.
    if (layer.imageAspect > 1.0) {
        layer.aspectU = 1.0;
        layer.aspectV = layer.imageAspect;
    } else {
        layer.aspectV = 1.0;
        layer.aspectU = 1.0 / layer.imageAspect;
    }
    const bool hasAlpha = QImage::toPixelFormat(reader.imageFormat()).alphaUsage() == QPixelFormat::UsesAlpha;
    TextureDesc desc;
    desc.fileName = path.toStdString();
    desc.keyName = (layer.path + layer.textureKeySuffix).toStdString();
    desc.noAlpha = hasAlpha ? 0 : 1;
    desc.constantAlpha = 255;
    desc.targetWidth = layer.textureWidth;
    desc.targetHeight = layer.textureHeight;
    layer.texture = access->createTexture(desc);
    if (layer.texture != 0 && textureLocking().lock) textureLocking().lock(layer.texture);
}

// ------------------------------------------------------------------ slots

void OverviewMap::slotSwitchProduct() {
    // The layers go even if the new product has no readable configuration; the inset then stays
    // empty instead of showing the old product's pictures.
    clearLayers();
    loadProduct(mode);
}

void OverviewMap::slotSetPosition(int px, int py, int) {
    // (0, 0) is taken as no position and leaves the mark where it was, as does a conversion that
    // fails below.
    if (px == 0 && py == 0) return;
    const CoordManager* coords = CoordManager::instance();
    const P2D grid = coords->addOrigin(P2D(px, py));
    if (coordSystem == coords->system2D) {
        pointerPosition = grid;
        return;
    }
    double x = 0.0, y = 0.0;
    if (coords->convert(grid.x, grid.y, coords->system2D, coords->zone2D, x, y, coordSystem, zone))
        pointerPosition = P2D(x, y);
}

void OverviewMap::slotClippingArea(BBox2D box) {
    // The area comes in local 2D coordinates; like the pointer it is taken to
    // grid coordinates (origin added) before it is compared with the picture.
    const CoordManager* coords = CoordManager::instance();
    const P2D a = coords->addOrigin(box.min), b = coords->addOrigin(box.max);
    if (!isSet(box)) {
        // An unset area makes clipBox unset too; drawMarks2D then leaves out the outline and
        // updateView falls back to a fixed scale.
        clipBox = BBox2D();
    } else if (coordSystem == coords->system2D) {
        clipBox = BBox2D(a, b);
    } else if (coordSystem == csMERCATOR) {
        // Half the width is turned into degrees by counting 40 000 000 units as 360. A box 1 000
        // 000 wide gives w = 4.5, so the result is a square of 9 degrees around the converted
        // centre, whatever the height of the box was.
        const double w = box.width() * 0.5 / 40000000.0 * 360.0;
        const P2D centre((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
        double x = 0.0, y = 0.0;
        if (coords->convert(centre.x, centre.y, coords->system2D, coords->zone2D, x, y, csMERCATOR, zone))
            clipBox = BBox2D(P2D(x - w, y - w), P2D(x + w, y + w));
    } else {
        double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
        // Both corners must convert; otherwise the previous box stays.
        if (coords->convert(a.x, a.y, coords->system2D, coords->zone2D, ax, ay, coordSystem, zone) &&
            coords->convert(b.x, b.y, coords->system2D, coords->zone2D, bx, by, coordSystem, zone))
            clipBox = BBox2D(P2D(ax, ay), P2D(bx, by));
    }
    clipCentre = P2D((clipBox.min.x + clipBox.max.x) / 2.0, (clipBox.min.y + clipBox.max.y) / 2.0);
    // In the 2D view the visible area decides what the inset shows. In the 3D view
    // slotCameraChanged sets viewCentre and viewBox, so they are left alone here.
    if (mode == 0) {
        viewCentre = clipCentre;
        viewBox = clipBox;
    }
}

void OverviewMap::slotCameraChanged(Camera camera) {
    const CoordManager* coords = CoordManager::instance();
    const P2D geo = coords->convert3DToGeo(camera.EyePos.x, camera.EyePos.y);
    P2D position = coords->convertGeoTo2D(geo.x, geo.y, false);
    if (coordSystem != coords->system2D) {
        double x = 0.0, y = 0.0;
        if (!coords->convert(position.x, position.y, coords->system2D, coords->zone2D, x, y, coordSystem,
                             zone))
            return;
        position = P2D(x, y);
    }
    // The position is stored in every mode; what follows is needed for the 3D inset only.
    cameraPosition = position;
    if (mode != 1) return;
    viewCentre = cameraPosition;
    // The area grows with the eye's height: an eye at 1000 gives a box 10 000 wide, so a floating
    // layer zooms out as the camera climbs.
    const double half = 5.0 * camera.EyePos.z;
    viewBox = BBox2D(P2D(position.x - half, position.y - half), P2D(position.x + half, position.y + half));
    const V3D d = camera.Poi - camera.EyePos;
    // Degrees counterclockwise from +x, brought into the range above 0 up to 360. North gives 90 +
    // 360 = 450 and then 90; east stays at 360, which draws the same as 0.
    double angle = std::atan2(d.y, d.x) * 180.0 / kPi + 360.0;
    if (angle > 360.0) angle -= 360.0;
    cameraAngle = angle;
    // fovX is kept in degrees.
    coneFactor = std::sin(camera.fovX * kPi / 180.0);
}

// ------------------------------------------------------------------ coordinates

P2D OverviewMap::layerUnits(const OverviewLayer& layer, const P2D& point) {
    // Maps the layer's area to 0..1 on each axis, v counting up from min.y. For an area from 100
    // to 300 in x, 150 gives 0.25. Points outside give values below 0 or above 1, and an area
    // without extent gives 0 instead of a division by zero.
    const double w = layer.geometry.width(), h = layer.geometry.height();
    const double u = w > 0.0 ? (point.x - layer.geometry.min.x) / w : 0.0;
    const double v = h > 0.0 ? (point.y - layer.geometry.min.y) / h : 0.0;
    return P2D(u, v);
}

P2D OverviewMap::toWindow(double ox, double oy) const {
    if (layers.isEmpty()) return P2D(rect.min.x, rect.min.y);
    // Goes from overview coordinates to picture units, then to the share of texWindow, then to the
    // rectangle. With texWindow from 0.25 to 0.75, a u of 0.5 lands in the middle. Nothing is
    // clamped, so drawMarks2D does its own test or clipping against rect.
    const P2D t = layerUnits(layers[std::clamp(currentLayer, 0, int(layers.size()) - 1)], P2D(ox, oy));
    const double tw = texWindow.width(), th = texWindow.height();
    const double wx = rect.min.x + (tw > 0.0 ? (t.x - texWindow.min.x) / tw : 0.0) * rect.width();
    const double wy = rect.min.y + (th > 0.0 ? (t.y - texWindow.min.y) / th : 0.0) * rect.height();
    return P2D(wx, wy);
}

// The inverse of toWindow, step by step. It has to change together with toWindow, or clicks and
// marks would drift apart.
P2D OverviewMap::windowToOverview(double wx, double wy) const {
    if (layers.isEmpty()) return P2D(0.0, 0.0);
    const OverviewLayer& layer = layers[std::clamp(currentLayer, 0, int(layers.size()) - 1)];
    const double rw = rect.width(), rh = rect.height();
    const double u = texWindow.min.x + (rw > 0.0 ? (wx - rect.min.x) / rw : 0.0) * texWindow.width();
    const double v = texWindow.min.y + (rh > 0.0 ? (wy - rect.min.y) / rh : 0.0) * texWindow.height();
    return P2D(layer.geometry.min.x + u * layer.geometry.width(),
               layer.geometry.min.y + v * layer.geometry.height());
}

P2D OverviewMap::overviewTo2D(const P2D& point) const {
    // Overview coordinates are grid coordinates: the local 2D point has the
    // origin taken off in either case.
    const CoordManager* coords = CoordManager::instance();
    if (coordSystem == coords->system2D) return coords->subtractOrigin(point);
    double x = 0.0, y = 0.0;
    if (!coords->convert(point.x, point.y, coordSystem, zone, x, y, coords->system2D, coords->zone2D))
        return coords->subtractOrigin(point);
    return coords->subtractOrigin(P2D(x, y));
}

void OverviewMap::updateView() {
    if (layers.isEmpty()) return;
    currentLayer = std::clamp(currentLayer, 0, int(layers.size()) - 1);
    const OverviewLayer& layer = layers[currentLayer];
    if (layer.alignment == 1) {
        // An inset of 200 x 100 (aspects 1 and 0.5) with a 600 x 400 picture (1 and 1.5) gives hu
        // = 0.5 and hv = 0.375. The full width and 0.75 of the height show, 600 x 300 picture
        // pixels, which matches the inset's 2 to 1 shape without distortion.
        const double hu = aspectX * layer.aspectU / 2.0, hv = aspectY * layer.aspectV / 2.0;
        texWindow = BBox2D(P2D(0.5 - hu, 0.5 - hv), P2D(0.5 + hu, 0.5 + hv));
    } else if (layer.alignment == 2) {
        const P2D c = layerUnits(layer, viewCentre);
        if (isSet(viewBox)) {
            const P2D a = layerUnits(layer, viewBox.min), b = layerUnits(layer, viewBox.max);
            // The diagonal of the visible area in picture units, times the border factor: an area
            // of 0.3 x 0.4 with factor 0.5 gives 0.25. If the file sets the lower limit above the
            // upper one, the upper one wins, as it is tested last.
            texScale = std::hypot(b.x - a.x, b.y - a.y) * borderFactor;
            if (texScale < texScaleMin) texScale = texScaleMin;
            if (texScale > texScaleMax) texScale = texScaleMax;
            // The first layer whose level range holds the scale is taken, so the order in the file
            // matters where ranges overlap. Layer 0 serves when none fits.
            currentLayer = 0;
            for (int i = 0; i < layers.size(); ++i) {
                if (layers[i].minLevel <= texScale && texScale <= layers[i].maxLevel) {
                    currentLayer = i;
                    break;
                }
            }
        } else {
            texScale = 0.5;
        }
        const OverviewLayer& chosen = layers[currentLayer];
        // The scale is half the window's extent here, not the whole: 0.25 shows 0.25 to each side
        // of the centre, before the aspects are applied.
        const double hu = texScale * chosen.aspectU * aspectX, hv = texScale * chosen.aspectV * aspectY;
        texWindow = BBox2D(P2D(c.x - hu, c.y - hv), P2D(c.x + hu, c.y + hv));
    } else {
        texWindow = BBox2D(P2D(texLeft * layer.aspectU * aspectX, texTop * layer.aspectV * aspectY),
                           P2D(texRight * layer.aspectU * aspectX, texBottom * layer.aspectV * aspectY));
    }
}

// ------------------------------------------------------------------ drawing

void OverviewMap::geometryChanged() { layoutButton(); }

void OverviewMap::layoutButton() {
    const P2D& offset = minimised ? minimisedButtonPosition : buttonPosition;
    // Laid out in device pixels like the gadget's rectangle.
    const double s = pixelScale();
    // Scaling is done on a copy and only the rectangle is taken back. This function runs again
    // with every geometry update, so scaling the stored width and height would enlarge the button
    // each time.
    GadgetButton scaled = minimiseButton;
    scaled.offsetX = offset.x * s;
    scaled.offsetY = offset.y * s;
    scaled.width *= s;
    scaled.height *= s;
    scaled.layout(rect.min.x, rect.min.y, rect.max.x, rect.max.y);
    minimiseButton.offsetX = offset.x;
    minimiseButton.offsetY = offset.y;
    minimiseButton.rect = scaled.rect;
}

void OverviewMap::draw() {
    if (!visible || layers.isEmpty()) return;
    // The picture's size sets the aspects, so the current layer is loaded
    // before the view is chosen.
    currentLayer = std::clamp(currentLayer, 0, int(layers.size()) - 1);
    if (layers[currentLayer].texture == 0) loadLayerTexture(layers[currentLayer]);
    updateView();
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);

    if (!minimised) {
        OverviewLayer& layer = layers[currentLayer];
        // updateView may have switched to a layer whose picture has not been loaded yet.
        if (layer.texture == 0) loadLayerTexture(layer);
        TextureAccess* access = textureAccess();
        if (layer.texture != 0 && access) {
            access->bindTexture(layer.texture, 0);
        } else {
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        // Outside the picture the background colour shows (the border
        // colour; clamping to the edge would smear the edge texels outwards).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const GLfloat border[4] = {backgroundColor.r, backgroundColor.g, backgroundColor.b,
                                   backgroundColor.a};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        if (drawable) {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glBegin(GL_QUADS);
            // texWindow counts v upwards from the area's lower edge, while the texture's rows
            // count down from the top of the picture, hence 1 - v: a v of 0.125 reads the texture
            // at 0.875.
            glTexCoord2d(texWindow.min.x, 1.0 - texWindow.min.y), glVertex3d(rect.min.x, rect.min.y, 0.0);
            glTexCoord2d(texWindow.max.x, 1.0 - texWindow.min.y), glVertex3d(rect.max.x, rect.min.y, 0.0);
            glTexCoord2d(texWindow.max.x, 1.0 - texWindow.max.y), glVertex3d(rect.max.x, rect.max.y, 0.0);
            glTexCoord2d(texWindow.min.x, 1.0 - texWindow.max.y), glVertex3d(rect.min.x, rect.max.y, 0.0);
            glEnd();
            glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
            glBegin(GL_LINE_LOOP);
            glVertex2d(rect.min.x, rect.min.y), glVertex2d(rect.max.x, rect.min.y);
            glVertex2d(rect.max.x, rect.max.y), glVertex2d(rect.min.x, rect.max.y);
            glEnd();
        }
        // The marks and the button are plain coloured shapes; with texturing on they would be
        // tinted by the picture.
        glDisable(GL_TEXTURE_2D);
        if (mode == 0)
            drawMarks2D();
        else if (mode == 1)
            drawMarks3D();
    }
    glDisable(GL_TEXTURE_2D);
    minimiseButton.draw();

    glBindTexture(GL_TEXTURE_2D, 0);
    if (!blend) glDisable(GL_BLEND);
    // Texturing was switched off above, so it only needs to be turned on again if the caller had
    // it on.
    if (texturing) glEnable(GL_TEXTURE_2D);
    if (depth) glEnable(GL_DEPTH_TEST);
}

void OverviewMap::drawMarks2D() const {
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    const P2D p = toWindow(pointerPosition.x, pointerPosition.y);
    // The mark is left out when the pointer's place is not in the part of the picture on show.
    if (rect.contains(p)) {
        glBegin(GL_QUADS);
        glVertex2d(p.x - 2, p.y - 2), glVertex2d(p.x + 2, p.y - 2);
        glVertex2d(p.x + 2, p.y + 2), glVertex2d(p.x - 2, p.y + 2);
        glEnd();
    }
    // For a Mercator picture clipBox is only the square estimated in slotClippingArea; it serves
    // to choose the view and is not outlined.
    if (coordSystem == csMERCATOR || !isSet(clipBox)) return;
    P2D corners[4];
    for (int i = 0; i < 4; ++i) {
        const P2D c = clipBox.corner(i);
        corners[i] = toWindow(c.x, c.y);
    }
    glBegin(GL_LINES);
    for (int i = 0; i < 4; ++i) {
        // Copies, because clipping changes the end points and each corner is used by two edges.
        // Edges wholly outside the inset are skipped, so a partly visible area shows just the
        // sides that cross it.
        P2D a = corners[i], b = corners[(i + 1) % 4];
        if (rect.clipSegment(a, b)) {
            glVertex2d(a.x, a.y);
            glVertex2d(b.x, b.y);
        }
    }
    glEnd();
}

void OverviewMap::drawMarks3D() const {
    const P2D p = toWindow(cameraPosition.x, cameraPosition.y);
    glPushMatrix();
    glTranslated(p.x, p.y, 0.0);
    glColor4f(1.0f, 0.0f, 0.0f, 0.8f);
    glBegin(GL_QUADS);
    glVertex2d(-2, -2), glVertex2d(2, -2), glVertex2d(2, 2), glVertex2d(-2, 2);
    glEnd();
    // The square was drawn before this turn and stays upright; only the cone follows the camera.
    // The cone is laid out along +x, the direction from which cameraAngle is counted.
    glRotated(cameraAngle, 0.0, 0.0, 1.0);
    glColor4f(1.0f, 0.0f, 0.3f, 0.5f);
    glBegin(GL_TRIANGLES);
    // The cone is 15 pixels long and coneFactor sets its spread: a fovX of 30 degrees gives a
    // factor of 0.5 and edges 7.5 pixels to each side at the far end.
    glVertex2d(0, 0), glVertex2d(15, -15 * coneFactor), glVertex2d(15, 15 * coneFactor);
    glEnd();
    glPopMatrix();
}

// ------------------------------------------------------------------ mouse

bool OverviewMap::eventFilter(QObject* watched, QEvent* event) {
    if (!enabled || event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return QObject::eventFilter(watched, event);
    const double s = pixelScale();
    // Brought to device pixels with y upwards, the coordinates in which rect and the button's
    // rectangle are kept.
    const P2D point(mouse->position().x() * s, windowHeight - mouse->position().y() * s);

    // The button is tested before the picture, as it may lie on top of it, and it also has to work
    // while the inset is minimised.
    if (minimiseButton.hitTest(point.x, point.y)) {
        minimised = !minimised;
        ConfigManager* settings = ConfigManager::instance();
        if (mode == 0)
            settings->setShowOverviewMap2D(!minimised);
        else if (mode == 1)
            settings->setShowOverviewMap3D(!minimised);
        settings->setChanged(true);
        // The open and the minimised state have separate button positions, so the rectangle has to
        // follow the switch before the next click is tested.
        layoutButton();
        if (mode == 0) {
            emit sigUpdate2D();
            emit sigUpdate3D();
        }
        return true;
    }
    // Only the 2D inset reacts to clicks on the picture; in the 3D view they go on to the view.
    if (!minimised && rect.contains(point) && mode == 0) {
        const P2D overview = windowToOverview(point.x, point.y);
        Product* product = Product::current();
        if (product && product->isVirtualMap()) {
            const P2D geo =
                CoordManager::instance()->convertSystemToGeo(overview.x, overview.y, coordSystem, zone);
            product->recenterVirtualMap(geo);
        }
        // Converted after the recentring, so the origin taken off is the one in force by then.
        const P2D target = overviewTo2D(overview);
        // The wider limit is needed because these are coordinates, not pixels: the default would
        // cut 3 500 000 down to 1 000 000. 2.0e9 still fits into an int.
        emit sigFlyToCoordiantes(toPixels(target.x, 2.0e9), toPixels(target.y, 2.0e9));
        emit sigUpdate2D();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
