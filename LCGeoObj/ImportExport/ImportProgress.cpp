/*
 * Decides where import progress goes: create asks an installed factory first, then uses a modal
 * dialog, and otherwise hands back an object that ignores values and never cancels.
 */
#include "LCGeoObj/ImportExport/ImportProgress.h"

#include <QApplication>
#include <QProgressDialog>

namespace {

ImportProgress::Factory& factory() {
    static ImportProgress::Factory f;
    return f;
}

class DialogProgress : public ImportProgress {
public:
    DialogProgress(const QString& label, const QString& cancelText, int maximum)
        : dialog_(label, cancelText, 0, maximum) {
        dialog_.setWindowModality(Qt::ApplicationModal);
        // An import expected to finish within half a second shows no dialog.
        dialog_.setMinimumDuration(500);
    }
    void setValue(int value) override { dialog_.setValue(value); }
    bool wasCanceled() override { return dialog_.wasCanceled(); }

private:
    QProgressDialog dialog_;
};

class SilentProgress : public ImportProgress {
public:
    void setValue(int) override {}
    bool wasCanceled() override { return false; }
};

}  // namespace

ImportProgress::~ImportProgress() = default;

void ImportProgress::setFactory(Factory f) { factory() = std::move(f); }

std::unique_ptr<ImportProgress> ImportProgress::create(const QString& label, const QString& cancelText,
                                                       int maximum) {
    if (factory()) return factory()(label, cancelText, maximum);
    // Widgets need a QApplication; a plain QCoreApplication would pass a mere null check, hence
    // the cast.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::make_unique<DialogProgress>(label, cancelText, maximum);
    return std::make_unique<SilentProgress>();
}
