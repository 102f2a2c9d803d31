#pragma once
// The height profile window: one entry per line of the project that it
// profiles (its colour, width, markers and series), the settings it keeps in
// the user settings, and the chart area of six plots - height, slope, speed,
// pulse, power and cadence - stacked in a splitter. A line is shown when its
// entry has a colour.

#include "gui/Profile/GUI_Profile.h"

#include "geometry/core/Points.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

class Path;
class NQwtPlot;
class NTimeScaleDraw;
class QFrame;
class QSplitter;
class QVBoxLayout;
class WinProfileSelektor;

class WinProfile : public GUI_Profile {
    Q_OBJECT
public:
    // The one window, made hidden on first use as a child of the main window.
    static WinProfile* instance();

    explicit WinProfile(QWidget* parent = nullptr);
    ~WinProfile() override;

    void showProfile();
    void updateIfVisible();
    void refreshLines();
    void fillLines();
    void addLine(Path* line, int colourIndex);
    void clearLines();
    bool applyDataSettings();
    void updateSeriesBoxes();
    int checkedSeries() const;
    void setVisibleSeriesMask(int mask);
    void layoutCharts();

    const QVector<WinProfileSelektor*>& lines() const { return m_lines; }
    double filterWidth() const { return m_filterWidth; }
    bool timeAxis() const { return m_timeAxis; }
    bool pace() const { return m_pace; }
    bool legend() const { return m_legend; }
    QSplitter* splitter() const { return m_splitter; }
    NQwtPlot* plot(int index) const { return index >= 0 && index < 6 ? m_plots[index] : nullptr; }
    NTimeScaleDraw* xScaleDraw(int index) const {
        return index >= 0 && index < 6 ? m_xScaleDraws[index].get() : nullptr;
    }
    bool chartsChanged() const { return m_chartsChanged; }

signals:
    void setMarkPoint2D(P2D position);
    void removeMarkPoint();
    void setCameraPosition(int x, int y);
    void sigAddMarker(P2D position, float distance);
    void closed();

public slots:
    void slotAllOff() override;
    void slot12On() override;
    void slotColorDistr() override;
    void slotColorChanged(WinProfileSelektor* entry, int colourIndex);
    void slotWidthAll() override;
    void slotMarkerAll() override;
    void slotShowHoehen(bool) override;
    void slotShowSteig(bool) override;
    void slotShowGeschw(bool) override;
    void slotShowPuls(bool) override;
    void slotShowLeistung(bool) override;
    void slotShowRPM(bool) override;
    void slotRadioWeg(bool on) override;
    void slotRadioZeit(bool on) override;
    void slotRadioKMH(bool on) override;
    void slotRadioPace(bool on) override;
    void slotFilter(int value) override;
    void slotCheckOnlyOneData() override;
    void slotCheckOnlyOneAccel() override;
    void slotShowLegend() override;
    void slotTabChanged(QWidget* page) override;
    void slotClose() override;
    void slotCenter() override {}

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent*) override {}

private:
    void writeVisibleSeries();
    void buildChartArea();
    int shownLineCount() const;

    QVector<WinProfileSelektor*> m_lines;
    QWidget* m_entryBox = nullptr;
    QVBoxLayout* m_entryLayout = nullptr;
    QSplitter* m_splitter = nullptr;
    NQwtPlot* m_plots[6] = {};
    QSharedPointer<NTimeScaleDraw> m_xScaleDraws[6];
    QSharedPointer<NTimeScaleDraw> m_yScaleDraws[6];
    QFrame* m_filler = nullptr;
    double m_filterWidth = 0.0;
    double m_appliedFilterWidth = -1.0;
    bool m_dataDirty = false;
    bool m_timeAxis = false;
    bool m_pace = false;
    bool m_legend = true;
    bool m_markerMode = true;
    bool m_showOn2D = false;
    double m_speeds[5] = {10.0, 8.0, 4.0, 12.0, 16.0};
    P2D m_markerPosition{0.0, 0.0};
    WinProfileSelektor* m_currentLine = nullptr;
    bool m_chartsChanged = true;
    bool m_laying = false;
};
