/*
 * Runs a fixed-size tool window with ten arrow buttons that ask for camera moves and five labels
 * that show position values. A constant table describes the buttons, and its order is the move
 * code that ties together table entry, button and slots. Pressing a button emits its move at once
 * and starts a timer that repeats it until the release clears the current code. The moves leave as
 * signals in the form of a mouse drag with button and modifiers, so the console itself never
 * touches the camera. Key and shortcut events are likewise passed on as signals, and the label
 * texts are set from outside.
 */
#include "gui/Views/WControl.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/Views/WGlidora.h"

namespace {

// Selects the shape in arrowIcon; the direction is given separately, so one shape serves all the
// buttons of a group.
enum class Arrow { Straight, Curved, Drive };

// One button of the console: its group (0 "Rotation", 1 "Verschieben",
// 2 "Fahren"), grid cell, tooltip, drag in steps (x, y), viewer button,
// Shift, and its picture: kind and direction in degrees (0 right, 90 up).
struct ButtonSpec {
    // Row and column count only for groups 0 and 1, which have a grid; group 2 stacks its buttons
    // in table order.
    int group, row, column;
    const char* tooltip;
    // The steps are multiplied by step_ when the move is emitted. Groups 0 and 2 share viewer
    // button 1 and differ by axis, Shift and step count: (2, 0) without Shift turns, (0, 2) with
    // Shift tilts, (0, 1) without Shift drives.
    int stepsX, stepsY, button, shift;
    Arrow arrow;
    double degrees;
};

// Indexed by move code - 1.
const ButtonSpec kButtons[10] = {
    {0, 0, 1, QT_TRANSLATE_NOOP("WControl", "Nach Unten drehen"), 0, 2, 1, 1, Arrow::Curved, 270},
    {0, 2, 1, QT_TRANSLATE_NOOP("WControl", "Nach Oben drehen"), 0, -2, 1, 1, Arrow::Curved, 90},
    {0, 1, 2, QT_TRANSLATE_NOOP("WControl", "Nach Links drehen"), -2, 0, 1, 0, Arrow::Curved, 180},
    {0, 1, 0, QT_TRANSLATE_NOOP("WControl", "Nach Rechts drehen"), 2, 0, 1, 0, Arrow::Curved, 0},
    {1, 2, 1, QT_TRANSLATE_NOOP("WControl", "Nach Unten verschieben"), 0, 1, 2, 0, Arrow::Straight, 270},
    {1, 0, 1, QT_TRANSLATE_NOOP("WControl", "Nach Oben verschieben"), 0, -1, 2, 0, Arrow::Straight, 90},
    {1, 1, 0, QT_TRANSLATE_NOOP("WControl", "Nach Links verschieben"), -1, 0, 2, 0, Arrow::Straight, 180},
    {1, 1, 2, QT_TRANSLATE_NOOP("WControl", "Nach Rechts verschieben"), 1, 0, 2, 0, Arrow::Straight, 0},
    {2, 0, 0, QT_TRANSLATE_NOOP("WControl", "Vorwärts bewegen"), 0, -1, 1, 0, Arrow::Drive, 90},
    {2, 1, 0, QT_TRANSLATE_NOOP("WControl", "Zurück bewegen"), 0, 1, 1, 0, Arrow::Drive, 270},
};

// The 32 x 32 arrow pictures, drawn pointing right and turned into place.
QIcon arrowIcon(Arrow kind, double degrees) {
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin in the centre, the shapes below turn about the middle of the picture.
    p.translate(16, 16);
    // QPainter turns clockwise for positive angles, while the table counts counterclockwise, hence
    // the minus sign. For 90 degrees the tip (13, 0) lands at (0, -13), which is pixel (16, 3),
    // near the upper edge.
    p.rotate(-degrees);
    const QColor fill(40, 80, 150);
    p.setPen(QPen(QColor(20, 40, 80), 1.0));
    p.setBrush(fill);
    QPainterPath path;
    switch (kind) {
        case Arrow::Straight:
            path.moveTo(-12, -4);
            path.lineTo(2, -4);
            path.lineTo(2, -10);
            path.lineTo(13, 0);
            path.lineTo(2, 10);
            path.lineTo(2, 4);
            path.lineTo(-12, 4);
            path.closeSubpath();
            p.drawPath(path);
            break;
        case Arrow::Curved: {
            // An arc bending from the lower left towards the head at the right.
            QPen arc(fill, 5.0, Qt::SolidLine, Qt::FlatCap);
            p.setPen(arc);
            p.setBrush(Qt::NoBrush);
            // Angles are in sixteenths of a degree, counterclockwise from the right. The two arcs
            // join at 165 degrees and together run from the top of the ellipse, (-1, -6), where
            // the head sits, to 195 degrees at its left side.
            p.drawArc(QRectF(-12, -6, 22, 24), 90 * 16, 75 * 16);
            p.drawArc(QRectF(-12, -6, 22, 24), 165 * 16, 30 * 16);
            // The wide arc pen and the empty brush must be replaced here, or the head would be a
            // thick outline without filling.
            p.setPen(QPen(QColor(20, 40, 80), 1.0));
            p.setBrush(fill);
            path.moveTo(-1, -12);
            path.lineTo(12, -6);
            path.lineTo(-1, 1);
            path.closeSubpath();
            p.drawPath(path);
            break;
        }
        case Arrow::Drive:
            // A head in perspective: wide at the tail, narrow at the tip.
            path.moveTo(-12, -10);
            path.lineTo(0, -6);
            path.lineTo(0, -11);
            path.lineTo(13, 0);
            path.lineTo(0, 11);
            path.lineTo(0, 6);
            path.lineTo(-12, 10);
            path.closeSubpath();
            p.drawPath(path);
            break;
    }
    // Painting ends before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

// The title is translated in the WControl context, so callers pass literals marked with QT_TR_NOOP
// inside the class. The object name stays untranslated and is the same in every language.
QGroupBox* groupBox(const char* title, const char* objectName, QWidget* parent) {
    auto* box = new QGroupBox(WControl::tr(title), parent);
    box->setObjectName(QLatin1String(objectName));
    return box;
}

}  // namespace

WControl::WControl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : EnhWidget(parent, name, flags | Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    if (name) setObjectName(QLatin1String(name));
    setWindowTitle(tr("Steuerkonsole"));
    // Single shot, because slotMove starts the timer again after each step; steps therefore cannot
    // pile up when directly connected receivers are slow.
    repeat_.setSingleShot(true);
    repeat_.setInterval(kRepeatMs);
    connect(&repeat_, &QTimer::timeout, this, &WControl::slotMove);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(2);
    // Ties the window to the layout's size hint, so the user cannot resize it and it follows its
    // contents.
    row->setSizeConstraint(QLayout::SetFixedSize);

    QGroupBox* groups[3] = {groupBox(QT_TR_NOOP("Rotation"), "Rotate", this),
                            groupBox(QT_TR_NOOP("Verschieben"), "Pan", this),
                            groupBox(QT_TR_NOOP("Fahren"), "Move", this)};
    // Grids for groups 0 and 1 only; group 2 uses its column layout directly. Another group with a
    // grid needs a larger array and new limits in the tests on the group number.
    QGridLayout* crosses[2] = {};
    QVBoxLayout* drive = nullptr;
    for (int g = 0; g < 3; ++g) {
        auto* column = new QVBoxLayout(groups[g]);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(1);
        column->addSpacing(16);
        if (g < 2) {
            crosses[g] = new QGridLayout;
            column->addLayout(crosses[g]);
        } else {
            // A strut acts across the layout's direction, so this gives the vertical column a
            // minimum width of 50.
            column->addStrut(50);
            drive = column;
        }
    }
    for (int i = 0; i < 10; ++i) {
        const ButtonSpec& b = kButtons[i];
        auto* button = new QToolButton(groups[b.group]);
        button->setAutoRaise(true);
        button->setIconSize(QSize(32, 32));
        button->setIcon(arrowIcon(b.arrow, b.degrees));
        button->setToolTip(tr(b.tooltip));
        buttons_[i] = button;
        if (b.group < 2) {
            crosses[b.group]->addWidget(button, b.row, b.column);
        } else {
            drive->addWidget(button);
            drive->addSpacing(5);
        }
    }
    using Slot = void (WControl::*)();
    // Both slot tables must keep the order of kButtons, since entry i is connected to the button
    // with code i + 1.
    const Slot pressed[10] = {&WControl::slotRotDown,   &WControl::slotRotUp,      &WControl::slotRotLeft,
                              &WControl::slotRotRight,  &WControl::slotTransDown,  &WControl::slotTransUp,
                              &WControl::slotTransLeft, &WControl::slotTransRight, &WControl::slotMoveFWD,
                              &WControl::slotMoveBack};
    const Slot released[10] = {&WControl::slotRotDownRelease,   &WControl::slotRotUpRelease,
                               &WControl::slotRotLeftRelease,   &WControl::slotRotRightRelease,
                               &WControl::slotTransDownRelease, &WControl::slotTransUpRelease,
                               &WControl::slotTransLeftRelease, &WControl::slotTransRightRelease,
                               &WControl::slotMoveFWDRelease,   &WControl::slotMoveBackRelease};
    for (int i = 0; i < 10; ++i) {
        connect(buttons_[i], &QToolButton::pressed, this, pressed[i]);
        connect(buttons_[i], &QToolButton::released, this, released[i]);
    }

    QGroupBox* position = groupBox(QT_TR_NOOP("Position"), "Position", this);
    auto* grid = new QGridLayout(position);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 10);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 5);
    // Short values leave this column at 100 pixels, so small changes of text do not alter the
    // window's size.
    grid->setColumnMinimumWidth(2, 100);
    const char* names[5] = {QT_TR_NOOP("Kamera X"), QT_TR_NOOP("Kamera Y"),
                            QT_TR_NOOP("Geländehöhe über Meer"), QT_TR_NOOP("Kamerahöhe über Grund"),
                            QT_TR_NOOP("Blickrichtung")};
    // Decoded as UTF-8 below because of the degree sign.
    const char* starts[5] = {"0h 0m 0'", "0h 0m 0'", "0 m", "0 m", "0°"};
    for (int r = 0; r < 5; ++r) {
        grid->addWidget(new QLabel(tr(names[r]), position), r + 1, 0);
        values_[r] = new QLabel(QString::fromUtf8(starts[r]), position);
        values_[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(values_[r], r + 1, 2);
    }

    row->addSpacing(15);
    row->addWidget(groups[0]);
    row->addSpacing(10);
    row->addWidget(groups[1]);
    row->addSpacing(10);
    row->addWidget(groups[2]);
    row->addSpacing(10);
    row->addWidget(position);
    row->addStretch();
    // Minimum height of the whole row, as the strut acts across the horizontal layout.
    row->addStrut(110);
}

// Takes a move code from 1 to 10, not an array index; any other code gives null.
QToolButton* WControl::button(int code) const {
    return code >= 1 && code <= 10 ? buttons_[code - 1] : nullptr;
}

QLabel* WControl::valueLabel(int row) const { return row >= 0 && row < 5 ? values_[row] : nullptr; }

// The viewer button travels as the third coordinate of the point. Mind the order: the signal gets
// alt before control, the parameters have control before alt.
void WControl::emitMove(int dx, int dy, int button, int shift, int control, int alt) {
    emit sigMoveCam(P3D(dx, dy, button), shift, alt, control);
}

// The order of the texts must match the rows set up in the constructor.
void WControl::setPositionTexts(const QString& x, const QString& y, const QString& terrainHeight,
                                const QString& cameraHeight, const QString& direction) {
    const QString texts[5] = {x, y, terrainHeight, cameraHeight, direction};
    for (int r = 0; r < 5; ++r) values_[r]->setText(texts[r]);
}

// Emits one step of a move, or returns false without a signal for a code outside 1 to 10. With
// step_ at 4, code 6 (0, -1, button 2) becomes a drag of (0, -4) with button 2 and no modifier.
bool WControl::emitCode(int code) {
    if (code < 1 || code > 10) return false;
    const ButtonSpec& b = kButtons[code - 1];
    emitMove(b.stepsX * step_, b.stepsY * step_, b.button, b.shift, 0, 0);
    return true;
}

// The first step comes before the timer starts, so even a click shorter than kRepeatMs moves once.
// Starting a timer that still runs from an earlier press restarts it, so there is never a second
// chain of repeats.
void WControl::press(int code) {
    emitCode(code);
    moveCode_ = code;
    repeat_.start();
}

// The timer is not stopped; a shot still due finds the code None and does nothing. The view is
// refreshed once at the end of the movement, if there is one.
void WControl::release() {
    moveCode_ = None;
    if (WGlidora* view = WGlidora::instance()) view->refreshView(true);
}

void WControl::slotMove() {
    // Code 0 ends the repetition; the timer of a held button runs on.
    if (moveCode_ == None) return;
    emitCode(moveCode_);
    repeat_.start();
}

// Returning true without calling the base class keeps QWidget's own key handling, such as moving
// the focus with Tab, from running for these events. Qt owns the event, so receivers may use the
// pointer only during the signal.
bool WControl::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            emit sigKeyEvent(e);
            return true;
        case QEvent::Shortcut:
            emit sigAccelEvent(e);
            return true;
        default:
            return EnhWidget::event(e);
    }
}

// The pressed and released signals carry no argument, so each button has its own pair of slots,
// and the pressed one supplies the move code.
void WControl::slotRotDown() { press(RotDown); }
void WControl::slotRotDownRelease() { release(); }
void WControl::slotRotUp() { press(RotUp); }
void WControl::slotRotUpRelease() { release(); }
void WControl::slotRotLeft() { press(RotLeft); }
void WControl::slotRotLeftRelease() { release(); }
void WControl::slotRotRight() { press(RotRight); }
void WControl::slotRotRightRelease() { release(); }
void WControl::slotTransDown() { press(TransDown); }
void WControl::slotTransDownRelease() { release(); }
void WControl::slotTransUp() { press(TransUp); }
void WControl::slotTransUpRelease() { release(); }
void WControl::slotTransLeft() { press(TransLeft); }
void WControl::slotTransLeftRelease() { release(); }
void WControl::slotTransRight() { press(TransRight); }
void WControl::slotTransRightRelease() { release(); }
void WControl::slotMoveFWD() { press(MoveFWD); }
void WControl::slotMoveFWDRelease() { release(); }
void WControl::slotMoveBack() { press(MoveBack); }
void WControl::slotMoveBackRelease() { release(); }
