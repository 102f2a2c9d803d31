#pragma once
// The system's proxy server for web requests (the desktop's or the
// environment's proxy configuration).

#include <QString>

// True with host and port (80 when the configuration names none) when the
// system is set to use a proxy server for HTTP; false, both untouched, when
// it connects directly.
bool systemHttpProxy(QString& host, int& port);
