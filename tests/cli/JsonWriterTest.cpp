// numora-cli's JSON writer: keys in the order written, containers nested, numbers as a
// JSON reader gets them back, and text that is always valid JSON.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Json.h"

namespace numora::cli {
namespace {

TEST(JsonWriter, KeepsTheOrderAndNesting) {
  JsonWriter w;
  w.BeginObject().Key("z").Int(1).Key("a").BeginArray();
  w.String("x").BeginObject().Key("k").Bool(false).EndObject().BeginArray().EndArray();
  w.EndArray().Key("m").BeginObject().EndObject().EndObject();
  EXPECT_EQ(w.str(), R"({"z":1,"a":["x",{"k":false},[]],"m":{}})");
}

TEST(JsonWriter, NumbersReadBackAsTheSameDouble) {
  struct {
    double value;
    const char* text;
  } cases[] = {{3, "3"},
               {-0.0, "0"},
               {1e6, "1000000"},
               {0.1, "0.1"},
               {1.0 / 3, "0.3333333333333333"},
               {1e300, "1e+300"},
               {-2.5e-7, "-2.5e-07"},
               {9007199254740992.0, "9007199254740992"},
               {std::nan(""), "null"},
               {std::numeric_limits<double>::infinity(), "null"}};
  for (const auto& c : cases) {
    JsonWriter w;
    w.BeginArray().Number(c.value).EndArray();
    EXPECT_EQ(w.str(), std::string("[") + c.text + "]") << c.text;
  }
}

TEST(JsonWriter, RawLiteralsAreNumbersOrTextsNeverBrokenJson) {
  JsonWriter w;
  w.BeginArray().Raw("-3").Raw("null").Raw("true").Raw("2.50").Raw("inf").Raw("1}").EndArray();
  EXPECT_EQ(w.str(), R"([-3,null,true,2.5,"inf","1}"])");
}

TEST(JsonWriter, TextsAreEscapedAndAlwaysValidUtf8) {
  JsonWriter w;
  w.BeginArray().String("a\"b\\c\n\t\x01 caf\xC3\xA9").String("bad \xFF byte").EndArray();
  EXPECT_EQ(w.str(), "[\"a\\\"b\\\\c\\n\\t\\u0001 caf\xC3\xA9\",\"bad \xEF\xBF\xBD byte\"]");
}

}  // namespace
}  // namespace numora::cli
