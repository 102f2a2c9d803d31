/*
 * Connects signal to signal before start(), since start() already runs the first poll.
 */
#include "app/startup/LCApplication.h"

LCApplication::LCApplication(int& argc, char** argv) : QApplication(argc, argv) {
    connect(&media_, &MediumEvents::sigMediumRemoved, this, &LCApplication::sigMediumRemoved);
    connect(&media_, &MediumEvents::sigMediumInserted, this, &LCApplication::sigMediumInserted);
    media_.start();
}
