// LayoutFamily.cpp - the steps every layout takes to build its collection, window and widgets.
#include "LayoutFamily.h"

#include "EngMemory.h"
#include "MWin.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"
#include "MWinScriptButton.h"
#include "MWinWindow.h"

#include <cstdio>
#include <cstring>

// Exact, case-sensitive search that returns the first match. The -1 for a null or unknown id may
// go straight to Widget(int), which turns it into null.
int LayoutSpec::IndexOf(const char* id) const
{
  if (!id)
    return -1;
  for (int i = 0; i < count; ++i)
    if (strcmp(rows[i].id, id) == 0)
      return i;
  return -1;
}

LayoutController::LayoutController(const LayoutSpec& spec_, MWinScreens* screens_) : spec(&spec_)
{
  screens = screens_;
  mwin = nullptr;
  game = nullptr;
  // The widget pointers start null through their initialiser; the collection and window here.
  collection = nullptr;
  // RemoveVars cannot do this clearing: Widgets() is still pure virtual while the base is being
  // constructed. SetScreensVar comes last so that these clears cannot undo anything it stores.
  window = nullptr;
  if (screens_)
    SetScreensVar(screens_);
}

// The text is written into the caller's buffer, cut to its size, and that buffer is returned, so
// it must live as long as the result is used. For Common the result reads like
// "CreateCollection@CommonCollectionController".
const char* LayoutController::Identity(const char* method, char* buf, int size) const
{
  snprintf(buf, size_t(size), "%s@%s", method, Spec().className);
  return buf;
}

void LayoutController::SetScreensVar(MWinScreens* screens_)
{
  char fn[128];
  DebugAssert(screens_ && screens_->GetMWin(), Identity("SetScreensVar", fn, sizeof(fn)), "%s", "");
  SetScreens(screens_);
}

char LayoutController::CreateCollection(MWin* root)
{
  char fn[128];
  if (!root)
  {
    DebugError(Identity("CreateCollection", fn, sizeof(fn)), "No mwinp");
    return 0;
  }
  return AddCollectionToDesktop(root, root->GetDesktop()) ? 1 : 0;
}

void LayoutController::RemoveVars()
{
  collection = nullptr;
  window = nullptr;
  // The loop runs to the enum's Count, while the array's size is the number given to
  // ZORVIK_LAYOUT_BODY. The two must agree, as 10 and 10 do for Common, or the loop would leave
  // the array.
  MWinButton** w = Widgets();
  for (int i = 0; i < Spec().count; ++i)
    w[i] = nullptr;
}

MWinCollection* LayoutController::AddCollectionToDesktop(MWin* root, MWinDesktop* desktop)
{
  char fn[128];
  Identity("AddCollectionToDesktop", fn, sizeof(fn));
  // Cleared first, so every failure return below leaves null and not the collection of an earlier
  // build.
  collection = nullptr;
  if (!root)
  {
    DebugError(fn, "No mwinp");
    return nullptr;
  }
  if (!desktop)
  {
    desktop = root->GetDesktop();
    if (!desktop)
    {
      DebugError(fn, "Could not get default desktop");
      return nullptr;
    }
  }
  MWinCollection* made = desktop->AddCollection(Spec().name);
  if (!made)
  {
    DebugError(fn, "Could not create collection <%s>", Spec().name);
    return nullptr;
  }
  made->SetScreenLayout(root->GetLayoutIndex());
  // A collection whose window failed stays on the desktop; the result is not looked at.
  AddMainWinWindowToCollectionNormal(made);
  collection = made;
  return made;
}

MWinWindow* LayoutController::AddMainWinWindowToCollectionNormal(MWinCollection* into)
{
  char fn[128];
  Identity("AddMainWinWindowToCollectionNormal", fn, sizeof(fn));
  window = nullptr;
  if (!into)
  {
    DebugError(fn, "Could not add window");
    return nullptr;
  }
  _MWinWindowCreateInfo info;
  // Zeroes every field, including those not named below.
  memset(&info, 0, sizeof(info));
  info.userValue = 0;
  info.x = 0;
  info.y = 0;
  info.width = MWIN_VIRTUAL_WIDTH;
  info.height = MWIN_VIRTUAL_HEIGHT;
  info.dragMode = 0;
  info.hasHideButton = 0;
  info.hasExtraButton = 0;
  info.hasTitleBar = 0;
  EngSafeStrcpy(info.title, "", sizeof(info.title));
  EngSafeStrcpy(info.backTexBut, MWIN_TEXBUT_NONE, sizeof(info.backTexBut));
  EngSafeStrcpy(info.titleTexBut, MWIN_TEXBUT_NONE, sizeof(info.titleTexBut));
  EngSafeStrcpy(info.font, MWIN_FONT_DEFAULT, sizeof(info.font));
  EngSafeStrcpy(info.hideText, "", sizeof(info.hideText));
  EngSafeStrcpy(info.hideTexBut, "", sizeof(info.hideTexBut));
  EngSafeStrcpy(info.extraText, "", sizeof(info.extraText));
  EngSafeStrcpy(info.extraTexBut, "", sizeof(info.extraTexBut));
  EngSafeStrcpy(info.titleToken, "", sizeof(info.titleToken));
  EngSafeStrcpy(info.hideToken, "", sizeof(info.hideToken));
  EngSafeStrcpy(info.extraToken, "", sizeof(info.extraToken));
  into->SetScreenLayout(0);
  window = into->AddWindow(LAYOUT_WINDOW, &info);
  if (!window)
  {
    DebugError(fn, "Could not add window");
    return nullptr;
  }
  window->SetColour(1, 1, 1, 1);
  window->SetTextScale(1, 1);
  window->SetTitleAlign(0);
  window->SetVirtualSize(0, 0);
  // Missing widgets are logged but do not fail the window, which is kept with those that were
  // made.
  if (!AddMainWinWindowButtonsToWindowNormal(window))
    DebugError(fn, "Could not add buttons to window");
  // This object takes control only after its widget pointers are filled. The menu frame calls the
  // button step alone, so the window it joins is not handed to it here.
  window->SetController(this);
  return window;
}

namespace
{
LayoutTrace g_trace = nullptr;
void* g_traceUser = nullptr;

// Without a trace the answer is true. Only AddRow acts on the answer; ApplyRow just reports its
// calls.
bool Trace(const char* call, const LayoutRow& r) { return !g_trace || g_trace(g_traceUser, call, r); }

// The window's Add call for the row's kind.
MWinButton* AddRow(MWinWindow* window, const LayoutRow& r)
{
  // Asked before the window is touched, so a refused row adds nothing to it.
  if (!Trace("Add", r))
    return nullptr;
  switch (r.kind)
  {
  case LayoutKind::Scroll:
    return window->AddHorzScrollbar(r.id, r.texture, r.text, r.x, r.y, r.w, r.h);
  case LayoutKind::Colour:
    return window->AddColour(r.id, r.texture, r.text, r.x, r.y, r.w, r.h);
  case LayoutKind::Frame:
    return window->AddFrameButton(r.id, r.texture, r.text, r.x, r.y, r.w, r.h);
  case LayoutKind::Script:
    return window->AddScriptButton(r.id, r.texture, r.x, r.y, r.w, r.h);
  case LayoutKind::TabPanel:
    return window->AddTabPanel(r.id, r.texture, r.x, r.y, r.w, r.h);
  default:
    // Push, label, edit, list, checkbox, choice and panel rows share this call. The cast works
    // because LayoutKind's values are the toolkit's own type numbers.
    return window->AddButton(r.id, int(r.kind), r.texture, r.text, r.x, r.y, r.w, r.h);
  }
}

// The setters of a made widget, in the family's order.
void ApplyRow(MWinButton* b, const LayoutRow& r)
{
  Trace("SetFont", r);
  b->SetFont(LAYOUT_FONT);
  Trace("SetTextColour", r);
  b->SetTextColour(r.style.r, r.style.g, r.style.b, r.style.a);
  Trace("SetTextScale", r);
  b->SetTextScale(r.style.sx, r.style.sy);
  Trace("SetTextAlign", r);
  b->SetTextAlign(r.style.align);
  // The script branch returns early, so a script row's second text, marks and tint have no effect.
  // The cast below relies on AddRow having made this kind with AddScriptButton.
  if (r.kind == LayoutKind::Script)
  {
    Trace("SetText", r);
    b->SetText(r.text);
    if (r.token)
    {
      Trace("SetTextLanguageToken", r);
      b->SetTextLanguageToken(r.token);
    }
    Trace("SetTextPointerToButtonText", r);
    static_cast<MWinScriptButton*>(b)->SetTextPointerToButtonText();
    return;
  }
  // With the mark the order is second text, then token; without it, token, then second text. Just
  // one of the two SetText2 branches can run.
  const bool text2First = (r.marks & LAYOUT_TEXT2_FIRST) != 0;
  if (r.text2 && text2First)
  {
    Trace("SetText2", r);
    b->SetText2(r.text2);
  }
  if (r.token)
  {
    Trace("SetTextLanguageToken", r);
    b->SetTextLanguageToken(r.token);
  }
  if (r.text2 && !text2First)
  {
    Trace("SetText2", r);
    b->SetText2(r.text2);
  }
  if (r.tint.on)
  {
    Trace("SetColourMultiplier", r);
    b->SetColourMultiplier(r.tint.r, r.tint.g, r.tint.b, r.tint.a);
  }
}
}  // namespace

char LayoutController::AddMainWinWindowButtonsToWindowNormal(MWinWindow* into)
{
  char fn[128];
  Identity("AddMainWinWindowButtonsToWindowNormal", fn, sizeof(fn));
  const LayoutSpec& spec = Spec();
  MWinButton** w = Widgets();
  // Done before the window is tested, so even a failed call leaves no pointers to the widgets of
  // an earlier window.
  for (int i = 0; i < spec.count; ++i)
    w[i] = nullptr;
  if (!into)
  {
    DebugError(fn, "No window");
    return 0;
  }
  bool failed = false;
  for (int i = 0; i < spec.count; ++i)
  {
    const LayoutRow& r = spec.rows[i];
    w[i] = AddRow(into, r);
    if (!w[i])
    {
      failed = true;
      // The slot stays null and the later rows keep their indexes: if row 3 of Common fails, Start
      // is still found at 5.
      continue;
    }
    ApplyRow(w[i], r);
  }
  if (failed)
  {
    DebugError(fn, "Could not add button(s) to window");
    return 0;
  }
  return 1;
}

MWinButton* LayoutController::Widget(int index) const
{
  if (index < 0 || index >= Spec().count)
    return nullptr;
  return Widgets()[index];
}

MWinButton* LayoutController::Widget(const char* id) const { return Widget(Spec().IndexOf(id)); }

void LayoutController::CheckKind(int index, int kind) const
{
  char fn[128];
  const LayoutSpec& spec = Spec();
  // This test must come first, because the next one reads rows[index]. Together they guard the
  // static_cast in GetAs. Kind 0, which MWinButton stands for, passes for every row.
  DebugAssert(index >= 0 && index < spec.count, Identity("Get", fn, sizeof(fn)), "Widget %d not in layout <%s>",
              index, spec.name);
  DebugAssert(kind == 0 || int(spec.rows[index].kind) == kind, Identity("Get", fn, sizeof(fn)),
              "Widget <%s> of layout <%s> is of kind %d, not %d", spec.rows[index].id, spec.name,
              int(spec.rows[index].kind), kind);
}

void LayoutController::ReportNotAScreen() const
{
  char fn[128];
  DebugErrorCode(Identity("StartingCB", fn, sizeof(fn)), EngFourCC("FILL"));
}

void LayoutSetTrace(LayoutTrace trace, void* user)
{
  // One trace serves all layouts, and the user pointer is kept as given, so it must stay valid
  // until the trace is replaced or switched off.
  g_trace = trace;
  g_traceUser = user;
}

void LayoutCreateSingletonCheck(MWin* mwin, const char* fn) { DebugAssert(mwin != nullptr, fn, "No mwin"); }

// Uses mwin without a test; LayoutCreateSingleton runs the check above before it comes here.
MWinScreens* LayoutScreensOf(MWin* mwin) { return mwin->GetScreens(); }

void LayoutReport(const char* fn, EngUInt32 code) { DebugErrorCode(fn, code); }
