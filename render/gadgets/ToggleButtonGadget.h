#pragma once
// A two-state image button with a tool tip, drawn as a gadget; the 2D view
// switches between the global and the local map with it. A release inside
// it (or, when asked, only a double click) inverts the state and emits
// sigStateChanged with the new state.

#include <QString>

#include <string>

#include "render/gadgets/Gadget.h"

class ToggleButtonGadget : public Gadget {
    Q_OBJECT

public:
    explicit ToggleButtonGadget(QObject* parent = nullptr);
    ~ToggleButtonGadget() override;

    void setImageOn(const std::string& fileName) { onImage = fileName; }
    void setImageOff(const std::string& fileName) { offImage = fileName; }
    // Also asks for a redraw (active).
    void setState(bool on);
    bool getState() const { return state; }
    void setToggleOnDoubleClick(bool on) { toggleOnDoubleClick = on; }
    void setToolTip(const QString& text) { toolTip = text; }

    void draw() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    unsigned int onTexture = 0, offTexture = 0;
    std::string onImage, offImage;
    bool state = false;
    bool toggleOnDoubleClick = false;
    QString toolTip;

signals:
    void sigStateChanged(bool on);
};
