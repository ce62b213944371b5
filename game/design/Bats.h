// Bats.h - the bat each player holds in a match: where it came from (the loaded-bat type), its design,
// its surface texture file, and the loading of its 3-D model; also the designs of the computer persons'
// bats and the copies kept for replays and the network opponent.
//
// One object, owned by the Game. Players are 0 and 1. Main thread only.
#pragma once

#include "BatSet.h"

#include <string>

class EngXfile;
class Game;

// Where a player's loaded bat came from.
enum _LLBT : EngUInt8
{
  LLBT_NONE = 0,
  LLBT_USER = 1,      // the player's own current bat set
  LLBT_COMPUTER = 2,  // the computer person who plays
  LLBT_REPLAY = 3,    // a replay's bat
  LLBT_NETWORK = 4,   // the network opponent's bat (player 2 only)
};

constexpr int BATS_NUM_PEOPLE = 33;
constexpr int BATS_NUM_MODELS = 4;

// The "TexOut" folder of the preference folder, where painted textures are written.
const char* GetTexOutPath(char create);
// "<TexOut>/<player 1>_LoadedUserBat<player>.tga": the painted texture of a player's own bat.
std::string BatsUserBatTextureFile(int player);

class Bats
{
public:
  explicit Bats(Game* game);

  // The computer persons' designs from their bat model, angle and colours.
  void SetupPeopleBats();
  const _BatDesignMain* GetPersonDesign(int person) const;

  // ---- The loaded design ------------------------------------------------------------------------
  int GetLoadedBatModelNum(int player) const;
  float GetLoadedBatAngle(int player) const;  // radians
  int GetLoadedBatSurfaceType(int player) const;
  void GetLoadedBatLightColour(int player, float* red, float* green, float* blue) const;
  void SetLoadedBatAngle(int player, float angle);
  _LLBT GetLoadedType(int player) const { return loadedType[player & 1]; }
  // The face picture of the computer person whose bat was loaded last for the player.
  const char* GetComputerTextureFileName(int player) const { return computerTexture[player & 1]; }

  // ---- Sets and designs -------------------------------------------------------------------------
  // The player's current bat set (an index outside 0..19 is logged and reset to 0).
  bool GetCurrentSet(int player, _BatSet** set);
  bool GetCurrentSetDesign(int player, _BatDesignMain** design);
  // The design of the player's loaded-bat type; replay designs only with allowReplay.
  bool GetCurrentBatDesign(int player, bool allowReplay, _BatDesignMain** design);
  // "<Bats folder>/<player 1>_Bat_%02d.ttb" for set index 0..19 (static text; empty without a player).
  static const char* GetUserBatFileName(int index);
  // Texture files: the user-bat texture of a player, the network opponent's, and the one the player's
  // bat uses now (the user-bat texture is made current first unless player 2 uses the opponent's).
  const char* GetUserBatTextureFileName(int player);
  const char* GetNetworkBatTextureFileName();
  const char* GetBatTextureFileName(int player);
  // A replay's texture file for a player (set by whoever loads the replay).
  void SetReplayTextureFileName(int player, const char* file);
  void SetReplayDesign(int player, const _BatDesignMain* design);
  void SetNetworkDesign(const _BatDesignMain* design);

  // ---- Player 1's twenty bat sets ---------------------------------------------------------------
  void SetupUserBatSets();
  bool SetupUserBatSet(int index, bool preferUserFile);

  // ---- Loaded-bat type --------------------------------------------------------------------------
  // Gives the second player, who has no bat sets of his own, a default design to play with.
  bool EnsureSecondPlayerBat();
  bool UpdateLoadedBatFromUserBat(int player, bool force);
  bool UpdateLoadedBatFromCompBat(int player);
  void SetReplayBatLoaded(int player) { loadedType[player & 1] = LLBT_REPLAY; }
  void SetMpOppBatLoaded() { loadedType[1] = LLBT_NETWORK; }

  // ---- The 3-D model ----------------------------------------------------------------------------
  bool LoadBatModel(int player, _BatDesignMain* design);
  bool LoadBatModelFromCurrentlyLoadedBat(int player, bool force);
  // The model file of ModelNum 0..3.
  static const char* GetModelFile(int modelNum);
  // Points a model number at another mesh file (the designers' preview bat; tests); the text must outlive
  // its use. Null: the game's own file again.
  static void SetModelFile(int modelNum, const char* file);
  // The material callback of the mesh loader: the texture to use instead of the model's own "BatSurface.bmp".
  static const char* XfileMaterialOverwrite(EngXfile* mesh, int material, const char* path, const char* name,
                                            void* user1, void* user2, void* user3);

  // ---- Choices ----------------------------------------------------------------------------------
  // A random active set (or the current one; see the definition).
  int PickRandomBat(int player, bool onlyWhenRandom);
  bool SetupReplayBatsFromCurrentGame();

  // How many times a model was loaded (the reuse rule is visible to tests through it).
  int GetModelLoadCount() const { return modelLoads; }

  // The texture file of each bat as loaded now (what the scene draws it with); changes nothing.
  const char* MaterialTexture(int player);

private:

  Game* game;
  _LLBT loadedType[2] = {LLBT_NONE, LLBT_NONE};
  int loadingBat = 0;
  _BatDesignMain people[BATS_NUM_PEOPLE] = {};
  bool peopleReady = false;  // people[] made (SetupPeopleBats)
  _BatDesignMain loaded[2] = {};
  _BatDesignMain lastLoaded[2] = {};
  _LLBT lastLoadedType[2] = {LLBT_NONE, LLBT_NONE};
  int lastLoadedPerson[2] = {-1, -1};
  _BatDesignMain replay[2] = {};
  _BatDesignMain network = {};
  char userTexture[2][DESIGN_PATH_SIZE] = {};
  char computerTexture[2][DESIGN_PATH_SIZE] = {};
  char replayTexture[2][DESIGN_PATH_SIZE] = {};
  char networkTexture[DESIGN_PATH_SIZE] = {};
  int modelLoads = 0;
};
