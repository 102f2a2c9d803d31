#pragma once
// The library's web requests and responses, their events and listeners.
// A response tells its listeners on the thread that raises the event (the
// request's worker thread).

#include "UtilsLib/CancelHook.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A geographic position, WGS84 degrees.
class LCLatLng {
public:
    LCLatLng() = default;
    LCLatLng(double lat, double lng) : lat_(lat), lng_(lng) {}
    double getLat() const { return lat_; }
    double getLng() const { return lng_; }

private:
    double lat_ = 0.0;
    double lng_ = 0.0;
};

class LCEvent {
public:
    // Event types.
    enum { Finished = 15, Failed = 17, Cancelled = 18 };

    explicit LCEvent(int type) : type_(type) {}
    virtual ~LCEvent() = default;
    int getType() const { return type_; }

private:
    int type_;
};

class LCHttpResponse;

class LCHttpEvent : public LCEvent {
public:
    LCHttpEvent(int type, std::shared_ptr<LCHttpResponse> response)
        : LCEvent(type), response_(std::move(response)) {}
    std::shared_ptr<LCHttpResponse> getResponse() const { return response_; }

private:
    std::shared_ptr<LCHttpResponse> response_;
};

class LCListener {
public:
    explicit LCListener(int eventType) : eventType_(eventType) {}
    virtual ~LCListener() = default;
    int eventType() const { return eventType_; }
    virtual void onEvent(LCEvent& event) = 0;

private:
    int eventType_;
};

// Calls a member function of its owner for one event type.
template <class T>
class LCListenerDelegate : public LCListener {
public:
    using Member = void (T::*)(LCEvent&);
    LCListenerDelegate(int eventType, T* target, Member member)
        : LCListener(eventType), target_(target), member_(member) {}
    void onEvent(LCEvent& event) override { (target_->*member_)(event); }

private:
    T* target_;
    Member member_;
};

// Calls a function for one event type.
class LCFunctionListener : public LCListener {
public:
    LCFunctionListener(int eventType, std::function<void(LCEvent&)> call)
        : LCListener(eventType), call_(std::move(call)) {}
    void onEvent(LCEvent& event) override { call_(event); }

private:
    std::function<void(LCEvent&)> call_;
};

class LCHttpRequest {
public:
    virtual ~LCHttpRequest() = default;
    virtual std::string getUrl() const { return {}; }
    // "GET" or another method.
    virtual std::string getMethod() const { return {}; }
    virtual std::string getBody() const { return {}; }
    // Header name to value, sent in the map's order.
    const std::map<std::string, std::string>& headers() const { return headers_; }
    void setHeader(const std::string& name, const std::string& value) { headers_[name] = value; }

private:
    std::map<std::string, std::string> headers_;
};

class LCHttpResponse : public std::enable_shared_from_this<LCHttpResponse> {
public:
    // The largest body a response takes unless it names its own limit.
    static constexpr size_t DefaultMaxBodyBytes = size_t(64) << 20;

    explicit LCHttpResponse(size_t maxBodyBytes = DefaultMaxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}
    virtual ~LCHttpResponse() = default;

    // Appends a chunk of the body. False once the body would pass the
    // response's limit (the body is then dropped and nothing more is taken)
    // or after cancel(): the transport ends the download.
    bool appendData(const char* data, size_t size);
    std::string body() const;
    size_t maxBodyBytes() const { return maxBodyBytes_; }
    // The body passed the limit.
    bool overflowed() const;

    // Asks the transport to end the download; it then raises event 18.
    // Any thread.
    void cancel() { cancel_.cancel(); }
    bool isCancelled() const { return cancel_.cancelled(); }
    // The running transport's way to end its download, called by cancel()
    // (it must only post and return). Set when the download starts (called
    // at once when cancelled already), cleared when it ends.
    void setAbortHandler(std::function<void()> abort) { cancel_.setHook(std::move(abort)); }
    void addListener(std::shared_ptr<LCListener> listener);
    void removeListeners();

    // Raise event 15, 17 or 18 on the calling thread. A response raises one
    // of them once; later calls are ignored.
    void notifyFinished();
    void notifyFailed();
    void notifyCancelled();
    // The event raised, 0 while none.
    int outcome() const;

protected:
    // Called before the listeners hear of a finished answer (the typed
    // responses read the body here).
    virtual void onFinished() {}

private:
    void raise(int type);

    mutable std::mutex lock_;
    std::string body_;
    std::vector<std::shared_ptr<LCListener>> listeners_;
    int outcome_ = 0;
    const size_t maxBodyBytes_;
    bool overflowed_ = false;
    CancelHook cancel_;
};
