/*
 * Runs the property page for a point's 2D sign and opens the links attached to objects. Controls
 * report changes to slots, which pass them to edits_ and announce the result, while
 * fillAppearanceTab goes the other way and shows a point's values. Opening a link is independent
 * of the page's point: a configured viewer gets the link first, otherwise the target is
 * classified, possibly confirmed by the user and given to the desktop. Both ways out can be
 * replaced by process-wide hooks.
 */
#include "gui/ObjectManager/WinAnnotationsProperties.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "LCGeoObj/POI.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/ConfigManager.h"
#include "app/ConfigValues.h"
#include "app/Prompt.h"
#include "app/ShellOpen.h"

namespace {

// The annotation is a 2D sign.
constexpr int kSign2D = PointPageEdits::k2D;

// One hook for the whole process, kept in a function-local static so that it is constructed on
// first use. While it is empty, the default way of opening applies.
WinAnnotationsProperties::LinkOpener& linkOpener() {
    static WinAnnotationsProperties::LinkOpener opener;
    return opener;
}

WinAnnotationsProperties::ViewerStarter& viewerStarter() {
    static WinAnnotationsProperties::ViewerStarter starter;
    return starter;
}

// A hook replaces the default completely, and its result is returned as it is. Of the values
// openLinkSafely can return, only 1 counts as opened.
bool openWithDesktop(const QString& target, QWidget* parent) {
    if (linkOpener()) return linkOpener()(target, parent);
    return openLinkSafely(target, false, parent) == 1;
}

// What a link names: a local file for a link beginning with "." (below the
// current folder) or "/" (absolute), else the text as it stands.
struct LinkTarget {
    QString text;       // handed to the opener
    // Empty when the target is not local; opensWithoutQuestion then judges the URL instead.
    QString localPath;  // the file, when the target is a local one
};

// The folder relative links start from: the project's folder once the
// project has a file, else the working folder.
QString linkBaseFolder() {
    const QString project = ProjectManager::instance()->fileName();
    // A project saved as /maps/tour.x gives /maps, so links keep working when the project's folder
    // is moved as a whole.
    return project.isEmpty() ? QDir::currentPath() : QFileInfo(project).absolutePath();
}

LinkTarget targetOf(const QString& link) {
    if (link.startsWith(QLatin1Char('.')) || link.startsWith(QLatin1Char('/'))) {
        // With the base folder /maps, "./pics/a.jpg" is joined to "/maps/./pics/a.jpg" and cleaned
        // to "/maps/pics/a.jpg". A link beginning with ".." also takes this branch and climbs out
        // of the base folder.
        const QString path = QDir::cleanPath(
            link.startsWith(QLatin1Char('.')) ? linkBaseFolder() + QLatin1Char('/') + link : link);
        return {QUrl::fromLocalFile(path).toString(), path};
    }
    const QUrl url(link, QUrl::TolerantMode);
    // A file URL keeps its text for the opener, but its path is filled in so that it is judged as
    // a file. Next, "C:/a.jpg" parses with the one-letter scheme "c" and therefore counts as a
    // path.
    if (url.isLocalFile()) return {link, url.toLocalFile()};
    // A text without a scheme (a drive letter is none) is a path.
    if (url.scheme().size() <= 1) return {link, link};
    // What remains has a real scheme, such as http or mailto, and no local file.
    return {link, QString()};
}

// Web pages and existing regular non-executable files open without asking.
bool opensWithoutQuestion(const LinkTarget& target) {
    // A local target is decided by the file alone; the scheme test below is for the others.
    if (!target.localPath.isEmpty()) return isSafeLocalDocument(target.localPath);
    const QUrl url(target.text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The host is required too, so "http:" alone leads to the question, as does any other scheme
    // such as ftp.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

// Affects every later openObjectLink call, whichever page it comes from. Passing an empty opener
// restores the default.
void WinAnnotationsProperties::setLinkOpener(LinkOpener opener) { linkOpener() = std::move(opener); }
void WinAnnotationsProperties::setViewerStarter(ViewerStarter starter) {
    viewerStarter() = std::move(starter);
}

WinAnnotationsProperties::WinAnnotationsProperties(QWidget* parent) : PointPropertyPage(parent, {}) {
    setupUi(this);
    // setupUi must have run, as the controls passed here are created by it.
    edits_.setLookControls({.frameColor = backColorPickFrame,
                            .textColor = textColorPickFrame,
                            .text = textLineEdit,
                            .transparency = transparencySpinBox,
                            .size2D = annotationsSize2DSlider});
    lockedLook_ = {textLineEdit, textColorPickFrame, transparencySpinBox, backColorPickFrame,
                   annotationsSize2DSlider};
    // The map shows the name beside the text.
    renameRedraws_ = true;
    connectGeneral(
        annotationsPOITab,
        {nameLineEdit, linkLineEdit, linkPushButton, lockButton, coordWidget, choosePositionButton},
        pushButton4, nullptr);
    // Two slots share one name, so qOverload has to pick: the one without an argument ends an
    // edit, the one with the text follows each change while typing.
    connect(textLineEdit, &QLineEdit::editingFinished, this,
            qOverload<>(&WinAnnotationsProperties::slotTextChanged));
    connect(textLineEdit, &QLineEdit::textChanged, this,
            qOverload<const QString&>(&WinAnnotationsProperties::slotTextChanged));
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinAnnotationsProperties::slotTransparencyChanged);
    connect(annotationsSize2DSlider, &WinSliderEx::valueChanged, this,
            &WinAnnotationsProperties::slotAnnotationsSize2DChanged);
    connect(textColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinAnnotationsProperties::slotTextColorChanged);
    connect(backColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinAnnotationsProperties::slotBackColorChanged);
    connect(bDefStandard, &QPushButton::clicked, this, &WinAnnotationsProperties::slotDefine);
}

void WinAnnotationsProperties::activateWidget() {
    annotationsPOITab->setCurrentIndex(1);
    textLineEdit->setFocus();
}

// Shows the point's values in the controls. Each getter reports through ok whether it could
// deliver a value, and ok is handed on so that the helpers can handle a missing one.
void WinAnnotationsProperties::fillAppearanceTab(const POI& poi) {
    followLock(poi);
    bool ok = false;
    const QString text = poi.text(kSign2D, &ok);
    if (ok) textLineEdit->setText(text);
    PointPageEdits::showColor(textColorPickFrame, poi.textColor(kSign2D, &ok), ok);
    PointPageEdits::showColor(backColorPickFrame, poi.frameColor(kSign2D, &ok), ok);
    const double alpha = poi.backAlpha(kSign2D, &ok);
    transparencySpinBox->setValue(PointPageEdits::transparencyOf(alpha, ok));
    const double size = poi.scaleFactor(kSign2D, &ok);
    annotationsSize2DSlider->setValue(PointPageEdits::percentOf(size, ok));
}

void WinAnnotationsProperties::slotTextChanged() { announce(edits_.finishText()); }

void WinAnnotationsProperties::slotTextChanged(const QString& text) { announce(edits_.changeText(text)); }

// Every failure ends in the same warning, including a link that is empty after trimming. A user
// who answers No gets no warning.
void WinAnnotationsProperties::openObjectLink(QWidget* parent, const QString& objectLink) {
    const QString link = objectLink.trimmed();
    const QString title = tr("Verknüpfung öffnen");
    const QString failed = tr("Die Verknüpfung konnte nicht geöffnet werden!");
    if (link.isEmpty()) {
        Prompt::warning(parent, title, failed);
        return;
    }
    const QString viewer = ConfigManager::instance()->getPicViewer();
    // The viewer takes precedence for every kind of link and gets the trimmed text itself, not the
    // path worked out by targetOf.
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
        // No is the default button, and anything but an explicit Yes, such as closing the dialog,
        // leaves the link unopened.
        if (Prompt::question(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes)
            return;
    }
    if (!openWithDesktop(target.text, parent)) Prompt::warning(parent, title, failed);
}

// "-a.jpg" is passed as "./-a.jpg", which names the same file. The result tells only whether the
// viewer was started, since a detached process runs on by itself.
bool WinAnnotationsProperties::startViewer(const QString& viewer, const QString& link) {
    // An argument list, no shell: the link is one argument whatever it
    // holds; one beginning with "-" is kept from reading as an option.
    const QString argument = link.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + link : link;
    if (viewerStarter()) return viewerStarter()(viewer, {argument});
    return QProcess::startDetached(viewer, {argument});
}

void WinAnnotationsProperties::slotReturnPressed() {
    // Both values must be above 0; a field still at 0 keeps the position from being taken over.
    if (coordWidget->longitude() > 0.0 && coordWidget->latitude() > 0.0) slotCoordinatesChanged();
}

// Makes the look of the current point the default for annotations. The values are read from the
// point, not from the controls, and written out together by the final saveSettings. Without a
// point nothing changes.
void WinAnnotationsProperties::slotDefine() {
    POI* poi = edits_.point();
    if (!poi) return;
    ConfigManager* config = ConfigManager::instance();
    bool ok = false;
    config->setAnnotationsColor(ConfigValues::toQColor(poi->textColor(kSign2D, &ok)));
    config->setAnnotationsBackColor(ConfigValues::toQColor(poi->frameColor(kSign2D, &ok)));
    config->setAnnotationsAlpha(poi->backAlpha(kSign2D, &ok));
    // The setting holds twice the scale factor, so a factor of 0.5 is stored as 1.0; code that
    // reads it back has to halve it.
    config->setAnnotationsSize(2.0 * poi->scaleFactor(kSign2D, &ok));
    PointPageEdits::saveSettings();
}
