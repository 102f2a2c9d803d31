#pragma once
// Small widgets shared by the main window and many dialogs: a colour field
// that opens the colour chooser, a combo box that announces its pop-up, the
// tool box's tab widget, a picture scroll view, the legend window and a dock
// widget that reports closing and showing.

#include "gui/Widgets/EnhDialog.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QScrollArea>
#include <QTabWidget>

class QLabel;

class QColorPickFrame : public QFrame {
    Q_OBJECT
public:
    QColorPickFrame(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = {});

    void setColor(const QColor& c);
    QColor color() const { return current_; }
    QColor previousColor() const { return previous_; }
    // The frame stands for several objects whose colours differ.
    void setUndefined();
    bool isUndefined() const { return undefined_; }
    // The user chose a colour since the last setUndefined().
    bool isChanged() const { return changed_; }

signals:
    void sigColorChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setBackground(const QColor& c);

    QColor current_;
    QColor previous_;
    bool changed_ = false;
    bool undefined_ = false;
};

class LCComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LCComboBox(QWidget* parent = nullptr, const char* name = nullptr);
    void showPopup() override;

signals:
    void sigPopup();
};

// The class of the main window's tool box.
class LCTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit LCTabWidget(QWidget* parent = nullptr) : QTabWidget(parent) {}
};

// A scroll view showing one picture at its content origin.
class LQScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit LQScrollView(QWidget* parent = nullptr, const char* name = nullptr);
    // Keeps the picture (not owned), sizes the content to it and scrolls to 0, 0.
    void setPixmap(QPixmap* pixmap);
    QPixmap* pixmap() const { return pixmap_; }

private:
    QPixmap* pixmap_ = nullptr;
    QLabel* content_;
};

class WLegend : public EnhWidget {
    Q_OBJECT
public:
    WLegend(QWidget* parent, const char* title, const QString& fileName);
    ~WLegend() override;

    // Reloads the picture from the legend file (any picture format Qt
    // reads) and shows the window, no wider than the picture + 20 and no
    // higher than the picture; false (nothing shown) when it cannot be read.
    bool showLegend();
    LQScrollView* scrollView() const { return view_; }

private:
    QString fileName_;
    QPixmap* picture_ = nullptr;
    LQScrollView* view_;
};

class LCDockWidget : public QDockWidget {
    Q_OBJECT
public:
    explicit LCDockWidget(QWidget* parent = nullptr, Qt::WindowFlags f = {}) : QDockWidget(parent, f) {}

signals:
    void sigClose(bool);
    void sigShow(bool);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
