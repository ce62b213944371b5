// TablesScreen.cpp - the table designer 'TBLS': one of the player's fifty table designs is chosen, named,
// made active and edited (top, sides, net and stand) while the 3-D table in the frame at the right shows
// every change at once. Its panels (Tables1..3) are added into the screen's window; the set is written
// to its ".ttt" file when another set is chosen, when the screen is left and at program end.
//
//   1. State and helpers
//   2. Binding and the panels' groups
//   3. Starting, rendering, Back
//   4. Buttons
#include "CommonCC.h"
#include "DesignServices.h"
#include "DesignSurfaceKit.h"
#include "EngDebug.h"
#include "DesignScene.h"
#include "OptionScreenKit.h"
#include "OptionScreens.h"
#include "PlayerOptions.h"
#include "TablePainting.h"
#include "TableSet.h"
#include "Tables1CollectionController.h"
#include "Tables2CollectionController.h"
#include "Tables3CollectionController.h"
#include "TablesCollectionController.h"
#include "TablesScreen.h"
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
using T0 = TablesW;
using T1 = Tables1W;
using T2 = Tables2W;
using T3 = Tables3W;

// The camera setting of the designer's view, which turns round the table.
constexpr int kTablesCamera = 10;

// Kept for the whole program run.
EngUInt8 g_editPart = TABLE_PART_TOP;
// Index into kAspects, shared by all the parts. Bind cuts it down when the part edited has fewer
// aspects, and UpdatePanels stores back whatever TablesGroupFor makes of it.
EngUInt8 g_editAspect = TABLE_ASPECT_COLOUR;
// Holds a whole design by value, so later edits to the set it was copied from do not reach it. Its
// address also tells PopupAnswer that the question answered was the paste one.
_TableDesign g_clipboard;
bool g_clipboardFull = false;
EngUInt8 g_showRoom = 1;
// Cleared by StartingCB after its first full load. A visit that ends early because no set is there
// leaves it true, so the load still happens on a later one.
bool g_firstOpening = true;
// The yes/no form of Settings.RoomChoice: StartingCB derives it from the setting, and
// SetRoomSettingFromChoice turns it back into one.
EngUInt8 g_randomRoom = 0;
// Which field the picture browser fills: region picture, region logo, stand image 1, stand image 2.
bool g_pendingBrowse[4] = {};
// Opened by Browse, driven from TickCB and closed by TablesBack; its result arrives in
// BrowseFinished.
OptionScreenKit::PictureBrowser g_browser;

const char* const kParts[] = {"Top", "Sides", "Net", "Stand"};
// A part with n aspects is offered the first n names, so the order matters: the stand, which has
// no gradient, logo or lines, relies on Colour and Image leading.
const char* const kAspects[] = {"Colour", "Image", "Gradient", "Logo", "Lines"};
// Serves both the table's blending and the stand's. Position 0 is "Off", and UpdatePanels relies
// on that when it hides the transparency row of the main colour.
const char* const kBlends[] = {"Off", "A", "B", "C", "D", "E"};
const char* const kCentreLines[] = {"Off", "Thin", "Normal", "Thick"};
const char* const kBlurs[] = {"Off", "Weak", "Strong"};
// Five names give positions 0 to 4, the same range to which TablesSceneDesignFromSet limits the
// netting type.
const char* const kNettings[] = {"A", "B", "C", "D", "E"};
// Position 0 is no stand and 1 to 8 are the models, matching the cap of 8 in
// TablesSceneDesignFromSet. A new model needs that cap and the count in Bind raised as well.
const char* const kStandModels[] = {"None", "A", "B", "C", "D", "E", "F", "G", "H"};
const char* const kTilings[] = {"One",  "Two",   "Three", "Four", "Five", "Six",  "Seven", "Eight",
                                "Nine", "Ten",   "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen"};

// These four give null while the panel or screen has no object, so callers test the result before
// using a widget.
TablesCollectionController* Screen() { return TablesCollectionController::singleton; }
Tables1CollectionController* P1() { return Tables1CollectionController::singleton; }
Tables2CollectionController* P2() { return Tables2CollectionController::singleton; }
Tables3CollectionController* P3() { return Tables3CollectionController::singleton; }

_TableSet* CurrentSet()
{
  // A result that is not null also proves that player 1's options exist. TablesBack and
  // TablesDesignScreenExit rely on this when they use DesignGetOptions(0) without a test of their
  // own.
  _TableSet* set = nullptr;
  return DesignGetOptions(0) && TablesGetCurrentSet(&set) ? set : nullptr;
}

_TableRegion* Region(_TableSet* set)
{
  // The net and the stand have no region of their own and get the top's. The region controls
  // therefore stay bound to real fields while their groups are hidden, and the result is null just
  // when the set is.
  return set ? (g_editPart == TABLE_PART_SIDES ? &set->Design.Sides : &set->Design.Top) : nullptr;
}

// The region's controls on the first two panels.
SurfaceControls RegionControls()
{
  // Collected afresh at each call, because the widgets come and go with the screen's window. Bind
  // uses the record to attach the fields and ButtonsCallback uses it to recognise a press, so a
  // control added here takes part in both.
  SurfaceControls c;
  if (Tables1CollectionController* p1 = P1())
  {
    c.colour = p1->Get<MWinColour>(T1::MainCol);
    c.colourTrans = p1->Get<MWinHorzScrollbar>(T1::MainTrans);
    c.gradient = p1->Get(T1::Gradient);
    c.gradCol1 = p1->Get<MWinColour>(T1::GradCol1);
    c.gradCol2 = p1->Get<MWinColour>(T1::GradCol2);
    c.gradTrans = p1->Get<MWinHorzScrollbar>(T1::GradTrans);
    c.imageType = p1->Get(T1::ImageType);
    c.imageTexture = p1->Get(T1::ImageTexture);
    c.imageFile = p1->Get(T1::ImageFile);
    c.imageTrans = p1->Get<MWinHorzScrollbar>(T1::ImageTrans);
    c.imageTransPart = p1->Get(T1::ImageTransPart);
  }
  if (Tables2CollectionController* p2 = P2())
  {
    c.logoType = p2->Get(T2::LogoType);
    c.logoTexture = p2->Get(T2::LogoTexture);
    c.logoFile = p2->Get(T2::LogoFile);
    c.logoX = p2->Get<MWinHorzScrollbar>(T2::LogoX);
    c.logoY = p2->Get<MWinHorzScrollbar>(T2::LogoY);
    c.logoW = p2->Get<MWinHorzScrollbar>(T2::LogoW);
    c.logoH = p2->Get<MWinHorzScrollbar>(T2::LogoH);
    c.logoTrans = p2->Get<MWinHorzScrollbar>(T2::LogoTrans);
    c.logoTransPart = p2->Get(T2::LogoTransPart);
    c.logoXCentre = p2->Get(T2::LogoXCen);
  }
  return c;
}

// Must choose between sides and top exactly as Region does; otherwise a picture would be stored in
// one region while the image file of the other is dealt with.
CustomTexPart RegionPart() { return g_editPart == TABLE_PART_SIDES ? CUSTOM_TEX_TABLE_SIDES_1 : CUSTOM_TEX_TABLE_TOP; }


// The table texture painted again (and the table model reloaded with it when the scene is up).
void Repaint(_TableSet* set)
{
  if (!set)
    return;
  // Painting comes before the reload, since the reload is what brings the new texture into the
  // scene.
  TableCreateTableTexture();
  SceneBehind().ReloadTable(TableReload::Table);
  set->Changed = 1;
}

void ReloadNet(_TableSet* set)
{
  // The net is made from its own colours, shine and netting type, none of which are in the painted
  // table texture, so no painting is needed here.
  SceneBehind().ReloadTable(TableReload::Net);
  set->Changed = 1;
}

void ReloadStand(_TableSet* set)
{
  SceneBehind().ReloadTable(TableReload::Stand);
  set->Changed = 1;
}

void ApplyStandColours(_TableSet* set)
{
  // Covers the stand's colours, shine and transparency. A change of model or picture goes through
  // ReloadStand instead.
  SceneBehind().ReloadTable(TableReload::StandColours);
  set->Changed = 1;
}

void LoadAll()
{
  // Used when the whole design may differ: another set chosen, a paste, a revert, or the first
  // opening. As in Repaint, the texture is painted before the scene reloads.
  TableCreateTableTexture();
  SceneBehind().ReloadTable(TableReload::All);
}

void ShowRoomModel() { SceneBehind().ShowRoomModel(g_showRoom != 0); }

void SetRoomSettingFromChoice()
{
  PlayerOptions* o = DesignGetOptions(0);
  // Settings.Room keeps the room picked in the list even while a random room is wanted; RoomChoice
  // is the combined value, which StartingCB reads back as random when it is 0.
  if (o)
    o->Settings.RoomChoice = EngUInt8(TablesRoomSetting(g_randomRoom != 0, o->Settings.Room));
}

// ================================================================================================
// 2. Binding and the panels' groups
// ================================================================================================

void UpdatePanels()
{
  // Works by exclusion: all controls of the three panels are disabled and hidden, the one group
  // that fits the part and aspect is placed under the divider, and then rows that its current type
  // does not need are hidden. It reads the bound fields, so it must run after they have changed.
  // It does nothing until the screen, the set and all three panels exist.
  TablesCollectionController* s = Screen();
  _TableSet* set = CurrentSet();
  if (!s || !set || !P1() || !P2() || !P3())
    return;
  const bool active = set->Active != 0;
  for (T0 w : {T0::SettingsForText, T0::SettingsFor, T0::AdjustText, T0::Adjust, T0::BlendTypeText, T0::BlendType,
               T0::ModelText, T0::Model})
    ShowIf(s->Get(w), active);
  // Every panel control out of use; the group chosen comes back below.
  for (int i = 0; i < int(T1::Count); ++i)
    if (MWinButton* b = P1()->Get(T1(i)))
      b->Disable(), ShowIf(b, false);
  for (int i = 0; i < int(T2::Count); ++i)
    if (MWinButton* b = P2()->Get(T2(i)))
      b->Disable(), ShowIf(b, false);
  for (int i = 0; i < int(T3::Count); ++i)
    if (MWinButton* b = P3()->Get(T3(i)))
      b->Disable(), ShowIf(b, false);
  // Decided before the return for inactive sets, so a design can be pasted into a set that is not
  // active.
  ShowIf(s->Get(T0::Paste), g_clipboardFull);
  if (!active)
    return;

  // TablesGroupFor takes an int and may change it to an aspect the part has, so a copy is passed
  // and then stored back into the one-byte variable.
  int aspect = g_editAspect;
  const TableGroup group = TablesGroupFor(true, g_editPart, &aspect);
  g_editAspect = EngUInt8(aspect);
  ShowIf(s->Get(T0::Adjust), g_editPart != TABLE_PART_NET);
  ShowIf(s->Get(T0::AdjustText), g_editPart != TABLE_PART_NET);
  // Set without a callback: a press on Adjust leads ButtonsCallback back into this function.
  if (MWinButton* adjust = s->Get(T0::Adjust); adjust && g_editPart != TABLE_PART_NET)
    adjust->ChoiceSetSelNoCallback(g_editAspect);
  MWinButton* divider = s->Get(T0::MainDiv);
  // Each case names the first and last widget of its group in the panel's enum. A widget added to
  // a group has to stand between those two, or it stays hidden and disabled from the loops above.
  switch (group)
  {
  case TableGroup::Net: PlaceGroupUnder(P2(), T2::NetFrame, T2::NetSpecSpread, divider); break;
  case TableGroup::StandColour: PlaceGroupUnder(P3(), T3::StandFrame, T3::StandTrans, divider); break;
  case TableGroup::StandImage: PlaceGroupUnder(P3(), T3::StandImageFrame, T3::StandImage2Browse, divider); break;
  case TableGroup::Colour: PlaceGroupUnder(P1(), T1::MainColFrame, T1::MainTrans, divider); break;
  case TableGroup::Image: PlaceGroupUnder(P1(), T1::ImageFrame, T1::ImageTransPart, divider); break;
  case TableGroup::Gradient: PlaceGroupUnder(P1(), T1::GradientFrame, T1::GradTrans, divider); break;
  case TableGroup::Logo: PlaceGroupUnder(P2(), T2::LogoFrame, T2::LogoTransPart, divider); break;
  case TableGroup::Lines: PlaceGroupUnder(P2(), T2::LinesFrame, T2::LinesSidesBlurInfo, divider); break;
  case TableGroup::None: break;
  }
  // Stays out of use whichever group was placed, hence after the switch.
  if (MWinButton* info = P1()->Get(T1::ColourInfo))
    info->Disable();

  const _TableRegion* r = Region(set);
  const _TableDesign& d = set->Design;
  // Label and value are shown together, and just when the value exists and is enabled. As
  // everything was disabled above, a value outside the placed group stays hidden even if its rule
  // says yes, and a missing value hides its label too.
  auto showPair = [](MWinButton* label, MWinButton* value, bool on) {
    ShowIf(label, on && value && value->IsEnabled());
    ShowIf(value, on && value && value->IsEnabled());
  };
  if (group == TableGroup::Image)
  {
    // The image type decides three things separately: the list of ready-made pictures, the file
    // row with its Browse button, and the rows for tiling and transparency, which share the
    // strength rule.
    const DesignImageRules rules = DesignImageControls(r->ImageType);
    showPair(P1()->Get(T1::ImageTextureText), P1()->Get(T1::ImageTexture), rules.texture);
    showPair(P1()->Get(T1::ImageFileText), P1()->Get(T1::ImageFile), rules.file);
    ShowIf(P1()->Get(T1::ImageBrowse), rules.file);
    for (auto [label, value] : {std::pair{T1::ImageHorzTileText, T1::ImageHorzTile},
                                std::pair{T1::ImageVertTileText, T1::ImageVertTile},
                                std::pair{T1::ImageTransText, T1::ImageTrans},
                                std::pair{T1::ImageTransPartText, T1::ImageTransPart}})
      showPair(P1()->Get(label), P1()->Get(value), rules.strength);
  }
  if (group == TableGroup::Gradient)
  {
    // The transparency row follows the first colour, so a gradient type that uses just the second
    // colour would show no transparency.
    bool first = false, second = false;
    DesignGradientControls(r->GradType, &first, &second);
    showPair(P1()->Get(T1::GradCol1Text), P1()->Get(T1::GradCol1), first);
    showPair(P1()->Get(T1::GradTransText), P1()->Get(T1::GradTrans), first);
    showPair(P1()->Get(T1::GradCol2Text), P1()->Get(T1::GradCol2), second);
  }
  // With blending "Off" (0) the main colour's transparency row is hidden; with A to E (1 to 5) it
  // is shown. A press on BlendType runs this function again, so the row follows at once.
  if (group == TableGroup::Colour)
    showPair(P1()->Get(T1::MainTransText), P1()->Get(T1::MainTrans), d.BlendType >= 1);
  if (group == TableGroup::Logo)
  {
    const DesignImageRules rules = DesignImageControls(r->LogoType);
    showPair(P2()->Get(T2::LogoTextureText), P2()->Get(T2::LogoTexture), rules.texture);
    showPair(P2()->Get(T2::LogoFileText), P2()->Get(T2::LogoFile), rules.file);
    ShowIf(P2()->Get(T2::LogoBrowse), rules.file);
    // Runs over a stretch of the enum, labels and values alike, so the order of the widgets from
    // LogoXText to LogoTransPart is part of the rule.
    for (int i = int(T2::LogoXText); i <= int(T2::LogoTransPart); ++i)
      ShowIf(P2()->Get(T2(i)), rules.strength);
  }
  if (group == TableGroup::Lines)
  {
    // LinesOn itself lies outside the loop's range and stays visible; otherwise lines that were
    // switched off could not be switched on again.
    const bool on = r->LinesOn != 0, top = g_editPart == TABLE_PART_TOP;
    for (int i = int(T2::CenterLineText); i <= int(T2::LinesSidesBlurInfo); ++i)
      ShowIf(P2()->Get(T2(i)), on);
    // Must follow the loop above, which has just shown these four along with the rest. They apply
    // to the top alone, so for the sides they are hidden again even with lines on.
    for (T2 w : {T2::LinesSideBlurText, T2::LinesSidesBlur, T2::LinesSidesBlurInfo, T2::LinesInnerBlurInfo})
      ShowIf(P2()->Get(w), on && top);
  }
  if (group == TableGroup::StandImage)
  {
    for (int image = 0; image < 2; ++image)
    {
      const DesignImageRules rules = DesignImageControls(image == 0 ? d.StandImageType1 : d.StandImageType2);
      // Both pictures' widgets stand in the same order in the enum, counted from their type label:
      // +2 and +3 are the ready-made picture's label and list, +4 and +5 the file's label and
      // value, +6 its Browse button. Moving one widget in either block breaks these offsets.
      const int base = image == 0 ? int(T3::StandImage1TypeText) : int(T3::StandImage2TypeText);
      showPair(P3()->Get(T3(base + 2)), P3()->Get(T3(base + 3)), rules.texture);
      showPair(P3()->Get(T3(base + 4)), P3()->Get(T3(base + 5)), rules.file);
      ShowIf(P3()->Get(T3(base + 6)), rules.file);
    }
  }
}

// The Table list: the fifty sets' names, at the current set.
void FillSetList(PlayerOptions* o)
{
  // The namespace has to be spelled out: inside this unnamed namespace the plain name finds this
  // one-argument function and hides the kit's.
  DesignSurfaceKit::FillSetList(Screen() ? Screen()->Get(T0::Table) : nullptr, o->TablesOptions.Sets, TABLE_NUM_SETS,
                                o->TablesOptions.CurrentSet);
}

// Attaches the controls to the fields of the current set, so it has to run again whenever another
// set or part is chosen, or controls would go on writing to the fields of the one before. With
// withList false the Table list is left alone, as when the press came from that list or just the
// part changed.
void Bind(bool withList)
{
  TablesCollectionController* s = Screen();
  _TableSet* set = CurrentSet();
  PlayerOptions* o = DesignGetOptions(0);
  if (!s || !set || !o || !P1() || !P2() || !P3())
    return;
  _TableRegion* r = Region(set);
  _TableDesign& d = set->Design;
  if (withList)
    FillSetList(o);
  BindChoiceToken(s->Get(T0::Active), 2, "no_yes_block", &set->Active);
  BindSetName(s->Get(T0::Name), set->Name);
  BindChoice(s->Get(T0::BlendType), 6, kBlends, &d.BlendType);
  if (MWinButton* adjust = s->Get(T0::Adjust))
  {
    // An aspect of the part edited before (Lines of the top) that this part lacks becomes its last one
    // (the stand's image), as its panels take it; the net has no aspects and its choice stays hidden.
    const int aspects = TablesAspectCount(g_editPart);
    // Example: coming from Lines (4) to a part with two aspects gives 1, Image. This must happen
    // before the variable is registered below, or the control would be given a position beyond its
    // strings. With no aspects the index is left as it is here.
    if (aspects > 0 && g_editAspect >= aspects)
      g_editAspect = EngUInt8(aspects - 1);
    // For the net, one string is still set, so the hidden control does not end up with an empty
    // choice.
    adjust->ChoiceSetStrings(aspects > 0 ? aspects : 1, const_cast<const char**>(kAspects));
    if (aspects > 0)
      adjust->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&g_editAspect), 0);
  }

  // Panels 1 and 2: the region's colour, gradient, picture and logo; its shine and the picture's tiling.
  BindSurface(RegionControls(), r, r->MainCol, &r->MainTrans, 0.48f, TablesLogoHeightMax(g_editPart));
  // The shine is not among the controls in SurfaceControls, so it is bound here and its presses
  // have their own branch in ButtonsCallback.
  BindColour(P1()->Get<MWinColour>(T1::MainShineCol), r->MainShineCol);
  // The field keeps the designer's value, not the material's power, which is 128 minus it: a
  // slider at 88 means power 40, and moving it up lowers the power. The net's and the stand's
  // spreads work the same way.
  BindFloatSlider(P1()->Get<MWinHorzScrollbar>(T1::MainShinePower), &r->MainShinePower, 0, 128, 0);
  for (auto [w, field] : {std::pair{T1::ImageHorzTile, &r->ImageTileH}, std::pair{T1::ImageVertTile, &r->ImageTileV}})
    if (MWinButton* tile = P1()->Get(w))
    {
      // The count must equal the number of names in kTilings. The field stores the row, so row 0
      // reads "One".
      tile->ListSetStrings(15, const_cast<const char**>(kTilings));
      tile->ListRegisterCharVariable(reinterpret_cast<char*>(field));
    }

  // Panel 2: the region's lines; the net.
  BindChoiceToken(P2()->Get(T2::LinesOn), 2, "off_on_block", &r->LinesOn);
  BindChoice(P2()->Get(T2::CenterLine), 4, kCentreLines, &r->LinesCentre);
  BindColour(P2()->Get<MWinColour>(T2::LinesColour), r->LinesCol);
  BindFloatSlider(P2()->Get<MWinHorzScrollbar>(T2::LinesThickness), &r->LinesThickness, 0.005f, 0.03f, 3);
  BindFloatSlider(P2()->Get<MWinHorzScrollbar>(T2::LinesTrans), &r->LinesTrans, 0, 1, 2);
  BindChoice(P2()->Get(T2::LinesInnerBlur), 3, kBlurs, &r->LinesInnerBlur);
  BindChoice(P2()->Get(T2::LinesSidesBlur), 3, kBlurs, &r->LinesSidesBlur);
  // From here on the fields belong to the design and not to a region, so they are the same
  // whichever part is being edited.
  BindColour(P2()->Get<MWinColour>(T2::NetTopColour), d.NetTopCol);
  BindColour(P2()->Get<MWinColour>(T2::NetNettingColour), d.NetNettingCol);
  BindColour(P2()->Get<MWinColour>(T2::NetPostsColour), d.NetPostsCol);
  BindChoice(P2()->Get(T2::NettingType), 5, kNettings, &d.NetNettingType);
  BindFloatSlider(P2()->Get<MWinHorzScrollbar>(T2::NetNettingTrans), &d.NetNettingTrans, 0, 1, 2);
  BindColour(P2()->Get<MWinColour>(T2::NetSpec), d.NetSpec);
  BindFloatSlider(P2()->Get<MWinHorzScrollbar>(T2::NetSpecSpread), &d.NetSpecPower, 0, 128, 0);

  // Panel 3: the stand.
  BindChoice(P3()->Get(T3::StandModel), 9, kStandModels, &d.StandModel);
  BindColour(P3()->Get<MWinColour>(T3::StandCol1), d.StandCol1);
  BindColour(P3()->Get<MWinColour>(T3::StandSpec1), d.StandSpec1);
  BindFloatSlider(P3()->Get<MWinHorzScrollbar>(T3::StandSpecSpread1), &d.StandSpec1Power, 0, 128, 0);
  BindColour(P3()->Get<MWinColour>(T3::StandCol2), d.StandCol2);
  BindColour(P3()->Get<MWinColour>(T3::StandSpec2), d.StandSpec2);
  BindFloatSlider(P3()->Get<MWinHorzScrollbar>(T3::StandSpecSpread2), &d.StandSpec2Power, 0, 128, 0);
  BindChoice(P3()->Get(T3::StandTransType), 6, kBlends, &d.StandTransType);
  BindFloatSlider(P3()->Get<MWinHorzScrollbar>(T3::StandTrans), &d.StandTrans, 0, 1, 2);
  BindChoice(P3()->Get(T3::StandImage1Type), 3, kImageTypes, &d.StandImageType1);
  // The picture list and the file label are filled whatever the image type is, so both are ready
  // when the type changes; UpdatePanels shows the one that applies.
  DesignFillPictureList(P3()->Get(T3::StandImage1Texture), false, d.StandImageTexture1);
  SetFileLabel(P3()->Get(T3::StandImage1File), d.StandImageFile1);
  BindChoice(P3()->Get(T3::StandImage2Type), 3, kImageTypes, &d.StandImageType2);
  DesignFillPictureList(P3()->Get(T3::StandImage2Texture), false, d.StandImageTexture2);
  SetFileLabel(P3()->Get(T3::StandImage2File), d.StandImageFile2);
  // Comes last, since it reads the aspect limited above and hides rows by the values of the fields
  // just bound.
  UpdatePanels();
}

// The design view's camera for the part edited.
void ApplyPart()
{
  // When TablesCameraDistances has no distances for the part, the camera keeps its setting. The
  // binding is renewed in either case, because Region follows g_editPart.
  float nearDistance = 0, farDistance = 0;
  // The design view turns round the table at a height and a radius.
  if (TablesCameraDistances(g_editPart, &nearDistance, &farDistance))
    SceneBehind().SetTurningCamera(kTablesCamera, nearDistance, farDistance);
  Bind(false);
}

// The picture browser has finished.
void BrowseFinished(bool chosen, const char* path, const char* folder, void*)
{
  // The set and options are fetched anew, as this runs some time after Browse opened the browser.
  _TableSet* set = CurrentSet();
  PlayerOptions* o = DesignGetOptions(0);
  if (!set || !o)
    return;
  if (!chosen)
  {
    // A cancelled choice drops all requests, so a later result cannot fill the field this one was
    // meant for.
    std::fill(std::begin(g_pendingBrowse), std::end(g_pendingBrowse), false);
    return;
  }
  // Remembered with the player's options, so that the next Browse opens in the same folder.
  snprintf(o->TablesOptions.BrowseFolder, sizeof o->TablesOptions.BrowseFolder, "%s", folder);
  set->Changed = 1;
  _TableRegion* r = Region(set);
  _TableDesign& d = set->Design;
  struct Target
  {
    char* field;
    MWinButton* label;
    bool logo, stand;
  };
  // The rows are in the order of g_pendingBrowse and of the target numbers passed to Browse: 0
  // region picture, 1 region logo, 2 and 3 the stand's images. The three places have to change
  // together.
  const Target targets[4] = {
    {r->ImageFile, P1() ? P1()->Get(T1::ImageFile) : nullptr, false, false},
    {r->LogoFile, P2() ? P2()->Get(T2::LogoFile) : nullptr, true, false},
    {d.StandImageFile1, P3() ? P3()->Get(T3::StandImage1File) : nullptr, false, true},
    {d.StandImageFile2, P3() ? P3()->Get(T3::StandImage2File) : nullptr, false, true},
  };
  for (int i = 0; i < 4; ++i)
  {
    if (!g_pendingBrowse[i])
      continue;
    // The size is given by name because field is a plain pointer here, and sizeof would give the
    // pointer's size. A field added to the table must therefore hold at least DESIGN_PATH_SIZE
    // characters.
    snprintf(targets[i].field, DESIGN_PATH_SIZE, "%s", path);
    SetFileLabel(targets[i].label, targets[i].field);
    g_pendingBrowse[i] = false;
    // The stand's pictures are textures of the stand itself and not part of the painted table
    // texture, so reloading the stand is enough.
    if (targets[i].stand)
      ReloadStand(set);
    else
    {
      // Goes before Repaint, so the painting cannot pick up the image file kept for this part's
      // earlier picture or logo.
      TablesDeletePartImageFile(RegionPart(), targets[i].logo);
      Repaint(set);
    }
  }
}

void Browse(TablesCollectionController* s, int target, const char* title)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return;
  // Set before Open, so BrowseFinished can tell which field to fill, and taken back if Open fails;
  // a flag left behind would make the next result go into this field as well.
  g_pendingBrowse[target] = true;
  TablesInitBrowseFolder();
  if (!g_browser.Open(s->GetMWin(), title, o->TablesOptions.BrowseFolder, &BrowseFinished, nullptr))
    g_pendingBrowse[target] = false;
}

void TablesBack()
{
  g_browser.Close();
  TablesCollectionController* s = Screen();
  if (_TableSet* set = CurrentSet())
  {
    // The name is taken from the edit before Changed is tested, so that what is saved includes it.
    TakeSetName(s ? s->Get(T0::Name) : nullptr, set);
    if (set->Changed)
      TablesSaveSet(DesignGetOptions(0)->TablesOptions.CurrentSet);
    SetRoomSettingFromChoice();
  }
  UpdateSceneForScreen();
  if (MenuScreens* manager = Manager(s))
    manager->GoBack();
}

// Answers both yes/no questions. The user pointer tells them apart: the address of g_clipboard
// means paste, null means revert. Any result but OK changes nothing.
void PopupAnswer(MWin*, char result, void* user)
{
  if (result != MWIN_POPUP_RESULT_OK)
    return;
  _TableSet* set = CurrentSet();
  PlayerOptions* o = DesignGetOptions(0);
  if (!set || !o)
    return;
  if (user == &g_clipboard)  // paste
  {
    if (!g_clipboardFull)
      return;
    // Replaces the design alone: the set's own name and its active setting lie outside Design and
    // stay as they were.
    set->Design = g_clipboard;
  }
  else  // revert
    TablesResetSet(o->TablesOptions.CurrentSet, false);
  LoadAll();
  // Refills the list as well, and brings the controls in line with fields that changed without a
  // press on them.
  Bind(true);
}
}  // namespace

// ================================================================================================
// 3. Starting, rendering, Back
// ================================================================================================

void TablesCollectionController::StartingCB(void*)
{
  _TableSet* set = CurrentSet();
  PlayerOptions* o = DesignGetOptions(0);
  // The frame and its Back button are set up before the test for a set, so the screen can be left
  // even when there is no player or set to show.
  if (CommonCC* common = SetupFrame(this, Text("Tables", "Tables")))
    common->AddBackButton(nullptr, CommonCC::PlainCallback(TablesBack));
  if (!set || !o)
    return;
  // The panels' controls go into this screen's window (once per visit: a screen change clears them).
  if (P1() && !P1()->Get(T1::MainColFrame))
    Tables1CollectionControllerAddMainWinWindowButtonsToWindowNormal(GetWindowP());
  if (P2() && !P2()->Get(T2::LogoFrame))
    Tables2CollectionControllerAddMainWinWindowButtonsToWindowNormal(GetWindowP());
  if (P3() && !P3()->Get(T3::StandFrame))
    Tables3CollectionControllerAddMainWinWindowButtonsToWindowNormal(GetWindowP());
  // Done before Bind, which fills the picture lists. TablesEnsureSceneTexture frees the lists just
  // when it built them itself, so these stay until TablesDesignScreenExit.
  TablesSetupDesignTexturesIfNeeded();
  for (T0 w : {T0::ModelText, T0::Model})
    if (MWinButton* b = Get(w))
      b->Disable();
  // Bound once per visit and not in Bind, because g_editPart belongs to the screen and not to a
  // set. It also keeps its value between visits, so the screen reopens at the part last edited.
  BindChoice(Get(T0::SettingsFor), 4, kParts, &g_editPart);
  if (MWinButton* room = Get(T0::Room))
  {
    std::vector<const char*> names;
    for (int i = 0; i < Design().NumRooms(); ++i)
      names.push_back(Design().RoomName(i));
    // With no rooms at all, the list gets one placeholder row instead of none.
    if (names.empty())
      names.push_back("---");
    room->ListSetStrings(int(names.size()), names.data());
    room->ListRegisterCharVariable(reinterpret_cast<char*>(&o->Settings.Room));
  }
  UpdateSceneForScreen();
  SceneBehind().SetupRoomLights();
  BindChoiceToken(Get(T0::RandomTable), 2, "no_yes_block", &o->TablesOptions.RandomTable);
  // Must be worked out before the control is bound to it: a RoomChoice of 0 shows as yes, any
  // other value as no.
  g_randomRoom = EngUInt8(o->Settings.RoomChoice == 0 ? 1 : 0);
  BindChoiceToken(Get(T0::RandomRoom), 2, "no_yes_block", &g_randomRoom);
  // This call fills the Table list; ApplyPart then sets the camera for the part and binds once
  // more without the list.
  Bind(true);
  ApplyPart();
  if (g_firstOpening)
  {
    LoadAll();
    g_firstOpening = false;
  }
  if (MWinButton* show = Get(T0::RoomShow))
    show->CheckboxRegisterCharVariable(reinterpret_cast<char*>(&g_showRoom), 0);
}

// The browser advances from here, so a choice made in it reaches BrowseFinished while this screen
// is ticking.
void TablesCollectionController::TickCB() { g_browser.Tick(); }

void TablesCollectionController::RenderCB(int pass)
{
  if (pass == 0)
    DrawSceneInFrame<T0>(this);
}

void TablesDesignScreenExit()
{
  // Saves just when this screen is the current one, since TablesBack has already saved on the
  // ordinary way out. The texture lists are freed in both cases.
  MenuScreens* manager = Manager(Screen());
  if (manager && manager->GetCurrentScreen() == SCREEN_TBLS)
    if (_TableSet* set = CurrentSet(); set && set->Changed)
      TablesSaveSet(DesignGetOptions(0)->TablesOptions.CurrentSet);
  TablesFreeDesignTextures();
}

// ================================================================================================
// 4. Buttons
// ================================================================================================

char TablesCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  // Returns 1 for a press dealt with here and hands the rest to the frame. The bound controls have
  // already stored their new values by this point, so the branches read the fields and bring the
  // panels and the scene up to date.
  _TableSet* set = CurrentSet();
  PlayerOptions* o = DesignGetOptions(0);
  if (!button)
    return 0;
  // Without a set there is nothing to edit, but the frame's own buttons must still work.
  if (!set || !o)
    return PassToFrame(this, button, info);
  // A widget that is not in the window comes back as null and matches nothing, so the comparisons
  // below need no tests of their own.
  auto is = [button](MWinButton* b) { return b && b == button; };
  MWin* mwin = GetMWin();
  _TableRegion* r = Region(set);

  // The screen's own rows.
  if (is(Get(T0::Table)))
  {
    if (RowChosen(info))
    {
      // The old set is saved while CurrentSet still names it: going from set 3 to set 7, set 3 is
      // written first and then 7 becomes current. In the other order its edits would miss their
      // file.
      if (set->Changed)
        TablesSaveSet(o->TablesOptions.CurrentSet);
      o->TablesOptions.CurrentSet = EngInt8(button->ListGetPos());
      // From here set and r still point to the previous set, so the work is left to functions that
      // look up the current one themselves.
      LoadAll();
      Bind(false);
    }
    return 1;
  }
  if (is(Get(T0::Active)) || is(Get(T0::BlendType)))
  {
    UpdatePanels();
    set->Changed = 1;
    return 1;
  }
  if (is(Get(T0::ActiveInfo)))
  {
    if (mwin)
      mwin->PopupMessageNoTitle(
        "Tables that are not active are not selected for play when the \"Random Table Select\" feature is used.");
    return 1;
  }
  if (is(Get(T0::Name)))
  {
    // The list shows the new name at once; the edit keeps its text and cursor.
    snprintf(set->Name, sizeof set->Name, "%s", button->TextEditGetTextOrEmpty());
    set->Changed = 1;
    FillSetList(o);
    return 1;
  }
  if (is(Get(T0::SettingsFor)))
  {
    // The part is a matter of view and not of the design, so Changed is left alone; the same holds
    // for the aspect below.
    ApplyPart();
    return 1;
  }
  if (is(Get(T0::Adjust)))
  {
    UpdatePanels();
    return 1;
  }
  if (is(Get(T0::Model)))
  {
    set->Changed = 1;
    SceneBehind().ReloadTable(TableReload::Table);  // (the loader keeps a texture that is up to date)
    return 1;
  }
  if (is(Get(T0::Room)))
  {
    if (RowChosen(info))
    {
      SetRoomSettingFromChoice();
      UpdateSceneForScreen();
      SceneBehind().SetupRoomLights();
      // Comes after the scene has been updated for the new room, so that the checkbox's state is
      // applied to it.
      ShowRoomModel();
    }
    return 1;
  }
  if (is(Get(T0::RandomTable)))
    return 1;
  if (is(Get(T0::RandomRoom)))
  {
    SetRoomSettingFromChoice();
    return 1;
  }
  if (is(Get(T0::RoomShow)))
  {
    ShowRoomModel();
    return 1;
  }
  if (is(Get(T0::Revert)))
  {
    if (mwin)
      mwin->PopupYesNo(nullptr, "Are you sure you want to revert to the default settings for this table ?", &PopupAnswer,
                       nullptr);
    return 1;
  }
  if (is(Get(T0::Copy)))
  {
    g_clipboard = set->Design;
    g_clipboardFull = true;
    // Makes the Paste button appear at once.
    UpdatePanels();
    return 1;
  }
  if (is(Get(T0::Paste)))
  {
    if (g_clipboardFull && mwin)
      mwin->PopupYesNo(nullptr,
                       "Are you sure you want paste the table design ?\n\nThe entire table settings for this table "
                       "will be overwritten.",
                       &PopupAnswer, &g_clipboard);
    return 1;
  }
  if (is(Get(T0::CopyInfo)))
  {
    if (mwin)
      mwin->PopupMessage("Copying and Pasting Tables",
                         "To copy one table to another, select the table you wish to copy and press \"Copy Table\", "
                         "then select another table and press \"Paste Table\".");
    return 1;
  }

  // Panel 1.
  Tables1CollectionController* p1 = P1();
  Tables2CollectionController* p2 = P2();
  Tables3CollectionController* p3 = P3();
  if (!p1 || !p2 || !p3)
    return PassToFrame(this, button, info);
  // Colour, gradient, picture and logo controls are handled by the kit, which stores the value and
  // reports how much has to be renewed. RepaintAndShow also refreshes the panels, as rows may have
  // to appear or vanish. Controls it does not know go on to the branches below.
  switch (SurfacePressed(RegionControls(), r, button, info, RegionPart()))
  {
  case SurfaceChange::NotASurfaceControl: break;
  case SurfaceChange::Nothing: return 1;
  case SurfaceChange::Repaint: Repaint(set); return 1;
  case SurfaceChange::RepaintAndShow:
    Repaint(set);
    UpdatePanels();
    return 1;
  }
  for (MWinButton* b : {p1->Get(T1::MainShineCol), p1->Get(T1::MainShinePower), p2->Get(T2::LinesColour),
                        p2->Get(T2::LinesThickness), p2->Get(T2::LinesTrans)})
    if (is(b))
    {
      // Painting the texture and reloading the table on every step of a drag would be heavy work,
      // so it waits until the control has come to rest. The press counts as handled meanwhile.
      if (!StillMoving(info))
        Repaint(set);
      return 1;
    }
  if (is(p1->Get(T1::ImageHorzTile)) || is(p1->Get(T1::ImageVertTile)))
  {
    if (RowChosen(info))
      Repaint(set);
    return 1;
  }
  for (MWinButton* b : {p2->Get(T2::CenterLine), p2->Get(T2::LinesInnerBlur), p2->Get(T2::LinesSidesBlur)})
    if (is(b))
    {
      // These are choices and not sliders, so there is no movement to wait for.
      Repaint(set);
      return 1;
    }
  if (is(p1->Get(T1::ImageBrowse)))
  {
    // The number is the position in g_pendingBrowse and in the targets of BrowseFinished.
    Browse(this, 0, "Choose an image");
    return 1;
  }
  if (is(p2->Get(T2::LogoBrowse)))
  {
    Browse(this, 1, "Choose an image for the logo");
    return 1;
  }
  if (is(p3->Get(T3::StandImage1Browse)) || is(p3->Get(T3::StandImage2Browse)))
  {
    Browse(this, is(p3->Get(T3::StandImage1Browse)) ? 2 : 3, "Choose an image for the stand");
    return 1;
  }
  if (is(p2->Get(T2::LinesOn)))
  {
    UpdatePanels();
    Repaint(set);
    return 1;
  }
  if (is(p2->Get(T2::LinesInnerBlurInfo)))
  {
    // The same limit as in UpdatePanels, which shows this button for the top alone.
    if (mwin && g_editPart == TABLE_PART_TOP)
      mwin->PopupMessage("Inner Blur",
                         "This blurs the inner parts of the table lines with the table surface.\n\nIt helps reduce the "
                         "jagged edges that can appear on the lines.");
    return 1;
  }
  if (is(p2->Get(T2::LinesSidesBlurInfo)))
  {
    if (mwin)
      mwin->PopupMessage("Blur to Sides", "This blurs the outer parts of the table lines with the top part of the table sides.");
    return 1;
  }
  for (MWinButton* b : {p2->Get(T2::NetTopColour), p2->Get(T2::NetNettingColour), p2->Get(T2::NetPostsColour),
                        p2->Get(T2::NettingType), p2->Get(T2::NetNettingTrans), p2->Get(T2::NetSpec),
                        p2->Get(T2::NetSpecSpread)})
    if (is(b))
    {
      // As with the table's sliders, the net is reloaded once the control rests, so a drag causes
      // one reload.
      if (!StillMoving(info))
        ReloadNet(set);
      return 1;
    }
  if (is(p3->Get(T3::StandModel)))
  {
    ReloadStand(set);
    return 1;
  }
  for (MWinButton* b : {p3->Get(T3::StandCol1), p3->Get(T3::StandSpec1), p3->Get(T3::StandSpecSpread1),
                        p3->Get(T3::StandCol2), p3->Get(T3::StandSpec2), p3->Get(T3::StandSpecSpread2),
                        p3->Get(T3::StandTrans)})
    if (is(b))
    {
      if (!StillMoving(info))
        ApplyStandColours(set);
      return 1;
    }
  if (is(p3->Get(T3::StandTransType)))
  {
    set->Changed = 1;
    return 1;
  }
  if (is(p3->Get(T3::StandImage1Type)) || is(p3->Get(T3::StandImage2Type)))
  {
    ReloadStand(set);
    // The new type decides whether the picture list or the file row is shown.
    UpdatePanels();
    return 1;
  }
  if (is(p3->Get(T3::StandImage1Texture)) || is(p3->Get(T3::StandImage2Texture)))
  {
    if (RowChosen(info))
    {
      const bool first = is(p3->Get(T3::StandImage1Texture));
      // The design keeps the picture's name and not its row. The name has to be in place before
      // ReloadStand, because the scene's record finds the texture file through it when the image
      // type is 2.
      TablesCopyDesignTextureName(false, button->ListGetPos(),
                                  first ? set->Design.StandImageTexture1 : set->Design.StandImageTexture2);
      ReloadStand(set);
    }
    return 1;
  }
  return PassToFrame(this, button, info);
}
