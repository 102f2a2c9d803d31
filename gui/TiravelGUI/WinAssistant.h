#pragma once
// The tutorial assistant: a small window that shows the HTML tutorial pages
// beside the main window. A link "ID:<identifier>" of a page guides the mouse
// pointer smoothly onto a control of the program (a ribbon button, a tool-box
// page, the 2D or 3D window), selecting ribbon tabs, tool-box pages or the
// view on the way. Every 15 ms the first queued move makes one step; a move
// takes 41 steps and then selects what it was queued for.
//
// Identifiers: "RIBBON:<tab>/<name>" for ribbon controls, "TOOLS:<page>/<name>"
// for controls in the main window's tool box, else "<window>/<name>" or just
// the name when both are the same (tutorialIdOf).

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>

#include "ui_GUI_Assistant.h"

class QTabWidget;
class QUrl;

// One smooth movement of the pointer towards a rectangle (screen
// coordinates), and what to select on arrival.
struct PointerMove {
    int tabIndex = -1;
    bool selectTab = false;
    QPointer<QTabWidget> tabWidget;
    // Set: the target is taken from this widget's frame geometry, mapped
    // through mapWidget, at the first step (after a tab or view switch).
    QPointer<QWidget> widget;
    QPointer<QWidget> mapWidget;
    // Non-zero: the view is switched at the first step (2 towards 2D, 3 towards 3D).
    int switchView = 0;
    int toolBoxIndex = -1;
    QRect target;
    int step = 0;
};

// What the assistant needs of the main window.
struct AssistantHost {
    QPointer<QWidget> root;                   // targets are looked up below it
    QPointer<QTabWidget> toolBox;             // the tool box (TOOLS: identifiers)
    std::function<void()> switchView;         // toggles between the 2D and the 3D view
    std::function<QWidget*()> profileWindow;  // the height-profile window, or null
};

// The identifier of a control; returns the top widget of the walk, or null
// (and leaves `id` empty) when the control has none.
QWidget* tutorialIdOf(QWidget* control, QString& id, const QTabWidget* toolBox = nullptr);

class WinAssistant : public QDialog, public Ui_GUI_Assistant {
    Q_OBJECT
public:
    WinAssistant(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~WinAssistant() override;

    void setHost(const AssistantHost& host) { host_ = host; }
    const AssistantHost& host() const { return host_; }

    // Places the window, opens "index.htm" of the folder, clears the
    // history and shows the window.
    void start(const QString& folder);
    // Where start() places a window of this size beside a main window.
    static QPoint placement(const QSize& size, const QRect& desktop, const QRect& mainWindow);

    // Queues the moves to one candidate control; false when it does not fit.
    bool guideTo(QObject* target, const QString& link, int ribbonTab, int toolsTab);
    // The identifier of a control with this window's tool box.
    QWidget* identifierOf(QWidget* control, QString& id) const;

    const QList<PointerMove>& moves() const { return moves_; }
    // The pointer's timer for a caller that takes it over (stops it and
    // steps by hand): new moves no longer restart it then.
    QTimer* timer() {
        restartOnMove_ = false;
        return &timer_;
    }

    // The pointer (QCursor::pos / QCursor::setPos unless replaced; tests
    // replace them). Empty functions restore the cursor.
    static void setPointerAccess(std::function<QPoint()> get, std::function<void(const QPoint&)> set);
    static QPoint pointerPos();
    static void setPointerPos(const QPoint& p);

    // One step of a move; true when the move is finished.
    bool stepMove(PointerMove& move);

signals:
    void sigClosed();

public slots:
    void slotMain();
    void slotBack();
    void slotFwd();
    void slotBackAvail(bool);
    void slotFwdAvail(bool);
    void slotLinkClicked(const QUrl& url);
    void slotShowButtonClicked(const QString& target);
    void slotDraw();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void queueMoveTo(QWidget* widget, bool deferred, int switchView);
    // Queues a move and wakes the timer that rests while nothing moves.
    void queueMove(const PointerMove& move);

    AssistantHost host_;
    QTimer timer_;
    // Set when the timer stopped itself on an empty queue: the next queued
    // move starts it again, so that an idle window never wakes the program.
    bool restartOnMove_ = false;
    QList<PointerMove> moves_;
};
