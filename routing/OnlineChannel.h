#pragma once
// The way from an online request's thread back to its routing controller:
// the controller and its GUI-thread context, cleared when the controller
// goes, under a lock the request's thread takes before it queues the answer.

#include <mutex>

#include "routing/RoutingEngine.h"

struct RoutingEngine::OnlineChannel {
    std::mutex lock;
    RoutingEngine* engine = nullptr;
    QObject* context = nullptr;
};
