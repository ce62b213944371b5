// Disks.cpp - the disks mini-game in the running game (see Disks.h).
#include "Disks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ComputerData.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngRandom.h"
#include "IntroTypes.h"
#include "MatchContext.h"
#include "MWin.h"
#include "MatchServices.h"
#include "MenuScreens.h"
#include "ModelSlots.h"
#include "Play.h"
#include "PlayerOptions.h"
#include "PlayersScene.h"
#include "ScoresScreen.h"
#include "Sprites.h"
#include "TUser.h"
#include "ZorvikScreenIds.h"

namespace
{
// Runs one disks game from the first serve to the end scene. StartNewMatch resets the run,
// BallBounce and PointOver turn match events into points and Tick moves the timer, the texts and
// the timed end. A cleared row of disks and a lost life both go through NextOpponentOrLoseLife,
// which either sets up the next disk or calls GameOver. The score, the hit count and the two timer
// angles are shared by these paths, and once gameOverWaiting is set, bounces and point ends are
// ignored until Tick has opened the end scene. The free functions at the end start and leave the
// game from its set-up screen.
constexpr float kPi = 3.14159265f;

void OfferSubmissionDone(MWin*, char result, void* user)
{
  PlayersScene& scene = RunningPlayers();
  // The answer can arrive after the scene has changed, so user is compared with the scene's
  // present Disks before it is used as one.
  if (result != MWIN_POPUP_RESULT_OK || !scene.DisksGame() || scene.DisksGame() != user)
    return;
  static_cast<Disks*>(user)->GetScores().SubmitLastAddedLocalScore(scene.Window());
}

}  // namespace

Disks::Disks(Game* owner) : game(owner)
{
  disk.position = EngVector{0.0f, 0.0f, 0.0f};
  disksForOpponent = 3;
}

Disks::~Disks()
{
  // The disk model was linked to the addresses of disk and its rotation, so the links have to go
  // before this object's memory does.
  if (game)
    PlayersOf(game).UnlinkModels(&disk, &disk + 1);
}

int Disks::GetOption() const
{
  const PlayerOptions* o = PlayersOf(game).Player1Options();
  const int option = o ? o->DisksDifficulty : 0;
  return option >= 0 && option < DISKS_NUM_OPTIONS ? option : 0;
}

int Disks::Opponent() const { return game ? PlayersOf(game).Match()->objects[OBJECT_BAT_1].kind : 2; }

void Disks::PlaySound(int slot)
{
  if (game)
    PlayersOf(game).PlaySound(slot, 1.0f);
}

void Disks::StartNewMatch()
{
  if (!game)
    return;
  // The counters are reset before the calls below: SetBanner and RefreshScoreTexts show values as
  // they stand, and ShowDiskModel, reached through NewDisk, works from disksCleared. Clearing
  // scoreKept lets KeepScore store this run.
  PrepareComputerServe();
  score = DisksScore{};
  disksCleared = 0;
  won = false;
  scoreKept = false;
  gameOverWaiting = false;
  floatText.clear();
  SetBanner(true);
  NewDisk(true);
  RefreshScoreTexts();
}

void Disks::PrepareComputerServe()
{
  if (!game)
    return;
  PlayersOf(game).SetServer(1);
  PlayersOf(game).SetHitter(1);
  MatchServicesOf(PlayersOf(game).Match())->computer->ControlModeAutoMoveResetAll();
}

void Disks::NewDisk(bool place)
{
  hits = 0;
  disksForOpponent = DisksPerOpponent(PeopleGetDifficulty(char(Opponent())));
  // The limits leave room for the disk's own radius. With option 0 (radius 0.25) halfWidth is
  // 0.7625 - 0.25 = 0.5125 and d is 1.37 - 0.25 - 0.019 = 1.101, so y starts from 0.7 x 1.101 x
  // 0.98 = 0.755 before the random part is added.
  const float radius = GetRadius();
  if (place)
  {
    const float halfWidth = DISKS_TABLE_WIDTH / 2.0f - radius;
    const float d = DISKS_TABLE_LENGTH / 2.0f - radius - DISKS_BALL_RADIUS;
    disk.position.x = EngMiscRandFloat(halfWidth, 1) * 0.98f;
    disk.position.y = (0.7f * d + EngMiscRandFloat(0.3f * d, 0)) * 0.98f;
  }
  disk.position.z = 0.0f;
  disk.rotation = EngVector{0.0f, 0.0f, 0.0f};
  // Both angles go to zero together; with timerAngle alone, the shown dial would wind back over
  // several ticks and could still count as run out.
  timerAngle = shownAngle = 0.0f;
  fadeIn = true;
  fade = 0.0f;
  ShowDiskModel();
}

void Disks::ShowDiskModel()
{
  if (!game)
    return;
  PlayersScene& scene = PlayersOf(game);
  // Disks still to come after this one: the first of five gives 4, the last gives 0.
  const int left = std::clamp(disksForOpponent - disksCleared - 1, 0, 4);
  // The mesh's radius is 50 units: the size makes the drawn disk as large as the one that scores.
  if (scene.LoadDisk(left, 2.0f * GetRadius() / 0.9f))
  {
    UpdateDiskModel();
    UpdateDiskColour();
    scene.ShowModel(MODEL_SLOT_DISK);
  }
}

void Disks::UpdateDiskModel()
{
  if (!game)
    return;
  PlayersScene& scene = PlayersOf(game);
  // The model gets pointers, so Tick can turn the disk by writing disk.rotation without linking
  // again.
  scene.LinkModelDirect(MODEL_SLOT_DISK, &disk);
  scene.LinkModelRotation(MODEL_SLOT_DISK, &disk.rotation);
}

void Disks::SetDiskColour(float r, float g, float b)
{
  if (!game)
    return;
  PlayersScene& scene = PlayersOf(game);
  scene.SetModelColour(MODEL_SLOT_DISK, r, g, b);
  scene.SetModelSpecular(MODEL_SLOT_DISK, r, g, b, 32.0f);
}

void Disks::UpdateDiskColour()
{
  if (hits == 0)
    SetDiskColour(0.45f, 0.85f, 1.0f);
  else
    SetDiskColour(1.0f, 0.85f, 0.0f);
}

void Disks::SetBanner(bool opponent)
{
  // The text is built here and not updated later, so the new opponent or the new number of lives
  // must be set before the call.
  bannerOpponent = opponent;
  if (opponent)
    banner = PeopleGet(Opponent()).name;  // whole: a person's name may be longer than any line buffer
  else
    banner = std::string(EngLanguagesGetStringOrDefault("LIVES", "Lives")) + ": " + std::to_string(score.lives);
  bannerShown = true;
  bannerTime = 0.0f;
}

void Disks::UpdateScore(int points, float multiplier, bool shotBonus, bool atBall, bool showText)
{
  if (!game)
    return;
  // Zero points skip the award and just redraw the score line; RefreshScoreTexts relies on this.
  if (points != 0)
  {
    DisksAward a;
    a.points = points;
    a.multiplier = multiplier;
    a.shotBonus = shotBonus;
    const GameVariables& v = PlayersOf(game).Match()->vars;
    a.lastShotType = v.lastShotType;
    a.forceFieldValue = v.ffAmount[0];
    a.forceFieldOption = MatchServicesOf(PlayersOf(game).Match())->options->ForceField(0);
    a.opponentPerson = Opponent();
    a.opponentDifficulty = PeopleGetDifficulty(char(Opponent()));
    a.diskOption = GetOption();
    const int awarded = DisksAwardPoints(a);
    // Add stops the score at 0, but the floating text below shows the award itself, not the change
    // in score.
    if (score.Add(awarded))
      PlaySound(DISKS_SOUND_EXTRA_LIFE);
    if (showText)
    {
      char text[32];
      if (awarded > 0)
        snprintf(text, sizeof text, "%d", awarded);
      else if (awarded < 0)
        snprintf(text, sizeof text, "%d ", awarded);
      else
        text[0] = 0;
      floatText = text;
      floatLife = 1.0f;
      (void)atBall;
    }
  }
  PlayersScene& scene = PlayersOf(game);
  scene.ShowNamesAndScores(EngLanguagesGetStringOrDefault("SCORE", "Score"), score.score,
                           EngLanguagesGetStringOrDefault("LIVES", "Lives"), score.lives, 0);
  scene.TextsSetupTexture();
}

bool Disks::BallBounce(float x, float y)
{
  if (!game || gameOverWaiting)
    return true;
  const GameVariables& v = PlayersOf(game).Match()->vars;
  if (v.lastHitter != 0)
    return true;
  const float radius = GetRadius();
  const float dx = x - disk.position.x, dy = y - disk.position.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // A ball exactly on the rim is a hit. The miss goes through the award's factors too: at option 3
  // against a difficulty of 0.5, -10 x 1.75 x 1.6 = -28, which is rounded to -30.
  if (d > radius)
  {
    UpdateScore(-10, 1.0f, false, true, false);
    return true;
  }
  hits++;
  // The strike's distance behind the player's own end line adds to the factor.
  const EngVector strike = v.hitPosition[0];
  // The player's side has negative y, so the sign is turned to give the distance from the net.
  const float m = DisksHitFactor(d, radius, -strike.y);
  if (hits == 1)
  {
    UpdateScore(50, m, true, true, true);
    PlaySound(DISKS_SOUND_FIRST_HIT);
    // The first hit gives back half a turn of the timer, but not more than has been used.
    timerAngle = std::max(0.0f, timerAngle - kPi);
  }
  else
  {
    disksCleared++;
    if (disksCleared < disksForOpponent)
    {
      UpdateScore(50, m, true, true, true);
      PlaySound(DISKS_SOUND_NEXT_DISK);
      NewDisk(true);
    }
    else
    {
      // The award comes first because it reads the opponent's difficulty, and the next call may
      // already put another person at the table.
      UpdateScore(250, m, true, true, true);
      NextOpponentOrLoseLife(true);
      if (gameOverWaiting)
        return false;
    }
  }
  UpdateDiskColour();
  return true;
}

void Disks::PointOver()
{
  if (!game || gameOverWaiting)
    return;
  // This is a reference to the live match state, so the end of the point is judged before
  // PrepareComputerServe changes server and hitter.
  const GameVariables& v = PlayersOf(game).Match()->vars;
  const bool out = v.pointEnd == POINT_END_OUT;
  const bool bounced = v.pointEnd == POINT_END_NONE && v.bounceCounter >= 1;
  const bool player = v.lastHitter == 0;
  // Half a turn is given back for a let and for the two ends the player wins: the computer hits
  // out, or the player's ball has bounced without a return. Other ends leave the timer as it is.
  if (v.pointEnd == POINT_END_LET || (out && !player) || (bounced && player))
    timerAngle = std::max(0.0f, timerAngle - kPi);
  int points = 0;
  if (out)
    points = player ? -50 : 50;
  else if (bounced)
    points = player ? 50 : -50;
  if (points != 0)
  {
    // These ends count without the award's factors.
    if (score.Add(points))
      PlaySound(DISKS_SOUND_EXTRA_LIFE);
    char text[32];
    snprintf(text, sizeof text, points > 0 ? "%d" : "%d ", points);
    floatText = text;
    floatLife = 1.0f;
    RefreshScoreTexts();
  }
  // The computer serves every point.
  PrepareComputerServe();
}

void Disks::NextOpponentOrLoseLife(bool next)
{
  if (!game)
    return;
  PlayersScene& scene = PlayersOf(game);
  if (next)
  {
    PlaySound(DISKS_SOUND_NEXT_OPPONENT);
    const int person = Opponent();
    // The persons form two rows, 2 to 16 and 17 to 32, matching the two starts offered on the
    // set-up screen. Beating the last of either row wins the run.
    if (person == 16 || person >= 32)
    {
      GameOver(true);
      return;
    }
    // Cleared disks are forgotten for a new opponent, while a lost life keeps them. The new kind
    // must be stored before SetBanner and NewDisk below, since both read it through Opponent.
    disksCleared = 0;
    PlayersOf(game).Match()->objects[OBJECT_BAT_1].kind = person + 1;
    scene.IntroSetPerson(1, person + 1);
    scene.IntroSetCompPerson(1, person + 1);
    scene.SetupPlayerModels(1, 1);
    scene.SetupPlayersForMatch();
  }
  else
  {
    score.lives--;
    if (score.lives <= 0)
    {
      score.lives = 0;
      GameOver(false);
      return;
    }
    PlaySound(DISKS_SOUND_LIFE_LOST);
    PrepareComputerServe();
    // A let carries no points in PointOver, so the lost life does not cost score as well.
    PlayersOf(game).Match()->vars.pointEnd = POINT_END_LET;
    if (Play* play = scene.GamePlay())
    {
      play->ResetForPoint();
      play->BallPathStop();
    }
  }
  SetBanner(next);
  // After a lost life the replacement disk starts with no hits and a fresh timer, so an earlier
  // single hit on the old one is lost.
  NewDisk(true);
  RefreshScoreTexts();
}

void Disks::KeepScore()
{
  // The flag starts true and is cleared by StartNewMatch, so a call before any run, or a second
  // call in the same run, stores nothing.
  if (!game || scoreKept)
    return;
  scoreKept = true;
  scores.KeepScore(DisksCurrentScoreSet(), SCORES_RANGE_ALL, ScoresCurrentPlayer(game), score.score);
}

void Disks::GameOver(bool hasWon)
{
  if (!game)
    return;
  won = hasWon;
  KeepScore();
  if (TUser* user = PlayersOf(game).Records())
    user->StopTimingGame(0);
  PlayersOf(game).HideModel(MODEL_SLOT_DISK);
  // The end texts show while the game keeps running; Tick goes on to the end scene.
  PlayersOf(game).Match()->info.winner = hasWon ? 0 : 1;
  PlayersOf(game).Match()->info.showWinnerCountdown = 1;
  gameOverWaiting = true;
  // The wait is measured on the engine clock, not by adding up ticks.
  gameOverAt = EngMainGetTime() + DISKS_GAME_OVER_SECONDS;
  bannerShown = false;
}

void Disks::Tick()
{
  if (!game)
    return;
  // A tick time of zero or less is replaced by a sixtieth of a second, so the animations keep
  // moving.
  const float dt = PlayersOf(game).Match()->tickTime > 0.0f ? PlayersOf(game).Match()->tickTime : 1.0f / 60.0f;
  if (gameOverWaiting)
  {
    if (EngMainGetTime() < gameOverAt)
    {
      // The countdown is set again on each waiting tick, which holds the end texts up until the
      // time is over.
      PlayersOf(game).Match()->info.showWinnerCountdown = 1;
      return;
    }
    gameOverWaiting = false;
    PlayersOf(game).Match()->info.showWinnerCountdown = 0;
    PlayersOf(game).IntroStart(INTRO_START_DISKS);
    const int range = scores.FindNewRecordRange(ScoresCurrentPlayer(game));
    MWin* mwin = PlayersOf(game).Window();
    // The offer needs a record, a score above zero and a window that is on with no other popup. It
    // passes this object as user, which OfferSubmissionDone checks.
    if (range >= 0 && score.score > 0 && mwin && mwin->IsOn() && !mwin->IsPopupOn())
      mwin->PopupOkCancel(nullptr, ScoresPair::MakeRecordOffer(range, score.score).c_str(), &OfferSubmissionDone,
                          this);
    return;
  }
  if (floatLife > 0.0f)
  {
    floatLife -= dt;
    if (floatLife <= 0.0f)
      floatText.clear();
  }
  if (fadeIn)
  {
    fade = std::min(1.0f, fade + 1.5f * dt);
    fadeIn = fade < 1.0f;
  }
  // The shown angle follows the timer at 5 radians a second in either direction, so a returned
  // half turn takes about 0.63 seconds to appear.
  const float step = 5.0f * dt;
  shownAngle = shownAngle < timerAngle ? std::min(timerAngle, shownAngle + step) : std::max(timerAngle, shownAngle - step);
  if (bannerShown)
  {
    bannerTime += dt;
    if (bannerTime > 3.8f)
      bannerShown = false;
  }
  const GameVariables& v = PlayersOf(game).Match()->vars;
  if (v.phase == MATCH_PHASE_SERVE || v.phase == MATCH_PHASE_RALLY)
    disk.rotation.z = std::fmod(shownAngle, 2.0f * kPi);
  if (v.phase != MATCH_PHASE_RALLY)
    return;
  // The timer runs in rallies alone, on the match's scaled tick time. From zero, a full turn takes
  // about 7.85 of its units at option 0 (speed 0.8) and 4.05 at option 3 (speed 1.55).
  timerAngle = std::min(DISKS_TIMER_LIMIT, timerAngle + RunningPlayers().Match()->scaledTickDt * DisksGetOption(GetOption()).timerSpeed);
  bool blink = shownAngle > 1.5f * kPi;
  // The shown dial decides, not timerAngle. A first hit that BallBounce has already counted lowers
  // the dial above before this test, and so still saves the life.
  if (shownAngle >= DISKS_TIMER_LIMIT)
  {
    shownAngle = DISKS_TIMER_LIMIT;
    const Object& ball = PlayersOf(game).Match()->objects[OBJECT_BALL];
    // Time running out does not cut the rally short. The life goes when the player lets the ball
    // pass 0.3 beyond the end line or drop 0.2 below the table, or when the player's own shot has
    // bounced.
    const bool lost = v.nextHitter == 0 && (ball.position.y < -DISKS_TABLE_LENGTH / 2.0f - 0.3f || ball.position.z < -0.2f);
    const bool bounced = v.lastHitter == 0 && v.bounceCounter >= 1;
    if (lost || bounced)
    {
      NextOpponentOrLoseLife(false);
      return;
    }
    blink = true;
  }
  if (blink)
  {
    // The phase swings between 0 and a full turn, turning round at each end, and the brightness
    // stays between 0.5 and 1. The colours are those of UpdateDiskColour, dimmed.
    blinkPhase += float(blinkDirection) * 10.0f * dt;
    if (blinkPhase < 0.0f || blinkPhase > 2.0f * kPi)
    {
      blinkDirection = static_cast<signed char>(-blinkDirection);
      blinkPhase = std::clamp(blinkPhase, 0.0f, 2.0f * kPi);
    }
    const float l = std::fabs(std::sin(blinkPhase)) * 0.5f + 0.5f;
    if (hits == 0)
      SetDiskColour(0.45f * l, 0.85f * l, l);
    else
      SetDiskColour(l, 0.85f * l, 0.0f);
  }
}

void Disks::RenderTexts()
{
  const MatchContext* m = PlayersOf(game).Match();
  if (!m || m->gameType != GAME_TYPE_DISKS || m->gameState != GAME_STATE_MATCH || gameOverWaiting)
    return;
  PlayersScene& scene = PlayersOf(game);
  if (!scene.HasScene())
    return;
  if (bannerShown && !banner.empty())
  {
    int rgb[3] = {255, 51, 26};
    if (bannerOpponent)
      scene.PlayerColour(1, rgb);
    scene.DrawCentredText(320, 400, 30.0f, 30.0f, banner.c_str(), 2.0f, rgb[0], rgb[1], rgb[2]);
  }
  if (!floatText.empty())
  {
    if (floatText[0] == '-')
      scene.DrawCentredText(320, 140, 40.0f, 40.0f, floatText.c_str(), 2.0f, 184, 17, 4);
    else
      scene.DrawCentredText(320, 140, 40.0f, 40.0f, floatText.c_str(), 2.0f, 119, 221, 119);
  }
}

unsigned DisksCurrentScoreSet()
{
  // Without a match these defaults select the sets from 2000 with option 0.
  int controlMode = 2, option = 0;
  PlayersScene& scene = RunningPlayers();
  if (scene.Match())
  {
    controlMode = MatchServicesOf(scene.Match())->options->ControlMode(0);
    if (const PlayerOptions* o = scene.Player1Options())
      option = o->DisksDifficulty;
  }
  return DisksGetScoreSet(controlMode, option, SettingsGetGameSpeed());
}

void DisksStartGame()
{
  PlayersScene& scene = RunningPlayers();
  if (!scene.Match())
    return;
  scene.SetGameType(GAME_TYPE_DISKS);
  // The screen's table must let go of the score lists before Destroy frees them, and the scene is
  // left last.
  DisksScreenRelease();
  if (Disks* disks = scene.DisksGame())
    disks->GetScores().Destroy();
  PlatformDestroyGraphics();
  if (TUser* user = scene.Records())
    user->StartTimingGame(0);
  scene.IntroEnd(INTRO_END_DISKS, 1);
}

void DisksBackToMainMenu()
{
  PlayersScene& scene = RunningPlayers();
  if (!scene.Match())
    return;
  DisksScreenRelease();
  if (Disks* disks = scene.DisksGame())
    disks->GetScores().Destroy();
  PlatformDestroyGraphics();
  if (MenuScreens* screens = scene.Screens())
    screens->GoToScreen(GAME_START_SCREEN);
}
