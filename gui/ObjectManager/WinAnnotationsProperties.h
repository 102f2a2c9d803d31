#pragma once
// The property page of an annotation (a point drawn in the 2D map as a text
// on a filled background): its name, link, position, lock state, text,
// colours, transparency and 2D size, picking a new position in a view,
// opening the link and storing the current look as the default for new
// annotations. Lives on page 4 of the property panel; the object manager
// hands it the object to show. The page keeps its id and looks it up at
// each use.
//
// While the page fills its widgets from the object (the filling flag), the
// widgets' change handlers write nothing back, so showing an object neither
// rounds its values nor marks the project modified; otherwise they use the
// undoable setters and emit sigUpdate.

#include "gui/Properties/PointPropertyPage.h"

#include "ui_GUI_AnnotationsProperties.h"

#include <QStringList>

#include <functional>

class WinAnnotationsProperties : public PointPropertyPage, public Ui::GUI_AnnotationsProperties {
    Q_OBJECT
public:
    explicit WinAnnotationsProperties(QWidget* parent = nullptr);

    // Opens a link target of the user's data (a web address or a local file
    // as a file: URL); true when the link was handed on. The default is the
    // program's safe opener; tests install a recorder. An empty function
    // restores the default.
    using LinkOpener = std::function<bool(const QString& target, QWidget* parent)>;
    static void setLinkOpener(LinkOpener opener);
    // Starts the configured picture viewer with its arguments; true when it
    // started. The default starts it detached; tests install a recorder. An
    // empty function restores the default.
    using ViewerStarter = std::function<bool(const QString& viewer, const QStringList& arguments)>;
    static void setViewerStarter(ViewerStarter starter);
    // Opens an object's link as the pages' open buttons do: a warning for an
    // empty link, the configured picture viewer with the link as its one
    // argument, else web pages and plain files, anything else after a
    // question.
    static void openObjectLink(QWidget* parent, const QString& link);

    // Tab 1 current, keyboard focus on the text field.
    void activateWidget() override;

public slots:
    void slotTextChanged();
    void slotTextChanged(const QString& text);
    void slotTransparencyChanged(int value) { look(PointPageEdits::Look::Transparency, value); }
    void slotAnnotationsSize2DChanged(int value) { look(PointPageEdits::Look::Size2D, value); }
    void slotTextColorChanged() { look(PointPageEdits::Look::TextColor); }
    void slotBackColorChanged() { look(PointPageEdits::Look::FrameColor); }
    void slotReturnPressed() override;
    void slotDefine();

private:
    void fillAppearanceTab(const POI& point) override;
    QString copyName(const QString& name) const override { return tr("Kopie von %1").arg(name); }
    // Starts the configured picture viewer with the link; false when it did
    // not start.
    static bool startViewer(const QString& viewer, const QString& link);
};
