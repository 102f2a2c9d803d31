/*
 * Draws the texture of the current state and turns pointer events of the watched object into tool
 * tips and toggles. Both sides meet in state: eventFilter inverts it, and the next draw picks the
 * texture by it, which is why each change also sets active.
 */
#include "render/gadgets/ToggleButtonGadget.h"

#include <GL/gl.h>

#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

#include "render/gadgets/TextureLocking.h"

ToggleButtonGadget::ToggleButtonGadget(QObject* parent) : Gadget(parent) {}

ToggleButtonGadget::~ToggleButtonGadget() {
    unlockAndRelease(onTexture);
    unlockAndRelease(offTexture);
}

void ToggleButtonGadget::setState(bool on) {
    state = on;
    active = true;
}

void ToggleButtonGadget::draw() {
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    unsigned int& shown = state ? onTexture : offTexture;
    const std::string& shownImage = state ? onImage : offImage;
    unsigned int& other = state ? offTexture : onTexture;
    const std::string& otherImage = state ? offImage : onImage;
    // The other image is loaded ahead, so the first toggle shows at once.
    if (other == 0) loadGadgetTexture(other, otherImage);
    if (bindGadgetTexture(shown, shownImage)) drawTextureQuad();

    glBindTexture(GL_TEXTURE_2D, 0);
    if (!blend) glDisable(GL_BLEND);
    if (!texturing) glDisable(GL_TEXTURE_2D);
}

bool ToggleButtonGadget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove && !toolTip.isEmpty()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        int px = 0, py = 0;
        mapPointer(mouse->globalPosition(), mouse->position(), px, py);
        if (rect.contains(P2D(px, py))) {
            // rect counts y from the bottom of the window, Qt from the top: with windowHeight 600,
            // min.y 10 and a height of 20 the region begins at y 570.
            const QRect region(int(rect.min.x), int(windowHeight - rect.min.y - rect.height()),
                               int(rect.width()), int(rect.height()));
            QToolTip::showText(mouse->globalPosition().toPoint(), toolTip, qobject_cast<QWidget*>(parent()),
                               region);
        }
        // The move is passed on even over the button, so the watched object keeps following the
        // pointer.
        return false;
    }
    // Qt sends a release after both presses of a double click, so with toggleOnDoubleClick off a
    // double click inside toggles twice and ends in the state it began with.
    const bool toggles = (type == QEvent::MouseButtonRelease && !toggleOnDoubleClick) ||
                         (type == QEvent::MouseButtonDblClick && toggleOnDoubleClick);
    if (toggles) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        mapPointer(mouse->globalPosition(), mouse->position(), pointerX, pointerY);
        if (rect.contains(P2D(pointerX, pointerY))) {
            active = true;
            state = !state;
            emit sigStateChanged(state);
            return true;
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}
