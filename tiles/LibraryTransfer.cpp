/*
 * Translates a library request into one blocking HttpsClient::send(), passes the blocks to the
 * response as they arrive and ends with exactly one notification.
 */
#include "tiles/LibraryTransfer.h"

#include <algorithm>
#include <cstdint>

HttpsResult transferLibraryRequest(const QUrl& url, const LCHttpRequest& request,
                                   const std::shared_ptr<LCHttpResponse>& response,
                                   const HttpsClient::Headers& extraHeaders, int timeoutMs, qint64 chunkSize) {
    HttpsClient::Headers headers;
    for (const auto& [name, value] : request.headers())
        headers << qMakePair(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    headers << extraHeaders;
    HttpsOptions options;
    options.timeoutMs = timeoutMs;
    options.chunkSize = chunkSize;
    // The response's limit is unsigned; without the cap a very large one would turn negative and
    // fail the first block.
    options.maxBodyBytes = qint64(std::min<size_t>(response->maxBodyBytes(), size_t(INT64_MAX)));
    CancelHook cancel;
    options.cancel = &cancel;
    // The handler refers to the local cancel object, so it may stay installed only while that
    // exists.
    response->setAbortHandler([&cancel] { cancel.cancel(); });
    const QByteArray method =
        request.getMethod() == "GET" ? QByteArrayLiteral("GET") : QByteArrayLiteral("POST");
    const HttpsResult result = HttpsClient::send(
        method, url, QByteArray::fromStdString(request.getBody()), headers, options,
        [&](const QByteArray& block) { return response->appendData(block.constData(), size_t(block.size())); });
    // Taken back before `cancel` goes.
    response->setAbortHandler({});
    // Cancellation is asked first, so a cancelled response is reported as such even if the
    // exchange itself succeeded.
    if (response->isCancelled())
        response->notifyCancelled();
    else if (result.ok())
        response->notifyFinished();
    else
        response->notifyFailed();
    return result;
}
