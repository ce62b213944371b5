// NetworkGame.cpp - the network session and the game link.
//
// Sections
//   1. Session (Mp)
//   2. Game link (NetworkGame)
#include "NetworkGame.h"
#include "MpSystemText.h"

#include "Account.h"
#include "AccountWeb.h"
#include "EngDebug.h"
#include "MpBase.h"
#include "MpConnectedGame.h"
#include "MpPreGameControl.h"
#include "MpStun.h"
#include "MpSystem.h"
#include "PortMappingThreaded.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kAccountUserId = 30090;  // every account player logs in with it; the lobby's table id differs


// The record is zeroed before the engine fills it, so a field the call leaves alone reads 0 and
// not stack garbage.
_EngMiscDate Today()
{
  _EngMiscDate today{};
  EngMiscGetTodaysDate(&today);
  return today;
}
}  // namespace

// ================================================================================================
// 1. Session (Mp)
// ================================================================================================

MpLogSwitches MpLogSwitches::FromBytes(const char (&b)[13])
{
  // The byte order is fixed: 0 is the session's own switch, 1 to 10 go to the network control, 11
  // and 12 to the two finders that serve the whole program. The parameter is a reference to an
  // array of 13, so an array of another length does not compile.
  MpLogSwitches s;
  s.session = b[0];
  s.control.peer = b[1];
  s.control.lobbyClient = b[2];
  s.control.lobbyLog = b[3];
  s.control.overlay = b[4];
  s.control.unused = b[5];
  s.control.chat = b[6];
  s.control.portMapping = b[7];
  s.control.threadEngine = b[8];
  s.control.thread = b[9];
  s.control.own = b[10];
  s.localAddresses = b[11];
  s.stun = b[12];
  return s;
}

// For the two account game types the id, name and country passed in are replaced by the account's.
// The quitting record is kept by pointer, not copied, so it must outlive the session;
// NetworkGame::Setup passes one inside the player's settings.
Mp::Mp(NetworkGameHost* gameHost, int type, const char* program, float programVersion, const char* room, int id,
       const char* name, const char* countryCode, _MpSystemPlayerQuittingGameVars* quitting,
       const MpLogSwitches& logSwitches)
    : host(gameHost), gameType(type), version(programVersion), userId(id), quittingGame(quitting), logs(logSwitches)
{
  MpSystemCopyText(programName, sizeof(programName), program);
  MpSystemCopyText(roomName, sizeof(roomName), room);
  MpSystemCopyText(userName, sizeof(userName), name);
  MpSystemCopyText(country, sizeof(country), countryCode);
  // These two hold for the whole program: the local-address finder and the STUN client run outside
  // any one session.
  MpSystemSetIpVerbose(logs.localAddresses != 0);
  MpSystemSetStunVerbose(logs.stun != 0);
  if (gameType == MP_GAME_TYPE_COMPETITIVE || gameType == MP_GAME_TYPE_CASUAL)
  {
    Account* account = host ? host->GetAccount() : nullptr;
    if (!account || !account->IsSetup())
    {
      DebugError(ENG_FN, "Internal error.");
      return;
    }
    userId = kAccountUserId;
    MpSystemCopyText(userName, sizeof(userName), account->GetUserNameA());
    // The precision ends the read after two characters, so a country code stored without a
    // terminator is not read past its end.
    std::snprintf(country, sizeof(country), "%.2s", account->GetRecord().countryCode);
  }
  // Set as the last step, so the early return above leaves it unset and SetupNetworkControl then
  // refuses to build a control for a half-made session.
  accountReady = 1;
}

Mp::~Mp() { Exit(); }

void Mp::ConnectedGameDeleter::operator()(_MpSystemConnectedGame* record) const { delete record; }

// The control is shut down and deleted before the connected game record goes. Both pointers are
// null afterwards, so the destructor may follow an explicit call and finds nothing left to do.
void Mp::Exit()
{
  if (networkControl)
  {
    networkControl->Exit();
    networkControl->FinalExit();
    networkControl.reset();
  }
  // The record's peer belongs to whoever took it over (the pre-game); the record itself is ours.
  connectedGame.reset();
}

// A caller that can do with a null result passes noAssert as 1, as ComputerSleepingCB does; with 0
// a missing control is reported, and null is still returned.
NetworkControl* Mp::GetNetworkControl(char noAssert)
{
  DebugAssert(networkControl || noAssert, ENG_FN, "No network control");
  return networkControl.get();
}

// Builds the control from what the host supplies. The settings are kept by pointer, and the
// control gets the addresses of show_num_online and auto_login inside them, so the settings must
// stay in place for as long as the session lives.
bool Mp::SetupNetworkControl(MpNetworkSettings* playerSettings, short minimum, short maximum)
{
  if (!accountReady)
    return false;  // "Internal error." was reported by the constructor
  if (networkControl)
  {
    DebugError(ENG_FN, "Already setup.");
    networkControl.reset();
  }
  NetworkControlHost* controlHost = host ? host->GetControlHost() : nullptr;
  NetworkPrompts* prompts = host ? host->GetPrompts() : nullptr;
  if (!playerSettings || !controlHost || !prompts)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  settings = playerSettings;
  minPlayers = minimum;
  maxPlayers = maximum;
  // The lambda captures nothing, so that it converts to the plain function pointer a C-style
  // callback needs. The host travels as the data argument instead and is cast back to the type it
  // was passed as.
  auto playSound = [](_MpSystemSoundType sound, void* data) { static_cast<NetworkGameHost*>(data)->PlayMpSound(sound); };
  networkControl = std::make_unique<NetworkControl>(
      controlHost, this, prompts, host->GetControlCallbacks(), controlHost->StartScreenId(), EngFourCC("OPTS"),
      &settings->show_num_online, &settings->auto_login, 0, settings->local_port, "Data/Common/Online.png", nullptr,
      nullptr, playSound, host, logs.control);
  return true;
}

// Fills the lobby login record from the session, the account and the player's settings. On false
// info is left as it was and ticketFetch is empty. ticketFetch itself is written before any check,
// so it must not be null.
bool Mp::GetDetails(_MpSystemUserInfo* info, std::shared_ptr<AccountLobbyTicketFetch>* ticketFetch)
{
  ticketFetch->reset();
  Account* account = host ? host->GetAccount() : nullptr;
  if (!info || userId <= 0 || !userName[0] || gameType <= 0 || !programName[0] || !account ||
      !account->GetProgramName()[0])
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // Everything but the set-up flag, which belongs to the lobby client that checked the record.
  const uint8_t setup = info->setup;
  *info = _MpSystemUserInfo{};
  info->setup = setup;
  info->gameType = uint8_t(gameType);
  MpSystemCopyText(info->loginProgramName, sizeof(info->loginProgramName), programName);
  info->loginVersion = version;
  MpSystemCopyText(info->netProgramName, sizeof(info->netProgramName), account->GetProgramName());
  MpSystemCopyText(info->roomName, sizeof(info->roomName), roomName);
  // Points into the player's settings and copies nothing, so the record must not be used for the
  // address once those settings are gone.
  info->serverIp = settings ? settings->server_ip : nullptr;
  info->quittingGame = quittingGame;
  // The record has 16 bits for the id: the account id 30090 fits, and a larger one must stay
  // within 65535 to arrive unchanged.
  info->userId = uint16_t(userId);
  MpSystemCopyText(info->userName, sizeof(info->userName), userName);
  MpSystemCopyText(info->countryCode, sizeof(info->countryCode), country);
  // The lobby lists the player's network play level from here (the lobby server keeps no rankings).
  MpSystemCopyText(info->extraInfo, sizeof(info->extraInfo), MpSystemExtraInfoWithPlayLevel(host->GetPlayer().playLevel).c_str());
  info->accountVerified = account->IsSetupAndVerified() ? 1 : 0;
  info->minPlayers = minPlayers;
  info->maxPlayers = maxPlayers;
  info->notifyOnPlayerJoined = settings ? settings->show_players_online : 0;
  info->notifyOnPlayerLeft = settings ? settings->show_players_offline : 0;
  const unsigned loads = host->GetPlayer().timesLoaded;
  // Capped before the narrowing to 16 bits: 70000 loads would wrap round to 4464, whereas the cap
  // gives 10000.
  info->loadCount = uint16_t(loads > 10000 ? 10000 : loads);
  // The ticket the web service signed at sign-in: the lobby lists the account it names. A run that
  // did not sign in (a later start) or made the account, or a ticket past half its life (a login again
  // after an outage of minutes), has it from a renewal of the session: asked for on the lobby's thread.
  MpSystemCopyText(info->ticket, sizeof(info->ticket), Account_GetLobbyTicket(userName).c_str());
  // A missing ticket is no failure: the details are still returned as good, and the caller gets
  // the fetch to run later. With a ticket at hand ticketFetch stays empty, as reset at the top.
  if (!info->ticket[0])
    *ticketFetch = AccountLobbyTicketFetch::Prepare(userName);
  return true;
}

// The session owns the record and the caller only borrows it: the pointer is good until
// DeleteConnectedGame, Exit or another call here.
_MpSystemConnectedGame* Mp::CreateConnectedGame()
{
  if (logs.session)
    DebugInfo("MP> Creating m_connected_game.");
  if (connectedGame)
  {
    DebugError(ENG_FN, "Already setup.");
    connectedGame.reset();
  }
  // The nothrow form gives null when memory runs out, which the check below reports; plain new
  // would throw and never reach it.
  connectedGame.reset(new (std::nothrow) _MpSystemConnectedGame());
  if (!connectedGame)
    DebugError(ENG_FN, "Out of memory.");
  return connectedGame.get();
}

void Mp::DeleteConnectedGame() { connectedGame.reset(); }

// Lends the record to the host's pre-game without giving up ownership, so CreateConnectedGame must
// have been called first. The last parameter is ignored.
bool Mp::SetupConnectedGameForMpPreGame(void (*gameStarted)(char ok, void* data), void* data, char)
{
  if (!connectedGame)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  return host && host->SetupPreGame(connectedGame.get(), gameStarted, data);
}

bool Mp::GotToMpPreGameScreen()
{
  if (!host)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  if (!host->GoToPreGameScreen())
    return false;
  // Played only after the screen change succeeded, so a refused change stays silent.
  host->PlayMpSound(MP_SOUND_GAME_START);
  return true;
}

std::vector<NetworkChatLine> Mp::GetChatLines() { return host ? host->GetPreGameChatLines() : std::vector<NetworkChatLine>{}; }

// Normally passes the tick on to the control and returns 1 when the control reports something
// consumed. Once the thread is marked destroyed, this one tick takes the control down instead and
// returns 0.
char Mp::Tick()
{
  if (threadDestroyed)
  {
    // Cleared before the work, so the removal and its callback happen once for each time the flag
    // is set.
    threadDestroyed = 0;
    if (networkControl)
    {
      if (logs.session)
        DebugInfoFn(ENG_FN, "Removing network control");
      networkControl->Exit();
      networkControl->FinalExit();
      networkControl.reset();
      // Called when the control is already gone, so GetNetworkControl gives null inside it. This
      // session is still in its own Tick here, so the callback must not delete it; the game link's
      // callback only starts a countdown.
      if (controlDestroyedCB)
        controlDestroyedCB(controlDestroyedData);
      else
        DebugError(ENG_FN, "Warning: no callback setup (ncd).");
    }
    return 0;
  }
  return networkControl && networkControl->Tick() ? 1 : 0;
}

void Mp::Render()
{
  if (networkControl)
    networkControl->Render();
}

// While a text edit is open the input is reported as not consumed, so that typing does not also
// operate the lobby. ProcessControllerInput keeps the same rule.
char Mp::ProcessInput(unsigned kind, float a, float b)
{
  NetworkPrompts* prompts = host ? host->GetPrompts() : nullptr;
  if (prompts && prompts->TextEditActive())
    return 0;
  return networkControl ? networkControl->ProcessInput(kind, a, b) : 0;
}

char Mp::ProcessControllerInput(EngControllersAction* action)
{
  NetworkPrompts* prompts = host ? host->GetPrompts() : nullptr;
  if (prompts && prompts->TextEditActive())
    return 0;
  return networkControl ? networkControl->ProcessControllerInput(action) : 0;
}

void Mp::WindowWasMinimized(char minimised)
{
  if (networkControl)
    networkControl->sleep.HandleWindowWasMinimized(minimised);
}

void Mp::WindowResolutionChanged()
{
  if (networkControl)
    networkControl->views.ResolutionChanged();
}

// Having no control counts as success, since there is then nothing to create.
char Mp::CreateGraphics() { return networkControl ? networkControl->views.CreateGraphics() : 1; }

void Mp::DestroyGraphics()
{
  if (networkControl)
    networkControl->views.DestroyGraphics();
}

char Mp::IsChatShown(char textEditOk)
{
  // The conditional binds more loosely than the or, so either source is enough for 1: the lobby
  // chat being visible, or the pre-game holding at least one line. textEditOk affects the first
  // only.
  return (networkControl && networkControl->views.IsChatVisible(textEditOk)) || !GetChatLines().empty() ? 1 : 0;
}

void Mp::UpdateLocalPlayerQuittingVar(int value, char force)
{
  if (!host || !quittingGame)
  {
    DebugErrorCode("MP_LPQV", NSTP);
    return;
  }
  // The user is saved at once when the mark is set to 1, so that it does not depend on a later
  // save being reached. Clearing it to 0 triggers no save here.
  if (MpQuittingRecordUpdate(quittingGame, value, force, gameType, roomName, Today()) && value == 1)
    host->SaveUser();
}

// Settles the quitting record left by an earlier game. It returns 1 only when a report went
// through and the record was then cleared; the failure paths leave the record as it is, so a later
// Setup can try again.
char Mp::ReportLocalPlayerQuitting()
{
  Account* account = host ? host->GetAccount() : nullptr;
  if (!host)
  {
    DebugErrorCode("MP_PLPQ", IERR);
    return 0;
  }
  if (!account || !account->IsSetup() || !account->GetProgramName()[0])
  {
    DebugErrorCode("MP_PLPQ", IER2);
    return 0;
  }
  if (!quittingGame)
  {
    DebugErrorCode("MP_PLPQ", NSTP);
    return 0;
  }
  if (gameType != MP_GAME_TYPE_COMPETITIVE && gameType != MP_GAME_TYPE_CASUAL)
  {
    DebugError("MP_PLPQ", "BGT:%d", gameType);
    return 0;
  }
  const char* quitter = account->GetUserNameA();
  if (!quitter || !quitter[0])
    DebugErrorCode("GetUserNameA@Account", NSTP);
  switch (MpQuittingRecordDecide(*quittingGame, Today()))
  {
    case MP_QUIT_NOTHING:
      return 0;
    case MP_QUIT_EXPIRED:
      // Too old to report: the record is cleared without one, and the result is 0 because nothing
      // was sent.
      MpQuittingRecordUpdate(quittingGame, 0, 1, gameType, roomName, Today());
      return 0;
    case MP_QUIT_REPORT:
      break;
  }
  char room[16];  // the stored name may lack its terminator
  std::snprintf(room, sizeof(room), "%.15s", quittingGame->room_name);
  if (!Account_ReportQuitter(quitter ? quitter : "", account->GetProgramName(), room,
                             static_cast<signed char>(quittingGame->game_type), nullptr))
  {
    DebugError("MP_PLPQ", "Failed.");
    return 0;
  }
  // Cleared only after the report succeeded. Clearing it earlier would lose the report on a
  // failure, and not clearing it would send the same one again at the next Setup.
  MpQuittingRecordUpdate(quittingGame, 0, 1, gameType, roomName, Today());
  return 1;
}

// ================================================================================================
// 2. Game link (NetworkGame)
// ================================================================================================

NetworkGame::NetworkGame(NetworkGameHost* gameHost, char reservedByte, const char* program, float programVersion,
                         short minimum, short maximum, char logSwitch, const MpLogSwitches& logSwitches)
    : host(gameHost), reserved(reservedByte), programName(program ? program : ""), version(programVersion),
      minPlayers(minimum), maxPlayers(maximum), log(logSwitch), sessionLogs(logSwitches)
{
}

NetworkGame::~NetworkGame() { DeleteMp(); }

// The host hears of the removal while the session still exists. This deletes at once, without the
// ticking test of RemoveNow, so it must not be called from inside the session's own Tick.
void NetworkGame::DeleteMp()
{
  if (host)
    host->SessionChanged(1);
  session.reset();
}

Mp* NetworkGame::GetMp(char noAssert)
{
  DebugAssert(session || noAssert, ENG_FN, "No mp");
  return session.get();
}

// Replaces any session with a new one. The host gets SessionChanged(1) at the start and
// SessionChanged(0) only once the new session is complete, so after a false return there is no
// session and the host has been told so.
bool NetworkGame::Setup(int gameType, const char* roomName, char goToLobby)
{
  if (!roomName)
    roomName = "";
  if (log)
    DebugInfoFn(ENG_FN, "Starting [%s,%d]...", roomName, gameType);
  host->SessionChanged(1);
  pendingRemoval = 0;
  if (session)
  {
    DebugErrorCode(ENG_FN, ALSU);
    session.reset();
  }
  Account* account = host->GetAccount();
  if (!account || !account->HasAccount())
  {
    DebugError(ENG_FN, "No account.");
    return false;
  }
  const NetworkPlayer player = host->GetPlayer();
  MpNetworkSettings* settings = player.settings;
  if (!settings)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // The call still fails after asking for the defaults, so the caller has to start again to use
  // them.
  if (settings->local_port < MP_LOWEST_LOCAL_PORT)
  {
    DebugError(ENG_FN, "Local port not ok (%d). Setting default options.", int(settings->local_port));
    MpOptionsSetDefaults(settings->server_ip);
    return false;
  }
  account->SetCurrentRoomAndGameType(roomName, static_cast<signed char>(gameType));
  // A minimum of 1 is raised to 2, and the member keeps the new value for later calls. Limits of 1
  // and 4 thus pass as 2 and 4, while a minimum of 0 or a maximum of 5 is refused below.
  if (minPlayers == 1)
  {
    DebugNote(2, "MP: Changing min num players to 2.");
    minPlayers = 2;
  }
  if (reserved > 1 || minPlayers < 1 || maxPlayers > 4)
  {
    DebugError(ENG_FN, "Problem [%d,%d,%d].", int(reserved), int(minPlayers), int(maxPlayers));
    return false;
  }
  session = std::make_unique<Mp>(host, gameType, programName.c_str(), version, roomName, player.userId, player.name,
                                 player.country, &settings->quitting_game, sessionLogs);
  session->SetNetworkControlDestroyedCB([](void* self) { static_cast<NetworkGame*>(self)->RemoveOnNextTick(); }, this);
  if (!session->SetupNetworkControl(settings, minPlayers, maxPlayers))
  {
    DebugErrorCode(ENG_FN, NSTP);
    session.reset();
    return false;
  }
  // A removal asked for while the setup ran is dropped, or a coming tick would delete the session
  // just made.
  pendingRemoval = 0;
  if (log)
    DebugInfoFn(ENG_FN, "Done.");
  host->SessionChanged(0);
  if (goToLobby)
  {
    if (log)
      DebugInfoFn(ENG_FN, "Going to lobby.");
    // Entering the lobby screen asks the new network control for the login.
    if (NetworkControlHost* screens = host->GetControlHost())
      screens->GotoScreen(EngFourCC("mpNW"));
  }
  // The outcome is ignored on purpose of the return value: a report that fails does not undo a
  // session that is already set up.
  if (gameType == MP_GAME_TYPE_COMPETITIVE || gameType == MP_GAME_TYPE_CASUAL)
    session->ReportLocalPlayerQuitting();
  return true;
}

char NetworkGame::Tick()
{
  // Counts down once per tick and removes the session when it reaches 0. This comes before ticking
  // is set, so RemoveNow deletes straight away instead of putting it off again.
  if (pendingRemoval > 0 && --pendingRemoval == 0)
    RemoveNow();
  if (!session)
    return 0;
  // Marks that the session's code is on the stack; RemoveNow reads it and postpones the deletion,
  // which would otherwise destroy the object whose Tick is running.
  ticking = 1;
  const char consumed = session->Tick();
  ticking = 0;
  return consumed;
}

void NetworkGame::Render()
{
  if (session)
    session->Render();
}

char NetworkGame::CreateGraphics()
{
  if (log)
    DebugInfoFn(ENG_FN, "NetworkGame::CreateGraphics.");
  char ok = 1;
  Account* account = host->GetAccount();
  // Only the account's graphics decide the result. Without an account or settings it stays 1, and
  // the session's graphics are created either way.
  if (account && account->HasAccount() && host->GetPlayer().settings)
    ok = account->CreateGraphics(account->GetRecord().avatarBlend);
  if (session)
    session->CreateGraphics();
  return ok;
}

void NetworkGame::DestroyGraphics()
{
  if (log)
    DebugInfoFn(ENG_FN, "NetworkGame::DestroyGraphics.");
  if (Account* account = host->GetAccount())
    account->DestroyGraphics();
  if (session)
    session->DestroyGraphics();
}

void NetworkGame::WindowWasMinimized(char minimised)
{
  if (log)
    DebugInfoFn(ENG_FN, "NetworkGame::WindowWasMinimized.");
  if (session)
    session->WindowWasMinimized(minimised);
}

void NetworkGame::WindowResolutionChanged()
{
  if (log)
    DebugInfoFn(ENG_FN, "NetworkGame::WindowResolutionChanged.");
  if (session)
    session->WindowResolutionChanged();
}

void NetworkGame::LocalPlayerQuittingMpGame()
{
  if (log)
    DebugInfoFn(ENG_FN, "NetworkGame::LocalPlayerQuittingMpGame.");
  MpPreGameControl* control = host->GetPreGameControl();
  if (control && control->IsSetup())
  {
    int reason = MP_PG_LEFT_LEFT_SCREEN;
    // The answer has three cases: above 0 a match is running and the reason becomes the exit one,
    // 0 keeps the left-screen reason, and a negative value is logged and keeps it too.
    const int matchRunning = host->IsNetworkMatchRunning();
    if (matchRunning < 0)
      DebugErrorCode(ENG_FN, NSTP);
    else if (matchRunning > 0)
      reason = MP_PG_LEFT_FROM_EXIT;
    if (log)
      DebugInfoFn(ENG_FN, "Local player leaving [r:%d].", reason);
    control->watch.LocalPlayerLeft(reason);
  }
  host->LocalPlayerQuitting();
}

// Called during the session's Tick, it only notes the removal for the next tick, which calls it
// again. The host then gets SessionChanged(1) twice for one session and must accept the repeat.
void NetworkGame::RemoveNow()
{
  if (log)
    DebugInfoFn(ENG_FN, "Removing...");
  host->SessionChanged(1);
  if (ticking)
  {
    pendingRemoval = 1;  // the next tick removes it first thing
    return;
  }
  // Ends a countdown still under way, so that it cannot remove a session set up later.
  pendingRemoval = 0;
  session.reset();
  if (log)
    DebugInfoFn(ENG_FN, "done.");
}

void NetworkGame::RemoveOnNextTick()
{
  if (log)
    DebugInfoFn(ENG_FN, "NetworkGame::RemoveOnNextTick");
  // Tick takes this down 3, 2, 1, 0, so the session goes at the start of the third tick after this
  // call, not the very next one. Calling it again restarts the count.
  pendingRemoval = 3;
}

void NetworkGame::SetSettingUpOrPlayingMultiplayerGameVar(char value)
{
  // Compared as unsigned so that a negative char is caught too: -1 becomes 255, is reported and is
  // stored as 1.
  if (static_cast<unsigned char>(value) > 1)
  {
    DebugErrorCode(ENG_FN, IERR);
    value = 1;
  }
  settingUpOrPlaying = value;
}

// A sleepState of 1 notes that the player was logged in when the computer went to sleep, and 255
// that there is no login to repeat. On waking, a login is requested only if that note is set and
// the control still exists.
void NetworkGame::ComputerSleepingCB(char sleeping)
{
  NetworkControl* control = session ? session->GetNetworkControl(1) : nullptr;
  NetworkControlHost* screens = host->GetControlHost();
  if (!sleeping)
  {
    if (sleepState == 1 && control)
      control->RequestLogin();
    else
      host->PreGameSuspended(0);
    sleepState = 255;
    return;
  }
  // Reset before the login test, so a note from an earlier sleep cannot cause a login after this
  // one.
  sleepState = 255;
  if (control && control->worker.IsLoggedIn())
  {
    if (screens && screens->ScreensOn() && screens->CurrentScreenId() == EngFourCC("mpNW"))
      screens->GotoScreen(screens->StartScreenId());
    // The logout is carried out at once: the worker may not run again before the computer sleeps.
    control->RequestLogout();
    // The control is ticked directly and not through NetworkGame::Tick, so these calls do not set
    // ticking and do not themselves make RemoveNow below postpone the deletion.
    control->Tick();
    control->Tick();
    sleepState = 1;
  }
  if (host->InNetworkGame())
    host->PreGameSuspended(1);
  else
    RemoveNow();
}

void NetworkGame::UserIsBeingUnloaded()
{
  // The player's settings are read before the session that points into them goes.
  const MpNetworkSettings* settings = host->GetPlayer().settings;
  const char closePorts = settings && settings->close_ports_on_exit ? 1 : 0;
  // The session is removed before MpFinalExit shuts down the networking base and port mapping that
  // lie outside any one session.
  RemoveNow();
  MpFinalExit(closePorts);
}

// Needs no session. The port mapping thread is ended first, and its final exit then learns whether
// the mappings are to be removed; with no player settings the caller passes 0.
void MpFinalExit(char removePortMappings)
{
  MpBaseExit();
  PortMappingThreadedExit();
  PortMappingThreadedFinalExit(removePortMappings != 0);
}
