#include "app/mapservices/JsonAnswer.h"

#include <memory>

std::size_t jsonanswer::valueBound(const std::string& text) {
    std::size_t separators = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == '{' || c == '[') {
            ++separators;
        }
    }
    return separators + 1;
}

bool jsonanswer::readObject(const std::string& answer, std::size_t maxBytes, Json::Value& root,
                            std::size_t maxValues) {
    root = Json::Value();
    if (answer.size() > maxBytes) return false;
    if (maxValues != std::size_t(-1) && valueBound(answer) > maxValues) return false;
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
