// The profile window's exports: a chart or the data overview as an image
// (clipboard, file, printer), one curve as a number list (clipboard, text
// file) and one series of all lines as a workbook. Files are written beside
// their target and renamed over it, so that a failed export leaves an
// existing file as it was.
#include "gui/Profile/WinProfile.h"

#include "LCGeoObj/Profile/ProfileData.h"
#include "app/Prompt.h"
#include "geometry/core/NumberText.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Profile/NQwtPlot.h"
#include "gui/Profile/ProfileCurve.h"
#include "gui/Profile/WinProfileSelektor.h"
#include "gui/Printing/SharedPrinter.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <qcustomplot.h>
#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The order is a shared index: position i here belongs to m_plots[i] in plotOfSeries and to entry
// i of both caption tables in seriesCaption. A series moved, added or dropped here must change in
// those places too, or a chart is exported under another's caption.
constexpr int kSeriesBits[6] = {ProfileHeight, ProfileSlope, ProfileSpeed,
                                ProfilePulse,  ProfilePower, ProfileCadence};

// The file types are looked up in the translation context "Filter" and not in the window's own, so
// a new text has to be translated there.
QString trFilter(const char* text) { return QCoreApplication::translate("Filter", text); }

// The writer's format of an image file by its suffix; other suffixes (or
// none) give a bitmap under the name as typed.
QByteArray imageFormatFor(const QString& path) {
    // Lower case first, so that "TOUR.JPG" counts as jpg. The suffix is what follows the last dot:
    // "a.b.png" gives "png".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe"))
        return "JPEG";
    if (suffix == QLatin1String("png")) return "PNG";
    return "BMP";
}

bool saveAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // write() returns the count of bytes taken, or -1 on an error, so a partly written file counts
    // as failed as well. After cancelWriting() the target is not replaced.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The pixmap is encoded straight into the save file. The format is passed explicitly, so the
// encoding follows imageFormatFor and not the encoder's own choice.
bool savePixmapAtomically(const QString& path, const QPixmap& pixmap, const QByteArray& format) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!pixmap.save(&file, format.constData())) {
        file.cancelWriting();
        return false;
    }
    // The target changes only at this commit, and true means that the replacement itself has
    // succeeded, not just the writing.
    return file.commit();
}

// A print of the window on the shared printer: at the screen's resolution,
// so that the charts and the overview keep their proportions, landscape,
// named; the printer's resolution and colour mode come back afterwards.
class PrintSetup {
public:
    // The initialisers read the old resolution and colour mode before the body changes the
    // printer. Callers build this after the printer dialog, so what comes back later is the state
    // the dialog left.
    PrintSetup(QPrinter& printer, int screenDpi)
        : printer_(printer), resolution_(printer.resolution()), colours_(printer.colorMode()) {
        printer.setResolution(screenDpi);
        printer.setDocName(WinProfile::tr("Diagramme"));
        printer.setCreator(QStringLiteral("Lumicarta GmbH"));
        printer.setPageOrientation(QPageLayout::Landscape);
    }
    // Any painter on the printer has to be finished by now, as the resolution is not to change
    // during a print. In slotPrintData the painter is declared after the setup and is therefore
    // destroyed first; renderChart ends its painter before it returns.
    ~PrintSetup() {
        printer_.setResolution(resolution_);
        printer_.setColorMode(colours_);
    }
    // A copy would put the printer back a second time, possibly in the middle of another print.
    PrintSetup(const PrintSetup&) = delete;
    PrintSetup& operator=(const PrintSetup&) = delete;

private:
    QPrinter& printer_;
    int resolution_;
    QPrinter::ColorMode colours_;
};

// The caption of a series' values in the number list or (workbook) in the
// workbook's column names.
QString seriesCaption(int series, bool pace, bool workbook) {
    // The macro marks the texts for translation but leaves them plain; the lookup happens at the
    // return, so a language change is not frozen into the static table.
    static const char* const list[6] = {QT_TRANSLATE_NOOP("WinProfile", "Hoehe (m)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Steigung (%)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Geschwindigkeit (km/h)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Pulsprofil (1/min)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Leistungsprofil (Watt)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Trittfrequenz / Drehzahl (1/min)")};
    static const char* const book[6] = {QT_TRANSLATE_NOOP("WinProfile", "Hoehe (m)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Steigung (%)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Geschwindigkeit (km/h)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Puls (1/Min)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Leistung (Watt)"),
                                        QT_TRANSLATE_NOOP("WinProfile", "Trittfrequenz (1/Min)")};
    if (series == ProfileSpeed && pace)
        return WinProfile::tr(workbook ? "Geschwindigkeit (Min/km)" : "Pace (Min/km)");
    // Searches down from the last entry and stops at 0 in any case, so the index stays valid; a
    // value that matches no series gets the caption of entry 0.
    int i = 5;
    while (i > 0 && kSeriesBits[i] != series) --i;
    return WinProfile::tr(workbook ? book[i] : list[i]);
}

// Remembers the folder and name of a chosen file.
void remember(const QString& path, QString& folder, QString& name) {
    const QFileInfo info(path);
    folder = info.absolutePath();
    name = info.fileName();
}

}  // namespace

// --- Choosing a series and a line -----------------------------------------------------------------------

int WinProfile::usableSeries() const {
    int mask = 0;
    // A series is on offer as soon as one line can supply it on the present axis; the boxes
    // checked in the window then narrow the mask.
    for (const WinProfileSelektor* entry : m_lines) mask |= entry->usableSeries(m_timeAxis);
    return mask & checkedSeries();
}

// Returns a single series bit, or 0 when there is nothing to export. The callers take 0 as a
// reason to stop without a message.
int WinProfile::chooseDiagram() {
    if (m_lines.isEmpty()) return 0;
    return WinProfileSelektor::chooseSingleDiagram(usableSeries(), this);
}

WinProfileSelektor* WinProfile::chooseLine() {
    // Both lists grow in step, so that an index found in the names also picks the line.
    QVector<WinProfileSelektor*> shown;
    QStringList names;
    for (WinProfileSelektor* entry : m_lines)
        if (entry->isShown()) {
            shown << entry;
            names << entry->profileData()->getPathName();
        }
    // The question is asked only from two shown lines on. With none the result is null, the same
    // as after a cancelled prompt, and the caller stops silently.
    if (shown.size() <= 1) return shown.isEmpty() ? nullptr : shown.first();
    bool ok = false;
    const QString chosen = Prompt::current().chooseItem(
        this, tr("Bitte wählen Sie die Strecke"),
        tr("Es sind mehrere Strecken aktiv, aber nur eine kann verwendet werden."), names, 0, &ok);
    if (!ok) return nullptr;
    const int i = int(names.indexOf(chosen));
    return i >= 0 ? shown[i] : nullptr;
}

// The result is in the axis unit, minutes or kilometres: 5400 s give 90, 12500 m give 12.5. Lines
// without the series do not count, and with no line left it is 0.
double WinProfile::maxExtent(int seriesMask, bool timeAxis) const {
    double extent = 0.0;
    for (const WinProfileSelektor* entry : m_lines) {
        if (!entry->hasSeries(seriesMask, timeAxis)) continue;
        const ProfileData* data = entry->profileData();
        extent = std::max(extent, timeAxis ? data->getTotalTime() / 60.0 : data->getLength() / 1000.0);
    }
    return extent;
}

void WinProfile::prepareExport() {
    // With tab 2 in front, the settings are not applied and the charts not rebuilt; the export
    // then works on the data as they stand.
    if (tabWidget->currentIndex() == 2) return;
    const WaitCursor wait;
    // The settings come first, because the charts are rebuilt from the data they change.
    applyDataSettings();
    rebuildCharts();
}

// Null for a value that is no single known bit, such as 0 or a mask of several series; renderChart
// accepts that null and paints nothing.
NQwtPlot* WinProfile::plotOfSeries(int series) const {
    for (int i = 0; i < 6; ++i)
        if (kSeriesBits[i] == series) return m_plots[i];
    return nullptr;
}

// --- Chart images and prints ----------------------------------------------------------------------------

bool WinProfile::renderChart(NQwtPlot* plot, QPaintDevice* device, const QSize& size, bool forPrint) {
    if (!plot) return false;
    QCPLegend* legend = nullptr;
    if (m_legend) {
        legend = new QCPLegend;
        // The row count before the insertion is the index of the new bottom row, so the legend
        // goes below whatever the layout already holds.
        const int row = plot->plotLayout()->rowCount();
        plot->plotLayout()->addElement(row, 0, legend);
        // A stretch factor must be greater than zero; this tiny one leaves practically all spare
        // height to the chart.
        plot->plotLayout()->setRowStretchFactor(row, 0.001);
        // Possible only after addElement: the layer is looked up by name in the plot, which the
        // legend first gets to know through the layout.
        legend->setLayer(QStringLiteral("legend"));
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
        // Other plottables of the chart are passed over, so the legend names the profile curves
        // and nothing else.
        for (int i = 0; i < plot->plottableCount(); ++i)
            if (qobject_cast<ProfileCurve*>(plot->plottable(i))) plot->plottable(i)->addToLegend(legend);
    }
    // A print leaves out the background.
    if (forPrint) plot->setBackground(Qt::NoBrush);
    bool painted = false;
    {
        // The inner block ends the painter before the chart is changed back. On a printer this end
        // also finishes the print job.
        QCPPainter painter(device);
        if (painter.isActive()) {
            plot->toPainter(&painter, size.width(), size.height());
            painted = true;
        }
    }
    if (forPrint) plot->setBackground(Qt::white);
    if (legend) {
        // remove() also deletes the legend, so the pointer is dead afterwards. simplify() then
        // drops the emptied row; without it each export would leave one more row in the layout.
        plot->plotLayout()->remove(legend);
        plot->plotLayout()->simplify();
    }
    // Lays out and draws the chart on the screen again, now at the widget's size and without the
    // legend made for the export.
    plot->replot();
    return painted;
}

QPixmap WinProfile::chartPixmap(int series) {
    QPixmap pixmap(1024, 768);
    // A new pixmap has undefined content. The fill gives it a defined ground, which is also the
    // whole image if there is no plot for the series.
    pixmap.fill(Qt::white);
    renderChart(plotOfSeries(series), &pixmap, pixmap.size(), false);
    return pixmap;
}

QPixmap WinProfile::overviewPixmap() {
    QPixmap pixmap(1030, 540);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // The table is laid out for 1025 of the 1030 pixels, which leaves a narrow strip at the right
    // edge.
    paintOverview(&painter, 1025, 540);
    return pixmap;
}

QString WinProfile::chooseImageFile(QByteArray* format) {
    const QString filter = QStringLiteral("%1 (*.bmp);;%2 (*.jpg);;%3 (*.png)")
                               .arg(trFilter("Windows-Bitmap"), trFilter("JPEG-Bild"), trFilter("PNG-Bild"));
    // The filter chosen in the dialog is not asked for; the format depends on the typed name
    // alone. On a cancel, format, folder and name keep their values.
    const QString path = Prompt::current().saveFileName(this, tr("Wählen Sie einen Dateinamen"),
                                                        m_imageFolder + "/" + m_imageName, filter);
    if (path.isEmpty()) return QString();
    *format = imageFormatFor(path);
    remember(path, m_imageFolder, m_imageName);
    return path;
}

void WinProfile::slotCopy() {
    prepareExport();
    // Asked after prepareExport, so that the offered series match the settings just applied.
    const int series = chooseDiagram();
    if (series == 0) return;
    QApplication::clipboard()->setPixmap(chartPixmap(series));
}

void WinProfile::slotSave() {
    prepareExport();
    const int series = chooseDiagram();
    if (series == 0) return;
    QByteArray format;
    const QString path = chooseImageFile(&format);
    if (path.isEmpty()) return;
    if (!savePixmapAtomically(path, chartPixmap(series), format))
        Prompt::warning(this, tr("Fehler"), tr("Diagramm konnte nicht gespeichert werden!"));
}

void WinProfile::slotPrint() {
    prepareExport();
    const int series = chooseDiagram();
    if (series == 0) return;
    QPrinter& printer = sharedprinter::printerOrDefault();
    if (!sharedprinter::setup(printer, this)) return;
    const PrintSetup setup(printer, logicalDpiX());
    // Set after PrintSetup has noted the colour mode, so that its destructor can bring the old one
    // back.
    printer.setColorMode(QPrinter::GrayScale);
    // The page size is read only here, since resolution and landscape format from the setup both
    // change width and height.
    renderChart(plotOfSeries(series), &printer, QSize(printer.width(), printer.height()), true);
}

void WinProfile::slotPrintData() {
    prepareExport();
    QPrinter& printer = sharedprinter::printerOrDefault();
    if (!sharedprinter::setup(printer, this)) return;
    const PrintSetup setup(printer, logicalDpiX());
    QPainter painter(&printer);
    if (painter.isActive()) paintOverview(&painter, printer.width(), printer.height());
}

void WinProfile::slotPrinterSettings() { sharedprinter::setup(sharedprinter::printerOrDefault(), this); }

void WinProfile::slotExportData() {
    prepareExport();
    QByteArray format;
    const QString path = chooseImageFile(&format);
    if (path.isEmpty()) return;
    if (!savePixmapAtomically(path, overviewPixmap(), format))
        Prompt::warning(this, tr("Fehler"), tr("Datenübersicht konnte nicht gespeichert werden!"));
}

void WinProfile::slotCopyData() {
    prepareExport();
    QApplication::clipboard()->setPixmap(overviewPixmap());
}

// --- Number lists ---------------------------------------------------------------------------------------

QString WinProfile::numberList(WinProfileSelektor* entry, int series) const {
    ProfileData* data = entry ? entry->profileData() : nullptr;
    if (!data) return QString();
    // The data hand over new arrays, which the unique_ptr frees with delete[]. Either may be null,
    // and then the list is empty and counts as failed.
    const std::unique_ptr<double[]> x(data->getAxisValues(m_timeAxis, false));
    const std::unique_ptr<double[]> y(data->getSeriesValues(series, m_pace, false));
    if (!x || !y) return QString();
    const QString caption = seriesCaption(series, m_pace, false);
    // A header line, then one line per point: axis value with two decimals, a tab, the series
    // value with one, and CR LF. A line without points still gives the header, so its list is not
    // empty.
    std::string text = (m_timeAxis ? "Min" : "km") + std::string("\t") + caption.toStdString() + "\r\n";
    for (int i = 0; i < data->getPointCount(); ++i) {
        kex::num::appendFixed(text, x[i], 2);
        text += '\t';
        kex::num::appendFixed(text, y[i], 1);
        text += "\r\n";
    }
    return QString::fromStdString(text);
}

// An empty result has two causes: the user cancelled, which stays silent, or the values could not
// be had, which shows the given message. Callers therefore need not report anything themselves.
QString WinProfile::chosenNumberList(const QString& failure) {
    prepareExport();
    WinProfileSelektor* entry = chooseLine();
    if (!entry) return QString();
    const int series = entry->chooseDiagram(m_timeAxis);
    if (series == 0) return QString();
    const QString text = numberList(entry, series);
    if (text.isEmpty()) Prompt::warning(this, tr("Fehler"), failure);
    return text;
}

void WinProfile::slotCopyASCII() {
    const QString text = chosenNumberList(tr("Der Kopiervorgang ist fehlgeschlagen!"));
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void WinProfile::slotSaveASCII() {
    const QString text = chosenNumberList(tr("Der Vorgang ist fehlgeschlagen!"));
    if (text.isEmpty()) return;
    const QString filter =
        QStringLiteral("%1 (*.txt);;%2 (*.*)").arg(trFilter("Textdateien"), trFilter("Alle Dateien"));
    QString path = Prompt::current().saveFileName(this, tr("Wählen Sie einen Dateinamen"),
                                                  m_textFolder + "/" + m_textName, filter);
    if (path.isEmpty()) return;
    // Done before remember(), so that the name offered next time is that of the file really
    // written.
    ensureFileExtension(path, QStringLiteral(".txt"));
    remember(path, m_textFolder, m_textName);
    // The file holds one Latin-1 byte per character, while the clipboard gets the text as Unicode.
    if (!saveAtomically(path, text.toLatin1()))
        Prompt::warning(this, tr("Fehler"), tr("Datei konnte nicht gespeichert werden!"));
}

// --- Workbook -------------------------------------------------------------------------------------------

bool WinProfile::writeWorkbook(const QString& path, int series) const {
    const QString caption = seriesCaption(series, m_pace, true);
    const QString xName = m_timeAxis ? tr("Dauer (Min)") : tr("Strecke (km)");
    // Steps in single precision, as the rows have always been made.
    const double step = m_timeAxis ? double(0.05f) : double(0.03f);
    const double extent = maxExtent(series, m_timeAxis);
    // Steps run from 0 to this number inclusive and a header row comes on top, hence the rows + 2
    // in the check below: 10 km at 0.03 km give 333, so 334 value rows and 335 in all. The 64-bit
    // type holds large counts until that check.
    const long long rows = (long long)std::floor(extent / step);
    QVector<WinProfileSelektor*> columns;
    for (WinProfileSelektor* entry : m_lines)
        if (entry->hasSeries(series, m_timeAxis)) columns << entry;
    // A sheet holds 1 048 576 rows and 16 384 columns.
    if (rows + 2 > 1048576 || columns.size() + 1 > 16384) return false;

    // The workbook is written beside the target and renamed over it.
    const QFileInfo target(path);
    // The temporary file lies in the target's folder, as a rename works only within one file
    // system. On each early return its destructor deletes it.
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
    if (!temp.open()) return false;
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    // Just the name is needed from here on; the writer opens the file itself. Closing does not
    // delete it, as temp still owns it.
    temp.close();

    // The writer prints its numbers with the C library: in the C locale, so
    // that a German locale writes no decimal commas into the workbook.
    const kex::num::CLocaleScope cLocale;
    lxw_workbook* book = workbook_new(tempName.constData());
    if (!book) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, tr("Werte").toUtf8().constData());
    // One flag collects the outcome of all writes. Once it is false, both helpers below skip the
    // writer, so a null sheet is never used.
    bool ok = sheet != nullptr;
    auto text = [&](int row, int col, const QString& s) {
        ok = ok && worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), s.toUtf8().constData(),
                                          nullptr) == LXW_NO_ERROR;
    };
    auto number = [&](long long row, int col, double v, int decimals) {
        double stored = 0.0;
        // The value is rounded as text and read back, so that the cell holds the short decimal:
        // the first step is stored as 0.03 and not as 0.0299999993.
        kex::num::parseDouble(kex::num::fixed(v, decimals), stored);
        ok = ok &&
             worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), stored, nullptr) == LXW_NO_ERROR;
    };
    text(0, 0, "[" + xName + "]");
    for (int c = 0; c < columns.size(); ++c)
        text(0, c + 1, "[" + columns[c]->profileData()->getPathName() + ": " + caption + "]");
    for (long long j = 0; ok && j <= rows; ++j) {
        const double x = double(j) * step;
        number(j + 1, 0, x, 2);
        for (int c = 0; c < columns.size(); ++c) {
            ProfileData* data = columns[c]->profileData();
            // The axis runs in minutes or kilometres, the data are asked in seconds or metres: 1.5
            // km becomes position 1500.
            const double position = m_timeAxis ? x * 60.0 : x * 1000.0;
            // Past the end of a shorter line the cell stays empty instead of repeating a last
            // value or showing 0.
            if (position > (m_timeAxis ? data->getTotalTime() : data->getLength())) continue;
            double v = data->getValueAt(position, m_timeAxis, series, m_pace);
            if (series == ProfileSlope) v *= 100.0;
            // From m/s to km/h, so 5 m/s appear as 18.0. A pace already comes in its final unit
            // and stays as it is.
            if (series == ProfileSpeed && !m_pace) v *= double(3.6f);
            number(j + 1, c + 1, v, 1);
        }
    }
    // Called after a failed write too, because closing also frees the workbook. The file is put
    // together here, so the C locale has to last until this call is over.
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR) return false;
    if (std::rename(tempName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    // The temporary name no longer exists after the rename, so there is nothing left for the
    // destructor to remove.
    temp.setAutoRemove(false);
    return true;
}

void WinProfile::slotSaveExcel() {
    prepareExport();
    const int series = chooseDiagram();
    if (series == 0) return;
    const QString filter =
        QStringLiteral("%1 (*.xlsx);;%2 (*.*)").arg(trFilter("Excel-Arbeitsmappe"), trFilter("Alle Dateien"));
    QString path = Prompt::current().saveFileName(this, tr("Wählen Sie einen Dateinamen"),
                                                  m_workbookFolder + "/" + m_workbookName, filter);
    if (path.isEmpty()) return;
    ensureFileExtension(path, QStringLiteral(".xlsx"));
    remember(path, m_workbookFolder, m_workbookName);
    if (!writeWorkbook(path, series))
        Prompt::warning(this, tr("Fehler"), tr("Datei konnte nicht gespeichert werden!"));
}
