#pragma once
// WinMap: the overview window ("Übersichtskarte"). It reads the map sheets
// of the product's overview folder, shows the relief, sheet-grid and road
// pictures with the installed regions tinted, and passes the 3D camera to
// the pictures. No window of the program opens it; a host creates it and
// connects the 3D view's camera changes to slotCameraChanged.

#include <vector>

#include "gui/BrevantGui/GUI_Map.h"
#include "gui/BrevantGui/MapSheet.h"
#include "render/Camera.h"

class WinMap : public GUI_Map {
    Q_OBJECT
public:
    // The sheets of the current product's overview folder.
    explicit WinMap(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    // The sheets of the given folder.
    explicit WinMap(const QString& sheetFolder, QWidget* parent = nullptr);

    // The current product's overview folder: its base folder text followed by
    // OVERVIEWMAPDIR, a relative one below the installation folder; empty
    // without a product or without OVERVIEWMAPDIR.
    static QString productSheetFolder();

    const QString& sheetFolder() const { return folder_; }
    const std::vector<MapSheet>& sheets() const { return sheets_; }
    bool picturesLoaded() const { return picturesLoaded_; }
    // Loads the pictures (once) and hands every sheet to its picture.
    void showSheets();
    // The picture widget of a sheet kind (0 relief, 1 sheet grid, 2 roads).
    SurveyMap* pictureOf(int kind) const;

public slots:
    void slotInstalled(bool on) override;
    void slot3D(bool on) override;
    void slot2D(bool on) override;
    void slotPath(bool on) override;
    void slotJump(bool on) override;
    void slotSearch(bool on) override;
    void slotTabChanged(QWidget* page) override;
    void slotShowDetailPic(double x, double y, int level);
    void slotRepaint();
    void slotCameraChanged(Camera camera);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void init(const QString& folder);
    void loadPictures();

    QString folder_;
    std::vector<MapSheet> sheets_;
    bool picturesLoaded_ = false;
};
