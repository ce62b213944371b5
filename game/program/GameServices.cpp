// GameServices.cpp - the match core's services answered by the running game.
#include "GameServices.h"

#include "BlocksGame.h"
#include "Disks.h"
#include "GameScene.h"

#include "Bats.h"
#include "Camera.h"
#include "ControlIndicators.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMain.h"
#include "Game.h"
#include "GameParts.h"
#include "Input.h"
#include "MatchTexts.h"
#include "MWinButton.h"
#include "MWinTypes.h"
#include "EngWindow.h"
#include "OptionScreens.h"
#include "PlayerOptions.h"
#include "Program.h"
#include "Replay.h"
#include "TUser.h"
#include "User.h"
#include "Tournament.h"
#include "Trail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Must stay equal to the length of nextVolume and volumeSet in the header, which spell out 64
// themselves. SetSoundVolume and PlaySound check a slot against this constant before indexing
// those arrays.
constexpr int MAX_SLOTS = 64;
}  // namespace

// Takes the first source that applies: the short game, then the first player's stored length, then
// 11. A stored length counts only if it is exactly 11 or 21, so 15 also gives 11.
int GameMatchOptions::PointsPerGame()
{
  if (shortGamePoints > 0)
    return shortGamePoints;
  const PlayerOptions* options = LoadedOptions(0);
  return options && (options->Settings.GameLength == 11 || options->Settings.GameLength == 21)
           ? options->Settings.GameLength
           : 11;
}

// The options of a loaded player (player 2's only while a second local player is loaded); null
// otherwise, when the fields below serve.
PlayerOptions* GameMatchOptions::LoadedOptions(char player)
{
  // Tested for both players, so player 2's options are also withheld while the first player is not
  // loaded.
  if (!owner->IsUserLoaded())
    return nullptr;
  if (player == 1)
  {
    TUser* players = owner->GetTUser();
    if (!players || !players->GetUser2() || !players->GetUser2()->IsLoaded())
      return nullptr;
  }
  return DesignGetOptions(player);
}

int GameMatchOptions::ControlMode(char player)
{
  // Must come before the array access below: without a profile, controlMode has entries for
  // players 0 and 1 only.
  if (player != 0 && player != 1)
    return 2;
  const PlayerOptions* options = LoadedOptions(player);
  return options ? options->ModeSettings.ControlMode : controlMode[int(player)];
}

int GameMatchOptions::ForceField(char player)
{
  const PlayerOptions* options = LoadedOptions(player);
  // Holds a stored value to the range 0 to 2, so 5 counts as 2 and -1 as 0. Without a profile the
  // result is 0.
  return options ? std::clamp<int>(options->Settings.ForceField, 0, 2) : 0;
}

bool GameMatchOptions::AdvancedServesOn(char player)
{
  const PlayerOptions* options = LoadedOptions(player);
  return options && options->Serves.ServesOn;
}

void GameMatchOptions::AdvancedServe(char player, int shotType, float out[ADVANCED_SERVE_VALUES])
{
  const PlayerOptions* options = LoadedOptions(player);
  // The shot type check also guards the index into the stored serves. An invalid type or a player
  // without a profile gets the base class's values instead.
  if (!options || shotType < 0 || shotType >= NUM_SERVE_SHOT_TYPES)
  {
    MatchOptions::AdvancedServe(player, shotType, out);
    return;
  }
  // The record's six floats are the serve's values in the same order.
  static_assert(sizeof(_AdvancedServe) == ADVANCED_SERVE_VALUES * sizeof(float));
  std::memcpy(out, &options->Serves.Serve[shotType], sizeof(_AdvancedServe));
}

// Goes through ControlMode rather than the options, so a player without a profile is judged by the
// controlMode field.
bool GameMatchOptions::SpinControlsOn(char player) { return ControlsSpinControlsOn(ControlMode(player)); }

float GameMatchOptions::Sensitivity(char player, int which)
{
  return owner->GetInput() ? owner->GetInput()->Sensitivity(player, which) : MatchOptions::Sensitivity(player, which);
}

bool GameMatchOptions::SeparatePowerControls(char player)
{
  return owner->GetInput() && owner->GetInput()->GetOption1InUse(player);
}

bool GameMatchOptions::SeparateSpinControls(char player)
{
  return owner->GetInput() && owner->GetInput()->GetOption2InUse(player);
}

void GameMatchOptions::ClearControlsChanged(char player)
{
  if (PlayerOptions* options = LoadedOptions(player))
    options->ModeSettings.ControlsChanged = 0;
}

bool GameMatchOptions::UmpireSoundOn()
{
  const PlayerOptions* options = LoadedOptions(0);
  return options && options->SoundOptions.OutCalls != 0;
}

int GameMatchOptions::InstantReplayLevel()
{
  const PlayerOptions* options = LoadedOptions(0);
  // The stored setting is converted to a level by the settings helper, not returned as it is.
  // Without a profile the level is 0.
  return options ? SettingsInstantReplayLevel(options->Settings.InstantReplay) : 0;
}

int GameMatchOptions::InstantReplayFor()
{
  const PlayerOptions* options = LoadedOptions(0);
  return options ? options->Settings.InstantReplayFor : MatchOptions::InstantReplayFor();
}

// Differs from IsHoldingInput in the swallow modes it accepts. While the count is above 0, mode 1
// makes both true, mode 2 makes neither true, and another mode such as 0 makes only IsHoldingInput
// true. The game-won sequence locks input here whatever the count is.
bool GameMatchInput::IsInputLocked()
{
  const MatchInfo& info = owner->match.info;
  return owner->wonSequenceRunning || (info.inputSwallowCount > 0 && info.inputSwallowMode == 1);
}

bool GameMatchInput::IsHoldingInput()
{
  const MatchInfo& info = owner->match.info;
  return info.inputSwallowCount > 0 && info.inputSwallowMode != 2;
}

// Not a pure query: a call that finds the mode off also clears the remembered buttons.
bool GameMatchScene::IsCameraAdjustMode()
{
  const int state = owner->GetGameState();
  const bool played = state == GAME_STATE_MATCH || state == GAME_STATE_BLOCKS || state == GAME_STATE_PRACTICE;
  // A key state of 0 or 1 does not count as held here; Shift has to be above 1.
  if (!played || EngKeyStates[MWIN_KEY_SHIFT] <= 1)
  {
    // A button released outside the mode may not be reported to CameraShotButton. Clearing the
    // bits keeps it from still counting as held when the mode is next entered.
    cameraButtons = 0;
    return false;
  }
  return true;
}

void GameMatchScene::CameraAdjust(float dx, float dy) { owner->GetParts()->CameraMoveByMouse(0, dx, dy); }

void GameMatchScene::CameraShotButton(char player, char shotType, char pressed)
{
  // As the mouse buttons drag the replay's camera: the lob button alone, the fast one alone, both.
  const char bit = shotType == SHOT_TYPE_LOB ? 1 : shotType == SHOT_TYPE_FAST ? 2 : 0;
  // Lob pressed gives 1 and drag mode 3; fast pressed as well gives 3 and drag mode 1; lob then
  // released leaves 2 and drag mode 2. Other shot types have bit 0, so they change nothing and the
  // current drag mode is just set again.
  cameraButtons = char(pressed ? cameraButtons | bit : cameraButtons & ~bit);
  owner->GetParts()->CameraSetDragMode(0, cameraButtons == 3 ? 1 : cameraButtons == 1 ? 3 : cameraButtons == 2 ? 2 : 0);
}

void GameMatchScene::GetCameraView(int view, EngVector* eye, EngVector* target)
{
  Camera* camera = owner->GetCamera();
  if (!camera)
  {
    MatchScene::GetCameraView(view, eye, target);
    return;
  }
  // A view other than 1 reads entry 0, which keeps the index inside the camera's two views.
  const int v = view == 1 ? 1 : 0;
  *eye = {camera->appliedEye[v].x, camera->appliedEye[v].y, camera->appliedEye[v].z};
  *target = {camera->appliedLookAt[v].x, camera->appliedLookAt[v].y, camera->appliedLookAt[v].z};
}

EngControllers* GameMatchInput::MenuControllers() { return owner->GetProgram() ? owner->GetProgram()->GetControllers() : nullptr; }

// Uses the loaded name only for player 0, or for player 1 when the second name is valid. All other
// cases, including a null buffer or a size of 0, go to the base class.
void GameMatchOptions::GetUserName(char player, char* out, int size)
{
  TUser* players = owner ? owner->GetTUser() : nullptr;
  // In a network game player 2 is the opponent, whose name the pre-game gave the players' record.
  // Without a second profile loaded the second bat is the guest's ("Player2"), unless it plays with player
  // 1's own profile, under a name of its own.
  const bool second = owner && owner->IsNetworkGame()
                        ? true
                        : players && ((players->GetUser2() && players->GetUser2()->IsLoaded()) ||
                                      players->SecondBatIsPlayerOne());
  // Even in a network game, where second is true at once, the first player must be loaded before
  // the opponent's name is taken from the record.
  const bool loaded = players && players->IsUserLoaded() && (player == 0 || (player == 1 && second));
  if (!loaded || !out || size <= 0)
  {
    MatchOptions::GetUserName(player, out, size);
    return;
  }
  // A name longer than the buffer is cut to size - 1 characters and still ends in a zero.
  snprintf(out, size_t(size), "%s", players->GetUserName(player));
}

// Gives the same result as GetUserName except for a local second bat that plays with player 1's
// profile while no second profile is loaded. That bat gets player 1's name plus a suffix, so its
// files keep apart from those of the first bat.
void GameMatchOptions::GetUserFileName(char player, char* out, int size)
{
  TUser* players = owner ? owner->GetTUser() : nullptr;
  const bool ownSecondBat = player == 1 && players && players->IsUserLoaded() && players->SecondBatIsPlayerOne() &&
                            !owner->IsNetworkGame() && !(players->GetUser2() && players->GetUser2()->IsLoaded());
  if (!ownSecondBat || !out || size <= 0)
  {
    GetUserName(player, out, size);
    return;
  }
  snprintf(out, size_t(size), "%s%s", players->GetUserName(0), USER_SECOND_BAT_FILE_SUFFIX);
}

bool GameMatchOptions::UserNameIsKnown(char player)
{
  if (player != 0)
    return true;
  TUser* players = owner ? owner->GetTUser() : nullptr;
  return players && players->IsUserLoaded();
}

// The overload with a fallback calls this one and drops its argument, so without a profile the
// gameSpeedOption field decides, not the caller's fallback.
int GameMatchOptions::GameSpeedOption()
{
  const PlayerOptions* options = LoadedOptions(0);
  return options ? options->Settings.GameSpeed : gameSpeedOption;
}

void GameMatchInput::UpdateTickRate() { owner->UpdateTickRate(); }
void GameMatchInput::SetTickRate(float rate) { owner->SetTickRate(rate); }
void GameMatchInput::ApplyGameSpeed() { owner->ApplyGameSpeed(); }

void GameMatchInput::PollInput()
{
  if (owner->input)
    owner->input->Poll();
}
void GameMatchInput::ResetInputState(int ticks, char mode) { owner->ResetInputState(ticks, mode); }
void GameMatchInput::DemoIdleResetTimer() { owner->GetParts()->DemoIdleResetTimer(0); }
void GameMatchInput::EndDemo() { owner->GetParts()->DemoIdleStop(); }

void GameMatchScene::HideWonSequenceModels()
{
  owner->HideModel(MODEL_SLOT_FORCE_FIELD_0);
  owner->HideModel(MODEL_SLOT_FORCE_FIELD_1);
}

// Sets the volume for the next PlaySound of this slot only. A second call before that sound
// replaces the first value, and a slot outside the table is ignored.
void GameMatchPresentation::SetSoundVolume(int slot, float volume)
{
  if (slot < 0 || slot >= MAX_SLOTS)
    return;
  nextVolume[slot] = volume;
  volumeSet[slot] = true;
}

void GameMatchPresentation::PlaySound(int slot, const EngVector& at)
{
  // Simulated play makes no sound and records none. Returning before the volume is taken leaves it
  // waiting for the slot's next audible sound.
  if (owner->match.simulating)
    return;
  float volume = 1.0f;
  // The range check only guards the table: a slot outside it is still passed on, at volume 1.0.
  if (slot >= 0 && slot < MAX_SLOTS && volumeSet[slot])
  {
    volume = nextVolume[slot];
    // The volume is used up here. After SetSoundVolume(5, 0.4f), the first PlaySound of slot 5
    // plays at 0.4 and the next at 1.0.
    volumeSet[slot] = false;
  }
  owner->GetParts()->PlaySound(slot, volume);
  // The replay is given the slot but not the volume.
  if (ReplayClass* replay = owner->GetReplay())
    replay->AddSoundEvent(slot);
}

void GameMatchPresentation::RefreshScoreText() { owner->GetParts()->TextsUpdateScore(); }
void GameMatchPresentation::HideMatchTexts() { owner->GetParts()->TextsHide(); }

void GameMatchPresentation::ShowNamesAndScores(const char* name1, int points1, const char* name0, int points0)
{
  if (owner->GetScene())
    TextsSetNamesAndScores(owner->GetScene(), name1, points1, name0, points0, 1);
}

void GameMatchScene::RefreshScene() { owner->RefreshScene(0); }
int GameMatchScene::SceneTableDesign() { return owner->GetScene() ? owner->GetScene()->TableSetIndex() : 0; }
void GameMatchScene::ShowSceneDesign(int tableDesign, int room, bool load)
{
  owner->ShowSceneDesign(tableDesign, room, load ? 1 : 0);
}
void GameMatchScene::PlayGameWonSequence(char winner) { owner->PlayGameWonSequence(winner); }
void GameMatchScene::StartGameOverScene() { owner->GetParts()->IntroGameOver(1); }

void GameMatchCompetitions::LeagueGameOver(int winnerPerson, int winnerPoints, int loserPoints)
{
  owner->GetParts()->LeagueGameOver(winnerPerson, winnerPoints, loserPoints);
}

// The leading :: is needed because inside the class the plain name finds this method, not the free
// function.
void GameMatchCompetitions::TournamentGameOver(int winnerPerson) { ::TournamentGameOver(winnerPerson, false); }

int GameMatchComputer::CompetitionSpeedSetting()
{
  if (owner->GetGameType() == GAME_TYPE_LEAGUE)
    return owner->GetParts()->LeagueDifficultySetting();
  if (owner->GetGameType() == GAME_TYPE_TOURNAMENT)
    return TournamentRecord().difficulty;
  // Outside a league or a tournament the base class decides.
  return ComputerServices::CompetitionSpeedSetting();
}

void GameMatchComputer::ShowSimulationProgress(MWinButton* button, const char* first, const char* second)
{
  if (!button)
    return;
  button->SetTexts(first, second);
  // Static, so the time of the last frame is shared by all progress buttons and kept from one
  // simulated game to the next.
  static double lastFrame = 0.0;
  const double now = EngMainGetTime();
  // The texts above change on each call, but frames are at least 0.05 s apart: after one at 10.00,
  // a call at 10.03 returns and one at 10.06 draws. The second test lets a clock that has gone
  // backwards draw at once instead of waiting to catch up.
  if (now - lastFrame < 0.05 && now >= lastFrame)
    return;
  lastFrame = now;
  owner->GetParts()->RenderFrameNow(0, 0);
}
void GameMatchCompetitions::BlocksWallHit() { ::BlocksBallHitsWall(owner); }
void GameMatchCompetitions::BlocksPointOver() { ::BlocksBallLost(owner); }
// This call and the two Disks calls below need the game's Disks object to exist.
bool GameMatchCompetitions::DisksCheckBounce(float x, float y) { return owner->GetDisks()->BallBounce(x, y); }
void GameMatchCompetitions::DisksPointOver() { owner->GetDisks()->PointOver(); }
void GameMatchCompetitions::DisksStartNewMatch() { owner->GetDisks()->StartNewMatch(); }
void GameMatchScene::ResetTrail()
{
  if (Trail* trail = owner->GetTrail())
    trail->Start();
}

void GameMatchScene::HideTrail()
{
  if (Trail* trail = owner->GetTrail())
    trail->Stop();
}

void GameMatchScene::TrailGameSpeed(float factor)
{
  if (Trail* trail = owner->GetTrail())
    trail->NewGameSpeedSet(factor);
}

void GameMatchReplay::ReplayNewPathShot(const Object& start, char kind, char hitter)
{
  if (ReplayClass* replay = owner->GetReplay())
    replay->NewPathShot(start, kind, hitter);
}

Object* GameMatchReplay::ReplayBall() { return owner->GetReplay() ? owner->GetReplay()->Ball() : nullptr; }

// Without a replay object the factor is 1.0, which leaves a speed multiplied by it unchanged.
float GameMatchReplay::ReplaySpeedFactor() { return owner->GetReplay() ? owner->GetReplay()->SpeedFactor() : 1.0f; }

void GameMatchReplay::ReplayNoteHit(const EngVector& ball, const EngVector& firstBounce)
{
  if (ReplayClass* replay = owner->GetReplay())
    replay->NoteLastShot(ball, firstBounce);
}

bool GameMatchReplay::IsInstantReplayPlaying() { return owner->GetReplay() && owner->GetReplay()->IsLastShotPlaying(); }

void GameMatchReplay::StartInstantReplay()
{
  if (ReplayClass* replay = owner->GetReplay())
    replay->LastShotBegin();
}

// Fills out from the bat as it is loaded now. On false out is untouched; on true its design bytes
// are valid only if haveDesign is set.
bool GameMatchReplay::ReplayBatOf(int bat, ReplayBat* out)
{
  Bats* bats = owner->GetBats();
  // The match the program sets up before any player is loaded has no bats chosen yet: nothing to take.
  if (!bats || bats->GetLoadedType(bat) == LLBT_NONE)
    return false;
  _BatDesignMain* design = nullptr;
  // Both the call's result and the pointer must be good before the design is copied.
  out->haveDesign = bats->GetCurrentBatDesign(bat, false, &design) && design;
  if (out->haveDesign)
    std::memcpy(out->design, design, REPLAY_BAT_DESIGN_SIZE);
  // The bat as it is loaded: asking for the user's bat texture would load the user's bat in its place
  // (a computer's or the second player's recorded with the first player's bat).
  const char* texture = bats->MaterialTexture(bat);
  // A bat without a texture is recorded with an empty name, as a null pointer must not be turned
  // into a string.
  out->textureFile = texture ? texture : "";
  out->model = bats->GetLoadedBatModelNum(bat);
  out->surface = bats->GetLoadedBatSurfaceType(bat);
  out->angle = bats->GetLoadedBatAngle(bat);
  return true;
}

// Hands both recorded bats to the bat loader, writing each texture to a file first because the
// loader is given a file name. A failed write stops at that bat, so if the second fails the first
// has already been handed over. Without a bat loader there is nothing to do, which counts as
// success.
bool GameMatchReplay::ReplayBatsGive(const ReplayContents& replay)
{
  Bats* bats = owner->GetBats();
  if (!bats)
    return true;
  char user[REPLAY_NAME_SIZE] = {};
  // The name comes from the options role installed on the match, so Install must have run before
  // this.
  MatchServicesOf(&owner->match)->options->GetUserName(0, user, sizeof user);
  for (int b = 0; b < 2; ++b)
  {
    // A human's texture is a painted TGA, a computer person's a BMP.
    const char* ending = replay.info.batOwner[b] < 2 ? "tga" : "bmp";
    // The bat number keeps the two files apart. For user "Guest", bat 1 and owner 5 the file is
    // Guest_LoadedReplayBat1.bmp; owner 0 or 1 would make it .tga. A name that cannot serve as a
    // file name is replaced by "Player".
    const std::string path = std::string(GetTexOutPath(1)) + "/" + (EngFileIsNameSafe(user) ? user : "Player") +
                             "_LoadedReplayBat" + std::to_string(b) + "." + ending;
    // Removing the old file first means a failed write does not leave an earlier replay's texture
    // under this name.
    EngFileDeleteIfExists(path.c_str(), 0);
    const std::vector<EngUInt8>& bytes = replay.texture[b];
    if (!EngFileSaveAtomically(path.c_str(), bytes.data(), unsigned(bytes.size())))
    {
      DebugError(ENG_FN, "Could not write to file <%s>", path.c_str());
      return false;
    }
    bats->SetReplayTextureFileName(b, path.c_str());
    _BatDesignMain design;
    // The counterpart of the copy in ReplayBatOf; both use the same size constant, so the recorded
    // bytes fill the design just as they were taken.
    std::memcpy(&design, replay.batDesign[b], REPLAY_BAT_DESIGN_SIZE);
    bats->SetReplayDesign(b, &design);
    // Comes last, once the texture name and the design of this bat are both set.
    bats->SetReplayBatLoaded(b);
  }
  return true;
}

void GameMatchReplay::InstantReplayCamera(const EngVector& hit, const EngVector& bounce)
{
  if (Camera* camera = owner->GetCamera())
    camera->SetupLastShot(hit, bounce);
}

float GameMatchOptions::LoadedBatAngle(char player)
{
  Bats* bats = owner ? owner->GetBats() : nullptr;
  return bats ? bats->GetLoadedBatAngle(player) : 0.0f;
}

int GameMatchOptions::BatSurfaceType(char player)
{
  Bats* bats = owner ? owner->GetBats() : nullptr;
  return bats ? bats->GetLoadedBatSurfaceType(player) : 0;
}

// The options pointer is null while no profile is loaded, so the fallback is passed along with it.
int GameMatchOptions::TrailSetting(int fallback) { return TrailSettingFromOptions(LoadedOptions(0), fallback); }

// The caller must fill in options beforehand: the current values are read as the starting point
// and then overwritten with the result.
void GameMatchOptions::AimGuideOptions(GuideOptions* options)
{
  *options = GuideOptionsFromPlayer(LoadedOptions(0), *options);
}

bool GameMatchScene::IsSplitScreen() { return owner->GetScene() && owner->GetScene()->SplitScreenMode() != 0; }

int GameMatchScene::DrawnView() { return owner->secondView; }

const Object* GameMatchScene::DisplayedObjects() { return owner->GetDisplayedObjects(); }

// The match keeps pointers to the members of this object, so it must outlive its use by the match
// and must not be moved. The roles in the braces are matched by position, so their order has to
// follow the members of the services structure.
void GameServices::Install(MatchContext* match)
{
  computer.game = match;
  MatchServicesInstall(match, {&options, &computer, &input, &scene, &presentation, &replay, &network, &competitions});
}
