// The HAC4 training-file reader and its look-up, on files written by the
// fixture writer in tools/hac4 (layouts, checks, the 180 s rule, partial
// records, the ring wrap, dates and order). Expected values are worked out
// by hand from the records written.
#include <QDir>
#include <QFile>

#include "LCGeoObj/ImportExport/CicloHac.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"
#include "tests/support/KexCapture.h"
#include "tools/demodata/DemoData.h"
#include "tools/hac4/Hac4Writer.h"

namespace {

using hac4::block;
using hac4::sample;

// 8 full records of 20 s samples with 30 m each: 960 s, 1440 m.
hac4::Training plainTraining(int month = 6, int day = 1, int hour = 8, int minute = 30, int records = 8) {
    hac4::Training t;
    t.start.month = month;
    t.start.day = day;
    t.start.hour = hour;
    t.start.minute = minute;
    // The arguments of sample are distance in units of 10 m, altitude step and pulse step. A
    // record holds six samples, here 6 x 20 s = 120 s and 6 x 30 m = 180 m, so the default eight
    // records give the totals above.
    t.full.assign(static_cast<std::size_t>(records), block(sample(3, 0, 0)));
    return t;
}

// Each box becomes "kind title: text", so one comparison checks the number, order, kind and
// wording of the messages.
QStringList boxTexts(const RecordingPrompt& prompt) {
    QStringList out;
    for (const auto& b : prompt.boxes()) out << QString::number(b.kind) + ' ' + b.title + ": " + b.text;
    return out;
}

class CicloHacTest : public iotest::FormatTest {
protected:
    // The reader takes a path, so the image has to go through a file. Loops write their images
    // under the same default name again; a test that keeps two readers gives the second image its
    // own name.
    QString writeImage(const hac4::Image& image, const char* name = "train.dat") {
        return write(name, QByteArray::fromStdString(image.bytes()));
    }
    // GoogleTest builds a new fixture for each test, so the recorded boxes start empty there. A
    // test that checks boxes case by case has to clear them itself.
    RecordingPrompt prompt;
};

TEST_F(CicloHacTest, ReadsEachLayout) {
    struct Case {
        int layout;
        std::uint16_t device;
        int variant;
        int year;
    };
    // The variant tells devices apart: the three device codes of layout 1 give 1, 3 and 2. Layout
    // 3 reports 2009 for a training written just like the others, because its year does not come
    // from the image; the date test below sets another year and still gets 2009.
    for (const Case& c : {Case{1, hac4::kDeviceHexA, 1, 2008}, Case{1, hac4::kDeviceHexB, 3, 2008},
                          Case{1, hac4::kDeviceHexOld, 2, 2008}, Case{2, 0, 4, 2008}, Case{3, 0, 0, 2009}}) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " device " << c.device);
        hac4::Image image(c.layout, c.device);
        hac4::appendTraining(image, plainTraining());
        const CicloHac reader(writeImage(image));
        EXPECT_EQ(reader.fileFormat(), c.layout);
        EXPECT_EQ(reader.deviceVariant(), c.variant);
        ASSERT_EQ(reader.trainingCount(), 1);
        const TrainingData t = reader.training(0);
        EXPECT_TRUE(t.valid);
        EXPECT_EQ(t.kind, c.layout);
        EXPECT_EQ(t.interval, 20);
        EXPECT_EQ(t.duration, 960);
        EXPECT_EQ(t.distance, 1440);
        EXPECT_EQ(t.fullRecords.size(), 8u);
        EXPECT_EQ(t.start, QDateTime(QDate(c.year, 6, 1), QTime(8, 30)));
        EXPECT_TRUE(reader.hasDistance(0));
        // The expected text is built with the system locale as well, so the check does not depend
        // on the language of the machine.
        EXPECT_EQ(reader.startTimeText(0),
                  t.start.toString(QLocale::system().dateTimeFormat(QLocale::ShortFormat)));
    }
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST_F(CicloHacTest, TheFileLengthAndFifthByteChooseTheLayout) {
    // 81930 bytes are the hexadecimal layout whatever the fifth byte says.
    for (std::uint8_t fifth : {std::uint8_t(2), std::uint8_t(3), std::uint8_t(0)}) {
        hac4::Image image(1);
        // The image writes this value in place of the one belonging to layout 1. The values 2 and
        // 3 would otherwise point to the binary layouts.
        image.fifthByte = fifth;
        hac4::appendTraining(image, plainTraining());
        const std::string bytes = image.bytes();
        ASSERT_EQ(bytes.size(), 81930u);
        const CicloHac reader(writeImage(image));
        EXPECT_EQ(reader.fileFormat(), 1) << int(fifth);
        EXPECT_EQ(reader.trainingCount(), 1) << int(fifth);
    }
    // Without its last byte (not read) the file still holds the check value.
    hac4::Image image(1);
    hac4::appendTraining(image, plainTraining());
    std::string bytes = image.bytes();
    // 81929 bytes are still enough. The next test cuts the file to 81928, which takes part of the
    // check value away, and the file is refused.
    bytes.pop_back();
    EXPECT_EQ(CicloHac(write("short.dat", QByteArray::fromStdString(bytes))).trainingCount(), 1);
    // A 65544-byte file with fifth byte 3.
    hac4::Image ring3(3);
    hac4::appendTraining(ring3, plainTraining());
    ASSERT_EQ(ring3.bytes().size(), 65544u);
    EXPECT_EQ(CicloHac(writeImage(ring3)).fileFormat(), 3);
}

TEST_F(CicloHacTest, RefusedFilesGiveNoTrainingsAndNoMessage) {
    auto fileOf = [](int layout, const std::function<void(hac4::Image&)>& change = {}) {
        hac4::Image image(layout);
        hac4::appendTraining(image, plainTraining());
        // An empty std::function tests false, so fileOf with a layout alone gives a valid file.
        // The change is applied before bytes() builds the content, so a check offset set here ends
        // up in the file.
        if (change) change(image);
        return image.bytes();
    };
    std::string corruptGroup = fileOf(1);
    // Five characters lead the file and groups of five follow, so group 200 starts at 1005 and
    // this is its fourth character, at 1008. The check value is left as it was and no longer fits
    // the sum.
    corruptGroup[5 + 5 * 200 + 3] = '7';  // one digit of a value in the ring
    std::string badTag = fileOf(2);
    // This turns the leading tag AFRO into AFRA.
    badTag[3] = 'A';
    // Both copies keep the length of a layout 2 file, so only the fifth byte can be the reason for
    // refusing them.
    std::string fifthZero = fileOf(2), fifthOne = fifthZero;
    fifthZero[4] = 0;
    fifthOne[4] = 1;
    std::string hexShort = fileOf(1);
    hexShort.resize(81928);
    std::string binaryShort = fileOf(2);
    binaryShort.pop_back();
    std::string ring3Short = fileOf(3);
    ring3Short.pop_back();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a corrupted hex group", corruptGroup},
        {"layout 1 check value", fileOf(1, [](hac4::Image& i) { i.checkOffset = 1; })},
        {"layout 2 check value", fileOf(2, [](hac4::Image& i) { i.checkOffset = -1; })},
        {"layout 3 check word", fileOf(3, [](hac4::Image& i) { i.checkOffset = 1; })},
        {"tag", badTag},
        {"fifth byte 0", fifthZero},
        {"fifth byte 1", fifthOne},
        {"layout 1 cut before its check value", hexShort},
        {"layout 2 one byte short", binaryShort},
        {"layout 3 one byte short", ring3Short},
        {"layout 2 of another device", fileOf(2, [](hac4::Image& i) { i.setDeviceCode(0xC832); })},
        {"empty", std::string()},
        {"only the tag", std::string("AFRO")},
    };
    // A refused file shows only in its training count of 0: it causes neither a log entry nor a
    // box. The capture is made anew for each case, so an entry is blamed on the file that caused
    // it.
    for (const auto& c : cases) {
        test::KexCapture kex;
        const CicloHac reader(write("bad.dat", QByteArray::fromStdString(c.bytes)));
        EXPECT_EQ(reader.trainingCount(), 0) << c.what;
        EXPECT_TRUE(kex.empty()) << c.what;
    }
    EXPECT_TRUE(prompt.boxes().isEmpty());

    // A file that does not exist is treated differently from one with bad content: it leaves
    // exactly one log entry, with the place and the file name, though again no trainings.
    test::KexCapture kex;
    const CicloHac missing(path("nicht da.dat"));
    EXPECT_EQ(missing.trainingCount(), 0);
    ASSERT_EQ(kex.count(), 1u);
    EXPECT_EQ(kex.last().level, 4);
    EXPECT_EQ(kex.last().where, "CicloHac::CicloHac(QStr fileName)");
    EXPECT_NE(kex.last().message.find("nicht da.dat not found."), std::string::npos);
}

TEST_F(CicloHacTest, HexDigitsInEitherCaseAndNonDigitsCountingZero) {
    hac4::Image image(1);
    hac4::Training t = plainTraining();
    t.full[0] = block(sample(0x2A, 0x1F, 5));  // digits above 9 in the ring
    hac4::appendTraining(image, t);
    const std::string upper = image.bytes();
    image.lowerCaseHex = true;
    const std::string lower = image.bytes();
    // If the two files were equal, the ring would hold no digits above 9 and the lower-case run
    // would prove nothing.
    ASSERT_NE(upper, lower);
    std::string noZeros = upper;
    // The loop starts behind the tag and the fifth byte, which must stay intact for the file to be
    // recognised. An x counts as the digit 0, so the values and the check value come out
    // unchanged.
    for (std::size_t i = 5; i < noZeros.size(); ++i)
        if (noZeros[i] == '0') noZeros[i] = 'x';
    for (const std::string& bytes : {upper, lower, noZeros}) {
        const CicloHac reader(write("hex.dat", QByteArray::fromStdString(bytes)));
        ASSERT_EQ(reader.trainingCount(), 1);
        // The first record has six samples of 42 units and the other seven records have 42 samples
        // of 3 units: 252 + 126 = 378 units of 10 m, or 3780 m.
        EXPECT_EQ(reader.training(0).distance, (6 * 0x2A + 42 * 3) * 10);
        EXPECT_EQ(reader.training(0).start, QDateTime(QDate(2008, 6, 1), QTime(8, 30)));
    }
}

TEST_F(CicloHacTest, TrainingsShorterThanThreeMinutesAreDropped) {
    // The duration is records x 6 samples x interval. Code 0 means 2 s in layout 2, so 14 records
    // give 168 s and are dropped, while 15 give 180 s and are kept: the limit itself is long
    // enough. Code 1 is 5 s in layout 3 (6 x 6 x 5 = 180) and code 2 is 10 s (2 x 6 x 10 = 120).
    const struct {
        int layout;
        int intervalCode;
        int records;
        int duration;  // 0: dropped
    } cases[] = {
        {1, 0, 8, 960},   // layout 1 always samples every 20 s
        {1, 0, 1, 0},     // 120 s
        {2, 0, 14, 0},    // 168 s at 2 s
        {2, 0, 15, 180},  // exactly three minutes
        {3, 1, 6, 180},   // 5 s
        {2, 2, 2, 0},     // 120 s at 10 s
    };
    for (const auto& c : cases) {
        hac4::Image image(c.layout);
        hac4::Training t = plainTraining(6, 1, 8, 30, c.records);
        t.start.intervalCode = c.intervalCode;
        hac4::appendTraining(image, t);
        const CicloHac reader(writeImage(image));
        const std::string what = std::to_string(c.layout) + "/" + std::to_string(c.records);
        ASSERT_EQ(reader.trainingCount(), c.duration ? 1 : 0) << what;
        if (c.duration) {
            EXPECT_EQ(reader.training(0).duration, c.duration) << what;
        }
    }
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST_F(CicloHacTest, PartialRecordsCloseTheLastBlock) {
    // The number of partial samples is the length divided by the interval, rounded up and at most
    // six, and the last one lasts only the remainder. At 45 s there are three samples, the last of
    // 5 s. At 40 s there are two and the second lasts 0 s, so the time grows by 20 s but the
    // distance by 40 m. A sample counts its full distance however short it is. In layout 3 the
    // length 0xF0 reads as -16 and adds nothing.
    const struct {
        const char* what;
        int layout;
        std::uint16_t device;
        int length;
        int duration, distance;
    } cases[] = {
        // 8 full records at 20 s with 10 m per sample (960 s, 480 m), then
        // a partial record whose samples carry 20 m each.
        {"45 s: 20 + 20 + 5", 2, 0, 45, 1005, 540},
        {"40 s: 20 + 0", 2, 0, 40, 980, 520},
        {"7 s: one sample of 7", 2, 0, 7, 967, 500},
        {"200 s: at most six samples", 2, 0, 200, 960 + 5 * 20 + 0, 600},
        {"0 s: none", 2, 0, 0, 960, 480},
        {"layout 1, byte 3", 1, hac4::kDeviceHexA, 45, 1005, 540},
        {"layout 1 old device, byte 2", 1, hac4::kDeviceHexOld, 45, 1005, 540},
        {"layout 3, byte 2", 3, 0, 45, 1005, 540},
        {"layout 3, byte 2 is signed", 3, 0, 0xF0, 960, 480},
    };
    for (const auto& c : cases) {
        hac4::Image image(c.layout, c.device);
        hac4::Training t = plainTraining();
        t.full.assign(8, block(sample(1, 0, 0)));
        t.partial = block(sample(2, 0, 0));
        // Where the length is stored depends on layout and device, so the helper needs the image.
        // It has to run before the training is appended, which writes the records.
        hac4::setPartialLength(t, image, c.length);
        hac4::appendTraining(image, t);
        const CicloHac reader(writeImage(image));
        ASSERT_EQ(reader.trainingCount(), 1) << c.what;
        EXPECT_EQ(reader.training(0).duration, c.duration) << c.what;
        EXPECT_EQ(reader.training(0).distance, c.distance) << c.what;
        // The series ends where the training does.
        const auto s = reader.series(0, 2);
        EXPECT_EQ(s.back().time, c.duration) << c.what;
        EXPECT_EQ(s.back().distance, c.distance) << c.what;
    }
}

TEST_F(CicloHacTest, ATrainingAcrossTheRingEndIsReadWholeOnce) {
    hac4::Image image(2);
    // Start and two full records in the last three slots, six more full
    // records and the end at the ring's start, then a second training.
    image.cursor = image.lastRecord() - 16;
    hac4::appendTraining(image, plainTraining(6, 2, 9, 0));
    // The training takes ten slots of 8: its start, eight full records and its end. Three fit
    // before the ring's end, so seven lie at its beginning. This check makes sure that the case
    // really wraps.
    ASSERT_EQ(image.cursor, image.firstRecord() + 7 * 8);
    // Nine records last 9 x 120 = 1080 s, which tells this training from the wrapped one. It is a
    // day earlier and therefore comes first in the list, although it was stored second.
    hac4::appendTraining(image, plainTraining(6, 1, 8, 0, 9));
    const CicloHac reader(writeImage(image));
    ASSERT_EQ(reader.trainingCount(), 2);
    EXPECT_EQ(reader.training(0).duration, 1080);
    EXPECT_EQ(reader.training(1).duration, 960);
    EXPECT_EQ(reader.training(1).start, QDateTime(QDate(2008, 6, 2), QTime(9, 0)));

    // When a training starts at the ring's first record the ring does not
    // wrap: the training left open at its end is dropped.
    hac4::Image noWrap(2);
    hac4::appendTraining(noWrap, plainTraining(6, 1, 8, 0));
    // Two slots are left before the ring's end, enough for the start and the one full record of
    // the open training.
    noWrap.cursor = noWrap.lastRecord() - 8;
    hac4::Training open = plainTraining(6, 2, 9, 0, 1);
    open.noEnd = true;
    hac4::appendTraining(noWrap, open);
    const CicloHac reader2(writeImage(noWrap, "nowrap.dat"));
    ASSERT_EQ(reader2.trainingCount(), 1);
    EXPECT_EQ(reader2.training(0).start.date(), QDate(2008, 6, 1));
}

TEST_F(CicloHacTest, AStartWithoutEndIsDroppedAndTheNextStartsEmpty) {
    hac4::Image image(2);
    hac4::Training first = plainTraining(6, 1, 8, 0);
    // No end record is written, so the start of the second training follows directly on the
    // samples of the first.
    first.noEnd = true;
    hac4::appendTraining(image, first);
    hac4::appendTraining(image, plainTraining(6, 1, 10, 0));
    const CicloHac reader(writeImage(image));
    ASSERT_EQ(reader.trainingCount(), 1);
    // 960 s is the second training alone. Had the samples of the dropped one been carried over,
    // the duration would be 1920 s.
    EXPECT_EQ(reader.training(0).duration, 960);
    EXPECT_EQ(reader.training(0).start.time(), QTime(10, 0));
}

TEST_F(CicloHacTest, InconsistentLinkWordsDropTheTrainingWithAWarning) {
    hac4::Image image(2);
    for (int k = 0; k < 4; ++k) {
        hac4::Training t = plainTraining(6, 1 + k, 8, 0);
        // The first and third trainings are damaged, so those of 2 and 4 June remain.
        t.badLink = k == 0 || k == 2;
        hac4::appendTraining(image, t);
    }
    const CicloHac reader(writeImage(image));
    ASSERT_EQ(reader.trainingCount(), 2);
    EXPECT_EQ(reader.training(0).start.date(), QDate(2008, 6, 2));
    // The number in the message is the count of trainings accepted so far plus one, not the place
    // in the file. The third training is reported as number 2 because only one had been accepted
    // before it.
    EXPECT_EQ(boxTexts(prompt),
              QStringList({"0 Ciclo Hac: Fehler beim Konvertieren von TrainingData Nr. 1, Inkonsitenz in "
                           "Datenstruktur",
                           "0 Ciclo Hac: Fehler beim Konvertieren von TrainingData Nr. 2, Inkonsitenz in "
                           "Datenstruktur"}));
}

TEST_F(CicloHacTest, DatesFromBcdWithTheDeviceCorrections) {
    // In layout 1 two February dates move on into March with a box of kind 1: 29 Feb 2008 becomes
    // 1 March and 30 Feb 2005 becomes 2 March. This depends on the year, since 2012 keeps its 29
    // Feb and 30 Feb 2010 is simply impossible. An impossible date gives a box of kind 0 and a
    // null date, but the training stays in the list.
    const struct {
        const char* what;
        int layout;
        int year;
        int month, day;      // as BCD in the record
        QDateTime expected;  // with a null date when impossible
        const char* box;     // "" none
    } cases[] = {
        {"29 Feb 2008 of layout 1", 1, 2008, 0x02, 0x29, QDateTime(QDate(2008, 3, 1), QTime(23, 59)),
         "1 Ciclo Hac: Datum des HAC4 einstellen, Datumsfehler!"},
        {"30 Feb 2005 of layout 1", 1, 2005, 0x02, 0x30, QDateTime(QDate(2005, 3, 2), QTime(23, 59)),
         "1 Ciclo Hac: Datum des HAC4 einstellen, Datumsfehler!"},
        {"29 Feb 2012 stays", 1, 2012, 0x02, 0x29, QDateTime(QDate(2012, 2, 29), QTime(23, 59)), ""},
        {"29 Feb 2008 of layout 2 stays", 2, 2008, 0x02, 0x29, QDateTime(QDate(2008, 2, 29), QTime(23, 59)),
         ""},
        {"31 Dec", 2, 1999, 0x12, 0x31, QDateTime(QDate(1999, 12, 31), QTime(23, 59)), ""},
        {"layout 3 is 2009", 3, 2030, 0x07, 0x14, QDateTime(QDate(2009, 7, 14), QTime(23, 59)), ""},
        {"30 Feb 2010", 1, 2010, 0x02, 0x30, QDateTime(QDate(), QTime(23, 59)),
         "0 Ciclo Hac: Fehler beim Konvertieren des Datumsformates (j=2010,m=2,d=30)"},
        {"month 13", 2, 2008, 0x13, 0x05, QDateTime(QDate(), QTime(23, 59)),
         "0 Ciclo Hac: Fehler beim Konvertieren des Datumsformates (j=2008,m=13,d=5)"},
    };
    for (const auto& c : cases) {
        // The recorder gathers boxes over the whole test; without this, each case would also see
        // those of the cases before it.
        prompt.clear();
        hac4::Image image(c.layout);
        image.setYear(c.year);
        hac4::Training t = plainTraining(1, 1, 23, 59);
        // The raw fields take BCD, where 0x29 means day 29. They allow dates that the plain month
        // and day would not express, such as month 13.
        t.start.rawMonth = c.month;
        t.start.rawDay = c.day;
        hac4::appendTraining(image, t);
        const CicloHac reader(writeImage(image));
        ASSERT_EQ(reader.trainingCount(), 1) << c.what;
        const QDateTime start = reader.training(0).start;
        // Date and time are compared separately because a null date makes the whole QDateTime
        // invalid, while the time of day must still be kept.
        EXPECT_EQ(start.date(), c.expected.date()) << c.what;
        EXPECT_EQ(start.time(), c.expected.time()) << c.what;
        EXPECT_EQ(boxTexts(prompt), *c.box ? QStringList({c.box}) : QStringList()) << c.what;
    }
}

TEST_F(CicloHacTest, TrainingsAreListedInTimeOrder) {
    hac4::Image image(2);
    // Stored out of order; two share their start and keep their ring order
    // (told apart by their length).
    hac4::appendTraining(image, plainTraining(6, 3, 8, 0));
    // The lengths identify the two trainings that start together: 10 records give 1200 s and 11
    // give 1320 s. Sorting must leave the 1200 s one in front, as it was stored first.
    hac4::appendTraining(image, plainTraining(6, 1, 8, 0, 10));
    hac4::appendTraining(image, plainTraining(5, 30, 18, 5));
    hac4::appendTraining(image, plainTraining(6, 1, 8, 0, 11));
    const CicloHac reader(writeImage(image));
    ASSERT_EQ(reader.trainingCount(), 4);
    EXPECT_EQ(reader.training(0).start, QDateTime(QDate(2008, 5, 30), QTime(18, 5)));
    EXPECT_EQ(reader.training(1).duration, 1200);
    EXPECT_EQ(reader.training(2).duration, 1320);
    EXPECT_EQ(reader.training(3).start.date(), QDate(2008, 6, 3));
    // An index outside the list is allowed at both ends and gives an invalid training or a null
    // text, so callers can test the result instead of the index.
    EXPECT_FALSE(reader.training(4).valid);
    EXPECT_FALSE(reader.training(-1).valid);
    EXPECT_TRUE(reader.startTimeText(4).isNull());
}

// --- Look-up -------------------------------------------------------------------------------

TEST_F(CicloHacTest, PulseAtTimes) {
    // Layout 1: start pulse 100, pulse steps +1 +1 0 0 -1 0 (times 2).
    hac4::Image image(1);
    hac4::Training t = plainTraining();
    t.start.pulse = 100;
    // A step of 1 counts two beats here, so the pulse runs 102, 104, 104, 104, 102, 102 at the
    // ends of the six samples. The remaining records have no steps and keep it at 102.
    t.full[0] = {sample(3, 0, 1), sample(3, 0, 1),  sample(3, 0, 0),
                 sample(3, 0, 0), sample(3, 0, -1), sample(3, 0, 0)};
    hac4::appendTraining(image, t);
    const CicloHac reader(writeImage(image));
    ASSERT_EQ(reader.trainingCount(), 1);
    const std::pair<int, int> expected[] = {{0, 100},   {10, 101}, {20, 102},  {40, 104},
                                            {60, 104},  {80, 104}, {100, 102}, {120, 102},
                                            {960, 102}, {961, -1}, {-1, -1}};
    // The arguments are training, channel, whether the position is a distance, and the position.
    // Channel 2 is the pulse. Between samples the value is interpolated, so 10 s lies halfway
    // between 100 and 102 and gives 101. Positions before the start or after 960 s give -1.
    for (auto [seconds, pulse] : expected) EXPECT_EQ(reader.valueAt(0, 2, false, seconds), pulse) << seconds;
    const QList<int> every20 = reader.valueSeries(0, 2, false, 20);
    // Both ends are included: 960 / 20 + 1 = 49 values.
    ASSERT_EQ(every20.size(), 49);
    EXPECT_EQ(every20.mid(0, 8), QList<int>({100, 102, 104, 104, 104, 102, 102, 102}));
    // An index outside the list: 0 at position 0, -1 elsewhere.
    EXPECT_EQ(reader.valueAt(1, 2, false, 0), 0);
    EXPECT_EQ(reader.valueAt(1, 2, false, 1), -1);
    EXPECT_TRUE(reader.valueSeries(1, 2, false, 20).isEmpty());
}

TEST_F(CicloHacTest, StartPulseAndPulseStepsByLayout) {
    // Bytes 14-15 hold 0xFFC8: signed -56 in layouts 1 and 2, byte 14 alone
    // (200) in layout 3, whose pulse steps count once.
    for (auto [layout, atStart, after20] : {std::tuple{2, -56, -54}, std::tuple{3, 200, 201}}) {
        hac4::Image image(layout);
        hac4::Training t = plainTraining();
        t.start.pulse = 0xFFC8;
        // Each sample raises the pulse by one step. After 20 s that is -56 + 2 = -54 in layout 2
        // and 200 + 1 = 201 in layout 3.
        t.full[0] = block(sample(3, 0, 1));
        hac4::appendTraining(image, t);
        const CicloHac reader(writeImage(image));
        ASSERT_EQ(reader.trainingCount(), 1);
        EXPECT_EQ(reader.valueAt(0, 2, false, 0), atStart) << layout;
        EXPECT_EQ(reader.valueAt(0, 2, false, 20), after20) << layout;
    }
}

TEST_F(CicloHacTest, AltitudeStepsExpandByLayout) {
    // In layout 1 steps up to 16 count as they are and each further one adds 7: 20 gives 16 + 4 x
    // 7 = 44 and 31 gives 16 + 15 x 7 = 121. Layouts 2 and 3 stop at 16. Negative steps mirror
    // this, down to -128 for -32.
    const std::tuple<int, int, int> steps[] = {
        {1, 15, 15},    {1, 16, 16}, {1, 20, 44}, {1, 31, 121}, {1, -15, -15}, {1, -16, -16}, {1, -20, -44},
        {1, -32, -128}, {2, 16, 16}, {2, 17, 16}, {2, 31, 16},  {3, -17, -16}, {3, -32, -16}, {2, -5, -5}};
    for (auto [format, step, expanded] : steps)
        EXPECT_EQ(CicloHac::scaleAltitudeStep(format, step), expanded) << format << " " << step;

    // Through the samples: start 500 m, six steps of +20, then -20.
    hac4::Image image(1);
    hac4::Training t = plainTraining();
    t.start.altitude = 500;
    t.full[0] = block(sample(3, 20, 0));
    t.full[1] = block(sample(3, -20, 0));
    hac4::appendTraining(image, t);
    const CicloHac reader(writeImage(image));
    ASSERT_EQ(reader.trainingCount(), 1);
    EXPECT_EQ(reader.valueAt(0, 0, false, 0), 500);
    // A step of 20 expands to 44 m, so six of them lead to 500 + 264 = 764. At 130 s half of the
    // first descent is done, 764 - 22 = 742, and after six descending samples the altitude is back
    // at 500.
    EXPECT_EQ(reader.valueAt(0, 0, false, 120), 764);
    EXPECT_EQ(reader.valueAt(0, 0, false, 130), 742);
    EXPECT_EQ(reader.valueAt(0, 0, false, 240), 500);
}

TEST_F(CicloHacTest, LookUpByDistanceAtItsEnds) {
    // Standing still for the first sample and for the last three; 44 samples
    // of 30 m: 1320 m.
    hac4::Image image(2);
    hac4::Training t = plainTraining();
    t.start.pulse = 100;
    t.full[0][0] = sample(0, 0, 1);
    // These samples add three steps of two beats without adding distance. The pulse thus ends at
    // 108 by time, while a look-up at 1320 m stops at the first sample that reached it and gives
    // 102.
    t.full[7][3] = t.full[7][4] = t.full[7][5] = sample(0, 0, 1);
    hac4::appendTraining(image, t);
    const CicloHac reader(writeImage(image));
    ASSERT_EQ(reader.trainingCount(), 1);
    ASSERT_EQ(reader.training(0).distance, 1320);
    EXPECT_EQ(reader.valueAt(0, 2, true, 0), 100);  // the earliest pair at 0 m
    // The standing sample has already raised the pulse to 102 when the movement starts. 15 m is
    // therefore interpolated from the last pair at 0 m, between 102 and 102; from the earliest
    // pair it would be 101.
    EXPECT_EQ(reader.valueAt(0, 2, true, 15), 102);
    EXPECT_EQ(reader.valueAt(0, 2, true, 1320), 102);  // the first sample at 1320 m
    EXPECT_EQ(reader.valueAt(0, 2, true, 1321), -1);
    EXPECT_EQ(reader.valueAt(0, 2, false, 960), 108);  // by time the last sample
}

TEST_F(CicloHacTest, RecordChannels) {
    hac4::Image image(2);
    hac4::Training t = plainTraining();
    t.byte1 = 0xFB;  // -5
    t.byte2 = 85;    // cadence
    t.partial = block(sample(1, 0, 0));
    t.partialByte1 = 7;
    // The partial record lasts 45 s, so the training ends at 960 + 45 = 1005 s, the last position
    // with a value below.
    hac4::setPartialLength(t, image, 45);
    hac4::appendTraining(image, t);
    const CicloHac reader(writeImage(image));
    ASSERT_EQ(reader.trainingCount(), 1);
    // Channel 6 is the cadence: 0 at the start, 85 through the full records and 0 in the partial
    // one. At 970 s it is halfway from 85 to 0, and 42.5 is cut to 42. Channel 7 is the signed
    // byte 1, which the partial record has too. Channel 3 gives 0 within the training and -1 past
    // its end.
    const std::tuple<int, int, int> cases[] = {{6, 0, 0},   {6, 20, 85},  {6, 960, 85}, {6, 970, 42},
                                               {6, 980, 0}, {6, 1005, 0}, {7, 500, -5}, {7, 1000, 7},
                                               {3, 0, 0},   {3, 500, 0},  {3, 1005, 0}, {3, 1006, -1}};
    for (auto [channel, seconds, value] : cases)
        EXPECT_EQ(reader.valueAt(0, channel, false, seconds), value) << channel << " at " << seconds;

    // The old devices of layout 1 have no cadence.
    hac4::Image old(1, hac4::kDeviceHexOld);
    hac4::Training o = plainTraining();
    o.byte2 = 85;
    hac4::appendTraining(old, o);
    const CicloHac oldReader(writeImage(old, "old.dat"));
    ASSERT_EQ(oldReader.trainingCount(), 1);
    // The channel answers 0 here, not -1: the position lies within the training, but the stored 85
    // is not read as a cadence.
    EXPECT_EQ(oldReader.valueAt(0, 6, false, 500), 0);
}

TEST_F(CicloHacTest, MarkTimes) {
    // Byte 3 is an offset from the start of its record, and 0 means no mark. Records last 120 s,
    // so a 7 in the second gives 120 + 7 = 127 and a 200 in the fourth gives 360 + 200 = 560. The
    // old device counts in tens: 120 + 3 x 10 = 150.
    const struct {
        int layout;
        std::uint16_t device;
        std::vector<int> byte3;
        QList<int> marks;
    } cases[] = {
        {2, 0, {0, 7, 0, 200}, {127, 560}},
        {3, 0, {0, 7, 0, 200}, {127}},            // 128 and above mean none
        {1, hac4::kDeviceHexOld, {0, 3}, {150}},  // tens of seconds
    };
    for (const auto& c : cases) {
        hac4::Image image(c.layout, c.device);
        hac4::Training t = plainTraining();
        // The entries belong to the full records in order, each as bytes 1, 2 and 3. There may be
        // fewer entries than records.
        for (int b : c.byte3) t.fullBytes.push_back({0, 0, b});
        hac4::appendTraining(image, t);
        const CicloHac reader(writeImage(image));
        ASSERT_EQ(reader.trainingCount(), 1) << c.layout;
        EXPECT_EQ(reader.markTimes(0), c.marks) << c.layout;
    }
}

}  // namespace

namespace {

// The demo generator's training file: two trainings of June 2026, the ride
// with distance (one hour of 5 s samples, 20 or 30 m each: 720 samples,
// 180 of 20 m and 540 of 30 m), the indoor session without (30 records of
// 10 s and a partial record of 25 s: 1800 + 10 + 10 + 5 s).
TEST_F(CicloHacTest, TheDemoFileHoldsTwoTrainings) {
    const QString folder = QString::fromStdString(dir_.path());
    QString error;
    // Both writers must succeed before the reader is opened; otherwise a failed write would show
    // up as a wrong training count. The error text is printed with the failure.
    ASSERT_TRUE(demo::writeProductFiles(folder, demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeHac4File(folder, demo::Options(), &error)) << error.toStdString();
    const CicloHac reader(QDir(demo::importBaseFolder(folder)).filePath(demo::kHac4Trainings));
    ASSERT_EQ(reader.trainingCount(), 2);
    EXPECT_EQ(reader.training(0).start, QDateTime(QDate(2026, 6, 7), QTime(9, 15)));
    EXPECT_EQ(reader.training(0).duration, 3600);
    // The sum is 3600 + 16200 = 19800 m, and 720 samples of 5 s make the 3600 s above.
    EXPECT_EQ(reader.training(0).distance, 180 * 20 + 540 * 30);
    EXPECT_EQ(reader.training(1).start, QDateTime(QDate(2026, 6, 9), QTime(18, 0)));
    EXPECT_EQ(reader.training(1).duration, 1825);
    EXPECT_FALSE(reader.hasDistance(1));
    // A record of six 5 s samples lasts 30 s, so the mark lies 12 s into the record that follows
    // the first 60, at 1812 s.
    EXPECT_EQ(reader.markTimes(0), QList<int>({60 * 30 + 12}));
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

}  // namespace
