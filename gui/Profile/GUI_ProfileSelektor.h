#pragma once
// GUI_ProfileSelektor: the form of one line's entry in the profile window -
// the line's name, curve colour, width and point markers, the six series
// boxes and the line's totals - with the slots the form's widgets are meant
// for. The slots have no effect here; the entry class overrides them.

#include <QWidget>

#include "ui_GUI_ProfileSelektor.h"

class GUI_ProfileSelektor : public QWidget, public Ui_GUI_ProfileSelektor {
    Q_OBJECT
public:
    explicit GUI_ProfileSelektor(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

public slots:
    virtual void slotColor(const QString& name);
    virtual void slotWidth(const QString& name);
    virtual void slotHoehen(bool on);
    virtual void slotSteig(bool on);
    virtual void slotSpeed(bool on);
    virtual void slotPuls(bool on);
    virtual void slotWatt(bool on);
    virtual void slotRPM(bool on);

protected slots:
    virtual void languageChange();
};
