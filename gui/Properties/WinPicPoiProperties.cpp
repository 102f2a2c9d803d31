/*
 * Connects the widgets of a picture point's page to the point held by edits_. Transparency,
 * border, arrow and size go through look(), while a picture name from the text field, the file
 * dialog or the delete button ends in setPictureFile(), which tests the file before changing the
 * point. Two further slots carry the point's values elsewhere: its look into the configuration as
 * defaults, and its position into the picture file.
 */
#include "gui/Properties/WinPicPoiProperties.h"

#include "LCGeoObj/POI.h"
#include "LCGeoObj/SignPicture.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "photos/Geotag.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr int k2D = PointPageEdits::k2D;
constexpr int k3D = PointPageEdits::k3D;
constexpr int kBoth = PointPageEdits::kBoth;

// The file a picture name stands for: relative names lie below the
// installation folder, wherever the program was started.
QString picturePath(const QString& name) {
    return QString::fromLocal8Bit(signPicturePath(name.toLocal8Bit().toStdString()).c_str());
}

// Tests by opening the file, so one that exists but cannot be read is refused as well. QFile
// closes it when the object goes out of scope.
bool readable(const QString& name) {
    if (name.isEmpty()) return false;
    QFile file(picturePath(name));
    return file.open(QIODevice::ReadOnly);
}

}  // namespace

WinPicPoiProperties::WinPicPoiProperties(QWidget* parent, Qt::WindowFlags f) : PointPropertyPage(parent, f) {
    setupUi(this);
    edits_.setLookControls(PointPageEdits::signLook(
        transparencySpinBox, borderTypeComboBox, borderColorPickFrame, arrowTypeComboBox, arrowColorPickFrame,
        sliderArrowLength, picPointSize2DSlider, picPointSize3DSlider));
    lockedLook_ = {picLineEdit,          picPushButton,     transparencySpinBox,  borderTypeComboBox,
                   borderColorPickFrame, arrowTypeComboBox, arrowColorPickFrame,  arrowLengthLabel,
                   sliderArrowLength,    size2DTextLabel,   picPointSize2DSlider, size3DTextLabel,
                   picPointSize3DSlider};
    connectGeneral(
        picPOITab,
        {nameLineEdit, linkLineEdit, linkPushButton, lockButton, coordWidget, choosePositionButton},
        pushButton5, button_Copy);
    connect(borderColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPicPoiProperties::slotBorderColorChanged);
    connect(arrowColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPicPoiProperties::slotArrowColorChanged);
    connect(picPushButton, &QPushButton::clicked, this, &WinPicPoiProperties::slotPicPushButton);
    connect(bDelPicFileName, &QPushButton::clicked, this, &WinPicPoiProperties::slotDelPicFileName);
    // The lists follow the entry the user highlights in the open list.
    connect(borderTypeComboBox, qOverload<int>(&QComboBox::highlighted), this,
            &WinPicPoiProperties::slotBorderTypeChanged);
    connect(picLineEdit, &QLineEdit::editingFinished, this, &WinPicPoiProperties::slotPictureChanged);
    connect(arrowTypeComboBox, qOverload<int>(&QComboBox::highlighted), this,
            &WinPicPoiProperties::slotArrowTypeChanged);
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinPicPoiProperties::slotTransparencyChanged);
    connect(sliderArrowLength, &WinSliderEx::valueChanged, this,
            &WinPicPoiProperties::slotArrowLengthChanged);
    connect(picPointSize2DSlider, &WinSliderEx::valueChanged, this,
            &WinPicPoiProperties::slotPicPointSize2DChanged);
    connect(picPointSize3DSlider, &WinSliderEx::valueChanged, this,
            &WinPicPoiProperties::slotPicPointSize3DChanged);
    // The lite edition does not write into picture files.
    if (const Product* product = Product::current(); product && product->isGlidoraLite())
        picPOITab->removeTab(2);
    connect(bDefStandard, &QPushButton::clicked, this, &WinPicPoiProperties::slotDefine);
    connect(buttonExportGeotag, &QPushButton::clicked, this, &WinPicPoiProperties::slotExportGeotag);
    // Where the first file dialog opens; setPictureFile() moves it to the folder of each newly
    // accepted picture.
    pictureFolder_ = Product::getDocumentsDir();
}

// Compares the name as text without resolving it: "./Default.JPG" matches, a full path to the same
// file does not. slotExportGeotag() uses this to keep from writing a position into the default
// picture.
bool WinPicPoiProperties::isDefaultPicture(const QString& name) {
    const QString lower = name.toLower();
    return lower == QLatin1String(".\\default.jpg") || lower == QLatin1String("./default.jpg");
}

void WinPicPoiProperties::activateWidget() {
    // Index 1 is the appearance tab. The tab removed for the lite edition has index 2, so this one
    // does not shift.
    picPOITab->setCurrentIndex(1);
    picLineEdit->setFocus();
}

void WinPicPoiProperties::fillAppearanceTab(const POI& point) {
    followLock(point);
    bool ok = false;
    const QString picture = point.picFileName(k3D, &ok);
    if (!picture.isNull()) picLineEdit->setText(picture);
    edits_.fillSignLook(point);
}

// A null name, a missing point or a page being filled ends the call silently. An empty name that
// is not null goes on: unless the point's own name is empty too, it fails in readable() and brings
// the warning. setText() does not emit editingFinished, so resetting the field here does not call
// this method again.
void WinPicPoiProperties::setPictureFile(const QString& name) {
    POI* point = edits_.point();
    if (!point || name.isNull() || edits_.isFilling()) return;
    bool ok = false;
    const QString current = point->picFileName(k3D, &ok);
    if (name == current) {
        picLineEdit->setText(current);
        return;
    }
    // Checked first: a refused name leaves no undo step behind.
    if (!readable(name) || !point->setPicFileNameUndoable(kBoth, name)) {
        // Reset before the warning opens: the dialog can take the focus from the field and make it
        // emit editingFinished again, and that second call then finds the current name and stops
        // quietly.
        picLineEdit->setText(current);
        Prompt::warning(this, tr("Fehler"), tr("Datei kann nicht gelesen werden."));
        return;
    }
    picLineEdit->setText(name);
    // For "D:/maps/a.jpg" this is "D:/maps", the start of the next file dialog.
    pictureFolder_ = QFileInfo(name).path();
    emit sigUpdate();
}

void WinPicPoiProperties::slotPicPushButton() {
    if (!edits_.point()) return;
    const QString filter = QStringLiteral("%1 (*.png *.bmp *.jpg *.tiff *.tif)")
                               .arg(QCoreApplication::translate("Filter", "Bilder"));
    const QString file = Prompt::current().openFileName(this, tr("Wähle ein Bild"), pictureFolder_, filter);
    // A cancelled dialog changes nothing.
    if (!file.isEmpty()) setPictureFile(file);
}

void WinPicPoiProperties::slotDelPicFileName() { setPictureFile(QStringLiteral("./default.jpg")); }

void WinPicPoiProperties::slotOpenLink() {
    POI* point = edits_.point();
    if (!point) return;
    // Without a link the button opens the picture itself.
    bool ok = false;
    edits_.openLink(point->picFileName(k3D, &ok));
}

void WinPicPoiProperties::slotDefine() {
    POI* point = edits_.point();
    if (!point) return;
    ConfigManager* config = ConfigManager::instance();
    bool ok = false;
    config->setPicPoiArrow(point->arrowType(&ok));
    // Border and transparency are taken from the 2D drawable, the distance from the 3D one, and
    // each size from its own.
    config->setPicPoiBorder(point->borderType(k2D, &ok));
    config->setPicPoiSize3D(point->scaleFactor(k3D, &ok));
    // The 2D sign's own scale: twice the point's factor.
    config->setPicPoiSize2D(2.0 * point->scaleFactor(k2D, &ok));
    config->setPicPoiDistance(point->distance(k3D, &ok));
    config->setPicPoiAlpha(point->backAlpha(k2D, &ok));
    config->setPicPoiBorderColor(ConfigValues::toQColor(point->borderColor(k2D, &ok)));
    config->setPicPoiArrowColor(ConfigValues::toQColor(point->arrowColor(&ok)));
    PointPageEdits::saveSettings();
}

void WinPicPoiProperties::slotExportGeotag() {
    POI* point = edits_.point();
    if (!point) return;
    const QString title = tr("Bild georeferenzieren");
    const P2D geo = point->geoPosition();
    // The sign moves into the letter: x = -12.5 becomes 12.5 with W, and zero counts as N or E.
    const GpsCoordinate latitude{std::fabs(geo.y), geo.y >= 0.0 ? 'N' : 'S'};
    const GpsCoordinate longitude{std::fabs(geo.x), geo.x >= 0.0 ? 'E' : 'W'};
    bool ok = false;
    const QString picture = point->picFileName(k3D, &ok);
    if (isDefaultPicture(picture)) {
        Prompt::warning(this, title, tr("Diesem Bild-POI ist noch kein Bild zugewiesen!"));
        return;
    }
    // An unset height is passed as nullopt, so that it stays distinct from a real height of 0.
    const std::optional<double> height = point->isHeightSet() ? std::optional<double>(point->height()) : std::nullopt;
    // Longitude goes before latitude; both have the same type, so the compiler would not notice a
    // swap.
    if (writeGeotagToImage(picturePath(picture), longitude, latitude, height))
        Prompt::information(this, title, tr("Die verknüpfte Bilddatei wurde auf diese Koordinaten gesetzt."));
    else
        Prompt::warning(this, title, tr("Die verknüpfte Bilddatei konnte nicht umgesetzt werden!"));
}
