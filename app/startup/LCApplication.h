#pragma once
// The program's application object: a QApplication that reports media
// inserted into and removed from the drives of data discs (see
// MediumEvents). The main window connects the two signals to its slots.

#include "app/startup/MediumEvents.h"

#include <QApplication>

class LCApplication : public QApplication {
    Q_OBJECT

public:
    LCApplication(int& argc, char** argv);

    MediumEvents& media() { return media_; }

signals:
    void sigMediumRemoved(int drive);
    void sigMediumInserted(int drive);

private:
    MediumEvents media_;
};
