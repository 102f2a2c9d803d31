/*
 * Builds the coordinate form in code, in the manner of the classes Qt generates from form files. A
 * widget passes itself to setupUi, which creates the controls and the four pages, has
 * retranslateUi fill in the texts and brings page 0 to the front. After that the public pointers
 * are the way to the controls; the form owns them through Qt's parent chain, so they are valid as
 * long as it lives. Nothing here connects the chooser to the stack, so switching pages is left to
 * the code that uses the form.
 */
#pragma once
// Form of the coordinate entry widget: a system chooser above two labels and
// a stack of entry pages (free texts; decimal degrees; degrees and decimal
// minutes; degrees, minutes and seconds).

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

// Not a widget itself, just a holder of pointers that are null until setupUi has run. Run it once
// per object: a second call would create another set of controls and overwrite the pointers to the
// first.
class Ui_GUI_CoordinateWidget {
public:
    QVBoxLayout* vboxLayout = nullptr;
    QHBoxLayout* systemRow = nullptr;
    QLabel* label = nullptr;
    QComboBox* comboSystem = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* lblX = nullptr;
    QLabel* lblY = nullptr;
    QStackedWidget* stackedWidget = nullptr;

    QWidget* StandardFormatPage = nullptr;
    QLineEdit* txtX = nullptr;
    QLineEdit* txtY = nullptr;

    // The suffix of the field names tells the page: _3 has one field per coordinate, _2 has
    // degrees and minutes, and names without a suffix belong to the page with seconds.
    QWidget* GeoDecimalDegreeFormatPage = nullptr;
    QLineEdit* xDegreeLineEdit_3 = nullptr;
    QLineEdit* yDegreeLineEdit_3 = nullptr;
    QLabel* xDegreeUnit_3 = nullptr;
    QLabel* yDegreeUnit_3 = nullptr;

    QWidget* GeoDecimalMinutesFormatPage = nullptr;
    QLineEdit* xDegreeLineEdit_2 = nullptr;
    QLineEdit* xMinutesLineEdit_2 = nullptr;
    QLineEdit* yDegreeLineEdit_2 = nullptr;
    QLineEdit* yMinutesLineEdit_2 = nullptr;

    QWidget* GeoDecimalSecondsFormatPage = nullptr;
    QLineEdit* xDegreeLineEdit = nullptr;
    QLineEdit* xMinutesLineEdit = nullptr;
    QLineEdit* xSecondsLineEdit = nullptr;
    QLineEdit* yDegreeLineEdit = nullptr;
    QLineEdit* yMinutesLineEdit = nullptr;
    QLineEdit* ySecondsLineEdit = nullptr;

    void setupUi(QWidget* form) {
        // A name given by the caller is kept, so style sheets and lookups that use it go on
        // working.
        if (form->objectName().isEmpty()) form->setObjectName("GUI_CoordinateWidget");
        form->resize(247, 76);
        vboxLayout = new QVBoxLayout(form);
        vboxLayout->setContentsMargins(0, 0, 0, 0);

        systemRow = new QHBoxLayout();
        label = new QLabel(form);
        label->setObjectName("label");
        systemRow->addWidget(label);
        comboSystem = new QComboBox(form);
        comboSystem->setObjectName("comboSystem");
        systemRow->addWidget(comboSystem);
        // The row was made without a parent; adding it here hands it to the form's layout.
        vboxLayout->addLayout(systemRow);

        gridLayout = new QGridLayout();
        lblX = new QLabel(form);
        lblX->setObjectName("lblX");
        gridLayout->addWidget(lblX, 0, 0);
        lblY = new QLabel(form);
        lblY->setObjectName("lblY");
        gridLayout->addWidget(lblY, 1, 0);
        stackedWidget = new QStackedWidget(form);
        stackedWidget->setObjectName("stackedWidget");
        // The stack spans both rows of column 1, so the two labels stand beside the x and y lines
        // of whichever page is shown.
        gridLayout->addWidget(stackedWidget, 0, 1, 2, 1);
        vboxLayout->addLayout(gridLayout);

        // Page 0: two free texts.
        StandardFormatPage = new QWidget();
        StandardFormatPage->setObjectName("StandardFormatPage");
        auto* g0 = new QGridLayout(StandardFormatPage);
        txtX = lineEdit(StandardFormatPage, "txtX");
        txtY = lineEdit(StandardFormatPage, "txtY");
        g0->addWidget(txtX, 1, 0);
        g0->addWidget(txtY, 2, 0);
        // Adding a page gives it the stack as parent and the next free index. The order of the
        // four addWidget calls therefore fixes the page numbers that callers pass to
        // setCurrentIndex.
        stackedWidget->addWidget(StandardFormatPage);

        // Page 1: decimal degrees.
        GeoDecimalDegreeFormatPage = new QWidget();
        GeoDecimalDegreeFormatPage->setObjectName("GeoDecimalDegreeFormatPage");
        auto* g1 = new QGridLayout(GeoDecimalDegreeFormatPage);
        xDegreeLineEdit_3 = lineEdit(GeoDecimalDegreeFormatPage, "xDegreeLineEdit_3");
        yDegreeLineEdit_3 = lineEdit(GeoDecimalDegreeFormatPage, "yDegreeLineEdit_3");
        // These two unit labels are kept in members, so code using the form can reach them; the
        // signs on the later pages are held by their page alone.
        xDegreeUnit_3 = unit(GeoDecimalDegreeFormatPage, degreeSign());
        yDegreeUnit_3 = unit(GeoDecimalDegreeFormatPage, degreeSign());
        xDegreeUnit_3->setMinimumSize(8, 20);
        yDegreeUnit_3->setMinimumSize(8, 20);
        g1->addWidget(xDegreeLineEdit_3, 0, 0);
        g1->addWidget(xDegreeUnit_3, 0, 1);
        g1->addWidget(yDegreeLineEdit_3, 1, 0);
        g1->addWidget(yDegreeUnit_3, 1, 1);
        stackedWidget->addWidget(GeoDecimalDegreeFormatPage);

        // Page 2: degrees and decimal minutes.
        GeoDecimalMinutesFormatPage = new QWidget();
        GeoDecimalMinutesFormatPage->setObjectName("GeoDecimalMinutesFormatPage");
        auto* g2 = new QGridLayout(GeoDecimalMinutesFormatPage);
        // The limit of 70 pixels keeps the short degree field narrow and leaves the remaining
        // width to the minutes, which carry the decimals.
        xDegreeLineEdit_2 = lineEdit(GeoDecimalMinutesFormatPage, "xDegreeLineEdit_2", 70);
        xMinutesLineEdit_2 = lineEdit(GeoDecimalMinutesFormatPage, "xMinutesLineEdit_2");
        yDegreeLineEdit_2 = lineEdit(GeoDecimalMinutesFormatPage, "yDegreeLineEdit_2", 70);
        yMinutesLineEdit_2 = lineEdit(GeoDecimalMinutesFormatPage, "yMinutesLineEdit_2");
        g2->addWidget(xDegreeLineEdit_2, 0, 0);
        g2->addWidget(unit(GeoDecimalMinutesFormatPage, degreeSign()), 0, 1);
        g2->addWidget(xMinutesLineEdit_2, 0, 2);
        g2->addWidget(unit(GeoDecimalMinutesFormatPage, "'"), 0, 3);
        g2->addWidget(yDegreeLineEdit_2, 1, 0);
        g2->addWidget(unit(GeoDecimalMinutesFormatPage, degreeSign()), 1, 1);
        g2->addWidget(yMinutesLineEdit_2, 1, 2);
        g2->addWidget(unit(GeoDecimalMinutesFormatPage, "'"), 1, 3);
        stackedWidget->addWidget(GeoDecimalMinutesFormatPage);

        // Page 3: degrees, minutes and seconds.
        GeoDecimalSecondsFormatPage = new QWidget();
        GeoDecimalSecondsFormatPage->setObjectName("GeoDecimalSecondsFormatPage");
        auto* g3 = new QGridLayout(GeoDecimalSecondsFormatPage);
        xDegreeLineEdit = lineEdit(GeoDecimalSecondsFormatPage, "xDegreeLineEdit", 70);
        xMinutesLineEdit = lineEdit(GeoDecimalSecondsFormatPage, "xMinutesLineEdit", 70);
        xSecondsLineEdit = lineEdit(GeoDecimalSecondsFormatPage, "xSecondsLineEdit");
        yDegreeLineEdit = lineEdit(GeoDecimalSecondsFormatPage, "yDegreeLineEdit", 70);
        yMinutesLineEdit = lineEdit(GeoDecimalSecondsFormatPage, "yMinutesLineEdit", 70);
        ySecondsLineEdit = lineEdit(GeoDecimalSecondsFormatPage, "ySecondsLineEdit");
        // Row 0 is x and row 1 is y. The loop puts the fields in columns 0, 2 and 4 and their
        // signs in 1, 3 and 5, so the seconds of y land in row 1, column 4.
        QLineEdit* rows[2][3] = {{xDegreeLineEdit, xMinutesLineEdit, xSecondsLineEdit},
                                 {yDegreeLineEdit, yMinutesLineEdit, ySecondsLineEdit}};
        for (int r = 0; r < 2; ++r) {
            g3->addWidget(rows[r][0], r, 0);
            g3->addWidget(unit(GeoDecimalSecondsFormatPage, degreeSign()), r, 1);
            g3->addWidget(rows[r][1], r, 2);
            g3->addWidget(unit(GeoDecimalSecondsFormatPage, "'"), r, 3);
            g3->addWidget(rows[r][2], r, 4);
            g3->addWidget(unit(GeoDecimalSecondsFormatPage, "''"), r, 5);
        }
        stackedWidget->addWidget(GeoDecimalSecondsFormatPage);

        // Has to follow the creation of the labels and the chooser, because it uses their pointers
        // without a check.
        retranslateUi(form);
        // Agrees with the chooser, which makes its first entry current when it is filled.
        stackedWidget->setCurrentIndex(0);
    }

    // Can be called again after a language change, once setupUi has run. It resets the label texts
    // too, so captions set by the form's user have to be set again afterwards.
    void retranslateUi(QWidget* form) {
        form->setWindowTitle(tr("WinCoordinateWidget"));
        label->setText(tr("Koordinatensystem : "));
        lblX->setText(tr("textLabel1"));
        lblY->setText(tr("textLabel2"));
        // Without clearing, a second call would leave 16 entries instead of 8. Clearing also loses
        // the selection, which falls back to entry 0, so a caller that wants to keep it has to
        // save and restore the index.
        comboSystem->clear();
        // The order matters to code that goes by index. Entries 1 to 3 name the formats of the
        // pages with the same numbers, but entries 4 to 7 have no page of their own number: the
        // stack ends at 3 and ignores a larger index.
        comboSystem->addItem(tr("- Vorgabe -"));
        comboSystem->addItem(tr("Geografisch WGS84 (Dezimalgrad)"));
        comboSystem->addItem(tr("Geografisch WGS84 (Grad, Dezimalminute)"));
        comboSystem->addItem(tr("Geografisch WGS84 (Grad, Minute, Dezimalsekunde)"));
        comboSystem->addItem(tr("UTM"));
        // The escapes are the UTF-8 bytes of ß (C3 9F) and ü (C3 BC), which translate() expects
        // whatever the encoding of the source file.
        comboSystem->addItem(tr("Gau\xC3\x9F-Kr\xC3\xBC" "ger (D)"));
        comboSystem->addItem(tr("CH1903"));
        comboSystem->addItem(tr("BMN"));
    }

private:
    // The context is part of the key in the translation files; with another one the lookup fails
    // and the German source text is shown.
    static QString tr(const char* text) { return QCoreApplication::translate("GUI_CoordinateWidget", text); }
    // Built from the code point, so it does not depend on the encoding of the source file.
    static QString degreeSign() { return QString(QChar(0x00B0)); }
    // A maxWidth of 0 sets no limit. The object names equal the member names, so findChild and
    // style sheets can address the fields.
    static QLineEdit* lineEdit(QWidget* parent, const char* name, int maxWidth = 0) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        if (maxWidth > 0) e->setMaximumWidth(maxWidth);
        return e;
    }
    // The parent owns the label, so callers may drop the pointer. Aligning it to the top sets the
    // sign at the upper end of the field, as such signs are written.
    static QLabel* unit(QWidget* parent, const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    }
};
