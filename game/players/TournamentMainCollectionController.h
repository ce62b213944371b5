// TournamentMainCollectionController.h - the layout "TournamentMain" (screen 'tMAN'): 82 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class TournamentMainW : int
{
  Box1, Box1Flag, Box2a, Box2aFlag, Box2b, Box2bFlag, Box3a, Box3aFlag, Box3b, Box3bFlag, Box3c, Box3cFlag, Box3d,
  Box3dFlag, Box4a, Box4aFlag, Box4b, Box4bFlag, Box4c, Box4cFlag, Box4d, Box4dFlag, Box4e, Box4eFlag, Box4f,
  Box4fFlag, Box4g, Box4gFlag, Box4h, Box4hFlag, Line12w, Line12x, Line12y, Line12z, Line2a3w, Line2a3x, Line2a3y,
  Line2a3z, Line2b3w, Line2b3x, Line2b3y, Line2b3z, Line3a4w, Line3a4x, Line3a4y, Line3a4z, Line3b4w, Line3b4x,
  Line3b4y, Line3b4z, Line3c4w, Line3c4x, Line3c4y, Line3c4z, Line3d4w, Line3d4x, Line3d4y, Line3d4z, LineDown1,
  LineDown2, LineDown3, LineDown4, LineDown5, LineDown6, LineDown7, LineDown8, ArrowBox, Up, Left, Right, DownLeft,
  DownRight, Text1, Text2, Text3, Text4, LineUpRight, LineUpLeft, LineUp, Text1Left, Text1Right, Status, Count,
};

class TournamentMainCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(TournamentMain, 82)
  ZORVIK_LAYOUT_SINGLETON(TournamentMain)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTournamentMainCollectionController(MWin* mwin, char keep);
void TournamentMainCollectionControllerRemoveVars();
