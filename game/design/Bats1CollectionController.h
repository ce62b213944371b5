// Bats1CollectionController.h - the layout "Bats1" (panel of 'BATS'): 42 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class Bats1W : int
{
  MainFrame, ModelText, Model, SurfaceText, Surface, SurfaceInfo, RotationText, Rotation, ModelColText, ModelCol,
  ModelShineColText, ModelShineCol, ModelShinePowerText, ModelShinePower, ModelShineNoteText, MainColFrame,
  MainColText, MainCol, MainTransText, MainTrans, GradientFrame, GradText, Gradient, GradCol1Text, GradCol1,
  GradCol2Text, GradCol2, GradTransText, GradTrans, ImageFrame, ImageTypeText, ImageType, ImageTextureText,
  ImageTexture, ImageFileText, ImageFileName, ImageBrowse, ImageTransText, ImageTrans, ImageTransPartText,
  ImageTransPart, CopyPart, Count,
};

class Bats1CollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Bats1, 42)
  ZORVIK_LAYOUT_SINGLETON(Bats1)
  ZORVIK_LAYOUT_SLOTS
};

void CreateBats1CollectionController(MWin* mwin, char keep);
void Bats1CollectionControllerRemoveVars();
char Bats1CollectionControllerAddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
