// TablesScene.h - player 1's current table design as the 3-D scene uses it (the table designer's live
// view and the matches): colours, shine, blending, the net, the stand and the painted texture file.
#pragma once

#include "TableSet.h"
#include "Tables.h"

#include <string>

// The scene's record of a design (stand pictures: the chosen file or the ready-made picture's file).
void TablesSceneDesignFromSet(const _TableSet& set, TableSceneDesign* out);
// Player 1's current design (rebuilt at every call; the record lives until the next); null without one.
const TableSceneDesign* TablesCurrentSceneDesign();
// The painted texture of player 1's current design; empty while it is not painted.
std::string TablesCurrentSceneTexture();
// Paints the current design's texture when its built flag is clear, its file is missing or the texture
// quality changed since this program last painted one; false when it could not be painted.
bool TablesEnsureSceneTexture();
