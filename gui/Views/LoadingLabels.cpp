/*
 * Both update overloads turn their terrain information into one number for show(): 1 for missing
 * detail, 0 for complete, -1 for unknown. show() makes the labels on the first call with control
 * set and afterwards compares the new state with the shown flags, so that repeated calls with the
 * same state do not touch the widgets.
 */
#include "gui/Views/LoadingLabels.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

#include "terrain/lod/QuadTreeMediator.h"

void LoadingLabels::update(QStatusBar* bar, bool control, bool loading, const QuadTreeMediator* terrain) {
    show(bar, control, loading, terrain ? (terrain->isDetailComplete() ? 0 : 1) : -1);
}

void LoadingLabels::update(QStatusBar* bar, bool control, bool loading, bool missing) {
    show(bar, control, loading, missing ? 1 : 0);
}

void LoadingLabels::show(QStatusBar* bar, bool control, bool loading, int missingNow) {
    // The status bar is used in this block alone; later calls work on the labels it already holds.
    if (control && !loading_) {
        // Both start blank, as their shown flags say.
        loading_ = new QLabel(QStringLiteral(" "), bar->window());
        loading_->setObjectName(QStringLiteral("DataLoading"));
        loading_->setMinimumSize(70, 15);
        missing_ = new QLabel(QStringLiteral(" "), bar->window());
        missing_->setObjectName(QStringLiteral("MissingData"));
        missing_->setMinimumSize(100, 15);
        // Never narrower than their texts: a narrow status bar cuts its
        // message short, not these.
        const QString texts[] = {QCoreApplication::translate(context_, "Lade Daten"),
                                 QCoreApplication::translate(context_, "Detaildaten fehlen")};
        QLabel* const labels[] = {loading_, missing_};
        for (int i = 0; i < 2; ++i) {
            QLabel* l = labels[i];
            l->setAlignment(Qt::AlignCenter);
            // The wider of the minimum set above and the translated text plus 8 pixels, so a long
            // translation widens the label.
            l->setMinimumWidth(std::max(l->minimumWidth(), l->fontMetrics().horizontalAdvance(texts[i]) + 8));
            l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            bar->addPermanentWidget(l, 0);
        }
        loadingShown_ = missingShown_ = false;
    }
    // Control has not been on yet, so there is nothing to update.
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
    // -1 skips this, leaving text and flag as they were.
    if (missingNow >= 0) {
        const bool missing = missingNow == 1;
        if (missing != missingShown_) {
            missing_->setText(missing ? QCoreApplication::translate(context_, "Detaildaten fehlen")
                                      : QStringLiteral(" "));
            missingShown_ = missing;
        }
    }
}
