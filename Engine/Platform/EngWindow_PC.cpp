// EngWindow_PC.cpp - the main window on SDL2: the platform window, its event procedure, the pointer,
// the cursor. The only window file that knows SDL.
//
//   1. Key codes: SDL keys to Windows virtual-key codes
//   2. Platform window creation and destruction
//   3. Event procedure
//   4. Pointer, cursor, position
#include "EngWindow.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngPlatform.h"
#include "EngProgram.h"

#include <SDL.h>

#include <cstring>
#include <ctime>

// ================================================================================================
// 1. Key codes
// ================================================================================================
namespace
{
// One row pairs an SDL key with the code the engine uses for it. Several SDL keys may share one
// code (both Shift keys give 16, both Enter keys 13), so the table can only be read from SDL to
// the code, not back.
struct KeyMap
{
  SDL_Keycode sdl;
  int vk;
};

// The engine keeps Windows' virtual-key codes: the game's key tables and files are written in them.
const KeyMap kKeyMap[] = {
  {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_LSHIFT, 16},
  {SDLK_RSHIFT, 16}, {SDLK_LCTRL, 17}, {SDLK_RCTRL, 17}, {SDLK_LALT, 18}, {SDLK_RALT, 18}, {SDLK_PAUSE, 19},
  {SDLK_CAPSLOCK, 20}, {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32}, {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34},
  {SDLK_END, 35}, {SDLK_HOME, 36}, {SDLK_LEFT, 37}, {SDLK_UP, 38}, {SDLK_RIGHT, 39}, {SDLK_DOWN, 40},
  {SDLK_PRINTSCREEN, 44}, {SDLK_INSERT, 45}, {SDLK_DELETE, 46}, {SDLK_LGUI, 91}, {SDLK_RGUI, 92},
  {SDLK_APPLICATION, 93}, {SDLK_KP_0, 96}, {SDLK_KP_1, 97}, {SDLK_KP_2, 98}, {SDLK_KP_3, 99}, {SDLK_KP_4, 100},
  {SDLK_KP_5, 101}, {SDLK_KP_6, 102}, {SDLK_KP_7, 103}, {SDLK_KP_8, 104}, {SDLK_KP_9, 105},
  {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107}, {SDLK_KP_MINUS, 109}, {SDLK_KP_PERIOD, 110},
  {SDLK_KP_DIVIDE, 111}, {SDLK_F1, 112}, {SDLK_F2, 113}, {SDLK_F3, 114}, {SDLK_F4, 115}, {SDLK_F5, 116},
  {SDLK_F6, 117}, {SDLK_F7, 118}, {SDLK_F8, 119}, {SDLK_F9, 120}, {SDLK_F10, 121}, {SDLK_F11, 122},
  {SDLK_F12, 123}, {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145}, {SDLK_SEMICOLON, 186},
  {SDLK_EQUALS, 187}, {SDLK_COMMA, 188}, {SDLK_MINUS, 189}, {SDLK_PERIOD, 190}, {SDLK_SLASH, 191},
  {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221},
  {SDLK_QUOTE, 222},
};

// Letters and digits are computed, since both run without gaps in SDL and in the Windows codes:
// SDLK_c gives 'A' + 2 = 67. Other keys are looked up in the table. 0 means the key has no code,
// and HandlePlatformEvent then sends no key message for it.
int VirtualKeyFromSDL(SDL_Keycode key)
{
  if (key >= SDLK_a && key <= SDLK_z)
    return 'A' + int(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9)
    return '0' + int(key - SDLK_0);
  for (const KeyMap& m : kKeyMap)
    if (m.sdl == key)
      return m.vk;
  return 0;
}

// Windows turns these key presses into characters as well; SDL's text input does not.
int ControlCharacterFor(const SDL_KeyboardEvent& k)
{
  switch (k.keysym.sym)
  {
  case SDLK_BACKSPACE: return 8;
  case SDLK_TAB: return 9;
  case SDLK_RETURN:
  case SDLK_KP_ENTER: return 13;
  case SDLK_ESCAPE: return 27;
  default: break;
  }
  // Ctrl with a letter gives the control characters 1 to 26, so Ctrl+C is 1 + 2 = 3. Ctrl together
  // with Alt is left out, because on many keyboard layouts that pair acts as AltGr and types a
  // printable character, which arrives as text input.
  if ((k.keysym.mod & KMOD_CTRL) && !(k.keysym.mod & KMOD_ALT) && k.keysym.sym >= SDLK_a && k.keysym.sym <= SDLK_z)
    return 1 + int(k.keysym.sym - SDLK_a);
  return 0;
}

SDL_Window* Sdl(void* handle) { return static_cast<SDL_Window*>(handle); }

}  // namespace

// ================================================================================================
// 2. Platform window
// ================================================================================================
char EngWindow::Create_PC()
{
  // Only one platform window may exist per object. DestroyPlatformWindow clears the handle, and
  // after that a new one can be created.
  if (platformHandle)
  {
    DebugError(ENG_FN, "More than one window not supported");
    return 0;
  }
  // The software renderer's threads for this window, before its driver starts.
  EngDeviceSizeSoftwareRendererThreads(parms.width, parms.height);
  // The order matters: SDL's video part must be running before PrepareMode sets the OpenGL
  // attributes, and these must be set before SDL_CreateWindow, which reads them when it makes the
  // window.
  if (!EngPlatformInitVideo() || !PrepareMode())
  {
    EngMiscShowPopupMessage(ENG_POPUP_ERROR, "CreateWindow", "CreateWindow() Failed");
    return 0;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int w = parms.width, h = parms.height;
  if (parms.windowed)
  {
    int left = 0, top = 0, areaW = 0, areaH = 0;
    // The requested size is cut to the desktop area, each side by itself: 1920 x 1080 on an area
    // of 1366 x 728 becomes 1366 x 728. If no area is reported, the requested size stays.
    EngMiscGetDesktopDimensions(&left, &top, &areaW, &areaH, 1, 1);
    if (areaW > 0 && areaH > 0)
    {
      w = SDL_min(w, areaW);
      h = SDL_min(h, areaH);
    }
    // A position counts only when both parts are zero or more. With x = -1 and y = 50 the window
    // is centred both ways.
    if (parms.x >= 0 && parms.y >= 0)
    {
      x = parms.x;
      y = parms.y;
    }
  }
  else
    flags |= SDL_WINDOW_FULLSCREEN;

  // The wait and the release enclose the window's creation. The release comes before the result is
  // tested, so it runs on the failure path too.
  EngPlatformPreloadGLDriverWait();
  SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
  EngPlatformPreloadGLDriverRelease();
  if (!window)
  {
    DebugError(ENG_FN, "SDL_CreateWindow: %s", SDL_GetError());
    EngMiscShowPopupMessage(ENG_POPUP_ERROR, "CreateWindow", "CreateWindow() Failed");
    return 0;
  }
  // What the player waited for, and what the process had used by then (all its threads).
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  DebugInfo("Window on screen %.3f s after the start, %.3f s of CPU", EngMiscSecondsSinceProcessStart(),
            double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9);
  if (!parms.windowed)
  {
    // The wanted mode leaves the pixel format open and asks for the window's size and refresh rate
    // on display 0. When no mode is large enough SDL returns null, and the window keeps the
    // full-screen mode SDL chose for it.
    SDL_DisplayMode want = {SDL_PIXELFORMAT_UNKNOWN, w, h, parms.refreshRate, nullptr}, got;
    if (SDL_GetClosestDisplayMode(0, &want, &got))
      SDL_SetWindowDisplayMode(window, &got);
  }
  platformHandle = window;
  // The size is read back because the window manager may have given the window another size than
  // was asked for. SetMode must receive the real one.
  SDL_GetWindowSize(window, &w, &h);
  SetMode(parms.windowed, w, h, parms.bitsPerPixel, parms.refreshRate);
  platformWindowExists = 1;
  return 1;
}

bool EngWindow::PrepareMode()
{
  // OpenGL 3.3 core with a depth buffer; multisampling lives in the engine's own frame buffer.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  return true;
}

// SaveWindowRect has to come first, as it asks the live window for its place. Once the handle is
// null, GetWindowPos answers from that saved rectangle. A second call does nothing.
void EngWindow::DestroyPlatformWindow()
{
  if (!platformHandle)
    return;
  SaveWindowRect();
  SDL_DestroyWindow(Sdl(platformHandle));
  platformHandle = nullptr;
  platformWindowExists = 0;
}

// Keeps x, y, width and height, in that order. In full-screen mode nothing is stored, so the last
// windowed place survives a spell of full screen.
void EngWindow::SaveWindowRect()
{
  if (!platformHandle || !EngScreenWindowed)
    return;
  SDL_GetWindowPosition(Sdl(platformHandle), &savedRect[0], &savedRect[1]);
  SDL_GetWindowSize(Sdl(platformHandle), &savedRect[2], &savedRect[3]);
  savedRectValid = 1;
}

// ================================================================================================
// 3. Event procedure
// ================================================================================================
char EngWindow::ProcessOneMessage()
{
  EngPlatformRunIdlePumps();  // the GTK windows (browser, native window) turn with the game's loop
  // This test comes after the pumps, so the GTK windows keep running even while there is no main
  // window.
  if (!platformHandle)
    return 0;
  SDL_Event e;
  if (!SDL_PollEvent(&e))
    return 0;
  // The result tells the caller how to go on: -1 for quit, 0 when nothing was waiting, 1 when an
  // event was handled and another may follow.
  if (e.type == SDL_QUIT)
  {
    if (owner)
      owner->SetQuitFlag();
    return -1;
  }
  HandlePlatformEvent(&e);
  return 1;
}

// The parameter must point to an SDL_Event. An input event takes up to three steps: the engine's
// state is updated, the owner gets the input through InputCB, then the program is told through
// InputArrived that something came. The state goes first so that a handler which reads
// EngKeyStates or the pointer position finds the new value. Owner and program may each be null.
void EngWindow::HandlePlatformEvent(const void* event)
{
  const SDL_Event& e = *static_cast<const SDL_Event*>(event);
  EngProgram* program = EngMainGetProgram();
  auto inputArrived = [program](bool pointerMove) {
    if (program)
      program->InputArrived(pointerMove);
  };
  auto input = [this](_EngDesktopInputType kind, float p1, float p2) {
    if (owner)
      owner->InputCB(kind, p1, p2);
  };

  switch (e.type)
  {
  case SDL_WINDOWEVENT:
    switch (e.window.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
      // The place is saved while the window still exists. Closing only sets the quit flag here;
      // the window itself is destroyed elsewhere.
      SaveWindowRect();
      if (owner)
        owner->SetQuitFlag();
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Without a window manager a window can come back without a "restored": being shown, drawn or
      // given the focus ends its minimised state just the same.
      if (minimised)
      {
        minimised = 0;
        if (owner)
          owner->MinimisedCB(false);
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        SetActive(1);
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && program &&
               program->GetMainLoopType() == ENG_LOOP_EVENT_DRIVEN)
        program->RequestRenderTwice();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST: SetActive(0); break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // The flag is set before the size check, so SizeChanged, if it is called, already finds the
      // window minimised.
      minimised = 1;
      CheckClientSize(false);
      if (owner)
        owner->MinimisedCB(true);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // While the forced size check runs, maximisedState is 2 for a window maximised from its
      // normal state and 1 for one that was minimised, so code called from SizeChanged can tell
      // the two apart. Afterwards it settles at 1. The check is forced so that it reports even an
      // unchanged size.
      maximisedState = minimised ? 1 : 2;
      minimised = 0;
      CheckClientSize(true);
      maximisedState = 1;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    {
      // The old states are copied before they are cleared, because SizeChanged must run with the
      // new ones. If a shown, exposed or focus event has already ended the minimised state,
      // wasMinimised is false here and the owner is not told a second time.
      bool wasMinimised = minimised, wasMaximised = maximisedState != 0;
      maximisedState = 0;
      minimised = 0;
      if (wasMaximised)
        CheckClientSize(false);
      if (wasMinimised && owner)
        owner->MinimisedCB(false);
      break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: CheckClientSize(false); break;
    case SDL_WINDOWEVENT_ENTER:
      // Buttons may have been released or pressed while the pointer was away, so the three button
      // states are taken afresh from SDL: 2 for held, 0 for up. Clearing mouseOutside also stops
      // PollPointer, and motion events take over again.
      if (mouseOutside)
      {
        mouseOutside = 0;
        Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        EngKeyStates[1] = (buttons & SDL_BUTTON_LMASK) ? 2 : 0;
        EngKeyStates[2] = (buttons & SDL_BUTTON_RMASK) ? 2 : 0;
        EngKeyStates[4] = (buttons & SDL_BUTTON_MMASK) ? 2 : 0;
        cursorPointerOutside = 0;
      }
      break;
    case SDL_WINDOWEVENT_LEAVE:
      // Notes where the pointer was and whether the left button was held. PollPointer compares
      // against both to find later moves and a release outside the window. A repeated leave event
      // must not overwrite them.
      if (!mouseOutside)
      {
        mouseOutside = 1;
        GetMousePosPixels(&lastPointerX, &lastPointerY);
        leftHeldWhenLeaving = EngKeyStates[1] == 2;
        cursorPointerOutside = 1;
      }
      break;
    default: break;
    }
    break;

  case SDL_KEYDOWN:
  case SDL_KEYUP:
  {
    bool down = e.type == SDL_KEYDOWN;
    int vk = VirtualKeyFromSDL(e.key.keysym.sym);
    // Alt+Enter is used up here, so neither the key press nor character 13 reaches the game.
    // Repeats are swallowed without toggling, or holding the keys down would flip the mode again
    // and again. The release of Enter still goes out as a normal key-up.
    if (down && vk == 13 && (e.key.keysym.mod & KMOD_ALT))
    {
      if (!e.key.repeat && !ToggleFullscreenMode(0))
        DebugError(ENG_FN, "Toggle fullscreen/window mode failed");
      break;
    }
    if (vk)
    {
      // A keyboard callback takes the place of the normal path: the engine's key state is not
      // updated and the owner gets no key message. Characters, below, still go to the owner.
      if (keyboardCallback)
        keyboardCallback(vk, down ? 1 : 0, 0);
      else
      {
        EngKeySetState(vk, down);
        input(down ? ENG_INPUT_KEY_DOWN : ENG_INPUT_KEY_UP, float(vk), 0);
      }
      inputArrived(false);
    }
    // The character follows its key press, as on Windows. Repeated presses count as well, so a
    // held Backspace keeps sending 8.
    if (down)
      if (int c = ControlCharacterFor(e.key))
      {
        input(ENG_INPUT_CHARACTER, float(c), 0);
        inputArrived(false);
      }
    break;
  }

  case SDL_TEXTINPUT:
  {
    // SDL gives UTF-8; the game's characters are Windows-1252 bytes (others become '?').
    for (char c : EngCharsetUtf8ToCp1252(e.text.text))
    {
      // The cast keeps bytes above 127 positive. Where char is signed, the byte 233 would
      // otherwise arrive as -23.
      input(ENG_INPUT_CHARACTER, float((unsigned char)c), 0);
      inputArrived(false);
    }
    break;
  }

  case SDL_MOUSEMOTION:
    pointerX = e.motion.x;
    pointerY = e.motion.y;
    input(ENG_INPUT_POINTER_MOVE, float(e.motion.x), float(e.motion.y));
    inputArrived(true);
    break;

  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
  {
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // SDL numbers the buttons left, middle, right; the engine uses 0 for left, 1 for right and 2
    // for middle. Any other button is dropped.
    int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
    if (button < 0)
      break;
    // Index of each button in EngKeyStates, using the Windows codes: left 1, right 2, middle 4.
    // Code 3 is not a mouse button there.
    static const int kButtonKey[3] = {1, 2, 4};
    // SDL counts quick clicks on, so a third press in a row is reported as a double-click as well.
    // Without parms.doubleClicks it is an ordinary press.
    if (button == 0 && down && e.button.clicks >= 2 && parms.doubleClicks)
    {
      // Windows sends a double-click message in place of the second press.
      EngKeyStates[1] = 2;
      input(ENG_INPUT_DOUBLE_CLICK, 0, 0);
      lastDoubleClickTime = EngMainGetTime();
      inputArrived(false);
      break;
    }
    // The release that ends a double-click is kept from the owner if it comes less than 0.1 after
    // it on EngMainGetTime's clock. After a double-click at 5.00, a release at 5.06 only clears
    // the state, while one at 5.30 is sent as a normal release. -1 means no double-click is
    // pending.
    if (button == 0 && !down && lastDoubleClickTime >= 0 && EngMainGetTime() - lastDoubleClickTime < 0.1)
    {
      EngKeyStates[1] = 0;
      lastDoubleClickTime = -1;
      break;
    }
    EngKeyStates[kButtonKey[button]] = down ? 2 : 0;
    input(ENG_INPUT_BUTTON, float(button), down ? 1.0f : 0.0f);
    inputArrived(false);
    break;
  }

  case SDL_MOUSEWHEEL:
  {
    // Three lines a notch, the usual desktop setting; the second parameter carries 2 in its low byte.
    int notches = e.wheel.y;
    // With a flipped wheel SDL reports the opposite sign, so it is turned back: y = 2 becomes -2
    // notches and is sent as -6 lines.
    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
      notches = -notches;
    input(ENG_INPUT_WHEEL, float(notches * 3), 2.0f);
    inputArrived(false);
    break;
  }

  default: break;
  }
}

// Calls SizeChanged when the window's size differs from the engine's screen size, or in any case
// when forced. A width or height of zero is ignored even when forced.
void EngWindow::CheckClientSize(bool force)
{
  if (!platformHandle)
    return;
  int w = 0, h = 0;
  SDL_GetWindowSize(Sdl(platformHandle), &w, &h);
  if (w > 0 && h > 0 && (force || w != EngScreenWidth || h != EngScreenHeight))
    SizeChanged(w, h);
}

// ================================================================================================
// 4. Pointer, cursor, position
// ================================================================================================
void EngWindow::PollPointer()
{
  // Inside the window motion events do this work. Polling is needed only while the pointer is
  // outside and the window is active.
  if (!platformHandle || !mouseOutside || !active)
    return;
  int gx = 0, gy = 0, wx = 0, wy = 0;
  Uint32 buttons = SDL_GetGlobalMouseState(&gx, &gy);
  if (leftHeldWhenLeaving && !(buttons & SDL_BUTTON_LMASK))
  {
    leftHeldWhenLeaving = 0;
    EngKeyStates[1] = 0;
    releasedOutside = 1;
  }
  SDL_GetWindowPosition(Sdl(platformHandle), &wx, &wy);
  // Position relative to the window, which can be negative: a pointer at 300 with the window at
  // 500 gives x = -200. A message goes out only when the position has changed since the last poll.
  int x = gx - wx, y = gy - wy;
  if (x != lastPointerX || y != lastPointerY)
  {
    lastPointerX = x;
    lastPointerY = y;
    if (owner)
    {
      owner->InputCB(ENG_INPUT_POINTER_MOVE, float(x), float(y));
      owner->InputArrived(true);
    }
  }
  // The button went up outside the window, where no release event reaches us: report the release
  // here, so a drag (a scroll bar's thumb, a window) ends instead of staying on.
  if (releasedOutside && owner)
  {
    releasedOutside = 0;
    owner->InputCB(ENG_INPUT_BUTTON, 0.0f, 0.0f);
    owner->InputArrived(true);
  }
}

// SDL's own position is valid only while this window has the pointer. Otherwise it is worked out
// from the desktop position and the window's origin. Without a window x and y are left untouched,
// so callers need to set them beforehand. Either pointer may be null.
void EngWindow::GetMousePosPixels(int* x, int* y)
{
  if (!platformHandle)
    return;
  int mx = 0, my = 0;
  if (SDL_GetMouseFocus() == Sdl(platformHandle))
    SDL_GetMouseState(&mx, &my);
  else
  {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(Sdl(platformHandle), &wx, &wy);
    mx = gx - wx;
    my = gy - wy;
  }
  if (x)
    *x = mx;
  if (y)
    *y = my;
}

// Takes interface units and converts them to pixels. The callback is called with 1 before the move
// and 0 after it, even when there is no window to move the pointer in. SDL also queues a motion
// event for the move, and that arrives later through ProcessOneMessage.
void EngWindow::SetMousePos(float x, float y)
{
  if (cursorSetCallback)
    cursorSetCallback(1, cursorSetData);
  if (platformHandle)
    SDL_WarpMouseInWindow(Sdl(platformHandle), int(EngInterfaceToPixelX(x)), int(EngInterfaceToPixelY(y)));
  if (cursorSetCallback)
    cursorSetCallback(0, cursorSetData);
}

// Asks the live window first, then the rectangle saved when it was last closed. With neither, x
// and y become -1 and the result is 0. In full-screen mode they become 0 and the call fails.
char EngWindow::GetWindowPos(int* x, int* y)
{
  if (!EngScreenWindowed)
  {
    DebugError(ENG_FN, "Not running in windowed mode");
    if (x)
      *x = 0;
    if (y)
      *y = 0;
    return 0;
  }
  int px = -1, py = -1;
  char ok = 1;
  if (platformHandle)
    SDL_GetWindowPosition(Sdl(platformHandle), &px, &py);
  else if (savedRectValid)
  {
    px = savedRect[0];
    py = savedRect[1];
  }
  else
    ok = 0;
  if (x)
    *x = px;
  if (y)
    *y = py;
  return ok;
}

// cursorShown records the request even while a texture cursor is on. The system pointer is already
// hidden then and is left alone.
void EngWindow::HideCursor()
{
  cursorShown = 0;
  if (!textureCursorOn)
    SDL_ShowCursor(SDL_DISABLE);
}

// While a texture cursor is on, only the flag changes. Enabling SDL's pointer as well would show
// two cursors.
void EngWindow::ShowCursor()
{
  cursorShown = 1;
  if (!textureCursorOn)
    SDL_ShowCursor(SDL_ENABLE);
}

// Zero asks for a restore. The call only sends the request: the minimised flag changes when SDL's
// event reaches HandlePlatformEvent, so it still holds the old state right after this returns.
void EngWindow::Minimize(char minimise)
{
  if (!platformHandle)
  {
    DebugError(ENG_FN, "No hwnd");
    return;
  }
  if (minimise && minimised)
  {
    DebugError(ENG_FN, "Already minimized");
    return;
  }
  if (!minimise && !minimised)
  {
    DebugError(ENG_FN, "Not minimized");
    return;
  }
  if (minimise)
    SDL_MinimizeWindow(Sdl(platformHandle));
  else
    SDL_RestoreWindow(Sdl(platformHandle));
}

void EngWindow::ShowWindow(char show)
{
  if (!platformHandle)
    return;
  if (show)
    SDL_ShowWindow(Sdl(platformHandle));
  else
    SDL_HideWindow(Sdl(platformHandle));
}

// Stores the cursor's description and switches from the system pointer to the texture; no image is
// loaded here. The name is copied, so the caller's string may go. A name of 256 characters or more
// is refused, and a refused call leaves the current cursor as it was.
char EngWindow::SetupTextureCursor_PC(const char* fileName, signed char dataType, char alphaType, int width,
                                      int height, char interfaceScaled, int hotX, int hotY)
{
  if (!fileName || !fileName[0] || strlen(fileName) >= 256)
  {
    DebugError(ENG_FN, "Invalid Filename");
    return 0;
  }
  snprintf(cursorFile, sizeof(cursorFile), "%s", fileName);
  cursorDataType = dataType;
  cursorAlphaType = alphaType;
  cursorWidth = width;
  cursorHeight = height;
  cursorInterfaceScaled = interfaceScaled;
  cursorHotX = hotX;
  cursorHotY = hotY;
  SDL_ShowCursor(SDL_DISABLE);
  textureCursorOn = 1;
  return 1;
}
