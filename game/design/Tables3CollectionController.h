// Tables3CollectionController.h - the layout "Tables3" (panel of 'TBLS'): 34 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class Tables3W : int
{
  StandFrame, StandModelText, StandModel, StandCol1Text, StandCol1, StandSpec1Text, StandSpec1, StandSpecSpread1Text,
  StandSpecSpread1, StandCol2Text, StandCol2, StandSpec2Text, StandSpec2, StandSpecSpread2Text, StandSpecSpread2,
  StandTransTypeText, StandTransType, StandTransText, StandTrans, StandImageFrame, StandImage1TypeText,
  StandImage1Type, StandImage1TextureText, StandImage1Texture, StandImage1FileText, StandImage1File,
  StandImage1Browse, StandImage2TypeText, StandImage2Type, StandImage2TextureText, StandImage2Texture,
  StandImage2FileText, StandImage2File, StandImage2Browse, Count,
};

class Tables3CollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Tables3, 34)
  ZORVIK_LAYOUT_SINGLETON(Tables3)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTables3CollectionController(MWin* mwin, char keep);
void Tables3CollectionControllerRemoveVars();
char Tables3CollectionControllerAddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
