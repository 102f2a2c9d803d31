/*
 * Runs the profile window: a list of line entries, six stacked plots and the settings that shape
 * them. showProfile collects the lines anew, while updateIfVisible brings an open window up to
 * date; both end on the chart tab. Changed settings are mostly just stored, and applyDataSettings
 * passes them to the entries' profile data before the charts are rebuilt and laid out. Plots, axis
 * scales, series bits and check boxes share one index from 0 to 5, so their order must agree
 * everywhere. Markers are taken off and speed profiles saved whenever the window is hidden.
 */
#include "gui/Profile/WinProfile.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/Profile/ProfileData.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "gui/Profile/LCPlotGrid.h"
#include "gui/Profile/NQwtPlot.h"
#include "gui/Profile/NTimeScaleDraw.h"
#include "gui/Profile/ProfilePicker.h"
#include "gui/Profile/ScrollZoomer.h"
#include "gui/Profile/WinProfileSelektor.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Views/Viewer2D.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSplitter>

#include <algorithm>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <cmath>

namespace {

// Indexed like the plots and the boxes in seriesBox; a new order here must be repeated in both.
constexpr int kSeriesBits[6] = {ProfileHeight, ProfileSlope, ProfileSpeed,
                                ProfilePulse,  ProfilePower, ProfileCadence};

// Accepts null. The callers rely on this check before they static_cast the object to Path.
bool isLine(LCGeoObject* object) {
    return object && object->geoObjectType() == 1 && dynamic_cast<Path*>(object);
}

}  // namespace

// Qt keeps override cursors on a stack, so these may nest, as when showProfile calls
// slotTabChanged; the normal cursor returns when the outermost one ends.
WinProfile::WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WinProfile::WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

WinProfile* WinProfile::instance() {
    // A guarded pointer, so that a window deleted together with its parent is made anew on the
    // next call instead of leaving a dangling address.
    static QPointer<WinProfile> window;
    if (!window) {
        MainWindowAccess* main = MainWindowAccess::current();
        window = new WinProfile(main ? main->mainWidget() : nullptr);
    }
    return window;
}

WinProfile::WinProfile(QWidget* parent) : GUI_Profile(parent, Qt::Window) {
    setObjectName("WinProfile");
    ConfigManager* config = ConfigManager::instance();
    // Through single precision, as the setting is kept.
    m_filterWidth = double(float(config->getHpFilterWidth()));
    {
        // The inverse of slotFilter: a width of 215 puts the slider at (215 - 15) / 50 = 4.
        // Signals are blocked here and for the boxes below, so that restoring a setting does not
        // count as changing it.
        const QSignalBlocker block(sliderFilter);
        sliderFilter->setValue(int((m_filterWidth - 15.0) / 50.0));
    }
    checkOnlyOneData->setChecked(config->getHpSingleData());
    checkOnlyOneAccel->setChecked(config->getHpSingleAccel());
    {
        const QSignalBlocker b0(checkHoehen), b1(checkSteigung), b2(checkSpeed), b3(checkPuls), b4(checkWatt),
            b5(checkRPM);
        setVisibleSeriesMask(config->getHpVisible());
    }
    m_timeAxis = config->getHpTime();
    m_pace = config->getHpPace();
    {
        const QSignalBlocker b0(radioZeit), b1(radioWeg), b2(radio_pace), b3(radio_KMH);
        radioZeit->setChecked(m_timeAxis);
        radioWeg->setChecked(!m_timeAxis);
        radio_pace->setChecked(m_pace);
        radio_KMH->setChecked(!m_pace);
    }
    m_imageName = tr("Bild");
    m_textName = tr("Werte");
    m_workbookName = tr("Diagramm");
    m_imageFolder = m_textFolder = m_workbookFolder = Product::getDocumentsDir();

    scrollViewAuswahl->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollViewAuswahl->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view does not size its content; layoutCharts gives the entry box its size.
    scrollViewAuswahl->setWidgetResizable(false);
    m_entryBox = new QWidget;
    m_entryBox->setObjectName("entryBox");
    m_entryLayout = new QVBoxLayout(m_entryBox);
    m_entryLayout->setContentsMargins(0, 0, 0, 0);
    scrollViewAuswahl->setWidget(m_entryBox);

    buildChartArea();
    // Must agree with buttonMarker, which is checked further down.
    m_markerMode = true;
    loadSpeedProfiles();
    setFocusPolicy(Qt::StrongFocus);
    // The window listens to its own marker signals, so code here only emits them, and its own
    // plots and outside listeners are told in the same way.
    connect(this, &WinProfile::setMarkPoint2D, this, &WinProfile::slotAddMarker);
    connect(this, &WinProfile::removeMarkPoint, this, &WinProfile::slotRemoveMarker);
    // The 2D view may come after the window: the request goes to the one there is.
    connect(this, &WinProfile::setCameraPosition, this, [](int x, int y) {
        if (Viewer2D* view = Viewer2D::instance()) view->slotCameraPosition(x, y);
    });
    WStackPage1->setAutoFillBackground(true);
    // The charts take the room the legend and value table do not need.
    groupBox16->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    buttonMarker->setChecked(true);
    buttonMarkPos->setEnabled(false);
    const struct {
        QAbstractButton* button;
        const char* icon;
    } icons[] = {
        {buttonZoom, ":/Korvan_Icons/KorvanGUI/Icon/vergroessern_32.png"},
        {buttonMarker, ":/Korvan_Icons/KorvanGUI/Icon/hp_pos_32.png"},
        {buttonShow2D, ":/Korvan_Icons/KorvanGUI/Icon/positionsmarke_32.png"},
        {buttonCenter, ":/Korvan_Icons/KorvanGUI/Icon/positionsmarke_zentrieren_32.png"},
        {buttonMarkPos, ":/Korvan_Icons/KorvanGUI/Icon/textpunkt_32.png"},
    };
    for (const auto& i : icons) {
        i.button->setIcon(QIcon(QString::fromLatin1(i.icon)));
        i.button->setIconSize(QSize(32, 32));
    }
    buttonMarkPos->setMaximumSize(40, 40);
}

WinProfile::~WinProfile() {
    // Zoomers and pickers go before their plots.
    for (int i = 0; i < 6; ++i) {
        delete m_zoomers[i];
        delete m_pickers[i];
    }
    // The entries go while the box that is their parent still exists, so they are not deleted
    // twice.
    clearLines();
}

void WinProfile::buildChartArea() {
    // As with the entry list, the splitter's size is set by layoutCharts: it grows with the number
    // of plots and the view scrolls over it.
    scrollViewDiagramme->setWidgetResizable(false);
    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName("chartSplitter");
    m_splitter->setHandleWidth(5);
    const struct {
        const char* title;
        const char* yTitle;
        int precision;
        const char* suffix;
    } plots[6] = {
        {QT_TR_NOOP("Höhenprofil"), QT_TR_NOOP("Höhe über NN"), 1, "m"},
        {QT_TR_NOOP("Steigungsprofil"), QT_TR_NOOP("Steigung"), 3, "%"},
        {QT_TR_NOOP("Geschwindigkeitsprofil"), QT_TR_NOOP("Geschwindigkeit in km/h"), 2, ""},
        {QT_TR_NOOP("Pulsprofil"), QT_TR_NOOP("Herzschläge pro Minute"), 2, ""},
        {QT_TR_NOOP("Leistungsprofil"), QT_TR_NOOP("Watt"), 2, ""},
        {QT_TR_NOOP("Trittfrequenz- / Drehzahlprofil"), QT_TR_NOOP("Umdrehungen pro Minute"), 2, ""},
    };
    for (int i = 0; i < 6; ++i) {
        auto* plot = new NQwtPlot(m_splitter);
        // A new first row for the title pushes the axis rectangle down to the second.
        plot->plotLayout()->insertRow(0);
        plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot, tr(plots[i].title)));
        plot->yAxis->setLabel(tr(plots[i].yTitle));
        plot->xAxis->setLabel(tr("Zurückgelegte Strecke"));
        m_xScaleDraws[i] = QSharedPointer<NTimeScaleDraw>::create(false, 2, QStringLiteral(" km"));
        m_yScaleDraws[i] = QSharedPointer<NTimeScaleDraw>::create(false, plots[i].precision,
                                                                  QString::fromUtf8(plots[i].suffix));
        plot->xAxis->setTicker(m_xScaleDraws[i]);
        plot->yAxis->setTicker(m_yScaleDraws[i]);
        // The slope plot alone gets this grid on its value axis.
        if (i == 1) new LCPlotGrid(plot->yAxis);
        for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
            axis->grid()->setPen(QPen(QColor(180, 180, 180), 0, Qt::DashLine));
            axis->grid()->setSubGridPen(QPen(Qt::black, 0, Qt::DashLine));
        }
        plot->setMinimumSize(300, 200);
        plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_plots[i] = plot;
        m_splitter->addWidget(plot);
    }
    // Added last, the filler stands below the plots and takes up what they leave over. Its paint
    // events also trigger a new layout, see eventFilter.
    m_filler = new QFrame(m_splitter);
    m_splitter->addWidget(m_filler);
    m_filler->installEventFilter(this);
    scrollViewDiagramme->setWidget(m_splitter);

    using MouseSlot = void (WinProfile::*)(QPoint, Qt::MouseButton, Qt::MouseButtons);
    // The mouse signals carry position and buttons but no plot index, so each plot has a slot of
    // its own. Press, move and release of one plot arrive at the same slot.
    const MouseSlot mouseSlots[6] = {
        &WinProfile::slotProfileMouseEvent0, &WinProfile::slotProfileMouseEvent1,
        &WinProfile::slotProfileMouseEvent2, &WinProfile::slotProfileMouseEvent3,
        &WinProfile::slotProfileMouseEvent4, &WinProfile::slotProfileMouseEvent5};
    for (int i = 0; i < 6; ++i) {
        connect(m_plots[i], &NQwtPlot::mouseReleased, this, mouseSlots[i]);
        connect(m_plots[i], &NQwtPlot::mousePressed, this, mouseSlots[i]);
        connect(m_plots[i], &NQwtPlot::mouseMoved, this, mouseSlots[i]);
    }
}

// --- Line entries ---------------------------------------------------------------------------------------

void WinProfile::showProfile() {
    {
        const WaitCursor wait;
        fillLines();
        {
            // The first tab is selected silently, since it is left again at once and needs no work
            // done for it.
            const QSignalBlocker block(tabWidget);
            tabWidget->setCurrentIndex(0);
        }
        updateSeriesBoxes();
        // The entries are new, so their data must be computed even if the filter width is the one
        // applied last.
        m_dataDirty = true;
        // The charts are built before the window is shown, on the chart tab.
        tabWidget->setCurrentIndex(2);
        // Called directly, so that building the charts does not depend on the tab widget reporting
        // a change.
        if (tabWidget->currentIndex() == 2) slotTabChanged(tabWidget->currentWidget());
    }
    show();
    raise();
}

void WinProfile::updateIfVisible() {
    // A hidden window needs no update, because showProfile collects the lines again.
    if (!isVisible()) return;
    tabWidget->setCurrentIndex(2);
    refreshLines();
    // Zoom steps taken before the update are left behind: each zoomer goes back to its base.
    for (ScrollZoomer* zoomer : m_zoomers)
        if (zoomer) zoomer->zoom(0);
    setAllPrecisions();
}

// Selected lines come first; if there is none with at least two points, the usable lines among all
// objects are taken. The counter hands out colours in order of arrival, and addLine turns numbers
// from 12 on into -1.
void WinProfile::fillLines() {
    clearLines();
    GeoObjectManager* objects = GeoObjectManager::instance();
    int counter = 0;
    for (LCGeoObject* object : objects->selectedObjects())
        if (isLine(object) && static_cast<Path*>(object)->pointCount() > 1)
            addLine(static_cast<Path*>(object), counter++);
    if (m_lines.isEmpty())
        for (LCGeoObject* object : objects->allObjects())
            if (isLine(object) && static_cast<Path*>(object)->pointCount() > 1)
                addLine(static_cast<Path*>(object), counter++);
    if (shownLineCount() == 0) slotColorDistr();
}

void WinProfile::addLine(Path* line, int colourIndex) {
    auto* entry = new WinProfileSelektor(m_entryBox);
    entry->setObjectName("Selector");
    entry->setLine(line, m_filterWidth);
    // There are twelve colours, 0 to 11; -1 stands for none. The colour is set before the signal
    // is connected below, so that filling the list does not run slotColorChanged.
    entry->setColourIndex(colourIndex >= 0 && colourIndex < 12 ? colourIndex : -1);
    m_entryLayout->addWidget(entry);
    m_lines.push_back(entry);
    connect(entry, &WinProfileSelektor::sigColorChanged, this, &WinProfile::slotColorChanged);
}

void WinProfile::clearLines() {
    // The current line points at one of the entries about to be deleted.
    m_currentLine = nullptr;
    qDeleteAll(m_lines);
    m_lines.clear();
}

void WinProfile::refreshLines() {
    const QList<LCGeoObject*> objects = GeoObjectManager::instance()->allObjects();
    // Counting down, so that removing an entry does not shift those still to be visited.
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        Path* line = m_lines[i]->line();
        // The order of the tests matters: a line no longer among the objects may have been
        // deleted, so its pointer is compared first and followed only if it is still listed.
        const bool gone = objects.isEmpty() || !objects.contains(line) || line->pointCount() <= 1;
        if (!gone) continue;
        if (m_currentLine == m_lines[i]) m_currentLine = nullptr;
        delete m_lines[i];
        m_lines.remove(i);
        m_dataDirty = true;
    }
    for (LCGeoObject* object : objects) {
        if (!isLine(object)) continue;
        auto* line = static_cast<Path*>(object);
        // Stricter than fillLines: lines of other draw types do not join an open window by
        // themselves.
        if ((line->pathDrawType() != Path::kLine && line->pathDrawType() != Path::kRouting) ||
            line->pointCount() <= 1)
            continue;
        const bool known = std::any_of(m_lines.begin(), m_lines.end(),
                                       [line](const WinProfileSelektor* e) { return e->line() == line; });
        if (known) continue;
        // Joins without a colour, so the colours already given out stay as they are.
        addLine(line, -1);
        m_dataDirty = true;
    }
    updateSeriesBoxes();
    // Lines that stayed may have changed their points, so the data and texts of each entry are
    // renewed, not just those of new ones.
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        m_lines[i]->profileData()->update();
        m_lines[i]->refreshTexts();
    }
    // On another tab the charts wait; slotTabChanged rebuilds them when their page is opened.
    if (tabWidget->currentIndex() == 2) {
        applyDataSettings();
        rebuildCharts();
        fillDataPage();
        layoutCharts();
    }
}

// Returns false and does nothing if neither the filter width nor the set of lines has changed.
// Otherwise each entry gets the smoothing width and the five speed profile values before update
// computes with them, and m_chartsChanged records that the curves are out of date.
bool WinProfile::applyDataSettings() {
    if (m_filterWidth == m_appliedFilterWidth && !m_dataDirty) return false;
    m_chartsChanged = true;
    m_appliedFilterWidth = m_filterWidth;
    m_dataDirty = false;
    for (WinProfileSelektor* entry : m_lines) {
        ProfileData* data = entry->profileData();
        data->setSmoothingWindow(m_filterWidth);
        const double* v = m_speedProfiles.current;
        data->setSpeedProfile(v[0], v[1], v[2], v[3], v[4]);
        data->update();
        entry->refreshTexts();
    }
    return true;
}

int WinProfile::shownLineCount() const {
    return int(std::count_if(m_lines.begin(), m_lines.end(),
                             [](const WinProfileSelektor* e) { return e->isShown(); }));
}

// --- Series boxes ---------------------------------------------------------------------------------------

static QCheckBox* seriesBox(const Ui_GUI_Profile& form, int i) {
    // The order is that of kSeriesBits and of the plots.
    QCheckBox* const boxes[6] = {form.checkHoehen, form.checkSteigung, form.checkSpeed,
                                 form.checkPuls,   form.checkWatt,     form.checkRPM};
    return boxes[i];
}

// A series is offered if at least one line has it for the present axis. Boxes of other series are
// disabled and unchecked; if that leaves none checked, the offered ones are all checked, so that
// the chart page is not empty while there is data. With height and speed offered and only pulse
// checked, pulse goes off and height and speed come on.
void WinProfile::updateSeriesBoxes() {
    int offered = 0;
    for (const WinProfileSelektor* entry : m_lines) offered |= entry->availableSeries(m_timeAxis);
    bool anyChecked = false;
    for (int i = 0; i < 6; ++i) {
        QCheckBox* box = seriesBox(*this, i);
        const bool on = offered & kSeriesBits[i];
        box->setEnabled(on);
        if (!on) box->setChecked(false);
        anyChecked |= box->isChecked();
    }
    if (!anyChecked)
        for (int i = 0; i < 6; ++i)
            if (offered & kSeriesBits[i]) seriesBox(*this, i)->setChecked(true);
}

bool WinProfile::seriesBoxChecked(int index) const { return seriesBox(*this, index)->isChecked(); }

int WinProfile::checkedSeries() const {
    int mask = 0;
    for (int i = 0; i < 6; ++i)
        if (seriesBox(*this, i)->isChecked()) mask |= kSeriesBits[i];
    return mask;
}

// The reverse of checkedSeries, except that a disabled box stays unchecked even if its bit is set.
void WinProfile::setVisibleSeriesMask(int mask) {
    for (int i = 0; i < 6; ++i) {
        QCheckBox* box = seriesBox(*this, i);
        box->setChecked((mask & kSeriesBits[i]) && box->isEnabled());
    }
}

// The setting is one mask, so a change of a single box writes the state of all six; the slots
// below therefore ignore their argument.
void WinProfile::writeVisibleSeries() { ConfigManager::instance()->setHpVisible(checkedSeries()); }

void WinProfile::slotShowHoehen(bool) { writeVisibleSeries(); }
void WinProfile::slotShowSteig(bool) { writeVisibleSeries(); }
void WinProfile::slotShowGeschw(bool) { writeVisibleSeries(); }
void WinProfile::slotShowPuls(bool) { writeVisibleSeries(); }
void WinProfile::slotShowLeistung(bool) { writeVisibleSeries(); }
void WinProfile::slotShowRPM(bool) { writeVisibleSeries(); }

// --- Bulk commands on the entries -----------------------------------------------------------------------

void WinProfile::slotAllOff() {
    for (WinProfileSelektor* entry : m_lines) entry->setColourIndex(-1);
}

void WinProfile::slot12On() {
    // Goes by position in the list: of 15 lines, the first twelve get colours 0 to 11 and the last
    // three are switched off.
    for (int i = 0; i < int(m_lines.size()); ++i) m_lines[i]->setColourIndex(i < 12 ? i : -1);
}

// Gives free colours to the lines not shown and leaves existing ones alone. With 0 and 2 in use,
// three further lines get 1, 3 and 4. When the twelve are used up, the rest stay off.
void WinProfile::slotColorDistr() {
    bool used[12] = {};
    for (const WinProfileSelektor* entry : m_lines)
        if (entry->colourIndex() >= 0) used[entry->colourIndex()] = true;
    int next = 0;
    for (WinProfileSelektor* entry : m_lines) {
        if (entry->isShown()) continue;
        while (next < 12 && used[next]) ++next;
        if (next >= 12) break;
        entry->setColourIndex(next);
        used[next] = true;
    }
}

// Keeps a colour with one line: whoever else had it is switched off. Such a switch-off reported
// back here carries -1 and returns at once, so the calls do not go round in circles.
void WinProfile::slotColorChanged(WinProfileSelektor* changed, int colourIndex) {
    if (colourIndex < 0) return;
    for (WinProfileSelektor* entry : m_lines)
        if (entry != changed && entry->colourIndex() == colourIndex) entry->setColourIndex(-1);
}

void WinProfile::slotWidthAll() {
    // The first choice of the list, index 0, stands for width 1.
    for (WinProfileSelektor* entry : m_lines) entry->setCurveWidth(comboWidth->currentIndex() + 1);
}

void WinProfile::slotMarkerAll() {
    for (WinProfileSelektor* entry : m_lines) entry->setMarkerType(comboMarker->currentIndex());
}

// --- Settings -------------------------------------------------------------------------------------------

void WinProfile::slotRadioWeg(bool on) {
    // A radio button also reports being switched off; acting on that too would do the work twice
    // and with the wrong value.
    if (!on) return;
    m_timeAxis = false;
    // Which series a line offers depends on the axis, so the boxes are checked again.
    updateSeriesBoxes();
    ConfigManager::instance()->setHpTime(m_timeAxis);
}

void WinProfile::slotRadioZeit(bool on) {
    if (!on) return;
    m_timeAxis = true;
    updateSeriesBoxes();
    ConfigManager::instance()->setHpTime(m_timeAxis);
}

void WinProfile::slotRadioKMH(bool on) {
    if (!on) return;
    m_pace = false;
    // Unlike the axis, the change of speed unit is shown at once.
    showSpeeds();
    ConfigManager::instance()->setHpPace(m_pace);
}

void WinProfile::slotRadioPace(bool on) {
    if (!on) return;
    m_pace = true;
    showSpeeds();
    ConfigManager::instance()->setHpPace(m_pace);
}

void WinProfile::slotFilter(int value) {
    // Position 4 gives 4 * 50 + 15 = 215. The new width is only stored here; applyDataSettings
    // notices the difference when a tab is opened or the lines are refreshed.
    m_filterWidth = value * 50.0 + 15.0;
    ConfigManager::instance()->setHpFilterWidth(m_filterWidth);
}

void WinProfile::slotCheckOnlyOneData() {
    ConfigManager::instance()->setHpSingleData(checkOnlyOneData->isChecked());
}

void WinProfile::slotCheckOnlyOneAccel() {
    ConfigManager::instance()->setHpSingleAccel(checkOnlyOneAccel->isChecked());
}

void WinProfile::slotShowLegend() { m_legend = drucken_Legende_Common_Action->isChecked(); }

void WinProfile::slotClose() { hide(); }

void WinProfile::slotTabChanged(QWidget* page) {
    const WaitCursor wait;
    // The marker goes before the charts it belongs to are rebuilt.
    emit removeMarkPoint();
    if (page == TabPage) {
        applyDataSettings();
    } else if (page == TabPage2) {
        applyDataSettings();
        rebuildCharts();
        fillDataPage();
        // The page for a single line is used only if the user asked for it and exactly one line is
        // shown.
        const bool single = checkOnlyOneData->isChecked() && shownLineCount() == 1;
        widgetStack1->setCurrentIndex(single ? 2 : 0);
        layoutCharts();
    }
}

// --- Layout and events ----------------------------------------------------------------------------------

void WinProfile::layoutCharts() {
    // Resizing the widgets below can send events that lead back here, so a layout under way is not
    // started again. Resize events may also arrive before the charts are built.
    if (m_laying || !m_splitter) return;
    m_laying = true;
    int n = 0;
    for (int i = 0; i < 6; ++i) n += seriesBox(*this, i)->isChecked() ? 1 : 0;
    const int width = scrollViewDiagramme->width() - 20;
    // With a tab widget 900 high this gives 630; if the view then has 500 rows, room is 485 and a
    // plot gets 485. Two plots make 2 * (485 + 5) + 10 = 990, where 5 is the splitter handle and
    // 10 the filler.
    int plotHeight = std::max(100, tabWidget->height() - 270);
    // Shown, a plot is never taller than the chart area's view, so that one
    // plot with both its axes is seen whole without scrolling.
    const int room = scrollViewDiagramme->viewport()->height() - 15;
    if (isVisible() && room >= 100) plotHeight = std::min(plotHeight, room);
    const QSize chartSize(width, n * (plotHeight + 5) + 10);
    m_splitter->resize(chartSize);
    // A plot per checked series, each H high; the filler takes the rest.
    QList<int> sizes;
    // One size for each widget in the splitter, hidden plots included with 0; a missing entry
    // would give the following sizes to the wrong plots.
    for (int i = 0; i < 6; ++i) {
        const bool shown = seriesBox(*this, i)->isChecked();
        m_plots[i]->setVisible(shown);
        sizes << (shown ? plotHeight : 0);
    }
    sizes << 10;
    m_splitter->setSizes(sizes);
    scrollViewDiagramme->widget()->resize(chartSize);
    // Each entry as high as its rows ask and never narrower than its texts,
    // whatever the font (the view scrolls).
    m_entryBox->resize(std::max(scrollViewAuswahl->width() - 20, m_entryBox->minimumSizeHint().width()),
                       std::max(10, m_entryBox->sizeHint().height()));
    m_laying = false;
}

// Closing, Escape and slotClose all pass through here, so the clean-up sits here and not in the
// single commands. The closed signal comes last, when the window has dealt with the event.
void WinProfile::hideEvent(QHideEvent* event) {
    emit removeMarkPoint();
    saveSpeedProfiles();
    GUI_Profile::hideEvent(event);
    emit closed();
}

void WinProfile::showEvent(QShowEvent* event) {
    GUI_Profile::showEvent(event);
    // hideEvent took the marker away; it is put back on showing. A position with x up to 0.01
    // counts as no marker.
    if (m_markerPosition.x > 0.01) emit setMarkPoint2D(m_markerPosition);
    // The height limit taken from the view applies only to a visible window, so the layout made
    // before showing is repeated.
    layoutCharts();
}

void WinProfile::resizeEvent(QResizeEvent* event) {
    GUI_Profile::resizeEvent(event);
    layoutCharts();
}

bool WinProfile::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        emit removeMarkPoint();
        // Activation ends here and is not passed on to the base class.
        return true;
    }
    return GUI_Profile::event(event);
}

void WinProfile::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier key held is left to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    GUI_Profile::keyPressEvent(event);
}

bool WinProfile::eventFilter(QObject* watched, QEvent* event) {
    // The filler is painted again when the room left below the plots changes, which makes its
    // paint event the cue to bring the plots back to their common height. The event itself is
    // passed on.
    if (watched == m_filler && event->type() == QEvent::Paint) layoutCharts();
    return GUI_Profile::eventFilter(watched, event);
}
