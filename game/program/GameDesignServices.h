// GameDesignServices.h - the equipment code's services (bats, tables, options) as the running game
// answers them: the bat meshes are the game's model slots, the persons and their bats come from the
// computer players' data; the players' options are the running game's player records (TUser), so every
// screen and the match read and write the loaded player's options, which are saved with the player.
// It is also the scene behind the option and designer screens (DesignScene): the running game's match,
// parts and models, each a no-op while no game runs (main_game null). Main thread only.
#pragma once

#include "DesignScene.h"
#include "DesignServices.h"

class Game;

class GameDesignServices : public DesignServices, public DesignScene
{
public:
  explicit GameDesignServices(Game* owner) : owner(owner) {}

  // The options block of the running game's player record (0 player 1, 1 player 2): player 1's is
  // copied into the main profile when it is saved. Null for another player or without the records.
  PlayerOptions* GetPlayerOptions(int player) override;
  // The intro's match choices are the block the options file keeps.
  void GetIntroChoices(EngUInt8 out[OPTIONS_INTRO_BLOCK_SIZE]) override;
  void SetIntroChoices(const EngUInt8 in[OPTIONS_INTRO_BLOCK_SIZE]) override;
  // The main profile's name for files ("" while no profile is loaded).
  const char* GetPlayerFileName() override;
  // The start-up settings' room texture level (0 low).
  int RoomTexturesQuality() override;
  // The start-up settings' table texture level: 0 low (256 x 256), 1 medium, 2 high (1024 x 2048).
  int TableTexturesQuality() override;
  // The blocks mini-game is played (game state 8) while the interface is off: its table is painted
  // with its own lines into a file and flag of its own.
  bool BlocksModeWithoutInterface() override;

  // The person on that side: the kind of the player's bat object (2..32 a computer person).
  int GetPersonOfPlayer(int player) override;
  // A computer person's bat: model 0, the person's angle, its three colour values, its texture file.
  bool GetPersonBat(int person, int* model, int* angleDegrees, int colour[3], char* textureFile,
                    int textureFileSize) override;
  // The model slot of the player's bat.
  EngXfile* GetBatMesh(int player) override;
  // The menu scene takes the loaded bat's light colour as the player's colour at once (a bat chosen
  // on the bat screens showed the old colour until the scene started again). The bat object's angle
  // is the match's to set at each point.
  void BatLoaded(int player, const struct _BatDesignMain* design) override;
  // The options screen's Back into a tournament: the tournament is loaded again, the options kept.
  void TournamentResume() override;
  // A game speed control changed: the match behind the screen runs at the new speed at once.
  void ApplyGameSpeed() override;
  // The rooms of the scene, by the names of the room table.
  int NumRooms() override;
  const char* RoomName(int room) override;
  // The score box with "Test Display", drawn over the Graphics screen's preview area.
  void ShowScorePreviewText() override;
  void DrawScorePreview(float x, float y) override;
  // In a network game player 2 holds the opponent's bat, once its texture has arrived.
  bool UseNetworkOpponentBat() override;
  bool NetworkOpponentBatArrived() override;
  bool ViewingReplay() override;

  // ---- The scene behind the option and designer screens (the running game's) ----------------------
  MatchContext* Match() override;
  // The intro scene's objects while the intro runs, else the match's.
  Object* Objects() override;
  Bats* GameBats() override;
  Input* GameInput() override;
  void DrawBehindButtons(MWinButton* left, MWinButton* top, MWinButton* right, MWinButton* bottom) override;
  void UpdateForScreen() override;
  void SetupRoomLights() override;
  void RefreshTexts() override;
  // The room model is model slot 16.
  void ShowRoomModel(bool shown) override;
  void SetupPlayerModels() override;
  void ReloadTable(TableReload what) override;
  void ReloadSounds() override;
  void SetFixedCamera(int setting, const float lookAt[3], const float eye[3]) override;
  void SetTurningCamera(int setting, float height, float radius) override;

private:
  Game* owner;
};
