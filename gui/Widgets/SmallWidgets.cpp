/*
 * Adds a little state or a signal to standard Qt widgets. The colour field paints itself from its
 * stored colour and its undefined flag, and both a colour set by code and one picked by the user
 * end in sigColorChanged. The legend window loads a picture and lends it to its scroll view, which
 * stores the bare pointer, so the window has to keep the pixmap alive. The combo box and the dock
 * widget emit first and then let Qt act.
 */
#include "gui/Widgets/SmallWidgets.h"

#include "app/Prompt.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

QColorPickFrame::QColorPickFrame(QWidget* parent, const char* name, Qt::WindowFlags f) : QFrame(parent, f) {
    if (name) setObjectName(QString::fromLatin1(name));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setBackground(QColor(170, 170, 255));
}

void QColorPickFrame::setBackground(const QColor& c) {
    QPalette pal = palette();
    // mousePressEvent compares a new choice with this palette entry, so it has to follow current_.
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
}

// Emits even when the colour is the same, so a slot of sigColorChanged that calls this
// unconditionally would recurse. changed_ is left alone because it records the user's choices.
void QColorPickFrame::setColor(const QColor& c) {
    previous_ = current_;
    current_ = c;
    setBackground(c);
    undefined_ = false;
    update();
    emit sigColorChanged();
}

// current_ is kept, so the chooser still starts from the last colour; no signal is sent.
void QColorPickFrame::setUndefined() {
    changed_ = false;
    undefined_ = true;
    update();
}

void QColorPickFrame::mousePressEvent(QMouseEvent*) {
    const QColor chosen = Prompt::color(this, current_);
    if (!chosen.isValid()) return;
    // While undefined, picking even the old colour counts as a change, since it gives all the
    // objects one colour.
    if (!undefined_ && chosen == palette().color(QPalette::Window)) return;
    changed_ = true;
    undefined_ = false;
    previous_ = current_;
    current_ = chosen;
    setBackground(chosen);
    update();
    emit sigColorChanged();
}

void QColorPickFrame::paintEvent(QPaintEvent*) {
    // Last pixel column and row: a frame 20 wide has w = 19.
    const int w = width() - 1;
    const int h = height() - 1;
    QPainter p(this);
    p.fillRect(rect(), undefined_ ? QColor(180, 180, 180) : current_);
    if (undefined_)
        p.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, h - 1)),
                   QBrush(QColor(120, 120, 120), Qt::DiagCrossPattern));
    p.setPen(Qt::black);
    p.drawLine(0, h, 0, 0);
    p.drawLine(w, 0, 0, 0);
    // White comes after black, so the two corners shared by both line pairs end up white.
    p.setPen(Qt::white);
    p.drawLine(0, h, w, h);
    p.drawLine(w, 0, w, h);
}

LCComboBox::LCComboBox(QWidget* parent, const char* name) : QComboBox(parent) {
    if (name) setObjectName(QString::fromLatin1(name));
}

void LCComboBox::showPopup() {
    // Emitted first so that a directly connected slot can still fill the list before it opens.
    emit sigPopup();
    QComboBox::showPopup();
}

LQScrollView::LQScrollView(QWidget* parent, const char* name) : QScrollArea(parent), content_(new QLabel) {
    if (name) setObjectName(QString::fromLatin1(name));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    content_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the label and, not being set to resize its widget, leaves
    // the label's size to setPixmap.
    setWidget(content_);
}

void LQScrollView::setPixmap(QPixmap* pixmap) {
    pixmap_ = pixmap;
    if (pixmap_) {
        content_->setPixmap(*pixmap_);
        content_->resize(pixmap_->size());
    } else {
        content_->clear();
        content_->resize(0, 0);
    }
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

WLegend::WLegend(QWidget* parent, const char* title, const QString& fileName)
    : EnhWidget(parent, nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      fileName_(fileName),
      view_(new LQScrollView(this, "legendView")) {
    setWindowTitle(title ? QString::fromUtf8(title) : QString());
    view_->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    resize(770, 500);
    hide();
}

WLegend::~WLegend() { delete picture_; }

bool WLegend::showLegend() {
    const QImage image(fileName_);
    // Leaving here keeps the earlier picture, and the window's state, as they were.
    if (image.isNull()) return false;
    auto* picture = new QPixmap(QPixmap::fromImage(image));
    // The view gets the new picture before the old one is deleted, so its pointer never dangles in
    // between.
    view_->setPixmap(picture);
    delete picture_;
    picture_ = picture;
    setMaximumSize(picture_->width() + 20, picture_->height());
    show();
    return true;
}

void LCDockWidget::closeEvent(QCloseEvent* event) {
    // Sent while the dock is still there; a plain hide() does not come through here.
    emit sigClose(false);
    QDockWidget::closeEvent(event);
}

void LCDockWidget::showEvent(QShowEvent* event) {
    // Comes with each show event, so true can arrive twice without a sigClose between, as after
    // hide() and show().
    emit sigShow(true);
    QDockWidget::showEvent(event);
}
