/*
 * Keeps the last code in a global outside the exception object, so it stays readable after the
 * exception is caught and destroyed.
 */
#include "UtilsLib/SharedException.h"

#include <iostream>

namespace {
int g_lastErrorCode = 0;
}

SharedException::SharedException(const std::string& text, int code) : message("Exception: " + text) {
    std::cerr << message << std::endl;
    g_lastErrorCode = code;
}

SharedException::~SharedException() = default;

const char* SharedException::what() const noexcept { return message.c_str(); }

int SharedException::lastErrorCode() { return g_lastErrorCode; }
