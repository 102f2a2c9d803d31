#pragma once
// The cloud windows' tests talk to the loopback server: its certificate is
// trusted by the HTTPS client for 127.0.0.1 only, as the program trusts the
// CA of "Web/CloudCaFile" for the service's host.
#include "tests/support/TestData.h"
#include "tiles/HttpsClient.h"

#include <QSslCertificate>

namespace test {

inline void trustLoopbackForCloud() {
    HttpsClient::addCaCertificate(
        QStringLiteral("127.0.0.1"),
        QSslCertificate(QByteArray::fromStdString(readFile(dataPath("app/loopback.crt"))), QSsl::Pem));
}

}  // namespace test
