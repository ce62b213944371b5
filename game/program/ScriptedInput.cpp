// ScriptedInput.cpp - the end-to-end tests' script of player actions (see ScriptedInput.h).
#include "ScriptedInput.h"

#include "EngDebug.h"
#include "EngInput.h"
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngMain.h"
#include "EngPlatform.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "ControlModes.h"
#include "DemoIdle.h"
#include "DirectScreens.h"
#include "DesignServices.h"
#include "Game.h"
#include "BallCollisions.h"
#include "BatControl.h"
#include "Camera.h"
#include "Input.h"
#include "LobbyViews.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "NetworkGame.h"
#include "GameParts.h"
#include "GamePreGame.h"
#include "GameServices.h"
#include "MpControl.h"
#include "MpOptions.h"
#include "User.h"
#include "MpPreGameControl.h"
#include "Program.h"
#include "TUser.h"
#include "Trail.h"


#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <sys/resource.h>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
std::unique_ptr<ScriptedInput> g_script;

// The main window's platform handle (null while there is none).
void* MainWindowHandle()
{
  EngProgram* program = main_game ? static_cast<EngProgram*>(main_game->GetProgram()) : nullptr;
  EngWindow* window = program ? program->GetMainWindow() : nullptr;
  return window ? window->GetPlatformHandle() : nullptr;
}

// A press or release of a player's shot button 0..2 on that player's device. The mouse reaches the
// game through the input layer's polling, which reads the system's button state rather than the event
// queue: the press goes in where the poll delivers it, through the player's bindings.
bool PressPlayerButton(int button, bool down, int player = 0)
{
  Input* input = main_game ? main_game->GetInput() : nullptr;
  if (!input || button < 0 || button > 2 || player < 0 || player > 1)
    return false;
  const int device = input->play[player].activeDevice;
  const int element = device >= 0 && device < INPUT_MAX_DEVICES
                        ? input->play[player].devices[device].elements[INPUT_ACTION_SHOT_LOB + button]
                        : -1;
  if (element < 0)
  {
    DebugInfo("Script> no button %d on player %d's device", button, player + 1);
    return false;
  }
  // A key goes in as the keyboard gives it (the keyboard's own state follows its events).
  if (EngInputGetDeviceType(device) == ENG_INPUT_DEVICE_KEYBOARD)
  {
    const char* name = EngInputGetKeyboardKeyElementName(device, unsigned(element));
    const int key = name ? EngPlatformKeyFromName(name) : 0;
    if (key == 0)
      return false;
    EngPlatformInjectKey(MainWindowHandle(), key, down);
    return true;
  }
  _DeviceDataInfo event = {ENG_CONTROL_UNKNOWN, down ? 128.0f : 0.0f, 0, EngUInt8(down ? 1 : 0)};
  input->UserDeviceDataCB(player, device, element, &event);
  return true;
}

// Player 1's statistics at their game speed.
UserSpeedStats* StatsAtSpeed(Game* game, PlayerOptions* options)
{
  TUser* players = game->GetTUser();
  const int speed = options->Settings.GameSpeed;
  return players && speed >= 0 && speed < USER_NUM_SPEEDS ? &players->GetPlayerInfo(0)->Stats.Speed[speed] : nullptr;
}

// The options a script may set and check: player 1's control mode, game speed, bat and table sets and
// force field, player 1's games played (statistics), the game's points per game (a short game for a test).
struct ScriptOption
{
  const char* name;
  bool player;  // kept in player 1's options (a player must be loaded)
  int min, max;
  int (*get)(Game* game, PlayerOptions* options);
  void (*set)(Game* game, PlayerOptions* options, int value);
};
const ScriptOption SCRIPT_OPTIONS[] = {
  {"ControlMode", true, 0, NUM_CONTROL_MODES - 1, [](Game*, PlayerOptions* o) { return int(o->ModeSettings.ControlMode); },
   [](Game*, PlayerOptions* o, int v) { o->ModeSettings.ControlMode = v; }},
  {"GameSpeed", true, 0, 9, [](Game*, PlayerOptions* o) { return int(o->Settings.GameSpeed); },
   [](Game*, PlayerOptions* o, int v) { o->Settings.GameSpeed = EngUInt8(v); }},
  // The bat set the player plays with, as chosen on the bats screen (random choice off).
  {"BatSet", true, 0, BAT_NUM_SETS - 1, [](Game*, PlayerOptions* o) { return int(o->BatsOptions.CurrentSet); },
   [](Game*, PlayerOptions* o, int v) {
     o->BatsOptions.CurrentSet = EngInt8(v);
     o->BatsOptions.RandomBat = 0;
   }},
  // The table set the player plays on (random choice off).
  {"TableSet", true, 0, TABLE_NUM_SETS - 1, [](Game*, PlayerOptions* o) { return int(o->TablesOptions.CurrentSet); },
   [](Game*, PlayerOptions* o, int v) {
     o->TablesOptions.CurrentSet = EngInt8(v);
     o->TablesOptions.RandomTable = 0;
   }},
  // The room a match is played in: 0 random, n the room n - 1 (screenshots judged by colour want a room
  // of known light).
  {"RoomChoice", true, 0, NUM_ROOMS, [](Game*, PlayerOptions* o) { return int(o->Settings.RoomChoice); },
   [](Game*, PlayerOptions* o, int v) { o->Settings.RoomChoice = EngUInt8(v); }},
  // How often a point's best shot is shown again: the list's position, 0 Off, 1 Rarely .. 5 Always (the two
  // games of a network match must agree).
  {"InstantReplay", true, 0, 5, [](Game*, PlayerOptions* o) { return int(o->Settings.InstantReplay); },
   [](Game*, PlayerOptions* o, int v) { o->Settings.InstantReplay = EngUInt8(v); }},
  {"ForceField", true, 0, 2, [](Game*, PlayerOptions* o) { return int(o->Settings.ForceField); },
   [](Game*, PlayerOptions* o, int v) { o->Settings.ForceField = EngUInt8(v); }},
  // Player 1's games against the computer at the current game speed (the statistics kept in their file).
  {"GamesPlayed", true, 0, 1000000,
   [](Game* g, PlayerOptions* o) { return int(StatsAtSpeed(g, o) ? StatsAtSpeed(g, o)->GamesPlayed : -1); },
   [](Game* g, PlayerOptions* o, int v) {
     if (UserSpeedStats* s = StatsAtSpeed(g, o))
       s->GamesPlayed = EngUInt32(v);
   }},
  // A new player's stage of the first start (1 the welcome, 2 the tutorial done, 0 or 99 over).
  {"SetupStage", false, 0, 99, [](Game* g, PlayerOptions*) { return int(g->modeSetupStage); },
   [](Game* g, PlayerOptions*, int v) { g->modeSetupStage = char(v); }},
  // A short game for a test, in place of the player's game length; the points a game is played to.
  {"PointsPerGame", false, 1, 21,
   [](Game* g, PlayerOptions*) { return g->GetServices() ? g->GetServices()->options.PointsPerGame() : -1; },
   [](Game* g, PlayerOptions*, int v) {
     if (g->GetServices())
       g->GetServices()->options.shortGamePoints = v;
   }},
  // The loaded player's network port (the one a direct server hosts on as its screen opens).
  {"LocalPort", false, MP_LOWEST_LOCAL_PORT, 65535,
   [](Game* g, PlayerOptions*) {
     UserClass* user = g->GetUser(1);
     return user ? int(MpOptionsGet(&user->GetInfo()->Options)->local_port) : -1;
   },
   [](Game* g, PlayerOptions*, int v) {
     if (UserClass* user = g->GetUser(1))
       MpOptionsGet(&user->GetInfo()->Options)->local_port = uint16_t(v);
   }},
  // Read only, what the scene shows: the ball trail's points, and the force fields shown (0 to 2).
  {"TrailPoints", false, 1, 0, [](Game* g, PlayerOptions*) { return g->GetTrail() ? g->GetTrail()->Used() : -1; },
   nullptr},
  // Read only: the kind of device player 2 plays with (1 mouse, 2 keyboard, 3 game controller; 0 none).
  {"Player2Device", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     const Input* input = g->GetInput();
     return input ? int(EngInputGetDeviceType(input->play[1].activeDevice)) : 0;
   },
   nullptr},
  // Read only, the lobby as the lobby screen shows it: logged in (0 or 1), the players listed, the games
  // listed, the chat's lines.
  {"LobbyLoggedIn", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     NetworkControl* control = g->GetNetworkControl(1);
     return control && control->worker.IsLoggedIn() ? 1 : 0;
   },
   nullptr},
  {"LobbyPlayers", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     LobbyViews* views = LobbyViews::Of(g->GetNetworkControl(1));
     return views ? int(views->Overlay().State().players.size()) : 0;
   },
   nullptr},
  {"LobbyGames", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     LobbyViews* views = LobbyViews::Of(g->GetNetworkControl(1));
     return views ? int(views->Overlay().State().games.size()) : 0;
   },
   nullptr},
  // Read only: the lobby screen's Join button takes a press (0 or 1): its games table has caught up.
  {"LobbyCanJoin", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     LobbyViews* views = LobbyViews::Of(g->GetNetworkControl(1));
     return views && views->Overlay().CanJoinGame() ? 1 : 0;
   },
   nullptr},
  // Read only: its Create button takes a press (0 or 1): our player's own details have come back.
  {"LobbyCanCreate", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     LobbyViews* views = LobbyViews::Of(g->GetNetworkControl(1));
     return views && views->Overlay().CanCreateGame() ? 1 : 0;
   },
   nullptr},
  {"LobbyChatLines", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     LobbyViews* views = LobbyViews::Of(g->GetNetworkControl(1));
     return views && views->Chat() ? views->Chat()->GetLineCount() : 0;
   },
   nullptr},
  // Read only: the connection request's popup is up (0 or 1); the players of the player's own lobby
  // game that are connected (its host included).
  {"LobbyRequest", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     LobbyViews* views = LobbyViews::Of(g->GetNetworkControl(1));
     return views && views->Overlay().IsJoinRequestShown() ? 1 : 0;
   },
   nullptr},
  {"LobbyGameConnected", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     LobbyViews* views = LobbyViews::Of(g->GetNetworkControl(1));
     int connected = 0;
     if (views)
       for (const MpLobbyGamePlayer& p : views->Overlay().State().current.players)
         connected += p.status == 1 || p.status == 8;
     return connected;
   },
   nullptr},
  // Read only, the network session: the match control's state (6: both games set up), and the lines
  // of the session's chat.
  {"NetState", false, 1, 0,
   [](Game* g, PlayerOptions*) { return g->GetMpControl() ? int(g->GetMpControl()->vars.state) : -1; }, nullptr},
  {"ChatLines", false, 1, 0,
   [](Game* g, PlayerOptions*) { return g->GetPreGame() ? int(g->GetPreGame()->ChatLines().size()) : -1; }, nullptr},
  // Read only: the session lets this player press Start (details, host's record and settings agreed).
  {"PreGameReady", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     MpPreGameControl* control = g->GetPreGame() ? g->GetPreGame()->Control() : nullptr;
     return control && control->negotiation.IsStartEnabled() ? 1 : 0;
   },
   nullptr},
  {"ForceFieldsShown", false, 1, 0,
   [](Game* g, PlayerOptions*) {
     return int(g->IsModelShown(MODEL_SLOT_FORCE_FIELD_0)) + int(g->IsModelShown(MODEL_SLOT_FORCE_FIELD_1));
   },
   nullptr},
};
const ScriptOption* FindScriptOption(const std::string& name)
{
  for (const ScriptOption& o : SCRIPT_OPTIONS)
    if (name == o.name)
      return &o;
  return nullptr;
}

EngUInt32 ScreenId(const std::string& s)
{
  if (s.size() != 4)
    return 0;
  return (EngUInt32(EngUInt8(s[0])) << 24) | (EngUInt32(EngUInt8(s[1])) << 16) | (EngUInt32(EngUInt8(s[2])) << 8) |
         EngUInt32(EngUInt8(s[3]));
}
}  // namespace

void ScriptedInput::VirtualToWindow(float x, float y, int width, int height, int* px, int* py)
{
  const EngInterfaceFrame frame = EngInterfaceFrameFor(width, height);
  *px = static_cast<int>(frame.offsetX + x * frame.scale + 0.5f);
  *py = static_cast<int>(frame.offsetY + y * frame.scale + 0.5f);
}

bool ScriptedInput::LoadFromEnvironment()
{
  const char* path = getenv("ZORVIK_SCRIPT");
  if (!path || !*path)
    return false;
  std::ifstream in(path);
  if (!in)
  {
    DebugInfo("Script> cannot read %s", path);
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#')
      lines.push_back(line);
  Load(lines);
  const char* shots = getenv("ZORVIK_SCRIPT_SHOTS");
  shotFolder = shots && *shots ? shots : ".";
  DebugInfo("Script> %d steps", int(lines.size()));
  return true;
}

bool ScriptedInput::Tick()
{
  if (!Running())
    return false;
  if (stepStart < 0)
  {
    stepStart = EngMainGetTime();
    stepTicks = 0;
  }
  ++stepTicks;
  const std::string& line = steps[next];
  if (Step(line))
  {
    DebugInfo("Script> %s", line.c_str());
    ++next;
    stepStart = -1;
  }
  else if (EngMainGetTime() - stepStart > waitLimit && stepTicks >= SCRIPT_MIN_TIMEOUT_TICKS)
  {
    DebugInfo("Script> timed out: %s", line.c_str());
    // What the game was doing, for the log of a run that stalled: its state and the match's phase, and a
    // screenshot of the last frame.
    if (const Game* game = main_game)
      DebugInfo("Script> at the time out: game state %d, phase %d, server %d, serve stages %d %d, countdown %d",
                int(game->GetGameState()), int(game->match.vars.phase), int(game->match.vars.server),
                int(game->match.shot.serveStage[0]), int(game->match.shot.serveStage[1]), int(game->match.vars.countdown));
    if (EngDevice* device = EngDeviceGetCurrent())
      device->SaveScreenCaptureToFile((shotFolder + "/timed_out.png").c_str(), 4, false);
    next = steps.size();
    closing = true;
    EngMiscCloseProgram();
  }
  return Running();
}

bool ScriptedInput::Step(const std::string& line)
{
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  Game* game = main_game;
  if (verb == "wait")
  {
    double seconds = 0;
    in >> seconds;
    return EngMainGetTime() - stepStart >= seconds;
  }
  if (verb == "screen")
  {
    std::string id;
    in >> id;
    return game && game->GetGameState() == GAME_STATE_INTRO && game->GetParts()->CurrentScreen() == ScreenId(id);
  }
  if (verb == "goto")
  {
    std::string id;
    in >> id;
    if (game && game->GetParts()->ScreensOn())
      game->GetParts()->ScreensGoToScreen(ScreenId(id));
    return true;
  }
  if (verb == "state")
  {
    int state = -1;
    in >> state;
    return game && game->GetGameState() == state;
  }
  if (verb == "point")
    return game && game->match.vars.points[0] + game->match.vars.points[1] + game->match.vars.games[0] +
                       game->match.vars.games[1] > 0;
  if (verb == "key")
  {
    std::string name;
    in >> name;
    int onlyIn = -1;
    if (!(in >> onlyIn))
      onlyIn = -1;
    const int key = EngPlatformKeyFromName(name.c_str());
    if (key == 0)
    {
      DebugInfo("Script> unknown key: %s", line.c_str());
      return true;
    }
    if (!keyDown)
    {
      // A press meant for one state (Escape for the start-up logo) is not made once the game has left
      // it: on a busy machine the logo can run out before the press goes in, and the press would then
      // act on the screen after it.
      if (onlyIn >= 0 && (!game || game->GetGameState() != onlyIn))
      {
        DebugInfo("Script> %s: not pressed, the game state is %d", line.c_str(), game ? int(game->GetGameState()) : -1);
        return true;
      }
      // In play the game swallows the keys for a few ticks after a match starts or a point ends, and
      // for ten after a key that acted (a player's press is lost there too): the press waits until the
      // game takes keys again.
      if (game && game->GetGameState() != GAME_STATE_INTRO &&
          (game->IsSettling() || !game->match.info.ready || game->match.info.inputSwallowCount > 0 ||
           game->keyDelay > 0))
        return false;
      EngPlatformInjectKey(MainWindowHandle(), key, true);
      keyDown = true;
      keyFrames = 0;
      pressTime = EngMainGetTime();
      return false;
    }
    // The game reads its keys once a tick: the key stays down for a tenth of a second and for at least
    // two frames (a slow frame must not see the press and the release together).
    if (++keyFrames < 2 || EngMainGetTime() - pressTime < 0.1)
      return false;
    EngPlatformInjectKey(MainWindowHandle(), key, false);
    keyDown = false;
    return true;
  }
  if (verb == "type")
  {
    // The text as the keyboard's text input gives it (the text edits take it, not the keys).
    std::string text;
    std::getline(in >> std::ws, text);
    EngPlatformInjectText(MainWindowHandle(), text.c_str());
    return true;
  }
  if (verb == "clickpixel")
  {
    int px = 0, py = 0;
    in >> px >> py;
    EngPlatformInjectClick(MainWindowHandle(), px, py);
    return true;
  }
  if (verb == "click")
  {
    float x = 0, y = 0;
    in >> x >> y;
    int w = 640, h = 480;
    EngPlatformWindowSize(MainWindowHandle(), &w, &h);
    int px = 0, py = 0;
    VirtualToWindow(x, y, w, h, &px, &py);
    EngPlatformInjectClick(MainWindowHandle(), px, py);
    return true;
  }
  if (verb == "pointer")
  {
    // The system pointer itself, as the player's hand moves it: what the window answers when the
    // toolkit asks where the pointer is (a click's events alone leave it where it was).
    float x = 0, y = 0;
    in >> x >> y;
    if (EngWindow* window = EngMainGetMainWindow())
      window->SetMousePos(x, y);
    return true;
  }
  if (verb == "shot")
  {
    std::string name;
    in >> name;
    EngDevice* device = EngDeviceGetCurrent();
    const std::string file = shotFolder + "/" + name + ".png";
    if (!device || !device->SaveScreenCaptureToFile(file.c_str(), 4, false))
      DebugInfo("Script> screenshot %s failed", file.c_str());
    return true;
  }
  if (verb == "log")
    return true;
  if (verb == "hold")
  {
    int button = 0;
    double seconds = 0;
    in >> button >> seconds;
    const bool release = keyDown && EngMainGetTime() - stepStart >= seconds;
    if (keyDown && !release)
      return false;
    if (!PressPlayerButton(button, !release))
      return true;
    keyDown = !release;
    return release;
  }
  if (verb == "play")
  {
    // A player at this computer serves whenever the ball waits on their bat (the first player always,
    // the second in a match of two players); the rally is the control mode's.
    std::string id, how;
    in >> id >> how;
    // A network match as well: each game serves for its own player 0; and a Blocks game against its wall.
    const bool inPlay = game && (game->GetGameState() == GAME_STATE_MATCH || game->GetGameState() == GAME_STATE_NETWORK_MATCH ||
                                 game->GetGameState() == GAME_STATE_BLOCKS);
    // Aside: beyond the table's side while a rally runs, back in the middle for the serves.
    if (how == "aside" && inPlay)
      game->match.objects[OBJECT_BAT_0].position.x = game->match.vars.phase == MATCH_PHASE_RALLY ? 1.2f : 0.0f;
    const int server = game ? game->match.vars.server : 0;
    const bool human = server == 0 || (server == 1 && game->GetGameType() == GAME_TYPE_TWO_PLAYERS);
    const bool waiting = inPlay && human && game->match.vars.phase == MATCH_PHASE_SERVE &&
                         game->match.shot.serveStage[server] == SERVE_STAGE_WAITING;
    // A press the game swallowed (the point's end clears the buttons) is let go and made again.
    if (waiting && !keyDown)
    {
      PressPlayerButton(0, true, server);
      keyDown = true;
      pressPlayer = server;
      pressTime = EngMainGetTime();
    }
    else if (keyDown && (!waiting || EngMainGetTime() - pressTime > 0.5))
    {
      PressPlayerButton(0, false, pressPlayer);
      keyDown = false;
    }
    const GameVariables* v = game ? &game->match.vars : nullptr;
    // Every change of the score on the way, as this game sees it: two games of a network match compare
    // their points in order (also the step the match ends on, whose state is no longer play).
    if (v)
    {
      const std::array<int, 4> score = {v->points[0], v->points[1], v->games[0], v->games[1]};
      if (score != loggedScore)
        DebugInfo("Points> %d-%d games %d-%d", score[0], score[1], score[2], score[3]);
      loggedScore = score;
    }
    const bool reached =
      id == "point"   ? v && v->points[0] + v->points[1] + v->games[0] + v->games[1] > 0
      : id == "rally" ? inPlay && v->phase == MATCH_PHASE_RALLY
      : id == "winner"
        ? game && game->GetGameState() == GAME_STATE_MATCH && game->match.info.showWinnerCountdown > 0
        : game && game->GetGameState() == GAME_STATE_INTRO && game->GetParts()->CurrentScreen() == ScreenId(id);
    if (reached)
    {
      if (keyDown)
        PressPlayerButton(0, false, pressPlayer);
      keyDown = false;
      return true;
    }
    return false;
  }
  if (verb == "timeout")
  {
    double seconds = 0;
    if (in >> seconds && seconds > 0)
      waitLimit = seconds;
    return true;
  }
  if (verb == "until")
  {
    // Waits until a value of those the script may check is above (or below) a number.
    std::string name, side;
    int value = 0;
    in >> name >> side >> value;
    const ScriptOption* option = FindScriptOption(name);
    PlayerOptions* options = DesignGetOptions(0);
    if (!option || (side != "above" && side != "below"))
    {
      DebugInfo("Script> unknown step: %s", line.c_str());
      return true;
    }
    if (!game || (option->player && !options))
      return false;
    const int now = option->get(game, options);
    return side == "above" ? now > value : now < value;
  }
  if (verb == "text")
  {
    // Waits until a button of a collection's main window shows the text (the rest of the line).
    std::string collection, id, text;
    in >> collection >> id;
    std::getline(in >> std::ws, text);
    MWin* mwin = game ? game->GetMWin(1) : nullptr;
    if (collection == "popup")
    {
      // The popup's message (a popup's texts run over several lines: a part of them is enough).
      MWinWindow* popup = mwin && mwin->IsPopupOn() ? mwin->GetPopupWindow() : nullptr;
      MWinButton* button = popup ? popup->GetButtonFromID(id.c_str(), 0) : nullptr;
      // A button with no text yet shows none (asking it for its text would log an error every frame).
      const char* shown = button && button->HasText(0) ? button->GetTextP() : nullptr;
      return shown && std::string(shown).find(text) != std::string::npos;
    }
    MWinButton* button = mwin ? mwin->GetButtonFromIDs(collection.c_str(), "MainWin", id.c_str(), 0) : nullptr;
    const char* shown = button && button->HasText(0) ? button->GetTextP() : nullptr;
    return shown && text == shown;
  }
  if (verb == "handover")
  {
    int on = 1;
    in >> on;
    DirectScreensEnableHandOver(on != 0);
    return true;
  }
  if (verb == "option" || verb == "expect")
  {
    // The options a player sets on the option screens, for a test that plays a whole match quickly; and
    // the check that one holds a value (a mismatch is logged, the script goes on).
    std::string name;
    int value = -1;
    in >> name >> value;
    const ScriptOption* option = FindScriptOption(name);
    PlayerOptions* options = DesignGetOptions(0);
    if (!option)
      DebugInfo("Script> unknown option: %s", line.c_str());
    else if (!game || (option->player && !options))
      DebugInfo("Script> no player for: %s", line.c_str());
    else if (verb == "expect")
    {
      // "expect <name> <value>" wants that value; "expect <name> above <value>" more than it.
      std::string above;
      std::istringstream words(line);
      words >> above >> above >> above;
      const bool more = above == "above";
      if (more)
        words >> value;
      const int now = option->get(game, options);
      if (more ? now <= value : now != value)
        DebugInfo("Script> expected %s %s%d, found %d", name.c_str(), more ? "above " : "", value, now);
    }
    else if (!option->set || value < option->min || value > option->max)
      DebugInfo("Script> unknown option: %s", line.c_str());
    else
      option->set(game, options, value);
    return true;
  }
  if (verb == "score")
  {
    // The match's points as this game sees them (its own player first): two games compare them.
    if (game)
      DebugInfo("Score> %d-%d", int(game->match.vars.points[0]), int(game->match.vars.points[1]));
    return true;
  }
  if (verb == "lobby")
  {
    // What the lobby shows: its players (name, country, verified) and its chat's lines.
    LobbyViews* views = game ? LobbyViews::Of(game->GetNetworkControl(1)) : nullptr;
    std::string players;
    if (views)
      for (const MpLobbyPlayer& p : views->Overlay().State().players)
        players += " [" + p.name + " " + (p.country.empty() ? "-" : p.country) + (p.verified ? " verified" : "") + "]";
    DebugInfo("Lobby> players:%s", players.c_str());
    if (MpChat* chat = views ? views->Chat() : nullptr)
      for (int i = 0; i < chat->GetLineCount(); ++i)
        DebugInfo("Lobby> chat: %s> %s", chat->GetChatEntryName(i), chat->GetChatEntryText(i));
    return true;
  }
  if (verb == "mainmenu")
  {
    // What the game does when something outside the screens calls the player home (a network invitation).
    if (game)
      game->ReturnToMainScreenCB();
    return true;
  }
  if (verb == "measure")
    return Measure(in);
  if (verb == "batch")
  {
    int on = 1;
    in >> on;
    EngDeviceGL::SetQuadBatching(on != 0);
    return true;
  }
  if (verb == "draws")
  {
    const int state = game ? game->GetGameState() : GAME_STATE_NONE;
    const bool rally = (state == GAME_STATE_MATCH || state == GAME_STATE_IDLE_DEMO) &&
                       game->match.vars.phase == MATCH_PHASE_RALLY;
    if (!rally)
      return false;
    const MatchContext& m = game->match;
    const int server = m.vars.server;
    const EngInt32* serve = m.computer ? m.computer->serveIndexes[server & 1] : nullptr;
    PlayerOptions* options = DesignGetOptions(0);
    DebugInfo("Script> draws: room %d table %d persons %d %d speed %d server %d serve %d %d %d %d", m.room,
              options ? int(options->TablesOptions.CurrentSet) : -1, m.objects[OBJECT_BAT_0].kind,
              m.objects[OBJECT_BAT_1].kind, options ? int(options->Settings.GameSpeed) : -1, server,
              serve ? int(serve[0]) : -1, serve ? int(serve[1]) : -1, serve ? int(serve[2]) : -1,
              serve ? int(serve[3]) : -1);
    return true;
  }
  if (verb == "demo")
  {
    DemoIdleStart();
    return true;
  }
  if (verb == "quit")
  {
    closing = true;
    EngMiscCloseProgram();
    return true;
  }
  DebugInfo("Script> unknown step: %s", line.c_str());
  return true;
}

double ScriptedInput::CpuSeconds(int who)
{
  rusage usage = {};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool ScriptedInput::Measure(std::istringstream& in)
{
  std::string name, only;
  double seconds = 0;
  in >> name >> seconds >> only;
  const bool movingOnly = only == "moving";
  const EngDeviceGL* device = EngDeviceGLGet();
  if (!device)
  {
    DebugInfo("Script> no device to measure %s", name.c_str());
    return true;
  }
  // The frames of the whole process: every thread's CPU time (the software renderer's too).
  const MeasureSample now = {CpuSeconds(RUSAGE_SELF), CpuSeconds(RUSAGE_THREAD), EngMainGetTime(),
                             device->GetDrawCounts()};
  // The view the camera gives the device now (player 1's); an interval's frames are drawn with it.
  const Camera* camera = main_game ? main_game->GetCamera() : nullptr;
  std::array<float, 7> view = {};
  if (camera)
    view = {camera->appliedEye[0].x,    camera->appliedEye[0].y,    camera->appliedEye[0].z, camera->appliedLookAt[0].x,
            camera->appliedLookAt[0].y, camera->appliedLookAt[0].z, camera->appliedFov[0]};
  if (!measuring)
  {
    measuring = true;
    measureLast = now;
    measureSum = {};
    measureView = view;
    measureMoved = false;
    return false;
  }
  // The interval since the last tick counts when the camera had moved at its start (the frames of a
  // move's first tick are left out, those of the tick after its last counted: the same number).
  if (!movingOnly || measureMoved)
  {
    measureSum.cpu += now.cpu - measureLast.cpu;
    measureSum.threadCpu += now.threadCpu - measureLast.threadCpu;
    measureSum.seconds += now.seconds - measureLast.seconds;
    measureSum.counts.draws += now.counts.draws - measureLast.counts.draws;
    measureSum.counts.interfaceDraws += now.counts.interfaceDraws - measureLast.counts.interfaceDraws;
    measureSum.counts.frames += now.counts.frames - measureLast.counts.frames;
  }
  measureLast = now;
  measureMoved = view != measureView;
  measureView = view;
  if (measureSum.seconds < seconds)
    return false;
  measuring = false;
  const double frames = double(measureSum.counts.frames);
  if (frames <= 0)
  {
    DebugInfo("Bench> %s: no frames", name.c_str());
    return true;
  }
  DebugInfo("Bench> %s: %.0f frames, %.2f ms CPU a frame, %.1f draws a frame, %.1f interface draws a frame, %.2f ms "
            "on the game's thread",
            name.c_str(), frames, measureSum.cpu * 1000.0 / frames, double(measureSum.counts.draws) / frames,
            double(measureSum.counts.interfaceDraws) / frames, measureSum.threadCpu * 1000.0 / frames);
  return true;
}

// ================================================================================================
// The watch
// ================================================================================================
namespace
{
// A scripted run must end whatever the game does: the script's own time-outs need the game's ticks, and
// a game that stops ticking (a window the system reports minimised, a device lost) or that does not
// close would leave its test waiting for ever. The main thread moves the deadline on at every tick of
// the script; the watch's thread acts when it passes. Made once and never destroyed: the thread may
// still look at it while the program exits.
class ScriptWatch
{
public:
  // The game must tick the script, or end, within seconds from now; what names the wait in the report.
  void Expect(double seconds, const std::string& what)
  {
    {
      std::lock_guard<std::mutex> lock(whatLock);
      snprintf(waiting, sizeof waiting, "%s", what.c_str());
    }
    deadline = Now() + seconds;
    if (!started.exchange(true))
      std::thread([this] { Run(); }).detach();
  }

private:
  static double Now()
  {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void Run()
  {
    bool signalled = false;
    for (;;)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      if (Now() < deadline)
        continue;
      std::string what;
      {
        std::lock_guard<std::mutex> lock(whatLock);
        what = waiting;
      }
      if (signalled)
      {
        DebugInfo("Script> the game did not end after its quit signal; stopping it");
        std::_Exit(3);
      }
      // The quit signal ends the run through the game's own shut-down (the main loop reads it).
      DebugInfo("Script> timed out: %s", what.c_str());
      signalled = true;
      deadline = Now() + 30.0;
      kill(getpid(), SIGTERM);
    }
  }
  std::atomic<double> deadline{0.0};
  std::atomic<bool> started{false};
  std::mutex whatLock;
  char waiting[512] = "";
};
ScriptWatch& Watch()
{
  static ScriptWatch* watch = new ScriptWatch;
  return *watch;
}
}  // namespace

ScriptedInput* ScriptedInputGet() { return g_script.get(); }

void ScriptedInputStartFromEnvironment()
{
  auto script = std::make_unique<ScriptedInput>();
  if (script->LoadFromEnvironment())
    g_script = std::move(script);
}

void ScriptedInputTick()
{
  if (!g_script)
    return;
  if (g_script->Tick())
  {
    // A game that stops running the script (its ticks stopped) is ended after the step's own limit and a
    // margin: the step would have timed out by then.
    Watch().Expect(g_script->WaitLimit() + 10.0,
                   g_script->CurrentStep() + " (the game stopped running its script: no tick for the step's limit)");
    return;
  }
  // The script asked the program to close: it must have ended within the step limit.
  if (g_script->Closing())
    Watch().Expect(g_script->WaitLimit(), "the game did not close after its script ended");
  g_script.reset();
}
