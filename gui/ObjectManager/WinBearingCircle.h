#pragma once
// The dialogs of two object manager commands: "Ort anpeilen" (a point
// at a true bearing and distance from the current point) and
// "Umkreisfläche um aktuellen POI" (an area round the current point). The
// text fields only steer the dial and the sliders, whose values are used.

#include "ui_GUI_Bearing.h"
#include "ui_GUI_Circle.h"

#include <QDialog>

class WinBearing : public QDialog, public Ui_GUI_Bearing {
    Q_OBJECT
public:
    explicit WinBearing(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    void initValues();
    // Bearing in whole degrees (0-359, clockwise from true north) and distance in metres.
    void values(int& bearing, int& distance) const;

signals:
    void sigClose(bool);
    void sigShow(bool);

public slots:
    void slotAngleEdited(const QString& text);
    void slotAngle(int dialValue);
    void slotDistEdited(const QString& text);
    void slotDist(int value);
    void slotCancel() { done(0); }
    void slotOK() { done(1); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

class WinCircle : public QDialog, public Ui_GUI_Circle {
    Q_OBJECT
public:
    explicit WinCircle(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    void initValues();
    float radius() const { return static_cast<float>(sliderRadius->value()); }
    float detail() const { return static_cast<float>(sliderDetail->value()) / 1000.0f; }

signals:
    void sigClose(bool);
    void sigShow(bool);

public slots:
    void slotRadiusEdited(const QString& text);
    void slotRadius(int value);
    void slotDetail(int) {}
    void slotCancel() { done(0); }
    void slotOK() { done(1); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
};
