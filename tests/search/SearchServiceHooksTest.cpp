// The engines of the program follow the feature database: started when it
// opens, stopped before a product switch closes it and started again after;
// a request queued before the switch is answered on the new database.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "features/FeatureManager.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"
#include "tests/search/SearchFixture.h"

namespace {

class Finished : public QObject {
public:
    int last = 0;
    bool event(QEvent* e) override {
        if (e->type() == SearchEngineEventV6::EventType) {
            last = static_cast<SearchEngineEventV6*>(e)->requestId();
            return true;
        }
        return QObject::event(e);
    }
};

TEST(SearchServiceHooks, ProductSwitchWithASearchPending) {
    static int argc = 1;
    static char name[] = "test_search";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    test::SearchProduct* product = test::SearchProduct::get();
    ASSERT_TRUE(product->error.empty()) << product->error;

    FeatureManager* features = FeatureManager::instance();
    features->setDataFolder(product->folder());
    ASSERT_TRUE(features->readConfig());
    search::installServiceHooks(features);
    ASSERT_TRUE(features->openDatabase());
    SearchEngineV6* v6 = SearchEngineV6::instance();
    ASSERT_TRUE(v6->isRunning());
    ASSERT_TRUE(SearchEngine::instance()->isRunning());

    // Stopped as before a switch, a request waits; the switch answers it.
    v6->stop();
    Finished receiver;
    unsigned id = 0;
    FastPlaceResultList* out = nullptr;
    v6->fastSearchCity(&id, QStringLiteral("glid"), &out, &receiver);
    EXPECT_TRUE(v6->isPending(int(id)));
    features->reload();
    EXPECT_TRUE(v6->isRunning());
    EXPECT_TRUE(SearchEngine::instance()->isRunning());
    QElapsedTimer t;
    t.start();
    while (receiver.last != int(id) && t.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(receiver.last, int(id));
    ASSERT_TRUE(v6->fastSearchCity(&id, QString(), &out, &receiver));
    std::unique_ptr<FastPlaceResultList> owned(out);
    EXPECT_EQ(owned->size(), 4u);

    SearchEngine::instance()->close();
    v6->stop();
    features->removeServiceHooks(20);
    features->stopLoader();
    features->closeDatabase();
}

}  // namespace
