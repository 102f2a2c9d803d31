#pragma once
// The property panel "Objekteigenschaften": a stack of pages, one for each
// kind of single object, one for several lines, one for several points and
// three that only carry a short text or nothing. The panel edits nothing
// itself; the object manager chooses the page by its fixed index and drives
// the pages through ObjectPropertyPage.

#include "gui/ObjectManager/ObjectPanels.h"

#include "ui_GUI_ObjectProperties.h"

#include <QWidget>

class WinObjectProperties : public QWidget, public Ui::GUI_ObjectProperties {
    Q_OBJECT
public:
    // The indexes of widgetStack; the object manager selects pages by them.
    enum Page {
        PageEmpty = 0,
        PagePicturePoint = 1,
        PageTextPoint = 2,
        PageMarker = 3,
        PageAnnotation = 4,
        PageLine = 5,
        PageArea = 6,
        PageFolder = 7,
        PageLineList = 8,
        PagePointList = 9,
        PageMixed = 10,
        PageRoutingPath = 11,
        PageCount = 12
    };

    explicit WinObjectProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});
};

// The page widget the object manager talks to on the stack page of that
// index (the text and empty pages have none): null outside 0..11.
QWidget* propertyPageWidget(const WinObjectProperties* panel, int index);
// Its page operations; null for the pages without any.
ObjectPropertyPage* propertyPage(const WinObjectProperties* panel, int index);
