// TablesScene.h - player 1's current table design as the 3-D scene uses it (the table designer's live
// view and the matches): colours, shine, blending, the net, the stand and the painted texture file.
#pragma once

#include "TableSet.h"

#include <string>

// What the scene uses of a table design (colours 0..1, powers as the designer keeps them: the
// material power is 128 minus the value).
struct TableSceneDesign
{
  char tableBlending = 0;  // 0..5, TablesSetBlending
  float tableSpecular[2][3] = {{0.3f, 0.3f, 0.3f}, {0.2f, 0.2f, 0.2f}};
  float tablePower[2] = {88, 108};
  float netColours[3][3] = {{0.15f, 0.15f, 0.17f}, {0.95f, 0.95f, 0.95f}, {1, 1, 1}};
  float netTransparency = 0.85f;  // of the mesh (material 2)
  float netSpecular[3] = {0.3f, 0.3f, 0.3f};
  float netPower = 100;
  char netDetail = 2;  // 0..4: the mesh texture Data/Main/3200.tga .. 3204.tga
  signed char standNumber = 4;  // 0 none, 1..8
  char standBlending = 0;
  float standTransparency = 1;
  float standColour[2][3] = {{0.15f, 0.25f, 0.55f}, {0.35f, 0.12f, 0.1f}};
  float standSpecular[2][3] = {{0.3f, 0.3f, 0.3f}, {0.1f, 0.1f, 0.1f}};
  float standPower[2] = {100, 118};
  char standTextureKind[2] = {0, 0};       // 1 own file, 2 library texture
  int standLibraryTexture[2] = {0, 0};     // Data/Main/<number>.dat
  std::string standTextureFile[2];
};

// The scene's record of a design (stand pictures: the chosen file or the ready-made picture's file).
void TablesSceneDesignFromSet(const _TableSet& set, TableSceneDesign* out);
// Player 1's current design (rebuilt at every call; the record lives until the next); null without one.
const TableSceneDesign* TablesCurrentSceneDesign();
// The painted texture of player 1's current design; empty while it is not painted.
std::string TablesCurrentSceneTexture();
// Paints the current design's texture when its built flag is clear, its file is missing or it was painted
// at another table-texture level than the one chosen now (in this start or an earlier one); false when it
// could not be painted.
bool TablesEnsureSceneTexture();
