#pragma once
// The tool window "Sonnenstand": the date and the time of day that place the
// sun light of the 3D view. From them it computes a sun position far outside
// the terrain, writes it into the sun light of the 3D display and lets the 3D
// view redraw. The sun light is looked up through the display on every
// refresh, so a scene read again (with a new sun light) is served as well.

#include "gui/Widgets/EnhDialog.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <memory>

class DispManager;
class QLineEdit;
class QScrollBar;
class WGlidora;

// What the panel needs of the 3D view.
class SunLightView {
public:
    virtual ~SunLightView() = default;
    // The display whose sun light is placed; null while there is none.
    virtual DispManager* display() = 0;
    // Redraws the 3D view.
    virtual void updateView() = 0;
};

// The given display and view; a null one stands for the program's 3D display
// or view (WGlidora::display3D(), WGlidora::instance()), asked anew each time.
std::unique_ptr<SunLightView> makeGlidoraSunLightView(DispManager* display, WGlidora* view);

struct SunPosition {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The sun position of a date and time of day (model units, far outside the
// terrain). The day of the year counts from 21 March, 12:00, of the date's
// year, or of the year before for a date before 21 March.
SunPosition computeSunPosition(const QDateTime& when);

class WSunlight : public EnhWidget {
    Q_OBJECT
public:
    explicit WSunlight(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // Keeps the display, the view and the edited date and time (owned by the
    // caller), builds the controls, sets the light to the standard date and
    // time and refreshes without redrawing.
    void buildUi(DispManager* display, WGlidora* view, QDateTime* lightTime);
    void buildUi(std::unique_ptr<SunLightView> view, QDateTime* lightTime);

    // Computes the sun position, shows date and time in the controls, writes
    // the position into the display's sun light and, when asked, redraws.
    void updateDisplay(bool redraw);
    // The sun position of the light's date and time, kept by the panel.
    void computeSunPosition();
    SunPosition sunPosition() const { return sun_; }

    // "month day hour minute".
    QString initString() const;
    // Reads "month day hour minute" (the current year); reports the first
    // failure on standard error and returns false, leaving the light as it was.
    bool setFromInitString(const QString& text);

    QDate standardDate() const { return standardDate_; }
    QTime standardTime() const { return standardTime_; }

public slots:
    void slotEditMonth();
    void slotEditDay();
    void slotEditHour();
    void slotEditMin();
    void slotScrollDate(int day);
    void slotScrollTime(int minute);
    void slotCurDate();
    void slotCurTime();
    void slotNrmDate();
    void slotNrmTime();

private:
    // A whole number from low to high in the field; otherwise its text is
    // selected (false also without a light to set).
    bool readField(QLineEdit* edit, int low, int high, int& value);
    // The light takes the date (when it exists) or the time; refresh with redraw.
    void changeDate(const QDate& date);
    void changeTime(const QTime& time);

    std::unique_ptr<SunLightView> view_;
    QDateTime* light_ = nullptr;
    QDate standardDate_;
    QTime standardTime_{12, 0};
    SunPosition sun_;
    bool updating_ = false;

    QLineEdit* editMonth_ = nullptr;
    QLineEdit* editDay_ = nullptr;
    QLineEdit* editHour_ = nullptr;
    QLineEdit* editMinute_ = nullptr;
    QScrollBar* scrollDate_ = nullptr;
    QScrollBar* scrollTime_ = nullptr;
};
