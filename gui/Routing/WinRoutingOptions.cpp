/*
 * Turns the routing engine's parameter descriptions into editors and hands the chosen values back
 * to the engine. A rebuild discards the old editors and creates new ones from the current
 * descriptions. Applying runs the other way: the engine's parameters are cleared, the editors that
 * count as set are written by column, the routes are recomputed and the panel refreshes. A busy
 * flag keeps applying and closing from starting each other again while one of them is under way.
 */
#include "gui/Routing/WinRoutingOptions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>

#include "app/Prompt.h"
#include "features/FeatureManager.h"
#include "gui/Routing/WinRouting.h"
#include "routing/RoutingEngine.h"

// ------------------------------------------------------------ one editor

WinRoutingOption::WinRoutingOption(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    setKind(FreeValue);
    lbParamDescription->hide();
    lbEnumDescription->hide();
    connect(cbValueEnum, qOverload<int>(&QComboBox::activated), this,
            &WinRoutingOption::slotValueEnumHighlighted);
    connect(cbValue, &QCheckBox::stateChanged, this, &WinRoutingOption::slotBoolValueChanged);
    connect(hsValue, &QSlider::valueChanged, this, &WinRoutingOption::slotSliderValueChanged);
    // Called by hand because a box that starts unchecked emits no stateChanged, so its text would
    // not yet read "Aus".
    slotBoolValueChanged(Qt::Unchecked);
}

// The inner layout goes first, so that the outer one works with its fresh sizes.
void WinRoutingOption::relayout() {
    if (gbParamName->layout()) gbParamName->layout()->activate();
    if (layout()) layout()->activate();
}

// Must run before addValue, which decides by the kind where a value goes.
void WinRoutingOption::setKind(int kind) {
    kind_ = kind;
    leValue->setVisible(kind == FreeValue);
    cbValue->setVisible(kind == Switch);
    cbValueEnum->setVisible(kind == Choice);
    lbEnumDescription->setVisible(kind == Choice || kind == Slider);
    hsValue->setVisible(kind == Slider);
    relayout();
}

// Entry i of values_ and of descriptions_ belong together. A slider shows it at position i, a list
// at index i + 1 behind the neutral entry: three values give a slider maximum of 2 and a list of
// four entries.
void WinRoutingOption::addValue(const QString& name, std::int32_t value, const QString& description) {
    if (kind_ == Choice) {
        if (cbValueEnum->count() == 0)
            cbValueEnum->addItem(QCoreApplication::translate("WinRoutingOption", "Nicht berücksichtigen"));
        cbValueEnum->addItem(name);
        lbEnumDescription->setText(QString());
    }
    if (!description.isEmpty()) lbEnumDescription->show();
    descriptions_.append(description);
    values_.push_back(value);
    if (kind_ == Slider) {
        // The slider already stands at 0 when its first value arrives, so no valueChanged would
        // bring up this description.
        if (values_.size() == 1) lbEnumDescription->setText(description);
        hsValue->setMaximum(int(values_.size()) - 1);
    }
}

bool WinRoutingOption::isSet() const {
    switch (kind_) {
        case Choice:
            // Index 0 is the neutral entry and -1 an empty list; neither counts as a choice.
            return cbValueEnum->currentIndex() > 0;
        case FreeValue:
            return !leValue->text().isEmpty();
        case Switch:
            return cbValue->isChecked();
        case Slider:
            // A slider has no neutral position, so its value is passed on at each apply.
            return true;
        default:
            return false;
    }
}

// Returns 0 when nothing is chosen, but 0 can also be a listed value, so ask isSet first. A switch
// gets 0 here too; parameterAt supplies its 1.
std::int32_t WinRoutingOption::value() const {
    if (kind_ == Choice) {
        const int i = cbValueEnum->currentIndex() - 1;
        return i >= 0 && std::size_t(i) < values_.size() ? values_[std::size_t(i)] : 0;
    }
    if (kind_ == Slider) {
        const int i = hsValue->value();
        return i >= 0 && std::size_t(i) < values_.size() ? values_[std::size_t(i)] : 0;
    }
    return 0;
}

void WinRoutingOption::setValue(std::int32_t v) {
    switch (kind_) {
        case Choice:
            // Starting from the neutral entry makes a value that is not in the list end up as "not
            // set".
            cbValueEnum->setCurrentIndex(0);
            // With the values 10, 20, 30, a v of 20 matches at i = 1 and selects index 2. The loop
            // runs on after a match, so the last of several equal values wins.
            for (std::size_t i = 0; i < values_.size(); ++i)
                if (values_[i] == v && int(i) + 1 < cbValueEnum->count())
                    cbValueEnum->setCurrentIndex(int(i) + 1);
            break;
        case Switch:
            cbValue->setChecked(v == 1);
            break;
        case Slider:
            hsValue->setValue(0);
            for (std::size_t i = 0; i < values_.size(); ++i)
                if (values_[i] == v) hsValue->setValue(int(i));
            break;
        default:
            break;
    }
}

// Resets the widgets of the other kinds as well, so the kind does not matter. A slider returns to
// its first value and still counts as set.
void WinRoutingOption::clearValue() {
    cbValueEnum->setCurrentIndex(cbValueEnum->count() > 0 ? 0 : -1);
    cbValue->setChecked(false);
    hsValue->setValue(0);
    leValue->clear();
}

void WinRoutingOption::showDescription(int index) {
    if (index >= 0 && index < descriptions_.size()) {
        lbEnumDescription->setText(descriptions_[index]);
        relayout();
    } else {
        lbEnumDescription->setText(QString());
    }
}

// The neutral entry gives -1, for which showDescription empties the text; entry 1 shows
// description 0.
void WinRoutingOption::slotValueEnumHighlighted(int index) { showDescription(index - 1); }

void WinRoutingOption::slotSliderValueChanged(int position) { showDescription(position); }

void WinRoutingOption::slotBoolValueChanged(int state) {
    cbValue->setText(state == Qt::Checked ? QCoreApplication::translate("WinRoutingOption", "An")
                                          : QCoreApplication::translate("WinRoutingOption", "Aus"));
}

// ------------------------------------------------------------ the editors

WinRoutingParameters::WinRoutingParameters(QWidget* parent)
    : QWidget(parent), layout_(new QGridLayout(this)) {
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(1);
}

// Runs while the layout is still alive; the base class deletes the child objects only afterwards.
WinRoutingParameters::~WinRoutingParameters() { clear(); }

// Deletes at once, so pointers obtained from editor() before this call must not be used after it.
void WinRoutingParameters::clear() {
    for (WinRoutingOption* e : editors_) {
        layout_->removeWidget(e);
        delete e;
    }
    editors_.clear();
}

void WinRoutingParameters::addEditor(const RoutingParameterInfo& d) {
    int kind = -1;
    if (d.dataType == "enum" || d.dataType == "enum2")
        kind = WinRoutingOption::Choice;
    else if (d.dataType == "slider")
        kind = WinRoutingOption::Slider;
    else if (d.dataType == "bit")
        kind = WinRoutingOption::Switch;
    // A data type the editors do not know gets none: its values could not
    // be chosen anyway.
    if (kind < 0) return;
    auto* editor = new WinRoutingOption(this);
    // The row is the number of editors so far, so a skipped description leaves no gap.
    layout_->addWidget(editor, int(editors_.size()), 0);
    editor->setColumn(d.column);
    editor->setTitle(
        QString::fromLatin1(d.description.empty() ? d.displayName.c_str() : d.description.c_str()));
    editor->setKind(kind);
    if (kind != WinRoutingOption::Switch)
        for (const RoutingParameterValueInfo& v : d.values)
            editor->addValue(QString::fromLatin1(v.name.c_str()), v.value,
                             QString::fromLatin1(v.description.c_str()));
    editors_.push_back(editor);
}

WinRoutingOption* WinRoutingParameters::editor(int i) const {
    return i >= 0 && std::size_t(i) < editors_.size() ? editors_[std::size_t(i)] : nullptr;
}

// The return value only tells whether the index exists. Column and value are written only if isSet
// comes back true; otherwise they keep what the caller put in.
bool WinRoutingParameters::parameterAt(int index, bool& isSet, std::string& column,
                                       std::int32_t& value) const {
    const WinRoutingOption* e = editor(index);
    if (!e) return false;
    isSet = e->isSet();
    if (isSet) {
        column = e->column();
        // An unchecked switch is not set and therefore never passed as 0.
        value = e->kind() == WinRoutingOption::Switch ? 1 : e->value();
    }
    return true;
}

void WinRoutingParameters::setValue(const std::string& column, std::int32_t value) {
    for (WinRoutingOption* e : editors_)
        if (e->column() == column) e->setValue(value);
}

// ------------------------------------------------------------ the panel

WinRoutingOptions::WinRoutingOptions(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    typeBox_ = new QComboBox(frameContent);
    // The order of the entries matters: the index goes to the engine unchanged as onlineRouteType,
    // 0 for bicycle, 1 for pedestrian, 2 for car.
    typeBox_->addItem(QCoreApplication::translate("WinRoutingOptions", "Fahrrad-Routing"));
    typeBox_->addItem(QCoreApplication::translate("WinRoutingOptions", "Fußgänger-Routing"));
    typeBox_->addItem(QCoreApplication::translate("WinRoutingOptions", "Auto-Routing"));
    typeBox_->setCurrentIndex(0);
    // Connected after filling, so building the panel does not write the engine's route type.
    connect(typeBox_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &WinRoutingOptions::slotTypeChanged);
    auto* grid = new QGridLayout(frameContent);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(typeBox_, 0, 0);
    scrollArea_ = new QScrollArea(frameContent);
    parameters_ = new WinRoutingParameters();
    // The scroll area takes ownership of the editors' widget, which was created without a parent.
    scrollArea_->setWidget(parameters_);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->addWidget(scrollArea_, 1, 0);
    connect(tbClose, &QToolButton::clicked, this, &WinRoutingOptions::slotCloseClicked);
    // Needs the scroll area and the parameter widget, so it comes after both.
    rebuild();
    showTypeBox();
}

void WinRoutingOptions::showTypeBox() {
    typeBox_->setVisible(!RoutingEngine::instance()->hasLocalRoutingData());
}

void WinRoutingOptions::rebuild() {
    parameters_->clear();
    const std::vector<RoutingParameterInfo> descriptions = RoutingEngine::instance()->parameterDescriptions();
    // Reserves 100 pixels of height per description, e.g. 700 for seven, counting those that get
    // no editor.
    parameters_->resize(scrollArea_->viewport()->width(), 100 * int(descriptions.size()));
    for (const RoutingParameterInfo& d : descriptions) parameters_->addEditor(d);
}

// The new editors start without the earlier choices, while the route type box keeps its selection,
// which is written to the engine again.
void WinRoutingOptions::productChanged() {
    rebuild();
    showTypeBox();
    RoutingEngine::instance()->onlineRouteType = typeBox_->currentIndex();
}

void WinRoutingOptions::clearValues() {
    // Not setValue(0): that would choose a list's entry of value 0, which
    // the next apply would pass although the line has no such parameter.
    for (int i = 0; i < parameters_->editorCount(); ++i) parameters_->editor(i)->clearValue();
}

void WinRoutingOptions::slotTypeChanged(int index) { RoutingEngine::instance()->onlineRouteType = index; }

void WinRoutingOptions::slotReroute() {
    if (busy_) return;
    busy_ = true;
    RoutingEngine* routing = RoutingEngine::instance();
    // Clearing first drops parameters the user has since unset; the loop below only adds.
    routing->clearParameters();
    for (int i = 0; i < parameters_->editorCount(); ++i) {
        bool set = false;
        std::string column;
        std::int32_t value = 0;
        if (parameters_->parameterAt(i, set, column, value) && set) routing->setParameter(column, value);
    }
    routing->rerouteAll();
    if (panel_) panel_->slotRefreshView();
    warnIfNoRoute(this, "WinRoutingOptions");
    // Released only after the warning, so a further request arriving until then is ignored.
    busy_ = false;
}

void WinRoutingOptions::slotCloseClicked() {
    // Closing by the button unchecks the toggle, whose signal comes back
    // here: the busy flag lets the editors be applied once.
    if (busy_ || !panel_ || !isVisible()) return;
    // Must come before the flag is set, since slotReroute returns at once when busy and clears the
    // flag at its end.
    slotReroute();
    busy_ = true;
    panel_->tbParameter->setChecked(false);
    hide();
    busy_ = false;
}

void WinRoutingOptions::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the width follows the viewport; the height stays as it is.
    parameters_->resize(scrollArea_->viewport()->width(), parameters_->height());
}

// Does nothing unless the engine reports that no route was found. The context selects the
// translations, so the caller passes its own class name.
void warnIfNoRoute(QWidget* parent, const char* context) {
    if (!RoutingEngine::instance()->noRoute()) return;
    // Without the road graph the reason is told with it.
    const QString why = FeatureManager::instance()->dataProblems(FeatureManager::RoutingData);
    const QString text = QCoreApplication::translate(context, "Es wurde keine passende Route gefunden!");
    Prompt::warning(parent, QCoreApplication::translate(context, "Routing"),
                    why.isEmpty() ? text : text + QStringLiteral("\n\n") + why);
}
