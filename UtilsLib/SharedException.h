#pragma once
// The one exception type the program's own code throws. Its text is
// "Exception: " followed by the reason; constructing it echoes that text on
// the error stream and records its code as the process-wide last error code.

#include <exception>
#include <string>

class SharedException : public std::exception {
public:
    SharedException(const std::string& text, int code);
    ~SharedException() override;
    const char* what() const noexcept override;

    // The code of the most recently constructed exception (0 before any).
    static int lastErrorCode();

private:
    std::string message;
};
