#include "gui/ObjectManager/ObjectPanels.h"

#include "LCGeoObj/Path.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(int index, QWidget* parent) : QWidget(parent), index_(index) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(label);
    layout->addStretch();
}

ObjectPropertyPanel::ObjectPropertyPanel(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("WinObjectProperties"));
    for (int i = 0; i < PageCount; ++i) {
        auto* page = new PlaceholderPage(i, this);
        addWidget(page);
        pages_[i] = page;
    }
}

ObjectPropertyPage* ObjectPropertyPanel::page(int index) const {
    return index >= 0 && index < PageCount ? pages_[index] : nullptr;
}

void ObjectPropertyPanel::setAnnotationPage(QWidget* widget, ObjectPropertyPage* page) {
    if (!widget || !page) return;
    QWidget* old = this->widget(PageAnnotation);
    const bool wasCurrent = currentIndex() == PageAnnotation;
    insertWidget(PageAnnotation, widget);
    removeWidget(old);
    delete old;
    pages_[PageAnnotation] = page;
    if (wasCurrent) setCurrentIndex(PageAnnotation);
}

void ObjectPropertyPanel::showPage(int index) {
    shownPages_.append(index);
    setCurrentIndex(index);
}

void ObjectPropertyPanel::clearCalls() {
    shownPages_.clear();
    for (ObjectPropertyPage* p : pages_)
        if (p) p->clearCalls();
}

PairingWindow::PairingWindow(const QString& kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

CloudTourRegistry& CloudTourRegistry::instance() {
    static CloudTourRegistry registry;
    return registry;
}

quint64 CloudTourRegistry::add(const Path& line) {
    quint64 id = 0;
    do id = QRandomGenerator::system()->generate64();
    while (id == 0 || lines_.contains(id));
    lines_.insert(id, std::shared_ptr<Path>(static_cast<Path*>(line.clone())));
    return id;
}

void CloudTourRegistry::remove(quint64 id) { lines_.remove(id); }
void CloudTourRegistry::clear() { lines_.clear(); }

const Path* CloudTourRegistry::line(quint64 id) const {
    auto it = lines_.constFind(id);
    return it == lines_.constEnd() ? nullptr : it->get();
}
