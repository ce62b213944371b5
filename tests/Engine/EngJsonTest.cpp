// JSON helpers: members added and read without exceptions, numbers checked, texts converted.
#include "EngJson.h"

#include "EngDebug.h"
#include "EngMemory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Uses EXPECT because ASSERT needs a function returning void. After a failed parse the text is
// printed and the test goes on with whatever o holds.
json::Object Parse(const char* text)
{
  json::Object o;
  EXPECT_TRUE(EngJsonReadObjectFromString(&o, text)) << text;
  return o;
}

// The writer returns an allocated text that must be freed with EngFree. A null result becomes
// "<null>", which can't be mistaken for the JSON value null.
std::string Write(const json::Object& o)
{
  char* text = EngJsonWriteObjectToString(o);
  std::string s = text ? text : "<null>";
  EngFree(text, 0, "test");
  return s;
}
}  // namespace

TEST(Json, AddersReplaceAndKeepOrder)
{
  json::Object o;
  // A default-constructed value is JSON null, not an empty object; the first successful add turns
  // it into an object.
  EXPECT_EQ(Write(o), "null");  // nothing added yet
  EXPECT_TRUE(EngJsonAddInt32ToObject(o, "b", 1));
  // A char is stored as a number, so -5 is written as -5 and not as a character.
  EXPECT_TRUE(EngJsonAddCharToObject(o, "a", char(-5)));
  EXPECT_TRUE(EngJsonAddFloatToObject(o, "f", 0.5f));
  // Above 2147483647, so it would come out negative if it passed through a signed 32-bit value.
  EXPECT_TRUE(EngJsonAddUInt32ToObject(o, "u", 4000000000u));
  EXPECT_TRUE(EngJsonAddStringToObject(o, "s", "x"));
  EXPECT_TRUE(EngJsonAddInt32ToObject(o, "b", 2));  // replaces, keeps its place
  EXPECT_EQ(Write(o), R"({"b":2,"a":-5,"f":0.5,"u":4000000000,"s":"x"})");
  EXPECT_EQ(Write(json::Object::object()), "{}");

  TestClearLog();
  EXPECT_FALSE(EngJsonAddInt32ToObject(o, "", 1));
  EXPECT_FALSE(EngJsonAddStringToObject(o, "s", nullptr));
  EXPECT_TRUE(TestLogContains("Bad parameters."));
  json::Object array = json::Object::array();
  EXPECT_FALSE(EngJsonAddInt32ToObject(array, "x", 1));  // library exception, caught
  EXPECT_TRUE(TestLogContains("json::Exception <x> <"));
}

TEST(Json, NarrowTextsTravelAsUtf8)
{
  json::Object o;
  // Narrow texts hold one byte per character, as in Windows-1252. E9 is stored as C3 A9 and 80 as
  // E2 82 AC.
  ASSERT_TRUE(EngJsonAddStringToObject(o, "name", "Ren\xE9 \x80"));  // e acute and the euro sign
  EXPECT_EQ(Write(o), "{\"name\":\"Ren\xC3\xA9 \xE2\x82\xAC\"}");
  char out[16];
  ASSERT_TRUE(EngJsonGetStringFromObjectElement(o, "name", out, sizeof(out), 1));
  EXPECT_STREQ(out, "Ren\xE9 \x80");
  ASSERT_TRUE(EngJsonGetStringFromObjectElement(o, "name", out, 4, 1));
  EXPECT_STREQ(out, "Ren");  // cut to size - 1
  // This overload returns the stored UTF-8 as it is; the one that copies into a buffer converts
  // back to narrow text.
  EXPECT_STREQ(EngJsonGetStringFromObjectElement(o, "name", 1), "Ren\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(EngJsonGetStringLength("abc"), 3u);
}

TEST(Json, GettersCheckTypesAndRanges)
{
  json::Object o = Parse(R"({"c": 65.9, "neg": -3, "big": 1e20, "u": 4294967295, "s": "t", "half": 2.5})");
  char c = 0;
  // The fraction is dropped, not rounded: 65.9 gives 65.
  EXPECT_TRUE(EngJsonGetCharFromObject(o, "c", &c));
  EXPECT_EQ(c, 65);
  unsigned u = 0;
  // 4294967295 is the largest 32-bit unsigned value and must still be accepted.
  EXPECT_TRUE(EngJsonGetEUIntFromObjectElement(o, "u", &u, 1));
  EXPECT_EQ(u, 4294967295u);
  EXPECT_TRUE(EngJsonGetEUIntFromObjectElement(o, "half", &u, 1));
  EXPECT_EQ(u, 2u);

  TestClearLog();
  // The 9 is a marker: the failed number reads below must leave the caller's variable alone.
  u = 9;
  EXPECT_FALSE(EngJsonGetEUIntFromObjectElement(o, "neg", &u, 1));
  EXPECT_FALSE(EngJsonGetEUIntFromObjectElement(o, "big", &u, 1));
  EXPECT_FALSE(EngJsonGetCharFromObject(o, "big", &c));
  EXPECT_FALSE(EngJsonGetEUIntFromObjectElement(o, "s", &u, 1));
  EXPECT_EQ(u, 9u);
  EXPECT_TRUE(TestLogContains("for element <neg>"));

  // A missing member is silent without report, logged with it.
  TestClearLog();
  // Unlike the number getters, the text getter overwrites its output on failure: "keep" becomes an
  // empty string.
  char text[8] = "keep";
  EXPECT_FALSE(EngJsonGetStringFromObjectElement(o, "missing", text, sizeof(text), 0));
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(EngJsonDoesElementExistInObject(o, "missing", 0));
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EXPECT_FALSE(EngJsonDoesElementExistInObject(o, "missing", 1));
  EXPECT_TRUE(TestLogContains("for element <missing>"));
  EXPECT_TRUE(EngJsonDoesElementExistInObject(o, "s", 1));
  EXPECT_EQ(EngJsonGetStringFromObjectElement(o, "c", 0), nullptr);  // not a string
}

TEST(Json, ArraysOfNumbers)
{
  json::Object o = Parse(R"({"three": [1, 2, 3], "five": [1, 2, 3, 4, 5], "six": [1, 2, 3, 4, 5, 6],
                            "mixed": [1, "x"], "notArray": 4, "floats": [0.5, -1.25]})");
  // The nines show which fields get written. Three elements fill x, y and width, and having fewer
  // than four is no failure.
  _Dimension d = {9, 9, 9, 9};
  EXPECT_TRUE(EngJsonGetDimensionFromObject(o, "three", &d));
  EXPECT_EQ(d.x, 1);
  EXPECT_EQ(d.width, 3);
  EXPECT_EQ(d.height, 9);  // left as it was
  TestClearLog();
  // The first four elements are stored before the fifth is found to be too many, so height goes
  // from 9 to 4 although the call fails.
  EXPECT_FALSE(EngJsonGetDimensionFromObject(o, "five", &d));
  EXPECT_TRUE(TestLogContains("Error during parse."));
  EXPECT_EQ(d.height, 4);  // values before the failure stay stored

  _Vector2d v = {0, 0};
  EXPECT_TRUE(EngJsonGetVector2dFromObject(o, "floats", &v));
  EXPECT_EQ(v.y, -1.25f);
  // Two floats fit a vector, three numbers don't: surplus elements make the read fail.
  EXPECT_FALSE(EngJsonGetVector2dFromObject(o, "three", &v));

  int ints[5] = {};
  EXPECT_TRUE(EngJsonGetArrayOfIntsFromObject(o, "five", 5, ints));
  EXPECT_EQ(ints[4], 5);
  TestClearLog();
  // The array has room for five. Entry number 5, counted from 0, is the sixth element and the
  // first without a place.
  EXPECT_FALSE(EngJsonGetArrayOfIntsFromObject(o, "six", 5, ints));
  EXPECT_TRUE(TestLogContains("Bad entry num 5 (5)."));
  EXPECT_FALSE(EngJsonGetArrayOfIntsFromObject(o, "mixed", 5, ints));
  EXPECT_FALSE(EngJsonGetArrayOfIntsFromObject(o, "notArray", 5, ints));
  EXPECT_FALSE(EngJsonGetArrayOfIntsFromObject(o, "five", 0, ints));

  char a = 0, e = 0;
  // A null pointer skips its position but still uses up an element, so e gets the fifth value, 5,
  // and not the second.
  EXPECT_TRUE(EngJsonReadNumbersFromObject(o, "five", &a, nullptr, nullptr, nullptr, &e));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(e, 5);
  EXPECT_FALSE(EngJsonReadNumbersFromObject(o, "six", &a, nullptr, nullptr, nullptr, &e));
  // The array has two elements: 0.5 goes to f1 and -1.25 falls on a skipped position. Nothing is
  // left for f4, which keeps its 7, and the call still succeeds.
  float f1 = 0, f4 = 7;
  EXPECT_TRUE(EngJsonReadNumbersFromObject(o, "floats", &f1, nullptr, nullptr, &f4));
  EXPECT_EQ(f1, 0.5f);
  EXPECT_EQ(f4, 7.0f);
}

TEST(Json, WholeObjectsFromTextsAndFiles)
{
  json::Object o;
  TestClearLog();
  EXPECT_FALSE(EngJsonReadObjectFromString(&o, "{\"a\": 1,"));
  EXPECT_TRUE(TestLogContains("json::Exception <"));
  // Valid JSON is not enough: the top level must be an object.
  EXPECT_FALSE(EngJsonReadObjectFromString(&o, "[1, 2]"));  // not an object
  EXPECT_FALSE(EngJsonReadObjectFromString(&o, ""));
  EXPECT_FALSE(EngJsonReadObjectFromString(nullptr, "{}"));

  std::string dir = TestMakeTempDir("json");
  std::string path = dir + "/picture.ttx";
  TestWriteFile(path, "{\"layers\": [1, 2], \"name\": \"pic\"}");
  ASSERT_TRUE(EngJsonReadObjectFromFile(&o, path.c_str()));
  EXPECT_STREQ(EngJsonGetStringFromObjectElement(o, "name", 1), "pic");
  TestClearLog();
  EXPECT_FALSE(EngJsonReadObjectFromFile(&o, (dir + "/missing.ttx").c_str()));
  EXPECT_TRUE(TestLogContains("File does not exist <"));
  TestWriteFile(path, "{\"layers\": [1, 2");
  EXPECT_FALSE(EngJsonReadObjectFromFile(&o, path.c_str()));
  // For a file that doesn't parse, the log entry also names the file.
  EXPECT_TRUE(TestLogContains(("> in <" + path + ">").c_str()));
  // An empty file is refused just as an empty string is.
  TestWriteFile(path, "");
  EXPECT_FALSE(EngJsonReadObjectFromFile(&o, path.c_str()));
}
