// BlocksGame.cpp - the blocks mini-game in the running game (see BlocksGame.h).
#include "BlocksGame.h"

#include <cstdio>
#include <memory>

#include "BlocksTextures.h"
#include "CommonCC.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngTriangleList.h"
#include "IntroTypes.h"
#include "MatchContext.h"
#include "MWin.h"
#include "MatchServices.h"
#include "MenuScreens.h"
#include "ModelSlots.h"
#include "Play.h"
#include "PlayerOptions.h"
#include "PlayersScene.h"
#include "ScoresPair.h"
#include "ScoresScreen.h"
#include "Sprites.h"
#include "TUser.h"
#include "ZorvikScreenIds.h"

namespace
{
// Everything one blocks run needs, kept in a single object that the functions of this file share.
// The wall and the scores outlive a run, while the pictures and quad lists come and go with setUp.
struct BlocksState
{
  // True from BlocksCreateGraphics until BlocksDestroyGraphics or BlocksGameOver. Hits, lost
  // balls, ticks and drawing do nothing while it is false.
  bool setUp = false;
  BlocksWall wall;
  BlocksTextures textures;
  // One list of quads per texture, filled each frame with the cells that use it.
  std::unique_ptr<EngTriangleList> quads[BLOCKS_NUM_TEXTURES];
  double lastSpecialsStep = 0.0;
  bool gameOverWaiting = false;
  bool tableLoaded = false;  // the wall's table was asked for in this run
  double gameOverAt = 0.0;  // engine clock at which the game-over wait ends
  BlocksScores scores;
};

// The state is constructed at the first call and then lives until the program ends, so nothing is
// built before it is needed.
BlocksState& State()
{
  static BlocksState state;
  return state;
}

// Called after a wall hit and after a lost ball, to play the sound slots the wall has collected.
void PlayWallSounds(Game* game)
{
  for (int slot : State().wall.TakeSounds())
    PlayersOf(game).PlaySound(slot, 1.0f);
}

// At most once every (2 - game speed) x 0.5 seconds.
void SpecialsStep(Game* game)
{
  BlocksState& s = State();
  const MatchContext& m = *PlayersOf(game).Match();
  const double now = EngMainGetTime();
  // A faster game gives a shorter interval: speed 0.4 gives 1.6 x 0.5 = 0.8 s, and speed 1 gives
  // 0.5 s.
  const double every = (2.0 - double(m.gameSpeed)) * 0.5;
  if (now - s.lastSpecialsStep < every)
    return;
  s.lastSpecialsStep = now;
  const Object& ball = m.objects[OBJECT_BALL];
  s.wall.SpecialsStep(m.vars.phase == MATCH_PHASE_RALLY, ball.velocity.y < 0.0f, ball.position.y);
}

int ForceFieldOption(Game* game) { return MatchServicesOf(PlayersOf(game).Match())->options->ForceField(0); }

// The score must already be in the local list, because only the last one added is submitted.
// BlocksGameOver keeps it before it opens the popup. Any result other than OK submits nothing.
void OfferSubmissionDone(MWin*, char result, void*)
{
  if (result == MWIN_POPUP_RESULT_OK)
    State().scores.SubmitLastAddedLocalScore(RunningPlayers().Window());
}

void DestroyQuads()
{
  for (auto& q : State().quads)
    q.reset();
}
}  // namespace

bool BlocksIsSetUp() { return State().setUp; }
int BlocksGetScore() { return State().wall.GetScore(); }
BlocksWall& BlocksGetWall() { return State().wall; }
BlocksScores& BlocksGetScores() { return State().scores; }
bool BlocksIsGameOverWaiting() { return State().gameOverWaiting; }

// Each game speed has its own score set, numbered from 1: speed 0 uses set 1 and speed 9 uses set
// 10. A speed outside 0..9 is taken as 5, hence set 6.
unsigned BlocksScoreSet(int gameSpeed)
{
  if (gameSpeed < 0 || gameSpeed > 9)
    gameSpeed = 5;
  return unsigned(gameSpeed + 1);
}

namespace
{
// The period the Blocks screen shows (kept with its list choice).
_ScoresRange ShownRange()
{
  unsigned char settings[BlocksScores::kSettingsSize];
  State().scores.GetSettings(settings);
  // The second settings byte holds the period. A value beyond the known ranges falls back to the
  // year instead of being cast to an invalid enumerator.
  return settings[1] < SCORES_NUM_RANGES ? _ScoresRange(settings[1]) : SCORES_RANGE_YEAR;
}
}  // namespace

bool BlocksCheckScoreLists(Game* game)
{
  return State().scores.CheckInstances(BlocksScoreSet(SettingsGetGameSpeed()), ShownRange(), ScoresCurrentPlayer(game));
}

void BlocksUpdateScoreboard(Game* game)
{
  if (!game)
    return;
  const BlocksWall& w = State().wall;
  PlayersScene& scene = PlayersOf(game);
  // The places for the two players' names and scores are reused: the first pair shows the score,
  // the second the lives left.
  scene.ShowNamesAndScores(EngLanguagesGetStringOrDefault("SCORE", "Score"), w.GetScore(),
                           EngLanguagesGetStringOrDefault("LIVES", "Lives"), w.GetLives(), 0);
  scene.TextsSetupTexture();
}

void BlocksCreateGraphics(Game* game)
{
  BlocksState& s = State();
  // A failed load is only logged. The run is still set up, so the game can go on without its
  // pictures.
  if (!s.textures.Create())
    DebugError(ENG_FN, "The blocks picture could not be loaded.");
  DestroyQuads();
  if (EngTriangleListIsAvailable())
    for (int t = 0; t < BLOCKS_NUM_TEXTURES; t++)
    {
      auto list = std::make_unique<EngTriangleList>();
      // Sized for the worst case, a full wall in which every cell uses the same texture, at two
      // triangles a cell. The index t counts the variants of type 0 first, then those of type 1,
      // as BlocksRenderWall does. A list that cannot be created leaves its slot null, and its
      // cells are then not drawn.
      if (list->Create(ETLT_POS_COL_TEX, s.textures.Get(t / BLOCKS_NUM_VARIANTS, t % BLOCKS_NUM_VARIANTS),
                       2 * BLOCKS_MAX_ROWS * BLOCKS_MAX_COLUMNS))
        s.quads[t] = std::move(list);
    }
  s.setUp = true;
  // Makes BlocksTick load the wall's table again for this run.
  s.tableLoaded = false;
  s.gameOverWaiting = false;
  BlocksUpdateScoreboard(game);
  if (game)
    PlayersOf(game).RefreshSceneTexts(1);
}

void BlocksDestroyGraphics()
{
  BlocksState& s = State();
  // The lists were created with these textures, so they go before the textures do.
  DestroyQuads();
  s.textures.Destroy();
  s.setUp = false;
  PlatformDestroyGraphics();
}

void BlocksResetGame()
{
  State().wall.Reset();
  State().gameOverWaiting = false;
}

void BlocksBallHitsWall(Game* game)
{
  BlocksState& s = State();
  if (!s.setUp || !game)
    return;
  MatchContext& m = *PlayersOf(game).Match();
  Object& ball = m.objects[OBJECT_BALL];
  const BlocksHitResult hit =
    s.wall.BallHitsWall(ball.position.x, ball.position.z, m.vars.ffAmount[0], ForceFieldOption(game));
  PlayWallSounds(game);
  // When the hit reports a stopper, the ball is put on a new rally path. It keeps its x and z,
  // starts half a block height in front of the wall and moves slowly back towards the player, who
  // is at negative y.
  if (Play* play = hit.stopper ? PlayersOf(game).GamePlay() : nullptr)
  {
    Object start = ball;
    start.position.y = -s.wall.GetHalfHeight();
    start.velocity = EngVector{0.0f, -0.2f, 0.0f};
    play->BallPathSet(&start, BALL_PATH_RALLY, 1);
  }
  BlocksUpdateScoreboard(game);
  // A cleared wall gets no step of the specials from this hit.
  if (!hit.cleared)
    SpecialsStep(game);
}

void BlocksBallLost(Game* game)
{
  BlocksState& s = State();
  MatchContext* m = PlayersOf(game).Match();
  // While the game-over wait runs, further lost balls are ignored; otherwise they would be counted
  // again and push the end of the wait back.
  if (!s.setUp || !m || m->gameState != GAME_STATE_BLOCKS || s.gameOverWaiting)
    return;
  const bool last = s.wall.BallLost();
  PlayWallSounds(game);
  BlocksUpdateScoreboard(game);
  if (last)
  {
    // The game-over text shows while the game goes on; BlocksTick ends the run.
    s.gameOverWaiting = true;
    s.gameOverAt = EngMainGetTime() + BLOCKS_GAME_OVER_SECONDS;
    m->info.showWinnerCountdown = 1;
  }
}

void BlocksTick(Game* game)
{
  BlocksState& s = State();
  if (!s.setUp || !game)
    return;
  PlayersScene& scene = PlayersOf(game);
  MatchContext& m = *scene.Match();
  if (s.gameOverWaiting)
  {
    // During the wait the flag is set anew in each tick and the blocks stand still, as the return
    // skips everything below.
    if (EngMainGetTime() < s.gameOverAt)
    {
      m.info.showWinnerCountdown = 1;
      return;
    }
    m.info.showWinnerCountdown = 0;
    s.gameOverWaiting = false;
    BlocksGameOver(game);
    return;
  }
  // The scene loads its table while the menus are still fading out; the wall's table comes with play.
  if (!s.tableLoaded && scene.HasModels() && !scene.ScreensOn())
  {
    // Set before loading, so the table is asked for once a run, however many ticks follow.
    s.tableLoaded = true;
    scene.LoadTableSet(1);
    scene.HideModel(MODEL_SLOT_TABLE);
    scene.ShowModel(MODEL_SLOT_BLOCKS_TABLE);
  }
  s.wall.SlideBlocks(RunningPlayers().Match()->scaledTickDt);
  // Outside a rally no wall hits arrive to drive the specials, so the tick does it in the serve
  // phase. Both callers share one timer, so the interval holds across them.
  if (m.vars.phase == MATCH_PHASE_SERVE)
    SpecialsStep(game);
  const Object& ball = m.objects[OBJECT_BALL];
  if (s.wall.GetWallHitCountdown() > 0 && ball.velocity.y > 0.0f && ball.position.y < -BLOCKS_HALF_TABLE_WIDTH / 4.0f)
  {
    // Slows or speeds the tick rate halfway towards the frame rate while the ball flies at the
    // wall from far off: a tick rate of 200 with 100 frames gives 150. The countdown falls only in
    // ticks that do this.
    scene.SetTickRate((m.tickRate + EngMainFramesPerSecond) * 0.5f);
    s.wall.SetWallHitCountdown(s.wall.GetWallHitCountdown() - 1);
  }
}

void BlocksRender(Game* game)
{
  const MatchContext* m = PlayersOf(game).Match();
  if (m && m->gameState == GAME_STATE_BLOCKS)
    BlocksRenderWall();
}

void BlocksRenderWall()
{
  BlocksState& s = State();
  if (!s.setUp)
    return;
  EngDevice* device = EngDeviceGetCurrent();
  if (!device)
    return;
  const BlocksWall& w = s.wall;
  const float hw = w.GetHalfWidth(), hh = w.GetHalfHeight(), y = -0.001f;
  // The number of quads filled so far for each texture in this frame.
  int used[BLOCKS_NUM_TEXTURES] = {};
  for (int i = 0; i < w.GetRows(); i++)
    for (int j = 0; j < w.GetColumns(); j++)
    {
      const BlocksCell& c = w.Cell(i, j);
      if (!c.present || c.type < 0 || c.type >= BLOCKS_NUM_TYPES)
        continue;
      // The inverse of the split in BlocksCreateGraphics. If there were 4 variants, type 2 with
      // variant 5 would give 2 x 4 + 1 = 9.
      const int t = c.type * BLOCKS_NUM_VARIANTS + (c.variant % BLOCKS_NUM_VARIANTS);
      EngTriangleList* q = s.quads[t].get();
      if (!q)
        continue;
      // Each quad takes two triangles, so the third cell of a texture fills triangles 4 and 5.
      const unsigned k = unsigned(used[t]) * 2;
      const float x0 = c.x - hw, x1 = c.x + hw, z0 = c.z - hh, z1 = c.z + hh;
      // The picture's top row at the block's top.
      q->SetPositions(k, x0, y, z1, x1, y, z1, x1, y, z0);
      q->SetTextureCoordinates(k, 0, 0, 1, 0, 1, 1);
      q->SetPositions(k + 1, x0, y, z1, x1, y, z0, x0, y, z0);
      q->SetTextureCoordinates(k + 1, 0, 0, 1, 1, 0, 1);
      q->SetColour(k, 1, 1, 1, 1);
      q->SetColour(k + 1, 1, 1, 1, 1);
      used[t]++;
    }
  EngMatrix identity;
  // The corners above are already in scene coordinates, so no transform may be left over from
  // earlier drawing.
  identity.SetIdentity();
  device->SetTransformMatrix(&identity);
  device->TurnOffLighting();
  device->EnableBlendingType(0);
  device->SetAlphaModulate();
  const bool twoSided = device->IsShowingTwoSidedPolygons();
  device->ShowTwoSidedPolygons(true);
  for (int t = 0; t < BLOCKS_NUM_TEXTURES; t++)
    if (used[t] > 0 && s.quads[t])
    {
      s.quads[t]->StartDrawing();
      // Only the triangles filled in this frame are drawn; those behind them can still hold blocks
      // from an earlier one.
      s.quads[t]->Draw(0, unsigned(used[t]) * 2);
      s.quads[t]->AfterDrawing();
    }
  // Puts back the setting found before drawing rather than a fixed one.
  device->ShowTwoSidedPolygons(twoSided);
  device->DisableBlending();
  device->TurnOnLighting();
}

void BlocksGameOver(Game* game)
{
  BlocksState& s = State();
  // Read before BlocksResetGame resets the wall, as both the score list and the record offer below
  // need it.
  const int score = s.wall.GetScore();
  if (game)
    s.scores.KeepScore(BlocksScoreSet(SettingsGetGameSpeed()), ShownRange(), ScoresCurrentPlayer(game), score);
  s.setUp = false;
  DestroyQuads();
  s.textures.Destroy();
  BlocksResetGame();
  // Without a game only the clean-up above takes place: no score is kept and no menu or offer
  // follows.
  if (!game)
    return;
  PlayersScene& scene = PlayersOf(game);
  scene.Match()->info.showWinnerCountdown = 0;
  scene.IntroStart(INTRO_START_BLOCKS);
  // The offer of a new record to the world list.
  const int range = s.scores.FindNewRecordRange(ScoresCurrentPlayer(game));
  MWin* mwin = scene.Window();
  // The offer needs a record range (negative means none), a score above 0 and a window that is on
  // and shows no other popup, so an open question is not replaced.
  if (range >= 0 && score > 0 && mwin && mwin->IsOn() && !mwin->IsPopupOn())
    mwin->PopupOkCancel(nullptr, ScoresPair::MakeRecordOffer(range, score).c_str(), &OfferSubmissionDone, nullptr);
}

namespace
{
// Leaving the Blocks screen: the score choices kept in the player's options, the screen's table and
// score lists and the screen's pictures let go.
void LeaveScoresScreen()
{
  BlocksState& s = State();
  unsigned char settings[BlocksScores::kSettingsSize];
  // The choices have to be fetched and stored before the scores are destroyed below.
  s.scores.GetSettings(settings);
  Design().SetBlocksSettings(settings);
  BlocksScreenRelease();
  s.scores.Destroy();
  PlatformDestroyGraphics();
}
}  // namespace

void BlocksStartGame()
{
  Game* game = RunningGame();
  if (!game)
    return;
  PlayersScene& scene = PlayersOf(game);
  scene.SetGameType(GAME_TYPE_BLOCKS);
  // The score screen is released before the run's own graphics are created. The other way round,
  // its PlatformDestroyGraphics call would come after the new pictures had been made.
  LeaveScoresScreen();
  BlocksResetGame();
  BlocksCreateGraphics(game);
  scene.IntroEnd(INTRO_END_BLOCKS, 1);
  BlocksUpdateScoreboard(game);
}

void BlocksBackToMainMenu()
{
  // The choices are stored and the lists released even when there are no menu screens to go to.
  LeaveScoresScreen();
  if (MenuScreens* screens = RunningPlayers().Screens())
    screens->GoToScreen(GAME_START_SCREEN);
}
