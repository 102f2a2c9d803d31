#include "gui/MobileExport/WinMobileDeviceExportDialog.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/ProjectManager.h"
#include "LCGeoObj/ViewHooks.h"
#include "MobileDeviceExport/ExportGeometry.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/MobileExport/MapCutoutExporter.h"
#include "gui/MobileExport/WinMobileExportDirectoryTrees.h"
#include "gui/Views/Viewer2D.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <cmath>

namespace {

QPointer<WinMobileDeviceExportDialog> mainDialog;

// The format code of each text of the format list, in the list's order.
using D = WinMobileDeviceExportDialog;
const int kFormatCodes[] = {D::Lc2Go1,     D::Lc2Go2,   D::Lc2Go3,      D::FalkPnd,  D::NavigonPnd,
                            D::MyGuidePnd, D::Xplova,   D::LowrancePnd, D::Garmin,   D::Mando,
                            D::MyNav,      D::FalkIbex, D::FalkIbex,    D::PhoneApp, D::PhoneApp,
                            D::Navad,      D::Teasi};

// A distance on screen, in the user's number format ("10.000 m").
QString metresText(int metres) { return QLocale().toString(metres) + QStringLiteral(" m"); }

QColor toQColor(const RGBAColor& c, float alpha) {
    return QColor::fromRgbF(c.r, c.g, c.b, std::clamp(alpha, 0.0f, 1.0f));
}

}  // namespace

WinMobileDeviceExportDialog::WinMobileDeviceExportDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setupUi(this);
    for (const char* text :
         {"Lumicarta2Go Version 1.x", "Lumicarta2Go Version 2.x", "Lumicarta2Go Version 3.x",
          "Falk Roamly PND", "Navigon Roamly PND", "MyGuide BikeRoamly PND", "Xplova", "Lowrance PND",
          "Garmin GPS", "Mando", "MyNav", "Falk IBEX", "Falk Tiger", "iPhone", "Android", "Navad", "Teasi"})
        formatTexts_.append(tr(text));
    QPixmap clear(mapPreviewWidget->size());
    clear.fill(Qt::transparent);
    mapPreviewWidget->setPixmap(clear);
    mapPreviewWidget->adjustSize();
    tileSizeSlider->setMaximum(maxCorridorDistance_);
    engine_ = MobileDeviceExport();

    connect(exportFormatComboBox, &QComboBox::currentTextChanged, this,
            &WinMobileDeviceExportDialog::slotFormatComboBoxChanged);
    connect(cancelPushButton, &QPushButton::clicked, this,
            &WinMobileDeviceExportDialog::slotCancelButtonClicked);
    connect(exportPushButton, &QPushButton::clicked, this,
            &WinMobileDeviceExportDialog::slotExportButtonClicked);
    connect(chooseLineComboBox, &QComboBox::currentTextChanged, this,
            &WinMobileDeviceExportDialog::slotPathSelect);
    connect(tileSizeSlider, &QSlider::valueChanged, this, &WinMobileDeviceExportDialog::slotTileSizeMoved);
    connect(exportAlongALineGroupBox, &QGroupBox::toggled, this,
            &WinMobileDeviceExportDialog::slotLineExportEnabled);
    connect(exportObjectsCheckBox, &QCheckBox::stateChanged, this,
            &WinMobileDeviceExportDialog::slotExportObjectsCheckBox);
    connect(resolutionComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &WinMobileDeviceExportDialog::slotResChanged);
    connect(cbVectorLayer, &QCheckBox::stateChanged, this,
            &WinMobileDeviceExportDialog::slotVectorLayerChanged);
}

WinMobileDeviceExportDialog::~WinMobileDeviceExportDialog() {
    if (mainDialog == this) mainDialog = nullptr;
}

WinMobileDeviceExportDialog* WinMobileDeviceExportDialog::instance() {
    if (!mainDialog) {
        // Without a main window (tools, tests) one hidden dialog of its own,
        // gone with the application.
        auto* dialog = new WinMobileDeviceExportDialog(nullptr, Qt::Dialog);
        QObject::connect(qApp, &QObject::destroyed, dialog, [dialog] { delete dialog; });
        mainDialog = dialog;
    }
    return mainDialog;
}

void WinMobileDeviceExportDialog::setInstance(WinMobileDeviceExportDialog* dialog) { mainDialog = dialog; }

QString WinMobileDeviceExportDialog::formatText(int format) const {
    for (int i = 0; i < int(std::size(kFormatCodes)); ++i)
        if (kFormatCodes[i] == format) return formatTexts_.value(i);
    return QString();
}

QString WinMobileDeviceExportDialog::formatExtension(int format) {
    switch (format) {
        case Xplova:
            return QStringLiteral(".psf");
        case Garmin:
            return QString();
        case PhoneApp:
            return QStringLiteral(".db");
        case MyNav:
            return QStringLiteral(".bin");
        case Navad:
            return QStringLiteral(".map");
        case Teasi:
            return QStringLiteral(".lcdb");
        default:
            return QStringLiteral(".l2g");
    }
}

// ------------------------------------------------------------------ the run

bool WinMobileDeviceExportDialog::startExport(int target, int mode, int engineFlag, QIODevice* output) {
    if (mode == 1 || mode == 3 || mode == 4) return runExport(target, mode, engineFlag, output);
    return runExportOnDevice(target, mode, engineFlag, output);
}

bool WinMobileDeviceExportDialog::runExportOnDevice(int target, int mode, int engineFlag, QIODevice* output) {
    if (RapiHelper::instance().isDeviceConnected()) return runExport(target, mode, engineFlag, output);
    Prompt::warning(nullptr, tr("Fehler"),
                    tr("Es konnte keine Verbindung zum mobilen Gerät hergestellt werden."));
    return false;
}

bool WinMobileDeviceExportDialog::readsDeviceMemory() const {
    return (target_ >= 1 && target_ <= 6) || target_ == 8;
}

bool WinMobileDeviceExportDialog::runExport(int target, int mode, int engineFlag, QIODevice* output) {
    if (!setupForTarget(target, mode)) return false;

    setWaitCursor();
    chosenLine_ = nullptr;
    if (viewRegionSource_) {
        viewRegion_ = viewRegionSource_();
    } else if (Viewer2D* view = Viewer2D::instance()) {
        view->getViewRegion(&viewRegion_, true);
    } else {
        viewRegion_ = BBox2D();
    }
    region_ = viewRegion_;
    const Product* product = Product::current();
    exportMetersPerPixel_ = product ? product->getExportMetersPerPixel() : -1.0;
    updateSizeInfo(readsDeviceMemory());

    exportAlongALineGroupBox->setEnabled(false);
    {
        // The line list is refilled; the choice is made once at the end.
        const QSignalBlocker quiet(exportAlongALineGroupBox);
        exportAlongALineGroupBox->setChecked(false);
    }
    {
        const QSignalBlocker quiet(chooseLineComboBox);
        chooseLineComboBox->clear();
        chooseLineComboBox->addItem(tr("-- Ganze Karte --"));
        collectObjectsInRegion();
        chooseLineComboBox->setCurrentIndex(0);
    }
    slotPathSelect(chooseLineComboBox->currentText());

    const bool haveObjects = !sectionObjects_.empty();
    exportObjectsCheckBox->setEnabled(haveObjects);
    exportObjectsCheckBox->setChecked(haveObjects);
    static const int noObjects[] = {16, 32, 128, 256, 512, 1024, 2048, 4096, 8192, 32768, 65536};
    if (std::find(std::begin(noObjects), std::end(noObjects), format_) != std::end(noObjects)) {
        exportObjectsCheckBox->setChecked(false);
        exportObjectsCheckBox->hide();
    } else if (format_ != PhoneApp || (target_ != 11 && target_ != 12)) {
        exportObjectsCheckBox->show();
    }

    updatePreview();
    unsetWaitCursor();
    if (Prompt::exec(*this) != QDialog::Accepted) return false;

    engine_.setMetersPerPixel(exportMetersPerPixel_);
    MobileExportJob job;
    job.exportMode = mode_;
    job.formatCode = format_;
    // The typed name is a bare file name in the target folder.
    const QString typed = filenameLineEdit->text().trimmed();
    job.fileName = typed.isEmpty() ? typed : sanitiseFileName(typed);
    const QString extension = formatExtension(format_);
    if (!extension.isEmpty() && !job.fileName.endsWith(extension, Qt::CaseInsensitive))
        job.fileName += extension;
    job.targetDir = directoryTreeWidget->targetPath().trimmed();
    job.region = region_;
    const CoordManager* coords = CoordManager::instance();
    switch (coords->system2D) {
        case csGEO:
            job.coordSystem = 2;
            break;
        case csUTM:
            job.coordSystem = 1;
            break;
        case csLUREF:
            job.coordSystem = 3;
            break;
        case csCH1903:
            job.coordSystem = 4;
            break;
        case csBMN:
            job.coordSystem = 5;
            break;
        default:
            job.coordSystem = 0;
            break;
    }
    job.zone = coords->zone2D;
    job.scaleDivisor = 1 << std::clamp(resolutionComboBox->currentIndex(), 0, 3);

    std::unique_ptr<ExportCorridor> corridor;
    if (chosenLine_) {
        corridor = std::make_unique<ExportCorridor>();
        for (const P2D& p : chosenLine_->pointPositions()) corridor->points.push_back(p);
        corridor->box = chosenLine_->boundingBox();
        corridor->distance = corridorDistance_;
    }

    objectSource_.clear();
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects()) objectSource_.push_back(o);
    if (product) {
        const DataSet2D* set = product->getDataSet2D(product->getCurrentDataSet2D());
        engine_.setDataSetName(set ? set->name : QString());
        engine_.setBackgroundColor(product->getBackgroundRed(), product->getBackgroundGreen(),
                                   product->getBackgroundBlue());
        engine_.setMapFile(QString::fromLocal8Bit(product->getMapFile2D() ? product->getMapFile2D() : ""));
        engine_.setProductSetting(product->getPdaExportLevel());
        engine_.setMaxTiles(product->getMaxExportTiles());
        engine_.setToolFolder(product->getToolDirectory());
        engine_.setCreditText(format_ == Garmin ? product->getMapExportCopyright() : std::string());
    } else {
        engine_.setCreditText(std::string());
    }
    engine_.setMetersPerPixel(exportMetersPerPixel_);
    engine_.setObjectSource(&objectSource_);
    engine_.setVectorLayer(cbVectorLayer->isChecked());
    engine_.setRenderer(renderer());
    engine_.setOutputDevice(output);

    QString mapName =
        product && product->getProdName() ? QString::fromLocal8Bit(product->getProdName()) : QString();
    if (cbVectorLayer->isChecked()) mapName += QStringLiteral("Vector");

    const bool mapDone = engineRun_ ? engineRun_(engine_, &job, corridor.get(), engineFlag, mapName)
                                    : engine_.run(&job, corridor.get(), engineFlag, mapName);
    engine_.setOutputDevice(nullptr);
    if (!mapDone) {
        Prompt::warning(nullptr, tr("Fehler"), tr("Der Kartenexport war nicht erfolgreich."));
        return false;
    }
    bool objectsDone = true;
    if (exportObjectsCheckBox->isChecked() && !sectionObjects_.empty() && format_ != PhoneApp) {
        QString log;
        objectsDone = exportObjects(job, log);
        const QString text = objectsDone
                                 ? tr("Der Export der Karte und der Objekte war erfolgreich.")
                                 : tr("Der Export der Objekte ist ganz oder teilweise fehlgeschlagen. "
                                      "Überprüfen Sie bitte das Exportprotokoll.");
        // The log goes with the summary as its detailed text.
        Prompt::information(this, tr("Objektexport"),
                            log.isEmpty() ? text : text + QStringLiteral("\n\n") + log);
    } else if (format_ != PhoneApp) {
        // Also with the box ticked but no objects on the section.
        Prompt::information(nullptr, tr("Information"), tr("Der Kartenexport war erfolgreich."));
    } else if (mode_ == 1) {
        // The phone app's container holds the map only, ticked objects or
        // not; the user learns where it is either way. Over the phone link
        // the link's dialog reports.
        const QString db =
            QDir::toNativeSeparators(QDir(job.getTargetDir()).filePath(MobileDeviceExport::phoneAppFileName(job)));
        Prompt::information(
            nullptr, tr("Information"),
            tr("Der Kartenexport, der von Ihnen ausgewählten Region, war erfolgreich!\n\nIhre Kartendaten "
               "sind in "
               "der Datei %1. Diese Datei muß jetzt noch auf Ihr Android-Gerät in das Verzeichnis "
               "\"/Lumicarta/Roamly/customtiledb/\" kopiert werden (PC und Gerät mit USB-Kabel "
               "verbinden).\n\nWenn "
               "Sie die Datei \"%1\" auf dem PC belassen, können Sie dieser Datei weitere Kartenexporte "
               "hinzufügen.")
                .arg(db));
    }
    return objectsDone;
}

bool WinMobileDeviceExportDialog::exportObjects(const MobileExportJob& job, QString& log) {
    bool all = true;
    const auto fail = [&](const QString& line) {
        log += line;
        all = false;
    };
    switch (job.formatCode) {
        case Lc2Go2:
        case Lc2Go3: {
            // The typed name, as a bare file name, with ".vxt".
            QString name = sanitiseFileName(filenameLineEdit->text().trimmed());
            if (QFileInfo(name).suffix().compare(QStringLiteral("vxt"), Qt::CaseInsensitive) != 0)
                name += QStringLiteral(".vxt");
            const QList<LCGeoObject*> objects(sectionObjects_.begin(), sectionObjects_.end());
            const QString failed = tr("Die Objekte konnten nicht im Dateiformat VXT exportiert werden.\n");
            if (job.exportMode == MobileExportJob::MobileDevice) {
                QTemporaryDir temp;
                const QString path = temp.isValid() ? temp.filePath(name) : QString();
                if (path.isEmpty() || !ProjectManager::instance()->saveObjectsAsProject(path, 2.0, objects)) {
                    // Nothing to copy either: the write and the copy fail.
                    fail(failed);
                    fail(failed);
                    break;
                }
                QString device = job.getTargetDir();
                if (!device.endsWith(QLatin1Char('\\'))) device += QLatin1Char('\\');
                if (!RapiHelper::instance().copyToDevice(path, device + name, nullptr, false, true))
                    fail(failed);
            } else {
                const QString path = joinInside(job.getTargetDir(), name);
                if (path.isEmpty()) {
                    fail(failed);
                    break;
                }
                if (QFileInfo::exists(path) &&
                    Prompt::question(
                        this, tr("Datei existiert bereits"),
                        tr("Eine Datei mit dem folgenden Dateinamen existiert bereits: %1. Wollen Sie "
                           "diese überschreiben?")
                            .arg(name),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                        QMessageBox::No) != QMessageBox::Yes) {
                    fail(
                        tr("Der Export der folgenden Datei wurde vom Benutzer abgebrochen: %1.\n").arg(name));
                    fail(failed);
                    break;
                }
                if (!ProjectManager::instance()->saveObjectsAsProject(path, 2.0, objects)) fail(failed);
            }
            break;
        }
        case Lc2Go1:
        case FalkPnd:
        case LowrancePnd:
        case NavigonPnd:
        case MyGuidePnd: {
            QString folder = job.getTargetDir();
            int mode = job.exportMode;
            const int format = job.formatCode == Lc2Go1 ? 3 : 0;
            if (job.formatCode == NavigonPnd || job.formatCode == MyGuidePnd) {
                folder = findDeviceFolder(QStringLiteral("Tracks"), QStringLiteral("RoamlyPND"), false);
            } else if (job.exportMode == MobileExportJob::MobileDevice && job.formatCode != Lc2Go1) {
                const QString card = QStringLiteral("\\Storage Card\\RoamlyPND\\Tracks");
                folder = job.formatCode == FalkPnd && RapiHelper::instance().fileExistsOnDevice(card)
                             ? card
                             : QStringLiteral("\\Storage Card\\App\\RoamlyPND\\Tracks");
            }
            for (LCGeoObject* o : sectionObjects_)
                if (o->geoObjectType() == 1 && !exportLine(o, folder, format, mode))
                    fail(tr("Das Objekt %1 wurde nicht exportiert.\n").arg(o->name()));
            break;
        }
        default:
            break;
    }
    return all;
}

void WinMobileDeviceExportDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------- region, preview

void WinMobileDeviceExportDialog::collectObjectsInRegion() {
    sectionObjects_.clear();
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects()) {
        if (!o) continue;
        if (o->geoObjectType() == 1) {
            auto* path = static_cast<Path*>(o);
            chooseLineComboBox->addItem(path->name());
            exportAlongALineGroupBox->setEnabled(true);
            if (region_.contains(path->boundingBox())) sectionObjects_.push_back(o);
        } else if (o->geoObjectType() == 0) {
            if (region_.contains(static_cast<POI*>(o)->position2D())) sectionObjects_.push_back(o);
        }
    }
}

MapCutoutRenderer* WinMobileDeviceExportDialog::renderer() {
    if (renderer_) return renderer_;
    if (!cutout_) cutout_ = std::make_unique<MapCutoutExporter>(Viewer2D::instance());
    cutout_->setView(Viewer2D::instance());
    return cutout_.get();
}

void WinMobileDeviceExportDialog::renderPreview() {
    const double aspect = region_.height() > 0.0 ? region_.width() / region_.height() : 0.0;
    previewBuffer_.reset();
    MapCutoutRenderer* r = renderer();
    if (r == cutout_.get() && cutout_) {
        const Product* product = Product::current();
        if (product) {
            const DataSet2D* set = product->getDataSet2D(product->getCurrentDataSet2D());
            cutout_->setDataSetName(set ? set->name : QString());
            cutout_->setMapFile(
                QString::fromLocal8Bit(product->getMapFile2D() ? product->getMapFile2D() : ""));
            cutout_->red = product->getBackgroundRed();
            cutout_->green = product->getBackgroundGreen();
            cutout_->blue = product->getBackgroundBlue();
            cutout_->exportLevel = product->getPdaExportLevel();
        }
        cutout_->metersPerPixel = exportMetersPerPixel_;
        cutout_->setOption(cbVectorLayer->isChecked());
        objectSource_.clear();
        for (LCGeoObject* o : GeoObjectManager::instance()->allObjects()) objectSource_.push_back(o);
        cutout_->objectSource = &objectSource_;
    }
    if (!(aspect > 0.0) || !std::isfinite(aspect)) return;
    int width = PreviewSize, height = PreviewSize;
    if (aspect < 1.0)
        width = int(aspect * PreviewSize);
    else
        height = int(PreviewSize / aspect);
    if (width < 1 || height < 1) return;
    previewBuffer_ = r->renderImage(width, height, region_);
    const MapCutoutBuffer* b = previewBuffer_.get();
    if (!b || b->width < 1 || b->height < 1 || (b->channels != 3 && b->channels != 4) ||
        b->bytes.size() < size_t(b->width) * size_t(b->height) * size_t(b->channels))
        return;  // the preview keeps its last picture
    QImage image(b->width, b->height, QImage::Format_ARGB32);
    const unsigned char* p = b->bytes.data();
    for (int y = 0; y < b->height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < b->width; ++x, p += b->channels)
            row[x] = qRgba(p[0], p[1], p[2], b->channels == 4 ? p[3] : 255);
    }
    previewImage_ = image;
}

void WinMobileDeviceExportDialog::slotLoadOriginalMap() {
    region_ = viewRegion_;
    renderPreview();
    updatePreview();
}

void WinMobileDeviceExportDialog::slotPathSelect(const QString& text) {
    chosenLine_ = nullptr;
    if (text == tr("-- Ganze Karte --")) {
        exportObjectsCheckBox->setChecked(true);
        region_ = viewRegion_;
        tileSizeLabel->clear();
        tileSizeSlider->setEnabled(false);
        renderPreview();
        updatePreview();
    } else if (!text.isEmpty()) {
        exportObjectsCheckBox->setChecked(false);
        for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
            if (o && o->geoObjectType() == 1 && o->name() == text) {
                chosenLine_ = static_cast<Path*>(o);
                break;
            }
        if (chosenLine_) {
            corridorDistance_ = 500;
            tileSizeLabel->setText(metresText(500));
            tileSizeLabel->adjustSize();
            {
                const QSignalBlocker quiet(tileSizeSlider);
                tileSizeSlider->setValue(500);
            }
            tileSizeSlider->setEnabled(true);
            BBox2D box = chosenLine_->boundingBox();
            box.min = P2D(box.min.x - maxCorridorDistance_, box.min.y - maxCorridorDistance_);
            box.max = P2D(box.max.x + maxCorridorDistance_, box.max.y + maxCorridorDistance_);
            region_ = BBox2D(box.min, box.max);
            renderPreview();
            updateCorridor();
        }
    }
    updateSizeInfo(readsDeviceMemory());
}

void WinMobileDeviceExportDialog::updateCorridor() {
    if (!chosenLine_ || previewImage_.isNull()) return;
    std::vector<P2D> points;
    for (const P2D& p : chosenLine_->pointPositions()) points.push_back(p);
    std::vector<P2D> left, right;
    MobileDeviceExport::buildCorridorEdges(points, corridorDistance_, left, right);
    const double scaleX = region_.width() / previewImage_.width();
    const double scaleY = region_.height() / previewImage_.height();
    corridorMask_ = QBitmap(previewImage_.size());
    paintCorridorMask(corridorMask_, left, right, scaleX, scaleY, corridorDistance_, region_, points);
    updatePreview();
}

void WinMobileDeviceExportDialog::updatePreview() {
    if (previewImage_.height() <= 0) return;
    // The pixmap shown has the picture's size, so the overlay is drawn at it.
    const int W = previewImage_.width(), H = previewImage_.height();
    mapPreviewWidget->setFixedSize(previewImage_.size());
    QPixmap shown = QPixmap::fromImage(previewImage_);
    {
        QPainter painter(&shown);
        painter.setPen(QPen(Qt::red));
        if (chosenLine_ && corridorMask_.size() == previewImage_.size()) {
            QPixmap inside = QPixmap::fromImage(previewImage_);
            inside.setMask(corridorMask_);
            QPixmap white(previewImage_.size());
            white.fill(Qt::white);
            {
                QPainter w(&white);
                w.drawPixmap(0, 0, inside);
            }
            painter.drawPixmap(QRect(0, 0, W, H), white);
        }
        const double rw = region_.width(), rh = region_.height();
        const auto toPixel = [&](const P2D& p) {
            return QPoint(int((p.x - region_.min.x) / rw * W), int((region_.max.y - p.y) / rh * H));
        };
        // Consecutive pixel positions joined where they differ.
        const auto drawLine = [&](const Path& path, const QPen& pen) {
            painter.setPen(pen);
            QPoint last;
            bool first = true;
            for (const P2D& p : path.pointPositions()) {
                const QPoint q = toPixel(p);
                if (!first && q != last) painter.drawLine(last, q);
                last = q;
                first = false;
            }
        };
        if (rw > 0.0 && rh > 0.0) {
            if (exportObjectsCheckBox->isChecked()) {
                for (LCGeoObject* o : sectionObjects_) {
                    if (o->geoObjectType() == 1) {
                        auto* path = static_cast<Path*>(o);
                        if (path->pathDrawType() != 5 && path->pathDrawType() != 7) continue;
                        drawLine(*path, QPen(toQColor(path->pathColor(0), path->alpha(0)), 3));
                    } else if (o->geoObjectType() == 0) {
                        auto* poi = static_cast<POI*>(o);
                        bool ok = false;
                        const QPoint q = toPixel(poi->position2D());
                        const QRect square(q.x() - 10, q.y() - 10, 20, 20);
                        painter.fillRect(square,
                                         toQColor(poi->frameColor(0, &ok), float(poi->backAlpha(0, &ok))));
                        if (poi->borderType(0, &ok) != 0) {
                            painter.setPen(QPen(toQColor(poi->borderColor(0, &ok), 1.0f), 2));
                            painter.setBrush(Qt::NoBrush);
                            painter.drawRect(square);
                        }
                    }
                }
            }
            if (chosenLine_) drawLine(*chosenLine_, QPen(Qt::red, 3));
        }
    }
    mapPreviewWidget->setPixmap(shown);
    mapPreviewWidget->update();
    // A box's layout passes a new size of the preview on to the dialog's layout
    // only once the box is visible and handles its layout request. The dialog
    // keeps the boxes' older sizes until then, so it would take too small a size
    // (the preview cut off) while hidden, or grow only after a later turn of the
    // event loop. The boxes around the preview drop their kept sizes now.
    for (QWidget* box = mapPreviewWidget->parentWidget(); box && box != this; box = box->parentWidget())
        box->updateGeometry();
    adjustSize();
}

void WinMobileDeviceExportDialog::updateSizeInfo(bool withDeviceMemory) {
    double area = 0.0, input = 0.0;
    if (!chosenLine_) {
        area = areaInSquareKilometres(region_);
        if (!std::isfinite(area) || area < 0.0) area = 0.0;
        areaLabel->setText(tr("Kartenfläche"));
        const double mpp = exportMetersPerPixel_;
        input = mpp > 0.0 ? area / (mpp * mpp) * 5.96 : 0.0;
    } else if (!previewImage_.isNull() && !corridorMask_.isNull()) {
        const QImage mask = corridorMask_.toImage().convertToFormat(QImage::Format_RGB32);
        qint64 inside = 0;
        for (int y = 0; y < mask.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x) inside += (row[x] & 0xffffff) != 0xffffff;
        }
        const double side = region_.width() / previewImage_.width();
        area = side * side * double(inside) / 1000000.0;
        input = area;
    }
    const QLocale locale;
    areaValueLabel->setText(locale.toString(area, 'f', 1));
    estimatedSize_ = estimateExportSize(resolutionComboBox->currentIndex(), input);
    filesizeValueLabel->setText(locale.toString(estimatedSize_, 'f', 1));
    if (withDeviceMemory) updateDeviceMemory();
}

void WinMobileDeviceExportDialog::updateDeviceMemory() {
    deviceMemoryValueLabel->setText(engine_.getDeviceFreeSpaceText());
    storageCardMemoryValueLabel->setText(engine_.getDeviceCapacity());
    directoryTreeWidget->refresh();
}

// -------------------------------------------------------------------- slots

void WinMobileDeviceExportDialog::slotExportButtonClicked() {
    if (filenameLineEdit->text().isEmpty()) {
        Prompt::warning(this, tr("Warnung"),
                        tr("Bitte geben Sie einen korrekten Dateinamen für den Kartenausschnitt an."));
        filenameLineEdit->setFocus();
        return;
    }
    if (directoryTreeWidget->targetPath().isEmpty() && directoryTreeWidget->isEnabled()) {
        Prompt::warning(this, tr("Warnung"),
                        tr("Bitte wählen Sie ein zulässiges Zielverzeichnis für die Kartendatei aus."));
        directoryTreeWidget->setFocus();
        return;
    }
    if (directoryTreeWidget->isEnabled() && mode_ == MobileExportJob::PcFolder) {
        const QString problem = pcFolderProblem(directoryTreeWidget->targetPath());
        if (!problem.isEmpty()) {
            Prompt::warning(this, tr("Warnung"), problem);
            directoryTreeWidget->targetPathLineEdit->setFocus();
            return;
        }
    }
    if (format_ == NoFormat) {
        Prompt::warning(this, tr("Warnung"), tr("Es ist kein Exportformat ausgewählt."));
        return;
    }
    if (sizeRefused(estimatedSize_, format_)) {
        Prompt::warning(
            this, tr("Warnung"),
            tr("Kartenausschnitte von mehr als 1024 MB Größe können von Lumicarta2Go nicht verwaltet "
               "werden. Bitte reduzieren Sie die Größe des Kartenausschnitts."));
        return;
    }
    accept();
}

QString WinMobileDeviceExportDialog::pcFolderProblem(const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
    const QFileInfo info(folder);
    if (info.isRelative())
        return tr("Der Zielpfad \"%1\" ist unvollständig. Bitte geben Sie den ganzen Pfad des Zielverzeichnisses "
                  "an oder wählen Sie es aus.")
            .arg(shown);
    if (!info.exists())
        return tr("Das Zielverzeichnis \"%1\" existiert nicht. Bitte wählen Sie ein vorhandenes Verzeichnis aus.")
            .arg(shown);
    if (!info.isDir())
        return tr("Der Zielpfad \"%1\" ist eine Datei und kein Verzeichnis. Bitte wählen Sie ein Verzeichnis "
                  "aus.")
            .arg(shown);
    if (!info.isWritable())
        return tr("In das Zielverzeichnis \"%1\" kann nicht geschrieben werden. Bitte wählen Sie ein anderes "
                  "Verzeichnis aus.")
            .arg(shown);
    return QString();
}

void WinMobileDeviceExportDialog::slotCancelButtonClicked() { reject(); }

void WinMobileDeviceExportDialog::slotFormatComboBoxChanged(const QString& text) {
    format_ = NoFormat;
    if (text.isEmpty()) return;
    for (int i = 0; i < formatTexts_.size() && i < int(std::size(kFormatCodes)); ++i)
        if (formatTexts_[i] == text) format_ = kFormatCodes[i];
}

void WinMobileDeviceExportDialog::slotTileSizeMoved(int value) {
    corridorDistance_ = value;
    tileSizeLabel->setText(metresText(value));
    updateCorridor();
    updateSizeInfo(false);
}

void WinMobileDeviceExportDialog::slotLineExportEnabled(bool on) {
    if (on) return;
    {
        const QSignalBlocker quiet(chooseLineComboBox);
        chooseLineComboBox->setCurrentIndex(0);
    }
    chosenLine_ = nullptr;
    slotLoadOriginalMap();
}

void WinMobileDeviceExportDialog::slotResChanged(int) { updateSizeInfo(true); }

void WinMobileDeviceExportDialog::slotExportObjectsCheckBox(int state) {
    if (state == Qt::Checked) {
        if (chooseLineComboBox->currentIndex() != 0 && chooseLineComboBox->count() > 0)
            chooseLineComboBox->setCurrentIndex(0);
        exportAlongALineGroupBox->setChecked(false);
    }
    updatePreview();
}

void WinMobileDeviceExportDialog::slotVectorLayerChanged(int) { slotLoadOriginalMap(); }

// ------------------------------------------------------------------ settings

void WinMobileDeviceExportDialog::saveSettings(XML_File element) const {
    element.writeInt(QStringLiteral("EXPORTFORMAT"), exportFormatComboBox->currentIndex());
}

bool WinMobileDeviceExportDialog::loadSettings(XML_File element) {
    const int index = element.readInt(QStringLiteral("EXPORTFORMAT"), 0);
    // An index from the settings file that the list does not have is left alone.
    if (index >= 0 && index < exportFormatComboBox->count()) exportFormatComboBox->setCurrentIndex(index);
    return true;
}
