#pragma once
// GUI_Map: the form of the overview window - a tab widget with the relief,
// sheet-grid, road and detail pictures and an options page - with the slots
// its check boxes, radio buttons and tabs are connected to. The slots have
// no effect here; the window class overrides them.

#include <QWidget>

#include "ui_GUI_Map.h"

class GUI_Map : public QWidget, public Ui_GUI_Map {
    Q_OBJECT
public:
    explicit GUI_Map(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

public slots:
    virtual void slotInstalled(bool on);
    virtual void slot3D(bool on);
    virtual void slot2D(bool on);
    virtual void slotPath(bool on);
    virtual void slotJump(bool on);
    virtual void slotSearch(bool on);
    virtual void slotTabChanged(QWidget* page);

protected slots:
    virtual void languageChange();
};
