#pragma once
// WControl: the navigation console, a small tool window ("Steuerkonsole")
// whose buttons turn, shift and drive the 3D camera, with a read-out of the
// camera position. A press sends one simulated mouse drag (sigMoveCam) and
// repeats it every 100 ms while the button is held; the host connects
// sigMoveCam to Win3D::slotMoveCam. Key and accelerator events are not
// handled here but passed on as signals.
//
//   auto* console = new WControl(mainWindow);
//   connect(console, &WControl::sigMoveCam, win3D, &Win3D::slotMoveCam);
//   console->show();

#include <QTimer>

#include "geometry/core/Points.h"
#include "gui/Widgets/EnhDialog.h"

class QLabel;
class QToolButton;

class WControl : public EnhWidget {
    Q_OBJECT
public:
    // The buttons' move codes (0: no button held).
    enum MoveCode {
        None = 0,
        RotDown = 1,
        RotUp = 2,
        RotLeft = 3,
        RotRight = 4,
        TransDown = 5,
        TransUp = 6,
        TransLeft = 7,
        TransRight = 8,
        MoveFWD = 9,
        MoveBack = 10
    };
    // The repeat interval of a held button.
    static constexpr int kRepeatMs = 100;

    explicit WControl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // Emits sigMoveCam with the drag (dx, dy) and the viewer's button code.
    void emitMove(int dx, int dy, int button, int shift, int control, int alt);
    // The five texts of the read-out.
    void setPositionTexts(const QString& x, const QString& y, const QString& terrainHeight,
                          const QString& cameraHeight, const QString& direction);

    int moveCode() const { return moveCode_; }
    int step() const { return step_; }
    // The button of a move code (1 to 10), null for any other.
    QToolButton* button(int code) const;
    QLabel* valueLabel(int row) const;
    // The single-shot repeat timer (tests fire it themselves).
    QTimer* repeatTimer() { return &repeat_; }

signals:
    // One drag: x, y in pixels (y downwards), z the viewer's button code
    // (1 left, 2 middle); then the Shift, Alt and Control states.
    void sigMoveCam(P3D drag, int shift, int alt, int ctrl);
    void sigAccelEvent(QEvent* event);

public slots:
    void slotRotDown();
    void slotRotDownRelease();
    void slotRotUp();
    void slotRotUpRelease();
    void slotRotLeft();
    void slotRotLeftRelease();
    void slotRotRight();
    void slotRotRightRelease();
    void slotTransDown();
    void slotTransDownRelease();
    void slotTransUp();
    void slotTransUpRelease();
    void slotTransLeft();
    void slotTransLeftRelease();
    void slotTransRight();
    void slotTransRightRelease();
    void slotMoveFWD();
    void slotMoveFWDRelease();
    void slotMoveBack();
    void slotMoveBackRelease();
    // The repeat step of a held button.
    void slotMove();

protected:
    bool event(QEvent* e) override;

private:
    void press(int code);
    void release();
    // Emits the drag of a move code; false for a code without one.
    bool emitCode(int code);

    int moveCode_ = None;
    int step_ = 200;
    QTimer repeat_;
    QToolButton* buttons_[10] = {};
    QLabel* values_[5] = {};
};
