// The object manager's tree built from 10,000 objects (rebuild from an empty
// tree, and again over its own items), beside a bare QTreeWidget filled with
// the same names and icons. Target: the first within 2x of the bare tree and
// under 200 ms.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "bench/gui/ViewBenchSupport.h"
#include "bench/support/BenchSupport.h"
#include "gui/ObjectManager/ObjectListView.h"

#include <benchmark/benchmark.h>

#include <QTreeWidget>

#include <vector>

namespace {

// The project: n objects of every kind in turn, one in fifty a folder
// holding the next four objects.
void fillProject(int n) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    if (gom->objectCount() == n) return;
    gom->clear();
    ObjectContainer* folder = nullptr;
    int inFolder = 0;
    for (int i = 0; i < n; ++i) {
        LCGeoObject* o = nullptr;
        if (i % 50 == 0) {
            o = new ObjectContainer(1);
        } else {
            switch (i % 7) {
                case 0:
                    o = new POI(0, 0);
                    break;
                case 1:
                    o = new POI(1, 1);
                    break;
                case 2:
                    o = new POI(2, 2);
                    break;
                case 3:
                    o = new POI(3, 2);
                    break;
                case 4:
                    o = new Path(Path::kLine);
                    break;
                case 5:
                    o = new Path(Path::kArea);
                    break;
                default:
                    o = new Path(Path::kRouting);
                    break;
            }
        }
        o->setName(QStringLiteral("Objekt %1").arg(i));
        gom->addObject(o, inFolder > 0 ? folder : nullptr);
        if (inFolder > 0) --inFolder;
        if (i % 50 == 0) {
            folder = static_cast<ObjectContainer*>(o);
            inFolder = 4;
        }
    }
}

void BM_ObjectTreeRebuild(benchmark::State& state) {
    bench::viewApplication();
    fillProject(int(state.range(0)));
    ObjectListView tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
        tree.rebuild();
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    state.counters["items"] = tree.itemCount();
}
BENCHMARK(BM_ObjectTreeRebuild)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ObjectTreeRebuildOverItsItems(benchmark::State& state) {
    bench::viewApplication();
    fillProject(int(state.range(0)));
    ObjectListView tree;
    tree.rebuild();
    for (auto _ : state) {
        tree.rebuild();
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}
BENCHMARK(BM_ObjectTreeRebuildOverItsItems)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer: a bare tree with the same names, icons and nesting.
void fillBare(QTreeWidgetItem* parent, QTreeWidget& tree, const QList<LCGeoObject*>& objects) {
    for (LCGeoObject* o : objects) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        item->setText(0, o->name());
        item->setIcon(0, ObjectListView::iconFor(o));
        if (o->geoObjectType() == 2) fillBare(item, tree, static_cast<ObjectContainer*>(o)->children());
    }
}

void BM_BareTreeWidget(benchmark::State& state) {
    bench::viewApplication();
    fillProject(int(state.range(0)));
    const QList<LCGeoObject*> objects = GeoObjectManager::instance()->objects();
    ObjectListView::createIcons();
    QTreeWidget tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
        fillBare(nullptr, tree, objects);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}
BENCHMARK(BM_BareTreeWidget)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Object tree of 10,000 objects", "BM_ObjectTreeRebuild", "BM_BareTreeWidget", 2.0);
