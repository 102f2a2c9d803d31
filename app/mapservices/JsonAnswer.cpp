#include "app/mapservices/JsonAnswer.h"

#include <memory>

bool jsonanswer::readObject(const std::string& answer, std::size_t maxBytes, Json::Value& root) {
    root = Json::Value();
    if (answer.size() > maxBytes) return false;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = MaxNesting;
    builder["rejectDupKeys"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (!reader->parse(answer.data(), answer.data() + answer.size(), &root, &errors) ||
            !root.isObject()) {
            root = Json::Value();
            return false;
        }
    } catch (const Json::Exception&) {
        root = Json::Value();
        return false;
    }
    return true;
}
