// Screen dimming read back over a white frame.
#include "EngDevice.h"

#include "GraphicsTestWindow.h"

#include <gtest/gtest.h>

namespace
{
// White frame, then the dimming step; the centre's red channel.
int DimmedWhite(EngDevice* device, void (*dim)(EngDevice*))
{
  EXPECT_TRUE(device->BeginRendering());
  device->SetClearColour(1, 1, 1);
  device->ClearScreen();
  dim(device);
  device->EndRendering();
  return GraphicsTestWindow::Pixel(GraphicsTestWindow::kWidth / 2, GraphicsTestWindow::kHeight / 2).r;
}
}  // namespace

TEST_F(GraphicsGL, DimmingOverWhiteLeavesTheVisibleShare)
{
  // Opacity 0.75 is the byte 191: 255 x (1 - 191 / 255) = 64 stays.
  EXPECT_NEAR(DimmedWhite(device, [](EngDevice* d) { d->DimScreen(0.75f); }), 64, 1);
  EXPECT_EQ(DimmedWhite(device, [](EngDevice* d) { d->DimScreen(1.5f); }), 0);
  EXPECT_EQ(DimmedWhite(device, [](EngDevice* d) { d->DimScreen(-0.2f); }), 255);
  // The whole frame, corners included.
  EXPECT_EQ(GraphicsTestWindow::Pixel(0, 0).r, 255);
  DimmedWhite(device, [](EngDevice* d) { d->DimScreen(1); });
  EXPECT_EQ(GraphicsTestWindow::Pixel(0, 0).r, 0);
  EXPECT_EQ(GraphicsTestWindow::Pixel(GraphicsTestWindow::kWidth - 1, GraphicsTestWindow::kHeight - 1).r, 0);

  // Persistent dimming: level 0.25 of the picture stays visible.
  EXPECT_EQ(DimmedWhite(device, [](EngDevice* d) { d->RedoDimScreen(); }), 255);
  device->StartDim(0.25f);
  EXPECT_TRUE(device->IsDimOn());
  EXPECT_NEAR(DimmedWhite(device, [](EngDevice* d) { d->RedoDimScreen(); }), 64, 1);
  device->EndDim();
  EXPECT_FALSE(device->IsDimOn());
  EXPECT_EQ(DimmedWhite(device, [](EngDevice* d) { d->RedoDimScreen(); }), 255);
  // After the end the quad is made again on the next use.
  EXPECT_NEAR(DimmedWhite(device, [](EngDevice* d) { d->DimScreen(0.5f); }), 128, 1);
}

TEST_F(GraphicsGL, DimmingLeavesTheCallersBlendingAndSavedSlotAlone)
{
  device->SetBlendingFactors(EngBlendOne, EngBlendOne);
  EXPECT_TRUE(device->SaveOrRestoreBlendingState(true));
  device->DisableBlending();
  ASSERT_TRUE(device->BeginRendering());
  device->DimScreen(0.5f);
  device->EndRendering();
  char on = 1;
  device->GetBlendingState(&on, nullptr, nullptr);
  EXPECT_EQ(on, 0);
  // The caller's own save is still there to restore.
  EXPECT_TRUE(device->SaveOrRestoreBlendingState(false));
  int source = 0;
  EXPECT_EQ(device->GetBlendingState(nullptr, &source, nullptr), 1);
  EXPECT_EQ(source, EngBlendOne);
  EXPECT_FALSE(TestLogContains("Already saved"));
}
