// OptionsSlots.cpp - the behaviour slots of the layout "Options", empty until its screen's behaviour is
// written: then delete this file and define the four methods with the behaviour (LayoutFamily.h).
#include "OptionsCollectionController.h"

ZORVIK_LAYOUT_EMPTY_SLOTS(Options)
