// MWinColourChooserTest.cpp - the colour chooser: the hue table, colours set and checked, bound
// float[3] colours in their own units, the bar pictures, and dragging its bars.
#include "MWinButtonTestSupport.h"

#include "MWinColourChooser.h"
#include "MWinHorzScrollbar.h"

namespace
{
class MWinColourTest : public MWinButtonTest
{
protected:
  void SetUp() override
  {
    MWinButtonTest::SetUp();
    // Three bars of (68 - 4) / 3 units, 2 apart.
    chooser = window->AddColour("Col", MWIN_TEXBUT_DEFAULT, "", 100, 100, 256, 68);
    ASSERT_TRUE(chooser);
  }
  void ExpectColour(float r, float g, float b)
  {
    float cr, cg, cb;
    chooser->GetColour(&cr, &cg, &cb);
    EXPECT_NEAR(cr, r, 1e-5);
    EXPECT_NEAR(cg, g, 1e-5);
    EXPECT_NEAR(cb, b, 1e-5);
  }
  MWinColour* chooser = nullptr;
};
}  // namespace

TEST_F(MWinColourTest, TheHueTableRunsRoundTheColours)
{
  const struct
  {
    int i;
    float r, g, b;
  } table[] = {{0, 1, 0, 0}, {42, 1, 0, 1}, {85, 0, 0, 1}, {128, 0, 1, 1}, {171, 0, 1, 0}, {213, 1, 1, 0}, {255, 1, 0, 0},
               {21, 1, 0, 0.5f}};
  for (const auto& t : table)
  {
    float rgb[3];
    MWinColourHue(t.i, rgb);
    EXPECT_NEAR(rgb[0], t.r, 1e-6) << t.i;
    EXPECT_NEAR(rgb[1], t.g, 1e-6) << t.i;
    EXPECT_NEAR(rgb[2], t.b, 1e-6) << t.i;
  }
  // Hue 127, saturation and value 0.5 at the start.
  EXPECT_FLOAT_EQ(chooser->GetHue(), 127.0f);
  ExpectColour(0.25f, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(chooser->GetBar(0)->GetPosFloat(), 127.0f);
  EXPECT_STREQ(chooser->GetBar(2)->GetID(), "Colour_HS_2");
}

TEST_F(MWinColourTest, SetColoursKeepHueForGreysAndHueAndSaturationForBlack)
{
  Listen(chooser);
  chooser->Set(1.2f, 0, 0, 1);
  EXPECT_TRUE(TestLogContains("invalid col R:1.200000 G:0.000000 B:0.000000 (ID: Col)"));
  EXPECT_TRUE(infos.empty());
  chooser->Set(1, 0, 0, 1);
  EXPECT_FLOAT_EQ(chooser->GetHue(), 255.0f);
  EXPECT_FLOAT_EQ(chooser->GetSaturation(), 1.0f);
  EXPECT_FLOAT_EQ(chooser->GetBar(0)->GetPosFloat(), 255.0f);
  EXPECT_EQ(infos.size(), 1u);
  chooser->Set(0.5f, 0.5f, 0.5f, 0);
  EXPECT_FLOAT_EQ(chooser->GetHue(), 255.0f);
  EXPECT_FLOAT_EQ(chooser->GetSaturation(), 0.0f);
  EXPECT_FLOAT_EQ(chooser->GetValue(), 0.5f);
  chooser->Set(0, 0.5f, 1, 0);
  const float hue = chooser->GetHue(), saturation = chooser->GetSaturation();
  chooser->Set(0, 0, 0, 0);
  EXPECT_FLOAT_EQ(chooser->GetHue(), hue);
  EXPECT_FLOAT_EQ(chooser->GetSaturation(), saturation);
  EXPECT_FLOAT_EQ(chooser->GetValue(), 0.0f);
  EXPECT_FLOAT_EQ(chooser->GetBar(2)->GetPosFloat(), 0.0f);
  EXPECT_EQ(infos.size(), 1u);
}

TEST_F(MWinColourTest, ABoundColourIsKeptInItsOwnUnits)
{
  float rgb[3] = {0, 255, 0};
  chooser->RegisterFloatVariable(rgb, 255.0f, 0.0f);
  ExpectColour(0, 1, 0);
  chooser->Set(255, 0, 0, 1);
  ExpectColour(1, 0, 0);
  EXPECT_FLOAT_EQ(rgb[0], 255.0f);
  EXPECT_FLOAT_EQ(rgb[1], 0.0f);
  EXPECT_FLOAT_EQ(rgb[2], 0.0f);
  // Moving a bar moves the bound colour too: value to 0.5 halves it.
  chooser->GetBar(2)->SetPosFloat(0.5f, 1);
  EXPECT_FLOAT_EQ(rgb[0], 127.5f);
  chooser->RegisterFloatVariable(nullptr);
  chooser->Set(2, 0, 0, 0);
  EXPECT_TRUE(TestLogContains("invalid col"));
}

TEST_F(MWinColourTest, TheBarPicturesShowTheReachableColoursInsideABorder)
{
  chooser->Set(1, 0, 0, 0);
  chooser->GetBar(2)->SetPosFloat(0.5f, 1);  // value 0.5
  const unsigned char* hue = chooser->GetPicture(0);
  const unsigned char* saturation = chooser->GetPicture(1);
  const unsigned char* value = chooser->GetPicture(2);
  ASSERT_TRUE(hue && saturation && value);
  auto pixel = [](const unsigned char* p, int x, int y) { return p + (y * MWIN_COLOUR_PICTURE_WIDTH + x) * 3; };
  // Border: 2 columns and 2 rows, black by default.
  EXPECT_EQ(pixel(hue, 1, 16)[0], 0);
  EXPECT_EQ(pixel(hue, 100, 1)[0], 0);
  // The hue bar: the table; 85 is blue.
  EXPECT_EQ(pixel(hue, 85, 16)[2], 255);
  EXPECT_EQ(pixel(hue, 85, 16)[0], 0);
  // Saturation: from grey of the value (x 2 is nearly 0.5 grey) to the pure hue at the right.
  EXPECT_NEAR(pixel(saturation, 2, 16)[1], 127, 1);
  EXPECT_NEAR(pixel(saturation, 253, 16)[0], 254, 1);
  EXPECT_NEAR(pixel(saturation, 253, 16)[1], 1, 1);
  // Value: from black to the colour at full value.
  EXPECT_NEAR(pixel(value, 2, 16)[0], 2, 1);
  EXPECT_NEAR(pixel(value, 253, 16)[0], 253, 1);
  EXPECT_EQ(pixel(value, 253, 16)[1], 0);
}

TEST_F(MWinColourTest, DraggingTheValueBarReportsWhileItDragsAndIgnoresTheOtherBars)
{
  Listen(chooser);
  MWinHorzScrollbar* valueBar = chooser->GetBar(2);
  const MWinHorzScrollbar::Geometry g = valueBar->GetGeometry();
  const float x = g.thumbX + g.thumbWidth / 2, y = g.top + g.thumbHeight / 2;
  MoveTo(x, y);
  MoveTo(x, y);  // the chooser has the focus; now the bar under the pointer takes it
  ASSERT_TRUE(valueBar->IsFocused());
  Press();
  ASSERT_TRUE(valueBar->IsDragging());
  MoveTo(x + 45.2f, 110);  // over the hue bar: the drag keeps it
  ASSERT_FALSE(infos.empty());
  EXPECT_TRUE(infos.back().dragging);
  EXPECT_NEAR(chooser->GetValue(), 0.7f, 1e-4);
  EXPECT_FLOAT_EQ(chooser->GetHue(), 127.0f);
  EXPECT_FALSE(chooser->GetBar(0)->IsFocused());
  Release();
  EXPECT_FALSE(infos.back().dragging);
  EXPECT_FALSE(valueBar->IsDragging());

  // Drawn: each bar's picture under its arrows and thumb.
  recorder.Reset();
  mwin->RenderMain();
  int pictures = 0;
  for (const auto& q : recorder.quads)
    if (q.texBut == -1)
      ++pictures;
  EXPECT_EQ(pictures, 3);
}
