#include "gui/ObjectManager/WinBearingCircle.h"

#include "gui/ObjectManager/BearingCircle.h"

#include <QCloseEvent>

WinBearing::WinBearing(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
    initValues();
    connect(editAngle, &QLineEdit::textChanged, this, &WinBearing::slotAngleEdited);
    connect(dial, &QDial::sliderMoved, this, &WinBearing::slotAngle);
    connect(editDist, &QLineEdit::textChanged, this, &WinBearing::slotDistEdited);
    connect(sliderDist, &QSlider::valueChanged, this, &WinBearing::slotDist);
    connect(button_Cancel, &QPushButton::clicked, this, &WinBearing::slotCancel);
    connect(buttonOK, &QPushButton::clicked, this, &WinBearing::slotOK);
}

void WinBearing::initValues()
{
    dial->setValue(180);
    editAngle->setText(QStringLiteral("0"));
    editDist->setText(QStringLiteral("100"));
    sliderDist->setValue(100);
}

void WinBearing::values(int& bearing, int& distance) const
{
    bearing = bearingcircle::bearingFromDial(dial->value());
    distance = sliderDist->value();
}

void WinBearing::slotAngleEdited(const QString& text)
{
    bool ok = false;
    const int typed = text.toInt(&ok, 10);
    int bearing = 0;
    if (ok && bearingcircle::typedBearing(typed, bearing)) dial->setValue(bearingcircle::dialFromBearing(bearing));
}

void WinBearing::slotAngle(int dialValue)
{
    editAngle->setText(QString::number(bearingcircle::bearingFromDial(dialValue)));
}

void WinBearing::slotDistEdited(const QString& text)
{
    bool ok = false;
    const int d = text.toInt(&ok, 10);
    if (ok && d >= 0 && d <= 10000) sliderDist->setValue(d);
}

void WinBearing::slotDist(int value) { editDist->setText(QString::number(value)); }

void WinBearing::closeEvent(QCloseEvent* e)
{
    emit sigClose(false);
    QDialog::closeEvent(e);
}

void WinBearing::showEvent(QShowEvent* e)
{
    emit sigShow(true);
    QDialog::showEvent(e);
}

WinCircle::WinCircle(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
    initValues();
    connect(editRadius, &QLineEdit::textChanged, this, &WinCircle::slotRadiusEdited);
    connect(sliderRadius, &QSlider::valueChanged, this, &WinCircle::slotRadius);
    connect(sliderDetail, &QSlider::valueChanged, this, &WinCircle::slotDetail);
    connect(button_Cancel, &QPushButton::clicked, this, &WinCircle::slotCancel);
    connect(buttonOK, &QPushButton::clicked, this, &WinCircle::slotOK);
}

void WinCircle::initValues()
{
    editRadius->setText(QStringLiteral("1000"));
    sliderRadius->setValue(1000);
    sliderDetail->setValue(300);
}

void WinCircle::slotRadiusEdited(const QString& text)
{
    bool ok = false;
    const int r = text.toInt(&ok, 10);
    if (ok && r > 0) sliderRadius->setValue(r);  // the slider keeps it within its range
}

void WinCircle::slotRadius(int value)
{
    if (editRadius->text() != QString::number(value)) {
        const QSignalBlocker block(editRadius);
        editRadius->setText(QString::number(value));
    }
}

void WinCircle::closeEvent(QCloseEvent* e)
{
    emit sigClose(false);
    QDialog::closeEvent(e);
}

void WinCircle::showEvent(QShowEvent* e)
{
    emit sigShow(true);
    QDialog::showEvent(e);
}
