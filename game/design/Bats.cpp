// Bats.cpp - the players' loaded bats (see Bats.h).
//
// Contents
//   1. Construction, persons' designs, loaded design
//   2. Sets, designs and file names
//   3. Player 1's twenty bat sets
//   4. Loaded-bat type
//   5. The 3-D model
//   6. Choices
#include "Bats.h"

#include "DesignServices.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "EngXfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// 359 degrees: the largest angle a design may turn its bat.
constexpr float MAX_BAT_ROTATION = 6.265732f;
const char* const g_gameModelFiles[BATS_NUM_MODELS] = {"Data/Main/1561.dat", "Data/Main/1563.dat",
                                                       "Data/Main/1565.dat", "Data/Main/1567.dat"};
// The files in use now, starting as the game's own. SetModelFile replaces single entries, and
// g_gameModelFiles keeps the originals to go back to.
const char* g_modelFiles[BATS_NUM_MODELS] = {g_gameModelFiles[0], g_gameModelFiles[1], g_gameModelFiles[2],
                                             g_gameModelFiles[3]};
// Shared result buffer of GetUserBatFileName. Each call overwrites it, so a caller that needs the
// name for longer must copy it.
char g_userBatFileName[DESIGN_PATH_SIZE];

bool ValidPlayer(int player) { return player == 0 || player == 1; }
}  // namespace

const char* GetTexOutPath(char create) { return PrefFolderGetSubFolder("TexOut", create); }

// Both players' files carry the same player file name and differ only in the final 0 or 1.
std::string BatsUserBatTextureFile(int player)
{
  return std::string(GetTexOutPath(1)) + "/" + Design().GetPlayerFileName() + "_LoadedUserBat" +
         std::to_string(player & 1) + ".tga";
}

// =====================================================================================================
// 1. Construction, persons' designs, loaded design
// =====================================================================================================
Bats::Bats(Game* owner) : game(owner) {}

void Bats::SetupPeopleBats()
{
  for (int person = 0; person < BATS_NUM_PEOPLE; ++person)
  {
    _BatDesignMain& d = people[person];
    // Clearing the whole record also zeroes its padding, which matters because designs are later
    // compared byte by byte with memcmp.
    memset(&d, 0, sizeof d);
    int model = 0, degrees = 0, colour[3] = {255, 255, 255};
    char texture[DESIGN_PATH_SIZE];
    // The texture name is not kept here. UpdateLoadedBatFromCompBat asks for it again when a
    // person's bat is chosen.
    Design().GetPersonBat(person, &model, &degrees, colour, texture, int(sizeof texture));
    d.ModelNum = EngUInt8(model);
    // Degrees are limited to 0..359 and turned into radians: 90 becomes about 1.5708.
    d.Rotation = float(std::clamp(degrees, 0, 359)) * 0.017453292f;
    d.SurfaceType = 0;
    d.ModelCol[0] = d.ModelCol[1] = d.ModelCol[2] = 1.0f;
    d.ModelShine[0] = d.ModelShine[1] = d.ModelShine[2] = 0.75f;
    d.ModelShine[3] = 100.0f;
    for (int i = 0; i < 3; ++i)
      d.LightCol[i] = float(colour[i]) / 255.0f;
  }
  peopleReady = true;
}

// Returns a pointer into the people array, or null for a person out of range. It does not fill the
// array itself; SetupPeopleBats does that.
const _BatDesignMain* Bats::GetPersonDesign(int person) const
{
  return person >= 0 && person < BATS_NUM_PEOPLE ? &people[person] : nullptr;
}

// These getters read the copy that LoadBatModel stored after its last successful load, not the set
// being edited. The mask keeps the index at 0 or 1 for any number.
int Bats::GetLoadedBatModelNum(int player) const { return loaded[player & 1].ModelNum; }
float Bats::GetLoadedBatAngle(int player) const { return loaded[player & 1].Rotation; }
int Bats::GetLoadedBatSurfaceType(int player) const { return loaded[player & 1].SurfaceType; }
// Changes only the loaded copy: the design in the set keeps its angle, and no limit is applied
// here.
void Bats::SetLoadedBatAngle(int player, float angle) { loaded[player & 1].Rotation = angle; }

// Each output pointer may be null when the caller does not need that channel.
void Bats::GetLoadedBatLightColour(int player, float* red, float* green, float* blue) const
{
  float c[3];  // the design record is packed: copy its colour out
  memcpy(c, loaded[player & 1].LightCol, sizeof c);
  if (red)
    *red = c[0];
  if (green)
    *green = c[1];
  if (blue)
    *blue = c[2];
}

// =====================================================================================================
// 2. Sets, designs and file names
// =====================================================================================================
bool Bats::GetCurrentSet(int player, _BatSet** set)
{
  // On success the caller gets a pointer to the live set in the player's options, so writing
  // through it changes the player's data. On failure *set is left untouched.
  PlayerOptions* o = ValidPlayer(player) ? DesignGetOptions(player) : nullptr;
  if (!o || !set)
    return false;
  _BatsOptions& b = o->BatsOptions;
  // CurrentSet is a signed byte from stored options. A bad value is put back to 0 in the options
  // themselves, so later readers see a valid index.
  if (b.CurrentSet < 0 || b.CurrentSet >= BAT_NUM_SETS)
  {
    DebugError(ENG_FN, "Invalid bat type %d (max: %d", b.CurrentSet, BAT_NUM_SETS);
    b.CurrentSet = 0;
  }
  *set = &b.Sets[b.CurrentSet];
  return true;
}

bool Bats::GetCurrentSetDesign(int player, _BatDesignMain** design)
{
  _BatSet* set = nullptr;
  if (!design || !GetCurrentSet(player, &set))
    return false;
  *design = &set->Design;
  return true;
}

// Picks the design that belongs to the player's loaded type. The result points to the stored
// record, not to a copy, so the corrections LoadBatModel makes to the model number and angle reach
// the source.
bool Bats::GetCurrentBatDesign(int player, bool allowReplay, _BatDesignMain** design)
{
  if (!ValidPlayer(player) || !design)
    return false;
  switch (loadedType[player])
  {
  case LLBT_NONE:
    DebugError(ENG_FN, "No loaded bat setup for bat %d", player);
    return false;
  case LLBT_USER:
    return GetCurrentSetDesign(player, design);
  case LLBT_COMPUTER:
  {
    const int person = Design().GetPersonOfPlayer(player);
    if (person < 0 || person >= BATS_NUM_PEOPLE)
      return false;
    // The persons' designs are made on first use (a zeroed design would paint the bat black).
    if (!peopleReady)
      SetupPeopleBats();
    *design = &people[person];
    return true;
  }
  case LLBT_REPLAY:
    // SetupReplayBatsFromCurrentGame passes false, since a replay design must not be recorded as
    // if it came from the game being played.
    if (!allowReplay)
    {
      DebugError(ENG_FN, "Current bat loaded setup is a replay bat [%d]", player);
      return false;
    }
    *design = &replay[player];
    return true;
  case LLBT_NETWORK:
    *design = &network;
    return true;
  }
  DebugError(ENG_FN, "Unexpected LLBT for bat %d : %d", player, int(loadedType[player]));
  return false;
}

const char* Bats::GetUserBatFileName(int index)
{
  // Emptied first, so without a player name the result is an empty string, which BatsSaveSet and
  // SetupUserBatSet test for.
  g_userBatFileName[0] = 0;
  const char* name = Design().GetPlayerFileName();
  // File numbers start at 1: index 0 gives "_Bat_01.ttb" and index 19 gives "_Bat_20.ttb".
  if (name[0])
    snprintf(g_userBatFileName, sizeof g_userBatFileName, "%s/%s_Bat_%02d.ttb", PrefFolderGetSubFolder("Bats", 1),
             name, index + 1);
  return g_userBatFileName;
}

// The names follow player 1's name as it is now, so they are made when asked for.
const char* Bats::GetUserBatTextureFileName(int player)
{
  const int p = player & 1;
  // Each player has a buffer of his own, so both names can be held at once. The next call for the
  // same player rewrites his.
  EngSafeStrcpy(userTexture[p], BatsUserBatTextureFile(p).c_str(), sizeof userTexture[p]);
  return userTexture[p];
}

const char* Bats::GetNetworkBatTextureFileName()
{
  snprintf(networkTexture, sizeof networkTexture, "%s/%s_LoadedMpOppBat.tga", GetTexOutPath(1),
           Design().GetPlayerFileName());
  return networkTexture;
}

const char* Bats::GetBatTextureFileName(int player)
{
  // The opponent's picture is not painted from local sets, so the name is returned without
  // touching player 1's loaded type.
  if (player == 1 && Design().UseNetworkOpponentBat())
    return GetNetworkBatTextureFileName();
  // Asking for the name also repaints the texture if it is out of date and switches the player's
  // loaded type to that of a user bat.
  UpdateLoadedBatFromUserBat(player, false);
  return GetUserBatTextureFileName(player);
}

void Bats::SetReplayTextureFileName(int player, const char* file)
{
  // Null is stored as an empty name.
  EngSafeStrcpy(replayTexture[player & 1], file ? file : "", DESIGN_PATH_SIZE);
}

void Bats::SetReplayDesign(int player, const _BatDesignMain* design)
{
  // Null leaves the earlier design in place.
  if (design)
    replay[player & 1] = *design;
}

// There is a single network design, and GetCurrentBatDesign returns it for whichever player has
// the network type.
void Bats::SetNetworkDesign(const _BatDesignMain* design)
{
  if (design)
    network = *design;
}

// =====================================================================================================
// 3. Player 1's twenty bat sets
// =====================================================================================================
bool Bats::SetupUserBatSet(int index, bool preferUserFile)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o || index < 0 || index >= BAT_NUM_SETS)
    return false;
  _BatSet& set = o->BatsOptions.Sets[index];
  // Copied into a string because the returned buffer is shared and would change with the next
  // request for a name.
  const std::string userFile = GetUserBatFileName(index);
  // The player's own file comes first when it is wanted and exists. Nothing is renamed or deleted
  // on this path.
  if (preferUserFile && !userFile.empty() && EngFileExists(userFile.c_str(), 0))
  {
    EngSafeStrcpy(set.FileName, userFile.c_str(), sizeof set.FileName);
    return BatsLoadSet(index);
  }
  // Index 4 looks for "Default_Bat_05.ttb". Slots with no default of their own start from the
  // common new-bat file and are marked inactive before loading.
  snprintf(set.FileName, sizeof set.FileName, "Data/Design/Bats/Default_Bat_%02d.ttb", index + 1);
  if (!EngFileExists(set.FileName, 0))
  {
    EngSafeStrcpy(set.FileName, "Data/Design/Bats/New_Bat.ttb", sizeof set.FileName);
    set.Active = 0;
  }
  const bool ok = BatsLoadSet(index);
  // Set after loading so that a name read from the default file does not remain.
  snprintf(set.Name, sizeof set.Name, "User Bat %d", index + 1);
  // Going back to the default also removes the player's own file. Otherwise the next setup that
  // prefers user files would bring the old design back.
  if (!userFile.empty())
    EngFileDeleteIfExists(userFile.c_str(), 0);
  // Cleared here too because BatsReadSetFile clears it only when the read succeeds.
  set.Changed = 0;
  return ok;
}

void Bats::SetupUserBatSets()
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return;
  for (int i = 0; i < BAT_NUM_SETS; ++i)
  {
    _BatSet& set = o->BatsOptions.Sets[i];
    // Keys absent from a file keep their old values, so the set is zeroed to stop anything from
    // the previous contents showing through.
    memset(&set, 0, sizeof set);
    EngSafeStrcpy(set.FileName, GetUserBatFileName(i), sizeof set.FileName);
    // Given before loading, so an Active value in the set's file can still replace it.
    set.Active = i == 0 ? 1 : 0;
    set.Design.SurfaceType = 0;
    SetupUserBatSet(i, true);
    // The numbered name is applied again because a set loaded from the player's own file returns
    // without having its name reset.
    snprintf(set.Name, sizeof set.Name, "User Bat %d", i + 1);
  }
  o->BatsOptions.RandomBat = 1;
  o->BatsOptions.CurrentSet = 0;
}

// =====================================================================================================
// 4. Loaded-bat type
// =====================================================================================================
// The second player of a two-player match has no bat sets of his own until he has a profile: his block
// is a copy made before the first player's sets existed, so every part is black. He plays the blue
// default design (the first player's is the red one), so the two players' colours differ.
bool Bats::EnsureSecondPlayerBat()
{
  PlayerOptions* o = DesignGetOptions(1);
  if (!o)
    return false;
  _BatsOptions& b = o->BatsOptions;
  const int index = b.CurrentSet >= 0 && b.CurrentSet < BAT_NUM_SETS ? b.CurrentSet : 0;
  _BatSet& set = b.Sets[index];
  // A filled FileName marks the set as already prepared, so this can be called before every update
  // at little cost.
  if (set.FileName[0])
    return true;
  char file[DESIGN_PATH_SIZE];
  snprintf(file, sizeof file, "Data/Design/Bats/Default_Bat_%02d.ttb", 3);
  if (!EngFileExists(file, 0))
    EngSafeStrcpy(file, "Data/Design/Bats/New_Bat.ttb", sizeof file);
  // Reads straight into this set, because BatsLoadSet works only on the first player's options.
  if (!BatsReadSetFile(&set, file))
    return false;
  // Stored only after a successful read. After a failure the name stays empty and the next call
  // tries again.
  EngSafeStrcpy(set.FileName, file, sizeof set.FileName);
  set.Active = 1;
  b.CurrentSet = index;
  return true;
}

bool Bats::UpdateLoadedBatFromUserBat(int player, bool force)
{
  if (!ValidPlayer(player))
    return false;
  // Starts from "none" so that each early return leaves the player without a loaded bat rather
  // than with an outdated type.
  loadedType[player] = LLBT_NONE;
  // Must come before GetCurrentSet, since it may fill the set and correct CurrentSet.
  if (player == 1)
    EnsureSecondPlayerBat();
  _BatSet* set = nullptr;
  if (!GetCurrentSet(player, &set))
    return false;
  PlayerOptions* o = DesignGetOptions(player);
  const int index = o->BatsOptions.CurrentSet;
  // The painted file is reused when the same set index was built last and the file still exists.
  // Only the index is compared, so after editing the same set the caller has to pass force to get
  // a new picture.
  if (!force && index == Design().GetLastBuiltBatTexture(player) &&
      EngFileExists(GetUserBatTextureFileName(player), 0))
  {
    loadedType[player] = LLBT_USER;
    return true;
  }
  // Building the lists out here keeps them alive through the painting, whose own request then
  // finds them ready.
  const bool builtLists = TablesSetupDesignTexturesIfNeeded();
  const bool ok = BatCreateBatTextureFromUserBatSet(player);
  if (builtLists)
    TablesFreeDesignTextures();
  if (!ok)
    return false;
  loadedType[player] = LLBT_USER;
  // Recorded only after the texture was written, so a failed build is tried again next time.
  Design().SetLastBuiltBatTexture(player, index);
  return true;
}

bool Bats::UpdateLoadedBatFromCompBat(int player)
{
  if (!ValidPlayer(player))
    return false;
  loadedType[player] = LLBT_NONE;
  const int person = Design().GetPersonOfPlayer(player);
  int model, degrees, colour[3];
  // Only the texture name is kept, for MaterialTexture. The model, angle and colour are dropped
  // because GetCurrentBatDesign takes the design from the people array.
  if (!Design().GetPersonBat(person, &model, &degrees, colour, computerTexture[player], DESIGN_PATH_SIZE))
  {
    DebugError(ENG_FN, "Could not get bat filename for bat %d (per:%d)", player, person);
    return false;
  }
  loadedType[player] = LLBT_COMPUTER;
  return true;
}

// =====================================================================================================
// 5. The 3-D model
// =====================================================================================================
const char* Bats::GetModelFile(int modelNum)
{
  // A number out of range falls back to model 0.
  return modelNum >= 0 && modelNum < BATS_NUM_MODELS ? g_modelFiles[modelNum] : g_modelFiles[0];
}

// The pointer is stored, not the text, so the string must live as long as it is in use. Null
// restores the game's own file for that model.
void Bats::SetModelFile(int modelNum, const char* file)
{
  if (modelNum >= 0 && modelNum < BATS_NUM_MODELS)
    g_modelFiles[modelNum] = file ? file : g_gameModelFiles[modelNum];
}

// Names the picture for the bat's surface according to the loaded type. The player must be 0 or 1,
// as the number is used as an index without a mask.
const char* Bats::MaterialTexture(int player)
{
  switch (loadedType[player])
  {
  case LLBT_USER:
    return GetUserBatTextureFileName(player);
  case LLBT_COMPUTER:
    return computerTexture[player];
  case LLBT_REPLAY:
    return replayTexture[player];
  case LLBT_NETWORK:
  {
    const char* name = GetNetworkBatTextureFileName();
    // The opponent's picture may still be on its way. Null is then returned, the same answer the
    // material callback gives for materials it does not replace.
    if (name[0] && !EngFileExists(name, 0))
    {
      DebugInfoFn(ENG_FN, "MP bat does not exist yet.");
      return nullptr;
    }
    return name;
  }
  case LLBT_NONE:
    DebugError(ENG_FN, "No loaded bat setup for bat %d", player);
    return "LLBT_NOT_LOADED";
  }
  DebugError(ENG_FN, "Unexpected type for bat %d : %d", player, int(loadedType[player]));
  return "UNEXPECTED LLBT";
}

// Called by the mesh loader with a material's file name. LoadBatModel passes the Bats object as
// user1, and loadingBat tells whose bat is being read.
const char* Bats::XfileMaterialOverwrite(EngXfile* mesh, int material, const char* path, const char* name,
                                         void* user1, void* user2, void* user3)
{
  if (!name || !name[0])
  {
    DebugError(ENG_FN, "No file name");
    return nullptr;
  }
  Bats* bats = static_cast<Bats*>(user1);
  // Only the material with exactly this name gets the player's picture; for others null is
  // returned.
  if (!bats || strcmp(name, "BatSurface.bmp") != 0)
    return nullptr;
  return bats->MaterialTexture(bats->loadingBat);
}

bool Bats::LoadBatModel(int player, _BatDesignMain* design)
{
  EngXfile* mesh = ValidPlayer(player) ? Design().GetBatMesh(player) : nullptr;
  // The old model goes before the checks, so after any failure with a valid player the mesh is
  // empty and does not show the previous bat.
  if (mesh)
    mesh->Destroy();
  if (!design || !ValidPlayer(player))
  {
    DebugError(ENG_FN, "Invalid parameters (%d)", player);
    return false;
  }
  if (loadedType[player] == LLBT_NONE)
  {
    DebugError(ENG_FN, "Cur loaded bat %d not setup", player);
    return false;
  }
  // A bad model number is corrected in the caller's design and loading goes on with model 0.
  if (design->ModelNum >= BATS_NUM_MODELS)
  {
    DebugError(ENG_FN, "Invalid model number %d", design->ModelNum);
    design->ModelNum = 0;
  }
  if (!mesh)
  {
    DebugError(ENG_FN, "No mesh for bat %d", player);
    return false;
  }
  // Must be set before LoadFromFile, because the material callback reads it during the load.
  loadingBat = player;
  ++modelLoads;
  if (!mesh->LoadFromFile(nullptr, GetModelFile(design->ModelNum), 0.01f, 0.01f, 0.01f, nullptr, 0, 0,
                          XfileMaterialOverwrite, this, nullptr, nullptr))
    return false;
  mesh->SetAllMaterialsColour(design->ModelCol[0], design->ModelCol[1], design->ModelCol[2]);
  mesh->SetAllMaterialsTransparency(1.0f);
  // The shine power is turned round: the 100 given to the persons' bats is passed on as 28.
  mesh->SetAllMaterialsSpecularColour(design->ModelShine[0], design->ModelShine[1], design->ModelShine[2],
                                      128.0f - design->ModelShine[3]);
  // Every comparison with NaN is false, so the negated test catches it together with negative
  // angles.
  if (!(design->Rotation >= 0.0f))  // negative or not a number
    design->Rotation = 0.0f;
  else if (design->Rotation > MAX_BAT_ROTATION)
    design->Rotation = MAX_BAT_ROTATION;
  // Copied only after the mesh has loaded and the angle is within its limits, so the getters
  // report what is really shown.
  loaded[player] = *design;
  Design().BatLoaded(player, design);
  return true;
}

bool Bats::LoadBatModelFromCurrentlyLoadedBat(int player, bool force)
{
  _BatDesignMain* design = nullptr;
  if (!ValidPlayer(player) || !GetCurrentBatDesign(player, true, &design))
    return false;
  const _LLBT type = loadedType[player];
  const int person = type == LLBT_COMPUTER ? Design().GetPersonOfPlayer(player) : -1;
  EngXfile* mesh = Design().GetBatMesh(player);
  // The load is skipped when the mesh is present and the design bytes, type and, for a computer
  // bat, person are unchanged. Replay and network bats are always loaded again, since their
  // pictures can change while the design stays equal.
  if (!force && mesh && mesh->IsLoaded() && type != LLBT_REPLAY && type != LLBT_NETWORK &&
      memcmp(design, &lastLoaded[player], sizeof(_BatDesignMain)) == 0 && type == lastLoadedType[player] &&
      (type != LLBT_COMPUTER || person == lastLoadedPerson[player]))
    return true;
  // Another person means another picture, so computerTexture has to be refreshed before the load
  // asks for it.
  if (type == LLBT_COMPUTER && person != lastLoadedPerson[player] && !UpdateLoadedBatFromCompBat(player))
    return false;
  // Until the opponent's bat has arrived the load is refused, and the present mesh is left as it
  // is.
  if (player == 1 && type == LLBT_NETWORK && !Design().NetworkOpponentBatArrived())
    return false;
  if (!LoadBatModel(player, design))
  {
    DebugError(ENG_FN, "Could not load bat %d", player);
    return false;
  }
  // Remembered after loading because LoadBatModel may have corrected the design. A copy taken
  // earlier would differ at the next comparison and force a needless reload.
  lastLoaded[player] = *design;
  lastLoadedType[player] = type;
  // This is -1 for bats that are not a computer's, so a later change to a computer player fetches
  // the texture name again.
  lastLoadedPerson[player] = person;
  return true;
}

// =====================================================================================================
// 6. Choices
// =====================================================================================================
int Bats::PickRandomBat(int player, bool onlyWhenRandom)
{
  PlayerOptions* o = ValidPlayer(player) ? DesignGetOptions(player) : nullptr;
  if (!o)
    return 0;
  _BatsOptions& b = o->BatsOptions;
  // With random choice switched off, the current index is returned as stored.
  if (onlyWhenRandom && !b.RandomBat)
    return b.CurrentSet;
  if (b.CurrentSet < 0 || b.CurrentSet >= BAT_NUM_SETS)
  {
    DebugError(ENG_FN, "Bad bat set %d", b.CurrentSet);
    b.CurrentSet = 0;
  }
  int active = 0;
  for (const _BatSet& set : b.Sets)
    active += set.Active ? 1 : 0;
  // With no active set there would be nothing to pick from, so the current one is made active, and
  // stays so in the options.
  if (active == 0)
  {
    b.Sets[b.CurrentSet].Active = 1;
    active = 1;
  }
  // With sets 2, 5 and 9 active and a random number of 7, pick is 7 % 3 = 1. The loop passes set
  // 2, lowering pick to 0, and returns 5. Inactive sets do not lower it. CurrentSet itself is not
  // changed by the choice.
  int pick = active <= 1 ? 0 : Design().Random() % active;
  for (int i = 0; i < BAT_NUM_SETS; ++i)
    if (b.Sets[i].Active && pick-- == 0)
      return i;
  DebugError(ENG_FN, "Should never get here");
  return b.CurrentSet;
}

bool Bats::SetupReplayBatsFromCurrentGame()
{
  // While a replay is viewed its bats must already be in place, so this only checks them and
  // overwrites nothing.
  if (Design().ViewingReplay())
  {
    if (loadedType[0] != LLBT_REPLAY || loadedType[1] != LLBT_REPLAY)
    {
      DebugError(ENG_FN, "Replay bats not setup for viewing");
      return false;
    }
    return true;
  }
  for (int player = 0; player < 2; ++player)
  {
    const char* texture = nullptr;
    if (loadedType[player] == LLBT_USER)
      texture = GetUserBatTextureFileName(player);
    else if (loadedType[player] == LLBT_COMPUTER)
      texture = computerTexture[player];
    else if (loadedType[player] == LLBT_NETWORK && player == 1)
      texture = GetNetworkBatTextureFileName();
    // Still null for a player with no loaded bat or with a replay bat, and for a network bat on
    // player 0.
    if (!texture)
    {
      DebugError(ENG_FN, "Cannot get current bat");
      return false;
    }
    // Names and designs are copied by value, so later edits to a set do not alter what the replay
    // holds. Player 0 is stored before player 1 is checked, so a failure can leave only the first
    // one updated.
    EngSafeStrcpy(replayTexture[player], texture, DESIGN_PATH_SIZE);
    _BatDesignMain* design = nullptr;
    if (!GetCurrentBatDesign(player, false, &design))
    {
      DebugError(ENG_FN, "Cannot get bat design");
      return false;
    }
    replay[player] = *design;
  }
  return true;
}
