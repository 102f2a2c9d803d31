#pragma once
// What the point pages (picture point, text point, marker, annotation) do
// alike: the shown point kept by its id and looked up at each use, the
// filling flag, the tab "Allgemeines" (name, link typed, picked from a file
// or opened, lock, position typed or picked in a view, the position text to
// the clipboard), the copy of the point, the settings file written after a
// page stored its default look, and the look of the signs (colours,
// transparency, border, arrow, sizes, text).
//
// Each page keeps its own slots and signals and calls these. An edit answers
// the point it changed, or null when it changed nothing (no point shown, or
// the controls are being filled: showing a point never writes it back), so
// a page announces only real changes.

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"

#include <QString>

#include <functional>
#include <vector>

class LCGeoObject;
class POI;
class QColorPickFrame;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class WinCoordinateWidget;
class WinLockButton;
class WinSliderEx;

class PointPageEdits {
public:
    // The controls of the tab "Allgemeines".
    struct Controls {
        QLineEdit* name = nullptr;
        QLineEdit* link = nullptr;
        QPushButton* linkButton = nullptr;
        WinLockButton* lock = nullptr;
        WinCoordinateWidget* coords = nullptr;
        QPushButton* pickButton = nullptr;
    };
    // The look controls a page has (null where it has none).
    struct LookControls {
        QColorPickFrame* frameColor = nullptr;  // fill or background colour
        QColorPickFrame* textColor = nullptr;
        QLineEdit* text = nullptr;
        QSpinBox* transparency = nullptr;
        QComboBox* borderType = nullptr;
        QColorPickFrame* borderColor = nullptr;
        QComboBox* arrowType = nullptr;
        QColorPickFrame* arrowColor = nullptr;
        WinSliderEx* arrowHeight = nullptr;
        WinSliderEx* size2D = nullptr;
        WinSliderEx* size3D = nullptr;
        // The border type "Rand" writes: 1 for markers, 2 for signs.
        int borderOn = 2;
    };
    // The look controls of the sign pages (picture and text points).
    static LookControls signLook(QSpinBox* transparency, QComboBox* borderType, QColorPickFrame* borderColor,
                                 QComboBox* arrowType, QColorPickFrame* arrowColor, WinSliderEx* arrowHeight,
                                 WinSliderEx* size2D, WinSliderEx* size3D) {
        LookControls l;
        l.transparency = transparency;
        l.borderType = borderType;
        l.borderColor = borderColor;
        l.arrowType = arrowType;
        l.arrowColor = arrowColor;
        l.arrowHeight = arrowHeight;
        l.size2D = size2D;
        l.size3D = size3D;
        return l;
    }
    enum class Look {
        FrameColor,
        TextColor,
        Transparency,
        BorderType,
        BorderColor,
        ArrowType,
        ArrowColor,
        ArrowHeight,
        Size2D,
        Size3D
    };

    explicit PointPageEdits(QWidget* page);
    void setControls(const Controls& controls) { c_ = controls; }
    void setLookControls(const LookControls& look) { l_ = look; }

    // The shown point, null when none is shown or it is gone.
    POI* point() const;
    // Remembers a point; false (nothing remembered) for null or no point.
    bool show(LCGeoObject* object);
    void forget() { id_ = 0; }
    bool isFilling() const { return filling_; }
    bool isPicking() const { return picking_; }

    // Runs `fill` on the shown point with the filling flag set.
    void fill(const std::function<void(POI&)>& fill);
    // Name, link and position; the lock button (without its signal), the
    // link controls, the position entry and picking and the page's look
    // controls follow the lock.
    void fillGeneral(const POI& point, const std::vector<QWidget*>& look);
    // The point's geographic position into the coordinate widget.
    void showPosition();
    static void setEnabled(const std::vector<QWidget*>& widgets, bool enabled);

    // The typed name made unique, one undo step, written back into the field.
    POI* rename();
    // The typed link as one undo step when it differs.
    POI* changeLink();
    // A file chosen for the link; the folder is remembered for the next choice.
    void pickLink();
    // The typed link first, then the link opened; an empty link opens
    // `fallback` in its place.
    void openLink(const QString& fallback = QString());
    // Not undoable, but stored with the project.
    POI* setLocked(bool on);
    // The position held by the coordinate widget, one undo step when it
    // differs from the point's.
    POI* moveToTyped();
    // Picking in the main window's views on or off.
    void setPicking(bool on);
    // While picking: the point moved (one undo step), the pick button
    // unchecked, the position shown.
    POI* pick2D(const P2D& position);
    POI* pick3D(const P3D& position);
    // The coordinate widget's position text onto the clipboard.
    void copyToClipboard() const;
    // A copy of the point at the top level, named `name` made unique and
    // selected, without an undo step.
    POI* copy(const QString& name);
    // Writes the settings file after a page set its default look.
    static void saveSettings();

    // The look of the signs as the sign pages show it: the 3D sign's values,
    // the 2D size excepted, with the arrow of the 3D sign.
    void fillSignLook(const POI& point);
    // One change of a look control; undoable unless it is a list's.
    POI* changeLook(Look what, int value = 0);
    // A typed text for both signs (Latin-1), merged with the run of typing
    // into one undo step; a null text (none at all) puts the 3D sign's text
    // back into the field instead.
    POI* changeText(const QString& text);
    // Enter or leaving the text field: the field's text when it differs
    // from the 2D sign's.
    POI* finishText();

    // The value mappings of the pages.
    // `ok` is read after the getter that sets it has run.
    static int transparencyOf(double alpha, const bool& ok);
    static double alphaOf(int transparency) { return (100 - transparency) / 100.0; }
    static int percentOf(double factor, const bool& ok);
    static int arrowHeightOf(double distance, double signHeight, bool ok);
    static void showColor(QColorPickFrame* frame, const RGBAColor& c, const bool& ok);
    static RGBAColor colorOf(const QColorPickFrame* frame);

    // Drawable selectors of the point setters.
    static constexpr int k2D = 0;
    static constexpr int k3D = 1;
    static constexpr int kBoth = 2;

private:
    POI* editable() const;
    void pickedAt(POI& point);

    QWidget* page_;
    Controls c_;
    LookControls l_;
    LCGUID id_ = 0;
    bool filling_ = false;
    bool picking_ = false;
    QString linkFolder_;
};
