#include "gui/TiravelGUI/ToolWindowPlaceholder.h"

#include "UtilsLib/XML_File.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

ToolWindowPlaceholder::ToolWindowPlaceholder(const QString& role, QWidget* parent, Qt::WindowFlags flags)
    : EnhWidget(parent, nullptr, flags), role_(role) {
    setObjectName(role);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(role, this);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
}

QAction* ToolWindowPlaceholder::modeAction(const QString& name) {
    if (auto* a = findChild<QAction*>(name, Qt::FindDirectChildrenOnly)) return a;
    auto* a = new QAction(this);
    a->setObjectName(name);
    a->setCheckable(true);
    return a;
}

bool ToolWindowPlaceholder::readSettings(XML_File section) {
    if (!section.isValid()) return false;
    kept_ = QDomDocument();
    kept_.appendChild(kept_.importNode(section.domElement(), true));
    return true;
}

void ToolWindowPlaceholder::writeSettings(XML_File section) const {
    QDomElement target = section.domElement();
    if (target.isNull()) return;
    const QDomElement source = kept_.documentElement();
    for (QDomNode n = source.firstChild(); !n.isNull(); n = n.nextSibling())
        target.appendChild(target.ownerDocument().importNode(n, true));
    for (int i = 0; i < source.attributes().count(); ++i) {
        const QDomAttr a = source.attributes().item(i).toAttr();
        target.setAttribute(a.name(), a.value());
    }
}

ViewWindowPlaceholder::ViewWindowPlaceholder(bool is3D, QWidget* parent) : QWidget(parent) {
    auto make = [this](const char* name, bool checkable) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        return a;
    };
    AZoom = make("AZoom", true);
    AZoomOut = make("AZoomOut", true);
    APan = make("APan", true);
    ADistance = make("ADistance", true);
    AArea = make("AArea", true);
    ASelect = make("ASelect", true);
    actionAddPointAfterCurrentPos = make("actionAddPointAfterCurrentPos", true);
    actionAddPointBeforeCurrentPos = make("actionAddPointBeforeCurrentPos", true);
    actionAddPointAtBegin = make("actionAddPointAtBegin", true);
    actionAddPointAtEnd = make("actionAddPointAtEnd", true);
    actionFullscreen = make("actionFullscreen", true);
    ALight = make("ALight", true);
    setObjectName(is3D ? QStringLiteral("Win3D") : QStringLiteral("Win2D"));
    // An empty map area in the background colour of the views.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, is3D ? QColor(120, 150, 190) : QColor(226, 232, 214));
    setPalette(pal);
}
