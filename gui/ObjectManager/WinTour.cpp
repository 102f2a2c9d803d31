/*
 * Sets up the tour form and names it when given one.
 */
#include "gui/ObjectManager/WinTour.h"

GUI_Tour::GUI_Tour(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setupUi(this);
    if (name) setObjectName(QString::fromLatin1(name));
}
