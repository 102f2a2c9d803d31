#pragma once
// A request of the service library carried over the web client on the
// calling thread: the request's headers (then the extra ones), GET when its
// method is "GET" and POST otherwise, its body. The answer streams into the
// response chunk by chunk; the response's own limit caps the body (the
// download ends as soon as it is passed) and its cancel() ends the download
// from any thread. Then the response raises event 18 when it was cancelled,
// 15 when the exchange succeeded, 17 otherwise.

#include "app/mapservices/LCHttp.h"
#include "tiles/HttpsClient.h"

#include <QUrl>

#include <memory>

// The exchange's result, for the caller's error report.
HttpsResult transferLibraryRequest(const QUrl& url, const LCHttpRequest& request,
                                   const std::shared_ptr<LCHttpResponse>& response,
                                   const HttpsClient::Headers& extraHeaders, int timeoutMs,
                                   qint64 chunkSize = 4096);
