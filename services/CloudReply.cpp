#include "services/CloudReply.h"

#include "app/mapservices/JsonAnswer.h"

#include <cstring>

namespace cloudreply {

bool passesCharacterCheck(const std::string& reply) {
    static const char allowed[] = ",:{}[]0123456789.-+Eaeflnrstu \n\r\t";
    size_t i = 0;
    const size_t n = reply.size();
    while (i < n) {
        const char c = reply[i];
        if (c == '"') {
            // A string literal: pairs of a backslash and a character, or
            // characters other than quote and backslash, up to a quote.
            ++i;
            for (;;) {
                if (i >= n) return false;  // not closed
                if (reply[i] == '\\') {
                    if (i + 1 >= n) return false;
                    i += 2;
                } else if (reply[i] == '"') {
                    ++i;
                    break;
                } else {
                    ++i;
                }
            }
            continue;
        }
        if (c == '\0' || !std::strchr(allowed, c)) return false;
        ++i;
    }
    return true;
}

int parseReply(const std::string& reply, Json::Value& result) {
    result = Json::Value();
    if (!passesCharacterCheck(reply)) return 4;
    if (jsonanswer::valueBound(reply) > MaxReplyValues) return 3;
    Json::Value root;
    if (!jsonanswer::readObject(reply, MaxReplyBytes, root)) return 5;
    // Moved, not copied: a reply may be large.
    if (root.isMember("d") && root["d"].isObject())
        result.swap(root["d"]);
    else
        result.swap(root);
    return 0;
}

}  // namespace cloudreply
