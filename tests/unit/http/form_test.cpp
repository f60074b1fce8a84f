// Form-encoded values: decoding of pairs and the order of body and query.
#include "http/form.hpp"

#include <gtest/gtest.h>

#include "http/types.hpp"

namespace vesk::http {
namespace {

TEST(Form, ParsesPairs) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* text;
        Pairs pairs;
    } cases[] = {
        {"", {}},
        {"id=5", {{"id", "5"}}},
        {"a=1&&b=x+y%20z", {{"a", "1"}, {"b", "x y z"}}},
        {"flag&id=", {{"flag", ""}, {"id", ""}}},
        {"id=%zz&id=7", {{"id", "7"}}},  // a malformed escape leaves its pair out
        {"%69d=%E4%BA%95", {{"id", "井"}}},
        {"id=a=b", {{"id", "a=b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseForm(c.text), c.pairs) << c.text;
}

TEST(Form, BodyOfFormTypeBeforeQuery) {
    Request req;
    req.query = "id=1&id=2";
    EXPECT_EQ(FormValue(req, "id"), "1");
    req.body = "id=3";
    EXPECT_EQ(FormValue(req, "id"), "1");  // no form type: the body is not read
    req.headers = {{"content-type", "Application/X-WWW-Form-Urlencoded; charset=utf-8"}};
    EXPECT_EQ(FormValue(req, "id"), "3");
    req.body = "other=3";
    EXPECT_EQ(FormValue(req, "id"), "1");
    EXPECT_EQ(FormValue(req, "ID"), std::nullopt);
}

}  // namespace
}  // namespace vesk::http
