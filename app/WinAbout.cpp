/*
 * Builds a label inside installedProductsScrollView once, then rewrites the window title and three
 * labels from Product::current() on each updateProductInfo() call, so no product text is carried
 * over between showings. A mouse press only hides the window, and the same object is filled again
 * next time.
 */
#include "app/WinAbout.h"

#include "app/VersionControl.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

WinAbout::WinAbout(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GUI_About(parent, name, modal, flags) {
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setObjectName(QStringLiteral("installedProductScrollViewLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    installedProducts_ = new QLabel(content);
    installedProducts_->setObjectName(QStringLiteral("InstalledProductsLabel"));
    installedProducts_->setMargin(3);
    installedProducts_->setAlignment(Qt::AlignTop);
    installedProducts_->setWordWrap(true);
    layout->addWidget(installedProducts_);
    installedProductsScrollView->setWidget(content);
    installedProductsScrollView->setWidgetResizable(true);
    installedProductsScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    installedProductsScrollView->setFrameShape(QFrame::NoFrame);
    installedProductsScrollView->setFrameShadow(QFrame::Plain);
    hide();
}

void WinAbout::updateProductInfo() {
    const Product* product = Product::current();
    // The cast gives null both when there is no product and when the current one does not derive
    // from VersionControl. In the second case the about text is empty while the other labels are
    // still filled.
    const auto* versions = dynamic_cast<const VersionControl*>(product);
    const QString name =
        product && product->getProdName() ? QString::fromLocal8Bit(product->getProdName()) : QString();
    setWindowTitle(tr("Über %1").arg(name));
    lumicartaLabel->setText(versions ? versions->getAboutText() : QString());
    dataLabel->setText(product ? product->getDatenText() : QString());
    installedProducts_->setText(product ? product->getInstalledRegionsText() : QString());
    show();
}

void WinAbout::mousePressEvent(QMouseEvent*) { hide(); }
