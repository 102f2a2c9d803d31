#pragma once
// The two labels at the right of a map window's status bar: "Lade Daten"
// while the view still loads, "Detaildaten fehlen" while its terrain lacks
// detail data. Both are made on first use and only while the product asks
// for them (its missing-data control); a text is written only when what it
// shows changes. Texts are translated in the window's context.

class QLabel;
class QStatusBar;
class QuadTreeMediator;

class LoadingLabels {
public:
    explicit LoadingLabels(const char* context) : context_(context) {}

    // control: the product's missing-data control; loading: the view needs
    // a repaint; terrain: the view's terrain (null: the missing label stays).
    // Without control both existing labels show " ".
    void update(QStatusBar* bar, bool control, bool loading, const QuadTreeMediator* terrain);
    // The same with what the terrain reports given: missing detail data.
    void update(QStatusBar* bar, bool control, bool loading, bool missing);

    QLabel* loadingLabel() const { return loading_; }
    QLabel* missingLabel() const { return missing_; }
    bool missingShown() const { return missingShown_; }

private:
    // missing: -1 when the view has no terrain (the label stays as it is).
    void show(QStatusBar* bar, bool control, bool loading, int missing);

    const char* context_;
    QLabel* loading_ = nullptr;
    QLabel* missing_ = nullptr;
    bool loadingShown_ = false, missingShown_ = false;
};
