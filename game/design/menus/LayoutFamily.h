// LayoutFamily.h - the screen layouts: one family of layout controllers that build every screen's
// collection, its window "MainWin" over the whole 640 by 480 space and the screen's widgets from a table.
//
// Every layout is a table of rows (LayoutRow), one per widget in creation order. The build step turns
// each row into the window's Add call for its kind, then SetFont("Main"), SetTextColour, SetTextScale,
// SetTextAlign from the row's style, then the row's further setters (token, second text, colour
// multiplier; a script row sets its text, then the token, then shows the text). The creation order is
// the draw order and the order in which behaviour code steps along runs (MWinGetNextButton), so a
// table is never reordered.
//
// Each layout has its class XxxCollectionController (generated header XxxCollectionController.h) with:
//   - enum class XxxW: the widget ids in creation order (an id starting with a digit gets "Id" before
//     it); Get(XxxW::Name) gives the widget pointer, Get<MWinHorzScrollbar>(...) a typed one (checked
//     against the row's kind), Widget("Name") looks a widget up by its id string;
//   - AddCollectionToDesktop, AddMainWinWindowToCollectionNormal, AddMainWinWindowButtonsToWindowNormal,
//     CreateCollection, RemoveVars, SetScreensVar (this base class carries them out for every layout).
// Widget pointers live in the controller object after its collection and window pointers; they are
// valid only while the layout's collection is on the desktop (null between screens).
//
// A layout lives in the lowest layer whose screens use it: the designers' in game/design, the players'
// in game/players, the others in game/screens; this family and the menu frame's layout in game/design/menus.
//
// Two forms, as the screens need them:
//   - Layouts with a singleton (most screens, the panels and the replay overlay): the class is the
//     screen's controller. CreateXxxCollectionController(mwin, keep) makes the singleton
//     (XxxCollectionController::singleton), XxxCollectionControllerRemoveVars() clears its pointers,
//     panels also have XxxCollectionControllerAddMainWinWindowButtonsToWindowNormal(window) and the
//     overlay ReplayCollectionControllerCreateCollection(mwin). The overlay has a RemoveVars function
//     too: the screen change must clear its pointers with the others', or they outlive its widgets.
//     BEHAVIOUR: the four slots StartingCB, TickCB, RenderCB and ButtonsCallback are declared by the
//     class and defined in the source of the subsystem that gives the screen its behaviour (state of
//     its own goes in file-scope variables there); reach the widgets with Get(XxxW::...) or
//     XxxCollectionController::singleton->Get(...).
//   - Layouts with members (Common, Controls, Demo, Pause, Singles, Startup): the class stays abstract.
//     BEHAVIOUR: derive the hand-written controller from it (class StartupCC : public
//     StartupCollectionController), construct it with the screen manager and define the four slots
//     there; the derived class reaches the widgets through Get(StartupW::...).
#pragma once

#include "EngDebug.h"
#include "MWinButton.h"
#include "MWinCollectionController.h"
#include "MWinColourChooser.h"
#include "MWinFrameButton.h"
#include "MWinHorzScrollbar.h"
#include "MWinScriptButton.h"
#include "MWinTabPanel.h"
#include "MWinTypes.h"

#include <new>

// The kinds of widget a row makes; the value is the toolkit's type number.
enum class LayoutKind : unsigned char
{
  Push = MWIN_BUTTON_PUSH,
  Label = MWIN_BUTTON_LABEL,
  Edit = MWIN_BUTTON_TEXTEDIT,
  Scroll = MWIN_BUTTON_HORZ_SCROLLBAR,
  List = MWIN_BUTTON_LIST,
  Checkbox = MWIN_BUTTON_CHECKBOX,
  Choice = MWIN_BUTTON_CHOICE,
  Panel = MWIN_BUTTON_PANEL,
  Colour = MWIN_BUTTON_COLOUR,
  Script = MWIN_BUTTON_SCRIPT,
  TabPanel = MWIN_BUTTON_TABPANEL,
  Frame = MWIN_BUTTON_FRAME,
};

// A text style: colour, scale and alignment (0 left, 1 centre, 2 right).
struct LayoutStyle
{
  float r, g, b, a;
  float sx, sy;
  int align;
};

// A colour multiplier of a widget's texture; on is false when the row sets none.
struct LayoutTint
{
  float r, g, b, a;
  bool on;
};

// Row marks.
enum : unsigned char
{
  LAYOUT_READ = 1,         // the screen's behaviour uses this widget's pointer
  LAYOUT_TEXT2_FIRST = 2,  // the second text is set before the token
};

// One widget of a layout. For a script row, text is the text set before the token (the Add call
// takes none); a tab panel has no text (null).
struct LayoutRow
{
  const char* id;
  LayoutKind kind;
  const char* texture;
  const char* text;
  float x, y, w, h;
  LayoutStyle style;
  const char* token = nullptr;
  const char* text2 = nullptr;
  unsigned char marks = 0;
  LayoutTint tint = {0, 0, 0, 0, false};
};

// A layout: its name (the collection's id), its class name (the identity of its log lines) and rows.
struct LayoutSpec
{
  const char* name;
  const char* className;
  const LayoutRow* rows;
  int count;
  // The row index of an id, -1 when the layout has none.
  int IndexOf(const char* id) const;
};

// The twenty recurring text styles, and the helpers the tables are written with.
namespace LayoutStyles
{
constexpr int ALIGN_L = MWIN_ALIGN_LEFT, ALIGN_C = MWIN_ALIGN_CENTRE, ALIGN_R = MWIN_ALIGN_RIGHT;
constexpr LayoutStyle S(float r, float g, float b, float a, float sx, float sy, int align)
{
  return {r, g, b, a, sx, sy, align};
}
constexpr LayoutTint Tint(float r, float g, float b, float a) { return {r, g, b, a, true}; }
constexpr LayoutStyle T1 = S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_C);
constexpr LayoutStyle T2 = S(1, 1, 1, 0.8f, 1, 1, ALIGN_C);
constexpr LayoutStyle T3 = S(0.99f, 0.93f, 0.21f, 0.8f, 0.9f, 0.9f, ALIGN_R);
constexpr LayoutStyle T4 = S(1, 1, 1, 0.7f, 0.9f, 1.2f, ALIGN_C);
constexpr LayoutStyle T5 = S(1, 1, 1, 0.7f, 0.8f, 0.8f, ALIGN_C);
constexpr LayoutStyle T6 = S(0.2f, 0.4f, 0.8f, 1, 1, 1, ALIGN_C);
constexpr LayoutStyle T7 = S(0.99f, 0.93f, 0.21f, 0.8f, 1, 1, ALIGN_R);
constexpr LayoutStyle T8 = S(1, 1, 1, 1, 1, 1, ALIGN_C);
constexpr LayoutStyle T9 = S(1, 0.68f, 0.24f, 0.8f, 1.15f, 1.15f, ALIGN_C);
constexpr LayoutStyle T10 = S(0.4f, 0.7f, 0.4f, 1, 1, 1, ALIGN_C);
constexpr LayoutStyle T11 = S(0.99f, 0.93f, 0.21f, 0.8f, 1, 1, ALIGN_C);
constexpr LayoutStyle T12 = S(1, 0.68f, 0.24f, 0.8f, 1, 1, ALIGN_C);
constexpr LayoutStyle T13 = S(0, 0, 0, 1, 1, 1, ALIGN_C);
constexpr LayoutStyle T14 = S(1, 1, 1, 0.8f, 1.3f, 1.3f, ALIGN_L);
constexpr LayoutStyle T15 = S(1, 1, 1, 0.8f, 1.3f, 1.3f, ALIGN_C);
constexpr LayoutStyle T16 = S(0, 0.4f, 0.7f, 1, 1, 1, ALIGN_C);
constexpr LayoutStyle T17 = S(1, 1, 1, 0.8f, 1, 1, ALIGN_R);
constexpr LayoutStyle T18 = S(0.78f, 0.77f, 0.73f, 0.8f, 0.8f, 0.8f, ALIGN_C);
constexpr LayoutStyle T19 = S(0.36f, 0.72f, 1, 0.8f, 1, 1, ALIGN_C);
constexpr LayoutStyle T20 = S(0.7f, 0.6f, 0, 1, 1, 1, ALIGN_R);
constexpr LayoutKind PUSH = LayoutKind::Push, LABEL = LayoutKind::Label, EDIT = LayoutKind::Edit,
                     SCROLL = LayoutKind::Scroll, LIST = LayoutKind::List, CHECKBOX = LayoutKind::Checkbox,
                     CHOICE = LayoutKind::Choice, PANEL = LayoutKind::Panel, COLOUR = LayoutKind::Colour,
                     SCRIPT = LayoutKind::Script, TAB = LayoutKind::TabPanel, FRAME = LayoutKind::Frame;
constexpr unsigned char READ = LAYOUT_READ, TEXT2_FIRST = LAYOUT_TEXT2_FIRST;
}  // namespace LayoutStyles

// The font every layout widget uses.
#define LAYOUT_FONT "Main"
// The window every layout builds.
#define LAYOUT_WINDOW "MainWin"

// A widget shown or hidden, enabled or disabled, as a condition says (nothing for a widget the layout
// does not have): what the screens' behaviours do to their widgets all the time.
inline void ShowIf(MWinButton* b, bool on)
{
  if (!b)
    return;
  if (on)
    b->Show();
  else
    b->Hide();
}

inline void EnableIf(MWinButton* b, bool on)
{
  if (!b)
    return;
  if (on)
    b->Enable();
  else
    b->Disable();
}

// Which kind a typed pointer stands for (MWinButton: any kind).
template <class T>
struct LayoutKindOf;

// Base of every layout class: carries out the family's steps for the layout's table.
class LayoutController : public MWinCollectionController
{
public:
  ~LayoutController() override = default;

  // Builds the collection on the root's desktop; 1 when the collection was made ("No mwinp": 0).
  char CreateCollection(MWin* root) override;
  // Clears the collection, window and widget pointers (frees nothing: the desktop owns them).
  void RemoveVars() override;
  // The collection named after the layout with its window; null (logged) when the desktop refuses it.
  MWinCollection* AddCollectionToDesktop(MWin* root, MWinDesktop* desktop);
  // The window "MainWin" over the whole space with the widgets, controlled by this object.
  MWinWindow* AddMainWinWindowToCollectionNormal(MWinCollection* collection);
  // The build step: adds the layout's widgets to the window; 0 when the window is missing or a widget
  // could not be made (the others are still made).
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  // Fatal when the screen manager has no root; then SetScreens.
  void SetScreensVar(MWinScreens* screens);

  const LayoutSpec& Spec() const { return *spec; }
  MWinCollection* GetCollectionP() const { return collection; }
  MWinWindow* GetWindowP() const { return window; }
  // The widget of row index (creation order from 0), or with the id; null when not made or unknown.
  MWinButton* Widget(int index) const;
  MWinButton* Widget(const char* id) const;

protected:
  // Stores the screen manager, clears every pointer, then SetScreensVar when a manager is given.
  LayoutController(const LayoutSpec& spec, MWinScreens* screens);
  // The layout's widget pointers, Spec().count of them.
  virtual MWinButton** Widgets() = 0;
  virtual MWinButton* const* Widgets() const = 0;
  // The row's pointer as T (fatal when T is not the row's kind).
  template <class T>
  T* GetAs(int index) const
  {
    CheckKind(index, LayoutKindOf<T>::kind);
    return static_cast<T*>(Widget(index));
  }
  // Logs the error code of "Function not present." (the panels are never screens of their own).
  void ReportNotAScreen() const;

  const LayoutSpec* const spec;
  MWinCollection* collection = nullptr;
  MWinWindow* window = nullptr;

private:
  void CheckKind(int index, int kind) const;
  // "Method@XxxCollectionController" for the log.
  const char* Identity(const char* method, char* buf, int size) const;
};

// The typed pointers a row's kind gives (MWinButton stands for any kind).
#define ZORVIK_LAYOUT_KIND_OF(Type, number)                                                                 \
  template <>                                                                                              \
  struct LayoutKindOf<Type>                                                                                \
  {                                                                                                        \
    static constexpr int kind = number;                                                                    \
  };
ZORVIK_LAYOUT_KIND_OF(MWinButton, 0)
ZORVIK_LAYOUT_KIND_OF(MWinHorzScrollbar, MWIN_BUTTON_HORZ_SCROLLBAR)
ZORVIK_LAYOUT_KIND_OF(MWinColour, MWIN_BUTTON_COLOUR)
ZORVIK_LAYOUT_KIND_OF(MWinScriptButton, MWIN_BUTTON_SCRIPT)
ZORVIK_LAYOUT_KIND_OF(MWinTabPanel, MWIN_BUTTON_TABPANEL)
ZORVIK_LAYOUT_KIND_OF(MWinFrameButton, MWIN_BUTTON_FRAME)
#undef ZORVIK_LAYOUT_KIND_OF

// The body every layout class shares: its table, ids and widget pointers.
#define ZORVIK_LAYOUT_BODY(Name, Count)                                                                     \
public:                                                                                                    \
  using W = Name##W;                                                                                       \
  static const LayoutSpec layoutSpec;                                                                      \
  explicit Name##CollectionController(MWinScreens* screens) : LayoutController(layoutSpec, screens) {}    \
  template <class T = MWinButton>                                                                          \
  T* Get(Name##W id) const                                                                                 \
  {                                                                                                        \
    return GetAs<T>(int(id));                                                                              \
  }                                                                                                        \
                                                                                                           \
protected:                                                                                                 \
  MWinButton** Widgets() override { return widgets; }                                                      \
  MWinButton* const* Widgets() const override { return widgets; }                                          \
  MWinButton* widgets[Count] = {};                                                                         \
                                                                                                           \
public:

// The behaviour slots of a layout that is its screen's controller.
#define ZORVIK_LAYOUT_SLOTS                                                                                \
  void StartingCB(void* data) override;                                                                    \
  void TickCB() override;                                                                                  \
  void RenderCB(int pass) override;                                                                        \
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

// The singleton of a layout with widget variables.
#define ZORVIK_LAYOUT_SINGLETON(Name) static Name##CollectionController* singleton;

// Empty behaviour (in XxxSlots.cpp until the screen's behaviour is written).
#define ZORVIK_LAYOUT_EMPTY_SLOTS(Name)                                                                    \
  void Name##CollectionController::StartingCB(void*) {}                                                   \
  void Name##CollectionController::TickCB() {}                                                            \
  void Name##CollectionController::RenderCB(int) {}                                                       \
  char Name##CollectionController::ButtonsCallback(MWinButton*, _MWinButtonCallbackInfo*) { return 0; }

// Definitions of the table's spec, the singleton and the free functions.
#define ZORVIK_LAYOUT_SPEC(Name, rows)                                                                     \
  static_assert(sizeof(rows) / sizeof(rows[0]) == size_t(Name##W::Count), #Name " table and ids differ");   \
  const LayoutSpec Name##CollectionController::layoutSpec = {#Name, #Name "CollectionController", rows,      \
                                                             int(Name##W::Count)};

#define ZORVIK_LAYOUT_CREATE(Name)                                                                         \
  Name##CollectionController* Name##CollectionController::singleton = nullptr;                            \
  void Create##Name##CollectionController(MWin* mwin, char keep)                                          \
  {                                                                                                        \
    LayoutCreateSingleton<Name##CollectionController>(&Name##CollectionController::singleton, mwin, keep, \
                                                      ENG_FN);                                             \
  }

#define ZORVIK_LAYOUT_REMOVE_VARS(Name)                                                                    \
  void Name##CollectionControllerRemoveVars()                                                              \
  {                                                                                                        \
    if (!Name##CollectionController::singleton)                                                            \
      DebugErrorCode(ENG_FN, NSTP);                                                                        \
    else                                                                                                   \
      Name##CollectionController::singleton->RemoveVars();                                                 \
  }

#define ZORVIK_LAYOUT_PANEL(Name)                                                                          \
  char Name##CollectionControllerAddMainWinWindowButtonsToWindowNormal(MWinWindow* window)                 \
  {                                                                                                        \
    if (!Name##CollectionController::singleton)                                                            \
    {                                                                                                      \
      DebugErrorCode(ENG_FN, NSTP);                                                                        \
      return 0;                                                                                            \
    }                                                                                                      \
    return Name##CollectionController::singleton->AddMainWinWindowButtonsToWindowNormal(window);           \
  }                                                                                                        \
  void Name##CollectionController::StartingCB(void*) { ReportNotAScreen(); }                               \
  void Name##CollectionController::TickCB() {}                                                            \
  void Name##CollectionController::RenderCB(int) {}                                                       \
  char Name##CollectionController::ButtonsCallback(MWinButton*, _MWinButtonCallbackInfo*) { return 0; }

// Tests: told of every toolkit call a build step makes on a widget, in order ("Add", "SetFont",
// "SetTextColour", "SetTextScale", "SetTextAlign", "SetText", "SetTextLanguageToken", "SetText2",
// "SetColourMultiplier", "SetTextPointerToButtonText"); null switches it off. Returning false on "Add"
// makes the build step act as if the toolkit could not make that widget.
using LayoutTrace = bool (*)(void* user, const char* call, const LayoutRow& row);
void LayoutSetTrace(LayoutTrace trace, void* user);

// Makes a layout's singleton: fatal without a root ("No mwin"); an existing one is kept when keep is
// non-zero, else it is reported (ALEX) and replaced. The root's screen manager is fatal when missing.
void LayoutCreateSingletonCheck(MWin* mwin, const char* fn);
MWinScreens* LayoutScreensOf(MWin* mwin);
void LayoutReport(const char* fn, EngUInt32 code);
template <class C>
void LayoutCreateSingleton(C** singleton, MWin* mwin, char keep, const char* fn)
{
  LayoutCreateSingletonCheck(mwin, fn);
  if (*singleton)
  {
    if (keep)
      return;
    LayoutReport(fn, EngFourCC("ALEX"));
    delete *singleton;
    *singleton = nullptr;
  }
  MWinScreens* screens = LayoutScreensOf(mwin);
  *singleton = new (std::nothrow) C(screens);
  if (!*singleton)
    LayoutReport(fn, EngFourCC("OMEM"));
}
