/*
 * Collects the settings of a slide show and runs it through the shared Diashow engine. The slider
 * and the text field of a setting update each other through their slots; the exchange ends once a
 * value or text comes back unchanged, because Qt then emits no change signal. line_ is a borrowed
 * pointer, so refreshing checks it against the project's lines and a deletion replaces it.
 * Starting connects the engine to the views and changes the 2D window, and the engine's stop
 * signal undoes this.
 */
#include "gui/Photos/WinDiashow.h"

#include <QKeyEvent>
#include <QLocale>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Views/Win2D.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Views/Viewer2D.h"
#include "photos/Diashow.h"

namespace {

// Type 1 is the condition under which the functions below cast an object to Path without a further
// check; null counts as no line.
bool isLine(const LCGeoObject* o) { return o && o->geoObjectType() == 1; }

// The picture points linked to the line, in its point order; points whose
// object is gone or is no picture are left out.
QList<POI*> picturePoints(Path* line) {
    QList<POI*> points;
    if (!line) return points;
    const int n = line->collectLinkedPoints();
    for (int i = 0; i < n; ++i) {
        // A failed lookup and an object of another class both end as null in the cast, so one test
        // covers them.
        auto* poi = dynamic_cast<POI*>(GeoObjectManager::instance()->findObjectById(line->linkIdAt(i)));
        if (poi && poi->drawType2D() == 0) points.append(poi);
    }
    return points;
}

// Whole numbers typed by the user; 0 when the text is none.
int textToInt(const QString& text) {
    bool ok = false;
    // The user's number format is tried first, then the plain C format.
    int v = QLocale().toInt(text.trimmed(), &ok);
    if (!ok) v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Under a German locale the first try accepts "2,5", while the C locale accepts "2.5". Text that
// neither can read gives 0.
float textToFloat(const QString& text) {
    bool ok = false;
    float v = QLocale().toFloat(text.trimmed(), &ok);
    if (!ok) v = QLocale::c().toFloat(text.trimmed(), &ok);
    return ok ? v : 0.0f;
}

}  // namespace

WinDiashow::WinDiashow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setupUi(this);
    connect(comboPath, qOverload<int>(&QComboBox::activated), this, &WinDiashow::slotPathChanged);
    connect(buttonStart, &QPushButton::clicked, this, &WinDiashow::slotStartDiaShow);
    connect(sliderStart, &QSlider::valueChanged, this, &WinDiashow::slotStartSliderDiaShow);
    connect(sliderSpeed, &QSlider::valueChanged, this, &WinDiashow::slotSpeedSliderDiaShow);
    connect(editStart, &QLineEdit::textChanged, this, &WinDiashow::slotStartTextDiaShow);
    connect(lineEditSpeed, &QLineEdit::textChanged, this, &WinDiashow::slotSpeedTextDiaShow);
    line_ = nullptr;
    secondsPerPicture_ = 1.0f;
    // The signals are already connected, so the start texts set here also reach the text slots and
    // through them the sliders.
    slotSpeedSliderDiaShow(0);
    slotStartSliderDiaShow(1);
    refreshLines(true);
}

void WinDiashow::showAtParent() {
    if (QWidget* p = parentWidget()) move(p->pos() + QPoint(10, 9));
    // Must run before the count is tested, as it fills the combo box.
    refreshLines(true);
    // A project without lines leaves the dialog hidden (and the ribbon's
    // button unchecked by sigClosed).
    if (comboPath->count() > 0) show();
}

Path* WinDiashow::lineNamed(const QString& name, const Path* except) {
    Path* found = nullptr;
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
        if (isLine(o) && o != except && o->name() == name) found = static_cast<Path*>(o);
    return found;
}

// Rebuilds the combo box and settles line_ again. With selectSelected a single selected line is
// preferred, otherwise the first entry; without it the entry shown before is restored by name if
// it still exists.
void WinDiashow::refreshLines(bool selectSelected) {
    const bool showedEntry = comboPath->currentIndex() >= 0;
    // Read before clear(), which empties the current text.
    QString keptName = showedEntry ? comboPath->currentText() : QString();
    comboPath->clear();

    const QList<LCGeoObject*> objects = GeoObjectManager::instance()->allObjects();
    QList<Path*> lines;
    for (LCGeoObject* o : objects)
        if (isLine(o)) lines.append(static_cast<Path*>(o));
    if (lines.isEmpty()) {
        closeDialog();
        updatePictureCount();
        return;
    }
    for (Path* l : lines) comboPath->addItem(l->name());
    comboPath->setCurrentIndex(0);
    if (selectSelected) {
        const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
        if (selected.size() == 1 && isLine(selected.front())) {
            const int at =
                comboPath->findText(selected.front()->name(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (at >= 0) comboPath->setCurrentIndex(at);
        }
        keptName = comboPath->currentText();
    }
    if (showedEntry || (selectSelected && !keptName.isEmpty())) {
        if (Path* named = lineNamed(keptName)) {
            // QComboBox emits activated only for choices by the user, so setting the index here
            // does not run slotPathChanged and line_ has to be set by hand.
            line_ = named;
            comboPath->setCurrentIndex(
                comboPath->findText(keptName, Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
    }
    // A line that is no longer in the project is never kept: the entry shown
    // decides then.
    if (line_ && !lines.contains(line_)) line_ = lineNamed(comboPath->currentText());
    updatePictureCount();
}

void WinDiashow::updatePictureCount() {
    const int n = int(picturePoints(line_).size());
    // Lowering the maximum can pull the slider down, and its signal then corrects the text: start
    // picture 8 becomes 5 on a line with 5 points. With fewer than two points the maximum stays
    // and the controls are locked instead.
    if (n > 1) sliderStart->setMaximum(n);
    // The text holds %i, which QString::arg does not know, so the number is put in by replacing.
    labelNum->setText(
        tr("Die Linie ist mit %i Bildpunkten verknüpft.").replace(QLatin1String("%i"), QString::number(n)));
    buttonStart->setEnabled(n > 0);
    sliderStart->setEnabled(n > 1);
    editStart->setEnabled(n > 1);
}

void WinDiashow::slotPathListChanged() { refreshLines(false); }

void WinDiashow::slotPathChanged(int index) {
    if (Path* named = lineNamed(comboPath->itemText(index))) line_ = named;
    updatePictureCount();
}

void WinDiashow::slotPathDeleted(Path* path) {
    if (!path) return;
    const int at = comboPath->findText(path->name(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0) return;
    comboPath->removeItem(at);
    if (comboPath->count() == 0) {
        line_ = nullptr;
        closeDialog();
        return;
    }
    // The deleted line must not stay chosen: the line of the entry now shown
    // takes its place (the path is still in the project while it is being
    // deleted).
    if (line_ == path) {
        // Passing path as the exception keeps a line of the same name usable without finding the
        // one being deleted.
        line_ = lineNamed(comboPath->currentText(), path);
        updatePictureCount();
    }
}

void WinDiashow::slotStartSliderDiaShow(int value) { editStart->setText(QString::number(value)); }

void WinDiashow::slotSpeedSliderDiaShow(int value) {
    // Slider steps are tenths of a second above one second: 15 gives 2.5 seconds and an interval
    // of 2500.
    secondsPerPicture_ = 1.0f + float(value) * 0.1f;
    lineEditSpeed->setText(QLocale().toString(double(secondsPerPicture_), 'g', 6));
    Diashow::instance()->interval = int(secondsPerPicture_ * 1000.0f);
}

// Text that is no number asks for 0, which QSlider limits to its own range.
void WinDiashow::slotStartTextDiaShow(const QString& text) { sliderStart->setValue(textToInt(text)); }

void WinDiashow::slotSpeedTextDiaShow(const QString& text) {
    secondsPerPicture_ = textToFloat(text);
    // The reverse of the slider formula: 2.5 seconds give 15. The conversion cuts off finer
    // digits, so 2.55 also gives 15.
    sliderSpeed->setValue(int((secondsPerPicture_ - 1.0f) * 10.0f));
}

// Everything that can fail is tested before the window is changed, so an early return leaves the
// view as it was. A valid view also proves that main and win2D are not null.
void WinDiashow::slotStartDiaShow() {
    if (!line_) return;
    Diashow* show = Diashow::instance();
    show->clearSlides();
    for (POI* p : picturePoints(line_)) show->addSlide(p);
    if (show->slides.empty()) return;
    MainWindowAccess* main = MainWindowAccess::current();
    Win2D* win2D = main ? main->view2D() : nullptr;
    Viewer2D* view = win2D ? win2D->view() : nullptr;
    if (!view) return;

    const int style = comboStyle->currentIndex() == 1 ? 1 : 0;
    // Bit 1 stands for the first size entry and bit 2 for repetition, so both together give 3.
    const int options = (comboSize->currentIndex() == 0 ? 1 : 0) + (checkRepeat->isChecked() ? 2 : 0);
    // The user counts pictures from 1, the engine gets an index from 0.
    const int startIndex = textToInt(editStart->text()) - 1;

    main->setFullscreen2D(true);
    const BBox2D viewRect = get2DViewRect();
    main->redraw2DOn(show, SIGNAL(sigRedraw2D()), true);
    // Unique connections keep a second start during a running show from delivering each signal
    // twice.
    connect(show, &Diashow::sigFlyTo, view, &Viewer2D::slotCameraPosition, Qt::UniqueConnection);
    connect(show, &Diashow::sigStopped, this, &WinDiashow::slotStopDiaShow, Qt::UniqueConnection);
    win2D->setOverlaysVisible(false);
    if (style == 1) {
        show->backgroundColor = RGBAColor(0.0f, 0.0f, 0.0f, 1.0f);
        show->background = true;
    } else {
        show->background = false;
    }
    show->steps = sliderTransitionSpeed->value() + 3;
    // Starts last, so that signals sent while starting already find their receivers.
    show->start(startIndex, secondsPerPicture_, style, options, viewRect, view->display);
}

// Takes back what the start set up. It does not need line_, so it also works when the dialog was
// hidden during the show and has forgotten its line.
void WinDiashow::slotStopDiaShow() {
    Diashow* show = Diashow::instance();
    MainWindowAccess* main = MainWindowAccess::current();
    Win2D* win2D = main ? main->view2D() : nullptr;
    if (win2D) win2D->setOverlaysVisible(true);
    if (main) main->redraw2DOn(show, SIGNAL(sigRedraw2D()), false);
    if (win2D && win2D->view())
        disconnect(show, &Diashow::sigFlyTo, win2D->view(), &Viewer2D::slotCameraPosition);
    disconnect(show, &Diashow::sigStopped, this, &WinDiashow::slotStopDiaShow);
    if (main) main->setFullscreen2D(false);
}

void WinDiashow::keyPressEvent(QKeyEvent* e) { e->accept(); }

void WinDiashow::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    line_ = nullptr;
    emit sigClosed();
}

void WinDiashow::closeDialog() {
    if (isVisible()) {
        hide();  // the hide event forgets the line and reports
        return;
    }
    // A hidden dialog gets no hide event from hide(), so the line is forgotten and reported here.
    line_ = nullptr;
    emit sigClosed();
}
