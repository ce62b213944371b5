// SWin.cpp - the native window's rules: placement, scaling, control records, the loop's answers. The
// window and its controls are the back end's (SWin_GTK.cpp).
#include "SWin.h"

#include "EngDebug.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

// These checks pin the record's layout, so a field added, moved or padded differently stops the
// build. The title lies between bytes 2 and 260, at most 258 bytes, which is why the local copy in
// CreateMainWindow is large enough.
static_assert(offsetof(SWinCreateInfo, title) == 2);
static_assert(offsetof(SWinCreateInfo, x) == 260 && offsetof(SWinCreateInfo, y) == 264);
static_assert(offsetof(SWinCreateInfo, width) == 268 && offsetof(SWinCreateInfo, height) == 272);
static_assert(offsetof(SWinCreateInfo, red) == 276 && offsetof(SWinCreateInfo, green) == 280);
static_assert(offsetof(SWinCreateInfo, blue) == 284 && sizeof(SWinCreateInfo) == 288);

namespace
{
// Main windows created so far in the program: each gets a class name of its own.
int g_windowsCreated = 0;

// Centres a negative start, then moves a span that passes the end back against it (size <= extent).
int PlaceSpan(int start, int size, int extent)
{
  // With an extent of 1000 and a size of 400, a start of -1 gives 300, and a start of 800 would
  // end at 1200 and is moved back to 600.
  if (start < 0)
    start = (extent - size) / 2;
  if (start + size > extent)
    start = extent - size;
  return start;
}

// Values outside 0 to 1 are clamped first, and the fraction is cut off: 0.5 gives 127.
unsigned char ColourByte(float value) { return static_cast<unsigned char>(std::clamp(value, 0.0f, 1.0f) * 255); }
}  // namespace

SWin::SWin() = default;

SWin::~SWin()
{
  // GTK's handlers hold a pointer to this object, so the window must not outlive it. If the user
  // has already closed the window, created is 0 and nothing is destroyed twice.
  if (created)
    DestroyWindow_PC();
}

// ================================================================================================
// Placement
// ================================================================================================
void SWin::PlaceWindow(const SWinCreateInfo& info, int desktopWidth, int desktopHeight, float scale, int rect[4])
{
  // The inner max keeps the upper bound at 1 or more, since std::clamp needs its bounds in order.
  // A size of zero or less becomes 1.
  int w = std::clamp(info.width, 1, std::max(desktopWidth, 1));
  int h = std::clamp(info.height, 1, std::max(desktopHeight, 1));
  int x = PlaceSpan(info.x, w, desktopWidth);
  int y = PlaceSpan(info.y, h, desktopHeight);
  if (scale > 1)
  {
    w = int(w * scale);
    h = int(h * scale);
    // The distance from the desktop's centre grows with the scale. On a desktop 1920 wide, a
    // window of 800 centred at 560 and scaled by 1.5 becomes 1200 wide at 960 - 400 * 1.5 = 360,
    // still centred.
    x = int(desktopWidth / 2 - (desktopWidth / 2 - x) * scale);
    y = int(desktopHeight / 2 - (desktopHeight / 2 - y) * scale);
    // Scaled about the centre, a window near an edge would pass it: kept on the desktop.
    w = std::min(w, desktopWidth);
    h = std::min(h, desktopHeight);
    x = std::clamp(x, 0, desktopWidth - w);
    y = std::clamp(y, 0, desktopHeight - h);
  }
  rect[0] = x;
  rect[1] = y;
  rect[2] = w;
  rect[3] = h;
}

void SWin::PlaceControl(int x, int y, int width, int height, int clientWidth, int clientHeight, float scale,
                        int rect[4])
{
  // Clamped in unscaled units, so that the scaled control still fits the (scaled) client area.
  float s = scale > 1 ? scale : 1;
  // With a client width of 1200 and a scale of 1.5, cw is 800. A control at 700, 200 wide, is
  // moved back to 600, then scaled to 900 and 300, and ends exactly at 1200.
  int cw = int(clientWidth / s), ch = int(clientHeight / s);
  int w = std::clamp(width, 0, std::max(cw, 0));
  int h = std::clamp(height, 0, std::max(ch, 0));
  x = PlaceSpan(x, w, cw);
  y = PlaceSpan(y, h, ch);
  rect[0] = int(x * s);
  rect[1] = int(y * s);
  rect[2] = int(w * s);
  rect[3] = int(h * s);
}

// ================================================================================================
// Window
// ================================================================================================
bool SWin::HaveWindow(const char* fn) const
{
  // The caller passes its own name, so the error names the method that was called.
  if (created && window)
    return true;
  DebugError(fn, "No window");
  return false;
}

bool SWin::CreateMainWindow(SWinCreateInfo* info)
{
  if (!info)
  {
    DebugError(ENG_FN, "No info specified");
    return false;
  }
  if (created)
  {
    DebugError(ENG_FN, "Window already created");
    return false;
  }
  if (!StartPlatform_PC())
  {
    DebugError(ENG_FN, "CreateWindow() Failed");
    return false;
  }
  // These values stand if the desktop has no monitor to measure.
  int desktopWidth = 1280, desktopHeight = 1024;
  GetDesktop_PC(&desktopWidth, &desktopHeight, &displayScale);
  int rect[4];
  PlaceWindow(*info, desktopWidth, desktopHeight, displayScale, rect);

  unsigned char r = ColourByte(info->red), g = ColourByte(info->green), b = ColourByte(info->blue);
  // Red goes in the lowest byte: 255, 128, 0 gives 0x0080ff. CreateWindow_PC reads this and
  // className, so both must be set before it is called.
  backgroundColour = r | g << 8 | b << 16;
  // The counter goes up only after a window has been made, so a failed attempt leaves its name for
  // the next one.
  snprintf(className, sizeof(className), "SWinClass%d", g_windowsCreated);
  char title[258];
  size_t n = strnlen(info->title, sizeof(info->title) - 1);  // the caller's text need not be terminated
  memcpy(title, info->title, n);
  title[n] = 0;
  // Records of an earlier window may remain here with null handles. They are dropped so that
  // indexes start at 0 again.
  controls.clear();
  numControls = 0;
  if (!CreateWindow_PC(title, rect))
    return false;
  ++g_windowsCreated;
  clientX = 0;
  clientY = 0;
  clientWidth = rect[2];
  clientHeight = rect[3];
  created = 1;
  // An earlier window's end left quit at 1, which would stop the new window's loop at once.
  quit = 0;
  return true;
}

bool SWin::DestroyMainWindow()
{
  if (!HaveWindow(ENG_FN))
    return false;
  // Destroying the widget calls WindowDestroyed through GTK's signal, and that clears the handles.
  DestroyWindow_PC();
  created = 0;
  return true;
}

// Only forgets the window; it destroys nothing itself. The control records stay with their last
// selections, and their null handles make the text calls fail.
void SWin::WindowDestroyed()
{
  quit = 1;
  created = 0;
  window = nullptr;
  fixed = nullptr;
  background = nullptr;
  for (Control& c : controls)
    c.handle = nullptr;  // destroyed with their window
}

void SWin::GetClientArea(int* x, int* y, int* width, int* height) const
{
  if (x)
    *x = clientX;
  if (y)
    *y = clientY;
  if (width)
    *width = clientWidth;
  if (height)
    *height = clientHeight;
}

// 0 tells the caller to leave its loop, because the window is gone or quit was set. 1 and 2 come
// from PumpOne_PC and mean go on.
int SWin::ProcessAnyWindowsMessages()
{
  if (!created)
  {
    DebugError(ENG_FN, "No window");
    return 0;
  }
  if (quit)
    return 0;
  return PumpOne_PC();
}

bool SWin::QuitWindowLoop()
{
  if (!HaveWindow(ENG_FN))
    return false;
  // Only the loop ends. The window stays until DestroyMainWindow or the destructor removes it.
  quit = 1;
  return true;
}

// ================================================================================================
// Controls
// ================================================================================================
int SWin::AddButtonToWindow(SWinButtonType type, int x, int y, int width, int height, const char* text)
{
  if (!HaveWindow(ENG_FN))
    return -1;
  if (type < SWIN_BUTTON_GROUP_BOX || type > SWIN_BUTTON_PICTURE || type == 5)
  {
    DebugError(ENG_FN, "Unknown button type %d", int(type));
    return -1;
  }
  // A picture keeps x and y as given, neither scaled nor clamped, and its recorded size is 0.
  int rect[4] = {x, y, 0, 0};
  if (type != SWIN_BUTTON_PICTURE)
    PlaceControl(x, y, width, height, clientWidth, clientHeight, displayScale, rect);
  int index = numControls;
  void* handle = nullptr;
  // A placeholder takes up an index and a record but has no widget. Its null handle makes the text
  // and alignment calls return false.
  if (type != SWIN_BUTTON_PLACEHOLDER)
  {
    handle = CreateControl_PC(type, rect, text ? text : "", index);
    // Leaving before the record is added means that a failed control uses up no index.
    if (!handle)
      return -1;
  }
  controls.push_back({type, rect[0], rect[1], rect[2], rect[3], nullptr, -1, handle});
  ++numControls;
  return index;
}

int SWin::AddPushButton(int x, int y, int width, int height, const char* text, SWinPushButtonCB callback)
{
  int index = AddButtonToWindow(SWIN_BUTTON_PUSH, x, y, width, height, text);
  if (index >= 0)
    PushButtonSetCallback(index, callback);
  return index;
}

bool SWin::PushButtonSetCallback(int index, SWinPushButtonCB callback)
{
  if (!HaveWindow(ENG_FN) || !ValidIndex(index))
    return false;
  if (controls[size_t(index)].type != SWIN_BUTTON_PUSH)
  {
    DebugError(ENG_FN, "Not a push button");
    return false;
  }
  controls[size_t(index)].callback = callback;
  return true;
}

// Called by the GTK signal handlers with the index stored on the widget. A drop-down list only
// records its choice, for GetDropDownSelection to read later; a push button calls its callback at
// once.
void SWin::ControlActivated(int index, int selection)
{
  if (!ValidIndex(index))
    return;
  // A callback may add controls, which can move the vector's contents. This reference must not be
  // used after the callback returns.
  Control& c = controls[size_t(index)];
  if (c.type == SWIN_BUTTON_DROP_DOWN)
    c.selection = selection;
  else if (c.type == SWIN_BUTTON_PUSH && c.callback)
    c.callback(this, nullptr);
}

// Answers from the record, not from the widget. -1 stands for a wrong index, another type of
// control or no choice made yet.
int SWin::GetDropDownSelection(int index) const
{
  if (!ValidIndex(index) || controls[size_t(index)].type != SWIN_BUTTON_DROP_DOWN)
    return -1;
  return controls[size_t(index)].selection;
}

void* SWin::GetControlHandle(int index) const { return ValidIndex(index) ? controls[size_t(index)].handle : nullptr; }

bool SWin::SetButtonText(int index, const char* text)
{
  if (!HaveWindow(ENG_FN) || !ValidIndex(index) || !controls[size_t(index)].handle)
    return false;
  return SetText_PC(controls[size_t(index)], text ? text : "");
}

bool SWin::GetButtonText(int index, char* buffer, int size)
{
  if (!HaveWindow(ENG_FN) || !ValidIndex(index) || !controls[size_t(index)].handle)
    return false;
  // Even an empty text needs one byte for its terminating zero.
  if (!buffer || size < 1)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  return GetText_PC(controls[size_t(index)], buffer, size);
}

bool SWin::SetButtonTextAlign(int index, int align)
{
  if (!HaveWindow(ENG_FN) || !ValidIndex(index) || !controls[size_t(index)].handle)
    return false;
  if (align < SWIN_ALIGN_AS_CREATED || align > SWIN_ALIGN_RIGHT)
    return false;
  // Leaving a control as created counts as success but must not reach SetAlign_PC, which would
  // align it to the right.
  if (align != SWIN_ALIGN_AS_CREATED)
    SetAlign_PC(controls[size_t(index)], align);
  return true;
}
