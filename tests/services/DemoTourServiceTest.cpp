// The demo tour service of `make run` (tools/demo-tour-service.py) serves
// the program's own client: over TLS with the CA it made with openssl, the
// login, the two demo tours (readable as lines), an upload that gets a guid
// and a deletion.
#include "LCGeoObj/Path.h"
#include "services/CloudConnection.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/TestData.h"
#include "tiles/HttpsClient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

namespace {

class DemoTourService : public servicestest::LineTest {
protected:
    void SetUp() override {
        LineTest::SetUp();
        // A port free a moment ago.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        service.setProcessChannelMode(QProcess::SeparateChannels);
        service.setReadChannel(QProcess::StandardError);
        service.start(QStringLiteral("python3"),
                      {QString::fromStdString(test::dataPath("../../tools/demo-tour-service.py")),
                       QStringLiteral("--dir"), dir.path(), QStringLiteral("--port"), QString::number(port)});
        ASSERT_TRUE(service.waitForStarted(60000));
        // Ready once it says where it listens.
        QByteArray said;
        const QDeadlineTimer deadline(120000);
        while (!said.contains("https://") && !deadline.hasExpired() && service.state() == QProcess::Running)
            if (service.waitForReadyRead(1000)) said += service.readAllStandardError();
        ASSERT_TRUE(said.contains("https://")) << said.constData();
        QFile ca(dir.filePath(QStringLiteral("ca.pem")));
        ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
        HttpsClient::addCaCertificate(QStringLiteral("127.0.0.1"), QSslCertificate(ca.readAll(), QSsl::Pem));
        cloud.setServer(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port)));
        cloud.setEmail(QStringLiteral("demo@example.org"));
        cloud.setPassword(QStringLiteral("beliebig"));
    }
    void TearDown() override {
        service.kill();
        service.waitForFinished(60000);
        HttpsClient::clearCaCertificates();
    }

    QTemporaryDir dir;
    QProcess service;
    quint16 port = 0;
    CloudConnection cloud;
};

TEST_F(DemoTourService, ServesTheClient) {
    EXPECT_FALSE(cloud.login().sessionId.isEmpty());
    EXPECT_EQ(cloud.getLastError(), 0) << cloud.getErrorMessage().toStdString();
    QList<CloudTour> tours = cloud.getAllTours();
    ASSERT_EQ(tours.size(), 2) << cloud.getErrorMessage().toStdString();
    EXPECT_EQ(tours[0].name, QStringLiteral("Rund um den Hochwald"));
    std::unique_ptr<Path> ring(cloudtour::cloudTourToPath(tours[0]));
    std::unique_ptr<Path> straight(cloudtour::cloudTourToPath(tours[1]));
    EXPECT_EQ(ring->pointCount(), 9);
    ASSERT_EQ(straight->pointCount(), 40);
    EXPECT_NEAR(straight->point(39)->geoPosition().x, 9.02 + 0.002 * 39, 1e-9);
    EXPECT_NEAR(straight->point(39)->geoPosition().y, 48.75 + 0.0013 * 39, 1e-9);
    EXPECT_EQ(straight->point(0)->getDateTime().secsTo(straight->point(39)->getDateTime()), 39 * 30);

    // An upload is stored under a new guid; deleting it takes it away.
    QList<CloudTour> upload{cloudtour::pathToCloudTour(*straight)};
    upload[0].guid.clear();
    upload[0].name = QStringLiteral("Neu");
    EXPECT_EQ(cloud.saveTours(upload), QList<bool>{true});
    EXPECT_FALSE(upload[0].guid.isEmpty());
    EXPECT_EQ(cloud.getAllTours().size(), 3);
    cloud.deleteTour(upload[0].guid);
    EXPECT_EQ(cloud.getLastError(), 0);
    EXPECT_EQ(cloud.getAllTours().size(), 2);
}

}  // namespace
