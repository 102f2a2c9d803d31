#pragma once
// The progress shown while a format adds many objects, with its cancel
// button. Formats ask ImportProgress::create for one; the program shows a
// modal QProgressDialog (nothing without a QApplication), tests install a
// factory of their own that records the values and cancels when told.

#include <QString>

#include <functional>
#include <memory>

class ImportProgress {
public:
    virtual ~ImportProgress();
    virtual void setValue(int value) = 0;
    virtual bool wasCanceled() = 0;

    using Factory = std::function<std::unique_ptr<ImportProgress>(const QString& label,
                                                                  const QString& cancelText, int maximum)>;
    // Replaces the factory; an empty one restores the dialog.
    static void setFactory(Factory factory);
    static std::unique_ptr<ImportProgress> create(const QString& label, const QString& cancelText,
                                                  int maximum);
};
