// BatsScreen.cpp - the bat designer 'BATS': one of player 1's twenty bat sets is chosen, named, made
// active and edited (the model and the six parts of its surface) while the bat turns slowly in the frame
// of the 3-D scene. Every edit repaints the bat texture and reloads the model. The panels Bats1 and Bats2
// are added into the screen's window; a changed set is written to its ".ttb" file when another set is
// chosen, when the screen is left and at program end.
//
//   1. State and helpers
//   2. Binding and the visible group
//   3. Starting, ticking, rendering, Back
//   4. Buttons
#include "Bats.h"
#include "Bats1CollectionController.h"
#include "Bats2CollectionController.h"
#include "BatsCollectionController.h"
#include "BatsScreen.h"
#include "BatSet.h"
#include "CommonCC.h"
#include "DesignServices.h"
#include "DesignSurfaceKit.h"
#include "EngDebug.h"
#include "DesignScene.h"
#include "MatchContext.h"
#include "Object.h"
#include "OptionScreenKit.h"
#include "OptionScreens.h"
#include "PlayerOptions.h"
#include "TablePainting.h"
#include "ZorvikScreenIds.h"

#include <cstring>
#include <string>
#include <vector>

using namespace DesignSurfaceKit;

// ================================================================================================
// 1. State and helpers
// ================================================================================================

namespace
{
using B0 = BatsW;
using B1 = Bats1W;
using B2 = Bats2W;

// The edited part: 0 the model, 1..6 Face .. Base; the adjusted group: Colour, Image, Gradient, Logo.
EngUInt8 g_part = 1;
// Index into kAdjust, 0..3. It keeps its value while the model is edited, so the same group comes
// back when a part is chosen again.
EngUInt8 g_adjust = 0;
// The copy buffer: a set's design and its six parts (name, path and flags stay with the set).
struct BatCopy
{
  _BatDesignMain design;
  _BatPart parts[BAT_NUM_PARTS];
};
// Lives at file scope, so a copied bat can still be pasted after another set is chosen or the
// screen is left and entered again.
BatCopy g_copy;
// False until the first Copy; it decides whether Paste is shown and is tested again before the
// buffer is used.
bool g_haveCopy = false;
// Turn of the shown bat in radians, kept in 0..2 pi by TickCB.
float g_turn = 0;
// Which file name the open browser is to fill; at most one of the two is true, and both are false
// when no browser is open.
bool g_browseImage = false, g_browseLogo = false;
OptionScreenKit::PictureBrowser g_browser;

// The order is that of g_part: entry 0 is the model and entry n is Parts[n - 1] of the set.
const char* const kParts[] = {"Model", "Face", "Sides", "Handle Front", "Handle Sides", "Joining", "Base"};
const char* const kAdjust[] = {"Colour", "Image", "Gradient", "Logo"};
const char* const kModels[] = {"A", "B", "C", "D"};

BatsCollectionController* Screen() { return BatsCollectionController::singleton; }
Bats1CollectionController* P1() { return Bats1CollectionController::singleton; }
Bats2CollectionController* P2() { return Bats2CollectionController::singleton; }

// The designer edits player index 0 only, so the options are those of the first player; null when
// there are none.
_BatsOptions* Options()
{
  PlayerOptions* o = DesignGetOptions(0);
  return o ? &o->BatsOptions : nullptr;
}

// Returns a pointer into the live options, not a copy, so whatever is written through it is the
// player's set at once. Null only without options: an index outside the sets is logged and put
// back to 0, so callers can use CurrentSet as an index once this returned a set.
_BatSet* CurrentSet()
{
  _BatsOptions* b = Options();
  if (!b)
    return nullptr;
  if (b->CurrentSet < 0 || b->CurrentSet >= BAT_NUM_SETS)
  {
    DebugError(ENG_FN, "Bad bat set %d", int(b->CurrentSet));
    b->CurrentSet = 0;
  }
  return &b->Sets[b->CurrentSet];
}

// The part's controls on the two panels.
SurfaceControls PartControls()
{
  SurfaceControls c;
  if (Bats1CollectionController* p1 = P1())
  {
    c.colour = p1->Get<MWinColour>(B1::MainCol);
    c.colourTrans = p1->Get<MWinHorzScrollbar>(B1::MainTrans);
    c.gradient = p1->Get(B1::Gradient);
    c.gradCol1 = p1->Get<MWinColour>(B1::GradCol1);
    c.gradCol2 = p1->Get<MWinColour>(B1::GradCol2);
    c.gradTrans = p1->Get<MWinHorzScrollbar>(B1::GradTrans);
    c.imageType = p1->Get(B1::ImageType);
    c.imageTexture = p1->Get(B1::ImageTexture);
    c.imageFile = p1->Get(B1::ImageFileName);
    c.imageTrans = p1->Get<MWinHorzScrollbar>(B1::ImageTrans);
    c.imageTransPart = p1->Get(B1::ImageTransPart);
  }
  if (Bats2CollectionController* p2 = P2())
  {
    c.logoType = p2->Get(B2::LogoType);
    c.logoTexture = p2->Get(B2::LogoTexture);
    c.logoFile = p2->Get(B2::LogoFileName);
    c.logoX = p2->Get<MWinHorzScrollbar>(B2::LogoX);
    c.logoY = p2->Get<MWinHorzScrollbar>(B2::LogoY);
    c.logoW = p2->Get<MWinHorzScrollbar>(B2::LogoW);
    c.logoH = p2->Get<MWinHorzScrollbar>(B2::LogoH);
    c.logoTrans = p2->Get<MWinHorzScrollbar>(B2::LogoTrans);
    c.logoTransPart = p2->Get(B2::LogoTransPart);
    c.logoXCentre = p2->Get(B2::LogoXCen);
    c.logoYCentre = p2->Get(B2::LogoYCen);
  }
  return c;
}

// Null when there is no set or when the model (g_part 0) is edited. The choice counts from 1 and
// the array from 0: Handle Front is g_part 3 and so Parts[2].
_BatPart* Part(_BatSet* set) { return set && g_part >= 1 && g_part <= BAT_NUM_PARTS ? &set->Parts[g_part - 1] : nullptr; }

// The painter's numbering of the bat's parts (Face .. Base).
CustomTexPart PaintPart() { return CustomTexPart(CUSTOM_TEX_BAT_FACE + std::max(0, g_part - 1)); }

Bats* GameBats() { return SceneBehind().GameBats(); }

// Acts on whichever set is current now, so it has to run before CurrentSet is moved to another
// set; afterwards the edits of the old one would not be written.
void SaveIfChanged()
{
  _BatsOptions* b = Options();
  _BatSet* set = CurrentSet();
  if (set && set->Changed)
    BatsSaveSet(b->CurrentSet);
}

// Repaints the bat texture when asked, reloads player 1's bat model, and flags the set as changed.
void ApplyDesign(bool repaint, bool changed)
{
  _BatSet* set = CurrentSet();
  if (!set)
    return;
  // The texture is painted before the model is loaded, because the surface texture is chosen while
  // the mesh is loading. Edits of the model's shape, colour or shine leave the texture alone and
  // pass repaint as false.
  if (repaint)
    BatCreateBatTextureFromUserBatSet(0);
  if (Bats* bats = GameBats())
    bats->LoadBatModel(0, &set->Design);
  if (changed)
    set->Changed = 1;
}

// Declared early because Bind ends with it, while its definition stands in the next section.
void UpdateControls();

// The designer's own setting of the camera's screen settings: it looks at the turning bat (at the
// origin) from a place that shows the edited part (see BatsCameraFor).
constexpr int kBatsCamera = 11;

// Depends on the edited part and on the bat's rotation, so it is called again whenever either of
// them changes.
void PlaceCamera()
{
  _BatSet* set = CurrentSet();
  if (!set)
    return;
  float offsetY = 0, height = 0;
  BatsCameraFor(g_part, set->Design.Rotation, &offsetY, &height);
  const float lookAt[3] = {0, 0, 0};
  const float eye[3] = {0, offsetY, height};
  SceneBehind().SetFixedCamera(kBatsCamera, lookAt, eye);
}

// The set list: the twenty sets' names, at the current set.
void FillSetList(_BatsOptions* b)
{
  // The kit's name has to be qualified: this function has the same name and hides it, so a plain
  // call would find only the version with one parameter.
  DesignSurfaceKit::FillSetList(Screen() ? Screen()->Get(B0::Bat) : nullptr, b->Sets, BAT_NUM_SETS, b->CurrentSet);
}

// Connects the controls to the memory of the current set and part. The widgets get addresses
// inside that set, so after a change of set or part they would still edit the old one until this
// runs again. withList is false when the set list itself need not be refilled, as when the user
// has just picked a row in it.
void Bind(bool withList)
{
  BatsCollectionController* s = Screen();
  _BatsOptions* b = Options();
  _BatSet* set = CurrentSet();
  if (!s || !set || !P1() || !P2())
    return;
  if (withList)
    FillSetList(b);
  BindChoiceToken(s->Get(B0::Active), 2, "no_yes_block", &set->Active);
  BindSetName(s->Get(B0::Name), set->Name);
  BindChoice(s->Get(B0::SettingsFor), 7, kParts, &g_part);
  BindChoice(s->Get(B0::Adjust), 4, kAdjust, &g_adjust);
  BindChoiceToken(s->Get(B0::RandomBat), 2, "no_yes_block", &b->RandomBat);

  _BatDesignMain& d = set->Design;
  BindChoice(P1()->Get(B1::Model), 4, kModels, &d.ModelNum);
  BindChoiceToken(P1()->Get(B1::Surface), 2, "bat_type_block", &d.SurfaceType);
  // The upper end is 359 degrees in radians (359 * pi / 180 = 6.265732), one degree short of a
  // full turn, so the two ends of the slider are not the same angle.
  BindFloatSlider(P1()->Get<MWinHorzScrollbar>(B1::Rotation), &d.Rotation, 0, 6.265732f, 2);
  BindColour(P1()->Get<MWinColour>(B1::ModelCol), d.ModelCol);
  BindColour(P1()->Get<MWinColour>(B1::ModelShineCol), d.ModelShine);
  // The fourth element of ModelShine is the spread of the shine; the colour control above is bound
  // to the same array.
  BindFloatSlider(P1()->Get<MWinHorzScrollbar>(B1::ModelShinePower), &d.ModelShine[3], 0, 128, 0);

  // The part controls need a valid target even when no part is edited, so they are bound to the
  // face then.
  _BatPart* p = Part(set);
  if (!p)
    p = &set->Parts[0];  // the model is edited: the part controls stay hidden
  BindSurface(PartControls(), p, p->Col, &p->Trans, 0.98f, 1);
  if (MWinButton* copy = P1()->Get(B1::CopyPart))
  {
    // The source is a part number counted from 1, so 1 is the face. A part without a source gives
    // a negative number and gets the second text, but UpdateControls disables the button for it.
    const int source = BatsCopyPartSource(g_part);
    copy->SetText(source == 1 ? "Copy details from the bat face" : "Copy details from the handle front");
  }
  UpdateControls();
}

// ================================================================================================
// 2. Binding and the visible group
// ================================================================================================

void UpdateControls()
{
  // Works by hiding everything on both panels and then showing the one group that fits the part
  // and the adjustment. The steps run from coarse to fine: a later ShowIf narrows what an earlier
  // step has shown, so their order matters.
  BatsCollectionController* s = Screen();
  _BatSet* set = CurrentSet();
  if (!s || !set || !P1() || !P2())
    return;
  const bool active = set->Active != 0;
  // Relies on the order of BatsW: everything from SettingsForText to CopyInfo disappears for a set
  // that is not active, while the set list, the name and the Active choice stay, so that the set
  // can be made active again.
  for (int i = int(B0::SettingsForText); i <= int(B0::CopyInfo); ++i)
    ShowIf(s->Get(B0(i)), active);
  for (int i = 0; i < int(B1::Count); ++i)
    if (MWinButton* b = P1()->Get(B1(i)))
      b->Disable(), b->Hide();
  for (int i = 0; i < int(B2::Count); ++i)
    if (MWinButton* b = P2()->Get(B2(i)))
      b->Disable(), b->Hide();
  // The loop above has already shown Paste with the rest, so it is narrowed here to the case that
  // something was copied.
  ShowIf(s->Get(B0::Paste), active && g_haveCopy);
  if (!active)
    return;
  // The model has no colour, image, gradient or logo of its own, so there is nothing to choose for
  // part 0.
  ShowIf(s->Get(B0::Adjust), g_part != 0);
  ShowIf(s->Get(B0::AdjustText), g_part != 0);
  MWinButton* divider = s->Get(B0::MainDiv);
  const BatGroup group = BatsGroupFor(true, g_part, g_adjust);
  switch (group)
  {
  // A group is given by its first and last enumerator, so every widget between them in the enum
  // goes with it.
  case BatGroup::Model: PlaceGroupUnder(P1(), B1::MainFrame, B1::ModelShineNoteText, divider); break;
  case BatGroup::Colour: PlaceGroupUnder(P1(), B1::MainColFrame, B1::MainTrans, divider); break;
  case BatGroup::Gradient: PlaceGroupUnder(P1(), B1::GradientFrame, B1::GradTrans, divider); break;
  case BatGroup::Image: PlaceGroupUnder(P1(), B1::ImageFrame, B1::ImageTransPart, divider); break;
  case BatGroup::Logo: PlaceGroupUnder(P2(), B2::LogoFrame, B2::LogoTransPart, divider); break;
  case BatGroup::None: break;
  }
  const _BatPart* p = Part(set);
  if (MWinButton* copy = P1()->Get(B1::CopyPart))
  {
    ShowIf(copy, p != nullptr);
    // The button stays visible but disabled for a part that has no source to copy from.
    EnableIf(copy, BatsCopyPartSource(g_part) >= 0);
  }
  if (!p)
    return;
  if (group == BatGroup::Image)
  {
    // Runs after the whole group has been placed, and takes away the rows that the chosen image
    // type does not use.
    const DesignImageRules r = DesignImageControls(p->ImageType);
    for (B1 w : {B1::ImageTextureText, B1::ImageTexture})
      ShowIf(P1()->Get(w), r.texture);
    for (B1 w : {B1::ImageFileText, B1::ImageFileName, B1::ImageBrowse})
      ShowIf(P1()->Get(w), r.file);
    for (B1 w : {B1::ImageTransText, B1::ImageTrans, B1::ImageTransPartText, B1::ImageTransPart})
      ShowIf(P1()->Get(w), r.strength);
  }
  if (group == BatGroup::Logo)
  {
    const DesignImageRules r = DesignImageControls(p->LogoType);
    for (B2 w : {B2::LogoTextureText, B2::LogoTexture})
      ShowIf(P2()->Get(w), r.texture);
    for (B2 w : {B2::LogoFileText, B2::LogoFileName, B2::LogoBrowse})
      ShowIf(P2()->Get(w), r.file);
    // Covers the position, size and transparency rows in one go, entries 8 to 21 of Bats2W,
    // including the two centre buttons.
    for (int i = int(B2::LogoXText); i <= int(B2::LogoTransPart); ++i)
      ShowIf(P2()->Get(B2(i)), r.strength);
  }
  if (group == BatGroup::Gradient)
  {
    // The strength row goes with the first colour, so it is there as soon as the gradient uses one
    // colour; the second colour has its own condition.
    bool first = false, second = false;
    DesignGradientControls(p->GradType, &first, &second);
    for (B1 w : {B1::GradCol1Text, B1::GradCol1, B1::GradTransText, B1::GradTrans})
      ShowIf(P1()->Get(w), first);
    for (B1 w : {B1::GradCol2Text, B1::GradCol2})
      ShowIf(P1()->Get(w), second);
  }
}

// Called by the picture browser when it ends. A cancelled choice, or a part or options that are
// gone, only clears the two flags and leaves the design as it was.
void BrowseFinished(bool chosen, const char* path, const char* folder, void*)
{
  _BatSet* set = CurrentSet();
  _BatPart* p = Part(set);
  PlayerOptions* o = DesignGetOptions(0);
  if (!chosen || !p || !o)
  {
    g_browseImage = g_browseLogo = false;
    return;
  }
  // Kept in the table options, the same field that the next browse starts from.
  snprintf(o->TablesOptions.BrowseFolder, sizeof o->TablesOptions.BrowseFolder, "%s", folder);
  // Copied to a local because the flags are cleared below, before the last use of this value.
  const bool logo = g_browseLogo;
  // A path too long for the field is cut to DESIGN_PATH_SIZE - 1 characters and still ends with a
  // null.
  snprintf(logo ? p->LogoFile : p->ImageFile, DESIGN_PATH_SIZE, "%s", path);
  const SurfaceControls controls = PartControls();
  SetFileLabel(logo ? controls.logoFile : controls.imageFile, path);
  g_browseImage = g_browseLogo = false;
  TablesDeletePartImageFile(PaintPart(), logo);
  ApplyDesign(true, true);
}

// The name is taken from the edit before saving, so the file gets what was typed last. Then the
// texture is painted and the player models are set up again, so the scene behind has the edited
// bat before the menu goes back.
void BatsBack()
{
  g_browser.Close();
  BatsCollectionController* s = Screen();
  if (_BatSet* set = CurrentSet())
  {
    TakeSetName(s ? s->Get(B0::Name) : nullptr, set);
    SaveIfChanged();
    BatCreateBatTextureFromUserBatSet(0);
    SceneBehind().SetupPlayerModels();
    UpdateSceneForScreen();
  }
  // Done last and outside the set's block, so Back works even when there is no set.
  if (MenuScreens* manager = Manager(s))
    manager->GoBack();
}

// Answers of the paste, revert and copy-part questions (the question is the user value).
enum Question
{
  QUESTION_PASTE,
  QUESTION_REVERT,
  QUESTION_COPY_PART,
};
// The popup carries only a pointer as its user value and answers later, so each question needs
// storage that outlives the call. The entries are indexed by Question and must stay in its order.
Question g_questions[3] = {QUESTION_PASTE, QUESTION_REVERT, QUESTION_COPY_PART};

// Shared answer of the three popups. Anything but OK changes nothing. The set and the part are
// looked up now, not when the question was asked.
void Answered(MWin*, char result, void* user)
{
  _BatSet* set = CurrentSet();
  _BatsOptions* b = Options();
  if (result != MWIN_POPUP_RESULT_OK || !set || !user)
    return;
  switch (*static_cast<Question*>(user))
  {
  case QUESTION_PASTE:
    if (!g_haveCopy)
      return;
    set->Design = g_copy.design;
    // Only the design and the parts are replaced; the set keeps its own name and its Active flag.
    memcpy(set->Parts, g_copy.parts, sizeof set->Parts);
    ApplyDesign(true, true);
    break;
  case QUESTION_REVERT:
    if (Bats* bats = GameBats())
      bats->SetupUserBatSet(b->CurrentSet, false);
    else
    {
      // Without a game there is no Bats object to ask, so a temporary one resets the set, which
      // lives in the options and outlasts it.
      Bats standalone(nullptr);
      standalone.SetupUserBatSet(b->CurrentSet, false);
    }
    ApplyDesign(true, false);
    break;
  case QUESTION_COPY_PART:
  {
    const int source = BatsCopyPartSource(g_part);
    if (source < 0 || g_part < 1)
      return;
    // Both numbers count from 1. For the sides, g_part is 2 and the source is 1, so Parts[1]
    // becomes a copy of Parts[0].
    set->Parts[g_part - 1] = set->Parts[source - 1];
    ApplyDesign(true, true);
    break;
  }
  }
  // The values under the controls were replaced without the controls knowing, so all of them are
  // bound afresh, the list included. The early returns above changed nothing and skip this.
  Bind(true);
}
}  // namespace

// ================================================================================================
// 3. Starting, ticking, rendering, Back
// ================================================================================================

void BatsCollectionController::StartingCB(void*)
{
  // The frame and the Back button are set up before the set is tested, so the screen can be left
  // even when there is nothing to edit.
  _BatSet* set = CurrentSet();
  if (CommonCC* common = SetupFrame(this, Text("Bats", "Bats")))
    common->AddBackButton(nullptr, CommonCC::PlainCallback(BatsBack));
  if (!set)
    return;
  // The panel's first widget tells whether the panel is already in the window; without the test, a
  // second start would add its widgets again. The Bats2 panel is treated alike.
  if (P1() && !P1()->Get(B1::MainFrame))
    Bats1CollectionControllerAddMainWinWindowButtonsToWindowNormal(GetWindowP());
  if (P2() && !P2()->Get(B2::LogoFrame))
    Bats2CollectionControllerAddMainWinWindowButtonsToWindowNormal(GetWindowP());
  // Comes before the binding and the first painting below, which work with the design textures.
  TablesSetupDesignTexturesIfNeeded();
  Bind(true);
  PlaceCamera();
  // The designer shows the current design from the start.
  ApplyDesign(true, false);
}

void BatsCollectionController::TickCB()
{
  DesignScene& scene = SceneBehind();
  if (const MatchContext* match = scene.Match())
  {
    _BatSet* set = CurrentSet();
    Object* objects = scene.Objects();
    if (objects && set)
    {
      constexpr float TWO_PI = 6.2831855f;
      // Half a radian per unit of tickTime, so a full turn takes about 12.6 units whatever the
      // tick rate.
      g_turn += 0.5f * match->tickTime;
      // One subtraction is enough as long as a single tick turns the bat by less than a full
      // circle.
      if (g_turn >= TWO_PI)
        g_turn -= TWO_PI;
      // Set on every tick, since the camera looks at the origin and the bat has to be there.
      objects[OBJECT_BAT_0].position = EngVector{0, 0, 0};
      ObjectSetRotation(&objects[OBJECT_BAT_0], 0, set->Design.Rotation, g_turn);
    }
  }
  // Outside the match test, so an open browser keeps working when there is no match behind the
  // screen.
  g_browser.Tick();
}

void BatsCollectionController::RenderCB(int pass)
{
  if (pass == 0)
    DrawSceneInFrame<B0>(this);
}

// For the end of the program while the designer is still open. On any other screen Back has
// already saved the set, hence the test of the current screen.
void BatsScreenExit()
{
  MenuScreens* manager = Manager(Screen());
  if (manager && manager->GetCurrentScreen() == SCREEN_BATS)
    SaveIfChanged();
}

// ================================================================================================
// 4. Buttons
// ================================================================================================

char BatsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  // The bound controls have already written their value into the set or the options when this is
  // called; what remains here is the consequence: repainting, the camera, visibility or the
  // Changed flag. A result of 1 means the press was dealt with, and what nobody here recognises
  // goes to the common frame.
  _BatSet* set = CurrentSet();
  _BatsOptions* b = Options();
  if (!button)
    return 0;
  if (!set || !P1() || !P2())
    return PassToFrame(this, button, info);
  // Null counts as no match, so a widget that was not created is simply never the pressed one.
  auto is = [button](MWinButton* w) { return w && w == button; };
  MWin* mwin = GetMWin();
  _BatPart* p = Part(set);

  if (is(Get(B0::Bat)))
  {
    if (RowChosen(info))
    {
      // The order is fixed: save while CurrentSet is still the old set, then move the index, then
      // load, paint and bind the new set. ApplyDesign and Bind look the set up again, because the
      // local variable still points to the old one.
      SaveIfChanged();
      b->CurrentSet = EngInt8(button->ListGetPos());
      if (Bats* bats = GameBats())
        bats->UpdateLoadedBatFromUserBat(0, true);
      ApplyDesign(true, false);
      Bind(false);
    }
    return 1;
  }
  if (is(Get(B0::Active)))
  {
    set->Changed = 1;
    UpdateControls();
    return 1;
  }
  if (is(Get(B0::ActiveInfo)))
  {
    if (mwin)
      mwin->PopupMessageNoTitle(
        "Bats that are not active are not selected for play when the \"Random Bat Select\" feature is used.");
    return 1;
  }
  if (is(Get(B0::Name)))
  {
    // The list shows the new name at once; the edit keeps its text and cursor.
    snprintf(set->Name, sizeof set->Name, "%s", button->TextEditGetTextOrEmpty());
    set->Changed = 1;
    FillSetList(b);
    return 1;
  }
  if (is(Get(B0::SettingsFor)))
  {
    // The choice has already changed g_part. The camera moves to the new part, and the part
    // controls must be bound again because they still point at the previous one.
    PlaceCamera();
    Bind(false);
    return 1;
  }
  if (is(Get(B0::Adjust)))
  {
    // The group choice changes only what is visible; the bindings stay valid since the part is the
    // same.
    UpdateControls();
    return 1;
  }
  if (is(P1()->Get(B1::Rotation)))
  {
    // The view of the base depends on how far the bat is turned.
    PlaceCamera();
    return 1;
  }
  if (is(Get(B0::RandomBat)) || is(P1()->Get(B1::Surface)))
    return 1;
  if (is(Get(B0::Copy)))
  {
    // Copied by value, so later edits of this set do not reach the buffer.
    g_copy.design = set->Design;
    memcpy(g_copy.parts, set->Parts, sizeof g_copy.parts);
    g_haveCopy = true;
    // Makes Paste appear after the first copy.
    UpdateControls();
    return 1;
  }
  if (is(Get(B0::Paste)))
  {
    if (g_haveCopy && mwin)
      mwin->PopupYesNo(nullptr,
                       "Are you sure you want paste the bat design ?\n\nThe entire bat settings for this bat will be "
                       "overwritten.",
                       &Answered, &g_questions[QUESTION_PASTE]);
    return 1;
  }
  if (is(Get(B0::Revert)))
  {
    if (mwin)
      mwin->PopupYesNo(nullptr, "Are you sure you want to revert to the default settings for this bat ?", &Answered,
                       &g_questions[QUESTION_REVERT]);
    return 1;
  }
  if (is(Get(B0::CopyInfo)))
  {
    if (mwin)
      mwin->PopupMessage("Copying and Pasting Bats",
                         "To copy one bat to another, select the bat you wish to copy and press \"Copy Bat\", then "
                         "select another bat and press \"Paste Bat\".");
    return 1;
  }
  if (is(P1()->Get(B1::SurfaceInfo)))
  {
    if (mwin)
      mwin->PopupMessage(Text("BAT_TYPE", "Bat Type"),
                         Text("MSG_USER_BAT_TYPE_HELP", "The surface decides how the bat plays the ball."));
    return 1;
  }
  for (MWinButton* w : {P1()->Get(B1::Model), P1()->Get(B1::ModelCol), P1()->Get(B1::ModelShineCol),
                        P1()->Get(B1::ModelShinePower)})
    if (is(w))
    {
      // The model is loaded from its file again for such a change, so a control that is still
      // being dragged is waited for. The surface texture does not depend on these four, hence no
      // repaint.
      if (!StillMoving(info))
        ApplyDesign(false, true);
      return 1;
    }
  // Everything below edits a part, so with the model chosen the press can only belong to the
  // frame.
  if (!p)
    return PassToFrame(this, button, info);
  switch (SurfacePressed(PartControls(), p, button, info, PaintPart()))
  {
  // Goes on to the browse and copy buttons below, which the shared surface code does not handle.
  case SurfaceChange::NotASurfaceControl: break;
  case SurfaceChange::Nothing: return 1;
  case SurfaceChange::Repaint: ApplyDesign(true, true); return 1;
  case SurfaceChange::RepaintAndShow:
    ApplyDesign(true, true);
    UpdateControls();
    return 1;
  }
  if (is(P1()->Get(B1::ImageBrowse)) || is(P2()->Get(B2::LogoBrowse)))
  {
    // Set before the browser opens, because BrowseFinished reads it to know which file name to
    // fill. If the browser cannot be opened, no answer will come, so both flags are cleared again
    // at once.
    g_browseLogo = is(P2()->Get(B2::LogoBrowse));
    g_browseImage = !g_browseLogo;
    TablesInitBrowseFolder();
    PlayerOptions* o = DesignGetOptions(0);
    if (!o || !g_browser.Open(mwin, g_browseLogo ? "Choose an image for the logo" : "Choose an image for the bat top",
                              o->TablesOptions.BrowseFolder, &BrowseFinished, nullptr))
      g_browseImage = g_browseLogo = false;
    return 1;
  }
  if (is(P1()->Get(B1::CopyPart)))
  {
    static const char* const kQuestions[] = {
      "Are you sure you wish to copy all the face details to the sides ?",
      "Are you sure you wish to copy all the handle front details to the handle sides ?",
      "Are you sure you wish to copy all the handle front details to the base ?",
    };
    // Picks the question by the target part: Sides (2) takes text 0, Handle Sides (4) text 1, Base
    // (6) text 2. For the others the result is -1 and no question is asked. A new copy pair needs
    // a text here as well as a source in BatsCopyPartSource.
    const int which = g_part == 2 ? 0 : g_part == 4 ? 1 : g_part == 6 ? 2 : -1;
    if (which >= 0 && mwin)
      mwin->PopupOkCancel(nullptr, kQuestions[which], &Answered, &g_questions[QUESTION_COPY_PART]);
    return 1;
  }
  return PassToFrame(this, button, info);
}
