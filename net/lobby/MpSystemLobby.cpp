// MpSystemLobby.cpp - the lobby client's hooks for lobby games, joining and starting: MpSystem's
// Lobby* members forward to its MpLobbyGames, and MpSystemLobbyLink gives the lobby games what they
// need of MpSystem (its clock, ids, peers, players list, notifications and callbacks).
#include "MpSystem.h"

#include "EngDebug.h"

// ================================================================================================
// The link: MpSystem as the owner of its lobby games
// ================================================================================================
class MpSystemLobbyLink : public MpLobbyGamesOwner
{
public:
  // The link keeps a plain pointer and owns nothing, so the MpSystem must outlive it. LobbyInit
  // passes its own object here and LobbyExit destroys the link again.
  explicit MpSystemLobbyLink(MpSystem* system) : m_sys(system) {}

  double LobbyNow() override { return m_sys->Now(); }
  const char* LobbyName() override { return m_sys->GetName(); }
  bool LobbyHasUserInfo() override { return m_sys->GetUserInfo(false) != nullptr; }
  bool LobbyIsLoggedIn() override { return m_sys->IsLoggedIn(); }
  // 0 when idle (the lobby games act only then); otherwise the state's number (UNSET as -1).
  int LobbyState() override
  {
    const _MpSystemState s = m_sys->GetState();
    // UNSET gets a number of its own, so a system whose state was never set cannot be taken for an
    // idle one.
    return s == MPS_STATE_IDLE ? 0 : s == MPS_STATE_UNSET ? -1 : int(s);
  }
  uint16_t LobbyOwnTableId() override { return m_sys->GetTableId(); }
  uint16_t LobbyOwnUserId() override
  {
    const _MpSystemUserInfo* info = m_sys->GetUserInfo(false);
    // Without a user record the id is 0, the value that GetPlayerNumberFromIDs and IsPlayerOurself
    // refuse as a bad user id.
    return info ? info->userId : 0;
  }
  int LobbyMinPlayers() override
  {
    const _MpSystemUserInfo* info = m_sys->GetUserInfo(false);
    // With no user record both limits fall back to 2, so the range stays consistent as exactly two
    // players.
    return info ? info->minPlayers : 2;
  }
  int LobbyMaxPlayers() override
  {
    const _MpSystemUserInfo* info = m_sys->GetUserInfo(false);
    return info ? info->maxPlayers : 2;
  }
  // The address of the system's own slot is handed out, so the lobby games and MpSystem work on
  // the same peer entry rather than on copies that could drift apart.
  MpBasePeer* LobbyPeerSlot() override { return &m_sys->GetLobbyPeer(); }
  MpBasePeer* LobbyGamePeerSlot() override { return &m_sys->GetGamePeer(); }
  bool LobbyIsServer(const MpNetGuid& guid) override
  {
    // The stored id is tested first because an unset server id could otherwise equal an unset guid
    // and make an unknown peer pass as the server.
    return MpBaseIsGuidOk(&m_sys->GetServerGuid()) && guid == m_sys->GetServerGuid();
  }
  MpNetSystemAddress LobbyServerAddress() override
  {
    MpNetPeer* peer = m_sys->GetServerPeer()->GetRakPeer();
    // The address is looked up from the server's guid on each call. With no peer object there is
    // nothing to ask, and the unassigned address is the answer.
    return peer ? peer->GetSystemAddressFromGuid(m_sys->GetServerGuid()) : MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
  }
  // Through the lobby peer, or its copy in the game peer slot while a start runs.
  bool LobbySendToServer(const LobbyBytes& message) override { return m_sys->SendMessageToServer(message); }
  int LobbyNumPlayers() override { return m_sys->players.GetNumPlayersInList(); }
  MpLobbyPlayerView LobbyPlayer(int index) override
  {
    MpLobbyPlayerView v;
    const _MpSystemPlayerList* p = m_sys->players.GetPlayer(index);
    // A missing entry gives a default-constructed view instead of an error, so a caller has to
    // tell from the view's content whether a player was found.
    if (!p)
      return v;
    v.tableId = p->tableId;
    v.userId = p->userId;
    v.guid = p->guid;
    v.isOurself = p->isOurself != 0;
    v.name = p->name;
    v.country = p->countryCode;
    v.platform = p->platform;
    v.level = p->level;
    v.lanIp = p->lanIp;
    v.localPublicIp = p->localPublicIp;
    v.externalIp = p->externalIp;
    v.netIp = p->netIp;
    v.stunIp = p->stunIp;
    v.playerPort = p->playerPort;
    v.netPort = p->netPort;
    v.stunPort = p->stunPort;
    v.internal = p->internalAddress;
    return v;
  }
  MpNatPunchthroughClient* LobbyNatClient() override { return m_sys->login.LobbyGetNatPunchthrough(); }
  MpNatPunchthroughDebugInterface* LobbyNatDebug() override { return m_sys->login.LobbyGetNatDebug(); }
  int LobbyLoginStatus() override { return m_sys->GetLoginStatus(); }
  void LobbySetLoginStatus(int status) override { m_sys->LobbySetLoginStatus(status); }
  void LobbySendPlayersDetails() override { m_sys->players.SendPlayersDetails(); }
  void LobbyPlaySound(_MpSystemSoundType sound) override { m_sys->PlaySound(sound); }
  void LobbyFlagEvent(int value) override { m_sys->feed.FlagLobbyEvent(value); }
  void LobbyFlagGamesListChanged() override { m_sys->feed.FlagGamesListChanged(); }
  void LobbyFlagGameDetailsChanged() override { m_sys->feed.FlagGameDetailsChanged(); }
  void LobbySetStatusText(const char* text) override { m_sys->feed.SetStatusText(text); }
  void LobbyFlagPlayersListChanged() override { m_sys->feed.FlagPlayersListChanged(); }
  void LobbyGoToListScreen() override
  {
    const MpSystemCallbacks& cb = m_sys->GetCallbacks();
    // This callback is optional, as is the wake-up one: when it is not set, the call does nothing
    // and logs nothing.
    if (cb.goToListScreen)
      cb.goToListScreen(cb.goToListScreenData);
  }
  void LobbyWakeUp() override
  {
    const MpSystemCallbacks& cb = m_sys->GetCallbacks();
    if (cb.wakeUp)
      cb.wakeUp(cb.wakeUpData);
  }
  _MpSystemConnectedGame* LobbyGetConnectedGame(_MpConnectedGameOp op) override
  {
    const MpSystemCallbacks& cb = m_sys->GetCallbacks();
    if (!cb.getConnectedGame)
    {
      DebugError(ENG_FN, "Callback not set.");
      return nullptr;
    }
    // One callback serves the three operations, told apart by its flags: RELEASE, for example,
    // arrives as false, true, false. The returned record belongs to the callback's side; this code
    // only passes the pointer on.
    return cb.getConnectedGame(op == MP_CONNECTED_GAME_GET, op == MP_CONNECTED_GAME_RELEASE,
                               op == MP_CONNECTED_GAME_CLEAR, cb.getConnectedGameData);
  }
  void LobbyConnectionComplete() override
  {
    const MpSystemCallbacks& cb = m_sys->GetCallbacks();
    // A missing callback is logged as an error but not reported to the lobby games, which get no
    // return value from here.
    if (cb.connectionComplete)
      cb.connectionComplete(cb.connectionCompleteData);
    else
      DebugError(ENG_FN, "(%s) No connection complete CB", m_sys->GetName());
  }
  void LobbyAnswerKeepAlive(const uint8_t* message, uint32_t length) override
  {
    m_sys->ProcessIncomingKeepAliveMessage(message, length);
  }
  void LobbyLogoutKeepingPeer() override { m_sys->login.LogoutWithOptions(false, true); }

private:
  MpSystem* m_sys;
};

// Constructor and destructor are defined here because the header only forward-declares
// MpSystemLobbyLink, and a unique_ptr needs the complete type to delete its object.
MpSystemLobbyState::MpSystemLobbyState() = default;
MpSystemLobbyState::~MpSystemLobbyState() = default;

// ================================================================================================
// The hooks
// ================================================================================================
void MpSystem::LobbyInit()
{
  // The link is made first because the games are constructed with its raw pointer.
  m_lobby.link = std::make_unique<MpSystemLobbyLink>(this);
  m_lobby.games = std::make_unique<MpLobbyGames>(m_lobby.link.get());
}

void MpSystem::LobbyExit()
{
  // CleanUp runs while the link still exists, as the games may call back through it. The games are
  // then destroyed before the link, since they hold only a raw pointer to it. The test makes a
  // second LobbyExit harmless.
  if (m_lobby.games)
    m_lobby.games->CleanUp(0);
  m_lobby.games.reset();
  m_lobby.link.reset();
}

void MpSystem::LobbyResetVars()
{
  // The games exist only between LobbyInit and LobbyExit. The hooks therefore test the pointer and
  // do nothing, or answer false or 0, outside that span.
  if (m_lobby.games)
    m_lobby.games->ResetVars();
}

void MpSystem::LobbyCleanUp(int flag)
{
  if (m_lobby.games)
    m_lobby.games->CleanUp(flag);
}

void MpSystem::LobbyTick()
{
  if (m_lobby.games)
    m_lobby.games->Tick();
}

_MpSystemTickReturnValue MpSystem::LobbyProcessIncomingMessage(int code, const uint8_t* message, uint32_t length,
                                                               const MpNetGuid& sender, const MpNetSystemAddress&)
{
  // A message the games refuse is only logged, and the result is MPS_TICK_NOTHING either way. An
  // unhandled lobby message therefore does not break off the wait in GetListOfPlayersOnline, which
  // stops on other results.
  if (!m_lobby.games || !m_lobby.games->ProcessIncomingMessage(sender, message, length))
  {
    if (m_verbosity > 0)
      DebugInfo("%s:MpS > Lobby message %s [%u] not handled.", m_name, MpSystemGetMessageName(code), unsigned(length));
  }
  return MPS_TICK_NOTHING;
}

void MpSystem::LobbyJoinProcessNatPTMessage(MpBaseEvent* event)
{
  if (m_lobby.games && event)
    m_lobby.games->ProcessNatPTMessage(*event);
}

bool MpSystem::LobbyProcessDisconnect(const MpNetGuid& guid)
{
  // False means that the guid belongs to no game peer, or that no games exist; TickProcessEvent
  // then logs the sender as unknown.
  return m_lobby.games && m_lobby.games->ProcessDisconnect(guid);
}

void MpSystem::LobbyDisconnectGamePlayers(int result)
{
  if (m_lobby.games)
    m_lobby.games->DisconnectGamePlayers(result);
}

void MpSystem::LobbySendGameDetailsToAllClients()
{
  if (m_lobby.games)
    m_lobby.games->SendGameDetailsToAllClients();
}

bool MpSystem::LobbyGetGamesListFromKrServer() { return m_lobby.games && m_lobby.games->GetGamesListFromKrServer(); }

void MpSystem::LobbyAnswerConnectionRequest(bool reject, bool automatic)
{
  // The sense of the first argument flips here: the hook takes "reject" while the games take
  // "accept". A request that timed out comes in as (true, true) and goes on as (false, true).
  if (m_lobby.games)
    m_lobby.games->AnswerConnectionRequest(!reject, automatic);
}

// Without games these queries answer false, so Tick does not stop early for a start and
// SendPlayersDetails falls back to status 1.
bool MpSystem::LobbyIsHosting() const { return m_lobby.games && m_lobby.games->Created(); }
bool MpSystem::LobbyIsJoined() const { return m_lobby.games && m_lobby.games->Joined(); }
bool MpSystem::LobbyIsStarting() const { return m_lobby.games && m_lobby.games->Starting(); }
bool MpSystem::LobbyHasConnectionRequest() const { return m_lobby.games && m_lobby.games->IsRequestOn(); }

double MpSystem::LobbyConnectionRequestDeadline() const
{
  // The 0 returned without games would look like a deadline long past, so TickProcessReturnValue
  // asks LobbyHasConnectionRequest before it compares the time.
  return m_lobby.games ? m_lobby.games->ConnectionRequest().deadline : 0;
}

void MpSystem::LobbyClearConnectionRequest()
{
  // Clearing happens only while a request is on, so calling this without one has no effect on the
  // games.
  if (m_lobby.games && m_lobby.games->IsRequestOn())
    m_lobby.games->ClearConnectionRequest();
}

void MpSystem::LobbySetStartRequest()
{
  if (m_lobby.games)
    m_lobby.games->RequestStart();
}

void MpSystem::LobbyGameHasStarted(bool ok, _MpSystemConnectedGame* record)
{
  if (m_lobby.games)
    m_lobby.games->GameHasStarted(ok, record);
}

void MpSystem::LobbySetLoginStatus(int status) { m_loginStatus = status; }
