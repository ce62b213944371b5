// ReplaySlots.cpp - the behaviour slots of the layout "Replay", empty until its screen's behaviour is
// written: then delete this file and define the four methods with the behaviour (LayoutFamily.h).
#include "ReplayCollectionController.h"

ZORVIK_LAYOUT_EMPTY_SLOTS(Replay)
