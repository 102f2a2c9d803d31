// The profile window's charts: building the curves of the shown lines,
// zooming in step across the plots, picking a position and the marker that
// shows it on the 2D map.
#include "gui/Profile/WinProfile.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/Profile/ProfileData.h"
#include "gui/Profile/NQwtPlot.h"
#include "gui/Profile/NTimeScaleDraw.h"
#include "gui/Profile/ProfilePicker.h"
#include "gui/Profile/ScrollZoomer.h"
#include "gui/Profile/WinProfileSelektor.h"
#include "gui/Views/Viewer2D.h"

#include <qcustomplot.h>

#include <cmath>

namespace {

// A step of 1, 2 or 5 times a power of ten at least `x`.
double niceStep(double x) {
    // Zero, negative, NaN and infinite input would break the logarithm below, so they get a step
    // of 1.
    if (!(x > 0.0) || !std::isfinite(x)) return 1.0;
    // For x = 0.03 the logarithm is about -1.52, rounded down to -2, so power is 0.01 and f is 3.
    // The next step of the series is 5, which gives 0.05.
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    const double f = x / power;
    return (f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0) * power;
}

// The shown range of data from lo to hi: widened to whole steps of a scale
// of about eight divisions; a single value gets half its size either side.
QCPRange autoRange(double lo, double hi) {
    // Negated so that equal bounds and NaN both end up here. A lone value of 200 gives 100 to 300,
    // a lone 0 gives -0.5 to 0.5; the range is then never empty when the step is computed from it.
    if (!(hi > lo)) {
        const double d = lo == 0.0 ? 0.5 : 0.5 * std::fabs(lo);
        lo -= d;
        hi += d;
    }
    // Data from 103 to 498 spans 395, an eighth of it is about 49.4, and the step becomes 50. The
    // bounds then move outwards to 100 and 500.
    const double step = niceStep((hi - lo) / 8.0);
    // A bound that is a whole step already stays (within rounding).
    const double eps = step * 1e-9;
    return QCPRange(std::floor((lo + eps) / step) * step, std::ceil((hi - eps) / step) * step);
}

// Unites the ranges of all curves in the plot and sets each axis once. An axis for which no curve
// reports a range keeps the one it had, so an empty plot is not rescaled.
void autoScale(QCustomPlot* plot) {
    bool anyX = false, anyY = false;
    QCPRange x, y;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        QCPAbstractPlottable* p = plot->plottable(i);
        bool found = false;
        const QCPRange kx = p->getKeyRange(found);
        // The comma joins both assignments into this one branch: the first range found is taken as
        // it is, later ones only extend it.
        if (found)
            x = anyX ? QCPRange(std::min(x.lower, kx.lower), std::max(x.upper, kx.upper)) : kx, anyX = true;
        const QCPRange vy = p->getValueRange(found);
        if (found)
            y = anyY ? QCPRange(std::min(y.lower, vy.lower), std::max(y.upper, vy.upper)) : vy, anyY = true;
    }
    if (anyX) plot->xAxis->setRange(autoRange(x.lower, x.upper));
    if (anyY) plot->yAxis->setRange(autoRange(y.lower, y.upper));
}

// Widens a size below `minimum` symmetrically about its middle, keeping its sign.
void widen(double& start, double& size, double minimum) {
    // A size that is large enough is left alone, and so is NaN, because the comparison is negated.
    if (!(std::fabs(size) < minimum)) return;
    // With start 10, size 0.002 and minimum 0.008, start moves to 9.997 and the end to 10.005, so
    // the middle stays at 10.001. A size of -0.002 becomes -0.008 and start moves up to 10.003
    // instead.
    const double wanted = std::copysign(minimum, size);
    start += (size - wanted) / 2.0;
    size = wanted;
}

}  // namespace

// Takes the absolute values because a zoom rectangle may have a negative size, which widen()
// preserves. The index is not checked here; callers pass 0 to 5.
void WinProfile::setPrecisions(int index, double width, double height) {
    m_xScaleDraws[index]->setPrecisionForRange(std::fabs(width));
    m_yScaleDraws[index]->setPrecisionForRange(std::fabs(height));
}

void WinProfile::setAllPrecisions() {
    // Plots have no zoomer until rebuildCharts() has run once, so those are skipped.
    for (int i = 0; i < 6; ++i)
        if (m_zoomers[i]) {
            const QRectF r = m_zoomers[i]->zoomRect();
            setPrecisions(i, r.width(), r.height());
        }
}

// The order matters: zooms are saved and curves cleared first, then the shown lines attach theirs,
// then the axes are scaled, and only after that are new zoomers made and old zooms put back. The
// signals are connected last.
void WinProfile::rebuildCharts() {
    QRectF kept[6];
    bool hadZoom[6] = {};
    for (int i = 0; i < 6; ++i) {
        NQwtPlot* plot = m_plots[i];
        m_xScaleDraws[i]->setTimeMode(m_timeAxis);
        plot->xAxis->setLabel(m_timeAxis ? tr("Dauer in Stunden:Minuten:Sekunden")
                                         : tr("Zurückgelegte Strecke"));
        if (i == 2)
            plot->yAxis->setLabel(m_pace ? tr("Geschwindigkeit in Min/km") : tr("Geschwindigkeit in km/h"));
        if (ScrollZoomer* zoomer = m_zoomers[i]) {
            // Index 0 is the base, so anything above it means the plot was zoomed in and has a
            // rectangle worth restoring.
            hadZoom[i] = zoomer->zoomRectIndex() > 0;
            kept[i] = zoomer->zoomRect();
            // The slots of the previous rebuild are still connected. A zoomed signal from here
            // would reach syncZoom() and move plots whose rectangles have not been saved yet.
            const QSignalBlocker block(zoomer);
            zoomer->zoom(0);
        }
        plot->clearPlottables();
    }

    const int shown = shownLineCount();
    QCustomPlot* plots[6];
    for (int i = 0; i < 6; ++i) plots[i] = m_plots[i];
    for (WinProfileSelektor* entry : m_lines) {
        if (!entry->isShown()) {
            // A line that disappears, like one that appears below, changes what the plots show.
            // That flag makes keepZoom false, so the plots return to their full range.
            if (entry->isDrawn()) m_chartsChanged = true;
            entry->setDrawn(false);
            continue;
        }
        if (!entry->isDrawn()) m_chartsChanged = true;
        // The last argument is true only when the box is checked and exactly one line is shown.
        entry->attachCurves(plots, m_timeAxis, m_pace, checkOnlyOneAccel->isChecked() && shown == 1);
        entry->setDrawn(true);
    }

    // Has to be evaluated after the loop above, which may still set m_chartsChanged. After a
    // switch between distance and time, or speed and pace, an old rectangle would be in the wrong
    // units.
    const bool keepZoom = m_timeAxis == m_lastTimeAxis && m_pace == m_lastPace && !m_chartsChanged;
    for (int i = 0; i < 6; ++i) {
        NQwtPlot* plot = m_plots[i];
        // Must come before the new zoomer, which takes the current axis ranges as its base.
        autoScale(plot);
        delete m_zoomers[i];
        delete m_pickers[i];
        m_pickers[i] = new ProfilePicker(plot);
        m_pickers[i]->setRubberBandPen(QPen(Qt::darkBlue));
        m_pickers[i]->setEnabled(m_markerMode);
        // Without a replot: the base is the ranges just scaled.
        m_zoomers[i] = new ScrollZoomer(plot, false);
        m_zoomers[i]->setRubberBandPen(QPen(Qt::darkBlue));
        m_zoomers[i]->setHorizontalSide(0);
        m_zoomers[i]->setEnabled(!m_markerMode);
        QRectF r = m_zoomers[i]->zoomRect();
        setPrecisions(i, r.width(), r.height());
        if (hadZoom[i] && keepZoom) {
            m_zoomers[i]->zoom(kept[i]);
            r = m_zoomers[i]->zoomRect();
            setPrecisions(i, r.width(), r.height());
        }
        plot->setVisible(seriesBoxChecked(i));
        plot->replot();
    }
    if (!m_markerMode) {
        buttonZoom->setChecked(true);
        slotZoomOn();
    }
    m_chartsChanged = false;

    using ZoomSlot = void (WinProfile::*)(const QRectF&);
    using PickSlot = void (WinProfile::*)(const QPoint&);
    // Entry i must be the slot that passes i on, since the loop below connects by position.
    const ZoomSlot zoomSlots[6] = {&WinProfile::slotProfileZoomed0, &WinProfile::slotProfileZoomed1,
                                   &WinProfile::slotProfileZoomed2, &WinProfile::slotProfileZoomed3,
                                   &WinProfile::slotProfileZoomed4, &WinProfile::slotProfileZoomed5};
    const PickSlot pickSlots[6] = {&WinProfile::slotProfilePicker0, &WinProfile::slotProfilePicker1,
                                   &WinProfile::slotProfilePicker2, &WinProfile::slotProfilePicker3,
                                   &WinProfile::slotProfilePicker4, &WinProfile::slotProfilePicker5};
    // Connected only now, so that restoring the zooms above does not call syncZoom() while some
    // plots still have their old zoomer.
    for (int i = 0; i < 6; ++i) {
        connect(m_zoomers[i], &ScrollZoomer::zoomed, this, zoomSlots[i]);
        connect(m_pickers[i], &ProfilePicker::moved, this, pickSlots[i]);
        connect(m_pickers[i], &ProfilePicker::appended, this, pickSlots[i]);
    }
    m_lastTimeAxis = m_timeAxis;
    m_lastPace = m_pace;
}

void WinProfile::syncZoom(const QRectF& zoomed, int index) {
    // The guard is set while zooms are applied from code, here and in plotMouseEvent(); the
    // signals they cause then end at this line.
    if (m_zoomGuard || index < 0 || index >= 6 || !m_zoomers[index]) return;
    // The minimum width is about 0.1 minutes (6 seconds) on the time axis and about 0.008 km (8
    // metres) on the distance axis.
    double x = zoomed.x(), y = zoomed.y(), w = zoomed.width(), h = zoomed.height();
    // The smallest part shown, in single precision as the scales keep it.
    widen(x, w, m_timeAxis ? double(0.1f) : double(0.008f));
    // One minimum per plot, in the units of its y axis. The 0.0 of the last plot means that its
    // height is never widened.
    const double minHeight[6] = {1.0, double(0.007f), double(0.05f), double(0.05f), double(0.05f), 0.0};
    widen(y, h, minHeight[index]);
    setPrecisions(index, w, h);
    // Without the guard the two zoom calls below would lead back into this method through the
    // zoomed signal.
    m_zoomGuard = true;
    // The slightly wider rectangle first, so that the zoomer takes the rectangle
    // even when it shows it already.
    m_zoomers[index]->zoom(QRectF(x, y, w * (1.0 + double(0.00001f)), h));
    m_zoomers[index]->zoom(QRectF(x, y, w, h));
    m_zoomGuard = false;
    for (int i = 0; i < 6; ++i) {
        if (i == index || !m_zoomers[i]) continue;
        // Only x and width are passed on. Each plot keeps its own y range, as the plots measure
        // different quantities.
        const QRectF own = m_zoomers[i]->zoomRect();
        setPrecisions(i, w, own.height());
        m_zoomers[i]->zoom(QRectF(x, own.y(), w, own.height()));
    }
}

void WinProfile::pickPosition(const QPoint& position, int index) {
    if (!m_markerMode || index < 0 || index >= 6) return;
    // showValuesAt() expects axis units, not pixels, hence the conversion with the axis of the
    // plot that was picked in.
    showValuesAt(m_plots[index]->xAxis->pixelToCoord(position.x()));
    // Page 1 stays up until the last mouse button is released; plotMouseEvent() then brings back
    // page 0 or 2.
    if (widgetStack1->currentIndex() != 1) widgetStack1->setCurrentIndex(1);
}

void WinProfile::plotMouseEvent(QPoint, Qt::MouseButton button, Qt::MouseButtons buttons, int) {
    // Move events carry no button, and after a press or with a second button still held the set of
    // pressed buttons is not empty. What passes is the release that leaves no button down.
    if (button == Qt::NoButton || buttons != Qt::NoButton) return;  // not a release of the last button
    if (m_markerMode && widgetStack1->currentIndex() == 1)
        widgetStack1->setCurrentIndex(checkOnlyOneData->isChecked() && shownLineCount() == 1 ? 2 : 0);
    if (button == Qt::RightButton) {
        // Each plot back to its own base, not to another's x range.
        m_zoomGuard = true;
        for (ScrollZoomer* zoomer : m_zoomers)
            if (zoomer) zoomer->zoom(0);
        m_zoomGuard = false;
        // While the guard was up syncZoom() returned before setting any precision, so it is done
        // here for all plots.
        setAllPrecisions();
    }
}

// --- Modes ----------------------------------------------------------------------------------------------

void WinProfile::slotZoomOn() {
    // Nothing to do when button and mode agree. As the mode is stored before the other button is
    // changed, a slotMarkerOn() triggered by that change would also return at its first test.
    if (buttonZoom->isChecked() == !m_markerMode) return;
    m_markerMode = !buttonZoom->isChecked();
    buttonMarker->setChecked(m_markerMode);
    for (int i = 0; i < 6; ++i) {
        // Pickers and zoomers may not exist yet; rebuildCharts() applies the current mode to those
        // it creates.
        if (m_pickers[i]) m_pickers[i]->setEnabled(m_markerMode);
        if (m_zoomers[i]) m_zoomers[i]->setEnabled(!m_markerMode);
    }
}

// The counterpart of slotZoomOn(): exactly one of pickers and zoomers is enabled at a time.
void WinProfile::slotMarkerOn() {
    if (buttonMarker->isChecked() == m_markerMode) return;
    m_markerMode = buttonMarker->isChecked();
    buttonZoom->setChecked(!m_markerMode);
    for (int i = 0; i < 6; ++i) {
        if (m_pickers[i]) m_pickers[i]->setEnabled(m_markerMode);
        if (m_zoomers[i]) m_zoomers[i]->setEnabled(!m_markerMode);
    }
}

// --- Marker ---------------------------------------------------------------------------------------------

namespace {

// Without a 2D view there is nothing to repaint, and the marker state is still kept by the
// callers.
void repaint2D() {
    if (Viewer2D* view = Viewer2D::instance()) view->slotProcessPaintGL();
}

}  // namespace

// Only the current line shows its marker; those of the other lines are hidden in the same pass.
// Without a current line all of them are hidden, but the position is still remembered.
void WinProfile::slotAddMarker(P2D position) {
    m_showOn2D = true;
    m_markerPosition = position;
    for (WinProfileSelektor* entry : m_lines)
        if (Path* line = entry->line()) line->setProfileMarkerVisible(entry == m_currentLine);
    if (m_currentLine && m_currentLine->line()) m_currentLine->line()->setProfileMarkerPosition(position);
    buttonMarkPos->setEnabled(true);
    // An x near zero stands for "no marker", as slotRemoveMarker() stores (0, 0), so the camera
    // does not move there. The coordinates are cut to whole numbers.
    if (buttonCenter->isChecked() && position.x > double(0.01f))
        emit setCameraPosition(int(position.x), int(position.y));
    repaint2D();
}

void WinProfile::slotRemoveMarker() {
    // slotAddMarker() turns this on regardless of the button; here it falls back to what the
    // button says.
    m_showOn2D = buttonShow2D->isChecked();
    m_markerPosition = P2D(0.0, 0.0);
    for (WinProfileSelektor* entry : m_lines)
        if (Path* line = entry->line()) line->setProfileMarkerVisible(false);
    buttonMarkPos->setEnabled(false);
    m_markerDistance = 0.0;
    repaint2D();
}

void WinProfile::slot2DViewOn() {
    m_showOn2D = buttonShow2D->isChecked();
    if (m_showOn2D) {
        // Position and distance are copied before slotPathSelected() emits removeMarkPoint, as
        // slotRemoveMarker() clears both members.
        const P2D kept = m_markerPosition;
        const double keptDistance = m_markerDistance;
        slotPathSelected(comboCurves->currentText());
        // Choosing the line took the marker down; it goes up again where it was.
        if (kept.x > double(0.01f)) {
            // Restored separately because setMarkPoint2D carries only the position, while
            // slotMarkActPos() needs the distance too.
            m_markerDistance = keptDistance;
            emit setMarkPoint2D(kept);
        }
    } else {
        emit removeMarkPoint();
    }
}

// An unknown name leaves the current line as it was, and with duplicate names the last entry wins.
// The marker is taken down in either case.
void WinProfile::slotPathSelected(const QString& name) {
    for (WinProfileSelektor* entry : m_lines)
        if (entry->profileData() && entry->profileData()->getPathName() == name) m_currentLine = entry;
    emit removeMarkPoint();
}

void WinProfile::slotMarkActPos() {
    // Needs marker mode and a marker that has been set; the cleared position (0, 0) fails the
    // second test.
    if (!buttonMarker->isChecked() || !(m_markerPosition.x > double(0.01f))) return;
    emit sigAddMarker(m_markerPosition, float(m_markerDistance));
}

// --- One slot per plot ----------------------------------------------------------------------------------

void WinProfile::slotProfileZoomed0(const QRectF& r) { syncZoom(r, 0); }
void WinProfile::slotProfileZoomed1(const QRectF& r) { syncZoom(r, 1); }
void WinProfile::slotProfileZoomed2(const QRectF& r) { syncZoom(r, 2); }
void WinProfile::slotProfileZoomed3(const QRectF& r) { syncZoom(r, 3); }
void WinProfile::slotProfileZoomed4(const QRectF& r) { syncZoom(r, 4); }
void WinProfile::slotProfileZoomed5(const QRectF& r) { syncZoom(r, 5); }
// The same for the pickers: the index decides whose x axis converts the pixel position.
void WinProfile::slotProfilePicker0(const QPoint& p) { pickPosition(p, 0); }
void WinProfile::slotProfilePicker1(const QPoint& p) { pickPosition(p, 1); }
void WinProfile::slotProfilePicker2(const QPoint& p) { pickPosition(p, 2); }
void WinProfile::slotProfilePicker3(const QPoint& p) { pickPosition(p, 3); }
void WinProfile::slotProfilePicker4(const QPoint& p) { pickPosition(p, 4); }
void WinProfile::slotProfilePicker5(const QPoint& p) { pickPosition(p, 5); }
// plotMouseEvent() looks only at the buttons, so a right click in one plot resets the zoom of all
// six.
void WinProfile::slotProfileMouseEvent0(QPoint p, Qt::MouseButton b, Qt::MouseButtons s) {
    plotMouseEvent(p, b, s, 0);
}
void WinProfile::slotProfileMouseEvent1(QPoint p, Qt::MouseButton b, Qt::MouseButtons s) {
    plotMouseEvent(p, b, s, 1);
}
void WinProfile::slotProfileMouseEvent2(QPoint p, Qt::MouseButton b, Qt::MouseButtons s) {
    plotMouseEvent(p, b, s, 2);
}
void WinProfile::slotProfileMouseEvent3(QPoint p, Qt::MouseButton b, Qt::MouseButtons s) {
    plotMouseEvent(p, b, s, 3);
}
void WinProfile::slotProfileMouseEvent4(QPoint p, Qt::MouseButton b, Qt::MouseButtons s) {
    plotMouseEvent(p, b, s, 4);
}
void WinProfile::slotProfileMouseEvent5(QPoint p, Qt::MouseButton b, Qt::MouseButtons s) {
    plotMouseEvent(p, b, s, 5);
}
