// DesignSurfaceKit.h - what the bat and table designers share: the list of the player's sets and the
// set's name, the 3-D view in the frame of the screen, and the controls of a designed surface (a bat's
// part, a table's top or sides): its colour, gradient, picture and logo, bound to the surface's fields
// and answering their presses the same way in both designers.
#pragma once

#include "OptionScreenKit.h"
#include "TablePainting.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace DesignSurfaceKit
{
using namespace OptionScreenKit;

inline const char* const kGradients[] = {"Off", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
inline const char* const kImageTypes[] = {"None", "File Image", "Texture"};
inline const char* const kLogoTypes[] = {"None", "File Image", "Preset"};
inline const char* const kTransParts[] = {"None", "Black", "White"};

// The set list: the names of the count sets, at the current one.
template <class Set>
void FillSetList(MWinButton* list, const Set* sets, int count, int current)
{
  if (!list)
    return;
  std::vector<const char*> names;
  for (int i = 0; i < count; ++i)
    names.push_back(sets[i].Name);
  list->ListSetStrings(count, names.data());
  list->ListSetPosNoCallback(current);
}

// The set's name edit, showing its name (no longer than a design name).
inline void BindSetName(MWinButton* edit, const char* name)
{
  if (!edit)
    return;
  edit->TextEditSetLength(DESIGN_NAME_SIZE - 1);
  edit->TextEditSetText(name);
}

// The name in the edit becomes the set's name; a new name marks the set changed.
template <class Set>
void TakeSetName(MWinButton* edit, Set* set)
{
  const char* text = edit ? edit->TextEditGetTextOrEmpty() : nullptr;
  if (!text || strcmp(text, set->Name) == 0)
    return;
  snprintf(set->Name, sizeof set->Name, "%s", text);
  set->Changed = 1;
}

// A file name label showing the last part of path.
inline void SetFileLabel(MWinButton* label, const char* path)
{
  if (label)
    label->SetText(FileNamePart(path));
}

// The 3-D scene drawn inside the frame of the screen's four edge widgets (TvLeft .. TvBottom).
template <class Id, class Controller>
void DrawSceneInFrame(Controller* screen)
{
  SceneBehind().DrawBehindButtons(screen->Get(Id::TvLeft), screen->Get(Id::TvTop), screen->Get(Id::TvRight),
                                  screen->Get(Id::TvBottom));
}

// The controls of a surface on the designer's panels (null where a designer has none).
struct SurfaceControls
{
  MWinColour* colour = nullptr;
  MWinHorzScrollbar* colourTrans = nullptr;
  MWinButton* gradient = nullptr;
  MWinColour* gradCol1 = nullptr;
  MWinColour* gradCol2 = nullptr;
  MWinHorzScrollbar* gradTrans = nullptr;
  MWinButton* imageType = nullptr;
  MWinButton* imageTexture = nullptr;
  MWinButton* imageFile = nullptr;  // the label of the picture file's name
  MWinHorzScrollbar* imageTrans = nullptr;
  MWinButton* imageTransPart = nullptr;
  MWinButton* logoType = nullptr;
  MWinButton* logoTexture = nullptr;
  MWinButton* logoFile = nullptr;
  MWinHorzScrollbar* logoX = nullptr;
  MWinHorzScrollbar* logoY = nullptr;
  MWinHorzScrollbar* logoW = nullptr;
  MWinHorzScrollbar* logoH = nullptr;
  MWinHorzScrollbar* logoTrans = nullptr;
  MWinButton* logoTransPart = nullptr;
  MWinButton* logoXCentre = nullptr;
  MWinButton* logoYCentre = nullptr;
};

// The controls bound to a surface's fields. The main colour and its strength are named apart (a bat's
// part and a table's region name them differently); the logo's top and height reach at most logoYMax
// and logoHMax of the surface.
template <class Surface>
void BindSurface(const SurfaceControls& c, Surface* s, float* colour, float* colourTrans, float logoYMax,
                 float logoHMax)
{
  BindColour(c.colour, colour);
  BindFloatSlider(c.colourTrans, colourTrans, 0, 1, 2);
  BindChoice(c.gradient, 11, kGradients, &s->GradType);
  BindColour(c.gradCol1, s->GradCol1);
  BindColour(c.gradCol2, s->GradCol2);
  BindFloatSlider(c.gradTrans, &s->GradStrength, 0, 1, 2);
  BindChoice(c.imageType, 3, kImageTypes, &s->ImageType);
  DesignFillPictureList(c.imageTexture, false, s->ImageTexture);
  SetFileLabel(c.imageFile, s->ImageFile);
  BindFloatSlider(c.imageTrans, &s->ImageTrans, 0.0001f, 1, 2);
  BindChoice(c.imageTransPart, 3, kTransParts, &s->ImageTransPart);
  BindChoice(c.logoType, 3, kLogoTypes, &s->LogoType);
  DesignFillPictureList(c.logoTexture, true, s->LogoTexture);
  SetFileLabel(c.logoFile, s->LogoFile);
  BindFloatSlider(c.logoX, &s->LogoDim[0], 0, 0.98f, 2);
  BindFloatSlider(c.logoY, &s->LogoDim[1], 0, logoYMax, 2);
  BindFloatSlider(c.logoW, &s->LogoDim[2], 0.02f, 1, 2);
  BindFloatSlider(c.logoH, &s->LogoDim[3], 0.02f, logoHMax, 2);
  BindFloatSlider(c.logoTrans, &s->LogoTrans, 0.0001f, 1, 2);
  BindChoice(c.logoTransPart, 3, kTransParts, &s->LogoTransPart);
}

// What the designer does after a press on one of a surface's controls.
enum class SurfaceChange
{
  NotASurfaceControl,
  Nothing,          // a slider or colour still moving, a list still browsed
  Repaint,          // the surface's picture painted again
  RepaintAndShow,   // and the controls shown again (their group depends on what was chosen)
};

// A press on a surface's control: the fields the press changes besides the bound ones (a ready-made
// picture's name, a centred logo), and the painted picture file of the surface's part (part) dropped
// where its picture or logo changed.
template <class Surface>
SurfaceChange SurfacePressed(const SurfaceControls& c, Surface* s, MWinButton* button,
                             const _MWinButtonCallbackInfo* info, CustomTexPart part)
{
  auto is = [button](const MWinButton* w) { return w && w == button; };
  for (const MWinButton* w : {static_cast<MWinButton*>(c.colour), static_cast<MWinButton*>(c.colourTrans),
                              static_cast<MWinButton*>(c.gradCol1), static_cast<MWinButton*>(c.gradCol2),
                              static_cast<MWinButton*>(c.gradTrans), static_cast<MWinButton*>(c.imageTrans),
                              static_cast<MWinButton*>(c.logoX), static_cast<MWinButton*>(c.logoY),
                              static_cast<MWinButton*>(c.logoW), static_cast<MWinButton*>(c.logoH),
                              static_cast<MWinButton*>(c.logoTrans)})
    if (is(w))
      return StillMoving(info) ? SurfaceChange::Nothing : SurfaceChange::Repaint;
  if (is(c.imageTransPart) || is(c.logoTransPart))
    return SurfaceChange::Repaint;
  if (is(c.gradient))
    return SurfaceChange::RepaintAndShow;
  if (is(c.imageType) || is(c.logoType))
  {
    TablesDeletePartImageFile(part, is(c.logoType));
    return SurfaceChange::RepaintAndShow;
  }
  if (is(c.imageTexture) || is(c.logoTexture))
  {
    if (!RowChosen(info))
      return SurfaceChange::Nothing;
    const bool logo = is(c.logoTexture);
    TablesCopyDesignTextureName(logo, button->ListGetPos(), logo ? s->LogoTexture : s->ImageTexture);
    TablesDeletePartImageFile(part, logo);
    return SurfaceChange::Repaint;
  }
  if (is(c.logoXCentre) || is(c.logoYCentre))
  {
    const bool across = is(c.logoXCentre);
    s->LogoDim[across ? 0 : 1] = 0.5f;
    if (MWinHorzScrollbar* slider = across ? c.logoX : c.logoY)
      slider->SetPosFloat(0.5f, 0);
    return SurfaceChange::Repaint;
  }
  return SurfaceChange::NotASurfaceControl;
}
}  // namespace DesignSurfaceKit
