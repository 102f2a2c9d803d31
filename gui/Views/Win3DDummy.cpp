/*
 * Turns the show and hide events of the page into visibilityChanged and connects its two buttons,
 * so hiding it from code is reported as well as a click.
 */
#include "gui/Views/Win3DDummy.h"

#include "UtilsLib/LocalSettings.h"
#include "app/ShellOpen.h"

Win3DDummy::Win3DDummy(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);
    connect(pushButtonClose, &QPushButton::clicked, this, &Win3DDummy::slotClose);
    connect(pushButtonLumicarta, &QPushButton::clicked, this, &Win3DDummy::slotLC);
}

QString Win3DDummy::homePage() {
    return LocalSettings::value(QStringLiteral("Web/MakerServer"), QStringLiteral("https://www.lumicarta.de"))
        .toString();
}

void Win3DDummy::slotClose() {
    // On a visible page hide() runs hideEvent before it returns, so the emit below is the second
    // false; on a page already hidden it is the only one.
    hide();
    emit visibilityChanged(false);
}

void Win3DDummy::slotLC() { shellOpen(homePage()); }

void Win3DDummy::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    emit visibilityChanged(true);
}

void Win3DDummy::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    emit visibilityChanged(false);
}
