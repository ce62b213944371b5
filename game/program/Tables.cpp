// Tables.cpp - table, net and stand of the current design (see Tables.h).
#include "Tables.h"

#include "BallCollisions.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngRandom.h"
#include "EngTextureGL.h"
#include "EngXfile.h"
#include "Meshes.h"
#include "Models.h"
#include "PlayerOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// The second of the scene's conversions (only the winding reversed).
_XfileConvert TableConvert()
{
  _XfileConvert c{};
  c.turnOver = 1;
  return c;
}

// An empty name counts as no file without asking the engine, so callers can pass optional names
// straight in.
bool FileExists(const std::string& name) { return !name.empty() && EngFileExists(name.c_str(), 0); }

// Keeps the table texture's name alive after the material callback returns, since the string it is
// copied from is a local there. The next table material overwrites it, so the pointer must be used
// or copied before then.
char g_nameBuffer[1024];
}  // namespace

const TableSceneDesign* TablesDefaultDesign()
{
  // Built on the first call and shared by every caller afterwards, so the pointer stays valid and
  // nobody has to free it.
  static const TableSceneDesign design;
  return &design;
}

bool TablesHasStand(const TableSceneDesign* design) { return design && design->standNumber > 0; }

// Called back while the table and stand models load, with the host passed as user1. Stored names
// are compared without regard to case. The table's own material gets the current texture, or the
// default when the host has none, and both stand pictures lead to one data file.
const char* TablesXfileMaterialOverwrite(EngXfile*, int, const char*, const char* storedName, void* user1, void*,
                                         void*)
{
  SceneHost* host = static_cast<SceneHost*>(user1);
  if (!host || !host->CurrentTableDesign())
    return "XXX";
  if (!storedName || !storedName[0])
  {
    DebugError(ENG_FN, "No file name");
    return nullptr;
  }
  if (strcasecmp(storedName, "TableNewTex.bmp") == 0)
  {
    const std::string texture = host->CurrentTableTexture();
    snprintf(g_nameBuffer, sizeof(g_nameBuffer), "%s", texture.empty() ? TABLES_DEFAULT_TEXTURE : texture.c_str());
    return g_nameBuffer;
  }
  if (strcasecmp(storedName, "Stand1.bmp") == 0 || strcasecmp(storedName, "Stand2.bmp") == 0)
    return "Data/Main/3100.dat";
  return "XXXX";
}

// Values 1 to 5 choose a row of the factor table, so 3 reads kFactors[2], source alpha with source
// colour. Any other value goes to EnableBlendingType(0) instead. Without a current device nothing
// happens.
void TablesSetBlending(int blending)
{
  EngDevice* device = EngDeviceGetCurrent();
  if (!device)
    return;
  static const struct
  {
    // Addresses are kept rather than values: the table is static, so copied values would stay as
    // they were at the first call, while pointers read the engine's factors afresh each time.
    int* source;
    int* destination;
  } kFactors[] = {
    {&EngBlendSrcAlpha, &EngBlendInvSrcAlpha},     // 1
    {&EngBlendOne, &EngBlendInvSrcAlpha},          // 2
    {&EngBlendSrcAlpha, &EngBlendSrcColour},       // 3
    {&EngBlendSrcAlpha, &EngBlendOne},             // 4
    {&EngBlendInvDestColour, &EngBlendInvSrcAlpha} // 5
  };
  if (blending >= 1 && blending <= 5)
    device->SetBlendingFactors(*kFactors[blending - 1].source, *kFactors[blending - 1].destination);
  else
    device->EnableBlendingType(0);
}

// The old mesh is destroyed before the new one loads, so a failed load leaves the slot without its
// former model. A missing texture file is only logged and the load still goes ahead.
bool TablesLoadTableModel(SceneHost* host, char force)
{
  (void)force;  // a painted texture is kept; it is painted again only when it is out of date
  const TableSceneDesign* design = host->CurrentTableDesign();
  if (!design)
    return false;
  // The blocks table is used only in that game state and with the interface off. This choice sets
  // both the slot and the model file, which have to match.
  const bool blocks = !host->InterfaceOn() && host->Match().gameState == GAME_STATE_BLOCKS;
  const int slot = blocks ? MODEL_SLOT_BLOCKS_TABLE : MODEL_SLOT_TABLE;
  EngXfile* mesh = host->Model(slot);
  if (!mesh)
    return false;
  // Must come before the texture name is read here and before the load below, whose material
  // callback asks the host for the same name.
  host->PrepareTableTexture();
  const std::string texture = host->CurrentTableTexture();
  if (!texture.empty() && !FileExists(texture))
    DebugError(ENG_FN, "Table texture missing: %s", texture.c_str());
  const _XfileConvert convert = TableConvert();
  mesh->Destroy();
  if (!mesh->LoadFromFile(nullptr, blocks ? "Data/Main/1501.dat" : "Data/Main/1500.dat", 0.01f, 0.01f, 0.01f,
                          &convert, 1, 2, &TablesXfileMaterialOverwrite, host, nullptr, nullptr))
    return false;
  // The painted picture is only drawn from now on: a packed copy stands in for its pixels once it is on
  // the GPU (2 MiB at the default texture level, mostly flat colours that pack to little).
  for (unsigned m = 0; m < mesh->GetNumMaterials(); ++m)
  {
    EngTexture* texture = nullptr;
    if (mesh->GetPartMaterialTexture(int(m), &texture) && texture->GetBackEnd() &&
        texture->GetBackEnd()->HasImageInMemory())
      texture->GetBackEnd()->KeepPackedCopyOnly();
  }
  mesh->SetAllMaterialsColour(1, 1, 1);
  // Material 2 takes the first specular set and materials 0 and 1 the second. The stored power
  // counts backwards: 28 is passed on as 100, so a larger stored value gives a smaller one here.
  mesh->SetMaterialSpecularColour(2, design->tableSpecular[0][0], design->tableSpecular[0][1],
                                  design->tableSpecular[0][2], 128 - design->tablePower[0]);
  for (int m : {0, 1})
    mesh->SetMaterialSpecularColour(m, design->tableSpecular[1][0], design->tableSpecular[1][1],
                                    design->tableSpecular[1][2], 128 - design->tablePower[1]);
  return true;
}

bool TablesLoadNetModel(SceneHost* host)
{
  const TableSceneDesign* design = host->CurrentTableDesign();
  EngXfile* mesh = host->Model(MODEL_SLOT_NET);
  if (!design || !mesh)
    return false;
  const _XfileConvert convert = TableConvert();
  // The height in the model's y direction is scaled by a quarter of the length's factor, while z
  // follows the net height alone.
  const float sx = NET_HALF_LENGTH * 0.01f, sy = NET_HALF_LENGTH * 0.01f * 0.25f, sz = NET_HEIGHT * 0.01f;
  mesh->Destroy();
  // The net's mesh texture follows the design's detail, through the scene's own texture names.
  Meshes* meshes = host->SceneMeshes();
  // This callback expects the scene's Meshes as its user pointer, not the host as the table and
  // stand do. Without a Meshes object no callback is given.
  if (!mesh->LoadFromFile(nullptr, "Data/Main/1588.dat", sx, sy, sz, &convert, 1, 2,
                          meshes ? &Meshes::XfileMaterialOverwriteCB : nullptr, meshes, nullptr, nullptr))
    return false;
  for (int m = 0; m < 3; ++m)
    mesh->SetMaterialColour(m, design->netColours[m][0], design->netColours[m][1], design->netColours[m][2]);
  mesh->SetMaterialTransparency(2, design->netTransparency);
  mesh->SetAllMaterialsSpecularColour(design->netSpecular[0], design->netSpecular[1], design->netSpecular[2],
                                      128 - design->netPower);
  return true;
}

bool TablesLoadStandModel(SceneHost* host)
{
  const TableSceneDesign* design = host->CurrentTableDesign();
  EngXfile* mesh = host->Model(MODEL_SLOT_STAND);
  if (!design || !mesh)
    return false;
  Models* models = host->SceneModels();
  if (!TablesHasStand(design))
  {
    // A design without a stand is a success: the previous stand is dropped and its slot hidden, so
    // it does not linger from the last design.
    mesh->Destroy();
    if (models)
      models->Hide(MODEL_SLOT_STAND);
    return true;
  }
  int stand = design->standNumber;
  // Numbers above 8 fall back to stand 1 for this load only; the design keeps its own number.
  if (stand < 1 || stand > 8)
  {
    DebugError(ENG_FN, "Invalid stand number %d", stand);
    stand = 1;
  }
  char file[32];
  // Stands 1 to 8 map to the files 1540.dat to 1547.dat.
  snprintf(file, sizeof(file), "Data/Main/%d.dat", 1539 + stand);
  const _XfileConvert convert = TableConvert();
  mesh->Destroy();
  if (!mesh->LoadFromFile(nullptr, file, 0.01f, 0.01f, 0.01f, &convert, 1, 0, &TablesXfileMaterialOverwrite, host,
                          nullptr, nullptr))
    return false;
  // Has to follow the load, because it returns at once while the mesh is not loaded. It also sets
  // the colours.
  TablesSetStandTextures(host);
  if (models)
    models->Show(MODEL_SLOT_STAND);
  return true;
}

void TablesSetStandTextures(SceneHost* host)
{
  const TableSceneDesign* design = host->CurrentTableDesign();
  EngXfile* mesh = host->Model(MODEL_SLOT_STAND);
  if (!design || !mesh || !mesh->IsLoaded())
    return;
  for (int part = 0; part < 2; ++part)
  {
    std::string file;
    char library[32];
    snprintf(library, sizeof(library), "Data/Main/%d.dat", design->standLibraryTexture[part]);
    // Kind 2 takes the numbered library picture and kind 1 the design's own file. Any other kind,
    // or a file that does not exist, leaves the name empty and passes null for that part.
    if (design->standTextureKind[part] == 2 && FileExists(library))
      file = library;
    else if (design->standTextureKind[part] == 1 && FileExists(design->standTextureFile[part]))
      file = design->standTextureFile[part];
    mesh->SetMaterialTextureFromFile(part, file.empty() ? nullptr : file.c_str(), 0, 0, 0);
  }
  TablesSetStandColours(host);
}

void TablesSetStandColours(SceneHost* host)
{
  const TableSceneDesign* design = host->CurrentTableDesign();
  EngXfile* mesh = host->Model(MODEL_SLOT_STAND);
  if (!design || !mesh || !mesh->IsLoaded())
    return;
  if (design->standBlending)
    mesh->SetAllMaterialsTransparency(design->standTransparency);
  for (int part = 0; part < 2; ++part)
  {
    const float* c = design->standColour[part];
    const float* s = design->standSpecular[part];
    // The design's colours are dimmed before use: a full 1.0 becomes 0.5 here, and 0.3 for the
    // specular colour below.
    mesh->SetMaterialColour(part, c[0] * 0.5f, c[1] * 0.5f, c[2] * 0.5f);
    mesh->SetMaterialSpecularColour(part, s[0] * 0.3f, s[1] * 0.3f, s[2] * 0.3f, 128 - design->standPower[part]);
  }
}

bool TablesLoadAll(SceneHost* host, char force)
{
  if (!TablesLoadTableModel(host, force))
    return false;
  // Only the table decides the result; a stand or net that fails to load does not stop the other
  // or change the answer.
  TablesLoadStandModel(host);
  TablesLoadNetModel(host);
  return true;
}

int TablesPickRandomTableIndex(bool active[TABLES_NUM_SETS], int* current, bool keepCurrent, bool randomTables)
{
  // Returns before any check or repair, so active and current stay untouched. With randomTables
  // set, keepCurrent has no effect.
  if (keepCurrent && !randomTables)
    return *current;
  // Repaired first, because the index is used on active below.
  if (*current < 0 || *current >= TABLES_NUM_SETS)
  {
    DebugError(ENG_FN, "Bad table set %d", *current);
    *current = 0;
  }
  int count = 0;
  for (int i = 0; i < TABLES_NUM_SETS; ++i)
    count += active[i] ? 1 : 0;
  if (count == 0)
  {
    // With no set active the current one is switched on, so the search below finds it. The caller
    // sees this change in its array.
    active[*current] = true;
    count = 1;
  }
  // The rank counts active sets only. With sets 0 and 2 active and rank 1, set 0 lowers the rank
  // to 0, set 1 is skipped without counting, and set 2 is returned. A single active set draws no
  // random number.
  int rank = count <= 1 ? 0 : EngMiscRand() % count;
  for (int i = 0; i < TABLES_NUM_SETS; ++i)
    if (active[i] && rank-- == 0)
      return i;
  DebugError(ENG_FN, "Should never get here");
  return 0;
}

int TablesPickRandomTable(bool keepCurrent)
{
  PlayerOptions* options = DesignGetOptions(0);
  if (!options)
    return 0;
  _TablesOptions& t = options->TablesOptions;
  bool active[TABLES_NUM_SETS];
  for (int i = 0; i < TABLES_NUM_SETS; ++i)
    active[i] = t.Sets[i].Active != 0;
  int current = t.CurrentSet;
  const int pick = TablesPickRandomTableIndex(active, &current, keepCurrent, t.RandomTable != 0);
  // Stores the current set as repaired, not the pick; the pick is only returned. The active flags
  // are written back too, since one may have been switched on.
  t.CurrentSet = static_cast<EngInt8>(current);
  for (int i = 0; i < TABLES_NUM_SETS; ++i)
    t.Sets[i].Active = active[i] ? 1 : 0;
  return pick;
}

namespace
{
std::string SetFilename(const char* folder, const char* player, int index, const char* tail)
{
  // The player's name becomes part of a path, so it is checked before the name is built. A refusal
  // gives an empty string.
  if (!folder || !player || !EngFileIsNameSafe(player) || index < 0 || index >= TABLES_NUM_SETS)
  {
    DebugError("TablesFilename", "Unusable player name or set for a table file");
    return {};
  }
  char name[1024];
  // Sets count from 0 in the code and from 1 in file names: index 4 gives "_Table_05".
  snprintf(name, sizeof(name), "%s/%s_Table_%02d%s", folder, player, index + 1, tail);
  return name;
}
}  // namespace

std::string TablesTgaFilename(const char* folder, const char* player, int index, bool blocks)
{
  return SetFilename(folder, player, index, blocks ? "_s.tga" : "_n.tga");
}

std::string TablesTttFilename(const char* folder, const char* player, int index)
{
  return SetFilename(folder, player, index, ".ttt");
}
