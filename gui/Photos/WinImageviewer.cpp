/*
 * Shows one photo of an online photo service with its details, in up to four sizes and with zoom.
 * showPhoto stores the parts of the photo's address, asks the client which sizes exist and loads
 * one through the same slots that the toolbar uses. Each of these slots ends in loadSize, which
 * downloads the picture and resets the zoom. Sizes are the bits 1, 2, 4 and 8 throughout, from
 * small to original, and currentSize_ carries the last one over to the next photo.
 */
#include "gui/Photos/WinImageviewer.h"

#include "gui/Photos/WinLocr.h"
#include "photos/Locr.h"
#include "photos/Photo.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

// Builds the window's widgets in code. They are owned through Qt parents, so nothing here needs
// deleting; the label is created without a parent and passes to the scroll area in setWidget.
void Ui_GUI_Imageviewer::setupUi(QMainWindow* window) {
    window->resize(304, 530);
    window->setWindowTitle(QObject::tr("Bildbetrachter"));
    auto action = [&](const char* name, const QString& text, const QString& tip, const char* icon) {
        auto* a = new QAction(QIcon(QString::fromUtf8(icon)), text, window);
        a->setObjectName(QLatin1String(name));
        // Without a tip of its own, an action shows its text as the tool tip.
        if (!tip.isEmpty()) a->setToolTip(tip);
        return a;
    };
    actionOriginal = action("actionOriginal", QObject::tr("Original"), QObject::tr("Original"),
                            ":/Tiravel_Icons/Tiravel_Icons/bild_ansicht_ original.png");
    actionLarge = action("actionLarge", QObject::tr("Large"), QObject::tr("Groß"),
                         ":/Tiravel_Icons/Tiravel_Icons/bild_ansicht_ gross.png");
    actionMedium = action("actionMedium", QObject::tr("Medium"), QObject::tr("Mittel"),
                          ":/Tiravel_Icons/Tiravel_Icons/bild_ansicht_ mittel.png");
    actionSmall = action("actionSmall", QObject::tr("Small"), QObject::tr("Klein"),
                         ":/Tiravel_Icons/Tiravel_Icons/bild_ansicht_klein.png");
    actionZoomIn =
        action("actionZoomIn", QObject::tr("Vergrössern"), {}, ":/Tiravel_Icons/Tiravel_Icons/lupe_in.png");
    actionZoomOut =
        action("actionZoomOut", QObject::tr("Verkleinern"), {}, ":/Tiravel_Icons/Tiravel_Icons/lupe_out.png");
    actionZoomOriginal = action("actionZoomOriginal", QObject::tr("Originalgröße"), {},
                                ":/Tiravel_Icons/Tiravel_Icons/Haus.png");
    actionLocr = action("actionLocr", QObject::tr("Locr"), QObject::tr("Locr Homepage"),
                        ":/Tiravel_Icons/Tiravel_Icons/locr.png");
    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    verticalLayout = new QVBoxLayout(centralwidget);
    splitter = new QSplitter(Qt::Vertical, centralwidget);
    splitter->setObjectName(QStringLiteral("splitter"));
    // Neither the picture nor the text can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    // Being created with the splitter as parent inserts a widget into it, so the order of creation
    // puts the picture above the text.
    scrollArea = new QScrollArea(splitter);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setAlignment(Qt::AlignCenter);
    labelPicture = new QLabel();
    labelPicture->setObjectName(QStringLiteral("labelPicture"));
    labelPicture->setAlignment(Qt::AlignCenter);
    scrollArea->setWidget(labelPicture);
    textEdit = new QTextEdit(splitter);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setReadOnly(true);
    verticalLayout->addWidget(splitter);
    window->setCentralWidget(centralwidget);
    statusbar = new QStatusBar(window);
    window->setStatusBar(statusbar);
    toolBar = new QToolBar(QStringLiteral("toolBar"), window);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    window->addToolBar(Qt::TopToolBarArea, toolBar);
    for (QAction* a : {actionOriginal, actionLarge, actionMedium, actionSmall}) toolBar->addAction(a);
    toolBar->addSeparator();
    for (QAction* a : {actionZoomIn, actionZoomOut, actionZoomOriginal}) toolBar->addAction(a);
    toolBar->addSeparator();
    toolBar->addAction(actionLocr);
}

WinImageviewer::WinImageviewer(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags) {
    setObjectName(name);
    setupUi(this);
    connect(actionSmall, &QAction::triggered, this, &WinImageviewer::slotSmallView);
    connect(actionMedium, &QAction::triggered, this, &WinImageviewer::slotMediumView);
    connect(actionLarge, &QAction::triggered, this, &WinImageviewer::slotLargeView);
    connect(actionOriginal, &QAction::triggered, this, &WinImageviewer::slotOriginalView);
    connect(actionZoomIn, &QAction::triggered, this, &WinImageviewer::slotZoomIn);
    connect(actionZoomOut, &QAction::triggered, this, &WinImageviewer::slotZoomOut);
    connect(actionZoomOriginal, &QAction::triggered, this, &WinImageviewer::slotZoomOriginal);
    connect(actionLocr, &QAction::triggered, this, &WinImageviewer::slotLocr);
    // The numbers act as proportions, which gives nearly all the height to the picture and leaves
    // the text about its minimum.
    splitter->setSizes({200, 5});
    // The zoom only resizes the label. That works because the label stretches its pixmap to its
    // own size and the scroll area, not being resizable, leaves that size alone.
    labelPicture->setScaledContents(true);
    scrollArea->setWidgetResizable(false);
    actionLocr->setVisible(false);
}

// A client set on the window takes precedence over the shared Locr instance.
PhotoClient* WinImageviewer::client() const { return client_ ? client_ : Locr::instance(); }

namespace {

// Turns the service's time text into the system's short format. Text that does not fit the pattern
// gives an empty string, and showPhoto then leaves out the line.
QString timeText(const std::string& text) {
    const QDateTime t =
        QDateTime::fromString(QString::fromUtf8(text.c_str()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? QLocale::system().toString(t, QLocale::ShortFormat) : QString();
}

// Escapes text from the service before it goes into the HTML of the details, so that a title such
// as "a<b" appears literally and is not taken for a tag.
QString html(const std::string& text) { return QString::fromUtf8(text.c_str()).toHtmlEscaped(); }

}  // namespace

// Returns false without an owner or photo, or when the client reports no size. The address parts
// are stored before any size is loaded, because loadSize builds the download address from them.
// The owner is only tested for null here and in loadSize.
bool WinImageviewer::showPhoto(const void* owner, const Photo* photo) {
    if (!owner || !photo) return false;
    owner_ = owner;
    path_ = photo->path;
    name_ = photo->name;
    server_ = photo->server;
    ext_ = photo->ext;
    available_ = client()->availableSizes(path_ + name_, ext_, server_);
    if (available_ == 0) return false;
    // The mask switches each button on its own: 5 enables small and large.
    actionSmall->setEnabled(available_ & 1);
    actionMedium->setEnabled(available_ & 2);
    actionLarge->setEnabled(available_ & 4);
    actionOriginal->setEnabled(available_ & 8);
    // Looks from the size used last towards the smaller ones: after the original (8), a photo with
    // mask 3 fails at 8 and 4 and loads medium (2). That size is then the starting point for the
    // next photo.
    for (int size = currentSize_; size >= 1; size /= 2)
        if (available_ & size) {
            showSize(size);
            break;
        }
    // Has to be reset first, since applyZoom multiplies its factor into zoom_. The factor 1 keeps
    // the scroll positions and only brings label size and buttons up to date.
    zoom_ = 1.0;
    applyZoom(1.0);

    // The title line is present even with an empty caption; the lines below appear only when they
    // have content.
    QString lines = tr("Bildtitel: %1").arg(html(photo->caption)) + QStringLiteral("<br/>");
    if (!photo->locationName.empty())
        lines += tr("Ortsname: %1").arg(html(photo->locationName)) + QStringLiteral("<br/>");
    const QString created = timeText(photo->created);
    if (!created.isEmpty())
        lines += tr("Erstellt am: %1").arg(created.toHtmlEscaped()) + QStringLiteral("<br/>");
    const QString submitted = timeText(photo->submitted);
    if (!submitted.isEmpty())
        lines += tr("Hochgeladen am: %1").arg(submitted.toHtmlEscaped()) + QStringLiteral("<br/>");
    if (!photo->userName.empty())
        lines += tr("Hochgeladen von: %1").arg(html(photo->userName)) + QStringLiteral("<br/><br/>");
    if (!photo->description.empty())
        lines += tr("Bildbeschreibung: %1").arg(html(photo->description)) + QStringLiteral("<br/>");
    textEdit->setHtml(
        QStringLiteral(
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
            "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n<html><head><meta name=\"qrichtext\" "
            "content=\"1\" /><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" "
            "/><style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head><body "
            "style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; font-weight:400; "
            "font-style:normal;\">\n<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
            "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">") +
        lines + QStringLiteral("</p></body></html>"));
    photoUrl_ = QString::fromUtf8(photo->photoUrl.c_str());
    // Only photos of source 1 offer the button that opens photoUrl_.
    actionLocr->setVisible(photo->source == 1);
    return true;
}

// Goes through the toolbar's slots, so that a size chosen by the program loads exactly as one
// chosen by the user. Other numbers do nothing.
void WinImageviewer::showSize(int size) {
    switch (size) {
        case 1:
            slotSmallView();
            break;
        case 2:
            slotMediumView();
            break;
        case 4:
            slotLargeView();
            break;
        case 8:
            slotOriginalView();
            break;
        default:
            break;
    }
}

// The suffix ends in the dot before the extension, so name "bild", suffix "_M." and extension
// "jpg" give "bild_M.jpg". An empty or unreadable download leaves a null image, which empties the
// label.
void WinImageviewer::loadSize(int size, const char* suffix) {
    if (owner_) {
        const QByteArray bytes =
            client()->downloadData(path_ + name_ + suffix + ext_, server_, Locr::kImageLimit);
        QImage image;
        if (!bytes.isEmpty()) image.loadFromData(bytes);
        const QPixmap pixmap = QPixmap::fromImage(image);
        labelPicture->setPixmap(pixmap);
        labelPicture->resize(pixmap.size());
        // A newly loaded picture starts at its natural size, whatever zoom the previous one had.
        slotZoomOriginal();
    }
    // Recorded even without an owner, so a size chosen before the first photo is the one showPhoto
    // tries first.
    currentSize_ = size;
}

void WinImageviewer::slotSmallView() { loadSize(1, "_S."); }
void WinImageviewer::slotMediumView() { loadSize(2, "_M."); }
void WinImageviewer::slotLargeView() { loadSize(4, "_L."); }
void WinImageviewer::slotOriginalView() { loadSize(8, "."); }

// Multiplies the zoom by the factor and derives the label size from the unscaled pixmap, so
// rounding does not add up over several steps: a width of 400 becomes 480 and then 576 with two
// steps of 1.2.
void WinImageviewer::applyZoom(double factor) {
    zoom_ *= factor;
    const QPixmap pixmap = labelPicture->pixmap();
    labelPicture->resize(int(std::lround(pixmap.width() * zoom_)), int(std::lround(pixmap.height() * zoom_)));
    // Keeps the middle of the visible part in place. With value 100, page 200 and factor 1.2 the
    // bar goes to 120 + 20 = 140, so the middle moves from 200 to 240, which is the same spot of
    // the enlarged picture.
    for (QScrollBar* bar : {scrollArea->horizontalScrollBar(), scrollArea->verticalScrollBar()})
        bar->setValue(int(factor * bar->value() + (factor - 1) * bar->pageStep() / 2));
    actionZoomIn->setEnabled(zoom_ < 3.0);
    actionZoomOut->setEnabled(zoom_ > 0.333);
}

// The limit is tested before the step, so the last step may pass it: from 1.0 the sixth step
// reaches about 2.99 and a seventh about 3.58.
void WinImageviewer::slotZoomIn() {
    if (zoom_ < 3.0) applyZoom(1.2);
}

// From 1.0 the fifth step gives about 0.328 and ends the zooming out. A step in followed by a step
// out gives 0.96, not 1; slotZoomOriginal restores the exact size.
void WinImageviewer::slotZoomOut() {
    if (zoom_ > 0.333) applyZoom(0.8);
}

// Sets the size directly and leaves the scroll bars to the scroll area, as there is no factor to
// shift them by.
void WinImageviewer::slotZoomOriginal() {
    zoom_ = 1.0;
    labelPicture->resize(labelPicture->pixmap().size());
    actionZoomIn->setEnabled(true);
    actionZoomOut->setEnabled(true);
}

void WinImageviewer::slotLocr() {
    if (!photoUrl_.isEmpty()) openPhotoServiceLink(photoUrl_);
}
