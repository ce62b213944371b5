// TournamentNewSlots.cpp - the behaviour slots of the layout "TournamentNew", empty until its screen's behaviour is
// written: then delete this file and define the four methods with the behaviour (LayoutFamily.h).
#include "TournamentNewCollectionController.h"

ZORVIK_LAYOUT_EMPTY_SLOTS(TournamentNew)
