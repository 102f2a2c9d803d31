#pragma once
// Common base of the terrain engine's managers, handle tables and resources:
// a last-error text that is read once.

#include <atomic>
#include <shared_mutex>
#include <string>

class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;
    virtual ~CBaseObject();

    // Marks the error text read.
    virtual void reset();

    // printf-style; the text keeps at most 255 characters. Numbers are
    // formatted in the C locale.
    void setError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The error text once, then "no error" until the next setError.
    std::string getLastError();
    bool hasUnreadError() const { return !errorRead_.load(); }

    static constexpr size_t kErrorCapacity = 256;

private:
    mutable std::shared_mutex errorLock_;
    std::string error_;
    std::atomic<bool> errorRead_{true};
};
