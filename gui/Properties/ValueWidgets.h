#pragma once
// Spin box and combo box of the pages for several objects: when the objects
// disagree on a value the page puts the box into its mixed state, an empty
// field, which the box leaves by itself on the user's first change. Each box
// connects its own slot before any page does, so a page's slot sees the
// change after the box has left the mixed state.

#include <QComboBox>
#include <QSpinBox>

class WinSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit WinSpinBox(QWidget* parent = nullptr);

    // Shows an empty field (one below the minimum, with a blank special
    // text); nothing when already mixed.
    void setMixed();
    bool isMixed() const { return mixed_; }

public slots:
    void slotValueChanged(int value);

private:
    bool mixed_ = false;
};

class WinComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit WinComboBox(QWidget* parent = nullptr);

    // Shows a blank first entry; nothing when already mixed.
    void setMixed();
    bool isMixed() const { return mixed_; }

public slots:
    // index counts the blank entry; the chosen entry stays current.
    void slotValueChanged(int index);

private:
    bool mixed_ = false;
};
