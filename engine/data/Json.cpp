// JSON text to Value and back: the only file that includes nlohmann/json.
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/data/Value.h"

namespace tg {
namespace {

// Builds a Value straight from the parser's events, keeping the open arrays and objects on a
// stack of its own, so that reading never recurses however deep the text nests.
class ValueBuilder {
public:
    using json = nlohmann::json;

    bool null() { return put(Value()); }
    bool boolean(bool b) { return put(Value(b)); }
    bool number_integer(json::number_integer_t n) { return put(Value(static_cast<double>(n))); }
    bool number_unsigned(json::number_unsigned_t n) { return put(Value(static_cast<double>(n))); }
    bool number_float(json::number_float_t n, const std::string&) { return put(Value(static_cast<double>(n))); }
    bool string(std::string& s) { return put(Value(std::move(s))); }
    bool binary(json::binary_t&) { return put(Value()); }  // never produced by the text reader

    bool start_object(std::size_t) { return open(Value::object()); }
    bool start_array(std::size_t) { return open(Value(Value::Array{})); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        Open& top = open_.back();
        Value::Members& m = top.value->members();
        // A repeated key keeps its first place and takes the last value, as the file's reader
        // always did; large objects find their keys through an index rather than a scan.
        if (top.index) {
            auto [it, fresh] = top.index->emplace(k, m.size());
            if (!fresh) {
                slot_ = &m[it->second].second;
                return true;
            }
        } else {
            for (auto& [name, v] : m)
                if (name == k) {
                    slot_ = &v;
                    return true;
                }
            if (m.size() >= IndexFrom) {
                top.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
                for (std::size_t i = 0; i < m.size(); ++i) top.index->emplace(m[i].first, i);
                top.index->emplace(k, m.size());
            }
        }
        m.emplace_back(std::move(k), Value());
        slot_ = &m.back().second;
        return true;
    }

    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) {
        errorByte = byte;
        error = reason(e.what());
        return false;
    }

    Value root;
    bool tooDeep = false;
    std::size_t errorByte = 0;
    std::string error;

private:
    static constexpr std::size_t IndexFrom = 16;
    struct Open {
        Value* value;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    // The slot the next value goes to; the open containers hold pointers into their parents,
    // which stay put because only the innermost open container grows.
    Value* place(Value v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        Value* top = open_.back().value;
        if (top->isArray()) {
            top->asArray().push_back(std::move(v));
            return &top->asArray().back();
        }
        *slot_ = std::move(v);
        return slot_;
    }
    bool put(Value v) {
        place(std::move(v));
        return true;
    }
    bool open(Value v) {
        if (static_cast<int>(open_.size()) >= MaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        open_.push_back({place(std::move(v)), nullptr});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." and
    // "[json.exception.out_of_range.406] number overflow parsing '1e400'" -> the reason alone.
    static std::string reason(std::string what) {
        if (what.starts_with("[json.exception.")) {
            auto close = what.find("] ");
            if (close != std::string::npos) what = what.substr(close + 2);
        }
        if (what.starts_with("parse error")) {
            auto at = what.find(": ");
            if (at != std::string::npos) what = what.substr(at + 2);
        }
        return what;
    }

    std::vector<Open> open_;
    Value* slot_ = nullptr;
};

// Where the text first opens more than MaxJsonDepth arrays and objects; strings are skipped.
std::size_t depthExcess(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

nlohmann::ordered_json toJsonValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Number: {
            double d = v.asNumber();
            // The range first: casting a number beyond long long's range is undefined.
            if (d > -1e15 && d < 1e15 && d == static_cast<double>(static_cast<long long>(d)))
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

Value::~Value() {
    if (!isArray() && !isObject()) return;
    std::vector<Value> pending;
    releaseChildren(pending);
    while (!pending.empty()) {
        Value v = std::move(pending.back());
        pending.pop_back();
        v.releaseChildren(pending);
    }
}

void Value::releaseChildren(std::vector<Value>& out) {
    auto keep = [&](Value& child) {
        if ((child.isArray() && !child.asArray().empty()) || (child.isObject() && !child.members().empty()))
            out.push_back(std::move(child));
    };
    if (auto* a = std::get_if<Array>(&data_)) {
        for (Value& e : *a) keep(e);
        a->clear();
    } else if (auto* m = std::get_if<Members>(&data_)) {
        for (auto& [k, e] : *m) keep(e);
        m->clear();
    }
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
    ValueBuilder builder;
    if (nlohmann::json::sax_parse(text, &builder)) return {std::move(builder.root), {}};
    if (builder.tooDeep)
        return {std::nullopt, position(text, depthExcess(text)) + ": arrays and objects nested more than " +
                                  std::to_string(MaxJsonDepth) + " deep"};
    return {std::nullopt, position(text, builder.errorByte == 0 ? 0 : builder.errorByte - 1) + ": " + builder.error};
}

ParseResult readJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot open the file"};
    std::stringstream ss;
    ss << in.rdbuf();
    return parseJson(ss.str());
}

}  // namespace tg
