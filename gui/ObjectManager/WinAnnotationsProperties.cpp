#include "gui/ObjectManager/WinAnnotationsProperties.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/ConfigManager.h"
#include "app/ConfigValues.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/ShellOpen.h"
#include "gui/TiravelGUI/WinBrevant.h"

namespace {

// Targets of the sign setters: the 2D sign, both signs.
constexpr int kSign2D = 0;
constexpr int kBothSigns = 2;

WinAnnotationsProperties::LinkOpener& linkOpener() {
    static WinAnnotationsProperties::LinkOpener opener;
    return opener;
}

bool openWithDesktop(const QString& target, QWidget* parent) {
    if (linkOpener()) return linkOpener()(target, parent);
    return openLinkSafely(target, false, parent) == 1;
}

RGBAColor opaque(const QColor& c) {
    return RGBAColor(static_cast<float>(c.redF()), static_cast<float>(c.greenF()),
                     static_cast<float>(c.blueF()), 1.0f);
}

// Transparency in percent and the sign's back alpha.
float alphaOf(int transparency) { return static_cast<float>((100 - transparency) / 100.0); }
int transparencyOf(double alpha) {
    if (alpha < 0.0 || alpha > 1.0) return 0;
    return static_cast<int>(std::floor((1.0 - alpha) * 100.0 + 0.5));
}

// What a link names: a local file for a link beginning with "." (below the
// current folder) or "/" (absolute), else the text as it stands.
struct LinkTarget {
    QString text;       // handed to the opener
    QString localPath;  // the file, when the target is a local one
};

// The folder relative links start from: the project's folder once the
// project has a file, else the working folder.
QString linkBaseFolder() {
    const QString project = ProjectManager::instance()->fileName();
    return project.isEmpty() ? QDir::currentPath() : QFileInfo(project).absolutePath();
}

LinkTarget targetOf(const QString& link) {
    if (link.startsWith(QLatin1Char('.')) || link.startsWith(QLatin1Char('/'))) {
        const QString path = QDir::cleanPath(
            link.startsWith(QLatin1Char('.')) ? linkBaseFolder() + QLatin1Char('/') + link : link);
        return {QUrl::fromLocalFile(path).toString(), path};
    }
    const QUrl url(link, QUrl::TolerantMode);
    if (url.isLocalFile()) return {link, url.toLocalFile()};
    // A text without a scheme (a drive letter is none) is a path.
    if (url.scheme().size() <= 1) return {link, link};
    return {link, QString()};
}

// Web pages and existing regular non-executable files open without asking.
bool opensWithoutQuestion(const LinkTarget& target) {
    if (!target.localPath.isEmpty()) return isSafeLocalDocument(target.localPath);
    const QUrl url(target.text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

void WinAnnotationsProperties::setLinkOpener(LinkOpener opener) { linkOpener() = std::move(opener); }

WinAnnotationsProperties::WinAnnotationsProperties(QWidget* parent)
    : QWidget(parent), linkFolder_(Product::getDocumentsDir()) {
    setupUi(this);
    connect(annotationsPOITab, &QTabWidget::currentChanged, this,
            &WinAnnotationsProperties::slotFillCurrentTab);
    connect(linkPushButton, &QPushButton::clicked, this, &WinAnnotationsProperties::slotLinkPushButton);
    // editingFinished covers both Return and the loss of focus.
    connect(nameLineEdit, &QLineEdit::editingFinished, this,
            &WinAnnotationsProperties::slotObjectNameChanged);
    connect(linkLineEdit, &QLineEdit::editingFinished, this, &WinAnnotationsProperties::slotLinkChanged);
    connect(textLineEdit, &QLineEdit::editingFinished, this,
            qOverload<>(&WinAnnotationsProperties::slotTextChanged));
    connect(textLineEdit, &QLineEdit::textChanged, this,
            qOverload<const QString&>(&WinAnnotationsProperties::slotTextChanged));
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinAnnotationsProperties::slotTransparencyChanged);
    connect(annotationsSize2DSlider, &WinSliderEx::valueChanged, this,
            &WinAnnotationsProperties::slotAnnotationsSize2DChanged);
    connect(choosePositionButton, &QPushButton::toggled, this, &WinAnnotationsProperties::slotChoosePosition);
    connect(textColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinAnnotationsProperties::slotTextColorChanged);
    connect(backColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinAnnotationsProperties::slotBackColorChanged);
    connect(pushButton4, &QPushButton::clicked, this, &WinAnnotationsProperties::slotOpenLink);
    connect(lockButton, &QPushButton::toggled, this, &WinAnnotationsProperties::slotLockButtonToggled);
    connect(coordWidget, &WinCoordinateWidget::sigReturnPressed, this,
            &WinAnnotationsProperties::slotReturnPressed);
    connect(bDefStandard, &QPushButton::clicked, this, &WinAnnotationsProperties::slotDefine);
    if (WinBrevant* main = WinBrevant::instance()) {
        connect(main, &WinBrevant::sig2DPointPicked, this, &WinAnnotationsProperties::slotProcess2DPickPoint);
        connect(main, &WinBrevant::sig3DPointPicked, this, &WinAnnotationsProperties::slotProcess3DPickPoint);
    }
}

POI* WinAnnotationsProperties::object() const { return static_cast<POI*>(object_.get()); }

void WinAnnotationsProperties::setObject(LCGeoObject* object) {
    if (!dynamic_cast<POI*>(object)) return;
    object_.reset(object);
    fill(annotationsPOITab->currentIndex());
}

void WinAnnotationsProperties::clearObject() { object_.reset(nullptr); }

void WinAnnotationsProperties::activateWidget() {
    annotationsPOITab->setCurrentIndex(1);
    textLineEdit->setFocus();
}

void WinAnnotationsProperties::resetPickButton() { choosePositionButton->setChecked(false); }

void WinAnnotationsProperties::updateCoordinates() {
    if (POI* poi = object()) coordWidget->setCoordinate(poi->geoPosition().x, poi->geoPosition().y);
}

void WinAnnotationsProperties::fill(int tab) {
    if (!object()) return;
    filling_ = true;
    if (tab == 0) fillGeneralTab();
    fillAppearanceTab();
    filling_ = false;
}

void WinAnnotationsProperties::fillGeneralTab() {
    POI* poi = object();
    nameLineEdit->setText(poi->name());
    linkLineEdit->setText(poi->link());
    const P2D geo = poi->geoPosition();
    coordWidget->setCoordinate(geo.x, geo.y);
    const bool locked = poi->isLocked();
    coordWidget->setEditable(!locked);
    choosePositionButton->setEnabled(!locked);
    lockButton->setChecked(locked);
    setWidgetsDisabled(locked);
}

void WinAnnotationsProperties::fillAppearanceTab() {
    POI* poi = object();
    bool ok = false;
    const QString text = poi->text(kSign2D, &ok);
    if (ok) textLineEdit->setText(text);
    const RGBAColor textColor = poi->textColor(kSign2D, &ok);
    if (ok) {
        const QColor c = ConfigValues::toQColor(textColor);
        if (c.isValid()) textColorPickFrame->setColor(c);
    }
    const RGBAColor frameColor = poi->frameColor(kSign2D, &ok);
    if (ok) {
        const QColor c = ConfigValues::toQColor(frameColor);
        if (c.isValid()) backColorPickFrame->setColor(c);
    }
    transparencySpinBox->setValue(transparencyOf(poi->backAlpha(kSign2D, &ok)));
    const double size = poi->scaleFactor(kSign2D, &ok);
    annotationsSize2DSlider->setValue(ok ? static_cast<int>(std::floor(size * 100.0 + 0.5)) : 0);
}

void WinAnnotationsProperties::setWidgetsDisabled(bool disabled) {
    for (QWidget* w : {static_cast<QWidget*>(linkLineEdit), static_cast<QWidget*>(linkPushButton),
                       static_cast<QWidget*>(textLineEdit), static_cast<QWidget*>(textColorPickFrame),
                       static_cast<QWidget*>(transparencySpinBox), static_cast<QWidget*>(backColorPickFrame),
                       static_cast<QWidget*>(annotationsSize2DSlider)})
        w->setEnabled(!disabled);
}

void WinAnnotationsProperties::slotFillCurrentTab(int index) { fill(index); }

void WinAnnotationsProperties::setEnabled(bool enabled) {
    QWidget::setEnabled(enabled);
    if (enabled && isVisible()) activateWidget();
}

void WinAnnotationsProperties::slotLinkPushButton() {
    POI* poi = object();
    if (!poi) return;
    const QString file =
        Prompt::current().openFileNames(this, tr("Wähle eine Verknüpfung"), linkFolder_, QString()).value(0);
    if (file.isEmpty()) return;
    linkFolder_ = QFileInfo(file).absolutePath();
    linkLineEdit->setText(file);
    if (!filling_) poi->setLinkUndoable(file);
}

void WinAnnotationsProperties::slotObjectNameChanged() {
    POI* poi = object();
    if (!poi) return;
    const QString text = nameLineEdit->text();
    if (filling_ || text == poi->name()) return;
    const QString unique = GeoObjectManager::instance()->makeUniqueName(text);
    poi->setNameUndoable(unique);
    nameLineEdit->setText(unique);
    emit sigUpdate();
    emit sigObjectChanged(poi->id());
}

void WinAnnotationsProperties::slotLinkChanged() {
    POI* poi = object();
    if (!poi) return;
    const QString text = linkLineEdit->text();
    if (filling_ || text == poi->link()) return;
    poi->setLinkUndoable(text);
}

void WinAnnotationsProperties::slotTextChanged() {
    POI* poi = object();
    if (!poi) return;
    bool ok = false;
    if (textLineEdit->text() != poi->text(kSign2D, &ok)) slotTextChanged(textLineEdit->text());
}

void WinAnnotationsProperties::slotTextChanged(const QString& text) {
    POI* poi = object();
    if (!poi) return;
    // The signs' fonts draw Latin-1.
    const QString latin1 = QString::fromLatin1(text.toLatin1());
    if (filling_) return;
    poi->setTextUndoable(kBothSigns, latin1);
    emit sigUpdate();
}

void WinAnnotationsProperties::slotTransparencyChanged(int value) {
    POI* poi = object();
    if (!poi) return;
    if (filling_) return;
    poi->setBackAlphaUndoable(kBothSigns, alphaOf(value));
    emit sigUpdate();
}

void WinAnnotationsProperties::slotAnnotationsSize2DChanged(int value) {
    POI* poi = object();
    if (!poi) return;
    if (filling_) return;
    poi->setScaleFactorUndoable(kSign2D, value / 100.0);
    emit sigUpdate();
}

void WinAnnotationsProperties::slotCoordinatesChanged() {
    POI* poi = object();
    if (!poi) return;
    const P2D position(coordWidget->longitude(), coordWidget->latitude());
    if (position == poi->geoPosition()) return;
    if (filling_) return;
    poi->setGeoPositionUndoable(position);
    emit sigUpdate();
}

void WinAnnotationsProperties::slotChoosePosition(bool on) {
    if (!object()) return;
    if (on) emit sigResetPickMode();
    if (WinBrevant* main = WinBrevant::instance()) main->slotActivatePicking(on);
    picking_ = on;
}

void WinAnnotationsProperties::slotTextColorChanged() {
    POI* poi = object();
    if (!poi) return;
    const RGBAColor c = opaque(textColorPickFrame->color());
    if (filling_) return;
    poi->setTextColorUndoable(kBothSigns, c);
    emit sigUpdate();
}

void WinAnnotationsProperties::slotBackColorChanged() {
    POI* poi = object();
    if (!poi) return;
    const RGBAColor c = opaque(backColorPickFrame->color());
    if (filling_) return;
    poi->setFrameColorUndoable(kBothSigns, c);
    emit sigUpdate();
}

void WinAnnotationsProperties::slotProcess3DPickPoint(P3D point) {
    POI* poi = object();
    if (!poi || !picking_) return;
    poi->setPosition3DUndoable(point.x, point.y, point.z);
    choosePositionButton->setChecked(false);
    coordWidget->setCoordinate(poi->geoPosition().x, poi->geoPosition().y);
    emit sigUpdate();
}

void WinAnnotationsProperties::slotProcess2DPickPoint(P2D point) {
    POI* poi = object();
    if (!poi || !picking_) return;
    poi->setPosition2DUndoable(point);
    choosePositionButton->setChecked(false);
    coordWidget->setCoordinate(poi->geoPosition().x, poi->geoPosition().y);
    emit sigUpdate();
}

void WinAnnotationsProperties::slotCopy() {
    POI* poi = object();
    if (!poi) return;
    GeoObjectManager* gom = GeoObjectManager::instance();
    POI* copy = poi->clone();
    gom->addObjectNamed(copy, tr("Kopie von %1").arg(poi->name()));
    copy->setSelected(true);
    gom->sendSigSelectionChanged();
    emit sigUpdate();
}

void WinAnnotationsProperties::slotOpenLink() {
    POI* poi = object();
    if (!poi) return;
    slotLinkChanged();
    openObjectLink(this, poi->link());
}

void WinAnnotationsProperties::openObjectLink(QWidget* parent, const QString& objectLink) {
    const QString link = objectLink.trimmed();
    const QString title = tr("Verknüpfung öffnen");
    const QString failed = tr("Die Verknüpfung konnte nicht geöffnet werden!");
    if (link.isEmpty()) {
        Prompt::warning(parent, title, failed);
        return;
    }
    const QString viewer = ConfigManager::instance()->getPicViewer();
    if (!viewer.isEmpty()) {
        if (!startViewer(viewer, link)) Prompt::warning(parent, title, failed);
        return;
    }
    const LinkTarget target = targetOf(link);
    if (!opensWithoutQuestion(target)) {
        const QString shown =
            target.localPath.isEmpty() ? target.text : QDir::toNativeSeparators(target.localPath);
        const QString question =
            tr("Die Verknüpfung „%1“ ist weder eine Webseite noch eine gewöhnliche Datei. Soll sie trotzdem "
               "geöffnet werden?")
                .arg(shown);
        if (Prompt::question(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes)
            return;
    }
    if (!openWithDesktop(target.text, parent)) Prompt::warning(parent, title, failed);
}

bool WinAnnotationsProperties::startViewer(const QString& viewer, const QString& link) {
    // An argument list, no shell: the link is one argument whatever it
    // holds; one beginning with "-" is kept from reading as an option.
    const QString argument = link.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + link : link;
    return QProcess::startDetached(viewer, {argument});
}

void WinAnnotationsProperties::slotLockButtonToggled(bool on) {
    POI* poi = object();
    if (!poi || on == poi->isLocked()) return;
    poi->setLocked(on);
    // The lock is stored with the project.
    poi->setModified(true);
    filling_ = true;
    fillGeneralTab();
    filling_ = false;
    emit sigObjectChanged(poi->id());
}

void WinAnnotationsProperties::slotReturnPressed() {
    if (coordWidget->longitude() > 0.0 && coordWidget->latitude() > 0.0) slotCoordinatesChanged();
}

void WinAnnotationsProperties::slotDefine() {
    POI* poi = object();
    if (!poi) return;
    ConfigManager* config = ConfigManager::instance();
    bool ok = false;
    config->setAnnotationsColor(ConfigValues::toQColor(poi->textColor(kSign2D, &ok)));
    config->setAnnotationsBackColor(ConfigValues::toQColor(poi->frameColor(kSign2D, &ok)));
    config->setAnnotationsAlpha(poi->backAlpha(kSign2D, &ok));
    config->setAnnotationsSize(2.0 * poi->scaleFactor(kSign2D, &ok));
    config->setChanged(true);
    // The window settings live in the same file: write them along.
    config->save(true);
}
