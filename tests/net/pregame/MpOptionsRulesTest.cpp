// What the player types into the network screens: the local port a text stands for, and which private
// room names are refused and why.
#include "MpOptions.h"

#include <gtest/gtest.h>

// Text that holds no number and values below 1024 give 1024, and values above 65535 give 65535.
// Inside that range 2994 and 2995 are skipped: both move up to 2996, which itself stays.
TEST(MpOptionsPort, TypedTextsAreLimitedToUsablePorts)
{
  // The twenty-digit text is too big for a 64-bit integer, so the conversion must saturate to
  // 65535, not wrap or fall back to 1024.
  const struct
  {
    const char* text;
    int port;
  } cases[] = {
    {"", 1024},       {"abc", 1024},     {"-7", 1024},      {"999999", 65535}, {"2994", 2996},
    {"2995", 2996},   {"1024", 1024},    {"2996", 2996},    {"65535", 65535},  {"1023", 1024},
    {"43710", 43710}, {"99999999999999999999", 65535},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MpOptionsPortFromText(c.text), c.port) << "\"" << c.text << "\"";
  // Null counts as no number, like the empty text.
  EXPECT_EQ(MpOptionsPortFromText(nullptr), 1024);
}

TEST(MpRoomName, ReservedShortAndEmptyNamesAreRefusedWithTheirRulesText)
{
  // A reserved word refuses a name that merely contains it, while "OPEN" is refused only as the
  // whole name: "Opener" passes. Three characters are enough, two are not.
  const struct
  {
    const char* name;
    const char* problem;  // null: the room may be entered
  } cases[] = {
    {"", "You must enter a room name."},
    {"ab", "The room name is too short."},
    {"mytestroom", "The name you picked contains a reserved word."},
    {"The OFFICIAL one", "The name you picked contains a reserved word."},
    {"korrin fans", "The name you picked contains a reserved word."},
    {"Competetive", "The name you picked contains a reserved word."},
    {"OPEN", "That room name is reserved."},
    {"local", "That room name is reserved."},
    {"kr_room", "Invalid room name."},
    {"Opener", nullptr},
    {"abc", nullptr},
    {"Friday club", nullptr},
  };
  for (const auto& c : cases)
  {
    const char* problem = MpRoomNameProblem(c.name);
    // The texts are compared by content, so the exact wording is part of the rule; an allowed name
    // must give null, not an empty text.
    if (c.problem)
      EXPECT_STREQ(problem, c.problem) << c.name;
    else
      EXPECT_EQ(problem, nullptr) << c.name;
  }
}
