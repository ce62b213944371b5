// GameMpMatch.cpp - the running game as the network match sees it (GameMpMatch.h).
#include "GameMpMatch.h"

#include "Bats.h"
#include "ControlIndicators.h"
#include "Game.h"
#include "GameParts.h"
#include "GameServices.h"
#include "Intro.h"
#include "MatchTexts.h"
#include "MpMatchScreens.h"
#include "MpPreGameScreen.h"
#include "DesignServices.h"
#include "PlayerOptions.h"
#include "Play.h"
#include "Replay.h"
#include "TUser.h"
#include "ZorvikScreens.h"

#include <algorithm>

// Carries the network match's requests to the parts of the running game and hands their answers
// back. It keeps no state of its own beyond the game pointer: the match context lives in the game,
// and screens, intro, replay and bats are looked up again on each call. While such a part is
// missing, an action is dropped and a query gives a neutral answer such as 0 or false. During the
// set-up exchange both directions go through the pre-game screen, so those calls have effect only
// while that screen can be found.
MatchContext* GameMpMatch::Match() { return &game->match; }

EngUInt32 GameMpMatch::CurrentScreen()
{
  ZorvikScreens* screens = game->GetScreens(1);
  // Zero stands for "no screen manager", so a caller comparing against a real screen id simply
  // gets no match.
  return screens ? screens->GetCurrentScreen() : 0;
}

void GameMpMatch::GoToScreen(EngUInt32 screen)
{
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->GoToScreen(screen);
}

void GameMpMatch::IntroGameOver(char gameWon)
{
  if (Intro* intro = game->GetIntro())
    intro->GameOver(gameWon);
}

void GameMpMatch::IntroStart(int type)
{
  if (Intro* intro = game->GetIntro())
    intro->Start(type);
}

void GameMpMatch::IntroEnd(int startType)
{
  if (Intro* intro = game->GetIntro())
    intro->End(startType, 1);
}

void GameMpMatch::IntroPauseMatch()
{
  if (Intro* intro = game->GetIntro())
    intro->PauseMatch();
}

bool GameMpMatch::ScreenConnectionLost(EngUInt32 screen)
{
  return MpMatchScreensConnectionLost(game, screen);
}

void GameMpMatch::SetupNewMatch() { game->SetupNewMatch(); }

void GameMpMatch::StartTimingGame()
{
  if (TUser* tuser = game->GetTUser())
    tuser->StartTimingGame(0);
}

// Takes the game back from a network match to single play. SetupNewMatch comes last on purpose: by
// then the game type, the state and the session have already been changed, so the new match is not
// set up with the network match's values. Moving it up would let it run while the game still
// counts as a network game.
void GameMpMatch::LeaveNetworkMatch()
{
  game->SetGameType(GAME_TYPE_SINGLE);
  game->SetGameState(GAME_STATE_INTRO);
  // GameOverDelay reports this counter, so clearing it keeps a won sequence in progress from
  // carrying over as a delay.
  game->match.info.wonSequenceCounter = 0;
  game->EndNetworkSession();
  game->SetupNewMatch();
}

int GameMpMatch::GameOverDelay() { return game->match.info.wonSequenceCounter; }

bool GameMpMatch::Is3DReady() { return game->match.info.ready != 0; }

bool GameMpMatch::LastShotReplayRunning()
{
  ReplayClass* replay = game->GetReplay();
  return replay && replay->IsLastShotPlaying();
}

void GameMpMatch::LastShotReplayTick()
{
  if (ReplayClass* replay = game->GetReplay())
    replay->LastShotTick();
}

void GameMpMatch::LastShotReplayEnd()
{
  if (ReplayClass* replay = game->GetReplay())
    replay->LastShotEnd();
}

void GameMpMatch::PlayGameWonSequence(char winner) { game->PlayGameWonSequence(winner); }

void GameMpMatch::HideScoreText() { TextsHide(); }

void GameMpMatch::PlayHitSound(char player) { game->PlayBatSounds(player); }

void GameMpMatch::ResetShotRecord() { game->ResetShotState(); }

void GameMpMatch::GetIndicators(float out[MPM_INDICATORS])
{
  ControlIndicators* indicators = game->indicators;
  // With nothing to send, the array is left as the caller passed it and no failure is reported, so
  // the caller must fill it beforehand.
  if (!indicators || !indicators->HasSendCopy())
    return;
  const GuideValues& v = indicators->SendCopy();
  // The order is part of the exchange: SetOpponentIndicators fills GuideValues by position from
  // the same five slots, with the angle at index 0 and the spin at index 4. A change here needs
  // the same change there.
  const float values[MPM_INDICATORS] = {v.angle, v.length, v.sideAngle, v.spinAngle, v.spin};
  std::copy(values, values + MPM_INDICATORS, out);
}

void GameMpMatch::SetOpponentIndicators(const float values[MPM_INDICATORS])
{
  if (ControlIndicators* indicators = game->indicators)
    indicators->received = GuideValues{values[0], values[1], values[2], values[3], values[4]};
}

// The opponent's loaded bat design follows the angle its bat was last seen at, so the bat goes back
// to that angle, not the design's own, when the opponent's hit resets its tilt.
void GameMpMatch::SetOpponentBatAngle(float radians)
{
  if (Bats* bats = game->GetBats())
    bats->SetLoadedBatAngle(1, radians);
}

void GameMpMatch::OpponentResume() { MpMatchScreensOpponentResume(game); }
void GameMpMatch::OpponentPlayAgain() { MpMatchScreensOpponentPlayAgain(game); }
void GameMpMatch::OpponentEndedGame() { MpMatchScreensOpponentEndedGame(game); }

int GameMpMatch::BatSync()
{
  const PlayerOptions* options = DesignGetOptions(0);
  // A stored slider outside the range is pulled to the nearest end, so 130 gives 100 and -5 gives
  // 0. The 80 applies only when there are no options at all; a stored 0 stays 0.
  return options ? std::clamp<int>(options->MpSettings.PreGameSlider, 0, 100) : 80;
}

// ---- The set-up exchange, answered by the pre-game screen ------------------------------------------
bool GameMpMatch::GetBatDesign(MpBatDesignMsg* out)
{
  ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game);
  // Without the screen the second half is not evaluated, so the message is left unwritten and must
  // not be read after a false result.
  return screen && screen->GetBatDesign(out);
}

bool GameMpMatch::GetDetails(MpDetailsMsg* out)
{
  ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game);
  return screen && screen->GetDetails(out);
}

const char* GameMpMatch::BatTextureFile()
{
  ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game);
  return screen ? screen->BatTextureFile() : "";
}

void GameMpMatch::IncomingBatDesign(const char* name, uint32_t version, const MpBatDesignWire* design)
{
  // Nothing is kept for later here: a design that arrives while there is no pre-game screen is
  // dropped. The texture and details handlers below do the same.
  if (ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game))
    screen->IncomingOpponentsBatDesign(name, version, design);
}

void GameMpMatch::IncomingBatTexture(const uint8_t* tga, uint32_t size)
{
  if (ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game))
    screen->IncomingOpponentsBatTexture(tga, size);
}

void GameMpMatch::OpponentGotBatTexture()
{
  if (ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game))
    screen->OpponentGotBatTexture();
}

void GameMpMatch::IncomingDetails(const MpDetailsMsg& details)
{
  if (ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game))
    screen->IncomingOpponentsDetails(details);
}

void GameMpMatch::StartPress()
{
  if (ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game))
    screen->StartPressed(0);
}
