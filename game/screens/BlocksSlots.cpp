// BlocksSlots.cpp - the behaviour slots of the layout "Blocks", empty until its screen's behaviour is
// written: then delete this file and define the four methods with the behaviour (LayoutFamily.h).
#include "BlocksCollectionController.h"

ZORVIK_LAYOUT_EMPTY_SLOTS(Blocks)
