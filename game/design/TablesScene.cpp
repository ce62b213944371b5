// TablesScene.cpp - player 1's current table design as the 3-D scene uses it (TablesScene.h).
#include "TablesScene.h"

#include "DesignServices.h"
#include "EngFile.h"
#include "TablePainting.h"
#include "TableSet.h"

#include <algorithm>

namespace
{
void Copy3(const float* from, float* to) { std::copy(from, from + 3, to); }

void StandPicture(EngUInt8 type, const char* texture, const char* file, char* kind, std::string* path)
{
  *kind = 0;
  path->clear();
  if (type == 1 && file[0])
    *path = file;
  else if (type == 2)
    *path = TablesGetDesignTextureFile(false, texture);
  if (!path->empty())
    *kind = 1;
}
}  // namespace

void TablesSceneDesignFromSet(const _TableSet& set, TableSceneDesign* out)
{
  const _TableDesign& d = set.Design;
  TableSceneDesign s;
  s.tableBlending = char(d.BlendType);
  Copy3(d.Top.MainShineCol, s.tableSpecular[0]);
  Copy3(d.Sides.MainShineCol, s.tableSpecular[1]);
  s.tablePower[0] = d.Top.MainShinePower;
  s.tablePower[1] = d.Sides.MainShinePower;
  // The net mesh's materials: posts, top band, netting.
  Copy3(d.NetPostsCol, s.netColours[0]);
  Copy3(d.NetTopCol, s.netColours[1]);
  Copy3(d.NetNettingCol, s.netColours[2]);
  s.netTransparency = d.NetNettingTrans;
  Copy3(d.NetSpec, s.netSpecular);
  s.netPower = d.NetSpecPower;
  s.netDetail = char(std::min<int>(d.NetNettingType, 4));
  s.standNumber = static_cast<signed char>(std::min<int>(d.StandModel, 8));
  s.standBlending = char(d.StandTransType);
  s.standTransparency = d.StandTrans;
  Copy3(d.StandCol1, s.standColour[0]);
  Copy3(d.StandCol2, s.standColour[1]);
  Copy3(d.StandSpec1, s.standSpecular[0]);
  Copy3(d.StandSpec2, s.standSpecular[1]);
  s.standPower[0] = d.StandSpec1Power;
  s.standPower[1] = d.StandSpec2Power;
  StandPicture(d.StandImageType1, d.StandImageTexture1, d.StandImageFile1, &s.standTextureKind[0], &s.standTextureFile[0]);
  StandPicture(d.StandImageType2, d.StandImageTexture2, d.StandImageFile2, &s.standTextureKind[1], &s.standTextureFile[1]);
  *out = s;
}

const TableSceneDesign* TablesCurrentSceneDesign()
{
  static TableSceneDesign design;
  _TableSet* set = nullptr;
  if (!DesignGetOptions(0) || !TablesGetCurrentSet(&set))
    return nullptr;
  TablesSceneDesignFromSet(*set, &design);
  return &design;
}

std::string TablesCurrentSceneTexture()
{
  // Painted tables are the player's: before a player is loaded the scene shows the plain one.
  _TableSet* set = nullptr;
  if (!DesignGetOptions(0) || !Design().GetPlayerFileName()[0] || !TablesGetCurrentSet(&set))
    return {};
  const char* file = TablesGetTgaFilename();
  return file && file[0] && EngFileExists(file, 0) ? file : std::string();
}

bool TablesEnsureSceneTexture()
{
  _TableSet* set = nullptr;
  if (!Design().GetPlayerFileName()[0] || !TablesGetCurrentSet(&set))
    return false;  // no player yet: the scene shows the generated table
  const std::string file = TablesGetTgaFilename();
  if (file.empty())
    return false;
  // The texture is taken as it is when it was painted at the level chosen now (kept with the set, so
  // across starts: the level is a start-up setting and changes only between them).
  const bool blocks = Design().BlocksModeWithoutInterface();
  const bool built = blocks ? set->TextureBuiltBlocks : set->TextureBuilt;
  const int paintedLevel = (blocks ? set->TextureLevelBlocks : set->TextureLevel) - 1;
  if (built && paintedLevel == Design().TableTexturesQuality() && EngFileExists(file.c_str(), 0))
    return true;
  const bool builtLists = TablesSetupDesignTexturesIfNeeded();
  const bool ok = TableCreateTableTexture();
  if (builtLists)
    TablesFreeDesignTextures();
  return ok;
}
