/*
 * Puts a session in front of the requests of the web service. A request that finds a session id
 * gets the header and is sent at once; otherwise it waits in the session's queue, and the first to
 * wait also starts the session request. The answer comes back through listeners, which either send
 * the queue with the new id or fail all its responses. The lock guards the credentials and the
 * session's fields, and it is released before anything is sent or notified.
 */
#include "app/mapservices/LCRemoteService.h"

#include "app/mapservices/JsonAnswer.h"

#include <json/json.h>

#include <utility>

namespace {

// The session request: the account's credentials as a JSON object.
class SessionRequest : public LCHttpRequest {
public:
    SessionRequest(std::string url, std::string body) : url_(std::move(url)), body_(std::move(body)) {}
    std::string getUrl() const override { return url_; }
    std::string getMethod() const override { return "POST"; }
    std::string getBody() const override { return body_; }

private:
    std::string url_;
    std::string body_;
};

// The JSON writer escapes quotes and control characters in the credentials; the empty indentation
// keeps the object on one line.
std::string credentialsJson(const std::string& email, const std::string& password) {
    Json::Value body(Json::objectValue);
    body["email"] = email;
    body["password"] = password;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, body);
}

// Session answers beyond this are not read.
constexpr std::size_t kMaxSessionAnswerBytes = std::size_t(1) << 20;

// The session id of the session service's answer, empty when it has none
// or reports a failure.
std::string sessionIdOf(const std::string& answer) {
    Json::Value root;
    if (!jsonanswer::readObject(answer, kMaxSessionAnswerBytes, root)) return {};
    const Json::Value& status = root["status"];
    // A missing status is a null value, not numeric, and passes. Only a negative number counts as
    // failure, so -1 gives no id and 0 goes on.
    if (status.isNumeric() && status.asDouble() < 0) return {};
    const Json::Value& id = root["session_id"];
    // The id may be text or a whole number: 42 becomes "42". A missing id is neither and gives the
    // empty string.
    if (!id.isString() && !id.isIntegral()) return {};
    return id.asString();
}

}  // namespace

// Shared between the service and the running callbacks, with its fields guarded by the service's
// lock_. An empty id with pending set means a session request is under way; an empty id without it
// means the next request starts one.
struct LCRemoteService::Session {
    std::string id;
    bool pending = false;
    std::deque<std::pair<std::shared_ptr<LCHttpRequest>, std::shared_ptr<LCHttpResponse>>> queue;
};

LCRemoteService::LCRemoteService() : session_(std::make_shared<Session>()) {}

LCRemoteService::~LCRemoteService() = default;

// Credentials and server are read when a session request is built, so a change leaves a running
// session as it is until resetSession.
void LCRemoteService::setEmail(const std::string& email) {
    std::lock_guard guard(lock_);
    email_ = email;
}

void LCRemoteService::setPassword(const std::string& password) {
    std::lock_guard guard(lock_);
    password_ = password;
}

void LCRemoteService::setServer(const std::string& host) {
    std::lock_guard guard(lock_);
    server_ = host;
}

std::string LCRemoteService::sessionId() const {
    std::lock_guard guard(lock_);
    return session_->id;
}

// Installs a new object rather than clearing the old one, so a late answer to the old session
// request cannot put its id into the new session.
void LCRemoteService::resetSession() {
    std::lock_guard guard(lock_);
    session_ = std::make_shared<Session>();
}

void LCRemoteService::request(std::shared_ptr<LCHttpRequest> request, std::shared_ptr<LCHttpResponse> response) {
    if (!request || !response) return;
    std::shared_ptr<Session> session;
    std::shared_ptr<LCHttpRequest> sessionRequest;
    std::shared_ptr<LCHttpResponse> sessionResponse;
    {
        std::lock_guard guard(lock_);
        session = session_;
        if (!session->id.empty()) {
            request->setHeader(SessionHeader, session->id);
        } else {
            session->queue.emplace_back(request, response);
            // Another request has already started the session, and this one goes out with the
            // queue.
            if (session->pending) return;
            session->pending = true;
            std::string path = "SessionService/startAccountSessionWithoutDevice";
            sessionRequest = std::make_shared<SessionRequest>("https://" + server_ + "/" + path,
                                                              credentialsJson(email_, password_));
        }
    }
    if (!sessionRequest) {
        send(std::move(request), std::move(response));
        return;
    }
    sessionResponse = std::make_shared<LCHttpResponse>(kMaxSessionAnswerBytes);
    // The listeners hold the session weakly: once resetSession has dropped it and nobody else
    // holds it, its answer is ignored.
    std::weak_ptr<Session> weak = session;
    sessionResponse->addListener(std::make_shared<LCFunctionListener>(LCEvent::Finished, [this, weak](LCEvent& e) {
        if (auto s = weak.lock()) sessionArrived(s, e);
    }));
    // A response raises only one outcome, so for each session request either sessionArrived or
    // sessionFailed is entered from here.
    for (int type : {int(LCEvent::Failed), int(LCEvent::Cancelled)})
        sessionResponse->addListener(std::make_shared<LCFunctionListener>(type, [this, weak](LCEvent&) {
            if (auto s = weak.lock()) sessionFailed(s);
        }));
    // The lock is free by now. A send that raises its event before returning leads straight into
    // sessionArrived, which takes the same mutex.
    send(sessionRequest, sessionResponse);
}

void LCRemoteService::sessionArrived(const std::shared_ptr<Session>& session, LCEvent& event) {
    auto* http = dynamic_cast<LCHttpEvent*>(&event);
    const std::string id = http && http->getResponse() ? sessionIdOf(http->getResponse()->body()) : std::string();
    // A finished download without a usable id is treated like a failed one, otherwise the queue
    // would wait for ever.
    if (id.empty()) {
        sessionFailed(session);
        return;
    }
    decltype(session->queue) queue;
    {
        std::lock_guard guard(lock_);
        session->pending = false;
        // A session dropped meanwhile keeps its queue to itself.
        session->id = id;
        // The id is set and the queue taken under one lock. A request arriving later sees the id
        // and goes out directly, so none can land in a queue that has already been emptied.
        queue.swap(session->queue);
    }
    for (auto& [request, response] : queue) {
        request->setHeader(SessionHeader, id);
        send(request, response);
    }
}

// The id stays empty and pending is cleared, so the next request tries a new session.
void LCRemoteService::sessionFailed(const std::shared_ptr<Session>& session) {
    decltype(session->queue) queue;
    {
        std::lock_guard guard(lock_);
        session->pending = false;
        queue.swap(session->queue);
    }
    // Notified without the lock, because a listener may call request again at once.
    for (auto& entry : queue) entry.second->notifyFailed();
}
