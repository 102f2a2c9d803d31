/*
 * Turns a date and time of day into a light position and keeps three things in step: the caller's
 * QDateTime behind light_, the controls, and the sun light of the 3D display. Fields, scroll bars
 * and buttons end in changeDate or changeTime, which write to *light_ and call updateDisplay; that
 * recomputes sun_, refills the controls and writes the position into the light. buildUi has to
 * come first, because it creates the controls and sets light_; while light_ is null the edits do
 * nothing. updating_ marks the time in which the controls are filled by code, so that the scroll
 * bars do not start another round.
 */
#include "gui/Views/WSunlight.h"

#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "render/Light.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <iostream>

namespace {

constexpr double kPi = 3.141592654;
constexpr double kFar = 1e13;

// Whole days from `from` to `to`, cut toward zero. Both count as clock
// readings of one zone: a change to summer time between them takes no hour
// off the count.
qint64 wholeDays(const QDateTime& from, const QDateTime& to) {
    // Both readings are rebuilt as UTC, which has no summer time. From 21 March 12:00 to 21 June
    // 12:00 this gives 92 days, although the local clock may have jumped an hour in between.
    const QDateTime a(from.date(), from.time(), Qt::UTC);
    const QDateTime b(to.date(), to.time(), Qt::UTC);
    const qint64 seconds = a.secsTo(b);
    // The three integer divisions together divide by 86400 and cut toward zero: 21 June 11:59
    // still counts 91 days, and 21 March 08:00, four hours before its reference, counts 0 and not
    // -1.
    return seconds / 60 / 24 / 60;
}

// The code tells where setFromInitString stopped. Its first digit is the field, and a second digit
// 1 means no blank followed it, 2 that it was no number in range; 4 is the minute and 5 a date or
// time that does not exist.
void reportInitFailure(const char* code) {
    std::cerr << "(Code " << code << ") WSunLight couldn't interpret Init-File-String." << std::endl;
}

// A whole number in [low, high] read from the text; false otherwise.
bool wholeNumber(const QString& text, int low, int high, int& value) {
    bool ok = false;
    // value is overwritten even when the check fails (0 for text that is no number), so a caller
    // may use it only after true.
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

}  // namespace

SunPosition computeSunPosition(const QDateTime& when) {
    const QDate date = when.date();
    const QTime time = when.time();
    // The angle is the share of the day in full turns, less 0.02333 of a turn, which equals 33.6
    // minutes. The added 1.0 keeps it positive just after midnight and changes neither sine nor
    // cosine. At 12:00 it is 1.47667 turns, the same direction as 171.6 degrees. Seconds are
    // ignored.
    const double dayAngle =
        ((time.hour() * 60 + time.minute()) / 1440.0 + 1.0 - 0.023333333333333334) * kPi * 2.0;

    // The reference is the latest 21 March on or before the date, so d does not go negative: 20
    // March 2024 counts from 21 March 2023.
    QDateTime reference(QDate(date.year(), 3, 21), QTime(12, 0), Qt::UTC);
    if (date < reference.date()) reference = QDateTime(QDate(date.year() - 1, 3, 21), QTime(12, 0), Qt::UTC);
    const qint64 d = wholeDays(reference, when);
    const int n = date.daysInYear();

    // The inner bracket swings by 23.5 around 49 degrees over a period of n + 0.25 days; e is its
    // complement to 90 degrees, in radians. For d = 0 that is 41 degrees, for d = 92 about 17.5. e
    // stays between 17.5 and 64.5 degrees, so its sine and cosine are positive and the signs of y
    // and z depend on the time of day.
    const double e = (90.0 - (std::sin(d / (n + 0.25) * kPi * 2.0) * 23.5 + 49.0)) / 360.0 * 2.0 * kPi;
    SunPosition p;
    p.x = kFar * std::sin(dayAngle);
    p.y = kFar * std::sin(e) * std::cos(dayAngle) - 423908435.77787197;
    p.z = -kFar * std::cos(e) * std::cos(dayAngle);
    return p;
}

// The standard date is 21 June of the year in which the panel is created; it does not follow a
// later change of year.
WSunlight::WSunlight(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : EnhWidget(parent, name, flags), standardDate_(QDate::currentDate().year(), 6, 21) {}

void WSunlight::buildUi(DispManager* display, WGlidora* view, QDateTime* lightTime) {
    buildUi(makeGlidoraSunLightView(display, view), lightTime);
}

// lightTime is kept as a plain pointer and written by later edits, so it must outlive the panel or
// be replaced by another call.
void WSunlight::buildUi(std::unique_ptr<SunLightView> view, QDateTime* lightTime) {
    view_ = std::move(view);
    light_ = lightTime;

    // A second call swaps the view and the date but keeps the existing controls; building them
    // again would add a second layout and connect the slots twice.
    if (!editMonth_) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(1);
        auto* row = new QHBoxLayout();
        layout->addLayout(row);

        // Builds one group of two labelled fields above a scroll bar. The widgets come back
        // through the reference parameters, which are the members; their Qt parents delete them.
        auto makeGroup = [&](const QString& title, const QString& first, const QString& second,
                             QLineEdit*& edit1, QLineEdit*& edit2, QScrollBar*& bar, const char* barName) {
            auto* group = new QGroupBox(title, this);
            auto* grid = new QGridLayout(group);
            grid->addWidget(new QLabel(first, group), 0, 0);
            edit1 = new QLineEdit(group);
            grid->addWidget(edit1, 0, 1);
            grid->addWidget(new QLabel(second, group), 1, 0);
            edit2 = new QLineEdit(group);
            grid->addWidget(edit2, 1, 1);
            bar = new QScrollBar(Qt::Horizontal, group);
            bar->setObjectName(QString::fromLatin1(barName));
            grid->addWidget(bar, 2, 0, 1, 2);
            row->addWidget(group);
        };
        makeGroup(tr("Datum"), tr("Monat:   "), tr("Tag:   "), editMonth_, editDay_, scrollDate_, "SD");
        makeGroup(tr("Uhrzeit"), tr("Stunde:   "), tr("Minute:   "), editHour_, editMinute_, scrollTime_,
                  "ST");
        editMonth_->setObjectName(QStringLiteral("editMonth"));
        editDay_->setObjectName(QStringLiteral("editDay"));
        editHour_->setObjectName(QStringLiteral("editHour"));
        editMinute_->setObjectName(QStringLiteral("editMinute"));
        scrollDate_->setSingleStep(1);
        scrollDate_->setPageStep(7);
        // Minutes of the day, 0 to 23 * 60 + 59. The ranges are set before the signals are
        // connected, so no slot runs yet.
        scrollTime_->setRange(0, 1439);
        scrollTime_->setSingleStep(1);
        scrollTime_->setPageStep(60);

        auto* buttons = new QGridLayout();
        layout->addLayout(buttons);
        const struct {
            QString text;
            const char* name;
            void (WSunlight::*slot)();
        } kButtons[] = {
            {tr("Mit heutigem Datum darstellen"), "buttonCurDate", &WSunlight::slotCurDate},
            {tr("Mit jetziger Uhrzeit darstellen"), "buttonCurTime", &WSunlight::slotCurTime},
            {tr("Standarddatum setzen"), "buttonNrmDate", &WSunlight::slotNrmDate},
            {tr("Standarduhrzeit setzen"), "buttonNrmTime", &WSunlight::slotNrmTime},
        };
        int i = 0;
        for (const auto& b : kButtons) {
            auto* button = new QPushButton(b.text, this);
            button->setObjectName(QString::fromLatin1(b.name));
            // Two columns: the third button, i = 2, lands in row 1, column 0.
            buttons->addWidget(button, i / 2, i % 2);
            connect(button, &QPushButton::clicked, this, b.slot);
            ++i;
        }

        // Fields take effect on Return, so a half-typed number never reaches the light.
        connect(editMonth_, &QLineEdit::returnPressed, this, &WSunlight::slotEditMonth);
        connect(editDay_, &QLineEdit::returnPressed, this, &WSunlight::slotEditDay);
        connect(editHour_, &QLineEdit::returnPressed, this, &WSunlight::slotEditHour);
        connect(editMinute_, &QLineEdit::returnPressed, this, &WSunlight::slotEditMin);
        connect(scrollDate_, &QScrollBar::valueChanged, this, &WSunlight::slotScrollDate);
        connect(scrollTime_, &QScrollBar::valueChanged, this, &WSunlight::slotScrollTime);
    }

    // What the caller had in *lightTime is replaced by the standard date and 12:00; its time
    // specification is kept. Without a date the controls stay unfilled.
    if (!light_) return;
    *light_ = QDateTime(standardDate_, standardTime_, light_->timeSpec());
    updateDisplay(false);
}

void WSunlight::computeSunPosition() {
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument.
    if (light_) sun_ = ::computeSunPosition(*light_);
}

void WSunlight::updateDisplay(bool redraw) {
    if (!light_) return;
    computeSunPosition();

    const QDate date = light_->date();
    const QTime time = light_->time();
    // setRange and setValue below emit valueChanged. Without the flag slotScrollDate and
    // slotScrollTime would call changeDate and changeTime, and so this method again, while the
    // controls are half filled.
    updating_ = true;
    editMonth_->setText(QString::number(date.month()));
    editDay_->setText(QString::number(date.day()));
    editHour_->setText(QString::number(time.hour()));
    editMinute_->setText(QString::number(time.minute()));
    // The range goes before the value: day 366 of a leap year would be cut to 365 by the range of
    // the year before.
    scrollDate_->setRange(1, date.daysInYear());
    scrollDate_->setValue(date.dayOfYear());
    scrollTime_->setValue(time.hour() * 60 + time.minute());
    updating_ = false;

    if (DispManager* display = view_ ? view_->display() : nullptr) {
        if (Light* sun = display->sunLight()) {
            // A float near 1e13 moves in steps of about a million units, so the light gets a
            // rounded copy while sun_ keeps the double values.
            sun->position[0] = static_cast<float>(sun_.x);
            sun->position[1] = static_cast<float>(sun_.y);
            sun->position[2] = static_cast<float>(sun_.z);
            sun->position[3] = 1.0f;
        }
    }
    if (redraw && view_) view_->updateView();
}

bool WSunlight::readField(QLineEdit* edit, int low, int high, int& value) {
    if (!light_) return false;
    if (wholeNumber(edit->text(), low, high, value)) return true;
    // The rejected text stays and is selected, so the next key typed replaces it.
    edit->selectAll();
    return false;
}

void WSunlight::changeDate(const QDate& date) {
    if (!light_ || !date.isValid()) return;
    // The time of day is kept; changeTime likewise keeps the date.
    light_->setDate(date);
    updateDisplay(true);
}

void WSunlight::changeTime(const QTime& time) {
    if (!light_) return;
    light_->setTime(time);
    updateDisplay(true);
}

void WSunlight::slotEditMonth() {
    int month = 0;
    if (!readField(editMonth_, 1, 12, month)) return;
    // The day is kept, so the pair may not exist: month 4 typed on 31 January gives 31 April, and
    // the light keeps its old date.
    const QDate date(light_->date().year(), month, light_->date().day());
    if (!date.isValid()) return;  // 30 February
    setFocus();
    changeDate(date);
}

void WSunlight::slotEditDay() {
    int day = 0;
    if (!readField(editDay_, 1, 31, day)) return;
    const QDate date(light_->date().year(), light_->date().month(), day);
    if (!date.isValid()) return;
    setFocus();
    changeDate(date);
}

void WSunlight::slotEditHour() {
    int hour = 0;
    // readField is false without a light, which is what protects the use of light_ behind it.
    if (readField(editHour_, 0, 23, hour)) changeTime(QTime(hour, light_->time().minute()));
}

void WSunlight::slotEditMin() {
    int minute = 0;
    if (readField(editMinute_, 0, 59, minute)) changeTime(QTime(light_->time().hour(), minute));
}

void WSunlight::slotScrollDate(int day) {
    // The bar counts from 1 for 1 January, hence day - 1. Value 60 is 29 February in a leap year
    // and 1 March otherwise.
    if (!updating_ && light_) changeDate(QDate(light_->date().year(), 1, 1).addDays(day - 1));
}

void WSunlight::slotScrollTime(int minute) {
    // Value 754 becomes 12:34.
    if (!updating_) changeTime(QTime(minute / 60, minute % 60));
}

void WSunlight::slotCurDate() { changeDate(QDate::currentDate()); }

void WSunlight::slotCurTime() { changeTime(QTime::currentTime()); }

void WSunlight::slotNrmDate() { changeDate(standardDate_); }

void WSunlight::slotNrmTime() { changeTime(standardTime_); }

QString WSunlight::initString() const {
    if (!light_) return QString();
    // The year is not written: 21 June, 12:00 gives "6 21 12 0".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(light_->date().month())
        .arg(light_->date().day())
        .arg(light_->time().hour())
        .arg(light_->time().minute());
}

bool WSunlight::setFromInitString(const QString& text) {
    // Runs of white space become single blanks, so each of the first three fields ends at one
    // blank and the remainder is the minute. A fifth field would stay in that remainder and fail
    // with code 4.
    QString rest = text.simplified();
    auto nextField = [&rest](QString& field) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0) return false;
        field = rest.left(blank);
        rest = rest.mid(blank + 1);
        return true;
    };
    QString field;
    int month = 0, day = 0, hour = 0, minute = 0;
    // The comma operator reports first and then returns false.
    if (!nextField(field)) return reportInitFailure("11"), false;
    if (!wholeNumber(field, 1, 12, month)) return reportInitFailure("12"), false;
    if (!nextField(field)) return reportInitFailure("21"), false;
    if (!wholeNumber(field, 1, 31, day)) return reportInitFailure("22"), false;
    if (!nextField(field)) return reportInitFailure("31"), false;
    // 24 here and 60 for the minute pass the range check; QTime then finds them invalid and the
    // text fails with code 5.
    if (!wholeNumber(field, 0, 24, hour)) return reportInitFailure("32"), false;
    if (!wholeNumber(rest, 0, 60, minute)) return reportInitFailure("4"), false;
    const QDate date(QDate::currentDate().year(), month, day);
    const QTime time(hour, minute);
    if (!date.isValid() || !time.isValid()) return reportInitFailure("5"), false;
    // Without a light a well-formed text also returns false, but with no message.
    if (!light_) return false;
    *light_ = QDateTime(date, time, light_->timeSpec());
    updateDisplay(true);
    return true;
}

namespace {

// Neither pointer is owned, so a display or view given here must outlive the object.
class GlidoraSunLightView : public SunLightView {
public:
    GlidoraSunLightView(DispManager* display, WGlidora* view) : display_(display), view_(view) {}
    DispManager* display() override { return display_ ? display_ : WGlidora::display3D(); }
    void updateView() override {
        if (WGlidora* view = view_ ? view_ : WGlidora::instance()) view->updateView();
    }

private:
    DispManager* display_;
    WGlidora* view_;
};

}  // namespace

std::unique_ptr<SunLightView> makeGlidoraSunLightView(DispManager* display, WGlidora* view) {
    return std::make_unique<GlidoraSunLightView>(display, view);
}
