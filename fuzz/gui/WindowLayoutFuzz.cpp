// The main window's layout file ("WindowLayout": where the window stood and
// how its docks and bars were arranged): read into a main window with a dock
// and a tool bar as the program does at start-up, then written back.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/XML_File.h"
#include "gui/TiravelGUI/WinBrevant.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>

#include <stdexcept>

namespace {

// QMainWindow::saveState of a window with the dock and the bar below.
const char kWorkspace[] =
    "000000ff00000000fd00000001000000000000000000000000fc0200000001fb000000160064006f0063006b004f0062006a00"
    "65006b007400650100000000ffffffff0000001300ffffff000000000000000000000004000000040000000800000008fc00"
    "00000100000002000000010000001a0074006f006f006c005700650072006b007a00650075006700650100000000ffffffff"
    "0000000000000000";

void writeLayout(const std::string& path, bool maximized, const P2D& pos, const P2D& size, const char* workspace) {
    XML_File f;
    if (!f.openForSave(QString::fromStdString(path), QStringLiteral("WindowLayout")))
        throw std::runtime_error("cannot write " + path);
    XML_File main = f.addElement(QStringLiteral("MainWin"));
    main.writeBool(QStringLiteral("Visible"), true);
    main.writeBool(QStringLiteral("Maximized"), maximized);
    main.writeBool(QStringLiteral("Minimized"), false);
    main.writeP2D(QStringLiteral("Pos"), pos);
    main.writeP2D(QStringLiteral("Size"), size);
    f.writeCData(QStringLiteral("Workspace"), QString::fromLatin1(workspace));
    if (!f.close()) throw std::runtime_error("cannot write " + path);
}

#ifndef GLIDORA_FUZZ_SEED_PROGRAM
// Layouts place widgets: this process needs a QApplication (on the offscreen
// platform), made before the frame would make its QCoreApplication.
struct WidgetApplication {
    WidgetApplication() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "WindowLayoutFuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
};
const WidgetApplication widgetApplication;
#endif

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string plain = seeds.scratch("norm.xml");
    writeLayout(plain, false, P2D(11, 30), P2D(1267, 870), "");
    seeds.addFile("norm.xml", plain);
    const std::string docked = seeds.scratch("docked.xml");
    writeLayout(docked, true, P2D(1930, 0), P2D(800, 600), kWorkspace);
    seeds.addFile("docked.xml", docked);
}

GLIDORA_FUZZ_TARGET(data, size) {
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Objekte"));
    dock->setObjectName(QStringLiteral("dockObjekte"));
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    auto* bar = new QToolBar(QStringLiteral("Werkzeuge"));
    bar->setObjectName(QStringLiteral("toolWerkzeuge"));
    window.addToolBar(bar);
    const QString input = QString::fromStdString(fuzz::writeInput("input.xml", data, size));
    if (!WinBrevant::loadLayout(&window, input)) return;
    if (!WinBrevant::saveLayout(&window, QString::fromStdString(fuzz::scratchDir() + "/output.xml")))
        __builtin_trap();  // a read layout can be stored again
}
