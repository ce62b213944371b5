// TablesScreen.h - what the game asks of the table designer 'TBLS' (its behaviour is the layout's slots,
// TablesScreen.cpp).
#pragma once

// At program end: the set being edited is saved when changed (while the designer is the current screen),
// then the ready-made picture lists are freed.
void TablesDesignScreenExit();
