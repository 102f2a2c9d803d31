#pragma once
// The reader of HAC4 training files: the raw data file ("AFRO", ".dat") the
// cycle computer's training software saves from the device's record memory.
// It turns the ring of 16-byte records into a list of trainings, each with
// its start, duration, distance, sampling interval and raw records, and
// rebuilds a training's channels sample by sample for the look-up.
//
// Three layouts exist: 1 hexadecimal text (16384 values), 2 binary with a
// hexadecimal check value (32840 words), 3 binary with a check word (words
// from the start of the file). The layout follows from the file length
// (exactly 81930 bytes: layout 1) and the fifth byte. Binary words and the
// words of a record are little-endian: record byte 2j is the low byte of the
// record's word j, also in layout 1.
//
// Everything is read in the constructor. The file is untrusted: a short file,
// a wrong tag or check value gives no trainings and no message; inconsistent
// link words and impossible dates are reported through the prompt interface.
// GUI thread only.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

using HacRecord = std::array<std::uint8_t, 16>;

struct TrainingData {
    QDateTime start;                     // the training's start (seconds 0)
    HacRecord startRecord{};             // the 16 bytes of its start record
    std::vector<HacRecord> fullRecords;  // in scan order
    HacRecord partialRecord{};           // all zero when the training has none
    int duration = 0;                    // seconds, the sum of the sample durations
    int distance = 0;                    // metres, the sum of the distance steps
    int kind = 0;                        // the file layout 1, 2 or 3
    int interval = 0;                    // sampling interval in seconds
    bool valid = false;                  // true for every training of a reader
};

// One rebuilt sample: the value of one channel, seconds and metres since the
// training's start.
struct TrainingSample {
    int value = 0;
    int time = 0;
    int distance = 0;
};

class CicloHac : public QObject {
    Q_OBJECT
public:
    // The most the reader reads of a file.
    static constexpr int kMaxFileBytes = 524288;

    explicit CicloHac(const QString& fileName);
    ~CicloHac() override;

    int trainingCount() const { return static_cast<int>(trainings_.size()); }
    // A copy of training i; a default (invalid) training for i outside the list.
    TrainingData training(int i) const;
    // The start as text in the system locale's short date and time format; a
    // null string for an invalid training.
    QString startTimeText(int i) const;
    bool hasDistance(int i) const;
    int fileFormat() const { return format_; }
    // 1, 2 or 3 for layout 1, 4 for layout 2 (0 for layout 3).
    int deviceVariant() const { return deviceVariant_; }

    // --- Look-up ------------------------------------------------------------------------
    // Channels: 0 altitude, 2 pulse, 6 the full record's byte 2 (cadence),
    // 7 the record's byte 1 (signed); any other channel is 0.
    //
    // The value of a channel at `position` (seconds, or metres by distance),
    // interpolated between the two samples around it: -1 outside the training
    // (below 0, beyond its duration or distance) or where no samples cover
    // it; 0 for an invalid training.
    int valueAt(int training, int channel, bool byDistance, int position) const;
    // The first sample's value and then the values at step, 2 step, ... as
    // long as samples cover the position. Empty for an invalid training.
    QList<int> valueSeries(int training, int channel, bool byDistance, int step) const;
    // The marks the rider set: seconds since the start.
    QList<int> markTimes(int training) const;

    // The samples of one channel of a training (empty for an invalid one):
    // the start sample, six per full record, then the partial record's.
    std::vector<TrainingSample> series(int training, int channel) const;
    // The value at `position` in a series whose last key is `total`, as
    // valueAt answers it (a bisection finds the earliest covering pair).
    static int lookUp(const std::vector<TrainingSample>& series, bool byDistance, int position, int total);

    // An altitude step (-32..31) expanded by the rule of the layout.
    static int scaleAltitudeStep(int format, int step);
    // The high byte in place plus the low byte shifted up by eight bits.
    static std::uint32_t swapWordBytes(std::uint16_t value);

private:
    bool unpackFormat1(const QByteArray& bytes, std::vector<std::uint16_t>& words) const;
    bool unpackFormat2(const QByteArray& bytes, std::vector<std::uint16_t>& words) const;
    bool unpackFormat3(const QByteArray& bytes, std::vector<std::uint16_t>& words) const;
    // The first record's word index (-1: none); sets the device variant.
    int firstRecordIndex(const std::vector<std::uint16_t>& words);
    int ringEnd() const;
    void collectTrainings(const std::vector<std::uint16_t>& words, int first);
    // Closes the open training at an end record: accepted, dropped or reported.
    void closeTraining(TrainingData& t, const HacRecord& end, int endIndex, int headerYear);
    QDateTime startOf(const HacRecord& start, int headerYear) const;

    int recordKind(const HacRecord& r) const;
    int intervalOf(const HacRecord& start) const;
    // The partial record's length in seconds and its sample count.
    int partialLength(const HacRecord& r) const;
    int altitudeStep(std::uint16_t sample) const;
    int pulseStep(std::uint16_t sample) const;
    int startPulse(const HacRecord& start) const;

    std::vector<TrainingData> trainings_;
    int deviceVariant_ = 0;
    int format_ = 0;
    int headerYear_ = 0;
};
