// The reader of the reference screens.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/json.hpp"

namespace kavelmir {

namespace {

TEST(Json, ReadsNestedValuesAndEveryEscape) {
    // Raw literals pass the backslashes through, so the parser does the decoding, not the C++
    // compiler.
    const JsonValue doc =
        parseJson(R"({"keys": ["\r", "\u001b", "\u0000H", "\b"], "n": -12.5e1, "ok": true, "no": false, "none": null,)"
                  R"( "box": "\u2554\u2550", "raw": "╗", "pair": "\ud83d\ude00", "q": "a\"b\\c\/"})");
    ASSERT_EQ(doc["keys"].array.size(), 4U);
    EXPECT_EQ(doc["keys"].array[0].string, "\r");
    EXPECT_EQ(doc["keys"].array[1].string, "\x1b");
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(doc["keys"].array[2].string, std::string("\0H", 2));
    EXPECT_EQ(doc["keys"].array[3].string, "\b");
    EXPECT_EQ(doc["n"].number, -125.0);
    EXPECT_TRUE(doc["ok"].boolean);
    // The kind is checked too, since boolean is false by default in a value of another kind.
    EXPECT_EQ(doc["no"].kind, JsonValue::Kind::boolean);
    EXPECT_FALSE(doc["no"].boolean);
    EXPECT_TRUE(doc["none"].isNull());
    EXPECT_EQ(doc["box"].string, "╔═");
    EXPECT_EQ(doc["raw"].string, "╗");
    EXPECT_EQ(doc["pair"].string, "\xF0\x9F\x98\x80");
    EXPECT_EQ(doc["q"].string, "a\"b\\c/");
    EXPECT_EQ(doc.find("missing"), nullptr);
    EXPECT_THROW((void)doc["missing"], std::runtime_error);
}

TEST(Json, RejectsMalformedText) {
    // The texts break different rules. The one with a line break is an ordinary literal, so a real
    // control character reaches the parser.
    for (const char* bad : {"", "{", "[1,]", R"({"a" 1})", R"("open)", "tru", "1 2", R"("\x")", R"("\ud800")",
                            "{\"a\": \"line\nbreak\"}", "-"}) {
        EXPECT_THROW((void)parseJson(bad), std::runtime_error) << bad;
    }
}

}  // namespace

}  // namespace kavelmir
