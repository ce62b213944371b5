// CameraCollectionController.h - the layout "Camera" (screen 'CAMS'): 51 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class CameraW : int
{
  WhichText, WhichList, KeyText, KeyList, Default, TypeText, TypeList, FvHorzPos, FvVertPos, FvDistance, FvHeight,
  FvSide, FvSideCenter, FvSkew, FvSkewCenter, BvHeight, BvDistance, BvCatchup, BvElevation, BvFollowOpp, SvBaseline,
  SvHeightTo, SvHeightFrom, SvLength, SvXDistance, SvYDistance, SvSmoothness, SvFollowOpp, SvSlide, RvHeight,
  RvRadius, RvSpeed, FBvBehindBall, FBvHeight, FBvDistance, FBvElevation, FBvStaySide, FBvFromXPos, FBvFromYPos,
  FBvFromZPos, FBvCatchup, RVvTime, RVvCatchup, Field, Aspect, TestBatSpeed, TvTop, TvBottom, TvLeft, TvRight,
  FastInfo, Count,
};

class CameraCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Camera, 51)
  ZORVIK_LAYOUT_SINGLETON(Camera)
  ZORVIK_LAYOUT_SLOTS
};

void CreateCameraCollectionController(MWin* mwin, char keep);
void CameraCollectionControllerRemoveVars();
