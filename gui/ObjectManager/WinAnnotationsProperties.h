#pragma once
// The property page of an annotation (a point drawn in the 2D map as a text
// on a filled background): its name, link, position, lock state, text,
// colours, transparency and 2D size, picking a new position in a view,
// opening the link and storing the current look as the default for new
// annotations. Lives on page 4 of the property panel; the object manager
// hands it the object to show. The page never owns the object.
//
// While the page fills its widgets from the object (the filling flag), the
// widgets' change handlers write nothing back, so showing an object neither
// rounds its values nor marks the project modified; otherwise they use the
// undoable setters and emit sigUpdate.

#include "LCGeoObj/LCGUID.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/POI.h"
#include "geometry/core/Points.h"
#include "gui/ObjectManager/ObjectPanels.h"

#include "ui_GUI_AnnotationsProperties.h"

#include <QWidget>

#include <functional>


class WinAnnotationsProperties : public QWidget,
                                 public ObjectPropertyPage,
                                 public Ui::GUI_AnnotationsProperties {
    Q_OBJECT
public:
    explicit WinAnnotationsProperties(QWidget* parent = nullptr);

    // Opens a link target of the user's data (a web address or a local file
    // as a file: URL); true when the link was handed on. The default is the
    // program's safe opener; tests install a recorder. An empty function
    // restores the default.
    using LinkOpener = std::function<bool(const QString& target, QWidget* parent)>;
    static void setLinkOpener(LinkOpener opener);
    // Opens an object's link as the pages' open buttons do: a warning for an
    // empty link, the configured picture viewer with the link as its one
    // argument, else web pages and plain files, anything else after a
    // question.
    static void openObjectLink(QWidget* parent, const QString& link);

    // A null object, or one that is no point, is ignored.
    void setObject(LCGeoObject* object) override;
    void clearObject() override;
    POI* object() const override;
    // Tab 1 current, keyboard focus on the text field.
    void activateWidget() override;
    void resetPickButton() override;
    // Shows the object's geographic position in the coordinate widget.
    void updateCoordinates() override;
    bool isPicking() const { return picking_; }

signals:
    void sigObjectChanged(LCGUID id);
    void sigUpdate();
    void sigResetPickMode();

public slots:
    void slotFillCurrentTab(int index);
    void setEnabled(bool enabled);
    void slotLinkPushButton();
    void slotObjectNameChanged();
    void slotLinkChanged();
    void slotTextChanged();
    void slotTextChanged(const QString& text);
    void slotTransparencyChanged(int value);
    void slotAnnotationsSize2DChanged(int value);
    void slotCoordinatesChanged();
    void slotChoosePosition(bool on);
    void slotTextColorChanged();
    void slotBackColorChanged();
    void slotProcess3DPickPoint(P3D point);
    void slotProcess2DPickPoint(P2D point);
    void slotCopy();
    void slotOpenLink();
    void slotLockButtonToggled(bool on);
    void slotReturnPressed();
    void slotDefine();

private:
    void fill(int tab);
    void fillGeneralTab();
    void fillAppearanceTab();
    void setWidgetsDisabled(bool disabled);
    // Starts the configured picture viewer with the link; false when it did
    // not start.
    static bool startViewer(const QString& viewer, const QString& link);

    GeoObjectGuard object_;
    bool picking_ = false;
    bool filling_ = false;
    QString linkFolder_;
};
