/*
 * Turns successive snapshots of the mounted root folders into insert and remove signals. poll()
 * compares the new set with the stored one, and mediumEvent() drops an event that repeats the
 * last.
 */
#include "app/startup/MediumEvents.h"

#include "app/DataDiscs.h"

MediumEvents::MediumEvents(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &MediumEvents::poll);
}

int MediumEvents::driveIndex(const QString& root) {
    auto it = drives_.constFind(root);
    if (it != drives_.constEnd()) return *it;
    // The count before the insert is the next index: the third root gets 2, the 27th and later
    // ones 26.
    const int index = std::min<int>(static_cast<int>(drives_.size()), 26);
    drives_.insert(root, index);
    return index;
}

void MediumEvents::poll() {
    const QStringList roots = source_ ? source_() : VolumeProvider::current().opticalRoots();
    const QSet<QString> now(roots.begin(), roots.end());
    if (firstPoll_) {
        // What is mounted at start is no event; it only gets its index.
        firstPoll_ = false;
        // A set has no fixed order; sorting keeps the first indices repeatable.
        QStringList sorted(now.begin(), now.end());
        sorted.sort();
        for (const QString& r : sorted) driveIndex(r);
        mounted_ = now;
        return;
    }
    QStringList gone, added;
    for (const QString& r : mounted_)
        if (!now.contains(r)) gone.append(r);
    for (const QString& r : now)
        if (!mounted_.contains(r)) added.append(r);
    gone.sort();
    added.sort();
    // Stored before the signals go out, so a slot that calls poll() again compares with the new
    // state.
    mounted_ = now;
    for (const QString& r : gone) mediumEvent(Removed, driveIndex(r));
    for (const QString& r : added) mediumEvent(Inserted, driveIndex(r));
}

void MediumEvents::mediumEvent(Kind kind, int drive) {
    if (lastMediumEvent == kind && lastMediumDrive == drive) return;
    lastMediumEvent = kind;
    lastMediumDrive = drive;
    if (kind == Inserted)
        emit sigMediumInserted(drive);
    else
        emit sigMediumRemoved(drive);
}
