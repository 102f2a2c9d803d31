#pragma once
// The base of the program's cloud connection as the service library uses it:
// `send` runs one request (the connection implements it over the program's
// HTTPS client, on a worker thread, and tells the response's listeners from
// there); `request` adds the library's own session: while it has none the
// requests wait in a queue, one session request is sent, and the queue goes
// out with the session header when the session arrives (event 15) or fails
// when the session request fails (event 17).

#include "app/mapservices/LCHttp.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

class LCRemoteService {
public:
    LCRemoteService();
    virtual ~LCRemoteService();
    LCRemoteService(const LCRemoteService&) = delete;
    LCRemoteService& operator=(const LCRemoteService&) = delete;

    virtual void setUserData(void* data) { userData_ = data; }
    virtual void send(std::shared_ptr<LCHttpRequest> request, std::shared_ptr<LCHttpResponse> response) = 0;
    virtual std::string platform() const { return {}; }
    virtual std::string platformUser() const { return {}; }

    void request(std::shared_ptr<LCHttpRequest> request, std::shared_ptr<LCHttpResponse> response);
    void setEmail(const std::string& email);
    void setPassword(const std::string& password);
    // Drops the session; the next request starts a new one.
    void resetSession();

    // The server of the session service ("host" or "host:port").
    void setServer(const std::string& host);
    std::string sessionId() const;
    void* userData() const { return userData_; }

    static constexpr const char* SessionHeader = "DMsessionID";

private:
    struct Session;
    void sessionArrived(const std::shared_ptr<Session>& session, LCEvent& event);
    void sessionFailed(const std::shared_ptr<Session>& session);

    mutable std::mutex lock_;
    std::string email_;
    std::string password_;
    std::string server_;
    void* userData_ = nullptr;
    std::shared_ptr<Session> session_;
};
