// The choice of device settings over a fixed list of display modes.
#include "EngDeviceSettings.h"
#include "EngResModes.h"

#include <gtest/gtest.h>

namespace
{
// How many entries of kModes the fake source lists. A test sets it to 0 to stand for a display
// that offers no modes.
int g_numModes = 0;
const _EngResMode kModes[] = {
  {800, 600, 32, 1, 0, {}},
  {1280, 1024, 32, 1, 0, {}},
  {1024, 768, 16, 2, 0, {}},
};

int ListModes(_EngResMode* out, int max)
{
  // Never writes more than the caller's array holds.
  int n = g_numModes < max ? g_numModes : max;
  for (int i = 0; i < n; ++i)
    out[i] = kModes[i];
  return n;
}
bool Desktop(_EngResMode* out)
{
  *out = {1920, 1080, 32, 1, 0, {}};
  return true;
}
int Samples(int* out, int max) { return 0; }
const EngResModeSource kSource = {ListModes, Desktop, Samples};

class DeviceSettings : public testing::Test
{
protected:
  void SetUp() override
  {
    // Set afresh for every test, because one of them lowers it to 0.
    g_numModes = 3;
    EngResModesSetSource(&kSource);
  }
  void TearDown() override { EngResModesSetSource(nullptr); }
};
}  // namespace

TEST_F(DeviceSettings, FullScreenTakesTheClosestModeOfItsDepth)
{
  _EngDeviceSettings request = {0, 1024, 768, 32, 60, 0, 0}, out;
  ASSERT_TRUE(EngDeviceFindValidSettings(&out, &request, 4, 0));
  // 800 x 600 is 392 away, 1280 x 1024 is 512 away; the 16-bit 1024 x 768 is another depth.
  EXPECT_EQ(out.width, 800);
  // Distance is the sum of both differences: 224 + 168 = 392 against 256 + 256 = 512.
  EXPECT_EQ(out.height, 600);
  EXPECT_EQ(out.bitsPerPixel, 32);
  EXPECT_EQ(out.swapInterval, 1);

  request.bitsPerPixel = 16;
  // At 16 bits the only mode of that depth matches exactly. The last argument, 0 above and 2 here,
  // turns the swap interval from 1 into 0.
  ASSERT_TRUE(EngDeviceFindValidSettings(&out, &request, 4, 2));
  EXPECT_EQ(out.width, 1024);
  EXPECT_EQ(out.bitsPerPixel, 16);
  EXPECT_EQ(out.swapInterval, 0);

  g_numModes = 0;
  EXPECT_FALSE(EngDeviceFindValidSettings(&out, &request, 4, 0));
}

TEST_F(DeviceSettings, WindowStaysWithinTheDesktop)
{
  // The leading 1 asks for a window. The width is cut to the desktop's 1920 while 900 fits, the
  // depth comes from the desktop, and the refresh rate of 75 is dropped.
  _EngDeviceSettings request = {1, 4000, 900, 0, 75, 0, 0}, out;
  ASSERT_TRUE(EngDeviceFindValidSettings(&out, &request, 4, 1));
  EXPECT_EQ(out.width, 1920);
  EXPECT_EQ(out.height, 900);
  EXPECT_EQ(out.refreshRate, 0);
  EXPECT_EQ(out.bitsPerPixel, 32);
  request.width = 0;
  EXPECT_FALSE(EngDeviceFindValidSettings(&out, &request, 4, 1));
}

TEST_F(DeviceSettings, SamplesFollowTheAntiAliasingChoiceWithinWhatGLCanDo)
{
  // {8, 0, 4, 4} is cut to the maximum, and a maximum of 1 means no multisampling. For type 1 the
  // quality picks the count: 0 gives 2, 2 gives 8, and 9 gives 16 even where 32 are possible.
  struct Case
  {
    int type, quality, max, samples;
  } cases[] = {
    {0, 0, 8, 0}, {2, 0, 8, 2}, {8, 0, 8, 8}, {8, 0, 4, 4}, {16, 3, 1, 0}, {1, 0, 8, 2}, {1, 2, 8, 8}, {1, 9, 32, 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngDeviceSamplesForAntiAliasing(c.type, c.quality, c.max), c.samples) << c.type << " " << c.quality;

  // The 8 asked for is lowered to what each call allows, 4 and then 0; too high a wish does not
  // make the call fail.
  _EngDeviceSettings request = {1, 640, 480, 32, 0, 8, 0}, out;
  ASSERT_TRUE(EngDeviceFindValidSettings(&out, &request, 4, 0));
  EXPECT_EQ(out.samples, 4);
  ASSERT_TRUE(EngDeviceFindValidSettings(&out, &request, 0, 0));
  EXPECT_EQ(out.samples, 0);
}
