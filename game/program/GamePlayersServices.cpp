// GamePlayersServices.cpp - the players' and the screens' scene as the game answers it.
//
//   1. The match and the players   2. Screens and window   3. What the game plays
//   4. The intro scene   5. The scene's models and texts   6. The network screens
#include "GamePlayersServices.h"

#include "Game.h"
#include "GameParts.h"
#include "GameScene.h"
#include "Intro.h"
#include "MatchTexts.h"
#include "Meshes.h"
#include "Models.h"
#include "Replay.h"
#include "SavedMatchState.h"
#include "ZorvikScreens.h"

// Turns the screens' questions into calls on the owning Game. Simple ones go to the game's getters
// and methods, some go through its GameParts, and others fetch the Intro, Models, Meshes or
// GameScene afresh and test it before use. When one of these four is missing, an action is dropped
// and a query answers null, 0 or false. Running stands apart: it answers the global main_game and
// does not ask the owner.
Game* GamePlayersServices::Running() const { return main_game; }

// ================================================================================================
// 1. The match and the players
// ================================================================================================
MatchContext* GamePlayersServices::Match() { return &Owner()->match; }
// Like Match, this gives the address of the game's own member, not a copy: what a caller writes
// through it changes the running game, and the pointer is good only while that game exists.
MatchStateRecord* GamePlayersServices::ComputerState() { return &Owner()->computerState; }
UserClass* GamePlayersServices::User() { return Owner()->GetUser(1); }
UserInfo* GamePlayersServices::MainUserInfo() { return Owner()->GetUserInfo(1); }
TUser* GamePlayersServices::Records() { return Owner()->GetTUser(); }
PlayerOptions* GamePlayersServices::Player1Options() { return Owner()->GetPlayer1Options(); }
void GamePlayersServices::AfterUserLoaded(char created, char skip) { Owner()->AfterUserLoaded(created, skip); }
char GamePlayersServices::IsUserLoaded() { return Owner()->IsUserLoaded(); }
void GamePlayersServices::SaveUser(char report) { Owner()->SaveUser(report); }
char GamePlayersServices::CreateUserGraphics() { return Owner()->CreateUserGraphics(); }
int GamePlayersServices::LogId() { return Owner()->GetLogId(); }

// ================================================================================================
// 2. Screens and window
// ================================================================================================
MenuScreens* GamePlayersServices::Screens() { return Owner()->GetScreens(1); }
MWin* GamePlayersServices::Window() { return Owner()->GetMWin(1); }

// ================================================================================================
// 3. What the game plays
// ================================================================================================
void GamePlayersServices::SetGameType(int type) { Owner()->SetGameType(type); }
void GamePlayersServices::SetReplayMode(char on) { Owner()->SetReplayMode(on); }
void GamePlayersServices::ApplyGameSpeed() { Owner()->ApplyGameSpeed(); }
void GamePlayersServices::SetTickRate(float rate) { Owner()->SetTickRate(rate); }
void GamePlayersServices::SetServer(char player) { Owner()->SetServer(player); }
void GamePlayersServices::SetHitter(char player) { Owner()->SetHitter(player); }
void GamePlayersServices::SetupPlayersForMatch() { Owner()->SetupPlayersForMatch(); }
void GamePlayersServices::SaveMatchState(SavedMatchState* out) { Owner()->SaveMatchState(out); }
// The game's result goes back unchanged, so the caller learns whether the restore worked;
// SaveMatchState reports nothing.
bool GamePlayersServices::RestoreMatchState(const SavedMatchState& saved) { return Owner()->RestoreMatchState(saved); }

void GamePlayersServices::ReplayInitForNewMatch()
{
  // Without a replay object there is nothing to reset, so a new match can be set up all the same.
  if (ReplayClass* replay = Owner()->GetReplay())
    replay->InitForNewMatch();
}

bool GamePlayersServices::ReplayIsAvailable() { return Owner()->GetReplay()->IsReplayAvailable(); }
Disks* GamePlayersServices::DisksGame() { return Owner()->GetDisks(); }
Bats* GamePlayersServices::GameBats() { return Owner()->GetBats(); }
Input* GamePlayersServices::GameInput() { return Owner()->GetInput(); }
Play* GamePlayersServices::GamePlay() { return Owner()->GetPlay(); }
Sprites* GamePlayersServices::GameSprites() { return Owner()->GetSprites(); }
// Goes through GameParts because PlaySound there chooses the position: in GAME_STATE_REPLAY or
// GAME_STATE_LAST_SHOT_REPLAY the sound is placed at the replay's ball, in other states at the
// match's. Calling the sound bank from here would lose that choice.
void GamePlayersServices::PlaySound(int slot, float volume) { Owner()->GetParts()->PlaySound(slot, volume); }
// GameParts answers false when there is no screen manager, so no test is needed here.
bool GamePlayersServices::ScreensOn() { return Owner()->GetParts()->ScreensOn(); }

// ================================================================================================
// 4. The intro scene
// ================================================================================================
bool GamePlayersServices::HasIntro() { return Owner()->GetIntro() != nullptr; }
// The test for a missing intro scene is made inside GameParts::IntroStart.
void GamePlayersServices::IntroStart(int startType) { Owner()->GetParts()->IntroStart(startType); }

void GamePlayersServices::IntroEnd(int endType, char settle)
{
  // The caller chooses settle here, while GameParts::IntroEndAs passes 1 each time.
  if (Intro* intro = Owner()->GetIntro())
    intro->End(endType, settle);
}

void GamePlayersServices::IntroSetReturnScreen(EngUInt32 screen)
{
  // Without an intro scene the screen is not remembered for a later one; the caller has to set it
  // again.
  if (Intro* intro = Owner()->GetIntro())
    intro->SetReturnScreen(screen);
}

Object* GamePlayersServices::IntroObjects()
{
  Intro* intro = Owner()->GetIntro();
  return intro ? intro->GetObjects() : nullptr;
}

EngUInt8* GamePlayersServices::IntroChoices()
{
  Intro* intro = Owner()->GetIntro();
  // The pointer is not const, so a caller can change the choices through it, and must test it for
  // null first.
  return intro ? intro->Choices() : nullptr;
}

int GamePlayersServices::IntroPerson(int player)
{
  Intro* intro = Owner()->GetIntro();
  // The 0 given without an intro scene does not tell the caller that the scene is missing;
  // HasIntro does.
  return intro ? intro->GetPerson(player) : 0;
}

void GamePlayersServices::IntroSetPerson(int player, int person)
{
  if (Intro* intro = Owner()->GetIntro())
    intro->SetPerson(player, person);
}

void GamePlayersServices::IntroSetCompPerson(int player, int person)
{
  if (Intro* intro = Owner()->GetIntro())
    intro->SetCompPerson(player, person);
}

void GamePlayersServices::IntroEnsurePeopleOK(char human0, char human1, char force)
{
  if (Intro* intro = Owner()->GetIntro())
    intro->EnsurePeopleOK(human0, human1, force);
}

void GamePlayersServices::IntroSetupPlayer(char player)
{
  if (Intro* intro = Owner()->GetIntro())
    intro->SetupPlayer(player);
}

void GamePlayersServices::IntroUpdateSceneForScreen(char force)
{
  if (Intro* intro = Owner()->GetIntro())
    intro->UpdateSceneForScreen(force);
}

void GamePlayersServices::IntroComputerSetChoiceInit(MWinButton* choice, char player)
{
  if (Intro* intro = Owner()->GetIntro())
    intro->ComputerSetChoiceInit(choice, player);
}

void GamePlayersServices::IntroComputerNameChange(int person, char player)
{
  // The person comes first here and the player second, the reverse of IntroSetPerson. Both are
  // integer types that convert silently, so swapped arguments would still compile.
  if (Intro* intro = Owner()->GetIntro())
    intro->ComputerNameChange(person, player);
}

void GamePlayersServices::IntroComputerCountryUpdate(MWinButton* button, char player)
{
  if (Intro* intro = Owner()->GetIntro())
    intro->ComputerCountryUpdate(button, player);
}

void GamePlayersServices::IntroDrawComputerStats(int player, MWinButton* const bars[4], MWinButton* const frames[4])
{
  // The 4 in the array parameters is not enforced: C++ passes plain pointers, so a shorter array
  // would compile too. The caller has to supply four buttons in each.
  if (Intro* intro = Owner()->GetIntro())
    intro->DrawComputerStats(player, bars, frames);
}

// ================================================================================================
// 5. The scene's models and texts
// ================================================================================================
bool GamePlayersServices::HasModels() { return Owner()->GetModels() && Owner()->GetMeshes(); }
EngXfile* GamePlayersServices::Model(int slot) { return Owner()->GetModel(slot); }

void GamePlayersServices::ShowModel(int slot)
{
  // A request made while there are no models is dropped, not kept for when they are created.
  if (Models* models = Owner()->GetModels())
    models->Show(slot);
}

void GamePlayersServices::HideModel(int slot)
{
  if (Models* models = Owner()->GetModels())
    models->Hide(slot);
}

bool GamePlayersServices::ModelShown(int slot)
{
  Models* models = Owner()->GetModels();
  // False means either hidden or no models at all.
  return models && models->IsShown(slot);
}

// Takes the route through GameParts, whereas LinkModelDirect below calls Models::SetLinkedObject
// itself and accepts a const object. The two are separate entries of the interface, so keep each
// on its own route.
void GamePlayersServices::LinkModel(int slot, Object* object) { Owner()->GetParts()->ModelsSetLinkedObject(slot, object); }

void GamePlayersServices::LinkModelDirect(int slot, const Object* object)
{
  if (Models* models = Owner()->GetModels())
    models->SetLinkedObject(slot, object);
}

void GamePlayersServices::LinkModelRotation(int slot, const _Vector3d* angles)
{
  if (Models* models = Owner()->GetModels())
    models->SetLinkedRotation(slot, angles);
}

void GamePlayersServices::UnlinkModels(const void* begin, const void* end)
{
  if (Models* models = Owner()->GetModels())
    models->Unlink(begin, end);
}

void GamePlayersServices::SetModelColour(int slot, float r, float g, float b)
{
  if (Models* models = Owner()->GetModels())
    models->SetColour(slot, r, g, b);
}

void GamePlayersServices::SetModelSpecular(int slot, float r, float g, float b, float power)
{
  if (Models* models = Owner()->GetModels())
    models->SetSpecular(slot, r, g, b, power);
}

bool GamePlayersServices::LoadTableSet(char force)
{
  Meshes* meshes = Owner()->GetMeshes();
  // False covers both a missing Meshes and a load that reports failure, and the && skips the load
  // in the first case. LoadDisk answers in the same way.
  return meshes && meshes->LoadTableSet(force);
}

bool GamePlayersServices::LoadDisk(int disk, float size)
{
  Meshes* meshes = Owner()->GetMeshes();
  return meshes && meshes->LoadDisk(disk, size);
}

void GamePlayersServices::SetupPlayerModels(char player, char force)
{
  if (Meshes* meshes = Owner()->GetMeshes())
    meshes->SetupPlayerModels(player, force);
}

void GamePlayersServices::ShowCup(int slot)
{
  if (Meshes* meshes = Owner()->GetMeshes())
    meshes->ShowCup(slot);
}

void GamePlayersServices::HideCup()
{
  // Unlike ShowCup this takes no slot, so the caller need not remember which cup it showed.
  if (Meshes* meshes = Owner()->GetMeshes())
    meshes->HideCup();
}

bool GamePlayersServices::HasScene() { return Owner()->GetScene() != nullptr; }

void GamePlayersServices::ShowNamesAndScores(const char* name1, int points1, const char* name2, int points2, char redraw)
{
  // The text routines are free functions that take the scene as their first argument; this test
  // keeps a null scene from reaching them.
  if (GameScene* scene = Owner()->GetScene())
    TextsSetNamesAndScores(scene, name1, points1, name2, points2, redraw);
}

void GamePlayersServices::DrawCentredText(float x, float y, float width, float height, const char* text, float shadow,
                                          int r, int g, int b)
{
  if (GameScene* scene = Owner()->GetScene())
    TextsDrawCentred(scene, x, y, width, height, text, shadow, r, g, b);
}

void GamePlayersServices::PlayerColour(int player, int rgb[3])
{
  // Without a scene rgb is left untouched, so the caller should fill it beforehand or ask
  // HasScene. For example, an array preset to 255, 255, 255 still holds white after the call,
  // while an uninitialised one holds garbage.
  if (GameScene* scene = Owner()->GetScene())
    scene->PlayerColour(player, rgb);
}

void GamePlayersServices::RefreshSceneTexts(char force) { Owner()->RefreshSceneTexts(force); }
void GamePlayersServices::TextsSetupTexture() { Owner()->GetParts()->TextsSetupTexture(); }
void GamePlayersServices::TextsUpdateScore() { Owner()->GetParts()->TextsUpdateScore(); }

// ================================================================================================
// 6. The network screens
// ================================================================================================
NetworkControl* GamePlayersServices::Control() { return Owner()->GetNetworkControl(1); }
// Passes 0 where Control passes 1, and hands the result on untested, so a null from the game
// reaches the caller.
NetworkGame* GamePlayersServices::Link() { return Owner()->GetNetworkGame(0); }
