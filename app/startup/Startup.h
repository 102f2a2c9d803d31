#pragma once
// The program's start as a fixed sequence of 47 named steps: the installed
// products, the user settings, the translation, the data disc, the splash,
// the engines, the main window, the idle loop, the start views, and the
// event loop. Each step reaches the libraries built on the shell through
// StartupPorts, so the sequence can be run and checked in stages:
//
//   Startup start(ports, idlePorts, argv0, arguments);
//   int code = start.run(1, 18);       // -1: go on; otherwise the exit code
//   if (code < 0) code = start.run(19, Startup::kSteps);
//
// A step that ends the program calls StartupPorts::exitProcess and stops
// the run with its code.

#include "app/startup/CommandLine.h"
#include "app/startup/StartupPorts.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class IdleLoop;
class QTranslator;
class WLoading;
class WinStartInfo;

class Startup {
public:
    static constexpr int kSteps = 47;

    Startup(StartupPorts& ports, IdlePorts& idlePorts, const QString& programFile,
            const QStringList& arguments);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Runs steps first..last (1-based, inclusive). -1 when the program goes
    // on; otherwise the exit code of the step that ended it.
    int run(int first, int last);

    // The name of a step (1..kSteps).
    static const char* stepName(int step);
    // The names of the steps run so far, in order.
    const QStringList& stepsRun() const { return stepsRun_; }

    // --- Process-wide values start-up sets ------------------------------------
    const CommandLine& commandLine() const { return commandLine_; }
    const QString& baseFolder() const { return baseFolder_; }
    const QString& qmFile() const { return qmFile_; }
    const std::string& mapFile() const { return mapFile_; }
    const std::string& helpFile() const { return helpFile_; }
    QTranslator* translator() const { return translator_.get(); }
    bool translationInstalled() const { return translationInstalled_; }
    const QString& config3DPath() const { return config3D_; }
    bool openGLFeatures() const { return openGLFeatures_; }
    HeightUnderCursor* heightUnderCursor() const { return heightRecord_; }
    IdleLoop* idleLoop() const { return idleLoop_.get(); }
    WLoading* splash() const { return splash_.get(); }
    WinStartInfo* startInfo() const { return startInfo_; }
    // The raster cache size step 14 gave the raster layer.
    long rasterCacheSize() const { return rasterCache_; }
    quint32 textureBudget() const { return textureBudget_; }

    // The memory budget for a physical memory size: 60 percent, clamped to
    // the unsigned 32-bit range.
    static quint32 textureBudgetFor(quint64 physicalBytes);
    // The raster cache for a TEXTURECACHE value (KiB, or -1 for the default).
    static long rasterCacheFor(int textureCache);

    // The German texts of the start's messages.
    static QString noMapDataText();
    // The hint an installed program adds to that message: how to write the
    // demo product into `productFolder`.
    static QString noProductHint(const QString& productFolder);

private:
    bool step(int n);
    bool end(int code);

    StartupPorts& ports_;
    IdlePorts& idlePorts_;
    QString programFile_;
    QStringList arguments_;
    QStringList stepsRun_;
    int exitCode_ = -1;

    CommandLine commandLine_;
    QString baseFolder_;
    QString qmFile_;
    std::string mapFile_, helpFile_;
    // Owned here; the program never destroys its Startup (it ends with
    // _exit), tests do.
    std::unique_ptr<QTranslator> translator_;
    bool translationInstalled_ = false;
    QString config3D_;
    bool openGLFeatures_ = false;
    HeightUnderCursor* heightRecord_ = nullptr;
    std::unique_ptr<IdleLoop> idleLoop_;
    std::unique_ptr<WLoading> splash_;
    WinStartInfo* startInfo_ = nullptr;
    long rasterCache_ = 0;
    quint32 textureBudget_ = 0;
};
