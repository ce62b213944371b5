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
#include "Replay.h"
#include "TUser.h"
#include "User.h"
#include "Tournament.h"
#include "Trail.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr int MAX_SLOTS = 64;
}  // namespace

int GameServices::PointsPerGame()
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
const PlayerOptions* GameServices::LoadedOptions(char player)
{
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

int GameServices::ControlMode(char player)
{
  if (player != 0 && player != 1)
    return 2;
  const PlayerOptions* options = LoadedOptions(player);
  return options ? options->ModeSettings.ControlMode : controlMode[int(player)];
}

void GameServices::GetUserName(char player, char* out, int size)
{
  TUser* players = owner ? owner->GetTUser() : nullptr;
  // In a network game player 2 is the opponent, whose name the pre-game gave the players' record.
  const bool second = owner && owner->IsNetworkGame() ? true : players && players->GetUser2() && players->GetUser2()->IsLoaded();
  const bool loaded = players && players->IsUserLoaded() && (player == 0 || (player == 1 && second));
  if (!loaded || !out || size <= 0)
  {
    MatchServices::GetUserName(player, out, size);
    return;
  }
  snprintf(out, size_t(size), "%s", players->GetUserName(player));
}

bool GameServices::UserNameIsKnown(char player)
{
  if (player != 0)
    return true;
  TUser* players = owner ? owner->GetTUser() : nullptr;
  return players && players->IsUserLoaded();
}

int GameServices::GameSpeedOption()
{
  const PlayerOptions* options = LoadedOptions(0);
  return options ? options->Settings.GameSpeed : gameSpeedOption;
}

void GameServices::UpdateTickRate() { owner->UpdateTickRate(); }
void GameServices::SetTickRate(float rate) { owner->SetTickRate(rate); }
void GameServices::ApplyGameSpeed() { owner->ApplyGameSpeed(); }

void GameServices::PollInput()
{
  if (owner->input)
    owner->input->Poll();
}
void GameServices::ResetInputState(int ticks, char mode) { owner->ResetInputState(ticks, mode); }
void GameServices::DemoIdleResetTimer() { owner->GetParts()->DemoIdleResetTimer(0); }
void GameServices::EndDemo() { owner->GetParts()->DemoIdleStop(); }

void GameServices::HideWonSequenceModels()
{
  owner->HideModel(MODEL_SLOT_FORCE_FIELD_0);
  owner->HideModel(MODEL_SLOT_FORCE_FIELD_1);
}

void GameServices::SetSoundVolume(int slot, float volume)
{
  if (slot < 0 || slot >= MAX_SLOTS)
    return;
  nextVolume[slot] = volume;
  volumeSet[slot] = true;
}

void GameServices::PlaySound(int slot, const EngVector& at)
{
  if (game && game->simulating)
    return;
  float volume = 1.0f;
  if (slot >= 0 && slot < MAX_SLOTS && volumeSet[slot])
  {
    volume = nextVolume[slot];
    volumeSet[slot] = false;
  }
  owner->GetParts()->PlaySound(slot, volume);
  if (ReplayClass* replay = owner->GetReplay())
    replay->AddSoundEvent(slot);
}

void GameServices::RefreshScoreText() { owner->GetParts()->TextsUpdateScore(); }
void GameServices::HideMatchTexts() { owner->GetParts()->TextsHide(); }

void GameServices::ShowNamesAndScores(const char* name1, int points1, const char* name0, int points0)
{
  if (owner->GetScene())
    TextsSetNamesAndScores(owner->GetScene(), name1, points1, name0, points0, 1);
}

void GameServices::RefreshScene() { owner->RefreshScene(0); }
void GameServices::PlayGameWonSequence(char winner) { owner->PlayGameWonSequence(winner); }
void GameServices::StartGameOverScene() { owner->GetParts()->IntroGameOver(1); }

void GameServices::LeagueGameOver(int winnerPerson, int winnerPoints, int loserPoints)
{
  owner->GetParts()->LeagueGameOver(winnerPerson, winnerPoints, loserPoints);
}

void GameServices::TournamentGameOver(int winnerPerson) { ::TournamentGameOver(winnerPerson, false); }

int GameServices::CompetitionSpeedSetting()
{
  if (owner->GetGameType() == GAME_TYPE_LEAGUE)
    return owner->GetParts()->LeagueDifficultySetting();
  if (owner->GetGameType() == GAME_TYPE_TOURNAMENT)
    return TournamentRecord().difficulty;
  return ComputerServices::CompetitionSpeedSetting();
}

void GameServices::ShowSimulationProgress(MWinButton* button, const char* first, const char* second)
{
  if (!button)
    return;
  button->SetTexts(first, second);
  static double lastFrame = 0.0;
  const double now = EngMainGetTime();
  if (now - lastFrame < 0.05 && now >= lastFrame)
    return;
  lastFrame = now;
  owner->GetParts()->RenderFrameNow(0, 0);
}
void GameServices::BlocksWallHit() { ::BlocksBallHitsWall(owner); }
void GameServices::BlocksPointOver() { ::BlocksBallLost(owner); }
bool GameServices::DisksCheckBounce(float x, float y) { return owner->GetDisks()->BallBounce(x, y); }
void GameServices::DisksPointOver() { owner->GetDisks()->PointOver(); }
void GameServices::DisksStartNewMatch() { owner->GetDisks()->StartNewMatch(); }
void GameServices::ResetTrail()
{
  if (Trail* trail = owner->GetTrail())
    trail->Start();
}

void GameServices::HideTrail()
{
  if (Trail* trail = owner->GetTrail())
    trail->Stop();
}

void GameServices::TrailGameSpeed(float factor)
{
  if (Trail* trail = owner->GetTrail())
    trail->NewGameSpeedSet(factor);
}

void GameServices::ReplayNewPathShot(const Object& start, char kind, char hitter)
{
  if (ReplayClass* replay = owner->GetReplay())
    replay->NewPathShot(start, kind, hitter);
}

Object* GameServices::ReplayBall() { return owner->GetReplay() ? owner->GetReplay()->Ball() : nullptr; }

float GameServices::ReplaySpeedFactor() { return owner->GetReplay() ? owner->GetReplay()->SpeedFactor() : 1.0f; }

void GameServices::ReplayNoteHit(const EngVector& ball, const EngVector& firstBounce)
{
  if (ReplayClass* replay = owner->GetReplay())
    replay->NoteLastShot(ball, firstBounce);
}

bool GameServices::IsInstantReplayPlaying() { return owner->GetReplay() && owner->GetReplay()->IsLastShotPlaying(); }

void GameServices::StartInstantReplay()
{
  if (ReplayClass* replay = owner->GetReplay())
    replay->LastShotBegin();
}

bool GameServices::ReplayBatOf(int bat, ReplayBat* out)
{
  Bats* bats = owner->GetBats();
  // The match the program sets up before any player is loaded has no bats chosen yet: nothing to take.
  if (!bats || bats->GetLoadedType(bat) == LLBT_NONE)
    return false;
  _BatDesignMain* design = nullptr;
  out->haveDesign = bats->GetCurrentBatDesign(bat, false, &design) && design;
  if (out->haveDesign)
    std::memcpy(out->design, design, REPLAY_BAT_DESIGN_SIZE);
  // The bat as it is loaded: asking for the user's bat texture would load the user's bat in its place
  // (a computer's or the second player's recorded with the first player's bat).
  const char* texture = bats->MaterialTexture(bat);
  out->textureFile = texture ? texture : "";
  out->model = bats->GetLoadedBatModelNum(bat);
  out->surface = bats->GetLoadedBatSurfaceType(bat);
  out->angle = bats->GetLoadedBatAngle(bat);
  return true;
}

bool GameServices::ReplayBatsGive(const ReplayContents& replay)
{
  Bats* bats = owner->GetBats();
  if (!bats)
    return true;
  char user[REPLAY_NAME_SIZE] = {};
  GetUserName(0, user, sizeof user);
  for (int b = 0; b < 2; ++b)
  {
    // A human's texture is a painted TGA, a computer person's a BMP.
    const char* ending = replay.info.batOwner[b] < 2 ? "tga" : "bmp";
    const std::string path = std::string(GetTexOutPath(1)) + "/" + (EngFileIsNameSafe(user) ? user : "Player") +
                             "_LoadedReplayBat" + std::to_string(b) + "." + ending;
    EngFileDeleteIfExists(path.c_str(), 0);
    const std::vector<EngUInt8>& bytes = replay.texture[b];
    if (!EngFileSaveAtomically(path.c_str(), bytes.data(), unsigned(bytes.size())))
    {
      DebugError(ENG_FN, "Could not write to file <%s>", path.c_str());
      return false;
    }
    bats->SetReplayTextureFileName(b, path.c_str());
    _BatDesignMain design;
    std::memcpy(&design, replay.batDesign[b], REPLAY_BAT_DESIGN_SIZE);
    bats->SetReplayDesign(b, &design);
    bats->SetReplayBatLoaded(b);
  }
  return true;
}

void GameServices::InstantReplayCamera(const EngVector& hit, const EngVector& bounce)
{
  if (Camera* camera = owner->GetCamera())
    camera->SetupLastShot(hit, bounce);
}

float GameServices::LoadedBatAngle(char player)
{
  Bats* bats = owner ? owner->GetBats() : nullptr;
  return bats ? bats->GetLoadedBatAngle(player) : 0.0f;
}

int GameServices::BatSurfaceType(char player)
{
  Bats* bats = owner ? owner->GetBats() : nullptr;
  return bats ? bats->GetLoadedBatSurfaceType(player) : 0;
}

int GameServices::TrailSetting(int fallback) { return TrailSettingFromOptions(LoadedOptions(0), fallback); }

void GameServices::AimGuideOptions(GuideOptions* options)
{
  *options = GuideOptionsFromPlayer(LoadedOptions(0), *options);
}

bool GameServices::IsSplitScreen() { return owner->GetScene() && owner->GetScene()->SplitScreenMode() != 0; }

int GameServices::DrawnView() { return owner->secondView; }

const Object* GameServices::DisplayedObjects() { return owner->GetDisplayedObjects(); }
