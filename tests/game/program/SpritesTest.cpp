// SpritesTest.cpp - the persons' and flags' tables, pictures given to buttons, the generated sprite
// pictures, and the platform icons' letters.
#include "../../Engine/MWin/MWinTestSupport.h"

#include "EngTextureGL.h"
#include "Logo.h"
#include "Sprites.h"

#include <unistd.h>

namespace
{
// The country module's part: every flag in one texture, the part's left edge telling the country.
std::vector<std::string> g_flagsAsked;
EngTexture g_flagTexture;
bool FakeFlagPart(const char* code, EngTexture** texture, float part[4])
{
  // Each request is kept in call order, so a test can check which countries were asked for and
  // that a refused call never got this far.
  g_flagsAsked.push_back(code);
  *texture = &g_flagTexture;
  part[0] = 0.25f;
  part[1] = 0;
  part[2] = 0.5f;
  part[3] = 0.5f;
  return true;
}
// A code that no other value in these tests leads to, so "IE" in the list can only have come
// through this callback.
const char* FakeFirstPlayerCountry() { return "IE"; }

// Runs the sprite code against a real button in a 640 by 480 window, with the country link
// replaced by the two fakes above.
class SpritesTest : public MWinTest
{
protected:
  void SetUp() override
  {
    MWinTest::SetUp();
    const SpritesCountryLink link = {FakeFlagPart, FakeFirstPlayerCountry};
    SpritesSetCountryLink(&link);
    // The list is a global and outlives each fixture, so entries left by an earlier test would
    // break the exact comparisons.
    g_flagsAsked.clear();
    mwin->Startup();
    MWinWindow* w = AddWindow(mwin->GetDesktop()->AddCollection("C"), "W", 0, 0, 640, 480);
    button = w->AddButton("B", MWIN_BUTTON_LABEL, MWIN_TEXBUT_DEFAULT, "", 10, 10, 40, 30);
  }
  void TearDown() override
  {
    // The link is global state too; it is taken out here so that later tests don't call the fakes.
    SpritesSetCountryLink(nullptr);
    MWinTest::TearDown();
  }
  MWinButton* button = nullptr;
};
}  // namespace

TEST(SpritesTables, PersonsFlagsAndCountries)
{
  // Persons 2..32 and the flags of their countries.
  const int flags[] = {6,  14, 11, 2,  5,  0,  12, 13, 7,  8,  1,  4,  9,  10, 3, 25,
                       19, 22, 17, 16, 15, 28, 14, 21, 23, 20, 18, 24, 26, 3,  27};
  // The table starts at person 2, hence the offset: person 3 reads flags[1], which is 14. Flags
  // can repeat: 14 belongs to persons 3 and 24, and 3 to persons 16 and 31.
  for (int person = 2; person <= 32; ++person)
    EXPECT_EQ(SpritesGetFlagNumForPerson(person), flags[person - 2]) << person;
  EXPECT_STREQ(SpritesGetFlagCountryCode(SpritesGetFlagNumForPerson(3)), "US");
  EXPECT_STREQ(SpritesGetFlagCountryCode(SpritesGetFlagNumForPerson(24)), "US");
  TestClearLog();
  EXPECT_EQ(SpritesGetFlagNumForPerson(1), -1);
  EXPECT_EQ(SpritesGetFlagNumForPerson(33), -1);
  EXPECT_TRUE(TestLogContains("Unrecognised num: <33>"));

  // Each code takes three characters with its space, so flag n starts at 3 * n: flag 14 at
  // character 42, "US". The last, flag 28, is "ES".
  const char* const codes = "AU BR CM CN HR UK FR IE SE JP TW CO SA BY US AR AT BE CZ DK DE HU IT MX RO RU SG KR ES";
  for (int flag = 0; flag < SPRITES_NUM_FLAGS; ++flag)
    EXPECT_EQ(std::string(codes + 3 * flag, 2), SpritesGetFlagCountryCode(flag)) << flag;
  EXPECT_STREQ(SpritesGetFlagCountryCode(29), "?");
  EXPECT_STREQ(SpritesGetFlagCountryCode(-1), "?");
}

TEST_F(SpritesTest, ButtonsTakeFlagsAndSpritesByValue)
{
  Sprites sprites(nullptr);
  // SetFlag takes a person, not a flag: person 24 gives flag 14. The unknown person 40 is logged
  // and leaves flag 0, not -1.
  sprites.SetFlag(0, 24);
  sprites.SetFlag(1, 40);
  EXPECT_TRUE(TestLogContains("Unrecognised pnum: <40>"));
  EXPECT_EQ(sprites.GetFlag(0), 14);
  EXPECT_EQ(sprites.GetFlag(1), 0);

  // Values 0 and 1 show the flags set above for the two players. From 200 on the value is 200 plus
  // the flag number, so 228 is flag 28, "ES". 100 and 104 attach a picture without asking the
  // country link.
  const struct
  {
    int value;
    const char* country;  // null: no flag asked for
  } cases[] = {{0, "US"}, {1, "AU"}, {200, "AU"}, {228, "ES"}, {100, nullptr}, {104, nullptr}};
  for (const auto& c : cases)
  {
    g_flagsAsked.clear();
    button->ClearTexBut();
    sprites.AttachToButton(button, c.value);
    EXPECT_EQ(g_flagsAsked, c.country ? std::vector<std::string>{c.country} : std::vector<std::string>{}) << c.value;
    EXPECT_STREQ(button->GetTexButID(), MWIN_TEXBUT_NONE) << c.value;  // the picture replaces the texture
  }
  TestClearLog();
  // One past the last flag: 229 would be flag 29.
  sprites.AttachToButton(button, 229);
  EXPECT_TRUE(TestLogContains("Invalid sprite data 229"));
  sprites.AttachToButton(nullptr, 0);
  EXPECT_TRUE(TestLogContains("No button"));

  g_flagsAsked.clear();
  SpritesPutUserFlagInButton(button);
  SpritesPutFlagInButton(button, 29);
  SpritesPutCountryFlagInButton(button, "");
  // Only the user's flag reaches the link; flag 29 and the empty code are turned away before it.
  EXPECT_EQ(g_flagsAsked, std::vector<std::string>{"IE"});
  EXPECT_TRUE(TestLogContains("Bad parameters."));
}

TEST(PlatformIcons, LettersAndTheirIcons)
{
  // The icons lie in a grid of quarter-size cells, each edge drawn in by 0.01: 'P' in the fourth
  // column runs from 0.75 + 0.01 to 1 - 0.01. Case matters for some letters: 'M' and 'm' share a
  // cell, while 'R' and 'r', and 'B' and 'b', have their own.
  const struct
  {
    char letter;
    bool valid;
    float part[4];
  } cases[] = {
    {'M', true, {0.01f, 0.01f, 0.24f, 0.24f}},  {'m', true, {0.01f, 0.01f, 0.24f, 0.24f}},
    {'W', true, {0.26f, 0.01f, 0.49f, 0.24f}},  {'I', true, {0.51f, 0.01f, 0.74f, 0.24f}},
    {'P', true, {0.76f, 0.01f, 0.99f, 0.24f}},  {'A', true, {0.01f, 0.26f, 0.24f, 0.49f}},
    {'L', true, {0.26f, 0.26f, 0.49f, 0.49f}},  {'R', true, {0.51f, 0.26f, 0.74f, 0.49f}},
    {'S', false, {0.76f, 0.26f, 0.99f, 0.49f}}, {'F', true, {0.01f, 0.51f, 0.24f, 0.74f}},
    {'r', true, {0.26f, 0.51f, 0.49f, 0.74f}},  {'B', true, {0.51f, 0.51f, 0.74f, 0.74f}},
    {'b', true, {0.76f, 0.51f, 0.99f, 0.74f}},
  };
  for (const auto& c : cases)
  {
    float part[4];
    ASSERT_TRUE(PlatformGetIconPart(c.letter, part)) << c.letter;
    for (int i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(part[i], c.part[i]) << c.letter;
    EXPECT_EQ(PlatformIsPlatformValid(c.letter, 0) != 0, c.valid) << c.letter;
  }
  float part[4];
  EXPECT_FALSE(PlatformGetIconPart('X', part));
  EXPECT_EQ(PlatformGetPlatform(), 'W');
  TestClearLog();
  // The message gives the letter as its character code, 83 for 'S'.
  EXPECT_FALSE(PlatformIsPlatformValid('S', 1));
  EXPECT_TRUE(TestLogContains("Invalid platform '83'."));
}

// The generated pictures, read by the engine's texture loader (kept in memory, no device needed).
class SpritePictures : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(getcwd(oldDir, sizeof(oldDir)));
    // The pictures are found relative to the working directory, which belongs to the whole
    // process, so TearDown has to restore it.
    ASSERT_EQ(chdir(ZORVIK_BUILD_DIR), 0);
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    EngTextureGL::TestSetMemoryOnly(true);
    TestClearLog();
  }
  void TearDown() override
  {
    // PlatformCreateGraphics succeeds at once when the icons exist, so icons left over would make
    // the missing-picture test fail. They go while memory-only mode is still on, as it was when
    // they were loaded.
    PlatformDestroyGraphics();
    EngTextureGL::TestSetMemoryOnly(false);
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
    EXPECT_EQ(chdir(oldDir), 0);
  }
  char oldDir[4096] = {};
};

TEST_F(SpritePictures, SpritesAndIconsLoad)
{
  Sprites sprites(nullptr);
  EXPECT_TRUE(sprites.Init());
  ASSERT_TRUE(PlatformCreateGraphics());
  ASSERT_TRUE(PlatformCreateGraphics());  // already there
  // The start-up logo's four quarters, one picture.
  EXPECT_TRUE(LogoLoadTextures());
  EXPECT_TRUE(LogoTexturesCreated());
  LogoDestroyTextures();
  // SetUp cleared the log, so an empty one means that no load above complained.
  EXPECT_TRUE(TestLogLines().empty());
}

TEST_F(SpritePictures, UnknownPlatformLettersAreReportedTwentyTimesAtMost)
{
  ASSERT_TRUE(PlatformCreateGraphics());
  const _Dimension rect = {10, 10, 20, 20};
  // The count lasts for the whole process, so the expectations start from its present value. From
  // 0, 25 draws log 20 lines; from 5, they log 15; from 20, none. The count ends at 20 each time.
  const int before = PlatformUnknownLetterReports();
  for (int i = 0; i < 25; ++i)
    PlatformDrawIcon('x', &rect, 1);
  EXPECT_EQ(PlatformUnknownLetterReports(), std::max(before, 20));
  int lines = 0;
  for (const std::string& line : TestLogLines())
    lines += line.find("Unknown platform: x") != std::string::npos;
  EXPECT_EQ(lines, 20 - std::min(before, 20));
  PlatformDrawIcon('S', &rect, 0.5f);  // an icon, though no valid letter
  EXPECT_EQ(PlatformUnknownLetterReports(), std::max(before, 20));
}

TEST_F(SpritePictures, MissingPicturesAreReported)
{
  // An empty directory makes every picture missing; TearDown goes back to the old one.
  ASSERT_EQ(chdir(TestMakeTempDir("NoSprites").c_str()), 0);
  Sprites sprites(nullptr);
  EXPECT_FALSE(sprites.Init());
  EXPECT_TRUE(TestLogContains("Could not load replay bitmap"));
  EXPECT_TRUE(TestLogContains("Could not load fade bitmap"));
  EXPECT_FALSE(PlatformCreateGraphics());
  EXPECT_TRUE(TestLogContains("Could not create texture"));
}
