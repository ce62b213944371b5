// Tables1CollectionController.h - the layout "Tables1" (panel of 'TBLS'): 36 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class Tables1W : int
{
  MainColFrame, ColourInfo, MainColText, MainCol, MainShineColText, MainShineCol, MainShinePowerText, MainShinePower,
  MainShineNoteText, MainTransText, MainTrans, GradientFrame, GradText, Gradient, GradCol1Text, GradCol1,
  GradCol2Text, GradCol2, GradTransText, GradTrans, ImageFrame, ImageTypeText, ImageType, ImageTextureText,
  ImageTexture, ImageFileText, ImageFile, ImageBrowse, ImageHorzTileText, ImageHorzTile, ImageVertTileText,
  ImageVertTile, ImageTransText, ImageTrans, ImageTransPartText, ImageTransPart, Count,
};

class Tables1CollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Tables1, 36)
  ZORVIK_LAYOUT_SINGLETON(Tables1)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTables1CollectionController(MWin* mwin, char keep);
void Tables1CollectionControllerRemoveVars();
char Tables1CollectionControllerAddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
