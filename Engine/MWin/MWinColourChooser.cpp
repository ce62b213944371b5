// MWinColourChooser.cpp - the colour chooser (see the header) and the root's bar textures.
//
//   1. Hue table and colour
//   2. Construction and bars
//   3. Pictures
//   4. Input forwarding and drawing
//   5. The root's bar textures
#include "MWinColourChooser.h"

#include "EngBlend.h"
#include "EngTexture.h"
#include "MWin.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinDraw.h"
#include "MWinGroup.h"
#include "MWinHorzScrollbar.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cstdio>

namespace
{
// These numbers index bars, pictures and the root's textures alike. The maxima in
// CreateScrollbarsIfNeeded and the values in SetBarsFromHsv must keep the same order.
constexpr int kBarHue = 0, kBarSaturation = 1, kBarValue = 2;
constexpr float kBarAlpha = 0.6f;

// A bar reported a change: the chooser follows it.
void BarChanged(MWin*, _MWinButtonCallbackInfo* info, int, int, void* chooser)
{
  // The user pointer is the chooser itself, as given to SetCallback when the bar was made.
  static_cast<MWinColour*>(chooser)->UpdateFromScrollbars(1, info ? info->dragging : 0);
}

// The root's bar texture of a bar.
EngTexture* BarTexture(MWin* mwin, int bar) { return mwin->GetTextures() ? mwin->GetTextures()->GetColourTexture(bar) : nullptr; }
}  // namespace

// ================================================================================================
// 1. Hue table and colour
// ================================================================================================
void MWinColourHue(int i, float rgb[3])
{
  // The table runs from red through magenta, blue, cyan, green and yellow back to red in six
  // ramps. Entry 0 is (1, 0, 0), 84 is (0, 0, 1), 170 is (0, 1, 0) and 255 is red again. Indexes
  // outside 0 to 255 are clamped.
  i = std::max(0, std::min(i, 255));
  float r, g, b;
  if (i <= 42)
    r = 1, g = 0, b = float(i) / 42.0f;
  else if (i <= 84)
    r = 1.0f - float(i - 43) / 41.0f, g = 0, b = 1;
  else if (i <= 127)
    r = 0, g = float(i - 85) / 42.0f, b = 1;
  else if (i <= 170)
    r = 0, g = 1, b = 1.0f - float(i - 128) / 42.0f;
  else if (i <= 212)
    r = float(i - 171) / 42.0f, g = 1, b = 0;
  else
    r = 1, g = 1.0f - float(i - 213) / 42.0f, b = 0;
  rgb[0] = r;
  rgb[1] = g;
  rgb[2] = b;
}

void MWinColour::ComputeColour()
{
  float h[3];
  MWinColourHue(int(hue), h);
  // Lifts the strongest component to 1. Each entry of the present table already has a component at
  // 1, so f is 0 and only a darker table would need it.
  const float f = 1.0f - std::max({h[0], h[1], h[2]});
  float* out[3] = {&red, &green, &blue};
  // Saturation blends the hue towards white, then value darkens the result. For red with
  // saturation 0.5 and value 0.8, red is (0.5 + 0.5) * 0.8 = 0.8, and green and blue are 0.5 * 0.8
  // = 0.4.
  for (int i = 0; i < 3; ++i)
    *out[i] = ((f + h[i]) * saturation + (1.0f - saturation)) * value;
}

void MWinColour::GetColour(float* r, float* g, float* b) const
{
  if (r)
    *r = red;
  if (g)
    *g = green;
  if (b)
    *b = blue;
}

// The inverse of the conversion in Set. With multiplier 255 and offset 0, a red of 0.5 is stored
// as 127.5, and Set turns 127.5 back into 0.5.
void MWinColour::WriteVariable()
{
  if (variable.kind != MWIN_VAR_FLOAT_TRIPLE || !variable.floatTriple)
    return;
  variable.floatTriple[0] = red * varMultiplier + varOffset;
  variable.floatTriple[1] = green * varMultiplier + varOffset;
  variable.floatTriple[2] = blue * varMultiplier + varOffset;
}

void MWinColour::Set(float r, float g, float b, char call)
{
  // With a bound variable the arguments are in the variable's units and are clamped after
  // conversion. Without one they must already lie in 0 to 1, and anything outside is refused with
  // the old colour kept.
  if (variable.kind == MWIN_VAR_FLOAT_TRIPLE && variable.floatTriple)
  {
    // A multiplier of 0 would divide by zero, so a tiny one stands in for it here.
    const float m = varMultiplier == 0.0f ? 0.0001f : varMultiplier;
    r = std::max(0.0f, std::min((r - varOffset) / m, 1.0f));
    g = std::max(0.0f, std::min((g - varOffset) / m, 1.0f));
    b = std::max(0.0f, std::min((b - varOffset) / m, 1.0f));
  }
  else if (r < 0.0f || r > 1.0f || g < 0.0f || g > 1.0f || b < 0.0f || b > 1.0f)
  {
    DebugError(ENG_FN, "invalid col R:%f G:%f B:%f (ID: %s)", r, g, b, id);
    return;
  }
  if (r != red || g != green || b != blue)
  {
    red = r;
    green = g;
    blue = b;
    float h = 0, s = 0, v = 0;
    EngMiscConvertRGBToHSV(r, g, b, &h, &s, &v);
    // Black keeps hue and saturation, grey keeps the hue: the bars stay where the user left them.
    value = v;
    if (v != 0.0f)
    {
      saturation = s;
      // The hue table runs opposite to the converted hue, hence the 1 - h. Green, with h = 1/3,
      // lands at about 170, the table's pure green.
      if (s != 0.0f)
        hue = (1.0f - h) * 255.0f;
    }
    SetBarsFromHsv();
    RedrawPictures();
    RequestRender();
  }
  // Done even if the colour did not change, so a bound value out of range is corrected: with
  // multiplier 1 and offset 0, a component of 1.5 is clamped and written back as 1.
  WriteVariable();
  if (call && HasCallback())
  {
    _MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    Notify(&info);
  }
}

void MWinColour::RegisterFloatVariable(float* rgb) { RegisterFloatVariable(rgb, 1.0f, 0.0f); }

void MWinColour::RegisterFloatVariable(float* rgb, float multiplier, float offset)
{
  // The binding and its scale must be in place before Set, which uses them to read the values. The
  // chooser takes on the variable's present colour without calling the callback. A null rgb resets
  // the scale and leaves the colour alone.
  RegisterFloatTripleVariable(rgb);
  varMultiplier = rgb ? multiplier : 1.0f;
  varOffset = rgb ? offset : 0.0f;
  if (rgb)
    Set(rgb[0], rgb[1], rgb[2], 0);
}

// ================================================================================================
// 2. Construction and bars
// ================================================================================================
MWinColour::MWinColour(MWin* mwin_, const char* id_, MWinGroup* group_, const char* texButId_, const char* text,
                       float x, float y, float w, float h)
  : MWinButton(mwin_, id_, group_, MWIN_BUTTON_COLOUR, texButId_, text, x, y, w, h)
{
  active = 1;
  // The colour is worked out from the default hue, saturation and value before the bars exist;
  // creating the bars then places them at those values.
  ComputeColour();
  CreateScrollbarsIfNeeded();
}

MWinColour::~MWinColour()
{
  // The chooser itself is deleted only when no dispatch runs: its bars can go with it at once.
  for (MWinHorzScrollbar*& bar : bars)
  {
    delete bar;
    bar = nullptr;
  }
}

void MWinColour::DeleteBars()
{
  for (MWinHorzScrollbar*& bar : bars)
    if (bar)
    {
      // Retired rather than deleted, since a bar's own method may still be running. The pointer is
      // cleared at once, so the loops in this class skip it.
      mwin->Retire(bar);
      bar = nullptr;
    }
}

// Can be called again: bars and pictures that exist are kept and only missing ones are made.
// Without the root's textures the bars are dropped and the result is 0.
char MWinColour::CreateScrollbarsIfNeeded()
{
  if (!mwin || !mwin->GetTextures())
  {
    DeleteBars();
    return 0;
  }
  static const double kMax[3] = {255.0, 1.0, 1.0};
  for (int i = 0; i < 3; ++i)
  {
    // Three bytes for each pixel, in red, green, blue order, black until RedrawPictures fills
    // them.
    if (pictures[i].empty())
      pictures[i].assign(size_t(MWIN_COLOUR_PICTURE_WIDTH) * MWIN_COLOUR_PICTURE_HEIGHT * 3, 0);
    if (bars[i])
      continue;
    char barId[MWIN_ID_SIZE];
    snprintf(barId, sizeof(barId), "Colour_HS_%d", i);
    // The position and the height of 10 are provisional; LayoutBars sets the real rectangle below.
    bars[i] = new (std::nothrow) MWinHorzScrollbar(mwin, barId, group, MWIN_TEXBUT_NONE, "", layoutRect.x,
                                                   layoutRect.y, layoutRect.width, 10);
    // Bars made before the failure stay, and a later call goes on with the missing ones.
    if (!bars[i])
    {
      DebugErrorCode(ENG_FN, OMEM);
      return 0;
    }
    bars[i]->SetPartOf(this);
    // The hue bar's range matches the index range of MWinColourHue; saturation and value run from
    // 0 to 1.
    bars[i]->SetRangeDouble(0.0, kMax[i], 0.0, 0.0);
    bars[i]->SetAlpha(kBarAlpha);
    bars[i]->SetCallback(BarChanged, i, 0, this, 0);
  }
  LayoutBars();
  SetBarsFromHsv();
  // Reads back what the bars made of the values. If nothing differs this returns early without
  // drawing, so the pictures are redrawn explicitly afterwards.
  UpdateFromScrollbars(0, 0);
  RedrawPictures();
  return 1;
}

void MWinColour::LayoutBars()
{
  // Three bars share the height with two gaps of 2 between them. A height of 64 gives bars of 20
  // with tops at 0, 22 and 44, the last ending at 64.
  const float h = (layoutRect.height - 4.0f) / 3.0f;
  for (int i = 0; i < 3; ++i)
    if (bars[i])
      bars[i]->SetDimension(layoutRect.x, layoutRect.y + float(i) * (h + 2.0f), layoutRect.width, h);
}

void MWinColour::DimensionChanged()
{
  LayoutBars();
  MWinButton::DimensionChanged();
}

void MWinColour::SetBarsFromHsv()
{
  const float values[3] = {hue, saturation, value};
  for (int i = 0; i < 3; ++i)
    if (bars[i])
      bars[i]->SetPosFloat(values[i], 0);
}

void MWinColour::UpdateFromScrollbars(char notify, char)
{
  if (!bars[0] || !bars[1] || !bars[2])
  {
    DebugError(ENG_FN, "No scrollbars");
    return;
  }
  // Clamped so that the hue stays a valid table index.
  const float h = std::max(0.0f, std::min(bars[kBarHue]->GetPosFloat(), 255.0f));
  const float s = bars[kBarSaturation]->GetPosFloat(), v = bars[kBarValue]->GetPosFloat();
  // With notify set the work goes on even if no position changed, so a bar's report still reaches
  // the callback with the dragging state as it is now.
  if (h == hue && s == saturation && v == value && !notify)
    return;
  hue = h;
  saturation = s;
  value = v;
  RedrawPictures();
  ComputeColour();
  // The bound colour follows the bars as it follows Set.
  WriteVariable();
  RequestRender();
  if (!notify || !HasCallback())
    return;
  _MWinButtonCallbackInfo info;
  FillCallbackInfo(&info);
  // Any dragged bar counts as dragging for the whole chooser, so a callback can tell a passing
  // value from a settled one.
  info.dragging = bars[0]->IsDragging() || bars[1]->IsDragging() || bars[2]->IsDragging();
  Notify(&info);
}

// ================================================================================================
// 3. Pictures
// ================================================================================================
const unsigned char* MWinColour::GetPicture(int bar) const
{
  return bar >= 0 && bar < 3 && !pictures[bar].empty() ? pictures[bar].data() : nullptr;
}

void MWinColour::RedrawPictures()
{
  // Without layout settings the border size is unknown, and without buffers there is nothing to
  // draw into. Both cases simply leave the pictures as they are.
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout || pictures[0].empty())
    return;
  const int borderColumns = layout->colourBorderColumns, borderRows = layout->colourBorderRows;
  const float* border = mwin->GetGeneralSettings().colourBorder;
  float current[3];
  MWinColourHue(int(hue), current);
  for (int bar = 0; bar < 3; ++bar)
  {
    unsigned char* p = pictures[bar].data();
    for (int y = 0; y < MWIN_COLOUR_PICTURE_HEIGHT; ++y)
      for (int x = 0; x < MWIN_COLOUR_PICTURE_WIDTH; ++x, p += 3)
      {
        float c[3];
        if (x < borderColumns || x >= MWIN_COLOUR_PICTURE_WIDTH - borderColumns || y < borderRows ||
            y >= MWIN_COLOUR_PICTURE_HEIGHT - borderRows)
          c[0] = border[0], c[1] = border[1], c[2] = border[2];
        else
        {
          // The saturation picture goes from a grey of the current value to the pure hue: for red
          // and value 0.5, column 0 is (0.5, 0.5, 0.5) and column 255 would be (1, 0, 0). The
          // value picture goes from black to the hue at the current saturation.
          const float o = float(x) / 255.0f;
          if (bar == kBarHue)
            MWinColourHue(x, c);
          else
            for (int i = 0; i < 3; ++i)
              c[i] = bar == kBarSaturation ? current[i] * o + value * (1.0f - o)
                                           : (saturation * current[i] + (1.0f - saturation)) * o;
        }
        // Clamped before the cast, because a float outside the range of unsigned char has no
        // defined conversion and the border colour comes from the settings. The fraction is
        // dropped: 0.5 becomes 127.
        for (int i = 0; i < 3; ++i)
          p[i] = (unsigned char)(std::max(0.0f, std::min(c[i], 1.0f)) * 255.0f);
      }
  }
}

// ================================================================================================
// 4. Input forwarding and drawing
// ================================================================================================
char MWinColour::HandleMouseButton(int button, char down, int)
{
  if (!IsAlive() || !focused || !enabled || !visible || button != 0)
    return 0;
  char handled = 0;
  // Each bar is asked even after one has handled the event, so a release also reaches a bar that
  // is being dragged while the pointer is over another.
  for (MWinHorzScrollbar* bar : bars)
    if (bar && bar->HandleMouseButton(0, down, 0))
      handled = 1;
  return handled;
}

char MWinColour::HandleDoubleClick(int button)
{
  if (!IsAlive() || !focused || !visible || !enabled || button != 0)
    return 0;
  // The double click is not passed to a bar; it only counts as handled when a usable bar has the
  // focus.
  for (MWinHorzScrollbar* bar : bars)
    if (bar && bar->IsAlive() && bar->IsFocused() && bar->IsVisible() && bar->IsEnabled())
      return 1;
  return 0;
}

void MWinColour::CancelPress()
{
  for (MWinHorzScrollbar* bar : bars)
    if (bar)
      bar->CancelPress();
  MWinButton::CancelPress();
}

char MWinColour::HandleMouseMove()
{
  if (!window)
    return 0;
  // A dragged bar takes the move alone and the focus does not change, even if the pointer has
  // slipped onto another bar.
  for (MWinHorzScrollbar* bar : bars)
    if (bar && bar->IsDragging())
    {
      dragging = 1;
      return bar->HandleMouseMove();
    }
  dragging = 0;
  MWinHorzScrollbar* hovered = nullptr;
  for (MWinHorzScrollbar* bar : bars)
    if (bar && bar->IsPointerOver())
      hovered = bar;
  // The other bars lose the focus before the hovered one gains it, so at most one bar is focused.
  // With none hovered, all lose it.
  for (MWinHorzScrollbar* bar : bars)
    if (bar && bar != hovered && bar->IsFocused())
      bar->LoseFocus();
  if (!hovered)
    return 0;
  if (!hovered->IsFocused())
    hovered->GainFocus();
  return hovered->HandleMouseMove();
}

char MWinColour::HandleMouseWheel(int steps)
{
  if (!focused)
    return 0;
  char handled = 0;
  for (MWinHorzScrollbar* bar : bars)
    if (bar && bar->HandleMouseWheel(steps))
      handled = 1;
  return handled;
}

char MWinColour::IsCapturingInput()
{
  // The chooser holds the input for as long as one of its bars does.
  for (MWinHorzScrollbar* bar : bars)
    if (bar && bar->IsCapturingInput())
      return 1;
  return 0;
}

void MWinColour::LoseFocus()
{
  for (MWinHorzScrollbar* bar : bars)
    if (bar)
      bar->LoseFocus();
  MWinButton::LoseFocus();
}

void MWinColour::Render()
{
  if (!mwin->GetTextures() || !onScreen || !visible || (multiplierMode && multiplier.alpha == 0.0f))
    return;
  // Nothing is drawn without a crop area. Past this point each path must reach TurnOffCrop, so do
  // not return from inside the loop.
  if (!TurnOnCrop())
    return;
  const int state = GetTextureState();
  DrawBack(state, &screenRect);
  static const float kWhole[4] = {0, 0, 1, 1};
  for (int i = 0; i < 3; ++i)
  {
    if (!bars[i])
      continue;
    // The three textures are shared by every chooser: each draws its own pictures into them.
    EngTexture* texture = BarTexture(mwin, i);
    // The upload has to stay directly before the draw: done once for several choosers, all of them
    // would show the pictures of the last one.
    if (texture && texture->IsCreated() && !pictures[i].empty())
      texture->SetTextureFromExternalPixelDataBuffer(pictures[i].data(), 0);
    // The picture goes down first over the bar's rectangle, then the bar's own parts are drawn on
    // top of it.
    DrawTexture(texture, *bars[i]->GetScreenDimensionP(), kWhole, {1, 1, 1, 1}, state);
    bars[i]->RenderParts(bars[i]->GetTextureState());
  }
  TurnOffCrop();
}

// ================================================================================================
// 5. The root's bar textures
// ================================================================================================
char MWin::ColourCreateGraphics()
{
  if (!textures)
  {
    DebugError(ENG_FN, "No textures");
    return 0;
  }
  char ok = 1;
  // Without a draw device no texture is created and the result is still 1. Textures that already
  // exist are left alone, so repeated calls do no harm.
  if (MWinGetDrawDevice())
    for (int i = 0; i < 3; ++i)
      if (EngTexture* t = textures->GetColourTexture(i); t && !t->IsCreated() &&
                                                          !t->CreateEmpty(MWIN_COLOUR_PICTURE_WIDTH,
                                                                          MWIN_COLOUR_PICTURE_HEIGHT, 0))
        ok = 0;
  // Reaches the choosers in each collection's layout in force, since GetWindows returns only that
  // list.
  for (MWinCollection* c : desktop->GetCollections())
    for (MWinWindow* w : c->GetWindows())
      for (MWinGroup* g : w->GetGroups())
        for (int i = 0; i < g->GetNumButtons(); ++i)
          // A kind 11 made by AddButton is a plain button: only the real choosers have pictures.
          if (auto* chooser = dynamic_cast<MWinColour*>(g->GetButton(i)); chooser && chooser->IsAlive())
            chooser->RedrawPictures();
  return ok;
}

void MWin::ColourDestroyGraphics()
{
  if (!textures)
    return;
  // Only the textures' graphics are released. The texture objects and the choosers' pixel buffers
  // stay, so after the next ColourCreateGraphics, Render can fill the textures again.
  for (int i = 0; i < 3; ++i)
    if (EngTexture* t = textures->GetColourTexture(i); t && t->IsCreated())
      t->Destroy();
}
