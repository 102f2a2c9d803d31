/*
 * Keeps the profile data of one line and turns the form's check boxes and combo boxes into curves
 * in six plots. Assigning a line builds and smooths the data, then enables and ticks the boxes
 * whose values exist. Series travel as a bit mask: what the data offers on the chosen axis,
 * combined with what is ticked. Drawing fetches fresh arrays from the data on each call and copies
 * them into the plots, so no array outlives the call.
 */
#include "gui/Profile/WinProfileSelektor.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/Profile/ProfileData.h"
#include "LCGeoObj/Profile/ProfileTexts.h"
#include "app/Prompt.h"
#include "gui/Profile/ProfileCurve.h"
#include "gui/Profile/ProfileTotalsLabels.h"

#include <qcustomplot.h>

#include <algorithm>

namespace {

// The order is shared by position with the check boxes in selectedSeries(), the names in
// chooseSingleDiagram() and the plots in attachCurves(). A change here has to be made in all of
// them.
constexpr int kSeries[6] = {ProfileHeight, ProfileSlope, ProfileSpeed,
                            ProfilePulse,  ProfilePower, ProfileCadence};

// The sign text of a point's 2D sign.
constexpr int kSign2D = 0;

// Takes the entry index of the marker combo box. Entry 0 and values above 5 give no shape.
QCPScatterStyle::ScatterShape markerShape(int type) {
    switch (type) {
        case 1:
            return QCPScatterStyle::ssCross;
        case 2:
            return QCPScatterStyle::ssCircle;
        case 3:
            return QCPScatterStyle::ssDiamond;
        case 4:
            return QCPScatterStyle::ssSquare;
        case 5:
            return QCPScatterStyle::ssTriangle;
        default:
            return QCPScatterStyle::ssNone;
    }
}

// Copies the values, so the caller may free its array afterwards. A null array gives an empty
// vector whatever the count.
QVector<double> toVector(const double* values, int count) {
    return values ? QVector<double>(values, values + count) : QVector<double>();
}

}  // namespace

WinProfileSelektor::WinProfileSelektor(QWidget* parent, Qt::WindowFlags flags)
    : GUI_ProfileSelektor(parent, flags) {}

WinProfileSelektor::~WinProfileSelektor() = default;

Path* WinProfileSelektor::line() const { return m_data ? m_data->getPath() : nullptr; }

void WinProfileSelektor::setLine(Path* line, double filterWidth) {
    // Replaces and destroys the previous data, so a pointer obtained earlier from profileData() is
    // no longer valid after this.
    m_data = std::make_unique<ProfileData>(line);
    m_data->setSmoothingWindow(filterWidth);
    m_data->update();
    // Has to come before checkAvailable(), which copies the enabled state of the boxes into their
    // ticks.
    refreshTexts();
    checkAvailable();
}

// Changes only what can be ticked, not the ticks. A box that becomes disabled may stay ticked;
// usableSeries() filters it out.
void WinProfileSelektor::refreshTexts() {
    if (!m_data) return;
    checkHoehen->setEnabled(m_data->hasHeights());
    checkSteigung->setEnabled(m_data->hasSlopes());
    checkSpeed->setEnabled(m_data->hasSpeeds());
    checkPuls->setEnabled(m_data->hasPulses());
    checkWatt->setEnabled(m_data->hasWatts());
    checkRPM->setEnabled(m_data->hasRPMs());

    showProfileTotals(*this, ProfileTexts::entryTexts(*m_data, QLocale()));
}

// Overwrites the user's ticks. Qt also reports a box as disabled while a parent widget is
// disabled, which would clear its tick here.
void WinProfileSelektor::checkAvailable() {
    for (QCheckBox* box : {checkHoehen, checkSteigung, checkSpeed, checkPuls, checkWatt, checkRPM})
        box->setChecked(box->isEnabled());
}

void WinProfileSelektor::setColourIndex(int index) {
    // Entry 0 of the combo box stands for "not shown", so colours sit one entry higher: -1 selects
    // entry 0 and colour 11 selects entry 12.
    if (index >= -1 && index <= 11) comboColor->setCurrentIndex(index + 1);
}

int WinProfileSelektor::colourIndex() const { return comboColor->currentIndex() - 1; }

bool WinProfileSelektor::isShown() const { return comboColor->currentIndex() > 0; }

QColor WinProfileSelektor::colourAt(int index) {
    static const QColor colours[12] = {{255, 0, 10},    {0, 160, 0},     {0, 0, 255},     {230, 215, 0},
                                       {255, 140, 0},   {210, 0, 210},   {180, 110, 0},   {0, 0, 0},
                                       {255, 100, 100}, {130, 255, 130}, {130, 200, 255}, {255, 100, 255}};
    // An index outside the table, such as -1 for a hidden line, gives an invalid QColor.
    return index >= 0 && index < 12 ? colours[index] : QColor();
}

QColor WinProfileSelektor::colour() const { return colourAt(colourIndex()); }

void WinProfileSelektor::setCurveWidth(int width) {
    // Widths 1 to 5 are entries 0 to 4, so a width of 9 is limited to 5 and selects entry 4.
    // attachCurves() adds the 1 back for the pen.
    comboWidth->setCurrentIndex(std::clamp(width, 1, 5) - 1);
}

void WinProfileSelektor::setMarkerType(int type) { comboMarker->setCurrentIndex(type); }

int WinProfileSelektor::availableSeries(bool timeAxis) const {
    if (!m_data) return 0;
    // Without times nothing can be placed on a time axis, so every series drops out, even those
    // that have values.
    if (timeAxis && !m_data->hasTimes()) return 0;
    return m_data->getAvailableSeries();
}

int WinProfileSelektor::selectedSeries() const {
    int bits = 0;
    const QCheckBox* boxes[6] = {checkHoehen, checkSteigung, checkSpeed, checkPuls, checkWatt, checkRPM};
    for (int i = 0; i < 6; ++i)
        if (boxes[i]->isChecked()) bits |= kSeries[i];
    return bits;
}

int WinProfileSelektor::usableSeries(bool timeAxis) const {
    return availableSeries(timeAxis) & selectedSeries();
}

bool WinProfileSelektor::hasSeries(int mask, bool timeAxis) const {
    return (usableSeries(timeAxis) & mask) != 0;
}

int WinProfileSelektor::chooseDiagram(bool timeAxis) {
    return chooseSingleDiagram(usableSeries(timeAxis), this);
}

int WinProfileSelektor::chooseSingleDiagram(int mask, QWidget* parent) {
    if (mask == 0) return 0;
    // Clearing the lowest set bit leaves 0 only if it was the sole one: 4 & 3 is 0, but 6 & 5 is
    // 4. A single series is therefore returned without asking.
    if ((mask & (mask - 1)) == 0) return mask;
    // The names are stored untranslated and pass through tr() at each use, so they follow a
    // language change.
    static const char* const names[6] = {QT_TR_NOOP("Höhenprofil"),
                                         QT_TR_NOOP("Steigungsprofil"),
                                         QT_TR_NOOP("Geschwindigkeitsprofil"),
                                         QT_TR_NOOP("Pulsprofil"),
                                         QT_TR_NOOP("Leistungsprofil"),
                                         QT_TR_NOOP("Trittfrequenz- / Drehzahlprofil")};
    QStringList items;
    for (int i = 0; i < 6; ++i)
        if (mask & kSeries[i]) items << tr(names[i]);
    bool ok = false;
    const QString chosen = Prompt::current().chooseItem(
        parent, tr("Bitte wählen Sie das Diagramm"),
        tr("Es sind mehrere Diagramme aktiv, aber nur eines kann verwendet werden"), items, 0, &ok);
    if (!ok) return 0;
    // The answer comes back as text and is matched against the same translations. These must
    // differ from each other, since the first match wins.
    for (int i = 0; i < 6; ++i)
        if (chosen == tr(names[i])) return kSeries[i];
    return 0;
}

void WinProfileSelektor::slotColor(const QString&) { emit sigColorChanged(this, colourIndex()); }

void WinProfileSelektor::attachCurves(QCustomPlot* const plots[6], bool timeAxis, bool pace, bool slopeFill) {
    if (!m_data) return;
    m_data->update();
    Path* path = m_data->getPath();
    const bool markers = comboMarker->currentIndex() > 0;
    // n belongs to the arrays fetched with false as last argument, nodes to those fetched with
    // true. Swapping the counts could make toVector() read past the end of an array.
    const int n = m_data->getPointCount();
    const int nodes = path ? path->pointCount() : 0;
    // The arrays are handed over to the caller, hence the unique_ptr with delete[]. Without axis
    // values nothing is drawn.
    const std::unique_ptr<double[]> x(m_data->getAxisValues(timeAxis, false));
    if (!x) return;
    const std::unique_ptr<double[]> xn(m_data->getAxisValues(timeAxis, true));
    if (!xn) return;

    QPen pen(QBrush(colour()), comboWidth->currentIndex() + 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const int available = availableSeries(timeAxis);
    const int selected = selectedSeries();
    for (int s = 0; s < 6; ++s) {
        const int code = kSeries[s];
        if (!(selected & code) || !(available & code) || !plots[s]) continue;
        const bool speedPace = code == ProfileSpeed && pace;
        const std::unique_ptr<double[]> y(m_data->getSeriesValues(code, speedPace, false));
        // A series without values is skipped; the remaining ones are still drawn.
        if (!y) continue;
        std::unique_ptr<double[]> yn;
        if (markers) yn.reset(m_data->getSeriesValues(code, speedPace, true));

        auto* curve = new ProfileCurve(plots[s]->xAxis, plots[s]->yAxis, m_data->getPathName());
        curve->setPen(pen);
        if (code == ProfileHeight) curve->setSlopeFill(slopeFill);
        curve->clearLabels();
        GeoObjectManager* objects = GeoObjectManager::instance();
        // Without a line or an object manager the count is 0, so the loop below never touches
        // either pointer.
        const int linked = path && objects ? path->collectLinkedPoints() : 0;
        for (int k = 0; k < linked; ++k) {
            const auto* point = dynamic_cast<const POI*>(objects->findObjectById(path->linkIdAt(k)));
            if (!point || point->geoObjectType() != 0 || point->drawType2D() == 0) continue;
            QString text;
            // Draw type 2 labels the curve with the point's name, other non-zero types with its
            // sign text. If that text can't be read, the label stays empty and is left out.
            if (point->drawType2D() == 2) {
                text = point->name();
            } else {
                bool ok = false;
                const QString sign = point->text(kSign2D, &ok);
                if (ok) text = sign;
            }
            // xn holds one value per line point, so the index must lie within 0 and nodes - 1
            // before it is used there.
            const int node = path->linkedPointIndex(k);
            if (!text.isEmpty() && node >= 0 && node < nodes) curve->addLabel(xn[node], text);
        }
        curve->setData(toVector(x.get(), n), toVector(y.get(), n));

        if (markers && yn) {
            // The plot that owns the axes takes ownership of the graph, so it is not deleted here.
            auto* nodeCurve = new QCPGraph(plots[s]->xAxis, plots[s]->yAxis);
            nodeCurve->setName(m_data->getPathName());
            nodeCurve->setPen(pen);
            nodeCurve->setLineStyle(QCPGraph::lsNone);
            // The marker grows with the line: width entry 0 gives size 5, entry 4 gives size 13.
            nodeCurve->setScatterStyle(QCPScatterStyle(markerShape(comboMarker->currentIndex()),
                                                       QPen(colour()), Qt::NoBrush,
                                                       2 * comboWidth->currentIndex() + 5));
            nodeCurve->setData(toVector(xn.get(), nodes), toVector(yn.get(), nodes));
        }
    }
}
