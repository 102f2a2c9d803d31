#pragma once
// Media inserted into and removed from the drives of data discs. A timer
// polls the mounted optical volumes (the installed VolumeProvider) every
// 1.5 s; each root folder keeps the drive index it got when first seen (0 for
// the first, up to 25; later roots share 26), and a change is reported as a
// medium event of that drive. A second event of the same kind for the same
// drive is not reported again.
//
// LCApplication owns one and re-emits its signals as its own.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class MediumEvents : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollMs = 1500;
    enum Kind { Removed = 1, Inserted = 2 };

    explicit MediumEvents(QObject* parent = nullptr);

    // The roots to poll; unset, the optical roots of the volume provider.
    void setRootsSource(std::function<QStringList()> source) { source_ = std::move(source); }
    void start() {
        poll();
        timer_.start(kPollMs);
    }
    void stop() { timer_.stop(); }
    // Compares the mounted roots with the last poll and reports the changes.
    void poll();
    // Reports one event unless the last one had the same kind and drive.
    void mediumEvent(Kind kind, int drive);
    // The drive index of a root folder (given on first sight).
    int driveIndex(const QString& root);

    int lastMediumEvent = -1;
    int lastMediumDrive = -1;

signals:
    void sigMediumRemoved(int drive);
    void sigMediumInserted(int drive);

private:
    std::function<QStringList()> source_;
    QTimer timer_;
    QSet<QString> mounted_;
    bool firstPoll_ = true;
    QHash<QString, int> drives_;
};
