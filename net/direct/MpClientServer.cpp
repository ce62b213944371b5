// MpClientServer.cpp - the direct connection: host with its client list, client with its search, and
// the packets of the peer layer that make and end connections.
//
// Sections
//   1. Life
//   2. Host
//   3. Client
//   4. Receiving
//   5. Disconnecting
#include "MpClientServer.h"

#include "MpPreGameControl.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <cstdio>
#include <cstring>

namespace
{
// The wait in milliseconds that Exit passes to DisconnectAllServerClients. It travels down to the
// DisconnectPeer overload that closes the connection, which leaves the parameter unnamed and does
// not use it.
constexpr int kExitWaitMs = 500;

// "a.b.c.d|port" of a packet's sender, and its identity as decimal text.
struct PacketTexts
{
  // Both texts are held by value, so they stay readable for as long as the struct lives, even
  // after the packet has been given back to the peer.
  char address[40];
  char guid[32];
  explicit PacketTexts(const MpBaseEvent* packet)
  {
    MpNetAddressToText(packet->systemAddress, true, address, sizeof(address));
    MpNetGuidToText(packet->guid, guid, sizeof(guid));
  }
};

void GuidText(const MpBasePeerID& id, char* buf, size_t size) { MpNetGuidToText(id.guid, buf, size); }
}  // namespace

// ================================================================================================
// 1. Life
// ================================================================================================

MpClientServer::MpClientServer(const char* name, int reserved, int logLevel)
{
  // A null name becomes an empty string, and a name too long for m_name is cut to fit. The name is
  // set first because the log lines print it.
  std::snprintf(m_name, sizeof(m_name), "%s", name ? name : "");
  Reset();
  m_reserved = reserved;
  m_log = logLevel > 0;
  // Level 1 logs connections and state changes; level 2 and above also turns on the timed line in
  // GetAnyMessages. Level 0 or below silences both.
  m_logDetailed = logLevel > 1;
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Created [%d].", m_name, logLevel);
}

MpClientServer::~MpClientServer()
{
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Destroyed.", m_name);
  // Exit has to run before Reset: Reset merely clears the pointers, so a peer still running at
  // that point would be lost without being shut down.
  Exit();
  Reset();
}

// Puts the connection state back to "neither host nor client". It releases nothing, so it is for a
// new object or one whose peers are already gone. The name and the log settings are not touched.
void MpClientServer::Reset()
{
  m_searching = 0;
  m_server.peer = nullptr;
  m_client.Clear();
  for (MpBasePeerID& id : m_clients)
    MpBaseSetPeerIDUnassigned(&id);
  MpBaseSetPeerIDUnassigned(&m_hostID);
  MpBaseResetAddress(&m_hostAddress);
  m_clientsConnected = 0;
  m_connectedToHost = 0;
  m_searchIp[0] = 0;
  m_searchPort = 0;
  m_searchQueues = 0;
  m_searchStart = 0;
}

// ================================================================================================
// 2. Host
// ================================================================================================

bool MpClientServer::CreateServer(int, uint16_t port)
{
  if (!MpBaseIsInitialised())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // A second call replaces the running host. The old one must be shut down first, since setting up
  // the new one reuses m_server.
  if (m_server.peer)
  {
    DebugError(ENG_FN, "Server already created - destroying");
    DestroyServer();
  }
  if (!MpBaseSetupHost(&m_server, port, MPCS_SERVER_CONNECTIONS))
  {
    DebugErrorCode(ENG_FN, IERR);
    // A failed setup can leave a peer behind. It is destroyed here because the other methods take
    // a non-null m_server.peer to mean that this side is the host.
    if (m_server.peer)
      MpBaseSafelyDestroyHost(&m_server, 0);
    return false;
  }
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Created server on port %d", m_name, int(port));
  return true;
}

// Reports the count kept by AddOpponent and RemoveOpponent. It changes while GetAnyMessages
// handles packets, so a host that does not poll sees no new opponents. A result of 0 can also mean
// that there is no server or that the peer layer is not set up.
int MpClientServer::ServerGetNumOpponentsConnected()
{
  if (!MpBaseIsInitialised())
  {
    DebugError(ENG_FN, "MpBase Not Setup");
    return 0;
  }
  if (!m_server.peer)
  {
    DebugError(ENG_FN, "No Server");
    return 0;
  }
  return m_clientsConnected;
}

// ================================================================================================
// 3. Client
// ================================================================================================

bool MpClientServer::CreateClient(int maxConnections)
{
  // The peer made here must exist before ClientStartSearchForHost, which does not create one
  // itself.
  if (!MpBaseIsInitialised())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  return MpBaseSetupPeer(&m_client, 0, maxConnections);
}

bool MpClientServer::IsPeerOk() const { return MpBaseIsInitialised() && MpBaseIsPeerOk(&m_client); }

// Begins a connection attempt and returns without waiting for the answer. True means that the
// attempt is under way; the host's acceptance arrives as a packet in GetAnyMessages and is then
// reported by ClientDidSearchFindHost.
bool MpClientServer::ClientStartSearchForHost(const char* ip, int port, int queueCount, const char*)
{
  if (!MpBaseIsInitialised())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  if (!MpBaseIsPeerOk(&m_client))
  {
    DebugError(ENG_FN, "No Client");
    return false;
  }
  if (queueCount != 1)
  {
    DebugError(ENG_FN, "Num queues != 1 (see MpSystemSafeDisconnectPeerNow())");
    return false;
  }
  // Null is tested before the text is read. An address of 63 characters passes and one of 64 is
  // refused, rather than being cut to a different address.
  if (!ip || !ip[0] || std::strlen(ip) > 63)
  {
    DebugError(ENG_FN, "Invalid Ip Address");
    return false;
  }
  if (m_searching)
  {
    // The running attempt is dropped; the peer stays for the new one.
    m_searching = 0;
    DebugError(ENG_FN, "MPCS (%s) > Warning - Client already searching", m_name);
  }
  MpBaseAddress address;
  MpBaseFillClientAddress(&address, ip, uint16_t(port), 0);
  // If this fails, m_searching stays 0, also when an earlier search was running, so
  // ClientDidSearchFindHost then answers -1.
  if (!MpBaseConnectPeer(&m_client, &address))
  {
    DebugError(ENG_FN, "Connect Failed");
    return false;
  }
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Client is searching for ip %s:%d...", m_name, ip, port);
  // The target is kept so that ClientDidSearchFindHost can dial it again without the caller
  // passing it once more.
  std::snprintf(m_searchIp, sizeof(m_searchIp), "%s", ip);
  m_searchPort = port;
  m_searchQueues = 1;
  m_searchStart = EngMainGetTime();
  m_searching = 1;
  return true;
}

// Returns 1 when connected, 0 while still searching and -1 when there is nothing to ask about. It
// receives no packets itself: GetAnyMessages must be called between the polls, or
// m_connectedToHost never becomes set.
int MpClientServer::ClientDidSearchFindHost()
{
  if (!MpBaseIsInitialised())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return -1;
  }
  if (!MpBaseIsPeerOk(&m_client))
  {
    DebugError(ENG_FN, "No Client");
    return -1;
  }
  if (!m_searching)
  {
    DebugError(ENG_FN, "Client Not Searching");
    return -1;
  }
  // Tested before the timer, so a connected client does not dial its host again however old the
  // search is.
  if (m_connectedToHost)
    return 1;
  double now = EngMainGetTime();
  if (now - m_searchStart > MPCS_SEARCH_RESTART_S)
  {
    if (m_log)
      DebugInfoFn(ENG_FN, "MPCS (%s) > Client restarting Search", m_name);
    MpBaseAddress address;
    MpBaseFillClientAddress(&address, m_searchIp, uint16_t(m_searchPort), 0);
    // An attempt still under way (the host may be answering it right now) is left to finish: the peer
    // refuses a second one to the same address.
    MpBaseConnectPeer(&m_client, &address);
    // The timer restarts whatever the connect call returned, which limits the dialling to one
    // attempt per interval instead of one per poll.
    m_searchStart = now;
  }
  return 0;
}

void MpClientServer::ClientStopSearchForHost()
{
  if (!MpBaseIsInitialised())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  if (!m_client.peer)
  {
    DebugError(ENG_FN, "No Client");
    return;
  }
  if (!m_searching)
  {
    DebugError(ENG_FN, "Client not searching");
    return;
  }
  m_searching = 0;
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Client stopped searching.", m_name);
  // The peer goes together with the search, so a new search needs CreateClient first.
  MpBaseSafelyDestroyPeer(&m_client);
}

// ================================================================================================
// 4. Receiving
// ================================================================================================

bool MpClientServer::GetAnyMessages(_MpClientServerMessageInfo* info, unsigned timeBudgetMs)
{
  if (!MpBaseIsInitialised())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  MpNetPeer* peer = nullptr;
  const char* role = nullptr;
  // The host role wins: with a server peer present, the client peer is not polled.
  if (m_server.peer)
  {
    peer = m_server.peer;
    role = "S";
  }
  else if (MpBaseIsPeerOk(&m_client))
  {
    peer = m_client.GetRakPeer();
    role = "C";
  }
  if (!peer)
  {
    DebugError(ENG_FN, "Not server or client");
    return false;
  }
  if (m_logDetailed)
    DebugInfoTimed(&m_nextTimedLog, 1.0, "MpClientServer::GetAnyMessages(%u)", timeBudgetMs);
  // Stands in for a null info, so that HandlePacket and AddOpponent can write their results
  // without testing the pointer.
  _MpClientServerMessageInfo scratch;
  if (!info)
    info = &scratch;

  // The budget is turned into seconds for the clock: 50 ms gives an end 0.05 s from now. A budget
  // of 0 makes one pass over the waiting packets and returns without sleeping.
  double end = EngMainGetTime() + timeBudgetMs / 1000.0;
  do
  {
    // Empties the queue before the clock is looked at again, so a long queue can take the call
    // past its budget.
    while (MpBaseEvent* packet = peer->Receive())
    {
      HandlePacket(packet, info, role);
      // Given back after handling, because HandlePacket reads the packet's data and sender.
      // Nothing may use the packet after this.
      peer->DeallocatePacket(packet);
      // Handling may have destroyed the peer (never today, but a closed client must not be polled).
      if (m_server.peer != peer && m_client.peer != peer)
        return false;
    }
    if (timeBudgetMs > 0)
      EngMainSleepMs(1);
  } while (timeBudgetMs > 0 && EngMainGetTime() < end);
  return false;
}

void MpClientServer::HandlePacket(MpBaseEvent* packet, _MpClientServerMessageInfo* info, const char* role)
{
  // The message id is the first byte, so an empty packet has none to read.
  if (!packet->length)
    return;
  // Written for each packet that has data, including those that are merely logged. When one call
  // handles several, the last sender is what remains.
  MpBaseSetPeerIDFromGuid(&info->sender, packet->guid);
  PacketTexts texts(packet);
  bool host = m_server.peer != nullptr;
  switch (packet->data[0])
  {
    case MP_ID_CONNECTION_REQUEST_ACCEPTED:
      if (m_log)
        DebugInfoFn(ENG_FN, "MPCS (%s) > [%s] Our connection request has been accepted [%s] [%s].", m_name, role,
                    texts.address, texts.guid);
      if (m_client.peer)
      {
        // The identity is stored because HandOverToPreGame later needs it as the server id and as
        // player 0. The host counts as opponent 0 for a client.
        MpBaseSetPeerIDFromGuid(&m_hostID, packet->guid);
        MpBaseFillAddressFromSystemAddress(&m_hostAddress, packet->systemAddress);
        m_connectedToHost = 1;
        info->opponent = 0;
      }
      break;
    case MP_ID_NEW_INCOMING_CONNECTION:
      if (m_log)
        DebugInfoFn(ENG_FN, "MPCS (%s) > New incoming connection [%s] [%s].", m_name, texts.guid, texts.address);
      // Set before AddOpponent decides, so it is also 1 for an opponent that is turned away;
      // info->opponent is written just for one that is accepted.
      info->newConnection = 1;
      info->reserved1 = 0;
      info->reserved2 = 0;
      info->reserved3 = -1;
      info->reserved4 = 0;
      if (host)
        AddOpponent(packet, info, role);
      else
      {
        if (m_log)
          DebugInfoFn(ENG_FN, "MPCS (%s) > Got Connection From Host", m_name);
        DebugError(ENG_FN, "Needs updating.");
      }
      break;
    case MP_ID_NO_FREE_INCOMING_CONNECTIONS:
      if (m_log)
        DebugInfoFn(ENG_FN, "MPCS (%s) > [%s] The server is full.", m_name, role);
      break;
    case MP_ID_DISCONNECTION_NOTIFICATION:
      if (host)
        RemoveOpponent(packet, role);
      else
      {
        DebugError(ENG_FN, "MPCS (%s) > [%s] We have been disconnected.", m_name, role);
        // If m_searching is still set, ClientDidSearchFindHost goes back to answering 0 and dials
        // the stored address again once the interval has passed.
        m_connectedToHost = 0;
        info->opponent = -1;
      }
      break;
    case MP_ID_CONNECTION_LOST:
      if (m_log)
        DebugInfoFn(ENG_FN, host ? "MPCS (%s) > [%s] A client lost the connection." : "MPCS (%s) > [%s] Connection lost.",
                    m_name, role);
      break;
    case 31:
      if (m_log)
        DebugInfoFn(ENG_FN, "MPCS (%s) > [%s] Another client has disconnected.", m_name, role);
      break;
    case 32:
      if (m_log)
        DebugInfoFn(ENG_FN, "MPCS (%s) > [%s] Another client has lost the connection.", m_name, role);
      break;
    case 33:
      if (m_log)
        DebugInfoFn(ENG_FN, "MPCS (%s) > [%s] Another client has connected.", m_name, role);
      break;
    default:
      DebugNoteFn(2, ENG_FN, "MPCS (%s) > [%s] Recieved unexpected message %i.", m_name, role, int(packet->data[0]));
      break;
  }
}

void MpClientServer::AddOpponent(MpBaseEvent* packet, _MpClientServerMessageInfo* info, const char* role)
{
  // The highest free entry below the count (none while the list has no gaps), else the entry at the count.
  int index = -1;
  for (int i = m_clientsConnected - 1; i >= 0 && index < 0; --i)
    if (!MpBaseIsPeerIDOk(&m_clients[i]))
      index = i;
  // With two clients in entries 0 and 1, the loop finds no gap and the new one gets entry 2. With
  // the list full, index stays -1 and the connection is refused below.
  if (index < 0 && m_clientsConnected < MPCS_MAX_CLIENTS)
    index = m_clientsConnected;
  PacketTexts texts(packet);
  if (index < 0)
  {
    if (m_log)
      DebugInfoFn(ENG_FN, "MPCS (%s) > Ignoring connection From Opponent", m_name);
    // The listening peer admits more connections than the list holds: an opponent that is not tracked
    // would stay connected for good, so it is sent away at once.
    m_server.peer->CloseConnection(packet->guid, true);
    return;
  }
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Got Connection From Opponent %d [%s] [%s]", m_name, index, texts.guid,
                texts.address);
  if (MpBaseIsPeerIDOk(&m_clients[index]))
    DebugError(ENG_FN, "Opponent %d already created - overwriting...", index);
  MpBaseSetPeerIDFromGuid(&m_clients[index], packet->guid);
  info->opponent = index;
  m_clientsConnected++;
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Clients now connected: %d", m_name, int(m_clientsConnected));
}

// Finds the sender by identity and closes the gap it leaves, keeping the order of the others.
// Clients behind it move down by one, so an index reported earlier through info->opponent may now
// mean another client.
void MpClientServer::RemoveOpponent(MpBaseEvent* packet, const char* role)
{
  MpBasePeerID sender;
  MpBaseSetPeerIDFromGuid(&sender, packet->guid);
  for (int i = 0; i < m_clientsConnected; ++i)
  {
    if (!MpBaseArePeerIDsTheSame(&m_clients[i], &sender))
      continue;
    if (m_log)
      DebugInfoFn(ENG_FN, "MPCS (%s) > [%s] Client %d has disconnected.", m_name, role, i);
    // With three clients and entry 0 leaving, 1 moves to 0 and 2 moves to 1. The bound j + 1 keeps
    // the copy inside the used entries.
    for (int j = i; j + 1 < m_clientsConnected; ++j)
      m_clients[j] = m_clients[j + 1];
    m_clientsConnected--;
    // The last used entry still holds a copy of the client that was moved down; clearing it keeps
    // that identity from appearing twice.
    MpBaseSetPeerIDUnassigned(&m_clients[m_clientsConnected]);
    if (m_log)
      DebugInfoFn(ENG_FN, "MPCS (%s) > Clients left connected: %d", m_name, int(m_clientsConnected));
    return;
  }
  DebugError(ENG_FN, "MPCS (%s) > [%s] An unknown client has disconnected.", m_name, role);
}

// ================================================================================================
// 5. Disconnecting
// ================================================================================================

bool MpClientServer::DisconnectPeer(int index, int data, int waitMs)
{
  if (!MpBaseIsInitialised())
  {
    DebugError(ENG_FN, "Not initialised");
    // With the peer layer down no disconnect can be sent, so the host just forgets the entry.
    if (m_server.peer && index >= 0 && index < MPCS_MAX_CLIENTS)
      MpBaseSetPeerIDUnassigned(&m_clients[index]);
    // The peer is still a running peer with its socket: it is shut down, not merely forgotten.
    if (m_client.peer)
      MpBaseSafelyDestroyPeer(&m_client);
    return false;
  }
  if (m_server.peer)
  {
    if (index < 0 || index >= MPCS_MAX_CLIENTS)
    {
      DebugError(ENG_FN, "Invalid opp num %d", index);
      return false;
    }
    if (!MpBaseIsPeerIDOk(&m_clients[index]))
    {
      DebugError(ENG_FN, "Server opp peer %d is not ok.", index);
      return false;
    }
    if (m_log)
    {
      char guid[32];
      GuidText(m_clients[index], guid, sizeof(guid));
      DebugInfoFn(ENG_FN, "MPCS (%s) > Disconnecting server opp peer %d (%s)", m_name, index, guid);
    }
    // The id is passed as a pointer into the list, so the entry may be cleared only after the
    // call.
    bool ok = DisconnectPeer(&m_server, &m_clients[index], data, waitMs);
    MpBaseSetPeerIDUnassigned(&m_clients[index]);
    return ok;
  }
  if (m_client.peer)
  {
    if (m_log)
    {
      char guid[32];
      MpNetGuidToText(m_client.GetRakPeer()->GetMyGUID(), guid, sizeof(guid));
      DebugInfoFn(ENG_FN, "MPCS (%s) > Disconnecting client (%s)", m_name, guid);
    }
    // A client has no list to pick from: index is ignored and the whole peer is shut down.
    // Connecting again then starts with CreateClient.
    return MpBaseSafelyDestroyPeer(&m_client);
  }
  DebugError(ENG_FN, "Not server or client");
  return false;
}

// Closes the connection to one identity, through the given host, else the own server, else the
// client peer. It does not touch m_clients; the overload taking an index clears the entry itself.
bool MpClientServer::DisconnectPeer(MpBaseHost* host, const MpBasePeerID* id, int, int)
{
  if (!id || !MpBaseIsPeerIDOk(id))
    return false;
  if (!MpBaseIsInitialised())
  {
    DebugError(ENG_FN, "Not initialised");
    return false;
  }
  if (host || m_server.peer)
  {
    DebugNoteFn(2, ENG_FN, "Warning: disconnect_data and time_to_wait_until_disconnect not implemented (host)");
    return MpBaseDisconnectPeerFromHost(host ? host : &m_server, id, m_log);
  }
  if (m_client.peer)
  {
    DebugNoteFn(2, ENG_FN, "Warning: disconnect_data and time_to_wait_until_disconnect not implemented (client)");
    return MpBaseDisconnectPeerFromPeer(&m_client, id, m_log);
  }
  DebugError(ENG_FN, "Server or client not setup");
  return false;
}

void MpClientServer::DisconnectAllServerClients(int data, int waitMs)
{
  // Walks the whole array rather than the counted part, so entries behind a gap are reached too.
  // This works because DisconnectPeer blanks an entry without shifting the others; a shift would
  // make the loop skip one.
  for (int i = 0; i < MPCS_MAX_CLIENTS; ++i)
  {
    if (!MpBaseIsPeerIDOk(&m_clients[i]))
      continue;
    if (m_log)
      DebugInfoFn(ENG_FN, "MPCS (%s) > Disconnecting server opp peer %d.", m_name, i);
    DisconnectPeer(i, data, waitMs);
  }
}

void MpClientServer::DestroyClient()
{
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Destroying client.", m_name);
  if (m_client.peer)
    MpBaseSafelyDestroyPeer(&m_client);
  m_searching = 0;
}

void MpClientServer::DestroyServer()
{
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Destroying server.", m_name);
  // The list is blanked without disconnecting the opponents one by one. Exit therefore calls
  // DisconnectAllServerClients before this method.
  for (MpBasePeerID& id : m_clients)
    MpBaseSetPeerIDUnassigned(&id);
  if (m_server.peer)
    MpBaseSafelyDestroyHost(&m_server, 0);
}

void MpClientServer::Exit()
{
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Exiting. (%d)", m_name, int(MpBaseIsInitialised()));
  // Needs both the running server and the ids in the list, so it comes before DestroyServer, which
  // clears both. Without the peer layer it is skipped, as no disconnect could be sent.
  if (m_server.peer && MpBaseIsInitialised())
    DisconnectAllServerClients(0, kExitWaitMs);
  DestroyClient();
  DestroyServer();
  m_clientsConnected = 0;
  m_connectedToHost = 0;
  m_searching = 0;
}

// Moves the running connection into a game record without closing it, so the opponents stay
// connected. On success the record holds the peer and this object lets go of it; on failure both
// are left as they were.
bool MpClientServer::HandOverToPreGame(const _MpSystemConnectedGamePlayer& local, _MpSystemConnectedGame* out)
{
  if (!out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  _MpSystemConnectedGame record;  // the caller's record changes only on success
  if (m_server.peer && m_clientsConnected > 0)
  {
    // One seat is kept for the local player. With a limit of 2 and three clients, opponents is 1
    // and numPlayers 2.
    int opponents = m_clientsConnected < MP_PG_MAX_PLAYERS - 1 ? m_clientsConnected : MP_PG_MAX_PLAYERS - 1;
    record.hosting = 1;
    record.peer.peer = m_server.peer;
    record.peer.setupValue = 1;
    record.localPlayer = 0;
    record.numPlayers = short(1 + opponents);
    record.players[0] = local;
    // Must follow the copy of local, which would otherwise overwrite this id, and come before
    // serverId, which is taken from it.
    MpBaseSetPeerIDFromPeer(&record.players[0].id, &record.peer);
    record.serverId = record.players[0].id;
    // Entry i of the list becomes player i + 1, as player 0 is the host itself. Just the ids are
    // known here for the opponents.
    for (int i = 0; i < opponents; ++i)
      record.players[i + 1].id = m_clients[i];
    // The record has the peer now. Without this, Exit or the destructor would shut down the
    // connection that was just handed over.
    m_server.peer = nullptr;
    for (MpBasePeerID& id : m_clients)
      MpBaseSetPeerIDUnassigned(&id);
    m_clientsConnected = 0;
  }
  else if (m_client.peer && m_connectedToHost)
  {
    record.hosting = 0;
    MpBaseTransferPeer(&record.peer, &m_client);
    record.serverId = m_hostID;
    // The host sits in seat 0 and the client in seat 1, matching the numbering the host uses for
    // its first opponent.
    record.localPlayer = 1;
    record.numPlayers = 2;
    record.players[0].id = m_hostID;
    record.players[1] = local;
    // Read from the record's peer, since m_client has already given its own away.
    MpBaseSetPeerIDFromPeer(&record.players[1].id, &record.peer);
    m_connectedToHost = 0;
    m_searching = 0;
  }
  else
  {
    DebugError(ENG_FN, "MPCS (%s) > Nothing to hand over.", m_name);
    return false;
  }
  if (m_log)
    DebugInfoFn(ENG_FN, "MPCS (%s) > Handed over to the pre-game (players: %d).", m_name, record.numPlayers);
  *out = record;
  return true;
}
