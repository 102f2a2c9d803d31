#pragma once
// Shows one position and lets the user type a new one, in the program's
// display system or in a system chosen for this widget alone. Geographic
// positions get fields for degrees, minutes and seconds; every other system
// shows two free texts. Registered with the coordinate service, which
// refreshes it whenever the display system changes.

#include "coords/CoordManager.h"
#include "gui/Widgets/Ui_GUI_CoordinateWidget.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QValidator>
#include <QWidget>

// Accepts ASCII letters, digits, blanks, points and minus signs; never
// answers intermediate.
class QValidatorNumbersAndSpaces : public QValidator {
    Q_OBJECT
public:
    explicit QValidatorNumbersAndSpaces(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

class WinCoordinateWidget : public QWidget, public Ui_GUI_CoordinateWidget, public IWinCoordWidget {
    Q_OBJECT
public:
    explicit WinCoordinateWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~WinCoordinateWidget() override;

    void setCoordinate(double longitude, double latitude);
    void setEditable(bool editable);
    void setCoordSystem(int system, int subformat);
    void resetCoordSystem();

    QString firstText() const;
    QString secondText() const;
    QString coordinateText() const;

    double longitude() const { return longitude_; }
    double latitude() const { return latitude_; }
    bool isEditable() const { return editable_; }

    void updateView() override;

    // Set while a widget switches the display system for itself.
    static bool updatingCoordWidgets;

signals:
    void sigReturnPressed();

private slots:
    void slotTextChanged();
    void slotSystemChanged(int index);

private:
    // Runs `work` with the widget's own system as display system when it has
    // one, restoring the display system afterwards.
    template <typename Work>
    void withOwnSystem(Work work);

    bool editable_ = true;
    double longitude_ = 0.0;
    double latitude_ = 0.0;
    QIntValidator* intValidator_ = nullptr;
    QDoubleValidator* doubleValidator_ = nullptr;
    QValidatorNumbersAndSpaces* textValidator_ = nullptr;
    int ownSystem_ = -1;
    int ownSubformat_ = 0;
};
