#pragma once
// The property page of a picture point (a sign showing a picture file on the
// map and in 3D): name, link, lock and position on "Allgemeines"; picture
// file, transparency, border, arrow, 2D and 3D size and the default look for
// new picture points on "Darstellung"; writing the point's position into the
// picture file's GPS data on "Bearbeiten" (not in the lite edition). Lives
// on page 1 of the property panel; the page keeps the point's id and looks
// it up at each use. Showing a point writes nothing back; each edit is one
// undo step, except the two lists, which follow the highlighted entry
// without one.

#include "gui/Properties/PointPropertyPage.h"

#include "ui_GUI_PicPoiProperties.h"

class WinPicPoiProperties : public PointPropertyPage, public Ui::GUI_PicPoiProperties {
    Q_OBJECT
public:
    explicit WinPicPoiProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    // The program's default picture as "x" sets it or older projects hold
    // it, in any letter case.
    static bool isDefaultPicture(const QString& name);

public slots:
    // A point just made: "Darstellung" with the picture field focused.
    void activateWidget() override;

protected slots:
    void slotPicPushButton();
    void slotBorderColorChanged() { look(PointPageEdits::Look::BorderColor); }
    void slotTransparencyChanged(int value) { look(PointPageEdits::Look::Transparency, value); }
    void slotBorderTypeChanged(int index) { look(PointPageEdits::Look::BorderType, index); }
    void slotPictureChanged() { setPictureFile(picLineEdit->text()); }
    void slotArrowTypeChanged(int index) { look(PointPageEdits::Look::ArrowType, index); }
    void slotArrowLengthChanged(int value) { look(PointPageEdits::Look::ArrowHeight, value); }
    void slotArrowColorChanged() { look(PointPageEdits::Look::ArrowColor); }
    void slotPicPointSize2DChanged(int value) { look(PointPageEdits::Look::Size2D, value); }
    void slotPicPointSize3DChanged(int value) { look(PointPageEdits::Look::Size3D, value); }
    void slotOpenLink() override;
    void slotDefine();
    void slotExportGeotag();
    void slotDelPicFileName();

private:
    void fillAppearanceTab(const POI& point) override;
    QString copyName(const QString& name) const override { return tr("Kopie von %1").arg(name); }
    void setPictureFile(const QString& name);

    QString pictureFolder_;
};
