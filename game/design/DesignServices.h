// DesignServices.h - what the options and the equipment designs need of the rest of the game: the
// running players' options blocks and names, the start-up settings' texture qualities, the game mode,
// the match information and intro choices kept in the options file, the camera and controller
// defaults, and the records of the computer persons.
//
// The game installs one DesignServices (DesignServicesInstall); until then a default one serves, which
// owns the blocks itself so the designs, painting and the options file work without the rest of the
// game (tests, the data generator). Main thread only.
#pragma once

#include "PlayerOptions.h"

class EngXfile;

class DesignServices
{
public:
  virtual ~DesignServices() = default;

  // ---- Players ----------------------------------------------------------------------------------
  // The running player's options (0 player 1, 1 player 2); null when no player is loaded.
  virtual PlayerOptions* GetPlayerOptions(int player);
  // Player 1's name for files ("" when no player is loaded).
  virtual const char* GetPlayerFileName();

  // ---- Start-up settings and game mode ----------------------------------------------------------
  virtual int TableTexturesQuality() { return tableQuality; }  // 0, 1 or 2
  virtual int RoomTexturesQuality() { return 0; }
  // The blocks mini-game runs with the interface off (its own table texture); the running game answers
  // from its state and interface, no game: never.
  virtual bool BlocksModeWithoutInterface() { return false; }
  // Player 2's bat comes from the network opponent (network match, or the intro on a network screen).
  virtual bool UseNetworkOpponentBat() { return false; }
  // The network pre-game negotiation has the opponent's bat data.
  virtual bool NetworkOpponentBatArrived() { return false; }
  // A replay is viewed from the replay screen, or the game type is the replay's (both bats must be
  // replay bats then).
  virtual bool ViewingReplay() { return false; }

  // ---- Blocks kept in the options file ----------------------------------------------------------
  virtual void GetMatchInfo(EngUInt8 out[OPTIONS_MATCH_INFO_SIZE]);
  virtual void SetMatchInfo(const EngUInt8 in[OPTIONS_MATCH_INFO_SIZE]);
  virtual void GetIntroChoices(EngUInt8 out[OPTIONS_INTRO_BLOCK_SIZE]);
  virtual void SetIntroChoices(const EngUInt8 in[OPTIONS_INTRO_BLOCK_SIZE]);
  virtual void GetBlocksSettings(EngUInt8 out[OPTIONS_BLOCKS_SETTINGS_SIZE]);
  virtual void SetBlocksSettings(const EngUInt8 in[OPTIONS_BLOCKS_SETTINGS_SIZE]);

  // ---- Screens ----------------------------------------------------------------------------------
  // The tournament continues after its options were changed.
  virtual void TournamentResume() {}

  // ---- Defaults of other components -------------------------------------------------------------
  // Applies the stored game speed to the match (no match without the game: nothing to do).
  virtual void ApplyGameSpeed() {}
  // The rooms the game offers and their names ("---" for a number it does not know).
  virtual int NumRooms() { return 0; }
  virtual const char* RoomName(int room) { return "---"; }
  // The Graphics screen's preview of the score box: the box shows a test text (from the screen's tick),
  // and is drawn with its top-left corner at x, y of the 640 by 480 space at the size the player's
  // score-box options give it (from the screen's drawing after the interface).
  virtual void ShowScorePreviewText() {}
  virtual void DrawScorePreview(float x, float y) {}
  // The match's serve vertical speed for a shot type 0..3 (the physics settings).
  virtual float ServeVerticalSpeed(int shotType);

  // ---- Bats -------------------------------------------------------------------------------------
  // The last bat texture built for player (the configuration file's value; 255 none).
  virtual int GetLastBuiltBatTexture(int player) { return lastBuiltBat[player & 1]; }
  virtual void SetLastBuiltBatTexture(int player, int set) { lastBuiltBat[player & 1] = set; }
  // The computer person playing that side (2..32; below 2 a human) and its bat: model, angle in whole
  // degrees, colour 0..255 and the bat texture file; false for an unknown person.
  virtual int GetPersonOfPlayer(int player) { return 2; }
  virtual bool GetPersonBat(int person, int* model, int* angleDegrees, int colour[3], char* textureFile,
                            int textureFileSize);
  // The mesh slot of player's bat (null when the game has none); the scale of the load is 0.01.
  virtual EngXfile* GetBatMesh(int player) { return nullptr; }
  // The intro takes the loaded bat's light colour as the player's colour; the bat object turns.
  virtual void BatLoaded(int player, const struct _BatDesignMain* design) {}
  // A random number, 0 or more (the engine's generator).
  virtual int Random();

  // ---- State of the default services (tests set these) -------------------------------------------
  PlayerOptions* options[2] = {nullptr, nullptr};  // owned by the default services when made by it
  char playerName[32] = "";
  int tableQuality = 0;
  int lastBuiltBat[2] = {255, 255};
  EngUInt8 matchInfo[OPTIONS_MATCH_INFO_SIZE] = {};
  EngUInt8 introChoices[OPTIONS_INTRO_BLOCK_SIZE] = {};
  EngUInt8 blocksSettings[OPTIONS_BLOCKS_SETTINGS_SIZE] = {};
};

// The installed services (the default one until the game installs its own). Never null.
DesignServices& Design();
// Installs services (null: back to the default one). The caller keeps ownership.
void DesignServicesInstall(DesignServices* services);
// The running player's options through the installed services (null without a player).
PlayerOptions* DesignGetOptions(int player);
