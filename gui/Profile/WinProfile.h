#pragma once
// The height profile window: one entry per line of the project that it
// profiles (its colour, width, markers and series), the settings it keeps in
// the user settings, and the chart area of six plots - height, slope, speed,
// pulse, power and cadence - stacked in a splitter. A line is shown when its
// entry has a colour.

#include "gui/Profile/GUI_Profile.h"

#include "LCGeoObj/Profile/SpeedProfile.h"
#include "geometry/core/Points.h"

#include <QPixmap>
#include <QRectF>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class Path;
class NQwtPlot;
class ProfilePicker;
class QPainter;
class QPaintDevice;
class ScrollZoomer;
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

    // Charts: every shown line's curves into the six plots, with new pickers
    // and zoomers; the zoom of a plot survives when nothing it shows changed.
    void rebuildCharts();
    // A plot zoomed to `rect` (x, y lower, width, height): the rectangle gets
    // its minimum size and the other plots take its x range.
    void syncZoom(const QRectF& rect, int index);
    // A position picked in plot `index` (pixels of the plot).
    void pickPosition(const QPoint& position, int index);
    void plotMouseEvent(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons, int index);

    // Pages below the charts and the data overview.
    void fillDataPage();
    void fillLineData();
    // x in units of the bottom axis: kilometres, or minutes on the time axis.
    void showValuesAt(double x);
    void paintOverview(QPainter* painter, int pageWidth, int pageHeight);

    // Speeds and speed profiles.
    void loadSpeedProfiles();
    void saveSpeedProfiles();
    void showSpeeds();
    int currentSpeedProfileIndex() const;
    const SpeedProfileList& speedProfiles() const { return m_speedProfiles; }
    const double* speeds() const { return m_speedProfiles.current; }

    // Exports.
    int usableSeries() const;
    int chooseDiagram();
    WinProfileSelektor* chooseLine();
    double maxExtent(int seriesMask, bool timeAxis) const;
    // The workbook of one series of every line that has it (false when it
    // could not be written; an existing file is then left as it was).
    bool writeWorkbook(const QString& path, int series) const;
    // The number list of one series of a line as the clipboard and the text
    // file get it; empty when the line lacks the series on the axis.
    QString numberList(WinProfileSelektor* entry, int series) const;
    // A chart as image: 1024 x 768 on white, the legend as set.
    QPixmap chartPixmap(int series);
    QPixmap overviewPixmap();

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
    ScrollZoomer* zoomer(int index) const { return index >= 0 && index < 6 ? m_zoomers[index] : nullptr; }
    ProfilePicker* picker(int index) const { return index >= 0 && index < 6 ? m_pickers[index] : nullptr; }
    NTimeScaleDraw* yScaleDraw(int index) const {
        return index >= 0 && index < 6 ? m_yScaleDraws[index].get() : nullptr;
    }
    bool markerMode() const { return m_markerMode; }
    bool showOn2D() const { return m_showOn2D; }
    P2D markerPosition() const { return m_markerPosition; }
    double markerDistance() const { return m_markerDistance; }
    WinProfileSelektor* currentLine() const { return m_currentLine; }
    int shownLineCount() const;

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

    void slotZoomOn() override;
    void slotMarkerOn() override;
    void slot2DViewOn() override;
    void slotPathSelected(const QString& name) override;
    void slotAddMarker(P2D position);
    void slotRemoveMarker();
    void slotMarkActPos() override;
    void slotProfileZoomed0(const QRectF& rect);
    void slotProfileZoomed1(const QRectF& rect);
    void slotProfileZoomed2(const QRectF& rect);
    void slotProfileZoomed3(const QRectF& rect);
    void slotProfileZoomed4(const QRectF& rect);
    void slotProfileZoomed5(const QRectF& rect);
    void slotProfilePicker0(const QPoint& position);
    void slotProfilePicker1(const QPoint& position);
    void slotProfilePicker2(const QPoint& position);
    void slotProfilePicker3(const QPoint& position);
    void slotProfilePicker4(const QPoint& position);
    void slotProfilePicker5(const QPoint& position);
    void slotProfileMouseEvent0(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void slotProfileMouseEvent1(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void slotProfileMouseEvent2(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void slotProfileMouseEvent3(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void slotProfileMouseEvent4(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void slotProfileMouseEvent5(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);

    // Speeds typed in and speed profiles.
    void slotSpeedEbene(const QString&) override {}
    void slotSpeedSteig5(const QString&) override {}
    void slotSpeedSteig10(const QString&) override {}
    void slotSpeedFall5(const QString&) override {}
    void slotSpeedFall10(const QString&) override {}
    void slotSpeedEbeneIn() override;
    void slotSpeedSteig5In() override;
    void slotSpeedSteig10In() override;
    void slotSpeedFall5In() override;
    void slotSpeedFall10In() override;
    void slotSelectProfil(const QString& name) override;
    void slotNewProfile() override;
    void slotChangeProfile() override;
    void slotDelProfile() override;

    // Exports.
    void slotCopy() override;
    void slotSave() override;
    void slotCopyASCII() override;
    void slotSaveASCII() override;
    void slotSaveExcel() override;
    void slotPrint() override;
    void slotPrintData() override;
    void slotPrinterSettings() override;
    void slotExportData() override;
    void slotCopyData() override;

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent*) override {}
    // Escape closes the window like the other tool windows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void writeVisibleSeries();
    void buildChartArea();
    bool seriesBoxChecked(int index) const;
    void setAllPrecisions();
    void setPrecisions(int index, double width, double height);
    void typedSpeed(int slope);
    void prepareExport();
    // The number list of the line and series the user chooses; empty when a
    // choice is cancelled, or after the failure warning `failure`.
    QString chosenNumberList(const QString& failure);
    NQwtPlot* plotOfSeries(int series) const;
    // Renders a plot onto a device, `size` pixels from its origin, with the
    // legend as set; false when the device cannot be painted on.
    bool renderChart(NQwtPlot* plot, QPaintDevice* device, const QSize& size, bool forPrint);
    struct WaitCursor {
        WaitCursor();
        ~WaitCursor();
    };
    // The file chosen for an image (chart or overview), remembered; empty
    // when cancelled. *format gets the writer's format.
    QString chooseImageFile(QByteArray* format);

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
    SpeedProfileList m_speedProfiles;
    QString m_imageName, m_imageFolder;
    QString m_textName, m_textFolder;
    QString m_workbookName, m_workbookFolder;
    P2D m_markerPosition{0.0, 0.0};
    WinProfileSelektor* m_currentLine = nullptr;
    ScrollZoomer* m_zoomers[6] = {};
    ProfilePicker* m_pickers[6] = {};
    bool m_lastTimeAxis = true;
    bool m_lastPace = false;
    bool m_chartsChanged = true;
    int m_shownLineCount = 0;
    double m_markerDistance = 0.0;
    bool m_laying = false;
    bool m_zoomGuard = false;
};
