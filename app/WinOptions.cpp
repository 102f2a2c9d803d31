/*
 * Moves settings between ConfigManager and the dialog's controls. loadSettings() fills the
 * controls at construction, when the dialog is shown and after defaults are loaded;
 * applySettings() writes them back, and slotApply() wraps that with hiding, signals, a reload and
 * a save. The coordinate choice also goes to CoordManager, which holds the system and sub-format
 * in use for display. Calls to the views and the main window go through ports_, which is never
 * null because a do-nothing object stands in when none is given.
 */
#include "app/WinOptions.h"

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/SystemProxy.h"
#include "coords/CoordManager.h"

#include <QFileDialog>
#include <QShowEvent>

#include <algorithm>

OptionsPorts::~OptionsPorts() = default;

namespace {

// OptionsPorts has no data members, so one instance can serve any number of dialogs.
OptionsPorts& noPorts() {
    static OptionsPorts none;
    return none;
}

ConfigManager& settings() { return *ConfigManager::instance(); }

}  // namespace

WinOptions::WinOptions(QWidget* parent, OptionsPorts* ports)
    : QDialog(parent), ports_(ports ? ports : &noPorts()) {
    setupUi(this);
    // The activated signal of a combo box fires only on a user's choice, not on setCurrentIndex().
    // loadSettings() can therefore set the boxes without running these slots, and has to call
    // slotProxyTypeSelection() itself.
    connect(cbCoordSystem, qOverload<int>(&QComboBox::activated), this,
            &WinOptions::slotActivatedCoordSystem);
    connect(cbSubSystem, qOverload<int>(&QComboBox::activated), this, &WinOptions::slotActivatedSubSystem);
    connect(btOK, &QPushButton::clicked, this, &WinOptions::slotApply);
    connect(btCancel, &QPushButton::clicked, this, &WinOptions::slotCancel);
    connect(btLoadDefaults, &QPushButton::clicked, this, &WinOptions::slotLoadDefaults);
    connect(slCamAngle, &QSlider::valueChanged, this, &WinOptions::slotScaleFoVMove);
    connect(txtCamAngle, &QLineEdit::returnPressed, this, &WinOptions::slotScaleFoVEdit);
    connect(btChangeGridColor, &QPushButton::clicked, this, &WinOptions::slotChooseGridColor);
    connect(slScale, &QSlider::valueChanged, this, &WinOptions::slotScaleMove);
    connect(txtScale, &QLineEdit::returnPressed, this, &WinOptions::slotScaleEdit);
    connect(btStartPos, &QPushButton::clicked, this, &WinOptions::slotNewStartPos);
    connect(btStartPos2D, &QPushButton::clicked, this, &WinOptions::slotNewStartPos2D);
    connect(btChooseProjectDir, &QPushButton::clicked, this, &WinOptions::slotChooseProjectDir);
    connect(btChooseImportDir, &QPushButton::clicked, this, &WinOptions::slotChooseImportDir);
    connect(btChooseExportDir, &QPushButton::clicked, this, &WinOptions::slotChooseExportDir);
    connect(cbLanguageSelection, qOverload<int>(&QComboBox::activated), this,
            &WinOptions::slotLanguageSelection);
    connect(cbProxyType, qOverload<int>(&QComboBox::activated), this, &WinOptions::slotProxyTypeSelection);
    connect(cbAutoSave, &QCheckBox::stateChanged, this, &WinOptions::slotAutoSaveChanged);
    connect(btnChangeCloudLogin, &QPushButton::clicked, this, &WinOptions::slotChangeCloudLoginData);
    connect(btnRemoveCloudLogin, &QPushButton::clicked, this, &WinOptions::slotRemoveCloudLoginData);
    // Connected to clicked rather than to a state signal, so that setChecked() in loadSettings()
    // does not write the setting back and mark the settings changed.
    connect(cbCloudAutoLogin, &QCheckBox::clicked, this, &WinOptions::slotCloudAutoLogin);

    groupPhotolayer->hide();
    // removeTab() takes a page out of the tab bar without deleting it. Its controls stay valid for
    // loadSettings() and applySettings(), and slotSwitchProduct() can put the 3D page back later.
    tabOptions->removeTab(tabOptions->indexOf(tabInternet));

    const Product* product = Product::current();
    if (!product || !product->isMode3D()) {
        tabOptions->removeTab(tabOptions->indexOf(tab3DView));
        show3DControls(false);
    }
    cbElevation->setVisible(product && product->showsHeightIn2D());
    cbTutAutoStart->setVisible(product && product->hasTutorialAssistant());

    // The position in this box is the system number given to CoordManager and stored in the
    // settings: 0 for CH1903, 1 for BMN. Reordering the entries would change the meaning of stored
    // values.
    cbCoordSystem->addItem(tr("CH1903"));
    cbCoordSystem->addItem(tr("BMN"));

    if (ConfigManager::getNumLanguages() < 2) {
        groupBox37->hide();
    } else {
        for (int i = 0; i < ConfigManager::getNumLanguages(); ++i)
            if (const ProductLanguage* l = ConfigManager::getLanguageEntry(i))
                cbLanguageSelection->addItem(l->name);
        cbLanguageSelection->setCurrentIndex(settings().getLanguageIndex());
    }
    loadSettings();
}

WinOptions::~WinOptions() = default;

void WinOptions::setPorts(OptionsPorts* ports) { ports_ = ports ? ports : &noPorts(); }

// Reading stops at the first character that is not 0 to 9, and neither a sign nor a leading blank
// is skipped: "80 Grad" gives 80, "12a3" gives 12, while "-5", " 7" and an empty text give 0.
int WinOptions::leadingInt(const QString& text) {
    long value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

void WinOptions::show3DControls(bool on) {
    cbLink2D3D->setVisible(on);
    check3DPosin2D->setVisible(on);
    groupBox13->setVisible(on);
    groupBox14->setVisible(on);
}

QColor WinOptions::gridColor() const { return frmGridColor->palette().color(QPalette::Window); }

// The colour is kept in the frame itself, not in a member. The style sheet paints it, while
// gridColor() reads the palette entry, so both must be given the same colour.
void WinOptions::setGridColor(const QColor& c) {
    frmGridColor->setStyleSheet(
        QStringLiteral("background-color: rgb(%1, %2, %3);").arg(c.red()).arg(c.green()).arg(c.blue()));
    QPalette p = frmGridColor->palette();
    p.setColor(QPalette::Window, c);
    frmGridColor->setPalette(p);
}

QString WinOptions::defaultPhotoCacheDir() const {
    const Product* product = Product::current();
    // The two parts are joined without a separator, so a slash between them has to come from
    // getUserConfigDir(). Without a product the result is the relative name PreviewCache.
    return (product ? product->getUserConfigDir() : QString()) + QStringLiteral("PreviewCache");
}

// Refills the sub-format box for one system; it is enabled only when there are at least two
// formats to choose from. The selection is set last because clear() and the first addItem() both
// move the current index. An index outside the new entries leaves nothing selected, which
// storeCoordSubSystem() turns into 0.
void WinOptions::fillSubSystems(int system, int current) {
    const CoordSystemInfo info = CoordManager::instance()->systemInfo(system);
    cbSubSystem->setEnabled(info.subformatNames.size() >= 2);
    cbSubSystem->clear();
    for (const QString& name : info.subformatNames) cbSubSystem->addItem(name);
    cbSubSystem->setCurrentIndex(current);
}

void WinOptions::loadSettings() {
    ConfigManager& c = settings();
    cbMipMap3D->setChecked(c.getMipmapping() != 0);
    cbTrilinear3D->setChecked(c.getTrilinear() != 0);
    slScale->setValue(c.getScaleZ());
    // Set after the slider, because a moving slider runs slotScaleMove(), which writes the
    // slider's limited value into this field.
    txtScale->setText(QString::number(c.getScaleZ()));
    cbLink2D3D->setChecked(c.getMap2DLink2D3D() != 0);
    check3DPosin2D->setChecked(c.getMap2DShow3D2D() != 0);
    cbElevation->setChecked(c.getShowHeight2D() != 0);
    cbMipMap2D->setChecked(c.getMap2DMipmapping() != 0);
    cbTrilinear2D->setChecked(c.getMap2DTrilinear() != 0);
    // The box has the opposite sense of the setting, so it is negated here and again in
    // applySettings().
    checkNoStatus->setChecked(!c.getMap2DShowState());
    checkRubberband->setChecked(c.getMap2DShowRubberBand());
    checkShowRegionBoundaries->setChecked(c.getShowRegionBoundaries());

    cbCoordSystem->setCurrentIndex(c.getCoordSystem());
    fillSubSystems(c.getCoordSystem(), c.getCoordSubSystem());

    const QColor g = c.getGridColor();
    setGridColor(QColor(g.red(), g.green(), g.blue(), 255));

    txtProjectDir->setText(c.getProjectDir());
    txtImportDir->setText(c.getImportDir());
    txtExportDir->setText(c.getExportDir());

    // The slider moves (and previews) only when the value changes; the
    // text shows the stored value even outside the slider's range.
    slCamAngle->setValue(c.getFieldOfView());
    txtCamAngle->setText(QString::number(c.getFieldOfView()));

    // Must be set before slotProxyTypeSelection() is called below. With the old value 2 and a new
    // type of 1, that slot would take the host and port still standing in the fields for fresh
    // user input and overwrite the custom values loaded here.
    m_proxyType = c.getProxyType();
    cbProxyType->setCurrentIndex(c.getProxyType());
    m_customProxyHost = c.getProxyHostName();
    m_customProxyPort = c.getProxyPort();
    slotProxyTypeSelection(c.getProxyType());

    cbAutoSave->setChecked(c.getAutoSaveConfig());
    cbCheckUpdates->setChecked(c.getCheckUpdates());
    cbAutoSaveView->setChecked(c.getAutoSaveView());
    // Set explicitly, since stateChanged does not fire when cbAutoSave already had the loaded
    // state, and slotAutoSaveChanged() would then not run.
    cbAutoSaveView->setEnabled(c.getAutoSaveConfig());
    cbTutAutoStart->setChecked(c.getShowTutorialOnStart());

    lineEditPhotolayerCacheSize->setText(QString::number(c.getPhotoLayerCacheSize()));
    // Loading writes to the settings in this one case: an empty cache folder is replaced by the
    // default.
    if (c.getPhotoLayerCacheDir().isEmpty()) c.setPhotoLayerCacheDir(defaultPhotoCacheDir());
    lineEditPhotolayerCacheDir->setText(c.getPhotoLayerCacheDir());

    combo_MouseWheel->setCurrentIndex(c.getMouseWheelFunc());
    cbCloudAutoLogin->setChecked(c.getCloudAutoLogin());
}

void WinOptions::storeCoordSystem() {
    const int index = cbCoordSystem->currentIndex();
    cbSubSystem->setEnabled(CoordManager::instance()->systemInfo(index).subformatNames.size() >= 2);
    // The sub-format is reset to 0 here, so storeCoordSubSystem() has to follow to put the chosen
    // one in place. applySettings() calls the two in that order.
    CoordManager::instance()->setDisplaySystem(index, 0);
    settings().setCoordSystem(index);
}

void WinOptions::storeCoordSubSystem() {
    // An empty box has the current index -1, which is stored as sub-format 0.
    const int sub = std::max(0, cbSubSystem->currentIndex());
    CoordManager* coords = CoordManager::instance();
    coords->setDisplaySystem(coords->displaySystem, sub);
    settings().setCoordSubSystem(sub);
}

// Writes the controls to the settings in memory; saving is left to saveSettings(). Scale and field
// of view are taken from the sliders, not from the text fields, so a caller must first carry typed
// values over with slotScaleEdit() and slotScaleFoVEdit(), as slotApply() does.
void WinOptions::applySettings() {
    ConfigManager& c = settings();
    c.setMipmapping(cbMipMap3D->isChecked() ? 1 : 0);
    c.setTrilinear(cbTrilinear3D->isChecked() ? 1 : 0);
    c.setScaleZ(slScale->value());
    c.setMap2DLink2D3D(cbLink2D3D->isChecked() ? 1 : 0);
    c.setMap2DShow3D2D(check3DPosin2D->isChecked() ? 1 : 0);
    c.setShowHeight2D(cbElevation->isChecked() ? 1 : 0);
    c.setMap2DShowState(!checkNoStatus->isChecked());
    c.setMap2DShowRubberBand(checkRubberband->isChecked());
    c.setMap2DMipmapping(cbMipMap2D->isChecked() ? 1 : 0);
    c.setMap2DTrilinear(cbTrilinear2D->isChecked() ? 1 : 0);
    c.setShowRegionBoundaries(checkShowRegionBoundaries->isChecked());
    storeCoordSystem();
    storeCoordSubSystem();
    const QColor g = gridColor();
    c.setGridColor(QColor(g.red(), g.green(), g.blue(), 255));
    c.setProjectDir(txtProjectDir->text());
    c.setImportDir(txtImportDir->text());
    c.setExportDir(txtExportDir->text());
    c.setFieldOfView(slCamAngle->value());

    const int type = cbProxyType->currentIndex();
    c.setProxyType(type);
    // The fields hold the custom proxy only while type 2 is chosen. With type 1 they show the
    // system's proxy and otherwise they are blank, so the remembered custom values are stored
    // instead and survive a period with another type.
    if (type == 2) {
        c.setProxyHostName(leProxyHostname->text());
        c.setProxyPort(leadingInt(leProxyPort->text()));
    } else {
        c.setProxyHostName(m_customProxyHost);
        c.setProxyPort(m_customProxyPort);
    }

    c.setAutoSaveConfig(cbAutoSave->isChecked());
    c.setAutoSaveView(cbAutoSaveView->isChecked());
    c.setCheckUpdates(cbCheckUpdates->isChecked());

    bool ok = false;
    // The whole text must be a number, unlike with leadingInt(): "500" is stored, while "500x" or
    // an empty field is rejected and the field goes back to the stored size.
    const int size = lineEditPhotolayerCacheSize->text().toInt(&ok, 10);
    if (ok)
        c.setPhotoLayerCacheSize(size);
    else
        lineEditPhotolayerCacheSize->setText(QString::number(c.getPhotoLayerCacheSize()));
    c.setPhotoLayerCacheDir(lineEditPhotolayerCacheDir->text());
    c.setMouseWheelFunc(combo_MouseWheel->currentIndex());
    c.setShowTutorialOnStart(cbTutAutoStart->isChecked());
    c.setChanged(true);
    // Emitted after everything is stored, because the main window's slot calls back
    // applyCoordSystem() and applyCoordSubSystem(), which read their values from the settings.
    emit sigApplyOptions();
}

void WinOptions::saveSettings() { settings().save(true); }

// Passes the stored system to CoordManager and keeps the sub-format now displayed, whereas
// storeCoordSystem() resets it to 0.
void WinOptions::applyCoordSystem() {
    ConfigManager& c = settings();
    CoordManager* coords = CoordManager::instance();
    coords->setDisplaySystem(c.getCoordSystem(), coords->displaySubformat);
    c.setCoordSystem(c.getCoordSystem());
    c.setChanged(true);
}

void WinOptions::applyCoordSubSystem() {
    CoordManager* coords = CoordManager::instance();
    coords->setDisplaySystem(coords->displaySystem, settings().getCoordSubSystem());
}

// Only refills the second box, with the sub-format CoordManager holds for that system. The
// displayed system itself changes when OK runs storeCoordSystem().
void WinOptions::slotActivatedCoordSystem(int index) {
    fillSubSystems(index, CoordManager::instance()->subformatOf(index));
}

// Written to CoordManager at once for the system selected in the first box, so slotCancel() does
// not take it back.
void WinOptions::slotActivatedSubSystem(int index) {
    CoordManager::instance()->setSubformatOf(cbCoordSystem->currentIndex(), index);
}

void WinOptions::slotApply() {
    ports_->setWaitCursor();
    hide();
    // A number typed without pressing Return has not reached its slider yet. Both edits are taken
    // over here, limited to their ranges, before applySettings() reads the sliders.
    slotScaleEdit();
    slotScaleFoVEdit();
    applySettings();
    emit sigRepaintSurveyMap();
    if (txtProjectDir->text() == settings().getProjectDir()) ports_->clearProjectFolderFlag();
    // Reloading comes before saving because it can still change the settings: if the cache folder
    // field was emptied, loadSettings() puts in the default, and that value is then saved.
    loadSettings();
    saveSettings();
    ports_->unsetWaitCursor();
    // The dialog runs under exec(): hiding it ends the loop with "accepted".
    setResult(QDialog::Accepted);
}

// The edited controls are left as they are; showEvent() reloads them from the settings at the next
// opening.
void WinOptions::slotCancel() {
    hide();
    setResult(QDialog::Rejected);
}

// Replaces the settings themselves, not just what the controls show, so a later Cancel does not
// bring the old values back.
void WinOptions::slotLoadDefaults() {
    settings().loadDefaults(true);
    loadSettings();
}

void WinOptions::slotScaleFoVMove(int value) {
    txtCamAngle->setText(QString::number(value));
    ports_->previewFieldOfView(value);
}

void WinOptions::slotScaleFoVEdit() {
    // Limits the angle to 10 to 80 degrees: "95" becomes 80, and an empty field, read as 0,
    // becomes 10. Moving the slider then updates the text and the preview through
    // slotScaleFoVMove().
    slCamAngle->setValue(std::clamp(leadingInt(txtCamAngle->text()), 10, 80));
}

void WinOptions::slotChooseGridColor() {
    const QColor c = Prompt::color(nullptr, Qt::white);
    if (c.isValid()) setGridColor(c);
}

void WinOptions::slotScaleMove(int value) { txtScale->setText(QString::number(value)); }

// The scale is limited to 1 to 2000, so "5000" becomes 2000 and an empty field becomes 1.
void WinOptions::slotScaleEdit() { slScale->setValue(std::clamp(leadingInt(txtScale->text()), 1, 2000)); }

void WinOptions::slotSmoothingMove(int) {}

void WinOptions::slotSmoothingEdit() {}

// Static and given its ports, so it can be called without a dialog. When there is no 3D camera it
// returns before any setting is touched.
bool WinOptions::storeStartView3D(OptionsPorts& ports) {
    P3D eye, poi, up;
    if (!ports.camera3D(eye, poi, up)) return false;
    ConfigManager& c = *ConfigManager::instance();
    c.setStartEye(eye);
    c.setStartPoi(poi);
    c.setStartUp(up);
    if (const Product* p = Product::current()) c.setStartData(p->getCurrentDataSet3D());
    c.setChanged(true);
    return true;
}

bool WinOptions::storeStartView2D(OptionsPorts& ports) {
    P3D pos;
    if (!ports.cameraPosition2D(pos)) return false;
    ConfigManager& c = *ConfigManager::instance();
    const Product* p = Product::current();
    CoordManager* coords = CoordManager::instance();
    // Only one of the two start positions is written per call; the other keeps its earlier value.
    // The height pos.z goes into the geographic form unchanged.
    if (p && p->hasGeoBookmarks()) {
        const P2D geo = coords->convert2DToGeo(pos.x, pos.y, true);
        c.setStartView2DGeo(P3D(geo.x, geo.y, pos.z));
    } else {
        c.setStartView2D(coords->addOrigin3D(pos));
    }
    if (p) c.setStartData2D(p->getCurrentDataSet2D());
    c.setChanged(true);
    return true;
}

// Runs the full OK path after taking the camera, so the click also stores all other edits, saves
// and closes the dialog. Without a 3D view the old start view stays and the rest still happens.
void WinOptions::slotNewStartPos() {
    storeStartView3D(*ports_);
    slotApply();
}

void WinOptions::slotNewStartPos2D() {
    storeStartView2D(*ports_);
    slotApply();
}

// An empty result means that no folder was chosen, and the field keeps its text. The setting
// itself changes only in applySettings().
void WinOptions::chooseFolder(QLineEdit* field, const QString& caption) {
    const QString folder = Prompt::current().existingDirectory(this, caption, QStringLiteral("/"));
    if (!folder.isEmpty()) field->setText(folder);
}

void WinOptions::slotChooseProjectDir() {
    chooseFolder(txtProjectDir, tr("Bitte wählen Sie ein Projektverzeichnis aus:"));
}

void WinOptions::slotChooseTourDir() {}

void WinOptions::slotChooseImportDir() {
    chooseFolder(txtImportDir, tr("Bitte wählen Sie ein Importverzeichnis aus:"));
}

void WinOptions::slotChooseExportDir() {
    chooseFolder(txtExportDir, tr("Bitte wählen Sie ein Exportverzeichnis aus:"));
}

void WinOptions::slotLanguageSelection(int index) {
    // LANGUAGE changes without marking the settings changed.
    ConfigManager& c = settings();
    const bool wasChanged = c.isChanged();
    c.setLanguageIndex(index);
    c.setChanged(wasChanged);
}

void WinOptions::slotProxyTypeSelection(int index) {
    leProxyHostname->setEnabled(false);
    leProxyPort->setEnabled(false);
    // Leaving type 2 is the moment to keep what the user typed, since the fields are overwritten
    // below. Going from 2 to 1 saves host and port and shows the system's proxy; going back to 2
    // puts the saved values in again. Choosing 2 while it is already selected skips this step, so
    // edits not yet stored are replaced by the remembered values.
    if (index != m_proxyType && m_proxyType == 2) {
        m_customProxyHost = leProxyHostname->text();
        m_customProxyPort = leadingInt(leProxyPort->text());
    }
    m_proxyType = index;
    QString host;
    int port = 0;
    if (index == 1) {
        systemHttpProxy(host, port);
    } else if (index == 2) {
        leProxyHostname->setEnabled(true);
        leProxyPort->setEnabled(true);
        host = m_customProxyHost;
        port = m_customProxyPort;
    }
    leProxyHostname->setText(host);
    // Port 0 stands for no port and is shown as an empty field, which leadingInt() reads back as
    // 0.
    leProxyPort->setText(port != 0 ? QString::number(port) : QString());
}

void WinOptions::slotAutoSaveChanged(int) { cbAutoSaveView->setEnabled(cbAutoSave->isChecked()); }

void WinOptions::slotTutAutoStart(int) {}

void WinOptions::slotPhotolayerCacheSizeChanged() {
    bool ok = false;
    const int size = lineEditPhotolayerCacheSize->text().toInt(&ok, 10);
    if (ok)
        settings().setPhotoLayerCacheSize(size);
    else
        lineEditPhotolayerCacheSize->setText(QString::number(settings().getPhotoLayerCacheSize()));
}

void WinOptions::slotPhotolayerCacheDir() {
    settings().setPhotoLayerCacheDir(lineEditPhotolayerCacheDir->text());
}

void WinOptions::slotDeletePhotolayerCache() { ports_->clearPhotoCache(); }

void WinOptions::slotResetPhotolayerCacheDir() {
    settings().setPhotoLayerCacheDir(defaultPhotoCacheDir());
    lineEditPhotolayerCacheDir->setText(settings().getPhotoLayerCacheDir());
}

void WinOptions::slotChangeCloudLoginData() {
    ports_->switchOffCloudConnection();
    ConfigManager& c = settings();
    // Copies are taken before the login dialog runs, so that the stored login can be put back if
    // the user rejects it.
    const QString email = c.getCloudEmail();
    const QString password = c.getCloudPassword();
    // The do-nothing ports return 0, which equals QDialog::Rejected, so without a main window the
    // old login is simply written back.
    if (ports_->execCloudLogin() == QDialog::Rejected) {
        c.setCloudEmail(email);
        c.setCloudPassword(password);
    }
}

void WinOptions::slotRemoveCloudLoginData() {
    ConfigManager& c = settings();
    // Emptied before the calls through ports_, so anything those read from the settings is already
    // blank.
    c.setCloudEmail(QString());
    c.setCloudPassword(QString());
    ports_->reloadCloudLogin();
    ports_->clearCloudConnectionLogin();
    ports_->switchOffCloudConnection();
}

// applySettings() leaves this box out, so the value is stored here and marked changed for the next
// save.
void WinOptions::slotCloudAutoLogin(bool on) {
    settings().setCloudAutoLogin(on);
    settings().setChanged(true);
}

void WinOptions::slotSwitchProduct() {
    const Product* product = Product::current();
    const bool mode3D = product && product->isMode3D();
    show3DControls(mode3D);
    // indexOf() gives -1 while the page is taken out. The test keeps the page from being inserted
    // twice and from being removed when it is not there.
    const int at = tabOptions->indexOf(tab3DView);
    if (mode3D) {
        if (at < 0) tabOptions->insertTab(1, tab3DView, tr("3D-Ansicht"));
    } else if (at >= 0) {
        tabOptions->removeTab(at);
    }
    cbElevation->setVisible(product && product->showsHeightIn2D());
}

void WinOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each opening starts from the stored settings, which drops edits left in the controls by a
    // cancelled session.
    loadSettings();
}
