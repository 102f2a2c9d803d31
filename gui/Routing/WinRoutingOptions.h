#pragma once
// The routing options panel: one editor per parameter that the road
// database's parameter table describes (a choice list, a free value, a
// switch or a slider), and for online routing the choice of the service's
// mode. Closing it hands the set editors to the routing controller and
// recomputes the route once.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "ui_GUI_RoutingOption.h"
#include "ui_GUI_RoutingOptions.h"

class QComboBox;
class QGridLayout;
class QScrollArea;
class WinRouting;
struct RoutingParameterInfo;

class WinRoutingOption : public QWidget, public Ui_GUI_RoutingOption {
    Q_OBJECT
public:
    enum Kind { Choice = 0, FreeValue = 1, Switch = 2, Slider = 3 };

    explicit WinRoutingOption(QWidget* parent = nullptr);

    void setColumn(const std::string& column) { column_ = column; }
    std::string column() const { return column_; }
    void setKind(int kind);
    int kind() const { return kind_; }
    void setTitle(const QString& text) { gbParamName->setTitle(text); }
    void addValue(const QString& name, std::int32_t value, const QString& description);
    bool isSet() const;
    std::int32_t value() const;
    void setValue(std::int32_t value);
    // Back to not set: the first list item, the switch off, the slider at
    // its first value, no free value.
    void clearValue();

private slots:
    void slotValueEnumHighlighted(int index);
    void slotBoolValueChanged(int state);
    void slotSliderValueChanged(int position);

private:
    void showDescription(int index);
    void relayout();

    int kind_ = FreeValue;
    std::string column_;
    QStringList descriptions_;
    std::vector<std::int32_t> values_;
};

class WinRoutingParameters : public QWidget {
    Q_OBJECT
public:
    explicit WinRoutingParameters(QWidget* parent = nullptr);
    ~WinRoutingParameters() override;

    void clear();
    // An editor for the description; none for a data type the editors do
    // not know.
    void addEditor(const RoutingParameterInfo& description);
    int editorCount() const { return int(editors_.size()); }
    WinRoutingOption* editor(int i) const;
    // False for an index outside.
    bool parameterAt(int index, bool& isSet, std::string& column, std::int32_t& value) const;
    void setValue(const std::string& column, std::int32_t value);

private:
    QGridLayout* layout_;
    std::vector<WinRoutingOption*> editors_;
};

class WinRoutingOptions : public QWidget, public Ui_GUI_RoutingOptions {
    Q_OBJECT
public:
    explicit WinRoutingOptions(QWidget* parent = nullptr);

    // The panel whose options toggle shows this one.
    void setRoutingPanel(WinRouting* panel) { panel_ = panel; }
    void rebuild();
    void productChanged();
    void setParameterValue(const std::string& column, std::int32_t value) {
        parameters_->setValue(column, value);
    }
    void clearValues();
    WinRoutingParameters* parameters() const { return parameters_; }
    QComboBox* typeBox() const { return typeBox_; }
    QScrollArea* scrollArea() const { return scrollArea_; }

public slots:
    void slotCloseClicked();
    void slotTypeChanged(int index);

protected slots:
    void slotReroute();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTypeBox();

    QComboBox* typeBox_ = nullptr;
    WinRoutingParameters* parameters_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    bool busy_ = false;
    QPointer<WinRouting> panel_;
};

// The warning after a computation that found no route for some segment,
// through the prompt, with the texts of the given context.
void warnIfNoRoute(QWidget* parent, const char* context);
