/*
 * Copies the stretches of the selected line between wide gaps into new lines and leaves the
 * original untouched. Accepting checks the selection and then calls splitLine, which stores the
 * entered threshold, asks linetools for the index ranges and adds one named copy per range. The
 * threshold outlives the dialog, so the next one opens with it.
 */
#include "gui/ObjectManager/WinPathSplit.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "gui/ObjectManager/UndoSteps.h"
#include "gui/ObjectManager/LineTools.h"

#include <QCoreApplication>

namespace {

double& threshold()
{
    // Initialised on the first call and shared by all dialogs through the returned reference.
    static double metres = 10000.0;
    return metres;
}

}  // namespace

double WinPathSplit::rememberedThreshold() { return threshold(); }
void WinPathSplit::setRememberedThreshold(double metres) { threshold() = metres; }

WinPathSplit::WinPathSplit(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
    lineEditThreshold->setText(QString::number(threshold(), 'g', 6));
    connect(buttonAccept, &QPushButton::clicked, this, &WinPathSplit::slotAccept);
    connect(buttonCancel, &QPushButton::clicked, this, &WinPathSplit::slotReject);
}

void WinPathSplit::splitLine(Path* line)
{
    // A number with a decimal point; anything else reads as 0.
    threshold() = lineEditThreshold->text().toDouble();
    const QString base = line->name();
    GeoObjectManager* gom = GeoObjectManager::instance();
    pushObjectListStep(QCoreApplication::translate("Objektfenster", "Linie aufgeteilt"));

    std::vector<P2D> points;
    for (int i = 0; i < line->pointCount(); ++i) points.push_back(line->pointPosition(i));
    int counter = 0;
    for (const auto& [first, last] : linetools::splitPieces(points, threshold())) {
        Path* piece = line->copyRange(first, last);
        // Skipped before the counter is raised, so the names are numbered without gaps.
        if (!piece) continue;
        piece->setName(base + QLatin1Char('_') + QString::number(++counter));
        gom->addObject(piece);
    }
    // Sent once after the loop, when all pieces are in the project.
    gom->sendSigObjectListChanged();
}

void WinPathSplit::slotAccept()
{
    const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
    // The order of the tests matters: the cast to Path is reached only after the type has been
    // checked. With any other selection the dialog just closes and the remembered threshold stays.
    if (selected.size() == 1 && selected.front() && selected.front()->geoObjectType() == 1 &&
        static_cast<Path*>(selected.front())->pathDrawType() == 5)
        splitLine(static_cast<Path*>(selected.front()));
    accept();
}

void WinPathSplit::slotReject() { reject(); }
