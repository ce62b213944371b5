// Tables2CollectionController.h - the layout "Tables2" (panel of 'TBLS'): 53 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class Tables2W : int
{
  LogoFrame, LogoTypeText, LogoType, LogoTextureText, LogoTexture, LogoFileText, LogoFile, LogoBrowse, LogoXText,
  LogoX, LogoXCen, LogoYText, LogoY, LogoWText, LogoW, LogoHText, LogoH, LogoTransText, LogoTrans, LogoTransPartText,
  LogoTransPart, LinesFrame, LinesOnText, LinesOn, CenterLineText, CenterLine, LinesColourText, LinesColour,
  LinesThicknessText, LinesThickness, LinesTransText, LinesTrans, LinesInnerBlurText, LinesInnerBlur,
  LinesInnerBlurInfo, LinesSideBlurText, LinesSidesBlur, LinesSidesBlurInfo, NetFrame, NetColTopText, NetTopColour,
  NetColNettingText, NetNettingColour, NetPostsColText, NetPostsColour, NetNettingTypeText, NettingType,
  NetNettingTransText, NetNettingTrans, NetSpecText, NetSpec, NetSpecSpreadText, NetSpecSpread, Count,
};

class Tables2CollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Tables2, 53)
  ZORVIK_LAYOUT_SINGLETON(Tables2)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTables2CollectionController(MWin* mwin, char keep);
void Tables2CollectionControllerRemoveVars();
char Tables2CollectionControllerAddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
