// The document reader under hostile text: nesting, numbers, repeated keys, and values of any depth.
#include <gtest/gtest.h>

#include "engine/data/Value.h"

using namespace tg;

namespace {

// Opens `depth` levels, puts `inner` in the middle and closes them all, so nested(2, '{', '}')
// gives {"k": {"k": 1}}. With no `inner`, an object still needs a value after its innermost key
// and gets 1, while an innermost array can stay empty.
std::string nested(int depth, char open, char close, const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open == '{' ? "{\"k\": " : std::string(1, open);
    s += inner.empty() ? (open == '{' ? "1" : "") : inner;
    s += std::string(static_cast<std::size_t>(depth), close);
    return s;
}

// Each bracket takes one column, so the first one past the limit of 256 stands at column 257. In
// the case on a later line the enclosing object already counts as one level: the 256th bracket is
// then level 257, and after the six characters before the brackets it stands at column 262.
TEST(JsonReader, NestingPastTheLimitIsRefusedWithItsPlace) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // empty: read
    } cases[] = {
        {"arrays at the limit", nested(MaxJsonDepth, '[', ']'), ""},
        {"objects at the limit", nested(MaxJsonDepth, '{', '}'), ""},
        {"arrays one past", nested(MaxJsonDepth + 1, '[', ']'), "line 1, column 257: arrays and objects nested more than 256 deep"},
        {"arrays 10,000 deep", nested(10000, '[', ']'), "nested more than 256 deep"},
        {"objects 10,000 deep", nested(10000, '{', '}'), "nested more than 256 deep"},
        {"past the limit on a later line", "{\"a\": 1,\n \"b\": " + nested(300, '[', ']') + "}", "line 2, column 262"},
        {"brackets inside strings do not count", "[\"" + std::string(5000, '[') + "\\\"\"]", ""},
    };
    for (const Case& c : cases) {
        ParseResult r = parseJson(c.text);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(r.value) << c.what << ": " << r.error;
        } else {
            ASSERT_FALSE(r.value) << c.what;
            EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
        }
    }
}

TEST(JsonReader, NumbersBeyondADoubleAreRefusedWithTheirPlace) {
    ParseResult big = parseJson("{\"objects\": [\n  {\"x\": 1e400}]}");
    ASSERT_FALSE(big.value);
    EXPECT_EQ(big.error, "line 2, column 13: number overflow parsing '1e400'");
    EXPECT_FALSE(parseJson("[-1e400]").value);

    // The ends of the range must still be read: 1e308 lies just under the largest double, and
    // 5e-324 is the smallest one above zero.
    ParseResult edge = parseJson("[1e308, -1e308, 5e-324]");
    ASSERT_TRUE(edge.value) << edge.error;
    EXPECT_EQ(edge.value->asArray()[0].asNumber(), 1e308);
    // Huge numbers write back as numbers, not as a cast gone wrong.
    EXPECT_EQ(Value(1e300).toJson(), "1e+300");
    EXPECT_EQ(Value(-12.0).toJson(), "-12");
}

TEST(JsonReader, ARepeatedKeyKeepsItsPlaceAndTakesTheLastValue) {
    for (int extra : {0, 40}) {  // a small object, and one large enough to be indexed
        std::string text = "{\"a\": 1, \"b\": 2";
        for (int i = 0; i < extra; ++i) text += ", \"k" + std::to_string(i) + "\": 0";
        text += ", \"a\": 3}";
        ParseResult r = parseJson(text);
        ASSERT_TRUE(r.value) << r.error;
        const Value::Members& m = r.value->members();
        // The second "a" adds no member: with 40 extra keys there are 42, which are a, b and k0 to
        // k39.
        ASSERT_EQ(m.size(), 2u + static_cast<std::size_t>(extra)) << extra;
        EXPECT_EQ(m[0].first, "a");
        EXPECT_EQ(m[0].second.asNumber(), 3) << extra;
        EXPECT_EQ(m[1].first, "b");
    }
}

TEST(JsonReader, AValueOfAnyDepthIsDestroyedWithoutRecursion) {
    // A million levels would overflow any stack if each level's destructor called the next.
    Value chain;
    // Odd steps wrap the chain in an array and even ones in an object, so both kinds of container
    // are freed at depth. The last step, 999999, is odd, which makes the outermost level an array.
    for (int i = 0; i < 1000000; ++i) {
        if (i % 2) {
            Value::Array a;
            a.push_back(std::move(chain));
            chain = Value(std::move(a));
        } else {
            Value::Members m;
            m.emplace_back("k", std::move(chain));
            m.emplace_back("n", Value(i));
            chain = Value::object(std::move(m));
        }
    }
    Value copy = std::move(chain);
    EXPECT_TRUE(copy.isArray());
    copy = Value(1);  // the assignment frees the old chain
    EXPECT_TRUE(copy.isNumber());
}

}  // namespace
