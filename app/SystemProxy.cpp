/*
 * Asks Qt which proxies apply to a sample http address and hands out the first one that names a
 * host.
 */
#include "app/SystemProxy.h"

#include <QNetworkProxyFactory>
#include <QUrl>

bool systemHttpProxy(QString& host, int& port) {
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl(QStringLiteral("http://example.org/"))));
    for (const QNetworkProxy& p : proxies) {
        // Entries for a direct connection are passed over, not taken as the answer.
        if (p.type() == QNetworkProxy::NoProxy || p.hostName().isEmpty()) continue;
        host = p.hostName();
        port = p.port() != 0 ? p.port() : 80;
        return true;
    }
    return false;
}
