// JSON text to Value and back: the only file that includes nlohmann/json.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/data/Value.h"

namespace tg {
namespace {

Value fromJson(const nlohmann::ordered_json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return Value();
        case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return Value(j.get<double>());
        case nlohmann::json::value_t::string: return Value(j.get<std::string>());
        case nlohmann::json::value_t::array: {
            Value::Array a;
            a.reserve(j.size());
            for (auto& e : j) a.push_back(fromJson(e));
            return Value(std::move(a));
        }
        case nlohmann::json::value_t::object: {
            Value::Members m;
            m.reserve(j.size());
            for (auto it = j.begin(); it != j.end(); ++it) m.emplace_back(it.key(), fromJson(it.value()));
            return Value::object(std::move(m));
        }
        default: return Value();
    }
}

nlohmann::ordered_json toJsonValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Number: {
            double d = v.asNumber();
            if (d == static_cast<double>(static_cast<long long>(d)) && d > -1e15 && d < 1e15)
                return static_cast<long long>(d);
            return d;
        }
        case Value::Kind::String: return v.asString();
        case Value::Kind::Array: {
            auto a = nlohmann::ordered_json::array();
            for (auto& e : v.asArray()) a.push_back(toJsonValue(e));
            return a;
        }
        case Value::Kind::Object: {
            auto o = nlohmann::ordered_json::object();
            for (auto& [k, e] : v.members()) o[k] = toJsonValue(e);
            return o;
        }
    }
    return nullptr;
}

// nlohmann reports a byte offset; a person wants a line and a column.
std::string position(const std::string& text, std::size_t byte) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

const char* Value::kindName() const {
    switch (kind()) {
        case Kind::Null: return "null";
        case Kind::Bool: return "a bool";
        case Kind::Number: return "a number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "?";
}

const Value* Value::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (auto& [k, v] : members())
        if (k == key) return &v;
    return nullptr;
}

void Value::set(std::string key, Value v) {
    if (!isObject()) data_ = Members{};
    for (auto& [k, e] : members())
        if (k == key) {
            e = std::move(v);
            return;
        }
    members().emplace_back(std::move(key), std::move(v));
}

std::string Value::toJson() const { return toJsonValue(*this).dump(); }
std::string Value::toJsonPretty(int indent) const { return toJsonValue(*this).dump(indent) + "\n"; }

ParseResult parseJson(const std::string& text) {
    try {
        return {fromJson(nlohmann::ordered_json::parse(text)), {}};
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> keep the reason.
        auto at = what.find(": ");
        std::string reason = at == std::string::npos ? what : what.substr(at + 2);
        return {std::nullopt, position(text, e.byte == 0 ? 0 : e.byte - 1) + ": " + reason};
    }
}

ParseResult readJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot open the file"};
    std::stringstream ss;
    ss << in.rdbuf();
    return parseJson(ss.str());
}

}  // namespace tg
