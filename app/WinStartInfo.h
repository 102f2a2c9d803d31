#pragma once
// The "Erste Schritte" window: a getting-started page (a local text or HTML
// file, read as Latin-1) with a close button and a check box that decides
// whether the window appears at the next start (STARTINFO_SHOW). Closing
// only hides it.
//
//   WinStartInfo::showAtStart();   // start-up's last step before the event loop

#include "ui_GUI_StartInfo.h"

#include <QWidget>

class WinStartInfo : public QWidget, public Ui_GUI_StartInfo {
    Q_OBJECT

public:
    // Pages larger than this open empty.
    static constexpr qint64 kMaxPageBytes = 16 << 20;

    explicit WinStartInfo(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Shows the file's text (HTML or plain, read as Latin-1); a file that
    // cannot be read gives an empty page. A relative name is taken below the
    // working folder.
    void showFile(const QString& path);

    // When STARTINFO_SHOW is set: the program's window (made once, without
    // parent, above the other windows) showing STARTINFO_FILENAME. Null
    // otherwise.
    static WinStartInfo* showAtStart();
    // The program's window; null until showAtStart made it.
    static WinStartInfo* instance();

public slots:
    void slotClose();
    // STARTINFO_SHOW follows the check box; the settings are not marked
    // changed, so the value is stored with their next save.
    void slotShowToggled(bool on);
};
