// TournamentUserMatchSlots.cpp - the behaviour slots of the layout "TournamentUserMatch", empty until its screen's behaviour is
// written: then delete this file and define the four methods with the behaviour (LayoutFamily.h).
#include "TournamentUserMatchCollectionController.h"

ZORVIK_LAYOUT_EMPTY_SLOTS(TournamentUserMatch)
