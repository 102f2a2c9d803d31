#pragma once
// "Diashow": the tool window that runs a slide show of the picture points
// linked to a line. The user picks the line, the style, the sizing, the
// transition speed, the time per picture, the first picture and endless
// repetition; the start hands the points to the slide-show engine, puts the
// 2D window full-screen without its overlays and ties the engine's signals
// to the main window and the 2D view until the engine reports the end. The
// main window makes one, hidden, and its ribbon's "Diashow" shows and hides
// it; whatever hides it forgets the chosen line and emits sigClosed.

#include <QDialog>

#include "ui_gui_Diashow.h"

class Path;

class WinDiashow : public QDialog, public Ui_gui_Diashow {
    Q_OBJECT
public:
    explicit WinDiashow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Next to the parent's corner, with the lines of the project (the
    // selected line chosen); stays hidden when the project has no line.
    void showAtParent();
    void refreshLines(bool selectSelected);
    void updatePictureCount();

    Path* chosenLine() const { return line_; }
    float secondsPerPicture() const { return secondsPerPicture_; }

public slots:
    void slotPathListChanged();
    void slotPathChanged(int index);
    void slotPathDeleted(Path* path);
    void slotStartDiaShow();
    void slotStopDiaShow();
    void slotStartSliderDiaShow(int value);
    void slotSpeedSliderDiaShow(int value);
    void slotStartTextDiaShow(const QString& text);
    void slotSpeedTextDiaShow(const QString& text);

signals:
    void sigClosed();

protected:
    // Keys reaching the dialog itself do nothing (no Escape close, no
    // default button on Return).
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // Hides the dialog; a hidden one still forgets its line and reports it.
    void closeDialog();
    // The last line of the project walk with exactly this name, skipping
    // `except`; null when none.
    static Path* lineNamed(const QString& name, const Path* except = nullptr);

    Path* line_ = nullptr;
    float secondsPerPicture_ = 1.0f;
};
