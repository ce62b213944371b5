// MWinColourChooser.h - MWinColour, a button of kind 11 that picks a colour with three horizontal scroll
// bars stacked in its rectangle: hue (0..255), saturation and value (0..1). Each bar's track shows the
// colours it can reach, drawn into a picture of 256 by 32 pixels that is copied into one of the three
// bar textures of the texture store when the chooser is drawn. The designer screens bind it to a
// float[3] colour. Made by MWinWindow::AddColour / MWinGroup's.
//
// The bars are parts of the chooser (ids "Colour_HS_0".."Colour_HS_2", not in the window's lists); the
// chooser hands them the pointer and follows every change they report, even in a window whose screen
// controller takes the presses.
#pragma once

#include "MWinButton.h"

#include <vector>

class MWinHorzScrollbar;

constexpr int MWIN_COLOUR_PICTURE_WIDTH = 256;
constexpr int MWIN_COLOUR_PICTURE_HEIGHT = 32;

// Entry i (0..255) of the hue table: red, magenta, blue, cyan, green, yellow and back to red.
void MWinColourHue(int i, float rgb[3]);

class MWinColour : public MWinButton
{
public:
  // Hue 127, saturation 0.5, value 0.5.
  MWinColour(MWin* mwin, const char* id, MWinGroup* group, const char* texButId, const char* text, float x, float y,
             float w, float h);
  ~MWinColour() override;

  // ---- Virtual operations ------------------------------------------------------------------------
  // Lays the bars out over the rectangle.
  void DimensionChanged() override;
  void Render() override;
  char HandleMouseButton(int button, char down, int unused) override;
  char HandleDoubleClick(int button) override;
  void CancelPress() override;
  char HandleMouseMove() override;
  char HandleMouseWheel(int steps) override;
  char HandleKeyDown(int key) override { return 0; }
  char IsCapturingInput() override;
  void LoseFocus() override;

  // ---- Colour ------------------------------------------------------------------------------------
  // In the bound variable's units when one is bound (argument - offset) / multiplier; otherwise each
  // component must lie in 0..1 ("invalid col R:%f G:%f B:%f (ID: %s)"). The bars follow, the variable
  // receives the colour, and with call the callbacks run.
  void Set(float red, float green, float blue, char call);
  // Binds a float[3] colour (multiplier 1, offset 0) and takes the colour from it; null unbinds.
  void RegisterFloatVariable(float* rgb);
  // The same with the variable's units: variable = colour x multiplier + offset.
  void RegisterFloatVariable(float* rgb, float multiplier, float offset);
  void GetColour(float* red, float* green, float* blue) const;
  float GetHue() const { return hue; }
  float GetSaturation() const { return saturation; }
  float GetValue() const { return value; }
  // Reads the bars; without notify nothing happens unless they changed. "No scrollbars" without them.
  void UpdateFromScrollbars(char notify, char draggingNow);
  // Makes the missing bars (when the root and its texture store exist), lays them out and takes the
  // colour from them; without them deletes the bars.
  char CreateScrollbarsIfNeeded();
  // The three pictures (256 x 32 RGB bytes, rows of 256 pixels) from the current colour.
  void RedrawPictures();
  const unsigned char* GetPicture(int bar) const;
  MWinHorzScrollbar* GetBar(int bar) const { return bar >= 0 && bar < 3 ? bars[bar] : nullptr; }

private:
  void ComputeColour();
  void LayoutBars();
  void SetBarsFromHsv();
  void WriteVariable();
  void DeleteBars();

  float red = 0, green = 0, blue = 0;
  float varMultiplier = 1, varOffset = 0;
  float hue = 127, saturation = 0.5f, value = 0.5f;
  std::vector<unsigned char> pictures[3];
  MWinHorzScrollbar* bars[3] = {nullptr, nullptr, nullptr};
  char dragging = 0;
};
