// Value: a parsed document (null, bool, number, string, array, object with ordered keys), the
// form every scene, template and content file takes once read, and what the component registry
// reads fields from. engine/data/Json.h turns text into one (and Json.cpp holds the out-of-line
// members, beside the JSON library); a Value of any depth is destroyed without recursion.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tg {

class Value {
public:
    using Array = std::vector<Value>;
    using Members = std::vector<std::pair<std::string, Value>>;  // in file order
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Value() = default;
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;
    ~Value();
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(int n) : data_(static_cast<double>(n)) {}
    Value(double n) : data_(n) {}
    Value(float n) : data_(static_cast<double>(n)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    static Value object(Members m = {}) {
        Value v;
        v.data_ = std::move(m);
        return v;
    }

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    const char* kindName() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }

    bool asBool() const { return std::get<bool>(data_); }
    double asNumber() const { return std::get<double>(data_); }
    const std::string& asString() const { return std::get<std::string>(data_); }
    const Array& asArray() const { return std::get<Array>(data_); }
    Array& asArray() { return std::get<Array>(data_); }
    const Members& members() const { return std::get<Members>(data_); }
    Members& members() { return std::get<Members>(data_); }

    // Member look-up on objects; nullptr when absent or when this is not an object.
    const Value* find(std::string_view key) const;
    void set(std::string key, Value v);

    // Compact JSON text, for messages and dumps.
    std::string toJson() const;
    // Indented JSON text, as generated content files are written.
    std::string toJsonPretty(int indent = 2) const;

private:
    // Moves the arrays and objects held by this value into `out`, leaving it without children.
    void releaseChildren(std::vector<Value>& out);

    std::variant<std::nullptr_t, bool, double, std::string, Array, Members> data_;
};


}  // namespace tg
