/*
 * Runs a yellow help dialog whose pages can steer the real mouse pointer to a control of the
 * application. A link starting with ID: is parsed by slotShowButtonClicked, which finds objects by
 * name; guideTo checks a candidate against the id that tutorialIdOf builds and queues one or more
 * moves. A 15 ms timer calls slotDraw, which plays the front move step by step. Tabs are switched
 * when a move ends, so the next move in the queue can rely on the new layout. host_ supplies the
 * root window, the tool box and callbacks; without a root, ID links do nothing.
 */
#include "gui/TiravelGUI/WinAssistant.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

namespace {

// Steps run from 0 to 40 inclusive, so a move takes 41 ticks, about 0.6 seconds at 15 ms each.
constexpr int kLastStep = 40;

// Function-local statics, so the replacement is shared by all assistants in the process. An empty
// function means the real cursor is used.
std::function<QPoint()>& pointerGetter() {
    static std::function<QPoint()> get;
    return get;
}

std::function<void(const QPoint&)>& pointerSetter() {
    static std::function<void(const QPoint&)> set;
    return set;
}

bool startsWithCi(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The first action whose associated objects include the widget.
QString actionNameOf(QWidget* w) {
    // A default action without a name is passed over, and the search through the window's actions
    // goes on.
    if (auto* button = qobject_cast<QToolButton*>(w))
        if (QAction* a = button->defaultAction(); a && !a->objectName().isEmpty()) return a->objectName();
    // Only actions below the widget's own window are searched. The first match ends the search
    // even if it has no name; the result is then empty.
    QWidget* window = w->window();
    for (QAction* a : window->findChildren<QAction*>())
        if (a->associatedObjects().contains(w)) return a->objectName();
    return QString();
}

// The frame rectangle of a widget in screen coordinates, both corners mapped
// through `through` (its parent).
QRect screenRect(QWidget* w, QWidget* through) {
    const QRect f = w->frameGeometry();
    // With no parent to map through, a window's frame is already in screen coordinates, while a
    // child has to be mapped from its own origin.
    if (!through) return w->isWindow() ? f : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return QRect(through->mapToGlobal(f.topLeft()), through->mapToGlobal(f.bottomRight()));
}

// A move to the header of a tab.
PointerMove tabHeaderMove(QTabWidget* tabs, int index) {
    // tabRect answers in the bar's coordinates, hence the mapping. Callers check the index range
    // first and add what should be selected on arrival.
    PointerMove m;
    QTabBar* bar = tabs->tabBar();
    const QRect r = bar->tabRect(index);
    m.target = QRect(bar->mapToGlobal(r.topLeft()), bar->mapToGlobal(r.bottomRight()));
    return m;
}

// The number between a prefix and the first "/", or -1.
int numberAfter(const QString& target, const char* prefix) {
    // For "RIBBON:1/tb_look_map_switch" and "RIBBON:" start is 7 and slash is 8, so the text "1"
    // gives 1. "RIBBON:/x" leaves an empty text, which fails to convert and gives -1.
    if (!startsWithCi(target, prefix)) return -1;
    const qsizetype start = qsizetype(qstrlen(prefix));
    const qsizetype slash = target.indexOf(QLatin1Char('/'));
    if (slash < start) return -1;
    bool ok = false;
    const int n = target.mid(start, slash - start).toInt(&ok);
    return ok ? n : -1;
}

}  // namespace

// Builds the id that help links use: RIBBON:1/name for a ribbon control, TOOLS:2/name inside the
// tool box, otherwise window/name, or the bare name when both are equal. Returns the enclosing top
// widget, or null with an empty id when the control or that widget has no usable name.
QWidget* tutorialIdOf(QWidget* control, QString& id, const QTabWidget* toolBox) {
    id.clear();
    if (!control) return nullptr;
    QWidget* top = control;
    int tabIndex = -1;
    bool ribbon = false;
    // The climb ends at the first widget with a window title, so a titled widget embedded in
    // another window counts as the top.
    while (top->parentWidget() && top->windowTitle().isEmpty()) {
        QWidget* parent = top->parentWidget();
        const QString name = parent->objectName().toUpper();
        // This is the name Qt gives the stack inside a QTabWidget. At this point top is the page
        // itself, so its index in the stack is the tab index. With nested tab widgets the
        // outermost index remains.
        if (name == QLatin1String("QT_TABWIDGET_STACKEDWIDGET"))
            if (auto* stack = qobject_cast<QStackedWidget*>(parent)) tabIndex = stack->indexOf(top);
        if (name == QLatin1String("RIBBON")) ribbon = true;
        top = parent;
    }
    QString own = control->objectName();
    if (own.isEmpty()) own = actionNameOf(control);
    // A titled tool bar stops the climb too early; its parent supplies the name for the id.
    if (top->objectName().toUpper() == QLatin1String("TOOLBAR") && top->parentWidget())
        top = top->parentWidget();
    const QString topName = top->objectName();
    if (own.isEmpty()) {
        const QString upper = topName.toUpper();
        if (upper == QLatin1String("GUI_2D"))
            own = QStringLiteral("GUI_2D");
        else if (upper == QLatin1String("GUI_3D"))
            own = QStringLiteral("GUI_3D");
        else if (upper == QLatin1String("GUI_TIRAVEL"))
            own = QStringLiteral("GUI_Tiravel");
    }
    if (own.isEmpty() || topName.isEmpty()) return nullptr;
    // The tool-box number is the page now showing, not the page holding the control. A control on
    // page 2 yields TOOLS:0/name while page 0 is in front, which is why guideTo skips the id
    // comparison for tool-box links.
    if (ribbon && tabIndex >= 0)
        id = QStringLiteral("RIBBON:%1/").arg(tabIndex) + own;
    else if (toolBox && toolBox->currentIndex() >= 0 && toolBox->isAncestorOf(control))
        id = QStringLiteral("TOOLS:%1/").arg(toolBox->currentIndex()) + own;
    else
        id = topName == own ? own : topName + QLatin1Char('/') + own;
    return top;
}

// --------------------------------------------------------------------------------

WinAssistant::WinAssistant(QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f) {
    setupUi(this);
    QPalette pal = palette();
    const QColor yellow(255, 255, 127);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Window, yellow);
    pal.setColor(QPalette::Active, QPalette::Base, Qt::white);
    pal.setColor(QPalette::Inactive, QPalette::Base, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::Base, yellow);
    setPalette(pal);
    // The browser must not follow links by itself, or it would try to load ID: links as pages. It
    // still emits anchorClicked, and slotLinkClicked decides.
    textBrowser->setOpenLinks(false);
    buttonBack->setEnabled(false);
    buttonFwd->setEnabled(false);
    connect(buttonMain, &QPushButton::clicked, this, &WinAssistant::slotMain);
    connect(buttonBack, &QPushButton::clicked, this, &WinAssistant::slotBack);
    connect(buttonFwd, &QPushButton::clicked, this, &WinAssistant::slotFwd);
    connect(textBrowser, &QTextBrowser::backwardAvailable, this, &WinAssistant::slotBackAvail);
    connect(textBrowser, &QTextBrowser::forwardAvailable, this, &WinAssistant::slotFwdAvail);
    connect(textBrowser, &QTextBrowser::anchorClicked, this, &WinAssistant::slotLinkClicked);
    connect(&timer_, &QTimer::timeout, this, &WinAssistant::slotDraw);
    timer_.start(15);
}

WinAssistant::~WinAssistant() = default;

// Replace both functions together: each step reads the position and writes a new one derived from
// it, so a mismatched pair would not converge. Empty functions restore the real cursor.
void WinAssistant::setPointerAccess(std::function<QPoint()> get, std::function<void(const QPoint&)> set) {
    pointerGetter() = std::move(get);
    pointerSetter() = std::move(set);
}

QPoint WinAssistant::pointerPos() { return pointerGetter() ? pointerGetter()() : QCursor::pos(); }

void WinAssistant::setPointerPos(const QPoint& p) {
    if (pointerSetter())
        pointerSetter()(p);
    else
        QCursor::setPos(p);
}

// Prefers the space right of the main window, else the right edge of the desktop. For a 300x400
// dialog on 1920x1080, x starts at 1615; a main window ending at 1200 gives x 1205 and centres on
// that window's height, one ending at 1700 keeps 1615 with y 340.
QPoint WinAssistant::placement(const QSize& size, const QRect& desktop, const QRect& main) {
    int x = desktop.width() - size.width() - 5;
    int y;
    if (main.right() < x - 5) {
        x = main.right() + 5;
        y = main.top() + (main.height() - size.height()) / 2;
    } else {
        y = (desktop.height() - size.height()) / 2;
    }
    return QPoint(x, y);
}

void WinAssistant::start(const QString& folder) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    const QRect main = parentWidget() ? parentWidget()->geometry() : QRect();
    move(placement(size(), desktop, main));
    // The search path must be set first, because index.htm is a relative name resolved against it.
    textBrowser->setSearchPaths({folder});
    textBrowser->setSource(QUrl(QStringLiteral("index.htm")));
    // Drops pages from an earlier session, so Back cannot lead to them.
    textBrowser->clearHistory();
    show();
}

void WinAssistant::slotMain() { textBrowser->home(); }
void WinAssistant::slotBack() { textBrowser->backward(); }
void WinAssistant::slotFwd() { textBrowser->forward(); }
void WinAssistant::slotBackAvail(bool on) { buttonBack->setEnabled(on); }
void WinAssistant::slotFwdAvail(bool on) { buttonFwd->setEnabled(on); }

void WinAssistant::slotLinkClicked(const QUrl& url) {
    const QString link = url.toString();
    // QUrl turns the scheme into lower case, so the prefix arrives as "id:" and must be compared
    // without case.
    if (startsWithCi(link, "ID:"))
        slotShowButtonClicked(link.mid(3));
    else
        textBrowser->setSource(url);
}

QWidget* WinAssistant::identifierOf(QWidget* control, QString& id) const {
    return tutorialIdOf(control, id, host_.toolBox);
}

void WinAssistant::slotShowButtonClicked(const QString& target) {
    if (target.contains(QLatin1Char(';'))) return;
    // Links into the profile window are ignored unless that window exists and is visible.
    if (startsWithCi(target, "WINPROFILE")) {
        QWidget* profile = host_.profileWindow ? host_.profileWindow() : nullptr;
        if (!profile || !profile->isVisible()) return;
    }
    QWidget* root = host_.root;
    if (!root || target.isEmpty()) return;
    const qsizetype slash = target.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        QObject* object = root->findChild<QObject*>(target);
        // If the widget contains a descendant of the same name, the inner one is the target.
        if (auto* w = qobject_cast<QWidget*>(object))
            if (QObject* inner = w->findChild<QObject*>(target)) object = inner;
        guideTo(object, target, -1, -1);
        return;
    }
    if (slash == 0) {
        guideTo(root->findChild<QObject*>(target.mid(1)), target, -1, -1);
        return;
    }
    const int ribbonTab = numberAfter(target, "RIBBON:");
    const int toolsTab = numberAfter(target, "TOOLS:");
    const QString name = target.mid(slash + 1);
    if (name.isEmpty()) return;
    // Several objects may share a name; the first one guideTo accepts ends the search.
    for (QObject* candidate : root->findChildren<QObject*>(name))
        if (guideTo(candidate, target, ribbonTab, toolsTab)) return;
}

// A deferred move stores the widget and is measured when it starts, because earlier moves may
// still switch a tab or view. Otherwise the rectangle is taken now.
void WinAssistant::queueMoveTo(QWidget* widget, bool deferred, int switchView) {
    PointerMove m;
    m.switchView = switchView;
    if (deferred) {
        m.widget = widget;
        m.mapWidget = widget->parentWidget();
    } else {
        m.target = screenRect(widget, widget->parentWidget());
    }
    queueMove(m);
}

// False means this candidate does not fit, and lets the caller try the next one of the same name.
bool WinAssistant::guideTo(QObject* object, const QString& link, int ribbonTab, int toolsTab) {
    if (!object) return false;
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        QString id;
        if (!identifierOf(widget, id)) return false;
        if (toolsTab < 0 && id.compare(link, Qt::CaseInsensitive) != 0) return false;
        QTabWidget* ribbon = nullptr;
        for (QWidget* a = widget->parentWidget(); a; a = a->parentWidget())
            if (a->objectName().compare(QLatin1String("RIBBON"), Qt::CaseInsensitive) == 0)
                if (auto* tabs = qobject_cast<QTabWidget*>(a)) ribbon = tabs;
        int switchView = 0;
        if (!widget->isVisible()) {
            if (link.compare(QLatin1String("GUI_2D"), Qt::CaseInsensitive) == 0) switchView = 2;
            if (link.compare(QLatin1String("GUI_3D"), Qt::CaseInsensitive) == 0) switchView = 3;
            // Queues the way to the map switch button first. The move queued below then calls
            // host_.switchView at its first step, when the pointer has reached that button. The
            // value 2 or 3 is only tested for being non-zero.
            if (switchView) slotShowButtonClicked(QStringLiteral("RIBBON:1/tb_look_map_switch"));
        }
        if (ribbon && ribbonTab >= 0 && ribbon->currentIndex() != ribbonTab) {
            if (ribbonTab >= ribbon->count()) return false;
            PointerMove m = tabHeaderMove(ribbon, ribbonTab);
            m.selectTab = true;
            m.tabWidget = ribbon;
            m.tabIndex = ribbonTab;
            queueMove(m);
        }
        QTabWidget* tools = host_.toolBox;
        if (toolsTab >= 0 && tools && tools->currentIndex() != toolsTab) {
            if (toolsTab >= tools->count()) return false;
            PointerMove m = tabHeaderMove(tools, toolsTab);
            m.toolBoxIndex = toolsTab;
            queueMove(m);
            // Here the tab bar itself is the target, so the move to the header is enough.
            if (link.endsWith(QLatin1String("qt_tabwidget_tabbar"), Qt::CaseInsensitive)) return true;
        }
        queueMoveTo(widget, (ribbon && ribbonTab >= 0) || switchView != 0, switchView);
        return true;
    }
    auto* action = qobject_cast<QAction*>(object);
    if (!action) return false;
    QList<QWidget*> widgets;
    for (QObject* o : action->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o)) widgets << w;
    // A widget containing another one with the same action is skipped, so the pointer goes to the
    // button and not to the window or bar around it.
    for (QWidget* w : widgets) {
        bool ancestor = false;
        for (QWidget* other : widgets) ancestor = ancestor || (other != w && w->isAncestorOf(other));
        if (ancestor) continue;
        QString id;
        if (identifierOf(w, id) && id.compare(link, Qt::CaseInsensitive) != 0) continue;
        // Parents are shown and raised before measuring, since the move is not deferred.
        for (QWidget* a = w; a; a = a->parentWidget()) {
            a->show();
            a->raise();
        }
        queueMoveTo(w, false, 0);
        return true;
    }
    return false;
}

bool WinAssistant::stepMove(PointerMove& m) {
    if (m.step < 0 || m.step > kLastStep) return true;
    if (m.step == 0 && m.switchView != 0 && host_.switchView) host_.switchView();
    // Resolved once; clearing the pointer keeps the target fixed for the remaining steps.
    if (m.widget) {
        m.target = screenRect(m.widget, m.mapWidget);
        m.widget = nullptr;
    }
    // Each step keeps nine tenths of the remaining distance: 1000 pixels become 900, then 810, and
    // 9 after the last step. Starting from the current position also absorbs movement by the user.
    const QPoint c = m.target.center();
    const QPoint p = pointerPos();
    // Integer arithmetic truncating toward zero, as C++ division does.
    setPointerPos(QPoint(c.x() + (p.x() - c.x()) * 9 / 10, c.y() + (p.y() - c.y()) * 9 / 10));
    ++m.step;
    if (m.step <= kLastStep) return false;
    if (m.selectTab && m.tabWidget) m.tabWidget->setCurrentIndex(m.tabIndex);
    if (m.toolBoxIndex >= 0 && host_.toolBox) host_.toolBox->setCurrentIndex(m.toolBoxIndex);
    return true;
}

void WinAssistant::queueMove(const PointerMove& move) {
    moves_.append(move);
    // Restarts the timer only if slotDraw put it to rest; one stopped by a caller stays stopped.
    // start() without an argument keeps the interval.
    if (restartOnMove_) {
        restartOnMove_ = false;
        timer_.start();
    }
}

void WinAssistant::slotDraw() {
    if (moves_.isEmpty()) {
        // Nothing to move: the timer rests until the next move is queued
        // (unless a caller stopped it and steps by hand).
        if (timer_.isActive()) {
            timer_.stop();
            restartOnMove_ = true;
        }
        return;
    }
    // The move is advanced in place in the list, so its step count survives until the next tick.
    if (stepMove(moves_.first())) moves_.removeFirst();
}

void WinAssistant::closeEvent(QCloseEvent* e) {
    // The base class handles the event first; sigClosed follows whether or not the close was
    // accepted.
    QDialog::closeEvent(e);
    emit sigClosed();
}
