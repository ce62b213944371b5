// BatsScreen.h - what the game asks of the bat designer 'BATS' (its behaviour is the layout's slots,
// BatsScreen.cpp).
#pragma once

// At program end: player 1's current set is saved when changed, while the designer is the current screen.
void BatsScreenExit();
