#pragma once
// What the line page and the area page do alike: the shown path kept by its
// id and looked up at each use, the filling flag, the link (typed, picked
// from a file, opened), the lock and the look (path, point and marking
// colour, transparency, width). Each page keeps its own slots and signals and
// calls these; an edit answers the path it changed, or null when it changed
// nothing (no path, or the controls are being filled).

#include "LCGeoObj/LCGUID.h"

#include <QString>

class Path;
class QColorPickFrame;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;
class WinLockButton;

class PathPageEdits {
public:
    struct Controls {
        QLineEdit* name = nullptr;
        QLineEdit* link = nullptr;
        QPushButton* linkButton = nullptr;
        WinLockButton* lock = nullptr;
        QColorPickFrame* pathColor = nullptr;
        QColorPickFrame* pointColor = nullptr;
        QColorPickFrame* markingColor = nullptr;
        QSpinBox* transparency = nullptr;
        QSlider* width = nullptr;
        // Width factors outside [minWidth, 2.5] show as 100 %.
        double minWidth = 0.2;
    };
    enum class Look { PathColor, PointColor, MarkingColor, Transparency, Width };

    explicit PathPageEdits(QWidget* page);
    void setControls(const Controls& controls) { c_ = controls; }

    LCGUID id = 0;
    bool filling = false;

    // The shown line or area, null when it is gone.
    Path* path() const;

    // Name and link texts, the lock button without its signal, the link
    // controls disabled when locked (which also leaves the add modes).
    void fillGeneral(const Path& path);
    // Colours, transparency and width, disabled when the path is locked.
    void fillLook(const Path& path);

    // One undo step from the look control's value.
    Path* changeLook(Look what, int value = 0);
    // The typed link as one undo step when it differs.
    Path* changeLink();
    // A file chosen for the link; the folder is remembered for the next choice.
    void pickLink();
    // The typed link first, then the link opened.
    void openLink();
    // The shown look as the default of new lines (PATH*) or of new routed
    // lines (ROUTINGPATH*): the frames' colours, the line's 2D alpha and its
    // width factor; the settings file is saved at once.
    void saveLineDefaults(bool routed);
    // Not undoable, but stored with the project.
    Path* setLocked(bool on);
    // The typed name made unique and written back into the name field: as an
    // undo step, or only marked as modified.
    Path* rename(bool undoable);

private:
    QWidget* page_;
    Controls c_;
    QString linkFolder_;
};
