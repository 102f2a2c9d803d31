/*
 * Keeps one position, longitude_ and latitude_, in degrees and translates it to and from the text
 * fields of the system in force. updateView writes the fields from the position, and
 * slotTextChanged reads them back once an edit is finished and then tells listeners. Both run
 * inside withOwnSystem, which lends the widget's own system to the shared CoordManager for the
 * length of one call. The static flag updatingCoordWidgets keeps that loan from refreshing the
 * registered widgets. An own system of -1 means the widget follows the program's display system.
 */
#include "gui/Widgets/WinCoordinateWidget.h"

#include <QLocale>

#include "geometry/core/NumberText.h"

// One flag for all instances: the display system is shared, so a switch made by one widget must
// hold back updateView in the others too, and in the widget itself.
bool WinCoordinateWidget::updatingCoordWidgets = false;

namespace {

// The fields are read back by slotTextChanged and checked by validators in
// the C locale: their numbers always have a decimal point, whatever locale
// the program runs in.
QString fieldText(double value, int decimals) {
    return QString::fromStdString(kex::num::fixed(value, decimals));
}

// A field's text read as a double in the C locale; text that does not read
// gives 0.
double fieldValue(const QLineEdit* edit) {
    double v = 0.0;
    return kex::num::parseDouble(edit->text().toStdString(), v) ? v : 0.0;
}

}  // namespace

QValidator::State QValidatorNumbersAndSpaces::validate(QString& input, int& /*pos*/) const {
    // Commas, degree signs and umlauts are refused as they are typed. An empty text passes the
    // loop and is acceptable, so a cleared field still reports its end of editing.
    static const QString allowed =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .-");
    for (const QChar c : input)
        if (!allowed.contains(c)) return Invalid;
    return Acceptable;
}

WinCoordinateWidget::WinCoordinateWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);

    // The validators are children of the widget and go with it; several fields share one, as they
    // hold no state of a field.
    intValidator_ = new QIntValidator(this);
    doubleValidator_ = new QDoubleValidator(this);
    // The C locale: a point as decimal separator whatever the user's locale.
    intValidator_->setLocale(QLocale::c());
    doubleValidator_->setLocale(QLocale::c());
    textValidator_ = new QValidatorNumbersAndSpaces(this);

    txtX->setValidator(textValidator_);
    txtY->setValidator(textValidator_);
    // Fields ending in _3 hold decimal degrees, those in _2 whole degrees with decimal minutes,
    // and those without a number degrees, minutes and seconds. Only the last part of each group
    // may have decimals, hence the two kinds of validators.
    xDegreeLineEdit_3->setValidator(doubleValidator_);
    yDegreeLineEdit_3->setValidator(doubleValidator_);
    xDegreeLineEdit_2->setValidator(intValidator_);
    yDegreeLineEdit_2->setValidator(intValidator_);
    xMinutesLineEdit_2->setValidator(doubleValidator_);
    yMinutesLineEdit_2->setValidator(doubleValidator_);
    for (QLineEdit* e : {xDegreeLineEdit, yDegreeLineEdit, xMinutesLineEdit, yMinutesLineEdit})
        e->setValidator(intValidator_);
    xSecondsLineEdit->setValidator(doubleValidator_);
    ySecondsLineEdit->setValidator(doubleValidator_);

    const QList<QLineEdit*> fields = {txtX,
                                      txtY,
                                      xDegreeLineEdit_3,
                                      yDegreeLineEdit_3,
                                      xDegreeLineEdit_2,
                                      xMinutesLineEdit_2,
                                      yDegreeLineEdit_2,
                                      yMinutesLineEdit_2,
                                      xDegreeLineEdit,
                                      xMinutesLineEdit,
                                      xSecondsLineEdit,
                                      yDegreeLineEdit,
                                      yMinutesLineEdit,
                                      ySecondsLineEdit};
    // editingFinished comes from the user's Return or a loss of focus, not from setText.
    // updateView can therefore fill the fields without calling slotTextChanged and overwriting the
    // position with rounded text.
    for (QLineEdit* e : fields) connect(e, &QLineEdit::editingFinished, this, &WinCoordinateWidget::slotTextChanged);

    CoordManager::instance()->registerWidget(this);
    editable_ = true;
    for (QLineEdit* e : fields) e->setText(QString());
    lblX->setText(CoordManager::instance()->labelX());
    lblY->setText(CoordManager::instance()->labelY());
    // Connected after setupUi, so that index changes while the form is being built do not reach
    // slotSystemChanged.
    connect(comboSystem, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &WinCoordinateWidget::slotSystemChanged);
    ownSystem_ = -1;
    ownSubformat_ = 0;
    updateView();
}

// The service keeps a pointer to the widget and would otherwise call updateView on a destroyed
// object at the next change of system.
WinCoordinateWidget::~WinCoordinateWidget() { CoordManager::instance()->unregisterWidget(this); }

// The work must return normally, since the display system and the flag are put back by the plain
// statements after it. With no own system nothing is switched and the flag stays as it was.
template <typename Work>
void WinCoordinateWidget::withOwnSystem(Work work) {
    if (ownSystem_ == -1) {
        work();
        return;
    }
    CoordManager* cm = CoordManager::instance();
    // Set before the first switch and cleared after the second: each switch may refresh the
    // registered widgets, and for them the system has not changed at all.
    updatingCoordWidgets = true;
    const int savedSystem = cm->displaySystem;
    const int savedSubformat = cm->displaySubformat;
    cm->setDisplaySystem(ownSystem_, ownSubformat_);
    work();
    cm->setDisplaySystem(savedSystem, savedSubformat);
    updatingCoordWidgets = false;
}

// The position is stored even when updateView returns early because of the flag. No signal is
// emitted, as only the user's edits are announced.
void WinCoordinateWidget::setCoordinate(double longitude, double latitude) {
    longitude_ = longitude;
    latitude_ = latitude;
    updateView();
}

void WinCoordinateWidget::setEditable(bool editable) {
    editable_ = editable;
    updateView();
}

void WinCoordinateWidget::setCoordSystem(int system, int subformat) {
    ownSystem_ = system;
    ownSubformat_ = subformat;
    updateView();
}

void WinCoordinateWidget::resetCoordSystem() {
    // The subformat can stay, because it is not read while the own system is -1.
    ownSystem_ = -1;
    updateView();
}

// Formats through the service's "As" call instead of withOwnSystem, so a const query leaves the
// shared display system and the other widgets alone. The text comes from the stored position, not
// from an edit still in progress.
QString WinCoordinateWidget::firstText() const {
    QString first, second;
    const CoordManager* cm = CoordManager::instance();
    if (ownSystem_ == -1) cm->formatCoordinates(longitude_, latitude_, first, second, false);
    else cm->formatCoordinatesAs(longitude_, latitude_, first, second, ownSystem_, ownSubformat_, false);
    return first;
}

QString WinCoordinateWidget::secondText() const {
    QString first, second;
    const CoordManager* cm = CoordManager::instance();
    if (ownSystem_ == -1) cm->formatCoordinates(longitude_, latitude_, first, second, false);
    else cm->formatCoordinatesAs(longitude_, latitude_, first, second, ownSystem_, ownSubformat_, false);
    return second;
}

QString WinCoordinateWidget::coordinateText() const {
    const CoordManager* cm = CoordManager::instance();
    if (ownSystem_ == -1) return cm->coordinatesText(longitude_, latitude_, false);
    return cm->coordinatesTextAs(longitude_, latitude_, ownSystem_, ownSubformat_, false);
}

void WinCoordinateWidget::updateView() {
    // Reached when a switch in withOwnSystem refreshes the widgets; going on would switch again
    // from within the switch.
    if (updatingCoordWidgets) return;
    comboSystem->setVisible(true);
    withOwnSystem([this] {
        CoordManager* cm = CoordManager::instance();
        const int system = cm->displaySystem;
        const int sub = cm->displaySubformat;
        // The same position in the three subformats: 13.5125 degrees reads 13.512500 in subformat
        // 2, 13 and 30.7500 in subformat 1, and 13, 30 and 45.00 in subformat 0. Each has its own
        // page of the stack, and page 0 is left to the other systems.
        if (system == csGEO) {
            double d, m, s;
            if (sub == 2) {
                xDegreeLineEdit_3->setEnabled(editable_);
                yDegreeLineEdit_3->setEnabled(editable_);
                // Six decimals of a degree are about 0.1 m of latitude, so the rounding stays far
                // below what matters on a map when the text is read back.
                xDegreeLineEdit_3->setText(fieldText(longitude_, 6));
                yDegreeLineEdit_3->setText(fieldText(latitude_, 6));
                stackedWidget->setCurrentIndex(1);
            } else if (sub == 1) {
                for (QLineEdit* e : {xDegreeLineEdit_2, xMinutesLineEdit_2, yDegreeLineEdit_2, yMinutesLineEdit_2})
                    e->setEnabled(editable_);
                splitDegrees(longitude_, 1, d, m, s);
                xDegreeLineEdit_2->setText(fieldText(d, 0));
                xMinutesLineEdit_2->setText(fieldText(m, 4));
                splitDegrees(latitude_, 1, d, m, s);
                yDegreeLineEdit_2->setText(fieldText(d, 0));
                yMinutesLineEdit_2->setText(fieldText(m, 4));
                stackedWidget->setCurrentIndex(2);
            } else if (sub == 0) {
                for (QLineEdit* e : {xDegreeLineEdit, xMinutesLineEdit, xSecondsLineEdit, yDegreeLineEdit,
                                     yMinutesLineEdit, ySecondsLineEdit})
                    e->setEnabled(editable_);
                splitDegrees(longitude_, 0, d, m, s);
                xDegreeLineEdit->setText(fieldText(d, 0));
                xMinutesLineEdit->setText(fieldText(m, 0));
                xSecondsLineEdit->setText(fieldText(s, 2));
                splitDegrees(latitude_, 0, d, m, s);
                yDegreeLineEdit->setText(fieldText(d, 0));
                yMinutesLineEdit->setText(fieldText(m, 0));
                ySecondsLineEdit->setText(fieldText(s, 2));
                stackedWidget->setCurrentIndex(3);
            }
        } else {
            QString first, second;
            cm->formatCoordinates(longitude_, latitude_, first, second, false);
            txtX->setText(first);
            txtY->setText(second);
            txtX->setEnabled(editable_);
            txtY->setEnabled(editable_);
            stackedWidget->setCurrentIndex(0);
        }
        lblX->setEnabled(editable_);
        lblY->setEnabled(editable_);
        // Read while the own system is still lent to the service; after withOwnSystem the labels
        // would be those of the program's system.
        lblX->setText(cm->labelX());
        lblY->setText(cm->labelY());
    });
}

// Takes over all fields of the active page, not just the edited one, so both coordinates get the
// rounding of their shown text. The page is chosen by the same system and subformat tests as in
// updateView; the two must stay in step.
void WinCoordinateWidget::slotTextChanged() {
    withOwnSystem([this] {
        CoordManager* cm = CoordManager::instance();
        const int system = cm->displaySystem;
        const int sub = cm->displaySubformat;
        if (system == csGEO) {
            if (sub == 2) {
                longitude_ = fieldValue(xDegreeLineEdit_3);
                latitude_ = fieldValue(yDegreeLineEdit_3);
            } else if (sub == 1) {
                longitude_ = joinDegrees(1, fieldValue(xDegreeLineEdit_2), fieldValue(xMinutesLineEdit_2), 0.0);
                latitude_ = joinDegrees(1, fieldValue(yDegreeLineEdit_2), fieldValue(yMinutesLineEdit_2), 0.0);
            } else if (sub == 0) {
                longitude_ = joinDegrees(0, fieldValue(xDegreeLineEdit), fieldValue(xMinutesLineEdit),
                                         fieldValue(xSecondsLineEdit));
                latitude_ = joinDegrees(0, fieldValue(yDegreeLineEdit), fieldValue(yMinutesLineEdit),
                                        fieldValue(ySecondsLineEdit));
            }
        } else {
            // Both texts go in together, because in a projected system longitude and latitude each
            // depend on both numbers.
            cm->parseCoordinates(txtX->text(), txtY->text(), longitude_, latitude_);
        }
    });
    // Emitted after the display system is restored, so receivers see the program's own system.
    // Despite its name it also follows a loss of focus.
    emit sigReturnPressed();
}

void WinCoordinateWidget::slotSystemChanged(int index) {
    // Rows follow the order of the combo box entries: index 2 gives csGEO with subformat 1,
    // degrees and decimal minutes. Index 0 and the -1 of an empty selection go back to the
    // program's system.
    static const int kPairs[8][2] = {{-1, 0},       {csGEO, 2},    {csGEO, 1},      {csGEO, 0},
                                     {csUTM, 0},    {csGK, 0},     {csCH1903, 0},   {csBMN, 0}};
    if (index >= 1 && index <= 7) setCoordSystem(kPairs[index][0], kPairs[index][1]);
    else resetCoordSystem();
}
