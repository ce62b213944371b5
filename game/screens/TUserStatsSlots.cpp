// TUserStatsSlots.cpp - the behaviour slots of the layout "TUserStats", empty until its screen's behaviour is
// written: then delete this file and define the four methods with the behaviour (LayoutFamily.h).
#include "TUserStatsCollectionController.h"

ZORVIK_LAYOUT_EMPTY_SLOTS(TUserStats)
