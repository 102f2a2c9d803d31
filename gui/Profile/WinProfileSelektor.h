#pragma once
// One line's entry in the profile window: the line's name and totals and the
// user's choices for drawing it (colour - none hides the line -, width, point
// markers and the six series). It owns the line's profile data and draws the
// line's curves into the window's six plots.

#include "gui/Profile/GUI_ProfileSelektor.h"

#include <QColor>

#include <memory>

class Path;
class ProfileData;
class QCustomPlot;

class WinProfileSelektor : public GUI_ProfileSelektor {
    Q_OBJECT
public:
    explicit WinProfileSelektor(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~WinProfileSelektor() override;

    // Makes the line's profile data smoothed over the filter width (m), fills
    // the texts and ticks every series the line has.
    void setLine(Path* line, double filterWidth);
    ProfileData* profileData() const { return m_data.get(); }
    Path* line() const;

    void refreshTexts();
    void checkAvailable();

    // Colour index 0 to 11, -1 for "not shown"; other values change nothing.
    void setColourIndex(int index);
    int colourIndex() const;
    bool isShown() const;
    QColor colour() const;
    static QColor colourAt(int index);
    // 1 to 5 points; values outside are taken as the nearest.
    void setCurveWidth(int width);
    void setMarkerType(int type);

    int availableSeries(bool timeAxis) const;
    int selectedSeries() const;
    int usableSeries(bool timeAxis) const;
    bool hasSeries(int mask, bool timeAxis) const;
    // One series of the usable ones, asking the user when there are several;
    // 0 when there is none or the choice is cancelled.
    int chooseDiagram(bool timeAxis);
    static int chooseSingleDiagram(int mask, QWidget* parent);

    // The curves of the line, one per usable series, into the plots of the
    // series (height, slope, speed, pulse, power, cadence).
    void attachCurves(QCustomPlot* const plots[6], bool timeAxis, bool pace, bool slopeFill);

    bool isDrawn() const { return m_drawn; }
    void setDrawn(bool drawn) { m_drawn = drawn; }

signals:
    void sigColorChanged(WinProfileSelektor* entry, int colourIndex);

public slots:
    void slotColor(const QString& name) override;
    void slotWidth(const QString&) override {}
    void slotHoehen(bool) override {}
    void slotSteig(bool) override {}
    void slotSpeed(bool) override {}
    void slotPuls(bool) override {}
    void slotWatt(bool) override {}
    void slotRPM(bool) override {}

private:
    bool m_drawn = false;
    std::unique_ptr<ProfileData> m_data;
};
