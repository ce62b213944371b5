// LobbyLogin.cpp - the lobby client's way into the lobby and out of it: addresses and STUN, the lobby
// peer, the punch-through facilitator, the connection, INIT and LOGIN, the fallbacks for the server's
// address, logging out, being logged out and reconnecting. Runs on the network control thread.
#include "LobbyLogin.h"
#include "MpSystem.h"
#include "MpSystemText.h"

#include "EngDebug.h"
#include "EngInternetThread.h"
#include "EngLanguages.h"
#include "EngSettings.h"
#include "EngThread.h"
#include "MpStun.h"
#include "MpStunLogin.h"
#include "AccountWeb.h"
#include "LobbyTicket.h"
#include "MpNetSeal.h"

#include <sodium.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <memory>

namespace
{
// The login's address and STUN steps wait this long on the client's clock (their queries run on
// threads of their own and may outlive the wait).
constexpr double MPS_GET_IP_WAIT = 5.0;
constexpr double MPS_STUN_WAIT = 7.0;
// What the player reads when the server did not answer in time (the last try's text is shown).
std::string NoAnswerText(const char* what)
{
  // The phrase is set into the middle of the sentence. With "the game's hello" and a one-digit
  // number of tries the text has 127 characters, which with the closing zero just fills the
  // buffer; a longer phrase would lose its end.
  char text[128];
  std::snprintf(text, sizeof(text), "The lobby server did not answer %s in time; it may be busy. The game tried %d "
                "times: please try again in a minute.", what, LOBBY_LOGIN_TRIES);
  return text;
}

// Holds the peers' mutex for a scope; a lock that could not be had is logged by EngMutex and the work
// goes on (only this thread touches the peers).
class PeerLock
{
public:
  explicit PeerLock(EngMutex& mutex) : m_mutex(mutex), m_locked(mutex.Lock()) {}
  ~PeerLock() { Release(); }
  // May be called early and more than once: the flag goes false, so the destructor does not unlock
  // a second time. The login releases its lock this way before it calls fail() or abandon(),
  // because both reach Disconnect, which takes the same mutex.
  void Release()
  {
    if (m_locked)
      m_mutex.Unlock();
    m_locked = false;
  }

private:
  EngMutex& m_mutex;
  bool m_locked;
};

// The lobby's address from the Server field or LobbyServerAddress; a host name is looked up (IPv4).
std::string BuiltInServerAddress()
{
  // An empty name and a dotted address go back unchanged, so the blocking lookup below runs only
  // for a real host name. An empty result means that no address is known.
  const std::string host = EngServerResolve().lobbyHost;
  if (host.empty() || MpSystemIsIPv4Text(host.c_str()))
    return host;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int err = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (err != 0 || !found)
  {
    DebugError(ENG_FN, "Lobby server <%.64s> not found (%s)", host.c_str(), gai_strerror(err));
    return std::string();
  }
  char ip[INET_ADDRSTRLEN] = "";
  // Only the first address of the answer is used, and it is copied out before the list is freed.
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, ip, sizeof(ip));
  freeaddrinfo(found);
  return ip;
}

// These texts serve as format strings in LogLoginEvent, which passes the sender's address as the
// single argument. A text may therefore hold at most one %s and no other conversion. Null means
// that the id has no text.
const char* ConnectionEventText(uint8_t id)
{
  switch (id)
  {
  case MP_ID_CONNECTION_REQUEST_ACCEPTED: return "Our connection request has been accepted.";
  case MP_ID_CONNECTION_ATTEMPT_FAILED: return "Our connection request has been rejected.";
  case MP_ID_NEW_INCOMING_CONNECTION: return "Got a connection [%s].";
  case MP_ID_NO_FREE_INCOMING_CONNECTIONS: return "The server is full.";
  case MP_ID_DISCONNECTION_NOTIFICATION: return "A client has disconnected.";
  case MP_ID_CONNECTION_LOST: return "A client lost the connection.";
  default: return nullptr;
  }
}

// Reason 3 has no case here because the login shows the server's own text for it. Numbers without
// a case get the general refusal.
const char* RejectionText(uint8_t reason)
{
  switch (reason)
  {
  case 1: return "Unknown game specified.";
  case 2: return "Your version of the game is too old.";
  case 4: return "You are already logged in.";
  default: return "The server refused your login request.";
  }
}
}  // namespace

// Draws a fresh random salt for this login and derives the keys from it, the server's salt and the
// ticket's connection key. The caller must put *salt into the LOGIN message, since the server
// needs both salts to reach the same keys. It must also have had sodium_init succeed before.
MpNetSealKeys LobbyLoginSealKeys(const LobbyTicketKey& connectionKey, const LobbySalt& serverSalt, LobbySalt* salt)
{
  randombytes_buf(salt->data(), salt->size());
  return MpNetSealKeysFrom(LobbyConnectionSecret(connectionKey, *salt, serverSalt), nullptr, 0, LOBBY_SEAL_CONTEXT,
                           true);
}

// Must run before LOGIN is sent, so that the peer can already open the answer if it comes sealed.
void LobbySealLogin(MpNetPeer* peer, const MpNetSystemAddress& server, const MpNetSealKeys& keys)
{
  peer->SealAddress(server, keys, MpNetSealMode::OnceAnswered, true);
}

// Only the low eight bits of the reason count. Reason 3 gives the general refusal here, because
// the server's own text for it is not at hand.
const char* MpSystemLoginRejectionText(int reason) { return RejectionText(uint8_t(reason)); }

// ================================================================================================
// Login
// ================================================================================================
bool LobbyLogin::ControlLoginUser(bool sendDetails)
{
  // A login starts only from the disconnected state with the user's data set. It runs the tries,
  // then stores the address that worked, tells the game and opens the idle state. Each failure
  // after the state has changed to logging in is reported through the feed's last error.
  if (!m_sys.m_userInfo)
  {
    DebugError(ENG_FN, "MPSC is not setup");
    return false;
  }
  // A second request during a session counts as a success and changes nothing.
  if (m_sys.m_loginStatus.load() >= MPS_LOGIN_STATUS_IN)
  {
    DebugInfo("The user is already logged in");
    return true;
  }
  if (m_sys.m_state.load() != MPS_STATE_DISCONNECTED)
  {
    DebugError(ENG_FN, "State is: %d", int(m_sys.m_state.load()));
    return false;
  }
  m_sys.feed.SetHeadlineTitle(EngLanguagesGetString("Network_LoggingIn"));
  m_sys.m_loginStatus = MPS_LOGIN_STATUS_LOGGING_IN;
  m_sys.feed.SetStatusText(EngLanguagesGetString("Network_LoggingInToServer"));
  // While the tries run, the status reads OUT and m_state alone says that a login is going on.
  // LogoutWithOptions tests the status, so a logout in this time skips the part that says goodbye
  // to the server and calls the game back.
  m_sys.m_loginStatus = MPS_LOGIN_STATUS_OUT;
  m_sys.m_state = MPS_STATE_LOGGING_IN;
  m_sys.feed.SetLastError("");
  m_versionTooOld = 0;
  m_sys.news.FreeTexts();
  if (!m_sys.m_userInfo)
  {
    DebugError(ENG_FN, "Not setup pre login attempt.");
    return false;
  }
  // The address this login works on: the player's, or the built-in one. A different one is stored in
  // the player's settings only once a login through it succeeded.
  MpSystemCopyText(m_serverAddress, m_sys.m_userInfo->serverIp ? m_sys.m_userInfo->serverIp : "");
  uint16_t tableId = 0;
  // Each pass is one complete login with a peer of its own. m_serverAddress carries over from pass
  // to pass, which is how a failed try hands the next one a different address.
  for (int attempt = 1; attempt <= LOBBY_LOGIN_TRIES; attempt++)
  {
    // On the client's clock, which a stop moves a day on: the pause ends with it.
    const double resume = m_sys.Now() + LobbyLoginPauseSeconds(attempt);
    while (m_sys.Now() < resume && !m_sys.Stopped())
      m_sys.m_clock.sleepMs(10);
    tableId = LoginAtKorrinServer();
    // The result is kept after each try, so a failed one leaves 0 here.
    m_loginResult = tableId;
    // A counter of 0 after a failure means that another try is pointless: a refusal by the server
    // sets it to 0. A failure before the try was counted, such as bad parameters, leaves it at 0
    // as well if it was 0 before.
    if (tableId || m_loginAttempts <= 0 || !m_sys.m_userInfo || m_sys.Stopped())
      break;
  }
  // The error shown is the one the last try left in the feed. The state must return to
  // disconnected, or the next ControlLoginUser would refuse to start.
  if (!tableId)
  {
    m_sys.m_state = MPS_STATE_DISCONNECTED;
    m_sys.feed.FlagPlayersListChanged();
    m_sys.feed.FlagGamesListChanged();
    m_sys.feed.SetHeadline("Login Failed", m_sys.feed.GetLastError());
    m_sys.feed.SetStatusText("Login Failed");
    return false;
  }
  if (!m_sys.m_userInfo)
  {
    DebugError(ENG_FN, "Not setup after login attempt");
    m_sys.feed.SetHeadline("Login Failed", m_sys.feed.GetLastError());
    m_sys.m_state = MPS_STATE_DISCONNECTED;
    return false;
  }
  if (m_sys.m_userInfo->serverIp && std::strcmp(m_sys.m_userInfo->serverIp, m_serverAddress))
  {
    std::snprintf(m_sys.m_userInfo->serverIp, 16, "%s", m_serverAddress);
    m_serverAddressChanged = 1;
  }
  // The game is told with 0 for a login; the logout paths pass 1 to the same callback.
  m_sys.PlaySound(MP_SOUND_LOGIN);
  if (m_sys.m_callbacks.loggedInOrOut)
    m_sys.m_callbacks.loggedInOrOut(0, m_sys.m_callbacks.loggedInOrOutData);
  m_sys.feed.SetStatusText("Login Successful.");
  m_sys.m_loginStatus = MPS_LOGIN_STATUS_IN;
  // The lists are reset before the state turns idle and before the player's details go out, so the
  // new session does not start on entries of an earlier one.
  m_sys.ResetLists(false, true);
  m_sys.m_state = MPS_STATE_IDLE;
  m_sys.m_loginStatus = MPS_LOGIN_STATUS_IN;
  if (sendDetails)
    m_sys.players.SendPlayersDetails();
  m_sys.feed.FlagPlayersListChanged();
  m_sys.feed.FlagGamesListChanged();
  return true;
}

// Handles the connection events a login wait hears (logged only).
static void LogLoginEvent(const char* name, const char* label, const MpNetPacket& packet, char verbosity)
{
  if (verbosity < 1)
    return;
  // Texts without a %s simply ignore the address argument below, and ids without a text are logged
  // by number.
  const char* text = ConnectionEventText(packet.data[0]);
  if (text)
  {
    char address[32];
    MpNetAddressToText(packet.systemAddress, true, address, sizeof(address));
    char line[160];
    std::snprintf(line, sizeof(line), text, MpSystemShowIP(address).c_str());
    DebugInfo("%s: %s> %s", name, label, line);
  }
  else
    DebugInfo("%s: %s> Message with identifier %i has arrived.", name, label, int(packet.data[0]));
}

// Polls the lobby peer until the wanted message comes from the server, and copies it to *out.
// False covers a passed deadline, lost user data and a peer that is no longer usable; the caller
// tests for these itself. The deadline is a point in time, so a caller that discards a message can
// wait again without gaining time. Packets behind the wanted one stay queued for the next wait.
bool LobbyLogin::WaitForMessage(int wanted, const char* label, double deadline, LobbyBytes* out)
{
  for (;;)
  {
    if (!m_sys.m_userInfo)
    {
      DebugError(ENG_FN, "(%s) No info anymore (3)", m_sys.m_name);
      return false;
    }
    if (!MpBaseIsPeerOk(&m_sys.m_lobbyPeer))
      return false;
    while (MpNetPacket* packet = m_sys.m_lobbyPeer.peer->Receive())
    {
      bool done = false;
      // A negative code marks a packet that is no lobby message, such as a connection event; it is
      // only logged. The sender is checked after this, because m_serverGuid says who may speak as
      // the server.
      int code = packet->length ? MpBaseGetMessageNumber(packet->data[0]) : -1;
      if (code < 0)
        LogLoginEvent(m_sys.m_name, label, *packet, m_sys.m_verbosity);
      else if (!(packet->guid == m_sys.m_serverGuid))
        DebugError(ENG_FN, "(%s) Dropped %s from a peer that is not the server.", m_sys.m_name,
                   MpSystemGetMessageName(code));
      else if (code == wanted || (wanted == KRS_LOGIN_ACCEPTED && code == KRS_LOGIN_REJECTED))
      {
        // The packet goes back to the peer below, so its bytes are copied first. The first byte is
        // then replaced by the message number, which lets the login compare message[0] with the
        // KRS_ constants.
        out->assign(packet->data, packet->data + packet->length);
        (*out)[0] = uint8_t(code);
        done = true;
      }
      else
        DebugError(ENG_FN, "(%s) Got unexpected messeage (%s): %d [%lu]", m_sys.m_name,
                   wanted == KRS_INIT_RESPONSE ? "IR" : "LI", code, (unsigned long)packet->length);
      m_sys.m_lobbyPeer.peer->DeallocatePacket(packet);
      if (done)
        return true;
    }
    // An answer that came in this pass counts even when the deadline has passed meanwhile.
    if (m_sys.Now() >= deadline)
      return false;
    // The short sleep keeps the loop from spinning; it also sets how late a stop or a packet may
    // be noticed.
    m_sys.m_clock.sleepMs(10);
  }
}

// One complete login try: checks, STUN, peer, local addresses, facilitator, server connection,
// INIT, LOGIN. It returns the table id, or 0 on failure. Most failures go through fail(), which
// takes the peer down so that the next try can begin without one. The paths that find the user
// data or the peer gone return 0 directly and leave the teardown to whoever ended the session.
uint16_t LobbyLogin::LoginAtKorrinServer()
{
  // This text stands for the paths that return 0 without naming a reason.
  m_sys.feed.SetLastError("Unknown Error");
  m_sys.m_tableId = 0;
  _MpSystemUserInfo* info = m_sys.m_userInfo;
  // Reading stops at high + 1 characters, so an overlong or unterminated field is refused without
  // running on. For the user name, with a limit of 63, at most 64 characters are looked at.
  auto within = [](const char* text, size_t low, size_t high) {
    size_t n = strnlen(text, high + 1);
    return n >= low && n <= high;
  };
  // The server address must be present but may be empty, which asks for the built-in one. The room
  // name may be empty too; the other texts may not.
  if (!info || info->setup != 1 || !info->gameType || !within(info->loginProgramName, 1, 31) ||
      !within(info->netProgramName, 1, 31) || !within(info->userName, 1, 63) || !within(info->roomName, 0, 63) ||
      !within(info->countryCode, 1, 2) || !info->serverIp || !info->userId || info->port < MPS_LOWEST_PORT)
  {
    DebugError(ENG_FN, "(%s) Invalid Parameters", m_sys.m_name);
    m_sys.feed.SetLastError("Internal Error (BP)");
    return 0;
  }
  // Disconnect locks the peers' mutex, so a caller that holds a PeerLock releases it first. The
  // return value of 0 lets callers write "return fail(...)".
  auto fail = [this](const char* userText) -> uint16_t {
    m_sys.feed.SetLastError(userText);
    Disconnect(true, true);
    return 0;
  };
  // Stopped by its owner (a logout or the game's end while logging in): the waits ended at once, which
  // is no fault of the server's; the login ends without an error.
  auto abandon = [this, &fail](const char* step) -> uint16_t {
    DebugInfo("%s:MpS > Login abandoned at %s: the session is ending.", m_sys.m_name, step);
    return fail("The login was stopped.");
  };
  m_sys.LobbyClearConnectionRequest();
  m_versionTooOld = 0;
  const bool useStun = EngSettingsGetBool(MP_SETTING_USE_STUN, true);
  const bool skipNatPt = EngSettingsGetBool(MP_SETTING_SKIP_NATPT, false);
  // The built-in address is looked up only when none is set. If the lookup failed in an earlier
  // try and left the address empty, it is repeated here.
  if (!m_serverAddress[0])
    MpSystemCopyText(m_serverAddress, BuiltInServerAddress().c_str());
  if (!m_serverAddress[0])
    return fail("The server's name was not found.");
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS %.2f > Server IP: [%s] [%d,%d]", m_sys.m_name, m_sys.Now(),
              MpSystemShowIP(m_serverAddress).c_str(),
              int(skipNatPt), int(useStun));
  if (!MpBaseIsInitialised())
  {
    DebugError(ENG_FN, "(%s) MpBase not init'd", m_sys.m_name);
    return fail("Internal Error (MPB)");
  }
  // The code below assumes that it starts without a peer and without a server identity. This exit
  // does not call fail(), because that would tear down the connection it has just found.
  if (m_sys.m_lobbyPeer.peer || MpBaseIsGuidOk(&m_sys.m_serverGuid))
  {
    DebugError(ENG_FN, "(%s) MpSystem already setup", m_sys.m_name);
    m_sys.feed.SetLastError("Internal Error (AS)");
    return 0;
  }
  char stunIp[16] = "";
  EngUInt16 stunPort = 0;
  // This step has to come before the peer is created, because the query uses the game's own port.
  // It is skipped when a result is cached or when two queries have already been made; the login
  // also goes on without a result.
  if (useStun && !MpSystemGetStunResult(stunIp, &stunPort) && MpSystemGetStunAttempts() < 2)
  {
    // Waits on the client's clock: a stop ends the wait at once (the query finishes on its own thread).
    const double stunDeadline = m_sys.Now() + MPS_STUN_WAIT;
    // The function passed in is the wait itself: it sleeps a little and returns true for as long
    // as the wait should go on.
    MpSystemStartStunThread(info->port, [this, stunDeadline] {
      m_sys.m_clock.sleepMs(10);
      return m_sys.Now() < stunDeadline;
    });
    // A stop ended the wait: the query may still hold the port, so binding it now would only fail.
    if (m_sys.Stopped())
      return abandon("the STUN step");
  }
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS %.2f > Creating server", m_sys.m_name, m_sys.Now());
  {
    PeerLock lock(m_sys.m_mutex);
    // A port that cannot be bound gets one more chance after a second, since it may be held only
    // briefly. The lock is released for the sleep and taken again under a second name, so that the
    // mutex is not held while nothing happens.
    if (!MpBaseSetupPeer(&m_sys.m_lobbyPeer, info->port, MPS_LOBBY_PEER_CONNECTIONS))
    {
      DebugError(ENG_FN, "(%s) Could not create host - retrying ...", m_sys.m_name);
      m_sys.m_lobbyPeer.Clear();
      lock.Release();
      m_sys.m_clock.sleepMs(1000);
      PeerLock again(m_sys.m_mutex);
      if (!MpBaseSetupPeer(&m_sys.m_lobbyPeer, info->port, MPS_LOBBY_PEER_CONNECTIONS))
      {
        m_sys.m_lobbyPeer.Clear();
        again.Release();
        DebugError(ENG_FN, "(%s) Host is not ok.", m_sys.m_name);
        return fail("Could not create local server.\n\nTry disabling your firewall and/or changing the network port number.");
      }
    }
    m_sys.m_lobbyPeer.GetRakPeer()->SetLimits(MpLobbyGamePortLimits());  // its port is the game's
  }
  if (!m_sys.m_userInfo)
  {
    DebugError(ENG_FN, "(%s) No info anymore (1)", m_sys.m_name);
    return 0;
  }
  // A try counts from the moment its peer exists. The number steers the facilitator's retries and
  // the choice of the next address below.
  m_loginAttempts++;
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS %.2f > Getting IPs...", m_sys.m_name, m_sys.Now());
  // The result is not tested here, as the addresses are needed only for LOGIN; they are read again
  // after INIT, and the login fails there if none is known.
  GetLocalIPAddress(false);
  char ext[16] = "", pub[16] = "", lan[16] = "";
  MpSystemGetCachedIpAddresses(ext, pub, lan);
  const uint16_t lobbyPort = uint16_t(EngServerResolve().lobbyPort);
  if (m_sys.m_verbosity > 0)
  {
    DebugInfo("%s:MpS %.2f > Done getting IPs [%s, %s, %s]", m_sys.m_name, m_sys.Now(), MpSystemShowIP(ext).c_str(),
              MpSystemShowIP(pub).c_str(), MpSystemShowIP(lan).c_str());
    DebugInfo("%s:MpS %.2f > Connecting to the KRServer", m_sys.m_name, m_sys.Now());
    DebugInfo("%s:MpS %.2f > Using normal server address [%s:%d]", m_sys.m_name, m_sys.Now(),
              MpSystemShowIP(m_serverAddress).c_str(), int(lobbyPort));
  }
  MpBaseAddress address;
  MpBaseSetAddressIP(&address, m_serverAddress);
  if (!skipNatPt)
  {
    PeerLock lock(m_sys.m_mutex);
    // The facilitator is reached at the same IP as the lobby server, with only the port exchanged;
    // the lobby's port is set again afterwards.
    MpBaseSetAddressPort(&address, uint16_t(EngServerResolve().facilitatorPort), 0);
    // The starting value gives later logins fewer attempts: the first try may connect three times
    // (0, 1, 2), the second twice, the third once, and a fourth skips the loop. Failing here does
    // not end the login, which goes on without the facilitator.
    for (int attempt = m_loginAttempts - 1; attempt < 3; attempt++)
    {
      // Only one punch-through client may be attached to the peer, so a left-over one is dropped
      // before the next is made.
      if (m_natPunchthrough)
      {
        DebugInfo("Warning: NPC already created.");
        DropNatPunchthrough();
      }
      m_natDebug = new MpSystemNPCDebugInterface(m_sys.m_name);
      m_natPunchthrough = new MpNatPunchthroughClient();
      m_natPunchthrough->SetDebugInterface(m_natDebug);
      {
        // With the ticket's connection key the facilitator connection is sealed from the ticket on.
        const std::string ticket(info->ticket, strnlen(info->ticket, sizeof(info->ticket)));
        LobbyTicketKey connectionKey{};
        // The key is looked up only for a non-empty ticket. Without one the ticket is still handed
        // over, with a null key.
        const bool hasKey = !ticket.empty() && LobbyTicketConnectionKeyFromText(Account_GetLobbyKey(ticket), &connectionKey);
        m_natPunchthrough->SetTicket(ticket, hasKey ? &connectionKey : nullptr);
        // The local copy of the key is wiped as soon as the punch-through client has received it.
        sodium_memzero(connectionKey.data(), connectionKey.size());
      }
      // The client has to be attached before the connection starts, so that it is in place when
      // the facilitator answers.
      m_natPunchthrough->Attach(m_sys.m_lobbyPeer.peer);
      // The same method makes both connections, and it stores the identity of whoever accepts in
      // m_serverGuid. That is why the field is reset after this loop.
      if (ConnectToKRServer(&address, "NatPT") == 1)
      {
        DebugInfo("%s:MpS %.2f > Connected to NAT PT server OK.", m_sys.m_name, m_sys.Now());
        MpNetSystemAddress facilitator;
        if (MpNetAddressFromText(address.ip, address.port, &facilitator))
          m_natPunchthrough->FindRouterPortStride(facilitator);
        break;
      }
      if (m_sys.Stopped())
      {
        // A stop must not be taken for a silent facilitator: the client is dropped and the lock
        // released before abandon() takes down the peer.
        DropNatPunchthrough();
        lock.Release();
        return abandon("the facilitator");
      }
      DebugError(ENG_FN, "(%s) Could not connect to NAT PT server [attempt:%d].", m_sys.m_name, attempt);
      DropNatPunchthrough();
      m_sys.m_clock.sleepMs(500);
    }
    // The facilitator's connection is not the server's.
    m_sys.m_serverGuid = MP_NET_UNASSIGNED_GUID;
  }
  MpBaseSetAddressPort(&address, lobbyPort, 0);
  signed char connected;
  {
    PeerLock lock(m_sys.m_mutex);
    if (m_sys.m_verbosity > 0)
      DebugInfo("%s:MpS %.2f > Waiting for response from the KRServer", m_sys.m_name, m_sys.Now());
    connected = ConnectToKRServer(&address, "Login1");
  }
  if (!m_sys.m_userInfo)
  {
    DebugError(ENG_FN, "(%s) No info anymore (4)", m_sys.m_name);
    return 0;
  }
  // Both 0 and -1 mean that there is no connection. The stop is tested first, so that a login the
  // player broke off does not change the address or ask the web service.
  if (connected != 1 && m_sys.Stopped())
    return abandon("the server's connection");
  if (connected != 1)
  {
    DebugInfo("%s:MpS %.2f > Did not get connection on try %d.", m_sys.m_name, m_sys.Now(), m_loginAttempts);
    const std::string builtIn = BuiltInServerAddress();
    // The address changes in steps. If the player's address fails on try 1, the built-in one is
    // set for try 2. If that fails as well, the web service is asked and its answer is set for try
    // 3. A failure of any try but the second puts the built-in address back.
    if (m_loginAttempts != 2)
    {
      MpSystemCopyText(m_serverAddress, builtIn.c_str());
      return fail("No connection to the server.");
    }
    // When the second try used some other address, the web service is not asked; the address stays
    // as it is for the next try.
    if (builtIn != m_serverAddress)
      return fail("No connection to the server.");
    // The built-in address failed twice: ask the web service where the lobby is now.
    std::string url = MpSystemWebScriptUrl(MP_SCRIPT_SERVER_IP);
    unsigned size = 0;
    char error[ENG_INTERNET_ERROR_TEXT_SIZE] = "";
    m_scriptAnswer[0] = 0;
    if (url.empty() ||
        !EngInternetConnectAndReadURL(url.c_str(), m_scriptAnswer, sizeof(m_scriptAnswer), &size, error, "MpS", 5))
    {
      DebugError(ENG_FN, "(%s) Could not connect to get IP script", m_sys.m_name);
      return fail("Could not get server's address");
    }
    // One closing newline is removed, so that it does not count towards the length tested next.
    size_t length = std::strlen(m_scriptAnswer);
    if (length > 0 && m_scriptAnswer[length - 1] == '\n')
      m_scriptAnswer[--length] = 0;
    if (length < 7 || length > 15)
    {
      DebugError(ENG_FN, "(%s) Unexpected error returned from get IP script: [%lu] [%.32s]", m_sys.m_name,
                 (unsigned long)length, m_scriptAnswer);
      return fail("Unexpected error trying to get server's address.");
    }
    if (std::strspn(m_scriptAnswer, "0123456789.") != length || !MpSystemIsIPv4Text(m_scriptAnswer))
    {
      DebugError(ENG_FN, "(%s) Invalid server address returned: [%lu] [%.32s]", m_sys.m_name, (unsigned long)length,
                 m_scriptAnswer);
      return fail("Invalid server address received.");
    }
    // The new address is only stored here. This try still ends as failed, which removes its peer,
    // and the next one connects to the stored address.
    MpSystemCopyText(m_serverAddress, m_scriptAnswer);
    return fail("No connection to the server.");
  }

  // INIT
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS %.2f > Sending INIT_REQUEST request message to KRServer (id: %u)", m_sys.m_name, m_sys.Now(),
              unsigned(info->userId));
  LobbyBytes message;
  KRsInitMsg serverSalt;  // the server's INIT answer: its salt for the seal, if it seals
  {
    PeerLock lock(m_sys.m_mutex);
    // INIT introduces the player by user id, and the server's answer must name the same id. The
    // lock is held through the whole exchange.
    if (!m_sys.SendMessageToServer(LobbyBuildInitRequest({info->userId})))
    {
      lock.Release();
      return fail("Problem communicating with the Korrin Server (IR).");
    }
    // The deadline is set once for the exchange, so answers that are discarded do not lengthen the
    // wait.
    const double deadline = m_sys.Now() + MPS_CONNECT_WAIT;
    for (;;)
    {
      if (!WaitForMessage(KRS_INIT_RESPONSE, "Login2", deadline, &message))
      {
        // The user data or the peer went away during the wait, so the session is already being
        // taken down elsewhere and fail() is not called.
        if (!m_sys.m_userInfo || !MpBaseIsPeerOk(&m_sys.m_lobbyPeer))
          return 0;
        if (m_sys.Stopped())
        {
          lock.Release();
          return abandon("the init response");
        }
        DebugInfo("%s:MpS %.2f > Timeout while waiting for init response.", m_sys.m_name, m_sys.Now());
        DebugError(ENG_FN, "%s: No init response received from the server.", m_sys.m_name);
        lock.Release();
        return fail(NoAnswerText("the game's hello").c_str());
      }
      KRsInitMsg init;
      // An answer for another user id is logged and the wait goes on. The accepted one is kept,
      // since its salt decides later whether the connection can be sealed.
      if (LobbyParseInitResponse(message, &init) && init.userId == info->userId)
      {
        serverSalt = init;
        break;
      }
      DebugError(ENG_FN, "(%s) Received unexpected INIT_RESPONSE to %u", m_sys.m_name, unsigned(init.userId));
    }
  }
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS %.2f > Received INIT_RESPONSE from KrServer [id: %u]", m_sys.m_name, m_sys.Now(),
              unsigned(info->userId));

  // The cache is read again because the address query may have finished since the first reading,
  // after its wait had ended. A new query is made only if the public and LAN addresses are both
  // still missing.
  MpSystemGetCachedIpAddresses(ext, pub, lan);
  if (!pub[0] && !lan[0])
  {
    GetLocalIPAddress(false);
    MpSystemGetCachedIpAddresses(ext, pub, lan);
  }
  // Any one of the three addresses is enough to go on.
  if (!ext[0] && !pub[0] && !lan[0])
  {
    DebugError(ENG_FN, "(%s) No local IPs", m_sys.m_name);
    return fail("Your local IP address could not be retrieved.");
  }
  if (!m_sys.m_userInfo)
  {
    DebugError(ENG_FN, "No info anymore.");
    return 0;
  }
  if (m_sys.m_oldNetworkSystem)
  {
    DebugError(ENG_FN, "Using old network system login.");
    return fail("Old login system specified.");
  }

  // LOGIN
  KRsLoginMsg login;
  login.gameType = info->gameType;
  login.loginProgram = info->loginProgramName;
  login.netProgram = info->netProgramName;
  login.platform = 'W';
  login.version = LobbyLoginVersion(info->loginVersion);
  login.userId = info->userId;
  login.userName = info->userName;
  login.room = info->roomName;
  login.country = info->countryCode;
  login.playerPort = info->port;
  login.externalIp = ext;
  login.localPublicIp = pub;
  login.lanIp = lan;
  // Both are cleared first, so that without a STUN result the log line below shows an empty
  // address and port 0.
  stunIp[0] = 0;
  stunPort = 0;
  if (MpSystemGetStunResult(stunIp, &stunPort))
  {
    login.stunIp = stunIp;
    login.stunPort = stunPort;
  }
  login.extraInfo = info->extraInfo;
  login.accountVerified = info->accountVerified;
  // A count above the limit is sent as the limit itself.
  login.loadCount = info->loadCount > LOBBY_MAX_LOAD_COUNT ? LOBBY_MAX_LOAD_COUNT : info->loadCount;
  // The length is bounded by the field's size, so a ticket that fills the field without a closing
  // zero is still read correctly.
  login.ticket = std::string(info->ticket, strnlen(info->ticket, sizeof(info->ticket)));
  if (MpBaseIsPeerOk(&m_sys.m_lobbyPeer))
  {
    char guid[32];
    MpNetGuidToText(m_sys.m_lobbyPeer.peer->GetMyGUID(), guid, sizeof(guid));
    login.guid = guid;
    MpNetSystemAddress bound = m_sys.m_lobbyPeer.peer->GetBoundAddress();
    char ip[32];
    MpNetAddressToText(bound, false, ip, sizeof(ip));
    // A socket bound to every address names none: the LAN or public address stands for it.
    login.internalIp = bound.ip ? ip : (lan[0] ? lan : pub);
    login.internalPort = bound.port;
  }
  // The seal: a server that sent its salt seals the connection from its answer on, with keys of the
  // ticket's connection key (the web service gave it with the ticket) and both salts. This side takes its
  // answers plain or sealed until the first sealed one opens, then seals too (the login's resends as
  // well) and takes only sealed ones.
  MpNetSealKeys sealKeys;
  LobbyTicketKey connectionKey;
  // The order of the tests matters: sodium must be ready before a salt is drawn, and the key is
  // looked up only when there is a server salt and a ticket. If any test fails, the login goes on
  // unsealed, and neither the key nor sealKeys is used.
  const bool sealed = serverSalt.hasSalt && !login.ticket.empty() && sodium_init() >= 0 &&
                      LobbyTicketConnectionKeyFromText(Account_GetLobbyKey(login.ticket), &connectionKey);
  if (sealed)
  {
    // This fills login.salt and must therefore come before LobbyBuildLogin; otherwise the message
    // would lack the salt the server needs.
    sealKeys = LobbyLoginSealKeys(connectionKey, serverSalt.salt, &login.salt);
    sodium_memzero(connectionKey.data(), connectionKey.size());
  }
  else if (serverSalt.hasSalt)
    DebugInfo("%s:MpS %.2f > The lobby connection is not sealed: no key came with the ticket.", m_sys.m_name,
              m_sys.Now());
  m_loginMessage = LobbyBuildLogin(login);
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS %.2f > Sending LOGIN request message to KRServer (game: %s (%s), name: %s:%u, IPS:[ %s, %s, "
              "%s :%u ], stun: %s:%u)",
              m_sys.m_name, m_sys.Now(), MpSystem_GetGameTypeAsString(info->gameType, false, false), info->roomName,
              info->userName, unsigned(info->userId), MpSystemShowIP(ext).c_str(), MpSystemShowIP(pub).c_str(),
              MpSystemShowIP(lan).c_str(), unsigned(info->port), MpSystemShowIP(stunIp).c_str(), unsigned(stunPort));
  PeerLock lock(m_sys.m_mutex);
  // The seal is set under the same lock that covers the sending, and ahead of it. The LOGIN itself
  // has to be readable without the keys, as it brings the server the second salt.
  if (sealed && MpBaseIsPeerOk(&m_sys.m_lobbyPeer))
    LobbySealLogin(m_sys.m_lobbyPeer.peer, m_sys.m_lobbyPeer.peer->GetSystemAddressFromGuid(m_sys.GetServerGuid()),
                   sealKeys);
  if (!m_sys.SendMessageToServer(m_loginMessage))
  {
    DebugError(ENG_FN, "(%s) Could not send LOGIN message", m_sys.m_name);
    lock.Release();
    return fail("Problem communicating with the Korrin Server (LI).");
  }
  // The login's answer gets a full waiting time of its own, whatever INIT used up.
  const double deadline = m_sys.Now() + MPS_CONNECT_WAIT;
  for (;;)
  {
    if (!WaitForMessage(KRS_LOGIN_ACCEPTED, "Login3", deadline, &message))
    {
      if (!m_sys.m_userInfo || !MpBaseIsPeerOk(&m_sys.m_lobbyPeer))
        return 0;
      if (m_sys.Stopped())
      {
        lock.Release();
        return abandon("the login's answer");
      }
      DebugInfo("%s:MpS %.2f > LOGIN time-out", m_sys.m_name, m_sys.Now());
      lock.Release();
      return fail(NoAnswerText("the login").c_str());
    }
    // The comparison works because WaitForMessage has put the message number into the first byte.
    if (message[0] == KRS_LOGIN_REJECTED)
    {
      KRsLoginRejectedMsg rejected;
      if (!LobbyParseLoginRejected(message, &rejected))
      {
        DebugError(ENG_FN, "(%s) Got unexpected messeage (LI): %d [%lu]", m_sys.m_name, int(message[0]),
                   (unsigned long)message.size());
        continue;
      }
      // A refusal meant for another user id is skipped, and the wait goes on towards the same
      // deadline.
      if (rejected.userId != info->userId)
      {
        DebugError(ENG_FN, "(%s) Received unexpected LOGIN_REJECTED to %u", m_sys.m_name, unsigned(rejected.userId));
        continue;
      }
      DebugInfo("%s:MpS %.2f > Received LOGIN_REJECTED ", m_sys.m_name, m_sys.Now());
      // Zero stops the loop in ControlLoginUser: the server has answered, and asking again with
      // the same data would bring the same refusal.
      m_loginAttempts = 0;
      if (rejected.reason == 2)
        m_versionTooOld = 1;
      // Reason 3 carries its own wording in the message; the other reasons use the fixed texts.
      // The text is a copy, so it stays valid while fail() takes the peer down.
      std::string text = rejected.reason == 3 ? rejected.text : RejectionText(rejected.reason);
      DebugInfo("%s:MpS %.2f > [%s]", m_sys.m_name, m_sys.Now(), text.c_str());
      lock.Release();
      return fail(text.c_str());
    }
    KRsLoginAcceptedMsg accepted;
    if (!LobbyParseLoginAccepted(message, &accepted))
      continue;  // logged by the parser; the wait goes on
    if (accepted.userId != info->userId)
    {
      DebugError(ENG_FN, "(%s) Received unexpected LOGIN_ACCEPTED to %d", m_sys.m_name, int(accepted.userId));
      continue;
    }
    const LobbyNews& news = m_sys.news;
    m_sys.news.SetFromLogin(accepted);
    if (m_sys.m_verbosity > 0)
    {
      DebugInfo("%s:MpS %.2f > Got LOGIN_ACCEPTED from KrServer [we are %u:%u]", m_sys.m_name, m_sys.Now(),
                unsigned(accepted.tableId), unsigned(accepted.userId));
      DebugInfo("%s:MpS %.2f >    News : [%s]", m_sys.m_name, m_sys.Now(), news.GetNews().c_str());
      DebugInfo("%s:MpS %.2f >    CM %d : [%s] [%s] [%s]", m_sys.m_name, m_sys.Now(), news.GetCustomMessageNumber(),
                news.GetCustomText(0).c_str(), news.GetCustomText(1).c_str(), news.GetCustomText(2).c_str());
    }
    // The counter starts afresh for a later login. If the table id turns out to be zero below, the
    // 0 also keeps ControlLoginUser from trying again.
    m_loginAttempts = 0;
    m_sys.m_loggedIn = 1;
    // The watch for the server's silence starts from this moment; Disconnect sets the time back to
    // 0.
    m_sys.UpdateLastKeepAliveTime();
    m_sys.m_tableId = accepted.tableId;
    // Zero means "not logged in" for the table id throughout, so it cannot be accepted as the id
    // of a session.
    if (!m_sys.m_tableId)
    {
      DebugError(ENG_FN, "(%s) Got a zero table id", m_sys.m_name);
      lock.Release();
      return fail("Invalid result returned from the server");
    }
    return m_sys.m_tableId;
  }
}

// Starts a connection and waits for its outcome. It returns 1 when accepted, with the other side's
// identity in m_serverGuid; -1 when it was rejected or timed out; and 0 when it could not start or
// the user data or peer went away. The login holds the peers' mutex around the call, so it is not
// locked here.
signed char LobbyLogin::ConnectToKRServer(const MpBaseAddress* address, const char* label)
{
  if (!address || !label)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!MpBaseIsPeerOk(&m_sys.m_lobbyPeer))
  {
    DebugError(ENG_FN, "MPeer is not ok.");
    return 0;
  }
  const std::string shown = MpSystemShowIP(address->ip);
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS %.2f > (%s) Connecting to %s:%d ...", m_sys.m_name, m_sys.Now(), label, shown.c_str(),
              int(address->port));
  if (!MpBaseConnectPeer(&m_sys.m_lobbyPeer, address))
  {
    DebugError(ENG_FN, "(%s:%s) Could not start the connection.", m_sys.m_name, label);
    return 0;
  }
  const double deadline = m_sys.Now() + MPS_CONNECT_WAIT;
  for (;;)
  {
    if (!m_sys.m_userInfo)
    {
      DebugError(ENG_FN, "(%s) No info anymore (3)", m_sys.m_name);
      return 0;
    }
    if (!MpBaseIsPeerOk(&m_sys.m_lobbyPeer))
      return 0;
    while (MpNetPacket* packet = m_sys.m_lobbyPeer.peer->Receive())
    {
      // Everything needed from the packet is copied before it is given back; an empty packet
      // counts as id 0.
      uint8_t id = packet->length ? packet->data[0] : 0;
      MpNetGuid from = packet->guid;
      MpNetSystemAddress at = packet->systemAddress;
      m_sys.m_lobbyPeer.peer->DeallocatePacket(packet);
      MpNetSystemAddress wanted;
      // Address and port must both match the ones asked for. The facilitator and the lobby server
      // share an IP, so a late answer from the facilitator is told apart only by its port, and it
      // must not set m_serverGuid as the server's.
      bool fromTarget = MpNetAddressFromText(address->ip, address->port, &wanted) && at == wanted;
      if (id == MP_ID_CONNECTION_REQUEST_ACCEPTED && fromTarget)
      {
        m_sys.m_serverGuid = from;
        if (m_sys.m_verbosity > 0)
          DebugInfo("%s:MpS %.2f > (%s) Connection to %s:%d accepted.", m_sys.m_name, m_sys.Now(), label, shown.c_str(),
                    int(address->port));
        return 1;
      }
      if (id == MP_ID_CONNECTION_ATTEMPT_FAILED && fromTarget)
      {
        if (m_sys.m_verbosity > 0)
          DebugInfo("%s:MpS %.2f > (%s) Connection to %s:%d rejected.", m_sys.m_name, m_sys.Now(), label, shown.c_str(),
                    int(address->port));
        return -1;
      }
      if (m_sys.m_verbosity > 0)
        DebugInfo("%s:MpS %.2f > (%s) Unexpected message: %s.", m_sys.m_name, m_sys.Now(), label,
                  MpBaseGetMessageIDName(id));
    }
    if (m_sys.Now() >= deadline)
      break;
    m_sys.m_clock.sleepMs(10);
    // The state is logged only at a verbosity above 1, and at most once in two seconds. The next
    // time is kept in a member, so the spacing also holds across calls.
    if (m_sys.m_verbosity > 1 && m_sys.Now() >= m_connectionStateLogTime)
    {
      m_connectionStateLogTime = m_sys.Now() + 2.0;
      DebugInfo("%s:MpS %.2f > (%s) Connection state: %s.", m_sys.m_name, m_sys.Now(), label,
                MpBaseGetPeerConnectionStateText(&m_sys.m_lobbyPeer));
    }
  }
  DebugInfo("%s:MpS %.2f > (%s) Timeout while waiting for connect.", m_sys.m_name, m_sys.Now(), label);
  // The attempt is withdrawn, so that it does not go on in the peer after the caller has given up
  // on it.
  MpNetSystemAddress wanted;
  if (MpNetAddressFromText(address->ip, address->port, &wanted))
    m_sys.m_lobbyPeer.peer->CancelConnectionAttempt(wanted);
  return -1;
}

bool LobbyLogin::GetLocalIPAddress(bool lanOnly)
{
  // The short form asks on the calling thread and reports only whether it worked; the address
  // itself is not returned.
  if (lanOnly)
  {
    char lan[16];
    return MpSystemGetIpAddresses(nullptr, nullptr, lan, nullptr, nullptr);
  }
  // Both pointers are remembered so that the wait can tell afterwards whether the session was
  // ended or its peer replaced in the meantime.
  _MpSystemUserInfo* info = m_sys.m_userInfo;
  MpNetPeer* peer = m_sys.m_lobbyPeer.peer;
  // The thread touches only the process-wide caches and its own flag: it may outlive its wait and this
  // object. The wait reads the client's clock, so a stop ends it at once.
  auto done = std::make_shared<std::atomic<bool>>(false);
  EngThreadFunctionWithTimeout(
      [done] {
        char ext[16], pub[16], lan[16];
        MpSystemGetIpAddresses(ext, pub, lan, nullptr, nullptr);
        *done = true;
      },
      0.0, "GetLocalIP", 0);
  const double start = m_sys.Now();
  // A slow query logs a line about once a second, the first after one second.
  double nextLog = start + 1.0;
  while (!done->load() && m_sys.Now() - start < MPS_GET_IP_WAIT)
  {
    m_sys.m_clock.sleepMs(10);
    if (m_sys.Now() >= nextLog && m_sys.Now() - start < MPS_GET_IP_WAIT)
    {
      nextLog += 1.0;
      DebugInfo("[%.2f] Sleeping...", m_sys.Now() - start);
    }
  }
  // The comparison looks only at the pointers and follows neither, as what they named may be gone
  // by now.
  if (info != m_sys.m_userInfo || peer != m_sys.m_lobbyPeer.peer)
  {
    DebugError(ENG_FN, "Possible exit during getting IP address.");
    return false;
  }
  char ext[16] = "", pub[16] = "";
  MpSystemGetCachedIpAddresses(ext, pub, nullptr);
  // Success needs an external or a public address. With a LAN address alone this returns false,
  // though the login can still continue, since it checks all three itself.
  if (!ext[0] && !pub[0])
  {
    DebugError(ENG_FN, "Could not get local IPs");
    return false;
  }
  return true;
}

// With destroy, the peer and the punch-through client are removed and a new login can start from
// nothing. Without it, the peer is only reset. The disconnect flag adds the goodbye to the server,
// and needs its identity for that.
void LobbyLogin::Disconnect(bool disconnect, bool destroy)
{
  m_sys.LobbyDisconnectGamePlayers(0);
  // The server's silence is watched only while connected: a stale time would end a later session.
  m_sys.m_lastKeepAliveTime = 0;
  PeerLock lock(m_sys.m_mutex);
  if (MpBaseIsPeerOk(&m_sys.m_lobbyPeer))
  {
    if (disconnect)
    {
      if (m_sys.m_verbosity > 0)
        DebugInfo("%s:MpS > Disconnecting from KrServer", m_sys.m_name);
      // The goodbye needs a known identity, so it comes before the field is cleared.
      if (MpBaseIsGuidOk(&m_sys.m_serverGuid))
        MpBaseDisconnectPeer(&m_sys.m_lobbyPeer, &m_sys.m_serverGuid);
      m_sys.m_serverGuid = MP_NET_UNASSIGNED_GUID;
    }
    if (!destroy)
    {
      if (m_sys.m_verbosity > 0)
        DebugInfo("%s:MpS > Resetting peer.", m_sys.m_name);
      // This path leaves the peer and the punch-through client in existence, and must return
      // before the destroying steps below.
      MpBaseResetPeer(&m_sys.m_lobbyPeer, 0);
      return;
    }
    if (m_sys.m_verbosity > 0)
      DebugInfo("%s:MpS > Destroying peer.", m_sys.m_name);
    // The punch-through client works inside the peer: it goes first.
    DropNatPunchthrough();
    MpBaseSafelyDestroyPeer(&m_sys.m_lobbyPeer);
  }
  // This part also runs when the peer was not usable and the block above was skipped, so nothing
  // of it is left to trip the "already setup" test of the next login. Dropping the punch-through
  // client twice does no harm.
  if (destroy)
  {
    if (m_sys.m_verbosity > 0)
      DebugInfo("%s:MpS > Deleting all.", m_sys.m_name);
    m_sys.m_lobbyPeer.Clear();
    m_sys.m_serverGuid = MP_NET_UNASSIGNED_GUID;
    DropNatPunchthrough();
  }
}

// ================================================================================================
// Logout
// ================================================================================================
bool LobbyLogin::LogoutAtKorrinServer(bool disconnect, bool destroy)
{
  // On every path below, the table id ends as 0 and Disconnect runs with the caller's flags; false
  // only reports that something was missing or that the LOGOUT could not be sent.
  m_sys.LobbyClearConnectionRequest();
  m_sys.m_loggedIn = 0;
  m_loginAttempts = 0;
  if (!m_sys.m_userInfo || !m_sys.m_tableId || !m_sys.m_userInfo->userId)
  {
    DebugError(ENG_FN, "(%s) Invalid Parameters [%d]", m_sys.m_name, int(m_sys.m_tableId));
    m_sys.m_tableId = 0;
    Disconnect(disconnect, destroy);
    return false;
  }
  if (!m_sys.IsServerSetup())
  {
    DebugError(ENG_FN, "(%s) Server not created", m_sys.m_name);
    m_sys.m_tableId = 0;
    Disconnect(disconnect, destroy);
    return false;
  }
  // When the connection is closed and the peer destroyed, the closing itself ends the session and
  // no LOGOUT is sent. With only one of the two flags, as after LogoutWithOptions(false, ...), the
  // message goes out first.
  if (disconnect && destroy)
  {
    if (m_sys.m_verbosity > 0)
      DebugInfo("%s:MpS %.2f > Not sending LOGOUT as disconnecting.", m_sys.m_name, m_sys.Now());
  }
  else
  {
    // The message needs the table id, so the id is cleared only after it has been built.
    bool sent = m_sys.SendMessageToServer(LobbyBuildLogout({m_sys.m_tableId, m_sys.m_userInfo->userId}));
    m_sys.m_tableId = 0;
    if (!sent)
    {
      DebugError(ENG_FN, "(%s) Could not send LOGOUT message (S)", m_sys.m_name);
      Disconnect(disconnect, destroy);
      return false;
    }
    if (m_sys.m_verbosity > 0)
      DebugInfo("%s:MpS %.2f > LOGOUT sent", m_sys.m_name, m_sys.Now());
  }
  m_sys.m_tableId = 0;
  Disconnect(disconnect, destroy);
  return true;
}

// The full logout: it closes the connection and destroys the peer. Being logged out already counts
// as success, whereas a table id without a user id is an error and leaves everything as it is.
bool LobbyLogin::LogoutAtKorrinServer()
{
  if (m_sys.m_userInfo && m_sys.m_tableId)
  {
    if (!m_sys.m_userInfo->userId)
    {
      DebugError(ENG_FN, "Invalid used ID");
      return false;
    }
    return LogoutAtKorrinServer(true, true);
  }
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS %.2f > Logout(): Already logged out.", m_sys.m_name, m_sys.Now());
  return true;
}

void LobbyLogin::Logout() { LogoutWithOptions(true, false); }

// Ends the session for good, since the user data is let go at the end. The silent flag leaves out
// only the sound; the game's callback still runs.
void LobbyLogin::LogoutWithOptions(bool destroyPeer, bool silent)
{
  if (m_sys.m_userInfo && m_sys.m_loginStatus.load() != MPS_LOGIN_STATUS_OUT)
  {
    // The status changes before the teardown, so a further logout finds it OUT and does not tell
    // the game a second time.
    m_sys.m_loginStatus = MPS_LOGIN_STATUS_OUT;
    LogoutAtKorrinServer(true, destroyPeer);
    m_sys.m_state = MPS_STATE_DISCONNECTED;
    if (!silent)
      m_sys.PlaySound(MP_SOUND_LOGOUT);
    if (m_sys.m_callbacks.loggedInOrOut)
      m_sys.m_callbacks.loggedInOrOut(1, m_sys.m_callbacks.loggedInOrOutData);
    if (destroyPeer)
      m_sys.news.FreeTexts();
  }
  m_sys.ResetLists(true, true);
  // The waits of a login test this pointer on each pass and give up once it is null.
  // ControlLoginUser also refuses to start until it has been set again.
  m_sys.m_userInfo = nullptr;
}

void LobbyLogin::Reconnect()
{
  if (!m_sys.m_userInfo)
    return;
  // Whether the player hosted an open game: its owner lists it again once logged in again.
  m_hostedWhenLost = m_sys.LobbyIsHosting();
  // The hosting question above has to be asked before this clean-up and the list reset, which
  // clear away the old session.
  m_sys.LobbyCleanUp(0);
  m_sys.feed.FlagPlayersListChanged();
  m_sys.feed.FlagGamesListChanged();
  m_sys.ResetLists(true, true);
  m_sys.feed.SetHeadline("Reconnecting", " to server ...");
  // However the server was lost (its LOGOUT, its connection closed or lost, its silence), the login
  // ends here and the game hears of it as of any logout: its owner tells the player and logs in again
  // at growing waits until the server answers. No login is tried here: it would hold this thread for
  // up to a minute against a server that is gone, and one that succeeded would leave the player
  // untold and the hosted game gone.
  m_sys.m_state = MPS_STATE_DISCONNECTED;
  // Status and state are both set before the callback, because ControlLoginUser starts only from
  // this pair. The user data is kept, unlike in LogoutWithOptions, so that the owner can log in
  // again with it.
  m_sys.m_loginStatus = MPS_LOGIN_STATUS_OUT;
  m_sys.PlaySound(MP_SOUND_LOGOUT);
  if (m_sys.m_callbacks.loggedInOrOut)
    m_sys.m_callbacks.loggedInOrOut(1, m_sys.m_callbacks.loggedInOrOutData);
}

// The optional logout removes the connection and the peer but leaves the user data, which
// Reconnect needs in order to do anything. Its result is ignored, as the session is over either
// way.
void LobbyLogin::ServerLost(bool logOutFirst)
{
  if (logOutFirst)
    LogoutAtKorrinServer();
  Reconnect();
}

// Ends the session only for a well-formed LOGOUT that names both this user and this login.
// Everything else returns MPS_TICK_NOTHING and leaves the session running.
_MpSystemTickReturnValue LobbyLogin::ProcessLogoutMessage(bool logOutFirst, int code, const uint8_t* message,
                                                        uint32_t length)
{
  if (!m_sys.m_userInfo)
  {
    DebugError(ENG_FN, "Not setup");
    return MPS_TICK_NOTHING;
  }
  KRsHeaderMsg logout;
  // The pointer and the exact length are tested before the parser sees the bytes.
  if (code != KRS_LOGOUT_V3_TO_V6 || !message || length != LOBBY_HEADER_SIZE ||
      !LobbyParseLogout(LobbySpan(message, length), &logout))
  {
    DebugError(ENG_FN, "Got bad message [%d]", code);
    return MPS_TICK_NOTHING;
  }
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS > Received LOGOUT from KrServer", m_sys.m_name);
  if (logout.userId != m_sys.m_userInfo->userId)
  {
    DebugError(ENG_FN, "(%s) Got LOGOUT for Player %u>%u", m_sys.m_name, unsigned(logout.tableId),
               unsigned(logout.userId));
    return MPS_TICK_NOTHING;
  }
  // The table id names the login: the LOGOUT of an earlier login of this player (the game logged in
  // again from the same port before the server saw the old connection go, and the server ended that
  // one) is not the end of this one.
  if (logout.tableId != m_sys.m_tableId)
  {
    DebugInfo("%s:MpS > Ignoring the LOGOUT of an earlier login (table %u; this login's is %u).", m_sys.m_name,
              unsigned(logout.tableId), unsigned(m_sys.m_tableId));
    return MPS_TICK_NOTHING;
  }
  ServerLost(logOutFirst);
  return MPS_TICK_LOGGED_OUT;
}

// ================================================================================================
// State
// ================================================================================================
void LobbyLogin::ClearResult()
{
  // Forgets how the last login ended, but leaves the try counter and the server address alone;
  // ResetVars clears the counter.
  m_loginResult = 0;
  m_versionTooOld = 0;
}

// Clearing the counter matters for the next login: a value left over from unanswered tries would
// shorten the facilitator's attempts and shift the point at which the address changes.
void LobbyLogin::ResetVars()
{
  m_loginMessage.clear();
  m_scriptAnswer[0] = 0;
  m_loginAttempts = 0;
}

void LobbyLogin::DropNatPunchthrough()
{
  if (m_natPunchthrough)
  {
    // The client is detached while the peer still exists, and only then deleted.
    m_natPunchthrough->Detach();
    delete m_natPunchthrough;
    m_natPunchthrough = nullptr;
  }
  // The debug object goes after the client, which was given a pointer to it. Both pointers end as
  // null, so a repeated call does nothing.
  delete m_natDebug;
  m_natDebug = nullptr;
}

// Reading clears the flag, so one changed address is reported once and the owner stores it a
// single time.
bool LobbyLogin::TakeServerAddressChanged()
{
  bool changed = m_serverAddressChanged;
  m_serverAddressChanged = 0;
  return changed;
}
