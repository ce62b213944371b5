// MWinTexturesTest.cpp - the interface texture store: registration limits and failures, the standard
// numbers, the stretched / three-part / nine-part drawing, colours; and the id helpers.
#include "MWinTestSupport.h"

namespace
{
// Exercises the texture store through the fixture's one atlas, registered in SetUp and so holding
// texture number 0 in each test. The registration tests read the store's return values and the
// messages left in the test log. The drawing tests register a button, draw it and then look at the
// quads kept by the recorder: their number, rectangles, source coordinates and colours. Recorder
// and log both accumulate, so a test resets them before a step whose output it must tell from
// earlier output.
class MWinTexturesTest : public MWinTest
{
protected:
  void SetUp() override
  {
    MWinTest::SetUp();
    textures = mwin->GetTextures();
    ASSERT_TRUE(textures->AddTexture("Atlas", TestAtlasPath().c_str(), 1, 2));
  }
  // A texture button over the atlas's frame cell with the given draw style.
  int AddFrame(const char* id, int horzMode, float border, int vertMode, float borderHeight)
  {
    // Just the first of the four states gets a source, the top-left quarter of the atlas, so the
    // expected coordinates run from 0 to 0.5.
    EXPECT_TRUE(textures->AddTextureButton(id, "Atlas", 0, 0, 0.5f, 0.5f, "", 0, 0, 0, 0, "", 0, 0, 0, 0, "", 0, 0, 0,
                                           0));
    // Mode 2 lets an axis split into border, middle and border, while mode 1 stretches it whole.
    // Each border takes 0.25 of the source, here 0.25 x 0.5 = 0.125 in atlas coordinates.
    EXPECT_TRUE(textures->SetTexButDrawStyle(id, horzMode, 0.25f, border, vertMode, 0.25f, borderHeight));
    return textures->GetTexButNum(id);
  }
  MWinTextures* textures = nullptr;
};

void ExpectRect(const _Dimension& r, float x, float y, float w, float h)
{
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}
}  // namespace

TEST_F(MWinTexturesTest, TheTablesHaveTheirLimits)
{
  // Counting starts at 1 because SetUp has already filled one place. Repeating the name "Atlas" is
  // accepted for textures, unlike a repeated button id.
  for (int i = 1; i < MWIN_MAX_TEXTURES; ++i)
    ASSERT_TRUE(textures->AddTexture("Atlas", TestAtlasPath().c_str(), 1, 2)) << i;
  EXPECT_FALSE(textures->AddTexture("One", TestAtlasPath().c_str(), 1, 2));
  EXPECT_TRUE(TestLogContains("Too many textures"));
  char id[32];
  for (int i = 0; i < MWIN_MAX_TEXTURE_BUTTONS; ++i)
  {
    // Each button needs its own id, since a repeated one would be refused before the table is
    // full.
    snprintf(id, sizeof(id), "T%d", i);
    ASSERT_TRUE(textures->AddTextureButton(id, "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0, "", 0, 0, 0, 0, "", 0, 0, 0, 0));
  }
  EXPECT_FALSE(textures->AddTextureButton("Last", "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0, "", 0, 0, 0, 0, "", 0, 0, 0, 0));
  EXPECT_TRUE(TestLogContains("Too many texture buttons"));
}

TEST_F(MWinTexturesTest, RegistrationFailuresAreLoggedAndRefused)
{
  const std::string longName(300, 'a');
  const struct
  {
    const char* file;
    const char* message;
  } badTextures[] = {
    {"", "No filename passed in"},
    {longName.c_str(), "Filename too long"},
    {"/no/such/atlas.tga", "File does not exist </no/such/atlas.tga>"},
  };
  for (const auto& c : badTextures)
  {
    // Cleared for each case, so that a message from the case before cannot satisfy the check.
    TestClearLog();
    EXPECT_FALSE(textures->AddTexture("Bad", c.file, 1, 2));
    EXPECT_TRUE(TestLogContains(c.message)) << c.message;
  }
  // The refused files used up no place: the fixture's atlas is still the one entry.
  EXPECT_EQ(textures->GetNumTextures(), 1);

  EXPECT_FALSE(textures->AddTextureButton("", "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0, "", 0, 0, 0, 0, "", 0, 0, 0, 0));
  EXPECT_TRUE(TestLogContains("Invalid ID passed in"));
  ASSERT_TRUE(textures->AddTextureButton("Twice", "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0, "", 0, 0, 0, 0, "", 0, 0, 0, 0));
  EXPECT_FALSE(textures->AddTextureButton("Twice", "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0, "", 0, 0, 0, 0, "", 0, 0, 0, 0));
  EXPECT_TRUE(TestLogContains("Texture button alread exits <Twice>"));

  // A state naming a texture that does not exist is left unset; the button is still made.
  TestClearLog();
  _MWinTextureButton* b =
    textures->AddTextureButton("Partly", "Atlas", 0, 0, 1, 1, "Nope", 0, 0, 1, 1, "", 0, 0, 0, 0, "", 0, 0, 0, 0);
  ASSERT_TRUE(b);
  EXPECT_TRUE(TestLogContains("Texture <Nope> does not exist"));
  EXPECT_EQ(b->states[0].texture, 0);
  EXPECT_EQ(b->states[1].texture, -1);

  // The state number is checked (it indexes the record).
  TestClearLog();
  // The record has four states, 0 to 3, so 4 is the first number past the end and -1 below is the
  // one before the start.
  EXPECT_FALSE(textures->SetTextureButtonState(b, 4, "Atlas", 0, 0, 1, 1));
  EXPECT_FALSE(textures->SetTexButStateColour("Partly", -1, 1, 1, 1, 1));
  EXPECT_TRUE(TestLogContains("Bad parameters."));
  EXPECT_FALSE(textures->DrawTexBut(textures->GetTexButNum("Partly"), 7, 0, 0, 10, 10, nullptr));

  EXPECT_FALSE(textures->SetTexButDrawStyle("Nobody", 2, 0.1f, 8, 2, 0.1f, 8));
  EXPECT_TRUE(TestLogContains("Texture Button <Nobody> does not exist"));
  // "Twice" exists, so the number 35 is the sole reason for the refusal.
  EXPECT_FALSE(textures->SetStandardTextureToTexBut(35, "Twice"));
  EXPECT_TRUE(TestLogContains("Invalid std tex num 35"));
  // An empty standard number also gives -1, so the result alone does not show a bad argument; the
  // log message does.
  EXPECT_EQ(textures->GetStandardTexButNum(-1), -1);
  EXPECT_TRUE(TestLogContains("Invalid standard texbut num: -1"));
}

TEST_F(MWinTexturesTest, StandardButtonsCanBeRemovedAndAddedAgain)
{
  ASSERT_TRUE(textures->AddStandardTextureButton(3, "StdButtonBack", "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0, "", 0, 0, 0,
                                                 0, "", 0, 0, 0, 0));
  // Taken after the button is added, so the new button sits at slots - 1.
  const int slots = textures->GetNumTexButSlots();
  EXPECT_EQ(textures->GetStandardTexButNum(3), slots - 1);
  EXPECT_STREQ(textures->GetStandardTexButID(3), "StdButtonBack");

  EXPECT_TRUE(textures->RemoveStandardTextureButton(3));
  EXPECT_EQ(textures->GetStandardTexButNum(3), -1);
  EXPECT_EQ(textures->GetTexButNum("StdButtonBack"), -1);
  // A second removal fails because the standard number no longer has a button.
  EXPECT_FALSE(textures->RemoveStandardTextureButton(3));

  // The skin sets up again: the old slot stays used, the button takes a new one.
  ASSERT_TRUE(textures->AddStandardTextureButton(3, "StdButtonBack", "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0, "", 0, 0, 0,
                                                 0, "", 0, 0, 0, 0));
  // Slots are counted by use, not by living buttons: removing and adding again raises the count by
  // one, and the new index equals the old count.
  EXPECT_EQ(textures->GetNumTexButSlots(), slots + 1);
  EXPECT_EQ(textures->GetStandardTexButNum(3), slots);
}

TEST_F(MWinTexturesTest, BordersSplitOnlyWhenTheAreaExceedsTwice)
{
  // Horizontal border 10 units: 20 wide stretches, 21 wide splits. Vertical border 16 is drawn a third
  // taller: a height must exceed 2 x 16 x 1.333333 = 42.67.
  const int horz = AddFrame("Horz", 2, 10, 1, 16);
  const int vert = AddFrame("Vert", 1, 10, 2, 16);
  const struct
  {
    int index;
    float w, h;
    size_t pieces;
  } cases[] = {
    {horz, 20, 30, 1}, {horz, 21, 30, 3}, {vert, 30, 42.6f, 1}, {vert, 30, 42.7f, 3},
  };
  // One split axis gives three quads, as the other axis stays in mode 1. A width of 20 is exactly
  // 2 x 10 and does not split; the border sum must be exceeded, not just reached.
  for (const auto& c : cases)
  {
    recorder.Reset();
    EXPECT_TRUE(textures->DrawTexBut(c.index, 0, 0, 0, c.w, c.h, nullptr));
    EXPECT_EQ(recorder.quads.size(), c.pieces) << c.w << " x " << c.h;
  }
  // On a 16:9 screen the border keeps its width (the interface keeps its proportions): 15 wide is one
  // piece.
  EngMainComputeScreenMetrics(1280, 720);
  // Were the border narrowed for 16:9 by 0.75, to 7.5, the limit would be 15 and a width of 15.1
  // would split into three. One quad shows that the limit is still 20.
  recorder.Reset();
  textures->DrawTexBut(horz, 0, 0, 0, 15.1f, 30, nullptr);
  EXPECT_EQ(recorder.quads.size(), 1u);
  // The checks above are EXPECTs, which do not leave the test on failure, so this line is reached
  // and the wide metrics do not outlast the test.
  EngMainComputeScreenMetrics(640, 480);
}

TEST_F(MWinTexturesTest, NinePartsCoverTheAreaTopRowFirst)
{
  const int frame = AddFrame("Frame", 2, 10, 2, 15);
  ASSERT_TRUE(textures->DrawTexBut(frame, 0, 10, 20, 100, 100, nullptr));
  ASSERT_EQ(recorder.quads.size(), 9u);
  // The drawn border height is about 20, so the rows start at 20, 40 and 100 with heights 20, 60
  // and 20, and add up to the 100 of the area.
  const float T = 15 * 1.333333f;
  const float xs[3] = {10, 20, 100}, ws[3] = {10, 80, 10};
  const float ys[3] = {20, 20 + T, 120 - T}, hs[3] = {T, 100 - 2 * T, T};
  // The source is the atlas's top-left quarter; each border takes a quarter of it.
  const float us[4] = {0, 0.125f, 0.375f, 0.5f};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
    {
      // Quads come row by row, left to right: row 1, column 2 is quad 5.
      const auto& q = recorder.quads[size_t(row * 3 + col)];
      ExpectRect(q.rect, xs[col], ys[row], ws[col], hs[row]);
      // The same table serves both axes, because the source is square and both borders take the
      // same share of it.
      EXPECT_NEAR(q.uv.u0, us[col], 1e-6f);
      EXPECT_NEAR(q.uv.u1, us[col + 1], 1e-6f);
      EXPECT_NEAR(q.uv.v0, us[row], 1e-6f);
      EXPECT_NEAR(q.uv.v1, us[row + 1], 1e-6f);
      EXPECT_EQ(q.texture, 0);
    }
}

TEST_F(MWinTexturesTest, StatesFallBackAndColoursMultiply)
{
  ASSERT_TRUE(textures->AddTextureButton("Look", "Atlas", 0.5f, 0, 1, 0.5f, "Atlas", 0, 0.5f, 0.5f, 1, "", 0, 0, 0, 0,
                                         "", 0, 0, 0, 0));
  // The first source starts at u 0.5 and the second at v 0.5, so one coordinate is enough to tell
  // which was drawn.
  const int look = textures->GetTexButNum("Look");
  // Pressed was never set: drawn as normal. Mouse over has its own source.
  ASSERT_TRUE(textures->DrawTexBut(look, MWIN_TEXSTATE_PRESSED, 0, 0, 10, 10, nullptr));
  ASSERT_TRUE(textures->DrawTexBut(look, MWIN_TEXSTATE_MOUSE_OVER, 0, 0, 10, 10, nullptr));
  ASSERT_EQ(recorder.quads.size(), 2u);
  EXPECT_FLOAT_EQ(recorder.quads[0].uv.u0, 0.5f);
  EXPECT_FLOAT_EQ(recorder.quads[1].uv.v0, 0.5f);
  // With no caller colour and no state multiplier the quad is drawn at full white.
  EXPECT_FLOAT_EQ(recorder.quads[0].colour.red, 1.0f);

  // The state's multiplier times the caller's colour; alpha 0 clears the multiplier.
  ASSERT_TRUE(textures->SetTexButStateColour("Look", 0, 1, 0.5f, 0.5f, 1));
  const _ColourRGBA tint = {0.5f, 1, 1, 0.5f};
  recorder.Reset();
  // Multiplied channel by channel: red 1 x 0.5, green 0.5 x 1 and alpha 1 x 0.5 each give 0.5.
  textures->DrawTexBut(look, 0, 0, 0, 10, 10, &tint);
  textures->DrawTexBut(look, 0, 0, 0, 10, 10, nullptr);
  // Zeros here do not draw the button black or invisible; the third quad comes out with green and
  // alpha back at 1.
  ASSERT_TRUE(textures->SetTexButStateColour("Look", 0, 0, 0, 0, 0));
  textures->DrawTexBut(look, 0, 0, 0, 10, 10, nullptr);
  ASSERT_EQ(recorder.quads.size(), 3u);
  const _ColourRGBA& both = recorder.quads[0].colour;
  EXPECT_FLOAT_EQ(both.red, 0.5f);
  EXPECT_FLOAT_EQ(both.green, 0.5f);
  EXPECT_FLOAT_EQ(both.alpha, 0.5f);
  EXPECT_FLOAT_EQ(recorder.quads[1].colour.green, 0.5f);
  EXPECT_FLOAT_EQ(recorder.quads[2].colour.green, 1.0f);
  EXPECT_FLOAT_EQ(recorder.quads[2].colour.alpha, 1.0f);
}

TEST_F(MWinTexturesTest, DrawExtrasGrowTheAreaAndPartsStretch)
{
  const int frame = AddFrame("Grown", 1, 16, 1, 16);
  ASSERT_TRUE(textures->SetTexButDrawExtra("Grown", 4, 2, 3));
  float ew = 0, et = 0, eb = 0;
  EXPECT_TRUE(textures->GetTexButDrawExtra(frame, &ew, &et, &eb));
  EXPECT_FLOAT_EQ(ew + et + eb, 9.0f);
  // For an index with no button the width is still written, as 0, and null outputs are accepted.
  EXPECT_FALSE(textures->GetTexButDrawExtra(99, &ew, nullptr, nullptr));
  EXPECT_EQ(ew, 0.0f);
  textures->DrawTexBut(frame, 0, 10, 20, 100, 50, nullptr);
  ASSERT_EQ(recorder.quads.size(), 1u);
  // The extra width of 4 is shared by both sides, so x goes from 10 to 8 and the width to 104. Top
  // and bottom are separate: y is 20 - 2 = 18 and the height 50 + 2 + 3 = 55.
  ExpectRect(recorder.quads[0].rect, 8, 18, 104, 55);

  recorder.Reset();
  // The part is given as fractions of the button's own source, not of the atlas: 0.5 of a source
  // 0.5 wide is 0.25 in the atlas.
  ASSERT_TRUE(textures->DrawTexButPart(frame, 0, 0, 0, 50, 50, 0.5f, 0, 1, 0.5f, nullptr));
  ASSERT_EQ(recorder.quads.size(), 1u);
  EXPECT_FLOAT_EQ(recorder.quads[0].uv.u0, 0.25f);
  EXPECT_FLOAT_EQ(recorder.quads[0].uv.v1, 0.25f);
  // Nothing at all for an index outside the used slots.
  EXPECT_FALSE(textures->DrawTexBut(200, 0, 0, 0, 50, 50, nullptr));
  // The index is good here; the missing area alone makes it fail.
  EXPECT_FALSE(textures->DrawTexButArea(frame, 0, nullptr, nullptr));
}

TEST(MWinIds, CopyCompareAndEmpty)
{
  TestClearLog();
  char id[MWIN_ID_SIZE];
  // These two lengths stand on either side of the limit: 31 characters fit, 32 are refused.
  const std::string longest(31, 'x'), tooLong(32, 'x');
  EXPECT_TRUE(MWinCopyID(id, longest.c_str()));
  EXPECT_EQ(std::string(id), longest);
  EXPECT_FALSE(MWinCopyID(id, tooLong.c_str()));
  EXPECT_TRUE(TestLogContains("Source string Too Long"));
  EXPECT_FALSE(MWinCopyID(nullptr, "a"));
  EXPECT_TRUE(TestLogContains("No Dest ID"));
  EXPECT_FALSE(MWinCopyID(id, nullptr));
  EXPECT_TRUE(TestLogContains("No Source ID"));

  EXPECT_TRUE(MWinCompareID("Ok", "Ok"));
  EXPECT_FALSE(MWinCompareID("Ok", "OK"));
  // Two empty ids do not match, although their text is equal, so an unnamed item is not found by
  // an empty id.
  EXPECT_FALSE(MWinCompareID("", ""));
  EXPECT_FALSE(MWinCompareID(nullptr, "Ok"));
  EXPECT_TRUE(MWinIsIDEmpty(nullptr));
  EXPECT_TRUE(MWinIsIDEmpty(""));
  EXPECT_FALSE(MWinIsIDEmpty("a"));
  EXPECT_FALSE(MWinSetArea(nullptr, 0, 0, 1, 1));
  EXPECT_TRUE(TestLogContains("Parameter Error"));
}
