#pragma once
// The two popups of the older search panel: where to search and how to
// show a result (WinSearchOptions), and the POI categories a search is
// limited to (WinExtSearchWidget). Both close when the keyboard focus
// leaves them.

#include "ui_GUI_ExtSearchWidget.h"
#include "ui_GUI_SearchOptions.h"

#include "search/SearchRecords.h"

#include <QWidget>

class WinSearchOptions : public QWidget, public Ui_GUI_SearchOptions {
    Q_OBJECT
public:
    explicit WinSearchOptions(QWidget* parent = nullptr);
    ~WinSearchOptions() override;
    // mode, text and area of the chosen restriction.
    void fillFilter(SearchParameters& parameters);

public slots:
    void slotRadiusChanged(int value);
    void slotRadiusChanged(const QString& text);
    void slotFocusChanged(QWidget* old, QWidget* now);
    void slotCloseClicked();
};

class WinExtSearchWidget : public QWidget, public Ui_GUI_ExtSearchWidget {
    Q_OBJECT
public:
    explicit WinExtSearchWidget(QWidget* parent = nullptr);
    ~WinExtSearchWidget() override;
    // Appends the subtypes of the checked POI types, in tree order.
    void fillFilter(SearchParameters& parameters);
    // Checks exactly the POI types whose subtypes the comma list names.
    void setFilter(const QString& list);

public slots:
    void slotFocusChanged(QWidget* old, QWidget* now);
    void slotCloseClicked();
};
