#pragma once
// The program's end when its main window closes or "Beenden" is chosen:
// a modified project may be saved first (Cancel keeps the program running);
// with AUTOSAVECONFIG the start views (with AUTOSAVEVIEW), the window layout
// and the settings file are saved; then the process ends with code 0.
//
//   CloseGuard guard(mainWindow, views, [&] { window->slotSaveWins(); }, ports);
//
// GUI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class OptionsPorts;
class StartupPorts;

namespace stopping {

// The save question for the open project: 0 without a project or when
// saving failed, 1 to go on, 2 when the user cancelled.
int askSaveProject(QWidget* parent);

// Runs the stop sequence; ends the process through ports.exitProcess(0).
// Returns false when the user cancelled (the process goes on); also returns
// true when exitProcess came back (tests record it).
bool run(QWidget* parent, OptionsPorts& views, const std::function<void()>& saveWindowLayout,
         StartupPorts& ports);

}  // namespace stopping

// Runs the stop sequence when the watched window receives its close event;
// a cancelled sequence keeps the window open.
class CloseGuard : public QObject {
    Q_OBJECT
public:
    CloseGuard(QWidget* window, OptionsPorts& views, std::function<void()> saveWindowLayout,
               StartupPorts& ports);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    OptionsPorts& views_;
    std::function<void()> saveWindowLayout_;
    StartupPorts& ports_;
};
