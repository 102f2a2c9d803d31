#pragma once
// "Konvertieren": the choice of the kind an object becomes. It shows the
// object's kind with its icon, an arrow, and the kinds this kind can become:
// a picture point, text point, marker or annotation any other of these four
// kinds, a line an area, an area a line and a routed line a plain line.
//
// Kind codes (one code space for both families): the 2D sign type of a
// point (0 picture point, 1 text point, 2 marker, 3 annotation, 4 no 2D
// sign) and the draw type of a line (5 line, 6 area, 7 routed line).
//
//   const int code = WinConvertDialog::chooseDestination(object, this, "ConvertDialog", true);
//   if (code < 0) return;  // cancelled, or nothing this object can become

#include "ui_ConvertDialog.h"

#include <QDialog>
#include <QPixmap>

#include <array>
#include <vector>

class LCGeoObject;

// The form: the widgets, the buttons' accept and reject, and the slot the
// destination list reports a choice to.
class ConvertDialog : public QDialog, public Ui_ConvertDialog {
    Q_OBJECT
public:
    ConvertDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags flags = {});

    // The black arrow pointing right on grey, 60 x 30 pixels.
    static QPixmap arrowPixmap();

public slots:
    virtual void slotChooseDestination(int index);
    virtual void slotChooseSource(int index);

protected:
    // Sets the title and the button texts again and empties the kind labels.
    virtual void languageChange();
    void changeEvent(QEvent* event) override;
};

class WinConvertDialog : public ConvertDialog {
    Q_OBJECT
public:
    WinConvertDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = {});

    // Runs the dialog for the object's kind and returns the chosen code, or
    // -1 when cancelled. A point without a 2D sign, a folder or no object
    // open no dialog and give -1.
    static int chooseDestination(LCGeoObject* object, QWidget* parent, const char* name, bool modal);

    // The object's kind code: a point's 2D sign type, a line's draw type; -1
    // for anything else.
    static int sourceCode(const LCGeoObject* object);

    // Shows the source kind and offers its destinations, the first one
    // chosen; an unknown code (4 included) leaves labels and list empty.
    void setSourceType(int code);
    // The code of the chosen entry, -1 when there is none.
    int destinationType() const;

public slots:
    void slotChooseDestination(int index) override;

private:
    static constexpr int kKinds = 8;
    std::array<QPixmap, kKinds> icons_;  // by code; code 4 has none
    std::vector<int> destinations_;      // parallel to the list's entries
};
