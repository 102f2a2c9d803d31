// The main window's layout file (where the window stood and how its docks and
// bars were arranged), the full-screen switches of the two views and the
// settings pushed to the views after the options dialog.
//
// The layout file is an XML file with the root "Root" (FileFormat
// "WindowLayout"): MainWin holds Visible, Maximized, Minimized, Pos and Size,
// Workspace the window state of QMainWindow::saveState(0) as hex text.

#include "gui/TiravelGUI/WinBrevant.h"

#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/WinOptions.h"
#include "features/FeatureManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinVectorSelector.h"

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>

#include <cmath>
#include <limits>

namespace {

const QString kLayoutFormat = QStringLiteral("WindowLayout");

// A stored coordinate truncated to a whole pixel; out-of-range or broken
// values give the default.
int toPixel(double v, int def) {
    if (!std::isfinite(v) || std::fabs(v) > 1e6) return def;
    return int(std::trunc(v));
}

// Hex text of two digits per byte; empty for anything else.
QByteArray decodeState(const QString& text) {
    const QByteArray hex = text.trimmed().toLatin1();
    if (hex.size() % 2 != 0) return {};
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    return QByteArray::fromHex(hex);
}

// --- Saved window state ---------------------------------------------------------
// QMainWindow::restoreState trusts the positions and the nesting it reads (a
// dock area index outside the four areas writes outside its table), so a
// state from the file is walked first in the layout QMainWindow::saveState
// writes: the version header, then dock areas, floating tab groups and tool
// bar lines. Anything else, a read past the end or a nesting deeper than any
// window has, and the state is not restored.

constexpr uchar kDockAreasMarker = 0xfd;
constexpr uchar kFloatingTabsMarker = 0xf9;
constexpr uchar kToolBarsMarker = 0xfe;
constexpr uchar kToolBarsMarkerEx = 0xfc;
constexpr uchar kSequenceMarker = 0xfc;
constexpr uchar kTabMarker = 0xfa;
constexpr uchar kWidgetMarker = 0xfb;
constexpr int kAreaCount = 4;
constexpr int kMaxAreaNesting = 64;

bool skipInts(QDataStream& in, int count) {
    qint32 v;
    for (int i = 0; i < count; ++i) in >> v;
    return in.status() == QDataStream::Ok;
}

// One dock area (a sequence or a tab group) with its items.
bool checkDockArea(QDataStream& in, int depth) {
    if (depth > kMaxAreaNesting) return false;
    uchar marker = 0;
    in >> marker;
    if (marker != kSequenceMarker && marker != kTabMarker) return false;
    if (marker == kTabMarker && !skipInts(in, 1)) return false;  // the current tab
    uchar orientation = 0;
    qint32 count = 0;
    in >> orientation >> count;
    if (in.status() != QDataStream::Ok || count < 0) return false;
    for (qint32 i = 0; i < count; ++i) {
        uchar item = 0;
        in >> item;
        if (item == kWidgetMarker) {
            QString name;
            uchar flags = 0;
            in >> name >> flags;
            if (!skipInts(in, 4)) return false;  // position and size, or the floating geometry
        } else if (item == kSequenceMarker) {
            if (!skipInts(in, 4) || !checkDockArea(in, depth + 1)) return false;
        } else {
            return false;
        }
    }
    return in.status() == QDataStream::Ok;
}

bool checkDockAreas(QDataStream& in) {
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > kAreaCount) return false;
    for (qint32 i = 0; i < count; ++i) {
        qint32 area = -1;
        in >> area;
        if (area < 0 || area >= kAreaCount || !skipInts(in, 2) || !checkDockArea(in, 1)) return false;
    }
    return skipInts(in, 2 + 4);  // the central widget's size, the four corners
}

bool checkToolBars(QDataStream& in, bool extended) {
    qint32 lines = 0;
    in >> lines;
    if (in.status() != QDataStream::Ok || lines < 0) return false;
    for (qint32 i = 0; i < lines; ++i) {
        qint32 area = -1, count = 0;
        in >> area >> count;
        if (in.status() != QDataStream::Ok || area < 0 || area >= kAreaCount || count < 0) return false;
        for (qint32 k = 0; k < count; ++k) {
            QString name;
            uchar shown = 0;
            in >> name >> shown;
            if (!skipInts(in, extended ? 4 : 3)) return false;
        }
    }
    return true;
}

bool isRestorableState(const QByteArray& state) {
    QDataStream in(state);
    qint32 marker = 0, version = -1;
    in >> marker >> version;
    if (in.status() != QDataStream::Ok || marker != 0xff || version != 0) return false;
    while (!in.atEnd()) {
        uchar part = 0;
        in >> part;
        bool ok = false;
        if (part == kDockAreasMarker)
            ok = checkDockAreas(in);
        else if (part == kFloatingTabsMarker)
            ok = skipInts(in, 4) && checkDockArea(in, 1);
        else if (part == kToolBarsMarker || part == kToolBarsMarkerEx)
            ok = checkToolBars(in, part == kToolBarsMarkerEx);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// --- Layout file ----------------------------------------------------------------

int WinBrevant::layoutLeftEdge(int x, int screenCount, int primaryScreenWidth) {
    if (screenCount == 1 && primaryScreenWidth > 0 && x >= primaryScreenWidth) x -= primaryScreenWidth;
    return x;
}

void WinBrevant::readWindowGeometry(XML_File element, QMainWindow* window, QWidget* frame, QAction* action,
                                    bool geometryOnly) {
    if (!element.isValid() || !window) return;
    const bool maximized = element.readBool(QStringLiteral("Maximized"), false);
    const bool minimized = element.readBool(QStringLiteral("Minimized"), false);
    const P2D pos = element.readP2D(QStringLiteral("Pos"), P2D(11, 30));
    const P2D size = element.readP2D(QStringLiteral("Size"), P2D(1267, 870));
    int x = toPixel(pos.x, 11);
    const int y = toPixel(pos.y, 30);
    const int w = std::max(0, toPixel(size.x, 1267));
    const int h = std::max(0, toPixel(size.y, 870));

    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    x = layoutLeftEdge(x, int(screens.size()), primary ? primary->geometry().width() : 0);

    const QRect r(x, y, w, h);
    if (frame && frame != window) frame->setGeometry(r);
    window->setGeometry(r);
    if (geometryOnly) return;

    if (maximized)
        window->showMaximized();
    else if (minimized)
        window->showMinimized();
    else
        window->showNormal();
    const bool visible = element.readBool(QStringLiteral("Visible"), true);
    if (visible) {
        if (frame) frame->show();
        window->show();
    } else {
        window->hide();
    }
    if (action) action->setChecked(visible);
}

void WinBrevant::writeWindowGeometry(XML_File element, QWidget* window) {
    if (!element.isValid() || !window) return;
    element.writeBool(QStringLiteral("Visible"), window->isVisible());
    element.writeBool(QStringLiteral("Maximized"), window->isMaximized());
    element.writeBool(QStringLiteral("Minimized"), window->isMinimized());
    const QRect g = window->geometry();
    element.writeP2D(QStringLiteral("Pos"), P2D(g.x(), g.y()));
    element.writeP2D(QStringLiteral("Size"), P2D(g.width(), g.height()));
}

bool WinBrevant::loadLayout(QMainWindow* window, const QString& file) {
    if (!window || file.isEmpty()) return false;
    XML_File f;
    if (!f.openForLoad(file, kLayoutFormat)) return false;
    XML_File main = f.getElement(QStringLiteral("MainWin"));
    if (!main.isValid()) return false;
    readWindowGeometry(main, window, window, nullptr, true);
    const QByteArray state = decodeState(f.readString(QStringLiteral("Workspace"), QString()));
    if (!state.isEmpty() && isRestorableState(state)) window->restoreState(state, 0);
    readWindowGeometry(main, window, window, nullptr, false);
    return true;
}

bool WinBrevant::saveLayout(QMainWindow* window, const QString& file) {
    if (!window || file.isEmpty()) return false;
    XML_File f;
    if (!f.openForSave(file, kLayoutFormat)) return false;
    writeWindowGeometry(f.addElement(QStringLiteral("MainWin")), window);
    f.writeCData(QStringLiteral("Workspace"), QString::fromLatin1(window->saveState(0).toHex()));
    // XML_File::close writes through a temporary file and a rename.
    return f.close();
}

bool WinBrevant::loadLayout(const QString& file) { return loadLayout(this, file); }

bool WinBrevant::saveLayout(const QString& file) { return saveLayout(this, file); }

QString WinBrevant::userLayoutFile() const {
    const Product* p = Product::current();
    if (!p || p->getWindowLayoutFileName().isEmpty()) return QString();
    const QString folder = p->getUserConfigDir();
    if (folder.isEmpty()) return QString();
    return QDir::fromNativeSeparators(folder) + p->getWindowLayoutFileName() + QStringLiteral(".xml");
}

// "NormLayout.xml" of the program (the program folder, then the product's
// installation folder); never the working folder, which may be anything.
QString WinBrevant::defaultLayoutFile() { return programDataFile(QStringLiteral("NormLayout.xml")); }

void WinBrevant::loadWins(QMainWindow* window, const QString& userFile, const QString& defaultFile) {
    if (userFile.isEmpty()) {
        if (!defaultFile.isEmpty()) loadLayout(window, defaultFile);
        return;
    }
    if (QFileInfo::exists(userFile)) {
        if (loadLayout(window, userFile)) return;
        // A broken user file is replaced by the default, but only when there
        // is a default to replace it with.
        if (defaultFile.isEmpty() || !QFileInfo(defaultFile).isFile()) return;
        QFile::remove(userFile);
        QFile::copy(defaultFile, userFile);
        QFile(userFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::ReadOther);
        loadLayout(window, userFile);
        return;
    }
    QDir().mkpath(QFileInfo(userFile).absolutePath());
    if (defaultFile.isEmpty()) return;
    if (QFile::copy(defaultFile, userFile))
        QFile(userFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::ReadOther);
    loadLayout(window, defaultFile);
}

void WinBrevant::saveWins(QMainWindow* window, const QString& userFile) {
    if (userFile.isEmpty()) return;
    QDir().mkpath(QFileInfo(userFile).absolutePath());
    saveLayout(window, userFile);
}

void WinBrevant::slotLoadWins() { loadWins(this, userLayoutFile(), defaultLayoutFile()); }

void WinBrevant::slotNormWins() {
    const QString file = defaultLayoutFile();
    if (!file.isEmpty()) loadLayout(file);
}

void WinBrevant::slotSaveWins() { saveWins(this, userLayoutFile()); }

// --- Full screen ----------------------------------------------------------------

void WinBrevant::slotFullscreen2D(bool on) {
    if (on == fullscreen2D_) return;
    if (on) {
        visible3DBefore2DFullscreen_ = win3D_->isVisible();
        win2D_->statusBar()->show();
        win2D_->setParent(this, Qt::Window);
        win2D_->move(0, 0);
        win2D_->showFullScreen();
        // The window's own full-screen key must switch back from here.
        const QSignalBlocker quiet(win2D_->actionFullscreen);
        win2D_->actionFullscreen->setChecked(true);
    } else {
        const Product* p = Product::current();
        if (visible3DBefore2DFullscreen_ && p && p->isMode3D()) win3D_->show();
        win2D_->showNormal();
        restore2DView();
        win2D_->applyStatusBarOption();
        const QSignalBlocker quiet(win2D_->actionFullscreen);
        win2D_->actionFullscreen->setChecked(false);
        // The map draws at its place again at once, not at the next move of
        // the pointer: now and once the window system has placed it.
        win2D_->slotUpdate();
        QTimer::singleShot(0, win2D_, &Win2D::slotUpdate);
    }
    fullscreen2D_ = on;
}

void WinBrevant::slotFullscreen3D(bool on) {
    if (on == fullscreen3D_) return;
    if (on) {
        visible2DBefore3DFullscreen_ = win2D_->isVisible();
        win3D_->showStatusBar();
        win3D_->setParent(this, Qt::Window);
        win3D_->move(pos());
        win3D_->showFullScreen();
        const QSignalBlocker quiet(win3D_->actionFullscreen);
        win3D_->actionFullscreen->setChecked(true);
    } else {
        if (visible2DBefore3DFullscreen_) win2D_->show();
        win3D_->showNormal();
        restore3DView();
        win3D_->slotUpdate();
        QTimer::singleShot(0, win3D_, &Win3D::slotUpdate);
        const QSignalBlocker quiet(win3D_->actionFullscreen);
        win3D_->actionFullscreen->setChecked(false);
    }
    fullscreen3D_ = on;
}

void WinBrevant::slot_look_map_fullscreen() {
    if (!startCommand(tb_look_map_fullscreen, 1)) return;
    if (is2DActive())
        slotFullscreen2D(true);
    else
        slotFullscreen3D(true);
}

// --- Settings to the views ------------------------------------------------------

void WinBrevant::slotOptions() {
    if (options_) Prompt::exec(*options_);
}

// The views, then the coordinate service take the settings; the vector layer
// chooser shows and passes on its saved state, the feature manager takes the
// height scale.
void WinBrevant::slotApplyOptions() {
    win3D_->slotApplyOptions();
    win2D_->slotApplyOptions();
    if (options_) {
        options_->applyCoordSystem();
        options_->applyCoordSubSystem();
    }
    if (vectorSelector_) {
        vectorSelector_->updateTree(ConfigManager::instance()->getVectorSettings());
        vectorSelector_->applyToFeatures();
    }
    FeatureManager::instance()->setHeightScale(ConfigManager::instance()->getScaleZ() / 100.0);
    emit sigApplyOptions();
}
