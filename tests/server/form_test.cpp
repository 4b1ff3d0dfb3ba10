// Form bodies as the game posts them, and the ones it never would.

#include "server/form.h"

#include <gtest/gtest.h>

#include <string>

namespace server {
namespace {

// Only the first "=" divides a name from its value, so "eq=a=b" gives "a=b". An empty piece
// between two "&" is dropped, while "b=" and a bare "c" are both kept as fields with empty values.
TEST(ServerForm, DecodesFieldsInOrder) {
    struct Case {
        std::string body;
        Form fields;
    };
    const Case cases[] = {
        {"", {}},
        {"device_token=com.starfloe.game1&name=Ice+Floe%21",
         {{"device_token", "com.starfloe.game1"}, {"name", "Ice Floe!"}}},
        {"id_users=7&score=845&device_token=t",
         {{"id_users", "7"}, {"score", "845"}, {"device_token", "t"}}},
        {"name=%C4%90%E1%BA%A0T", {{"name", "ĐẠT"}}},
        {"name=%c4%90", {{"name", "Đ"}}},  // either case of hex digit
        {"name=Đạt", {{"name", "Đạt"}}},   // raw UTF-8 is UTF-8 too
        {"plus=%2B&amp=%26&eq=a=b", {{"plus", "+"}, {"amp", "&"}, {"eq", "a=b"}}},
        {"a=1&&b=&c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
        {"a%20b=1", {{"a b", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto form = ParseForm(c.body);
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(form);
        EXPECT_EQ(*form, c.fields);
    }
}

TEST(ServerForm, RefusesBadEscapesAndInvalidUtf8) {
    // %ED%A0%80 has the bit pattern of a three-byte character but stands for U+D800, a surrogate,
    // which UTF-8 does not allow.
    const std::string cases[] = {
        "a=%",
        "a=%4",
        "a=1%zz",
        "a=%4g",
        "a=%C3%28",  // a lead byte whose continuation is "("
        "a=%ED%A0%80",
        "a=\xff\xfe",
        "%ff=1",
        "a=ok&b=%C3",  // a bad field spoils the whole body
        std::string("\0\x01\xff\xfe\x80=\0&", 8),
    };
    for (const std::string& body : cases) {
        // PrintToString() escapes the bytes, so a failing body with NULs or invalid UTF-8 can
        // still be read in the log.
        EXPECT_FALSE(ParseForm(body)) << ::testing::PrintToString(body);
    }
}

TEST(ServerForm, TheFirstOfTwoFieldsCounts) {
    const auto form = ParseForm("device_token=mine&name=A&device_token=forged");
    ASSERT_TRUE(form);
    EXPECT_EQ(FindField(*form, "device_token"), "mine");
    EXPECT_EQ(FindField(*form, "name"), "A");
    // A missing field differs from an empty one. That lets the API answer a missing name with 400
    // and an empty one with a plain no.
    EXPECT_FALSE(FindField(*form, "score"));
    EXPECT_EQ(FindField(*ParseForm("score="), "score"), "");  // present, empty
}

TEST(ServerForm, KnowsAFormContentType) {
    // Parameters after ";", outer spaces and letter case do not count, but the type itself must
    // match whole: one letter more or a shortened type is refused.
    const std::pair<std::string, bool> cases[] = {
        {"application/x-www-form-urlencoded", true},
        {"application/x-www-form-urlencoded; charset=utf-8", true},
        {"Application/X-WWW-Form-URLEncoded;charset=UTF-8", true},
        {" application/x-www-form-urlencoded ", true},
        {"", false},
        {"application/json", false},
        {"text/plain", false},
        {"multipart/form-data; boundary=x", false},
        {"application/x-www-form-urlencodedx", false},
        {"application/x-www-form", false},
    };
    for (const auto& [type, form] : cases) {
        EXPECT_EQ(IsFormContentType(type), form) << type;
    }
}

}  // namespace
}  // namespace server
