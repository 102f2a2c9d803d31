/*
 * Builds the form and routes its check boxes, radio buttons and tabs to virtual slots, which here
 * only log a warning. The connections are made after setupUi, so states set while the form is
 * built do not pass through them.
 */
#include "gui/BrevantGui/GUI_Map.h"

#include <QtDebug>

GUI_Map::GUI_Map(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);
    if (name) setObjectName(QLatin1String(name));
    // Virtual slots: the window's overrides are reached through these.
    connect(c_install, &QCheckBox::toggled, this, [this](bool on) { slotInstalled(on); });
    connect(c_3D, &QCheckBox::toggled, this, [this](bool on) { slot3D(on); });
    connect(c_2D, &QCheckBox::toggled, this, [this](bool on) { slot2D(on); });
    connect(c_path, &QCheckBox::toggled, this, [this](bool on) { slotPath(on); });
    connect(radio_jump, &QRadioButton::toggled, this, [this](bool on) { slotJump(on); });
    connect(radio_info, &QRadioButton::toggled, this, [this](bool on) { slotSearch(on); });
    // The signal gives an index but the slot takes the page; when the last tab goes, the index is
    // -1 and the page null.
    connect(tabWidget, &QTabWidget::currentChanged, this,
            [this](int index) { slotTabChanged(tabWidget->widget(index)); });
}

void GUI_Map::slotInstalled(bool) { qWarning("GUI_Map::slotInstalled(bool): Not implemented yet"); }
void GUI_Map::slot3D(bool) { qWarning("GUI_Map::slot3D(bool): Not implemented yet"); }
void GUI_Map::slot2D(bool) { qWarning("GUI_Map::slot2D(bool): Not implemented yet"); }
void GUI_Map::slotPath(bool) { qWarning("GUI_Map::slotPath(bool): Not implemented yet"); }
void GUI_Map::slotJump(bool) { qWarning("GUI_Map::slotJump(bool): Not implemented yet"); }
void GUI_Map::slotSearch(bool) { qWarning("GUI_Map::slotSearch(bool): Not implemented yet"); }
void GUI_Map::slotTabChanged(QWidget*) { qWarning("GUI_Map::slotTabChanged(QWidget*): Not implemented yet"); }

// retranslateUi looks the texts up anew, so the form follows a new translator only after this
// call.
void GUI_Map::languageChange() { retranslateUi(this); }
