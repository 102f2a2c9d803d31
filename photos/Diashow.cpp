/*
 * Runs a slide show above the map: a point's picture flies up from its map position or fades in
 * before the camera, while the former one leaves. start fixes the view, options and transitions,
 * showSlide loads and places a picture, and animate moves it step by step, with a redraw signal
 * for each step. Two slides and two textures take turns: between slides the current index names
 * the slot to fill next and the previous index the picture on show. state is 0 while the show
 * runs, and the animation loops test it after each redraw because a receiver may have stopped the
 * show.
 */
#include "photos/Diashow.h"

#include <QImage>
#include <QOpenGLContext>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDrawable2D.h"
#include "render/Camera.h"
#include "render/DispManager.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The texture side: the context's limit, at most 2048; 2048 without a
// context (headless use).
int textureSide() {
    // Stays 0 without a context, which selects the 2048 below.
    GLint limit = 0;
    if (QOpenGLContext::currentContext()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return limit > 0 ? std::min<int>(limit, 2048) : 2048;
}

// A map coordinate cut to an integer; values beyond the integers (a point
// never projected) are held at their ends.
int toMapInt(double v) {
    // Only NaN differs from itself. The clamp would let it through, and converting it to int is
    // undefined.
    if (!(v == v)) return 0;
    return int(
        std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

}  // namespace

// ---------------------------------------------------------------- texture

DiaTexture::~DiaTexture() {
    // The engine lives to the end of the program; its context may be gone.
    if (textureName && context_ && context_->makeCurrent(surface_)) glDeleteTextures(1, &textureName);
}

// Fills pixels in memory without touching OpenGL; the upload waits for bind. The picture sits in
// one corner of a square buffer, and uMax and vMax tell how much of the square it covers. A
// picture of 4000 x 3000 with a side of 2048 becomes 2048 x 1536, giving uMax 1.0 and vMax 0.75.
// One of 1024 x 512 keeps its size and gets 0.5 and 0.25.
bool DiaTexture::load(const QString& fileName) {
    const int side = textureWidth;
    if (side <= 0 || textureHeight != side) return false;
    QImage picture(fileName);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return false;
    // The size before scaling, which Dia::place compares with the screen.
    pictureWidth = picture.width();
    pictureHeight = picture.height();
    uMin = vMin = 0.0;
    const double w = pictureWidth, h = pictureHeight, s = side;
    const double aspect = w / h;
    if (pictureWidth > pictureHeight) {
        if (pictureWidth > side) {
            // At least one row, since a very flat picture would otherwise be cut to height 0 and
            // scale to a null image.
            picture = picture.scaled(side, std::max(1, int(s / aspect)), Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
            uMax = 1.0;
            vMax = 1.0 / aspect;
        } else {
            uMax = w / s;
            vMax = h / s;
        }
    } else if (pictureHeight > side) {
        picture =
            picture.scaled(std::max(1, int(s * aspect)), side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        uMax = aspect;
        vMax = 1.0;
    } else {
        uMax = w / s;
        vMax = h / s;
    }
    // Paletted, grey and 24-bit pictures decode with other pixel sizes: the
    // copy below needs four bytes per pixel in blue, green, red, alpha order.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) return false;
    const int rows = std::min(picture.height(), side);
    const std::size_t rowBytes = std::size_t(std::min(picture.width(), side)) * 4;
    pixels.assign(std::size_t(side) * side * 4, 0);
    // Rows are copied bottom up: QImage starts with the top row, while texture row 0 belongs to v
    // = 0, the lower edge of the slide's quad. Each row starts side * 4 bytes after the last,
    // whatever the picture's width.
    for (int r = 0; r < rows; ++r)
        std::memcpy(pixels.data() + std::size_t(r) * side * 4, picture.constScanLine(rows - 1 - r), rowBytes);
    return true;
}

void DiaTexture::bind() {
    // Created on first use, when a context is current. That context and its surface are kept,
    // because release may be called while another one is current.
    if (!textureName) {
        glGenTextures(1, &textureName);
        isNew = true;
        context_ = QOpenGLContext::currentContext();
        surface_ = context_ ? context_->surface() : nullptr;
    }
    glBindTexture(GL_TEXTURE_2D, textureName);
    // Without waiting pixels the texture is already uploaded or still empty, and binding it is
    // enough.
    if (pixels.empty() || textureWidth <= 0 || textureHeight <= 0) return;
    // Has to be set before the upload, as the smaller levels are generated when level 0 is
    // written; the minifying filter needs them.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows lie side * 4 bytes apart without padding. A larger alignment left by other code could
    // make OpenGL skip bytes between them, so 4 is set and the former value put back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The first upload allocates the storage; later pictures overwrite it, which works because
    // each buffer fills the whole square.
    if (isNew)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, textureWidth, textureHeight, GL_BGRA, GL_UNSIGNED_BYTE,
                        pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    isNew = false;
    // Empty pixels mark the upload as done and free up to 16 MB for a side of 2048.
    pixels.clear();
    pixels.shrink_to_fit();
}

void DiaTexture::unbind() { glBindTexture(GL_TEXTURE_2D, 0); }

void DiaTexture::release() {
    // Makes load fail until setSize gives a valid side again, which start does for each show.
    textureWidth = textureHeight = -1;
    if (textureName) {
        // The texture belongs to the context that made it: make that one
        // current for the deletion and give the caller its own back.
        QOpenGLContext* previous = QOpenGLContext::currentContext();
        QSurface* previousSurface = previous ? previous->surface() : nullptr;
        if (context_ && (context_ == previous || context_->makeCurrent(surface_))) {
            glDeleteTextures(1, &textureName);
            if (previous && previous != context_) previous->makeCurrent(previousSurface);
        }
        // Dropped even if the context could not be made current, so the next bind creates a new
        // texture.
        textureName = 0;
    }
    context_ = nullptr;
    surface_ = nullptr;
    isNew = false;
    pixels.clear();
    pixels.shrink_to_fit();
}

void DiaTexture::setSize(int width, int height) {
    textureWidth = width;
    textureHeight = height;
    // Waiting pixels were laid out for the old side and must not be uploaded with the new one.
    pixels.clear();
    pixels.shrink_to_fit();
}

// ------------------------------------------------------------ transitions

void Transition::apply() const { glTranslated(current.x, current.y, current.z); }

// Linear between start and end: from height 0 to 400, t = 0.25 gives 100. It has to run after each
// change of t, since drawing and the stacking order read current; setProgress does both.
void Transition::update() {
    current = P3D(start.x + t * (end.x - start.x), start.y + t * (end.y - start.y),
                  start.z + t * (end.z - start.z));
}

// The angle is 0 at t = 0, 90 degrees at t = 0.5 and 0 again at t = 1, so the picture stands
// edge-on halfway and faces the viewer at both ends. Translating first makes it turn about its own
// centre.
void RotTransition::apply() const {
    glTranslated(current.x, current.y, current.z);
    glRotated(std::sin(kPi * t) * 90.0, 0.0, 1.0, 0.0);
}

// Stays at the end position and uses t as opacity. Dia::draw switches blending off again
// afterwards.
void AlphaTransition::apply() const {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(1.0, 1.0, 1.0, t);
    glTranslated(end.x, end.y, end.z);
}

// ------------------------------------------------------------------ slide

bool Dia::setup(POI* point, DiaTexture* tex, bool small) {
    texture = tex;
    fitSmall = small;
    if (!point || !tex) return false;
    bool ok = false;
    const QString file = point->picFileName(0, &ok);
    if (!ok || file.isEmpty()) return false;
    // Has to come before the texture coordinates below, which take uMax and vMax from the loaded
    // picture.
    if (!tex->load(file)) return false;
    const P2D p = point->position2D();
    // The flight starts at the point's place on the map, at height 0.
    start = P3D(p.x, p.y, 0.0);
    if (const POIDrawable2D* sign = point->drawable2D()) {
        width = sign->hitBox.width() / 1.15;
        height = sign->hitBox.height() / 1.15;
    }
    halfWidth = width / 2.0;
    halfHeight = height / 2.0;
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i][0] = corners[i][0] * halfWidth;
        quad[i][1] = corners[i][1] * halfHeight;
        quad[i][2] = 0.0;
        texCoords[i][0] = corners[i][0] < 0 ? tex->uMin : tex->uMax;
        texCoords[i][1] = corners[i][1] < 0 ? tex->vMin : tex->vMax;
    }
    return true;
}

// Finds where the slide ends its flight: the centre of the view, shifted by the offset, at a
// distance below the eye at which both sides fit. The larger of the two distances wins, as the
// smaller would cut off the other side.
void Dia::place(const BBox2D& viewRect, const Camera& camera, const P2D& offset) {
    const double toRad = kPi / 180.0;
    double dx = halfWidth / std::tan(camera.fovX * toRad);
    double dy = halfHeight / std::tan(camera.fovY * toRad);
    if (fitSmall && texture && texture->pictureWidth > 0 && texture->pictureHeight > 0 &&
        texture->pictureWidth < camera.xRes && texture->pictureHeight < camera.yRes) {
        // Moves a picture smaller than the screen further away instead of enlarging it: 800 pixels
        // on a screen of 1600 double the distance, which halves the shown width.
        dx *= camera.xRes / texture->pictureWidth;
        dy *= camera.yRes / texture->pictureHeight;
    }
    target = P3D((viewRect.min.x + viewRect.max.x) / 2.0 + offset.x,
                 (viewRect.min.y + viewRect.max.y) / 2.0 + offset.y, camera.EyePos.z - std::max(dx, dy));
    // Both transitions get the same two ends; leaving is the same path with t running from 1 to 0.
    for (Transition* tr : {incoming, outgoing}) {
        if (!tr) continue;
        tr->start = start;
        tr->end = target;
    }
}

// The sign of the progress picks the transition: -1 to 0 is leaving, 0 to 1 arriving. At exactly 0
// the incoming one takes over, without a jump, because both are at the start there.
Transition* Dia::selected() const { return progress < 0.0 ? outgoing : incoming; }

void Dia::setProgress(double p) {
    progress = p;
    if (Transition* tr = selected()) {
        tr->t = std::fabs(p);
        tr->update();
    }
}

double Dia::currentZ() const {
    const Transition* tr = selected();
    return tr ? tr->current.z : 0.0;
}

void Dia::draw() {
    if (!texture) return;
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    texture->bind();
    // Must precede apply, since a fading transition replaces this colour with its own opacity.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (const Transition* tr = selected()) tr->apply();
    glVertexPointer(3, GL_DOUBLE, 0, quad);
    glTexCoordPointer(2, GL_DOUBLE, 0, texCoords);
    glDrawArrays(GL_QUADS, 0, 4);
    glPopMatrix();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    texture->unbind();
}

// ----------------------------------------------------------------- engine

Diashow* Diashow::instance() {
    static Diashow* engine = new Diashow;
    return engine;
}

Diashow::Diashow() {
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &Diashow::slotNext);
}

Diashow::~Diashow() { deleteTransitions(); }

// The slides keep pointers to these objects, so start sets them anew right after calling this.
void Diashow::deleteTransitions() {
    for (Transition*& tr : transitions) {
        delete tr;
        tr = nullptr;
    }
}

void Diashow::start(int startIndex, float secondsPerPicture, int showStyle, int showOptions,
                    const BBox2D& rect, DispManager* disp) {
    if (!disp) return;
    display = disp;
    const int side = textureSide();
    for (DiaTexture& t : textures) t.setSize(side, side);
    viewRect = rect;
    // Needed before showSlide, which does nothing unless the show is running.
    state = 0;
    cameraStart = P2D(display->camera.EyePos.x, display->camera.EyePos.y);
    offset = P2D(0.0, 0.0);
    style = showStyle;

    deleteTransitions();
    for (Transition*& tr : transitions) {
        if (style == 1)
            tr = new AlphaTransition;
        else
            tr = new RotTransition;
    }
    // Transitions 0 and 1 bring slides 0 and 1 in, 2 and 3 take them out, so two slides moving at
    // once never share a transition.
    dias[0].incoming = transitions[0];
    dias[0].outgoing = transitions[2];
    dias[1].incoming = transitions[1];
    dias[1].outgoing = transitions[3];

    // No previous slide: the first picture comes in without another one leaving.
    previousTexture = previousDia = -1;
    currentTexture = currentDia = 0;
    currentIndex = startIndex;
    running = true;
    options = showOptions;
    // Bit 1 of the options keeps small pictures small, bit 2 makes the show endless; 3 asks for
    // both.
    endless = (options & 2) != 0;
    interval = int(secondsPerPicture * 1000.0f);

    showSlide(startIndex);
    timer.stop();
    timer.setSingleShot(true);
    // Started after showSlide has played the whole flight, so the interval counts the time at
    // rest: 2.5 seconds give 2500 ms.
    timer.start(interval);
    if (background) display->addDrawable(this, kBackgroundQueue);
}

void Diashow::placeDias() {
    for (int i : {currentDia, previousDia})
        if (i >= 0) dias[i].place(viewRect, display->camera, offset);
}

void Diashow::showSlide(int i) {
    if (state != 0 || i < 0 || i >= int(slides.size())) return;
    currentIndex = i;
    dias[currentDia].setup(slides[std::size_t(i)].second, &textures[currentTexture], (options & 1) != 0);
    const bool fly = needsFlyTo();
    const POI* point = slides[std::size_t(i)].second;
    if (fly) {
        // Measured from the camera's place at the start, because viewRect also dates from then. A
        // start at (1000, 2000) and a point at (1500, 2000) shift the view by (500, 0).
        const V2D d = point->position2D() - cameraStart;
        offset = P2D(d.x, d.y);
    }
    placeDias();
    if (fly) {
        emit sigFlyTo(toMapInt(point->position2D().x), toMapInt(point->position2D().y));
        // Placed again because the target depends on the camera's height and opening angles, which
        // a receiver of sigFlyTo may have changed.
        placeDias();
    }
    animate();
    // From here the previous index means the picture on show and the current one the free slot, so
    // the next load does not overwrite the visible texture.
    previousTexture = currentTexture;
    currentTexture = currentTexture == 0 ? 1 : 0;
    previousDia = currentDia;
    currentDia = currentDia == 0 ? 1 : 0;
}

// True when the point lies more than 45 percent of the view's width or height from the eye: in a
// view 1000 wide, beyond 450, close to the edge at 500. A true result also guarantees showSlide a
// non-null point.
bool Diashow::needsFlyTo() const {
    if (state != 0 || currentIndex < 0 || currentIndex >= int(slides.size())) return false;
    const POI* point = slides[std::size_t(currentIndex)].second;
    if (!point || !display) return false;
    const P2D p = point->position2D();
    const P3D& eye = display->camera.EyePos;
    return std::fabs(p.x - eye.x) > 0.45 * viewRect.width() ||
           std::fabs(p.y - eye.y) > 0.45 * viewRect.height();
}

// Called at each step because the order can change in mid-flight: with both targets at height 400,
// a quarter of the way in the new picture is at 100 and the old one at 300; at three quarters it
// is the reverse.
void Diashow::requeue(Dia* first, Dia* second) {
    for (Dia& d : dias) display->removeDrawable(&d);
    if (first && second) {
        // The nearer picture is drawn last.
        const bool firstUpper = first->currentZ() > second->currentZ();
        display->addDrawable(firstUpper ? first : second, kUpperQueue);
        display->addDrawable(firstUpper ? second : first, kLowerQueue);
    } else if (first || second) {
        display->addDrawable(first ? first : second, kLowerQueue);
    }
}

// Plays the whole movement before returning. With 4 steps the incoming progress runs 0, 0.25 to 1
// and the outgoing one -1, -0.75 to 0; with 0 steps a single pass shows the final state. A picture
// already hidden by toggleSlideVisible is not flown out again.
void Diashow::animate() {
    for (int i = 0; i <= steps; ++i) {
        const double d = steps > 0 ? double(i) / steps : 1.0;
        Dia* outgoingDia = nullptr;
        Dia* incomingDia = nullptr;
        if (previousDia >= 0 && slideShown) {
            outgoingDia = &dias[previousDia];
            outgoingDia->setProgress(d - 1.0);
        }
        if (currentDia >= 0) {
            incomingDia = &dias[currentDia];
            incomingDia->setProgress(d);
        }
        // On equal heights the incoming picture goes below.
        requeue(incomingDia, outgoingDia);
        emit sigRedraw2D();
        if (state != 0) return;
    }
    slideShown = true;
}

void Diashow::stop() {
    if (state != 0) return;
    timer.stop();
    // Without a current slide, animate only flies out the picture on show. state may change only
    // after that, as animate breaks off once it is not 0.
    currentDia = -1;
    animate();
    state = 1;
    if (display) {
        for (Dia& d : dias) display->removeDrawable(&d);
        display->removeDrawable(this);
    }
    emit sigRedraw2D();
    // Released after the slides have left the queues and a redraw has been asked for, so no queued
    // slide still refers to them.
    for (DiaTexture& t : textures) t.release();
    emit sigStopped();
}

void Diashow::showNext(int n) {
    if (state != 0) return;
    int i = currentIndex + n;
    const int last = int(slides.size()) - 1;
    // Wraps to the first slide however large n is. The test after it still catches an empty list,
    // where last is -1 and even index 0 ends the show.
    if (endless && i > last) i = 0;
    if (i > last) stop();
    // After stop this does nothing, as state is no longer 0.
    showSlide(i);
}

void Diashow::showPrevious(int n) {
    if (state != 0) return;
    int i = currentIndex - n;
    if (i < 0) {
        if (endless)
            i = int(slides.size()) - 1;
        else
            stop();
    }
    showSlide(i);
}

void Diashow::slotNext() {
    if (state != 0) return;
    showNext(1);
    // The timer fires once, so each slide starts it again, unless the show was paused or ended in
    // the meantime.
    if (running && state == 0) timer.start(interval);
}

// Pausing only halts the timer; the picture stays and can still be changed by hand. Resuming moves
// to the next slide at once instead of waiting out an interval.
void Diashow::togglePause() {
    const bool wasOn = running;
    running = !running;
    if (wasOn) timer.stop();
    if (running && state == 0) {
        showNext(1);
        if (state == 0) timer.start(interval);
    }
}

// Sends the picture on show back to the map or brings it up again. Progress stays between 0 and 1,
// so both ways use the incoming transition, run backwards for hiding.
void Diashow::toggleSlideVisible() {
    if (state != 0 || previousDia < 0) return;
    Dia& last = dias[previousDia];
    const bool raise = !slideShown;
    for (int i = 0; i <= steps; ++i) {
        const double d = steps > 0 ? double(i) / steps : 1.0;
        last.setProgress(raise ? d : 1.0 - d);
        requeue(&last, nullptr);
        emit sigRedraw2D();
        if (state != 0) return;
    }
    slideShown = raise;
}

void Diashow::draw() {
    if (state != 0 || !background) return;
    // Dia::draw leaves texturing switched on, and the backdrop is plain colour.
    glDisable(GL_TEXTURE_2D);
    glColor4f(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);
    glBegin(GL_QUADS);
    // Shifted by the same offset as the slides, so the backdrop follows the camera to a distant
    // point.
    glVertex3d(viewRect.min.x + offset.x, viewRect.min.y + offset.y, 100.0);
    glVertex3d(viewRect.max.x + offset.x, viewRect.min.y + offset.y, 100.0);
    glVertex3d(viewRect.max.x + offset.x, viewRect.max.y + offset.y, 100.0);
    glVertex3d(viewRect.min.x + offset.x, viewRect.max.y + offset.y, 100.0);
    glEnd();
}
