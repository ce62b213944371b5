// Bats2CollectionController.h - the layout "Bats2" (panel of 'BATS'): 22 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class Bats2W : int
{
  LogoFrame, LogoTypeText, LogoType, LogoTextureText, LogoTexture, LogoFileText, LogoFileName, LogoBrowse, LogoXText,
  LogoX, LogoXCen, LogoYText, LogoY, LogoYCen, LogoWText, LogoW, LogoHText, LogoH, LogoTransText, LogoTrans,
  LogoTransPartText, LogoTransPart, Count,
};

class Bats2CollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Bats2, 22)
  ZORVIK_LAYOUT_SINGLETON(Bats2)
  ZORVIK_LAYOUT_SLOTS
};

void CreateBats2CollectionController(MWin* mwin, char keep);
void Bats2CollectionControllerRemoveVars();
char Bats2CollectionControllerAddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
