// glidora [/velmar | /velmar2] [[/open] FILE]
//
// The program: the start-up sequence over the real windows and engines; the
// process ends from the main window's stop sequence (or with code 1 when the
// start fails), never by returning from here.

#include "GPSModels/GpsFormatHooksInstall.h"
#include "app/startup/LCApplication.h"
#include "app/startup/Startup.h"
#include "glidora/GpsFollowHook.h"
#include "glidora/ProgramPorts.h"
#include "glidora/TestHook.h"
#include "render/GLFormat.h"
#include "terrain/texture/TexData.h"

int main(int argc, char** argv) {
    prepareOpenGL();
    // Every object made here lives until the process ends with _exit.
    auto* app = new LCApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Glidora"));
    QCoreApplication::setApplicationName(QStringLiteral("Glidora"));
    installTerrainDisplayHooks();
    // The log and Magellan formats reach the NMEA parser and the Magellan
    // files of the GPS layer through these hooks.
    installGpsFormatHooks();

    auto* ports = new ProgramStartPorts;
    auto* idle = new ProgramIdlePorts;
    TestHook::fromEnvironment(*idle);
    GpsFollowHook::fromEnvironment();
    auto* start =
        new Startup(*ports, *idle, QCoreApplication::applicationFilePath(), app->arguments().mid(1));
    const int code = start->run(1, Startup::kSteps);
    ports->exitProcess(code < 0 ? 0 : code);
    return code;
}
