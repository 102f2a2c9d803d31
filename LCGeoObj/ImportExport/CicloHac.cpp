/*
 * Decodes a cycle computer's raw memory dump into a time-ordered list of trainings and answers
 * look-ups on them. The constructor picks the layout, unpacks the bytes into 16-bit words with a
 * check of their sum, finds the first record and walks the ring; any failure on that path leaves
 * the list empty. The layout and device variant set on the way steer how record bytes are read, so
 * they must be known before a record is interpreted. Look-ups don't use stored curves: they
 * rebuild a channel by adding up the small steps in the raw records kept with each training.
 */
#include "LCGeoObj/ImportExport/CicloHac.h"

#include "app/Prompt.h"
#include "geometry/core/KexError.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

enum RecordKind { kNoRecord = 0, kStartRecord, kFullRecord, kPartialRecord, kEndRecord };

// File lengths: layout 1 up to its check value, layouts 2 and 3 whole.
constexpr int kHexFileBytes = 81930;
// Layout 1 puts value k at byte 5 + 5k, four digits and one byte that is skipped. The check value
// follows the 16384 values at 5 + 5 * 16384 = 81925 and ends at byte 81928, hence 81929 bytes
// needed.
constexpr int kHexNeeded = 81929;
constexpr int kBinaryNeeded = 65690;
constexpr int kRing3Needed = 65544;
constexpr int kHexValues = 16384;
constexpr int kBinaryWords = 32840;
constexpr int kRing3Words = 32772;
constexpr int kMinimumDuration = 180;

// A hexadecimal digit; every other byte (the digit "0" included) counts 0.
int hexDigit(char c) {
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Four digits, most significant first: "1A2F" gives 0x1A2F. The caller must have checked that four
// bytes exist from `at` on; unpackWords does so through `needed` before it decodes anything.
std::uint16_t hexGroup(const QByteArray& bytes, int at) {
    int v = 0;
    for (int i = 0; i < 4; ++i) v = v * 16 + hexDigit(bytes[at + i]);
    return static_cast<std::uint16_t>(v);
}

std::uint16_t le16(const QByteArray& bytes, int at) {
    // The casts to an unsigned byte matter where char is signed: a byte of 0x80 or more would
    // otherwise sign-extend and overwrite the other half of the word.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

bool hasTag(const QByteArray& bytes) { return bytes.startsWith("AFRO"); }

// Decodes the words 0 .. count - 1 (into an array of `size` words, the rest
// zero) when the file has its tag and `needed` bytes; true when the sum of
// the words from `sumFrom` on, modulo 65536, equals the check value.
template <typename Decode, typename Check>
bool unpackWords(const QByteArray& bytes, int needed, int count, int sumFrom, Decode decode, Check check,
                 std::vector<std::uint16_t>& words, int size = 0) {
    // This test must come before the first decode(k), since the decoders index the bytes without a
    // bounds check of their own.
    if (bytes.size() < needed || !hasTag(bytes)) return false;
    words.assign(static_cast<std::size_t>(std::max(size, count)), 0);
    std::uint32_t sum = 0;
    for (int k = 0; k < count; ++k) {
        words[static_cast<std::size_t>(k)] = decode(k);
        if (k >= sumFrom) sum += words[static_cast<std::size_t>(k)];
    }
    if (check() == static_cast<std::uint16_t>(sum)) return true;
    // A failed check hands back no words, so that a caller can't go on with partly wrong data.
    words.clear();
    return false;
}

int bcd2(std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

int bcd4(std::uint16_t w) {
    return ((w >> 12) & 0x0F) * 1000 + ((w >> 8) & 0x0F) * 100 + ((w >> 4) & 0x0F) * 10 + (w & 0x0F);
}

// Puts a word together from two record bytes, undoing the split in collectTrainings. Byte offset
// 2j gives word j of the record.
std::uint16_t recordWord(const HacRecord& r, int byte) {
    return static_cast<std::uint16_t>(r[static_cast<std::size_t>(byte)] |
                                      (r[static_cast<std::size_t>(byte + 1)] << 8));
}

// Samples k = 0 to 5 fill bytes 4 to 15. In a sample word the low 6 bits are distance in tens of
// metres, the next 6 a signed altitude step and the top 4 a signed pulse step. 0x1F85, for
// example, holds 5 (50 m), 62 (read as -2) and 1.
int sampleOf(const HacRecord& r, int k) { return recordWord(r, 4 + 2 * k); }

// The partial record's samples: count and the duration of sample k.
int partialSamples(int length, int interval) {
    if (length <= 0 || interval <= 0) return 0;
    return std::min(6, (length + interval - 1) / interval);
}

int partialSampleSeconds(int k, int n, int length, int interval) {
    return k < n - 1 ? interval : length % interval;
}

QString title() { return QStringLiteral("Ciclo Hac"); }

}  // namespace

CicloHac::CicloHac(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        KexError(4, "CicloHac::CicloHac(QStr fileName)", "File %s not found.\n",
                 QFile::encodeName(fileName).constData());
        return;
    }
    const QByteArray bytes = file.read(kMaxFileBytes);
    file.close();

    // The exact length is tested first, so a file of this size is layout 1 whatever its fifth byte
    // says.
    if (bytes.size() == kHexFileBytes) {
        format_ = 1;
    } else if (bytes.size() > 4) {
        const auto fifth = static_cast<std::uint8_t>(bytes[4]);
        // These are the byte values 0 and 1, not the digits. Such a file leaves format_ at 0,
        // while a file that fails later, in unpacking, keeps the layout number it was given here.
        if (fifth == 0 || fifth == 1) return;
        format_ = fifth == 3 ? 3 : fifth == 2 ? 2 : 1;
    } else {
        return;
    }

    std::vector<std::uint16_t> words;
    const bool unpacked = format_ == 1   ? unpackFormat1(bytes, words)
                          : format_ == 2 ? unpackFormat2(bytes, words)
                                         : unpackFormat3(bytes, words);
    if (!unpacked) return;
    // The year stands as four decimal digits in one word: 0x2007 is read as 2007. Layout 3 takes
    // no year from its header; startOf supplies one.
    if (format_ == 1) headerYear_ = bcd4(words[142]);
    if (format_ == 2) headerYear_ = bcd4(words[130]);
    const int first = firstRecordIndex(words);
    if (first < 0) return;
    collectTrainings(words, first);
    // Trainings without a valid start come first, the others follow by start time. Ties keep their
    // scan order because the sort is stable. The indexes the public methods take refer to this
    // sorted order.
    std::stable_sort(trainings_.begin(), trainings_.end(), [](const TrainingData& a, const TrainingData& b) {
        if (a.start.isValid() != b.start.isValid()) return !a.start.isValid();
        return a.start.isValid() && a.start < b.start;
    });
}

CicloHac::~CicloHac() = default;

bool CicloHac::unpackFormat1(const QByteArray& bytes, std::vector<std::uint16_t>& words) const {
    return unpackWords(
        bytes, kHexNeeded, kHexValues, 0, [&](int k) { return hexGroup(bytes, 5 + 5 * k); },
        [&] { return hexGroup(bytes, 5 + 5 * kHexValues); }, words);
}

bool CicloHac::unpackFormat2(const QByteArray& bytes, std::vector<std::uint16_t>& words) const {
    return unpackWords(
        bytes, kBinaryNeeded, kBinaryWords, 0, [&](int k) { return le16(bytes, 6 + 2 * k); },
        [&] { return hexGroup(bytes, 6 + 2 * kBinaryWords); }, words);
}

bool CicloHac::unpackFormat3(const QByteArray& bytes, std::vector<std::uint16_t>& words) const {
    // Words 0-2 are the header, the last word the check word.
    return unpackWords(
        bytes, kRing3Needed, kRing3Words - 1, 3, [&](int k) { return le16(bytes, 2 * k); },
        [&] { return le16(bytes, 2 * (kRing3Words - 1)); }, words, kRing3Words);
}

// Must run before collectTrainings, because partialLength depends on the variant set here. In
// layout 1 the variant also moves the first record: 144 for variant 2, 152 for the other two.
int CicloHac::firstRecordIndex(const std::vector<std::uint16_t>& words) {
    if (format_ == 1) {
        const std::uint16_t code = words[128];
        deviceVariant_ = code == 0xB734 ? 1 : code == 0xB735 ? 3 : 2;
        return deviceVariant_ == 2 ? 144 : 152;
    }
    if (format_ == 2) {
        if (words[128] != 0xC831) return -1;
        deviceVariant_ = 4;
        return 160;
    }
    return 1027;
}

// One past the last word of the ring. The distance from the first record is a multiple of 8 words
// in each layout, for example (32771 - 1027) / 8 = 3968 records in layout 3, so the scan ends
// exactly on a record boundary.
int CicloHac::ringEnd() const { return format_ == 1 ? 16384 : format_ == 2 ? 32768 : 32771; }

int CicloHac::recordKind(const HacRecord& r) const {
    // Layout 1 keeps the kind in the high four bits, so a first byte of 0xA3 marks a start there.
    // The other layouts compare the whole byte, and 0xA3 is no record to them.
    const int code = format_ == 1 ? r[0] >> 4 : r[0];
    switch (code) {
        case 0xA:
        case 0xAA:
            return kStartRecord;
        case 0xB:
        case 0xBB:
            return kFullRecord;
        case 0xC:
        case 0xCC:
            return kPartialRecord;
        case 0xD:
        case 0xDD:
            return kEndRecord;
        default:
            return kNoRecord;
    }
}

int CicloHac::intervalOf(const HacRecord& start) const {
    static const int kIntervals[] = {2, 5, 10, 20};
    // The two low bits of the start record's byte 1 choose the interval; layout 1 has a fixed 20
    // seconds.
    return format_ == 1 ? 20 : kIntervals[start[1] & 3];
}

int CicloHac::partialLength(const HacRecord& r) const {
    // Read as signed, a byte of 128 or more becomes negative here, and partialSamples then answers
    // 0 samples. The other layouts read the length as unsigned, from byte 2 or 3 depending on the
    // variant.
    if (format_ == 3) return static_cast<std::int8_t>(r[2]);
    if (format_ == 1 && deviceVariant_ == 2) return r[2];
    return r[3];
}

int CicloHac::scaleAltitudeStep(int format, int step) {
    if (format == 1) {
        // Small steps count as they are, larger ones seven-fold, and the two ranges join without a
        // gap: 15 stays 15, 16 gives 7 * 16 - 96 = 16, 17 gives 23 and 31 gives 121. The negative
        // side mirrors this, down to -128 for -32.
        if (step > 15) return 7 * step - 96;
        if (step < -15) return 7 * step + 96;
        return step;
    }
    if (step > 16) return (step - 16) / 112 + 16;
    if (step < -16) return (step + 16) / 112 - 16;
    return step;
}

std::uint32_t CicloHac::swapWordBytes(std::uint16_t value) {
    return (value & 0xFF00u) + (static_cast<std::uint32_t>(value & 0xFFu) << 8);
}

int CicloHac::altitudeStep(std::uint16_t sample) const {
    // Six bits in two's complement: 0 to 31 stay, 32 to 63 become -32 to -1.
    int s = (sample >> 6) & 0x3F;
    if (s >= 32) s -= 64;
    return scaleAltitudeStep(format_, s);
}

int CicloHac::pulseStep(std::uint16_t sample) const {
    // Four bits in two's complement, -8 to 7. Layouts 1 and 2 count in steps of two, so 0xF means
    // -2 there and -1 in layout 3.
    int s = (sample >> 12) & 0x0F;
    if (s >= 8) s -= 16;
    return format_ == 3 ? s : 2 * s;
}

int CicloHac::startPulse(const HacRecord& start) const {
    return format_ == 3 ? start[14] : static_cast<std::int16_t>(recordWord(start, 14));
}

// Walks the ring record by record with at most one training open. A start record opens a new one
// and drops any still open, full and partial records add to it, and an end record hands it to
// closeTraining. Records met while nothing is open are skipped, as are unknown kinds. Duration and
// distance are summed here with the same sample rules that series uses, so the two must be changed
// together.
void CicloHac::collectTrainings(const std::vector<std::uint16_t>& words, int first) {
    const int end = ringEnd();
    auto recordAt = [&](int index) {
        HacRecord r{};
        for (int j = 0; j < 8; ++j) {
            const std::uint16_t w = words[static_cast<std::size_t>(index + j)];
            r[static_cast<std::size_t>(2 * j)] = static_cast<std::uint8_t>(w & 0xFF);
            r[static_cast<std::size_t>(2 * j + 1)] = static_cast<std::uint8_t>(w >> 8);
        }
        return r;
    };
    TrainingData open;
    bool isOpen = false;
    bool wrapped = false;
    for (int index = first;; index += 8) {
        if (index + 8 > end) {
            // A training open at the end of the ring goes on at its start,
            // unless a training starts there.
            if (wrapped || !isOpen || recordKind(recordAt(first)) == kStartRecord) break;
            wrapped = true;
            index = first;
        }
        const HacRecord r = recordAt(index);
        const int kind = recordKind(r);
        if (kind == kStartRecord) {
            open = TrainingData();
            open.startRecord = r;
            open.kind = format_;
            open.interval = intervalOf(r);
            isOpen = true;
            continue;
        }
        if (!isOpen) continue;
        if (kind == kFullRecord) {
            open.fullRecords.push_back(r);
            for (int k = 0; k < 6; ++k) {
                open.duration += open.interval;
                open.distance += (sampleOf(r, k) & 0x3F) * 10;
            }
        } else if (kind == kPartialRecord) {
            open.partialRecord = r;
            const int length = partialLength(r);
            const int n = partialSamples(length, open.interval);
            for (int k = 0; k < n; ++k) {
                open.duration += partialSampleSeconds(k, n, length, open.interval);
                open.distance += (sampleOf(r, k) & 0x3F) * 10;
            }
        } else if (kind == kEndRecord) {
            closeTraining(open, r, index, headerYear_);
            isOpen = false;
            // After the wrap only the training carried over the end of the ring was still wanted;
            // the records that follow were visited in the first pass.
            if (wrapped) break;
        }
    }
}

// Moves from `t` when the training is accepted, so the caller must not read it again before a new
// start record has reset it.
void CicloHac::closeTraining(TrainingData& t, const HacRecord& end, int endIndex, int headerYear) {
    // Word 1 of the start and end records is a link into the ring, compared with the word index at
    // which the end record was found. A match with either is reported and the training is left
    // out, even if it would be too short anyway.
    if (recordWord(t.startRecord, 2) == endIndex || recordWord(end, 2) == endIndex) {
        Prompt::warning(nullptr, title(),
                        tr("Fehler beim Konvertieren von TrainingData Nr. %1, Inkonsitenz in Datenstruktur")
                            .arg(trainingCount() + 1));
        return;
    }
    // Short trainings go silently, and before the date is converted, so they raise no date
    // message. At 20 seconds, one full record and 47 seconds more make 120 + 47 = 167, which is
    // too short.
    if (t.duration < kMinimumDuration) return;
    t.start = startOf(t.startRecord, headerYear);
    t.valid = true;
    trainings_.push_back(std::move(t));
}

QDateTime CicloHac::startOf(const HacRecord& start, int headerYear) const {
    const int year = format_ == 3 ? 2009 : headerYear;
    // Bytes 4 to 7 hold minute, hour, day and month as two decimal digits each: 0x25 is 25.
    int month = bcd2(start[7]);
    int day = bcd2(start[6]);
    const QTime time(bcd2(start[5]), bcd2(start[4]));
    // The device of the first layout counts 29 and 30 February in these years.
    if (format_ == 1 && month == 2 && (day == 29 || day == 30) && year >= 2003 && year <= 2009) {
        // The 29th becomes 1 March and the 30th becomes 2 March.
        month = 3;
        day -= 28;
        Prompt::information(nullptr, title(), tr("Datum des HAC4 einstellen, Datumsfehler!"));
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        Prompt::warning(
            nullptr, title(),
            tr("Fehler beim Konvertieren des Datumsformates (j=%1,m=%2,d=%3)").arg(year).arg(month).arg(day));
        // The missing date makes the whole start invalid, yet closeTraining still keeps the
        // training; the sort in the constructor puts it at the front.
        return QDateTime(QDate(), time);
    }
    return QDateTime(date, time);
}

TrainingData CicloHac::training(int i) const {
    if (i < 0 || i >= trainingCount()) return TrainingData();
    return trainings_[static_cast<std::size_t>(i)];
}

QString CicloHac::startTimeText(int i) const {
    if (i < 0 || i >= trainingCount()) return QString();
    return trainings_[static_cast<std::size_t>(i)].start.toString(
        QLocale::system().dateTimeFormat(QLocale::ShortFormat));
}

bool CicloHac::hasDistance(int i) const {
    return i >= 0 && i < trainingCount() && trainings_[static_cast<std::size_t>(i)].distance > 0;
}

// Altitude and pulse are stored as a start value plus steps, so every sample has to be walked from
// the beginning to know any of them. Each call does this afresh.
std::vector<TrainingSample> CicloHac::series(int i, int channel) const {
    std::vector<TrainingSample> out;
    if (i < 0 || i >= trainingCount()) return out;
    const TrainingData& t = trainings_[static_cast<std::size_t>(i)];
    int altitude = static_cast<std::int16_t>(recordWord(t.startRecord, 12));
    int pulse = startPulse(t.startRecord);
    out.reserve(1 + 6 * t.fullRecords.size() + 6);
    // The sample at time 0 comes from the start record, which supplies altitude and pulse only;
    // the other channels begin with 0.
    out.push_back({channel == 0 ? altitude : channel == 2 ? pulse : 0, 0, 0});
    int time = 0, distance = 0;
    auto add = [&](const HacRecord& r, int k, int seconds, bool partial) {
        const auto s = static_cast<std::uint16_t>(sampleOf(r, k));
        time += seconds;
        distance += (s & 0x3F) * 10;
        altitude += altitudeStep(s);
        pulse += pulseStep(s);
        int value = 0;
        if (channel == 0) value = altitude;
        if (channel == 2) value = pulse;
        // Channels 6 and 7 are stored once per record, so all samples of a record share the value.
        if (channel == 6) value = partial || deviceVariant_ == 2 ? 0 : r[2];
        if (channel == 7) value = static_cast<std::int8_t>(r[1]);
        out.push_back({value, time, distance});
    };
    for (const HacRecord& r : t.fullRecords)
        for (int k = 0; k < 6; ++k) add(r, k, t.interval, false);
    // A training without a partial record has an all-zero one, whose length 0 gives no samples.
    const int length = partialLength(t.partialRecord);
    const int n = partialSamples(length, t.interval);
    for (int k = 0; k < n; ++k) add(t.partialRecord, k, partialSampleSeconds(k, n, length, t.interval), true);
    return out;
}

int CicloHac::lookUp(const std::vector<TrainingSample>& series, bool byDistance, int position, int total) {
    if (position < 0 || position > total || series.size() < 2) return -1;
    auto key = [byDistance](const TrainingSample& s) { return byDistance ? s.distance : s.time; };
    // Keys never decrease, so the first sample at or beyond the position
    // closes the earliest pair that covers it.
    const auto b = std::lower_bound(series.begin() + 1, series.end(), position,
                                    [&](const TrainingSample& s, int p) { return key(s) < p; });
    if (b == series.end()) return -1;
    const auto a = b - 1;
    const int ka = key(*a), kb = key(*b);
    if (ka > position) return -1;
    // Avoids a division by zero when the position lies on the first sample and the second has the
    // same key, as at 0 metres before the rider moves.
    if (ka == kb) return a->value;
    // With 100 at 20 seconds and 110 at 40, position 27 gives 100 + 10 * 7 / 20 = 103.5, cut to
    // 103. The cut is towards zero, so -3.5 becomes -3. A signed channel can also yield a genuine
    // -1, which looks the same as "not covered".
    const double v = a->value + static_cast<double>(b->value - a->value) * (position - ka) / (kb - ka);
    return static_cast<int>(std::trunc(v));
}

int CicloHac::valueAt(int i, int channel, bool byDistance, int position) const {
    const TrainingData t = training(i);
    const int total = byDistance ? t.distance : t.duration;
    // An index outside the list gives a default training of length 0, so it answers 0 at position
    // 0 and -1 at any other position.
    if (position < 0 || position > total) return -1;
    if (!t.valid) return 0;
    return lookUp(series(i, channel), byDistance, position, total);
}

QList<int> CicloHac::valueSeries(int i, int channel, bool byDistance, int step) const {
    QList<int> out;
    const std::vector<TrainingSample> s = series(i, channel);
    if (s.empty()) return out;
    out.append(s.front().value);
    // A step of 0 or less would never reach the end of the loop, so only the first value is
    // returned.
    if (step <= 0) return out;
    // The index needs no check here: series is empty for an index outside the list, and that case
    // has already returned.
    const TrainingData& t = trainings_[static_cast<std::size_t>(i)];
    const int total = byDistance ? t.distance : t.duration;
    auto key = [byDistance](const TrainingSample& x) { return byDistance ? x.distance : x.time; };
    // The 64-bit counter can't overflow when a large step is added. With samples up to 100 and a
    // step of 40, the positions are 40 and 80, giving three values in all.
    for (long long position = step; position <= key(s.back()); position += step) {
        const int p = static_cast<int>(position);
        const auto b = std::lower_bound(s.begin() + 1, s.end(), p,
                                        [&](const TrainingSample& x, int v) { return key(x) < v; });
        if (b == s.end()) break;
        out.append(lookUp(s, byDistance, p, std::max(total, key(s.back()))));
        if (key(*(b - 1)) == total && key(*b) == total) break;
    }
    return out;
}

QList<int> CicloHac::markTimes(int i) const {
    QList<int> out;
    if (i < 0 || i >= trainingCount()) return out;
    const TrainingData& t = trainings_[static_cast<std::size_t>(i)];
    int running = 0;
    for (const HacRecord& r : t.fullRecords) {
        // Byte 3 of a full record is the mark's offset from the start of that record, 0 for none;
        // variant 2 counts it in tens of seconds. At an interval of 20, an offset of 35 in the
        // second record gives 120 + 35 = 155, and an offset of 4 in variant 2 gives 120 + 40 =
        // 160.
        const int offset = r[3];
        if (offset != 0 && !(format_ == 3 && offset >= 128))
            out.append(running + (deviceVariant_ == 2 ? 10 * offset : offset));
        running += 6 * t.interval;
    }
    return out;
}
