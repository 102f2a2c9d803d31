// The program itself on a generated demo installation in a temporary folder
// with its own home: it shows the demo map in 2D and the demo terrain in 3D,
// and closing it saves the settings and ends with code 0. The test hook of
// the program writes the pictures of both views and closes the window.
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The share of map pixels: the demo map's meadow, forest and contour colours
// (and the terrain's, which wears the map) have more green than blue; the
// empty views are white, grey or sky blue, the 2D grid red.
double mapShare(const QImage& picture) {
    int map = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.green() > c.blue() + 15) ++map;
        }
    return double(map) / (double(picture.width()) * picture.height());
}

// Distinct colours of a picture (at most `enough` counted).
int distinctColours(const QImage& picture, int enough = 64) {
    QSet<QRgb> seen;
    for (int y = 0; y < picture.height() && seen.size() < enough; y += 3)
        for (int x = 0; x < picture.width() && seen.size() < enough; x += 3) seen.insert(picture.pixel(x, y));
    return int(seen.size());
}

TEST(ProgramRun, ShowsBothViewsAndSavesTheSettingsOnClosing) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath("home"), folder = dir.filePath("demo"), pictures = dir.filePath("pictures");
    demo::Options options;
    options.size = 256;
    // The program's registry is below its configuration folder.
    options.registryFolder = home + "/.config/Glidora/Glidora";
    QString error;
    ASSERT_TRUE(demo::generateDemoData(folder, options, &error)) << error.toStdString();
    // As in an installation, the program's own files are beside it.
    const QString program = folder + "/glidora";
    ASSERT_TRUE(QFile::copy(QStringLiteral(GLIDORA_PROGRAM), program));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("GLIDORA_TEST_PICTURES", pictures);
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(folder);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, {});
    ASSERT_TRUE(run.waitForStarted(10000));
    const bool finished = run.waitForFinished(240000);
    if (!finished) run.kill(), run.waitForFinished(5000);
    const QByteArray output = run.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();

    for (const char* name : {"view2d.png", "view3d.png"}) {
        const QImage picture(pictures + "/" + name);
        ASSERT_FALSE(picture.isNull()) << name << "\n" << output.toStdString();
        EXPECT_GT(picture.width(), 50) << name;
        // Not blank: a map or a terrain has many colours, an empty view one;
        // the demo map covers the middle of the 2D view, the terrain most of
        // the 3D view.
        EXPECT_GE(distinctColours(picture), 64) << name;
        EXPECT_GT(mapShare(picture), 0.05) << name;
    }

    // The settings went to the user's folder below the temporary home.
    QStringList saved;
    QDirIterator it(home, {"Glidora.xml"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) saved << it.next();
    ASSERT_EQ(saved.size(), 1) << saved.join(", ").toStdString();
    QFile file(saved.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Glidora-Config-File"));
    EXPECT_TRUE(text.contains("WINDOW_SETTINGS"));
}

}  // namespace
