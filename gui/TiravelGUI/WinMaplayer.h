#pragma once
// WinMaplayer: the panel of the map layers of the 2D tile service. Each layer
// is switched on and off by its check box, and dragging the layers within
// the list puts them into another drawing order. The unchecked layers and
// the order are kept in the settings (MAPLAYERUNCHECKED, MAPLAYER).
//
// For the first second after it is built every layer shows unchecked and is
// switched off; then the stored state appears (slotUpdateLayers).

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "ui_GUI_Maplayer.h"

class QListWidgetItem;

class WinMaplayer : public QWidget, public Ui_GUI_Maplayer {
    Q_OBJECT
public:
    static constexpr int kRestoreDelayMs = 1000;

    explicit WinMaplayer(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The titles of the listed maps, in list order.
    QStringList layerTitles() const;
    // The single-shot timer that restores the stored state (tests fire it).
    QTimer* restoreTimer() { return &restore_; }

signals:
    // The visible layers or their order changed.
    void signalUpdateTexture();

public slots:
    void itemChanged(QListWidgetItem* item);
    void slotSwitchProduct();
    void slotUpdateLayers();

private slots:
    // The end of a drag within the list: the new order is stored and drawn.
    void slotOrderChanged();

private:
    // Orders the service's maps by the stored order; true when it changed.
    bool applyStoredOrder();

    QStringList inserted_;  // titles of the maps put into the list
    QTimer restore_;
};
