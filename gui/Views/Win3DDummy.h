#pragma once
// Win3DDummy: a page that can stand where the 3D view would be, for products
// without 3D data: an empty 800 x 600 area with a button to the maker's home
// page and one that closes the page. It reports when it is shown or hidden.

#include <QWidget>

#include "ui_GUI_3DDummy.h"

class Win3DDummy : public QWidget, public Ui_GUI_3DDummy {
    Q_OBJECT
public:
    explicit Win3DDummy(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The maker's home page (the setting "Web/MakerServer").
    static QString homePage();

signals:
    void visibilityChanged(bool visible);

public slots:
    // Hides the page and reports false; the hiding reports it a second time.
    void slotClose();
    // Opens the maker's home page in the web browser.
    void slotLC();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
};
