#include "gui/Views/LoadingLabels.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>

#include "terrain/lod/QuadTreeMediator.h"

void LoadingLabels::update(QStatusBar* bar, bool control, bool loading, const QuadTreeMediator* terrain) {
    if (control && !loading_) {
        // Both start blank, as their shown flags say.
        loading_ = new QLabel(QStringLiteral(" "), bar->window());
        loading_->setObjectName(QStringLiteral("DataLoading"));
        loading_->setMinimumSize(70, 15);
        missing_ = new QLabel(QStringLiteral(" "), bar->window());
        missing_->setObjectName(QStringLiteral("MissingData"));
        missing_->setMinimumSize(100, 15);
        for (QLabel* l : {loading_, missing_}) {
            l->setAlignment(Qt::AlignCenter);
            bar->addPermanentWidget(l, 0);
        }
        loadingShown_ = missingShown_ = false;
    }
    if (!loading_) return;
    if (!control) {
        loading_->setText(QStringLiteral(" "));
        missing_->setText(QStringLiteral(" "));
        return;
    }
    if (loading != loadingShown_) {
        loading_->setText(loading ? QCoreApplication::translate(context_, "Lade Daten")
                                  : QStringLiteral(" "));
        loadingShown_ = loading;
    }
    if (terrain) {
        const bool missing = !terrain->isDetailComplete();
        if (missing != missingShown_) {
            missing_->setText(missing ? QCoreApplication::translate(context_, "Detaildaten fehlen")
                                      : QStringLiteral(" "));
            missingShown_ = missing;
        }
    }
}
