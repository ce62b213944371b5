// MpSetupExchange.cpp - the network pre-game screen's set-up exchange (ZorvikMpPreGameCC, MpPreGameScreen.h):
// this game's bat design, bat texture and details sent through the network match's messages, and the
// opponent's applied as they arrive to the game's bats, options, intro scene and match objects. Its steps
// are MpControl's states: the host goes 2 -> 4 -> 3 -> 5 -> 6 and the guest 2 -> 3 -> 4 -> 5 -> 6.
#include "MpPreGameScreen.h"
#include "MpPreGameScreenParts.h"

#include "Bats.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngTexture.h"
#include "Intro.h"
#include "Meshes.h"
#include "TUser.h"
#include "User.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The next state of the exchange after an accepted step (the host's texture travels first).
void Advance(int hostState, int guestState)
{
  // The state goes by this game's role alone, and the current state isn't looked at, so each
  // caller must check the state first. After a bat design, for example, the host goes on to wait
  // for the texture acknowledgement and the guest for the texture itself.
  MpControl* c = MatchControl();
  if (c)
    c->SetState(c->vars.host == 1 ? hostState : guestState);
}
}  // namespace

// The user's bat is loaded and its design fetched before anything is written, so on false the
// message is untouched. The game object must exist, as it is used without a test.
bool ZorvikMpPreGameCC::GetBatDesign(MpBatDesignMsg* out)
{
  Bats* bats = TheGame()->GetBats();
  _BatDesignMain* design = nullptr;
  if (!bats || !bats->UpdateLoadedBatFromUserBat(0, false) || !bats->GetCurrentBatDesign(0, false, &design))
    return false;
  const char* name = TheGame()->GetTUser() ? TheGame()->GetTUser()->GetUserName(0) : "";
  std::snprintf(out->name, sizeof out->name, "%s", name ? name : "");
  out->design.model = design->ModelNum;
  out->design.rotation = design->Rotation;
  out->design.surface = design->SurfaceType;
  // The ten floats are packed as model colour at 0 to 2, shine at 3 to 6 and light colour at 7 to
  // 9. IncomingOpponentsBatDesign unpacks them by the same offsets, so the two must change
  // together.
  std::memcpy(out->design.values, design->ModelCol, 3 * sizeof(float));
  std::memcpy(out->design.values + 3, design->ModelShine, 4 * sizeof(float));
  std::memcpy(out->design.values + 7, design->LightCol, 3 * sizeof(float));
  return true;
}

// An empty string means that there is no bat to send; callers must test for it before opening the
// file.
const char* ZorvikMpPreGameCC::BatTextureFile()
{
  Bats* bats = TheGame()->GetBats();
  if (!bats || !bats->UpdateLoadedBatFromUserBat(0, false))
    return "";
  return bats->GetUserBatTextureFileName(0);
}

// Only missing options make this fail. Without user info the message still goes out, with both
// levels 0.
bool ZorvikMpPreGameCC::GetDetails(MpDetailsMsg* out)
{
  PlayerOptions* o = Options(0);
  if (!o)
    return false;
  Game* game = TheGame();
  const char* name = game->GetTUser() ? game->GetTUser()->GetUserName(0) : "";
  std::snprintf(out->name, sizeof out->name, "%s", name ? name : "");
  out->gameSpeed = o->Settings.GameSpeed;
  // Any length but 21 is sent as 11, and the receiver applies the same rule, so neither side can
  // end up with a third length.
  out->pointsPerGame = o->Settings.GameLength == 21 ? 21 : 11;
  out->instantReplay = o->Settings.InstantReplay;
  out->forceField = uint8_t(SettingsGetForceField(0));
  out->controlMode = uint8_t(o->ModeSettings.ControlMode);
  out->showIndicators = o->MpSettings.Option63 ? 1 : 0;
  out->inputKind = UsesGamepad(GetMWin()) ? 1 : 0;
  const UserInfo* info = game->GetUserInfo(1);
  // The speed indexes the statistics table: a value at or past USER_NUM_SPEEDS reads entry 0
  // instead of running off its end.
  const int speed = o->Settings.GameSpeed < USER_NUM_SPEEDS ? o->Settings.GameSpeed : 0;
  out->level = info ? uint8_t(std::max<int>(0, info->Stats.Speed[speed].HighestLevel)) : 0;
  out->networkLevel = info ? uint8_t(std::max<int>(0, info->Stats.Speed[speed].MpLevel)) : 0;
  // Kept within 0 to 100: a slider at 130 would be sent as 100.
  out->batSync = uint8_t(std::clamp<int>(o->MpSettings.PreGameSlider, 0, 100));
  return true;
}

// The opponent's texture file is written and tested (the host passes state 4 before it arrives).
bool ZorvikMpPreGameCC::HasOpponentBatTexture() const { return opponentTextureArrived != 0; }

// The version is tested before everything else, in whatever state the exchange is. The name is
// kept next, so it stays even when the design after it is missing, ignored or refused.
void ZorvikMpPreGameCC::IncomingOpponentsBatDesign(const char* name, uint32_t version, const MpBatDesignWire* design)
{
  // The version travels in thousandths: 3000 gives exactly 3.0 and goes on, 2900 gives 2.9 and is
  // called too old, and 3100 means that this game is the older one.
  const float theirs = float(version) / 1000.0f;
  if (theirs != 3.0f)
  {
    active = 0;
    if (MpControl* c = MatchControl())
      c->LeaveToStartScreen();
    std::string message;
    if (theirs < 3.0f)
      message = "Your opponents version of Zorvik is too old to connect with.\n\nThe connection will be closed";
    else
      message = std::string("Your version of the game is too old to connect to your opponent.\n\nPlease get the "
                            "latest version of the game from ") + kMakersSite + " .";
    if (MWin* mwin = GetMWin())
      mwin->PopupMessage("INCOMPATIBLE GAME VERSIONS", message.c_str());
    DebugInfo("MP Version Problem. Your version: %.3f   Opponents Version: %.3f", 3.0, double(theirs));
    if (GamePreGame* session = Session())
      session->End();
    return;
  }
  // The name must be terminated, as strlen reads to its end. An empty or overlong name leaves the
  // one already held.
  if (name && name[0] && std::strlen(name) < MPM_NAME_CHARS)
    std::snprintf(opponentNameFromBat, sizeof opponentNameFromBat, "%s", name);
  if (!design)
  {
    DebugError(ENG_FN, "No bdm");
    return;
  }
  // An accepted design moves the state on, so a second copy, say after a repeated request, stops
  // here and can't move the exchange twice.
  if (State() != MPC_WAITING_FOR_BAT_DESIGN)
  {
    DebugInfo("IGNORED: Got Bat Design but state is <%s>", StateName());
    return;
  }
  const float* light = design->values + 7;
  // The light tests are written as a negated "in range" so that a NaN, which fails every
  // comparison, is refused too. Model 21 is refused here, while model 7 passes and becomes model 0
  // below. A refusal leaves the state as it was, still waiting for a design.
  if (design->model > 20 || !(light[0] >= 0 && light[0] <= 1 && light[1] >= 0 && light[1] <= 1 && light[2] >= 0 &&
                              light[2] <= 1))
  {
    DebugError(ENG_FN, "Invalid Bat Design Data");
    return;
  }
  _BatDesignMain main{};
  main.ModelNum = design->model < 4 ? design->model : 0;  // the models this game has
  main.Rotation = design->rotation;
  main.SurfaceType = design->surface;
  std::memcpy(main.ModelCol, design->values, 3 * sizeof(float));
  std::memcpy(main.ModelShine, design->values + 3, 4 * sizeof(float));
  std::memcpy(main.LightCol, design->values + 7, 3 * sizeof(float));
  if (Bats* bats = TheGame()->GetBats())
    bats->SetNetworkDesign(&main);
  Advance(MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE, MPC_WAITING_FOR_BAT_TEXTURE);
  nextSetupRequest = EngMainGetTime() + kNextRequestSoon;
  DoUpdate();
}

// The steps run in a fixed order: write the file, load it as a test, and only then mark it
// arrived, acknowledge it and advance. A failure on the way returns with the state unchanged and
// no acknowledgement sent.
void ZorvikMpPreGameCC::IncomingOpponentsBatTexture(const uint8_t* data, uint32_t size)
{
  if (State() != MPC_WAITING_FOR_BAT_TEXTURE)
  {
    DebugInfo("IGNORED: Got Bat Texture but state is <%s>", StateName());
    return;
  }
  if (!data || size == 0)
  {
    DebugError(ENG_FN, "No incoming bat texture.");
    return;
  }
  DebugInfo("Incoming bat texture [tex size: %lu bytes (%lu KB)]", (unsigned long)size, (unsigned long)(size / 1024));
  Bats* bats = TheGame()->GetBats();
  const std::string file = bats ? bats->GetNetworkBatTextureFileName() : "";
  // The old file goes first, so that a failed write doesn't leave an earlier opponent's picture
  // under this name.
  EngFileDeleteIfExists(file.c_str(), 0);
  if (file.empty() || !EngFileOpenWriteAndClose(file.c_str(), 0, data, size))
  {
    DebugError(ENG_FN, "Error writing to file <%s>", file.c_str());
    return;
  }
  // Loaded once to test it: a picture the texture loader refuses never reaches the scene.
  EngTexture test;
  if (!test.LoadFromFile(file.c_str(), 0, 0, 0))
  {
    DebugError(ENG_FN, "Invalid texture data <%s>", file.c_str());
    return;
  }
  // SetupIntroPlayers builds the opponent's bat only when this flag is set, so it must not be set
  // before the file has passed the loading test.
  opponentTextureArrived = 1;
  introPlayersPending = 1;
  if (MpWorkings* workings = Workings())
    workings->SendGotBatTextureOk();
  // The host's own texture was acknowledged before this point, so only the details remain for it.
  // The guest still has to send its texture and wait for the answer.
  Advance(MPC_WAITING_FOR_OPP_DETAILS, MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE);
  nextSetupRequest = EngMainGetTime() + kNextRequestSoon;
  DoUpdate();
}

void ZorvikMpPreGameCC::OpponentGotBatTexture()
{
  if (State() != MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE)
  {
    DebugInfo("IGNORED: Got Opp Bat Texture Ok but state is <%s>", StateName());
    return;
  }
  // The host now waits for the guest's texture; for the guest this was the last texture step.
  Advance(MPC_WAITING_FOR_BAT_TEXTURE, MPC_WAITING_FOR_OPP_DETAILS);
  nextSetupRequest = EngMainGetTime() + kNextRequestSoon;
  DoUpdate();
}

void ZorvikMpPreGameCC::IncomingOpponentsDetails(const MpDetailsMsg& details)
{
  const EngUInt32 screen = Current(screens);
  if (screen == SCREEN_tmPU)
    return;
  if (screen != SCREEN_tmPG)
  {
    if (MpControl* c = MatchControl())
      c->MuiCorruption();
    return;
  }
  // This relies on the numeric order of the states. Details are also taken once the state is
  // MPC_OK, so settings that the opponent changes later are applied again.
  if (State() < MPC_WAITING_FOR_OPP_DETAILS)
  {
    DebugInfo("IGNORED: Got Oppenent Details but state is <%s>", StateName());
    return;
  }
  opponent = details;
  haveOpponentDetails = 1;
  // Index 1 is the opponent and index 0 the local player, here and in the calls below.
  if (PlayerOptions* theirs = Options(1))
  {
    theirs->Settings.GameLength = details.pointsPerGame == 21 ? 21 : 11;
    theirs->Settings.GameSpeed = details.gameSpeed;
    theirs->Settings.InstantReplay = details.instantReplay;
  }
  opponentLevel = details.level;
  SettingsSetForceField(1, details.forceField);
  // One synchronisation value for both games: the one sent last.
  for (int p = 0; p < 2; ++p)
    if (PlayerOptions* o = Options(p))
      o->MpSettings.PreGameSlider = details.batSync;
  Game* game = TheGame();
  if (Intro* intro = game->GetIntro())
    intro->SetPerson(1, 1);
  game->match.objects[1].kind = 1;
  game->match.vars.computer[1] = 0;
  updatePending = 1;
  // Set directly and not through Advance, because host and guest both end in this state.
  SetState(MPC_OK);
  DebugInfo("Got Details");
  DoUpdate();
}

void ZorvikMpPreGameCC::SetupIntroPlayers()
{
  Game* game = TheGame();
  MpWorkings* workings = Workings();
  // The placeholder name stays until the opponent is logged as ready and the details have brought
  // a name.
  if (TUser* players = game->GetTUser())
    players->SetName(1, workings && workings->opponentReadyLogged && opponent.name[0] ? opponent.name : "(Waiting Opp)");
  Intro* intro = game->GetIntro();
  if (!intro)
    return;
  intro->SetPerson(0, 0);
  intro->SetPerson(1, 1);
  intro->SetupPlayer(0);
  // Before the texture has arrived, only the local player is set up in the scene.
  if (opponentTextureArrived)
  {
    Meshes* meshes = game->GetMeshes();
    game->match.objects[1].kind = 1;
    if (!meshes || !meshes->SetupPlayerModels(1, 1))
    {
      DebugError(ENG_FN, "The opponent's bat could not be set up: the exchange starts again.");
      // A bat that can't be built sends the exchange back to its start, and the return skips the
      // colours, which are taken from the bats.
      RestartBatExchange();
      DoUpdate();
      return;
    }
    intro->SetPlayerColoursFromBats();
  }
}
