// GamePlayersServices.h - the players' and the screens' scene (PlayersScene, ScreensScene) as a game
// answers it: each question is the game's own getter or call, with the same "may be missing" choices
// the code below the program made when it called the game directly. Main thread only.
#pragma once

#include "ScreensScene.h"

// Lets code that knows only the ScreensScene interface work on a Game without calling it directly.
// The constructor hands the game to the base class, and the overrides reach it again through
// Owner(), so the class has no fields of its own and its answers follow the game's present state.
// Pointers it returns lead to things held elsewhere, and several can be null. Since the functions
// are marked override, a signature changed in ScreensScene but not here stops the build.
class GamePlayersServices : public ScreensScene
{
public:
  // Explicit, so a Game pointer is not turned into a services object by accident. The owner has to
  // be a live game before the first call that uses it.
  explicit GamePlayersServices(Game* owner) : ScreensScene(owner) {}

  // main_game.
  Game* Running() const override;

  MatchContext* Match() override;
  MatchStateRecord* ComputerState() override;
  UserClass* User() override;
  UserInfo* MainUserInfo() override;
  TUser* Records() override;
  PlayerOptions* Player1Options() override;
  void AfterUserLoaded(char created, char skip) override;
  char IsUserLoaded() override;
  void SaveUser(char report) override;
  char CreateUserGraphics() override;
  int LogId() override;

  // Handed out as the base type MenuScreens, so callers need not know ZorvikScreens. The
  // conversion needs the full class, so the .cpp must include ZorvikScreens.h.
  MenuScreens* Screens() override;
  MWin* Window() override;

  void SetGameType(int type) override;
  void SetReplayMode(char on) override;
  void ApplyGameSpeed() override;
  void SetTickRate(float rate) override;
  void SetServer(char player) override;
  void SetHitter(char player) override;
  void SetupPlayersForMatch() override;
  void SaveMatchState(SavedMatchState* out) override;
  bool RestoreMatchState(const SavedMatchState& saved) override;
  void ReplayInitForNewMatch() override;
  // These go through the game's parts (GameParts).
  bool ReplayIsAvailable() override;
  Disks* DisksGame() override;
  Bats* GameBats() override;
  Input* GameInput() override;
  Play* GamePlay() override;
  Sprites* GameSprites() override;
  void PlaySound(int slot, float volume) override;
  bool ScreensOn() override;

  bool HasIntro() override;
  void IntroStart(int startType) override;
  void IntroEnd(int endType, char settle) override;
  void IntroSetReturnScreen(EngUInt32 screen) override;
  Object* IntroObjects() override;
  EngUInt8* IntroChoices() override;
  int IntroPerson(int player) override;
  void IntroSetPerson(int player, int person) override;
  void IntroSetCompPerson(int player, int person) override;
  void IntroEnsurePeopleOK(char human0, char human1, char force) override;
  void IntroSetupPlayer(char player) override;
  void IntroUpdateSceneForScreen(char force) override;
  void IntroComputerSetChoiceInit(MWinButton* choice, char player) override;
  void IntroComputerNameChange(int person, char player) override;
  void IntroComputerCountryUpdate(MWinButton* button, char player) override;
  void IntroDrawComputerStats(int player, MWinButton* const bars[4], MWinButton* const frames[4]) override;

  // True only when both Models and Meshes exist: showing, linking and colouring use the first,
  // loading and the cups the second. With just one of them, part of the calls below would do
  // nothing.
  bool HasModels() override;
  EngXfile* Model(int slot) override;
  void ShowModel(int slot) override;
  void HideModel(int slot) override;
  bool ModelShown(int slot) override;
  void LinkModel(int slot, Object* object) override;
  void LinkModelDirect(int slot, const Object* object) override;
  void LinkModelRotation(int slot, const _Vector3d* angles) override;
  void UnlinkModels(const void* begin, const void* end) override;
  void SetModelColour(int slot, float r, float g, float b) override;
  void SetModelSpecular(int slot, float r, float g, float b, float power) override;
  bool LoadTableSet(char force) override;
  bool LoadDisk(int disk, float size) override;
  void SetupPlayerModels(char player, char force) override;
  void ShowCup(int slot) override;
  void HideCup() override;
  // Worth asking before ShowNamesAndScores, DrawCentredText and PlayerColour, which return nothing
  // and so cannot report that the scene was missing.
  bool HasScene() override;
  void ShowNamesAndScores(const char* name1, int points1, const char* name2, int points2, char redraw) override;
  void DrawCentredText(float x, float y, float width, float height, const char* text, float shadow, int r, int g,
                       int b) override;
  void PlayerColour(int player, int rgb[3]) override;
  void RefreshSceneTexts(char force) override;
  void TextsSetupTexture() override;
  void TextsUpdateScore() override;

  NetworkControl* Control() override;
  NetworkGame* Link() override;
};
