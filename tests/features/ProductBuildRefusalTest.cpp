// The product builder and the demo generator as a user runs them: a build
// that fails or is refused (a way beyond the cap, a cut-off .pbf, an empty
// file, a full disk, a signal) leaves no file of its own, and the product
// that was there stays byte for byte, with its registry entry; the message
// is German and names the file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <osmium/builder/attr.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/memory/buffer.hpp>

#include <csignal>
#include <functional>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestData.h"

namespace {

// A coordinate as OSM files write it, whatever the locale.
std::string coordinate(double v) { return QByteArray::number(v, 'f', 7).toStdString(); }

// Streets of a small town: a row of nodes along two ways.
std::string townOsm() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n";
    for (int i = 1; i <= 20; ++i)
        xml += "  <node id=\"" + std::to_string(i) + "\" lat=\"" + coordinate(55.68 + 0.0005 * (i % 10)) +
               "\" lon=\"" + coordinate(12.57 + 0.001 * (i / 10)) + "\"/>\n";
    xml += "  <way id=\"100\">";
    for (int i = 1; i <= 10; ++i) xml += "<nd ref=\"" + std::to_string(i) + "\"/>";
    xml +=
        "<tag k=\"highway\" v=\"residential\"/><tag k=\"name\" v=\"Stra\xC3\x9F"
        "e\"/></way>\n  <way id=\"101\">";
    for (int i = 10; i <= 20; ++i) xml += "<nd ref=\"" + std::to_string(i) + "\"/>";
    return xml + "<tag k=\"highway\" v=\"primary\"/></way>\n</osm>\n";
}

// One way of n nodes.
std::string longWayOsm(int n) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n";
    for (int i = 1; i <= n; ++i)
        xml += "<node id=\"" + std::to_string(i) + "\" lat=\"" + coordinate(55.6 + 1e-6 * i) +
               "\" lon=\"12.5\"/>\n";
    xml += "<way id=\"4711\">";
    for (int i = 1; i <= n; ++i) xml += "<nd ref=\"" + std::to_string(i) + "\"/>";
    return xml + "<tag k=\"highway\" v=\"residential\"/></way>\n</osm>\n";
}

// A .pbf of 5,000 nodes on a way, cut off in the middle of its data.
void writeCutPbf(const std::string& path) {
    using namespace osmium::builder::attr;
    osmium::memory::Buffer buffer{1 << 20, osmium::memory::Buffer::auto_grow::yes};
    std::vector<osmium::object_id_type> refs;
    for (int i = 1; i <= 5000; ++i) {
        osmium::builder::add_node(buffer, _id(i), _version(1),
                                  _location(12.5 + 1e-5 * i, 55.6 + 1e-5 * (i % 7)));
        refs.push_back(i);
    }
    osmium::builder::add_way(buffer, _id(1), _version(1), _nodes(refs), _tag("highway", "residential"));
    {
        osmium::io::Writer writer{path, osmium::io::overwrite::allow};
        writer(std::move(buffer));
        writer.close();
    }
    const std::string whole = test::readFile(path);
    test::writeFile(path, whole.substr(0, whole.size() / 2));
}

// Every file and folder below root (hidden ones too) with its bytes.
std::map<QString, QByteArray> snapshot(const QString& root) {
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        out[QDir(root).relativeFilePath(path)] = it.fileInfo().isDir()         ? QByteArray("<dir>")
                                                 : f.open(QIODevice::ReadOnly) ? f.readAll()
                                                                               : QByteArray("<unreadable>");
    }
    return out;
}

struct ToolRun {
    int code = -1;
    bool crashed = false;
    QString messages;
};

enum class Stop { None, Term, Int };

// Runs a tool. With a file-size limit every file it writes beyond that many
// bytes fails, as on a full disk. With a stop the signal comes once the tool
// reads its input, a pipe that it blocks on, or, without a pipe, once
// `writing` tells that it writes.
ToolRun runTool(const char* program, const QStringList& args, const QString& home, qint64 sizeLimit = 0,
                Stop stop = Stop::None, const std::string& pipe = std::string(),
                const std::function<bool()>& writing = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The user's folders in the test's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QLatin1String(xdg), home + QLatin1Char('/') + QLatin1String(xdg));
    // The leak checks of a sanitizer build look at the tools too, with the
    // test programs' own list of what libraries outside the project lose;
    // the thread checks likewise with their list of what uninstrumented
    // libraries (Qt's pooled drawing threads) hand each other.
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               QStringLiteral("suppressions=") + QString::fromStdString(test::dataPath("../support/lsan.supp")));
    env.insert(QStringLiteral("TSAN_OPTIONS"),
               QStringLiteral("suppressions=") + QString::fromStdString(test::dataPath("../support/tsan.supp")));
    p.setProcessEnvironment(env);
    if (sizeLimit > 0)
        p.setChildProcessModifier([sizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(sizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(QString::fromUtf8(program), args);
    EXPECT_TRUE(p.waitForStarted());
    int writer = -1;
    const int sig = stop == Stop::Term ? SIGTERM : SIGINT;
    if (stop != Stop::None && pipe.empty()) {
        while (!writing() && p.state() == QProcess::Running) p.waitForFinished(20);
        EXPECT_EQ(p.state(), QProcess::Running) << "the tool ended before it wrote";
        kill(pid_t(p.processId()), sig);
    } else if (stop != Stop::None) {
        // Opening the pipe for writing succeeds once the tool reads it.
        while ((writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && p.state() == QProcess::Running)
            p.waitForFinished(20);
        EXPECT_GE(writer, 0) << "the tool did not read its input";
        if (writer >= 0) {
            const char head[] =
                "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n<node id=\"1\" lat=\"55.6\" ";
            EXPECT_GT(::write(writer, head, sizeof head - 1), 0);
            kill(pid_t(p.processId()), sig);
        }
    }
    EXPECT_TRUE(p.waitForFinished(600000));
    if (writer >= 0) ::close(writer);
    ToolRun r;
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.code = p.exitCode();
    r.messages = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Every difference between two snapshots, as failures.
void expectSame(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after) {
    for (const auto& [path, bytes] : after)
        if (!before.count(path)) ADD_FAILURE() << "left behind: " << path.toStdString();
    for (const auto& [path, bytes] : before) {
        const auto now = after.find(path);
        if (now == after.end())
            ADD_FAILURE() << "gone: " << path.toStdString();
        else if (now->second != bytes)
            ADD_FAILURE() << "changed: " << path.toStdString();
    }
}

// A product of the demo generator around the small town (inputs/town.osm)
// in work/out-keep, entered in work/registry.
struct Installed {
    test::TempDir inputs, work;
    QString root = QString::fromStdString(work.path());
    QString product = root + QStringLiteral("/out-keep"), registry = root + QStringLiteral("/registry");
    QString home = QString::fromStdString(inputs.file("home"));
    testing::AssertionResult make() {
        test::writeFile(inputs.file("town.osm"), townOsm());
        const ToolRun made =
            runTool(GLIDORA_DEMODATA,
                    {QStringLiteral("--size"), QStringLiteral("16"), QStringLiteral("--registry"), registry,
                     QStringLiteral("--osm"), QString::fromStdString(inputs.file("town.osm")), product},
                    home);
        if (made.code != 0) return testing::AssertionFailure() << made.messages.toStdString();
        if (!QFile::exists(product + QStringLiteral("/Features/FeatureData.dbc")) ||
            !QFile::exists(registry + QStringLiteral("/registry.ini")))
            return testing::AssertionFailure() << "no product or no registry entry";
        return testing::AssertionSuccess();
    }
};

TEST(ProductBuildRefusal, ARefusedBuildLeavesTheProductAndItsRegistryEntryAsTheyWere) {
    Installed installed;
    ASSERT_TRUE(installed.make());
    const test::TempDir& inputs = installed.inputs;
    const QString &root = installed.root, &product = installed.product, &registry = installed.registry,
                  &home = installed.home;
    const QString other = root + QStringLiteral("/out-new");
    const std::map<QString, QByteArray> before = snapshot(root);

    test::writeFile(inputs.file("long.osm"), longWayOsm(100001));
    writeCutPbf(inputs.file("cut.osm.pbf"));
    test::writeFile(inputs.file("empty.osm"), "");
    ASSERT_EQ(mkfifo(inputs.file("pipe.osm").c_str(), 0600), 0);
    const struct Case {
        const char* what;
        const char* file;
        qint64 sizeLimit;
        Stop stop;
        const char* message;  // a part of the German message
    } cases[] = {
        {"a way of 100,001 nodes", "long.osm", 0, Stop::None, "Weg 4711 hat 100001 Punkte"},
        {"a cut-off .pbf", "cut.osm.pbf", 0, Stop::None, "PBF-Fehler: die Datei endet mitten in einem Block"},
        {"an empty file", "empty.osm", 0, Stop::None, "kein Element gefunden"},
        {"a full disk", "town.osm", 48 * 1024, Stop::None, "kann nicht"},
        {"SIGTERM", "pipe.osm", 0, Stop::Term, "Abgebrochen durch das Signal SIGTERM"},
        {"SIGINT", "pipe.osm", 0, Stop::Int, "Abgebrochen durch das Signal SIGINT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString input = QString::fromStdString(inputs.file(c.file));
        const struct {
            const char* program;
            QStringList args;
        } tools[] = {
            {GLIDORA_DEMODATA,
             {QStringLiteral("--size"), QStringLiteral("16"), QStringLiteral("--registry"), registry,
              QStringLiteral("--osm"), input, product}},
            {GLIDORA_DEMODATA,
             {QStringLiteral("--size"), QStringLiteral("16"), QStringLiteral("--registry"), registry,
              QStringLiteral("--osm"), input, other}},
            {GLIDORA_MKFEATUREDB, {input, product}},
        };
        for (const auto& t : tools) {
            SCOPED_TRACE(t.program + (" " + t.args.join(QLatin1Char(' ')).toStdString()));
            const ToolRun r = runTool(t.program, t.args, home, c.sizeLimit, c.stop, inputs.file(c.file));
            EXPECT_FALSE(r.crashed);
            EXPECT_NE(r.code, 0);
            if (c.stop != Stop::None) {
                EXPECT_EQ(r.code, 128 + (c.stop == Stop::Term ? SIGTERM : SIGINT));
            }
            EXPECT_TRUE(r.messages.contains(QString::fromUtf8(c.message))) << r.messages.toStdString();
            // Refusals of the data name the file.
            if (c.stop == Stop::None && c.sizeLimit == 0) {
                EXPECT_TRUE(r.messages.contains(input)) << r.messages.toStdString();
            }
            expectSame(before, snapshot(root));
        }
    }
}

// Stopped while it writes the databases (a scale-up of 100,000 places keeps
// it at them for a while), the builder leaves the product as it was.
TEST(ProductBuildRefusal, ABuildStoppedWhileItWritesLeavesTheProductAsItWas) {
    Installed installed;
    ASSERT_TRUE(installed.make());
    const std::map<QString, QByteArray> before = snapshot(installed.root);
    const QDir product(installed.product);
    const auto writing = [&] {
        for (const QString& staging :
             product.entryList({QStringLiteral(".Features.tmp-*")}, QDir::Dirs | QDir::Hidden))
            if (QFile::exists(product.filePath(staging + QStringLiteral("/Features/FeatureData.dbc.tmp"))) ||
                QFile::exists(product.filePath(staging + QStringLiteral("/Features/FeatureData2.dbc.tmp"))))
                return true;
        return false;
    };
    const ToolRun r = runTool(GLIDORA_MKFEATUREDB,
                              {QStringLiteral("--places"), QStringLiteral("100000"),
                               QString::fromStdString(installed.inputs.file("town.osm")), installed.product},
                              installed.home, 0, Stop::Term, std::string(), writing);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.code, 128 + SIGTERM);
    EXPECT_TRUE(r.messages.contains(QStringLiteral("Abgebrochen durch das Signal SIGTERM")))
        << r.messages.toStdString();
    expectSame(before, snapshot(installed.root));
}

}  // namespace
