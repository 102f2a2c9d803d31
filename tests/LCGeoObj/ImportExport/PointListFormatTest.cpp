// Point lists: the record syntax, the questions about points outside the
// map and long lists, the order of adding and the progress.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/ImportProgress.h"
#include "LCGeoObj/ImportExport/PointListFormat.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"
#include "tools/demodata/DemoData.h"

namespace {

// Records the progress values and cancels once a value reaches cancelAt.
struct ProgressLog {
    QString label, cancelText;
    // Stays -1 until a reader asks the factory for a progress object.
    int maximum = -1;
    QList<int> values;
    // A negative value means that the import is never cancelled.
    int cancelAt = -1;
};

// Writes into a log owned by the fixture, because the reader owns the progress object and the
// values have to be readable after the import has destroyed it. The log must outlive the object.
class LoggedProgress : public ImportProgress {
public:
    explicit LoggedProgress(ProgressLog& log) : log_(log) {}
    void setValue(int value) override { log_.values << value; }
    bool wasCanceled() override {
        // Looks at the last value reported, so the value that triggers the cancel is itself in the
        // log.
        return log_.cancelAt >= 0 && !log_.values.isEmpty() && log_.values.last() >= log_.cancelAt;
    }

private:
    ProgressLog& log_;
};

// Fixture for the point list readers: it replaces the two places where an import meets the user.
// Message boxes go to the recording prompt, which gives the queued answers, and progress goes to
// the log through the factory set in SetUp. Without useDemoMap() there is no map area, so the
// question about points outside the map does not come up; tests of that question call it first.
class PointListFormatTest : public iotest::FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        // The lambda captures the fixture, so TearDown has to remove the factory before the
        // fixture is destroyed. Label and maximum are overwritten by each import, while the values
        // pile up until a test clears them.
        ImportProgress::setFactory([this](const QString& label, const QString& cancel, int maximum) {
            log_.label = label;
            log_.cancelText = cancel;
            log_.maximum = maximum;
            return std::make_unique<LoggedProgress>(log_);
        });
    }
    void TearDown() override {
        ImportProgress::setFactory({});
        // The product is destroyed with the fixture's members, after TearDown, so the current
        // product must be switched back here or it would point to a deleted object. Tests that
        // never loaded the demo product leave it alone.
        if (product_) Product::setCurrent(previous_);
        FormatTest::TearDown();
    }
    // The demo product as the current one: its 2D map covers Gauss-Krueger
    // zone 3, 3500000..3510000 east and 5400000..5410000 north (about
    // 9.00..9.14 degrees east, 48.74..48.84 north).
    void useDemoMap() {
        const QString folder = QString::fromStdString(dir_.path()) + QStringLiteral("/demo");
        QString error;
        ASSERT_TRUE(demo::writeProductFiles(folder, demo::Options(), &error)) << error.toStdString();
        // init() takes no path, so the product is found through the working directory. The old
        // directory is restored before the result is asserted, because a failing ASSERT leaves the
        // function at once and later tests would run in the wrong folder.
        const QString cwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder));
        product_ = std::make_unique<Product>();
        const bool read = product_->init();
        QDir::setCurrent(cwd);
        ASSERT_TRUE(read) << Product::lastError().toStdString();
        previous_ = Product::current();
        Product::setCurrent(product_.get());
        product_->setCurrentDataSet2D(0);
        // The question about points outside needs the area of a current 2D data set; without this
        // check a missing map would show up only as a missing question.
        ASSERT_TRUE(product_->getDataSet2D(product_->getCurrentDataSet2D()));
    }
    // n records inside the demo map followed by m outside it, named p0, p1, ...
    static QByteArray records(int inside, int outside) {
        // A line without a comma, which the reader has to skip without counting it as a record.
        QByteArray s = "# Liste\n";
        for (int i = 0; i < inside + outside; ++i) {
            // The small step keeps the inside points on the map: 500 of them end at 9.05499
            // degrees, well before the edge near 9.14. At 12.0 a point is clearly outside, while
            // the latitude of 48.8 is inside for both groups.
            const double lon = i < inside ? 9.05 + 0.00001 * i : 12.0;
            s += QByteArray::number(lon, 'f', 6) + ",48.8,\"p" + QByteArray::number(i) + "\"\r\n";
        }
        return s;
    }
    QStringList texts() const {
        QStringList out;
        // The cast is not checked, so this may be called only while the manager holds nothing but
        // points.
        for (LCGeoObject* o : gom()->objects()) out << dynamic_cast<POI*>(o)->text(0, nullptr);
        return out;
    }

    RecordingPrompt prompt_;
    ProgressLog log_;
    std::unique_ptr<Product> product_;
    Product* previous_ = nullptr;
};

TEST_F(PointListFormatTest, RecordSyntax) {
    // A line is a record if it has a comma that is not its first character, and one bad record
    // rejects the whole file: "lon,lat,name" fails with 24 although a valid record follows. The
    // name runs from the quote right after the second comma to the quote at the line's end; quotes
    // between them are kept as they are. In the length case 6 characters of latitude and comma
    // plus 202 of quoted name make 208, above the limit of 200.
    const std::vector<iotest::ReaderCase> cases = {
        {"worked record", "7.123456,50.654321,\"Gipfelkreuz\"\n", 0, "P Textpunkt | Gipfelkreuz"},
        {"lines without a comma or led by one are skipped", "# Gipfel\n\n,7,50,\"x\"\n7.5,50.25,\"a\"\r\n", 0,
         "P Textpunkt | a"},
        {"blanks before the numbers", " 7.5, 50.25,\"a\"\n", 0, "P Textpunkt | a"},
        {"commas and quotes inside the name", "7.5,50.25,\"a, \"b\"\"\n", 0, "P Textpunkt | a, \"b\""},
        {"a header line", "lon,lat,name\n7.5,50.25,\"a\"\n", 24, ""},
        {"longitude west of 1", "0.5,50.25,\"a\"\n", 24, ""},
        {"latitude 72", "7.5,72,\"a\"\n", 24, ""},
        {"a blank before the quote", "7.5,50.25, \"a\"\n", 24, ""},
        {"no closing quote", "7.5,50.25,\"a\n", 24, ""},
        {"a lone quote", "7.5,50.25,\"\n", 24, ""},
        {"no second comma", "7.5,50.25\n", 24, ""},
        {"more than 200 characters after the first comma", "7.5,50.25,\"" + QByteArray(200, 'x') + "\"\n", 24,
         ""},
        {"only blank lines", "\n  \n\n", 50, ""},
    };
    runReaderCases(
        cases, [] { return std::make_unique<ASCFormat>(); }, "punkte.asc",
        [] { return iotest::describeObjects().join(u'\n'); }, 0);

    QStringList titles;
    for (const RecordingPrompt::Box& box : prompt_.boxes()) titles << box.title + u':' + box.text;
    // The eight cases with code 24 show one box each, and the file of blank lines adds the ninth
    // with a different text. That case has to stay last in the table, since the next check looks
    // at the last box.
    EXPECT_EQ(
        titles.count(QStringLiteral("Fehler:ASCII-POI-Datei konnte nicht korrekt interpretiert werden!")), 8);
    EXPECT_EQ(titles.last(),
              QStringLiteral("Hinweis:ASCII-POI-Datei enthält keine verwertbaren Datensätze!"));
    EXPECT_EQ(titles.size(), 9) << "no question without a map area or a long list";
}

TEST_F(PointListFormatTest, PositionsInSinglePrecisionAndLatin1Names) {
    CSVFormat format;
    ASSERT_TRUE(format.import(write("p.csv", "7.123456,50.654321,\"H\xfctte\"\n")));
    auto* poi = dynamic_cast<POI*>(gom()->object(0));
    ASSERT_TRUE(poi);
    // The tolerances follow from the spacing of float values: about 4.8e-7 near 7 and 3.8e-6 near
    // 50, so the latitude is allowed ten times the error of the longitude.
    EXPECT_NEAR(poi->geoPosition().x, 7.123456, 5e-7);
    EXPECT_NEAR(poi->geoPosition().y, 50.654321, 5e-6);
    EXPECT_EQ(poi->text(1, nullptr), QStringLiteral("Hütte"));
    EXPECT_EQ(poi->drawType2D(), 1);
    EXPECT_EQ(poi->drawType3D(), 1);

    gom()->clear();
    EXPECT_FALSE(format.import(write("p2.csv", "lon,lat,name\n")));
    EXPECT_EQ(format.errorCode, 24);
    EXPECT_TRUE(prompt_.boxes().isEmpty()) << "the CSV reader shows no message for a format error";
}

TEST_F(PointListFormatTest, SuffixesAndSize) {
    const QByteArray one = "7.5,50.25,\"a\"\n";
    ASCFormat asc;
    CSVFormat csv;
    // The suffix is compared without regard to case, but each reader takes just its own; another
    // one gives code 23.
    EXPECT_TRUE(asc.import(write("punkte.ASC", one)));
    EXPECT_FALSE(asc.import(write("punkte.txt", one)));
    EXPECT_EQ(asc.errorCode, 23);
    EXPECT_FALSE(csv.import(path("punkte.ASC")));
    EXPECT_EQ(csv.errorCode, 23);
    EXPECT_TRUE(ImportFacade::instance()->import(8, write("punkte.Csv", one)));
    // Exporting a point list reports success and leaves no file behind.
    EXPECT_TRUE(asc.exportAll(path("x.asc")));
    EXPECT_FALSE(QFileInfo::exists(path("x.asc")));
    EXPECT_EQ(objectCount(), 2);

    QFile big(path("big.asc"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Resizing gives a file one byte over the limit without writing any content.
    ASSERT_TRUE(big.resize(PointListFormat::kMaxBytes + 1));
    big.close();
    EXPECT_FALSE(asc.import(path("big.asc")));
    EXPECT_EQ(asc.errorCode, 50);
    // One box in total, so the refused suffixes above were silent and only the size is reported to
    // the user.
    ASSERT_EQ(prompt_.boxes().size(), 1);
    EXPECT_EQ(prompt_.boxes()[0].title, QStringLiteral("Fehler"));
    EXPECT_TRUE(prompt_.boxes()[0].text.startsWith(QStringLiteral("Datei zu groß.")));
}

TEST_F(PointListFormatTest, SixHundredPointsOfWhichOneHundredOutside) {
    useDemoMap();
    const QString file = write("p.asc", records(500, 100));
    const QString removal = QStringLiteral(
        "Die Datei enthält 600 POI(s), von denen allerdings 100 außerhalb der aktuellen Karte liegen. "
        "Sollen diese entfernt werden?");
    const QString longList = QStringLiteral(
        "Die Zahl der POIs in dieser Datei ist mit 600 so groß, dass das Einladen recht lange dauern "
        "kann.\nWollen "
        "Sie diese Datei dennoch öffnen?");
    struct Flow {
        const char* what;
        QList<QMessageBox::StandardButton> answers;
        QStringList questions;
        int added;
        int code;
    };
    // More than 500 points trigger the size question, and it is asked after the removal: 600 less
    // 100 is 500, so Yes to the first question avoids the second. No and Cancel to the size
    // question both add nothing, but No ends with code 50 and Cancel counts as success with code
    // 0.
    const std::vector<Flow> flows = {
        {"Yes removes them: 500 left, no size question", {QMessageBox::Yes}, {removal}, 500, 0},
        {"No keeps them: the size question follows",
         {QMessageBox::No, QMessageBox::Yes},
         {removal, longList},
         600,
         0},
        {"Cancel adds nothing", {QMessageBox::Cancel}, {removal}, 0, 0},
        {"No to the size question discards all",
         {QMessageBox::No, QMessageBox::No},
         {removal, longList},
         0,
         50},
        {"Cancel to the size question adds nothing",
         {QMessageBox::No, QMessageBox::Cancel},
         {removal, longList},
         0,
         0},
    };
    for (const Flow& flow : flows) {
        gom()->clear();
        prompt_.clear();
        // Answers are used up in the order they are queued, one for each question.
        for (QMessageBox::StandardButton b : flow.answers) prompt_.answer(b);
        ASCFormat format;
        EXPECT_EQ(format.import(file), flow.code == 0) << flow.what;
        EXPECT_EQ(format.errorCode, flow.code) << flow.what;
        EXPECT_EQ(objectCount(), flow.added) << flow.what;
        QStringList questions;
        // Other kinds of boxes, such as a warning after all points were discarded, are left out of
        // the comparison.
        for (const RecordingPrompt::Box& box : prompt_.boxes())
            if (box.kind == Prompt::Question) {
                questions << box.text;
                EXPECT_EQ(box.title, QStringLiteral("Rückfrage"));
                EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            }
        EXPECT_EQ(questions, flow.questions) << flow.what;
    }
    // The last flow that added: the last record of the file first.
    gom()->clear();
    // The flows above reported their progress into the same log, so it has to be emptied before
    // the values are counted.
    log_.values.clear();
    prompt_.answer(QMessageBox::Yes);
    ASCFormat format;
    ASSERT_TRUE(format.import(file));
    const QStringList added = texts();
    // Points are added from the end of the list. p500 to p599 were the ones outside and are gone,
    // so p499 comes first.
    EXPECT_EQ(added.first(), QStringLiteral("p499"));
    EXPECT_EQ(added.last(), QStringLiteral("p0"));
    EXPECT_EQ(log_.label, QStringLiteral("Import von 500 POI(s)."));
    EXPECT_EQ(log_.cancelText, QStringLiteral("Abbrechen"));
    EXPECT_EQ(log_.maximum, 500);
    // Every 500 / 150 + 1 = 4th point: 1, 5, 9, ... 497.
    ASSERT_EQ(log_.values.size(), 125);
    // Reporting starts at 1 and not at 0. The next value after 497 would be 501, beyond the last
    // point, so the maximum of 500 is never reported here.
    EXPECT_EQ(log_.values[1], 5);
    EXPECT_EQ(log_.values.last(), 497);
}

TEST_F(PointListFormatTest, AllPointsOutside) {
    useDemoMap();
    const QString file = write("p.csv", records(0, 3));
    const QString question = QStringLiteral(
        "Die Datei enthält 3 POI(s), von denen allerdings keine innerhalb der aktuellen Karte liegen. "
        "Sollen diese trotzdem geladen werden?");
    // With no point inside, the meaning of the answers is turned round: Yes keeps the points, No
    // removes them. No then leaves an empty list, which ends with code 50 like a file without
    // records, while Cancel counts as success.
    for (const auto& [answer, added, code] :
         {std::tuple{QMessageBox::Yes, 3, 0}, std::tuple{QMessageBox::No, 0, 50},
          std::tuple{QMessageBox::Cancel, 0, 0}}) {
        gom()->clear();
        prompt_.clear();
        prompt_.answer(answer);
        CSVFormat format;
        EXPECT_EQ(format.import(file), code == 0);
        EXPECT_EQ(format.errorCode, code);
        EXPECT_EQ(objectCount(), added);
        ASSERT_FALSE(prompt_.boxes().isEmpty());
        EXPECT_EQ(prompt_.boxes()[0].text, question);
        EXPECT_EQ(prompt_.boxes().size(), code == 50 ? 2 : 1) << "No leads to the no-records warning";
    }
}

TEST_F(PointListFormatTest, SizeQuestionsByCount) {
    // Each count is one above a round number: 500, 1000, 5000 and 10000. The wording gets stronger
    // with the count, and only the phrase belonging to it is checked.
    const std::vector<std::pair<int, const char*>> counts = {
        {501, "dass das Einladen recht lange dauern kann."},
        {1001, "dass sie von dieser Software nur schwer bewältigt werden kann."},
        {5001, "dass sie nicht sinnvoll genutzt werden können."},
        {10001, "dass das System völlig überfordert wäre und instabil werden könnte."},
    };
    for (const auto& [count, phrase] : counts) {
        prompt_.clear();
        prompt_.answer(QMessageBox::Cancel);
        ASCFormat format;
        // Cancel is not an error, so the import returns true although it adds nothing. No map is
        // loaded, hence the size question is the only box.
        EXPECT_TRUE(format.import(write("n.asc", records(count, 0)))) << count;
        ASSERT_EQ(prompt_.boxes().size(), 1) << count;
        EXPECT_TRUE(prompt_.boxes()[0].text.startsWith(
            QStringLiteral("Die Zahl der POIs in dieser Datei ist mit %1 so groß, ").arg(count)))
            << count;
        EXPECT_TRUE(prompt_.boxes()[0].text.contains(QString::fromUtf8(phrase))) << count;
        EXPECT_EQ(objectCount(), 0);
    }
    prompt_.clear();
    ASCFormat format;
    EXPECT_TRUE(format.import(write("n.asc", records(500, 0))));
    EXPECT_TRUE(prompt_.boxes().isEmpty()) << "500 points ask nothing";
}

TEST_F(PointListFormatTest, ProgressOfTheCsvReaderAndItsCancel) {
    // With 40 points the step is 40 / 150 + 1 = 1, so every point is reported. The cancel is
    // noticed after value 10, and the ten points added by then stay: p39 down to p30.
    log_.cancelAt = 10;
    CSVFormat format;
    ASSERT_TRUE(format.import(write("p.csv", records(40, 0))));
    // Unlike the label of the ASC reader, this one has no full stop at its end.
    EXPECT_EQ(log_.label, QStringLiteral("Import von 40 POI(s)"));
    EXPECT_EQ(log_.values, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(texts(), QStringList({"p39", "p38", "p37", "p36", "p35", "p34", "p33", "p32", "p31", "p30"}))
        << "the points not yet added are discarded";
}

}  // namespace
