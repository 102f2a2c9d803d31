#pragma once
// The about box: which product and software version run, who holds the
// rights, which data the product holds and which regions are installed. The
// main window makes it hidden at start and fills and shows it on request; a
// mouse click into it hides it again. It does not block the main window.

#include "app/GUI_About.h"

class QLabel;

class WinAbout : public GUI_About {
    Q_OBJECT

public:
    explicit WinAbout(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {});

    // Fills the box from the current product and shows it.
    void updateProductInfo();
    QLabel* installedProductsLabel() const { return installedProducts_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* installedProducts_;
};
