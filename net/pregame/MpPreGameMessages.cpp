// MpPreGameMessages.cpp - the pre-game control's send primitives, its receive loop and the server's and
// the client's dispatch of each message to the part that handles it (MpPreGameControl.h,
// MpPreGameProtocol.h).
#include "MpPreGameControl.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kMaxPacketsPerTick = 200;  // a flood cannot freeze the frame
}

// ---- Sending ------------------------------------------------------------------------------------------

bool MpPreGameControl::MessagesSendMessageToServer(uint8_t code, const void* data, uint32_t length, char compress)
{
  static const char* fn = "MpPreGameControl::MessagesSendMessageToServer";
  if (code >= 128)
  {
    DebugErrorCode(fn, IERR);
    return false;
  }
  if (length && !data)
  {
    DebugError(fn, "No data [%s]", Name(code));
    return false;
  }
  if (!m_hosting && !MpBaseIsPeerOk(&m_peer))
  {
    DebugError(fn, "Not setup [%s]", Name(code));
    return false;
  }
  const uint8_t* payload = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> packed;
  char compressed = 0;
  if (compress && length)
  {
    if (!MpPgDeflate(payload, length, &packed))
    {
      DebugError(fn, "Could not compress data [%s]", Name(code));
      return false;
    }
    payload = packed.data();
    length = uint32_t(packed.size());
    compressed = 1;
  }
  if (m_hosting)
  {
    // The host's own player: its handler at once, without the network.
    if (!IncomingMessage(m_localPlayer, true, code, payload, length, compressed))
    {
      DebugError(fn, "Could not send msg %s to ourself.", Name(code));
      return false;
    }
    return true;
  }
  std::vector<uint8_t> message = MpPgBuildMessage(code, MP_PG_TO_SERVER, uint8_t(compressed), payload, length);
  if (!MpBaseSendMessageFromPeerToPeer(&m_peer, &m_serverId, message.data(), uint32_t(message.size()), 1, 0))
  {
    // A host that has gone (its game closed) ends the session: no fault of this side's.
    if (!MpBaseIsPeerIDOk(&m_serverId) || m_peer.peer->GetConnectionState(m_serverId.guid) != MP_NET_IS_CONNECTED)
      DebugInfo("MPPG> Could not send message to server [%s]: the host has gone.", Name(code));
    else
      DebugError(fn, "Could not send message to server [%s].", Name(code));
    return false;
  }
  return true;
}

bool MpPreGameControl::MessagesDoSendMessageFromServerToPlayers(int to, int except, uint8_t code, const void* data,
                                                              uint32_t length)
{
  static const char* fn = "MpPreGameControl::MessagesDoSendMessageFromServerToPlayers";
  if (code >= 128)
  {
    DebugErrorCode(fn, IERR);
    return false;
  }
  if (to >= MP_PG_MAX_PLAYERS || (to >= 0 && to >= m_numPlayers))
  {
    DebugError(fn, "Bad pnum %d [%s].", to, Name(code));
    return false;
  }
  if (length && !data)
  {
    DebugError(fn, "No data  [%s].", Name(code));
    return false;
  }
  if (!m_hosting)
  {
    DebugError(fn, "Not setup  [%s].", Name(code));
    return false;
  }
  const uint8_t* payload = static_cast<const uint8_t*>(data);
  auto toOurself = [&]() {
    if (watch.HasPlayerLeft(m_localPlayer))
    {
      DebugNote(1, "Not sending message %s to ourself as we have left the game.", Name(code));
      return true;
    }
    if (!IncomingMessage(m_localPlayer, false, code, payload, length, 0))
    {
      DebugError(fn, "Could not send msg %s to ourself.", Name(code));
      return false;
    }
    return true;
  };
  if (to == m_localPlayer)
    return toOurself();
  if (!MpBaseIsPeerOk(&m_peer))
  {
    DebugError(fn, "No client");
    return false;
  }
  std::vector<uint8_t> message = MpPgBuildMessage(code, MP_PG_TO_PLAYERS, 0, payload, length);
  if (to < 0)
  {
    // The other players first: the host's own player handles the message at once, and what it does
    // (a player marked as left) must not keep the message from that player.
    for (int p = 0; p < m_numPlayers; ++p)
    {
      if (p == except || p == m_localPlayer || watch.HasPlayerLeft(p))
        continue;
      // The peer layer writes its offset into byte 0 and gives it back: one buffer serves every player.
      MpBaseSendMessageFromPeerToPeer(&m_peer, &m_ids[p], message.data(), uint32_t(message.size()), 1, 0);
    }
    if (m_localPlayer == except || m_localPlayer >= m_numPlayers)
      return true;
    return toOurself();
  }
  if (watch.HasPlayerLeft(to))
  {
    DebugNote(1, "Not sending message %s to player %d as player has left.", Name(code), to);
    return false;
  }
  if (!MpBaseSendMessageFromPeerToPeer(&m_peer, &m_ids[to], message.data(), uint32_t(message.size()), 1, 0))
  {
    // A player whose connection has gone (the news may not have reached the watch yet) is no fault here:
    // the watch ends that player's part.
    if (watch.IsPlayerDisconnected(to) || m_peer.peer->GetConnectionState(m_ids[to].guid) != MP_NET_IS_CONNECTED)
      DebugNote(1, "MPPG> Could not send message %s to disconnected player %d", Name(code), to);
    else
      DebugError(fn, "Could not send message %s to player %d", Name(code), to);
    return false;
  }
  return true;
}

// ---- Receiving -----------------------------------------------------------------------------------------

int MpPreGameControl::GetPlayerNumberFromGUID(const MpNetGuid& guid, char ownAllowed) const
{
  if (!MpBaseIsGuidOk(&guid))
    return -1;
  if (guid == m_localId.guid)
  {
    if (ownAllowed)
      return m_localPlayer;
    DebugError("MpPreGameControl::GetPlayerNumberFromGUID", "MPPG> Got our own peer data.");
    return -1;
  }
  if (!m_hosting && guid == m_serverId.guid)
    return m_serverPlayer;
  for (int p = 0; p < m_numPlayers && p < MP_PG_MAX_PLAYERS; ++p)
    if (m_ids[p].guid == guid)
      return p;
  char text[32];
  MpNetGuidToText(guid, text, sizeof(text));
  DebugNote(1, "MPPG> Unknown GUID [%s].", text);
  return -1;
}

bool MpPreGameControl::IncomingPacket(const MpNetGuid& from, const uint8_t* data, uint32_t length)
{
  static const char* fn = "MpPreGameControl::IncomingPacket";
  if (!data || length < MP_PG_ENVELOPE || data[0] != MP_PG_MSG_NUM + MP_BASE_MSG_OFFSET)
  {
    DebugNote(1, "MPPG> Unexpected or invalid user message (%d bytes)", int(length));
    return false;
  }
  int sender = GetPlayerNumberFromGUID(from, 0);
  if (sender < 0)
  {
    char text[32];
    MpNetGuidToText(from, text, sizeof(text));
    DebugNote(1, "MPPG> Message received from unknown player [%s].", text);
    return false;
  }
  uint8_t direction = data[2];
  if (direction != MP_PG_TO_SERVER && direction != MP_PG_TO_PLAYERS)
  {
    if (data[1] == 8)
      DebugNote(1, "MPPG> Ignoring MPS START GAME message.");
    else
      DebugNote(1, "MPPG> Unexpected message [%d,%d].", data[1], data[2]);
    return false;
  }
  // Bound to the sender's role: the network brings the host only messages to the server from its
  // clients, and a client only messages to the players from the host.
  bool forServer = direction == MP_PG_TO_SERVER;
  if (forServer ? !m_hosting || sender == m_localPlayer : m_hosting || sender != m_serverPlayer)
  {
    DebugError(fn, "Message %s (dir %d) from player %d refused (hosting %d).", Name(data[1]), direction, sender, m_hosting);
    return false;
  }
  return IncomingMessage(sender, forServer, data[1], data + MP_PG_ENVELOPE, length - uint32_t(MP_PG_ENVELOPE), char(data[3]));
}

bool MpPreGameControl::IncomingMessage(int sender, bool forServer, uint8_t code, const uint8_t* data, uint32_t length,
                                       char compressed)
{
  static const char* fn = "MpPreGameControl::IncomingMessage";
  std::vector<uint8_t> inflated;
  if (compressed)
  {
    // Only a client's avatar part travels compressed, and only while avatars are exchanged; it may not
    // grow past one part.
    size_t limit = forServer && avatars.IsOn() ? MpPgMaxInflatedSize(code) : 0;
    if (compressed != 1 || !data || !length || !limit || !MpPgInflate(data, length, limit, &inflated))
    {
      DebugError(fn, "Could not uncompress data [%s from %d].", Name(code), sender);
      return false;
    }
    data = inflated.data();
    length = uint32_t(inflated.size());
  }
  // The host may send the players' details before our initial message has come (its messages are not
  // ordered across the channels): until then the number of players, which the checks need, is unknown.
  if (!forServer && negotiation.IsWaitingForInitial() && code != MP_PG_INITIAL_MSG_C)
  {
    MPPG_LOG_MESSAGE(*this, "MPPG> Ignoring message %s as still waiting for initial message.", Name(code));
    return true;
  }
  int players = m_numPlayers < 0 ? 0 : m_numPlayers;
  if (const char* refusal = MpPgCheckMessage(forServer, code, data, length, players, avatars.IsOn(), resume.IsCheckOn()))
  {
    DebugError(fn, "%s [%s from %d]", refusal, Name(code), sender);
    return false;
  }
  return forServer ? IncomingMessageForServer(sender, code, data, length)
                   : IncomingMessageForClient(sender, code, data, length);
}

int MpPreGameControl::MessagesGetMessages()
{
  if (!MpBaseIsPeerOk(&m_peer))
  {
    if (!watch.AreOtherPlayersPresent() || m_localPlayer < 0 || m_numPlayers < 0)
      return 0;
    DebugInfoTimed(&m_nextNote, 3.0, "MpPreGameControl: No client anymore.");
    return -1;
  }
  watch.MessagesTick();
  int result = 0;
  for (int i = 0; i < kMaxPacketsPerTick && m_peer.peer; ++i)
  {
    MpBaseEvent* packet = m_peer.peer->Receive();
    if (!packet)
      break;
    // Handled from a copy: a handler may end the session and with it the peer.
    MpNetGuid from = packet->guid;
    std::vector<uint8_t> bytes(packet->data, packet->data + packet->length);
    m_peer.peer->DeallocatePacket(packet);
    if (bytes.empty())
      continue;
    if (bytes[0] == MP_PG_MSG_NUM + MP_BASE_MSG_OFFSET && bytes.size() >= MP_PG_ENVELOPE)
    {
      if (IncomingPacket(from, bytes.data(), uint32_t(bytes.size())))
        result = 1;
      continue;
    }
    if (bytes[0] >= MP_ID_USER_PACKET_ENUM)
    {
      DebugNote(1, "MPPG> Unexpected or invalid user message (%d)", bytes[0] - MP_BASE_MSG_OFFSET);
      continue;
    }
    int player = -1;
    for (int p = 0; p < m_numPlayers && p < MP_PG_MAX_PLAYERS; ++p)
      if (m_ids[p].guid == from)
        player = p;
    if (!m_hosting && from == m_serverId.guid)
      player = m_serverPlayer;
    if (watch.PeerEvent(bytes[0], from, player) < 0)
      result = -1;
  }
  return result;
}

void MpPreGameControl::TickExternal()
{
  MessagesGetMessages();
  chat.Tick();
}

void MpPreGameControl::SetupDoneOnce()
{
  if (!m_setupDone)
    return;
  DebugInfo("MPPG> Game has started ok.");
  void (*done)(char, void*) = m_setupDone;
  m_setupDone = nullptr;
  done(1, m_setupUser);
}

void MpPreGameControl::DeliverGameMessage(char forServer, int sender, const uint8_t* data, uint32_t length)
{
  if (!m_cb.gameMsg)
    DebugError("MpPreGameControl::DeliverGameMessage", "Got mesasge from game but no callback specified.");
  else
    m_cb.gameMsg(this, forServer, sender, data, length, m_cbUser);
}

// ---- The handlers: each message to the part that owns it ---------------------------------------------------

bool MpPreGameControl::SpeaksFor(int p, int sender, const char* what) const
{
  if (p == sender || sender == m_localPlayer)
    return true;
  DebugError("MpPreGameControl::IncomingMessageForServer", "Player num problem (%s) (%d != %d).", what, p, sender);
  return false;
}

bool MpPreGameControl::IncomingMessageForServer(int sender, uint8_t code, const uint8_t* d, uint32_t length)
{
  static const char* fn = "MpPreGameControl::IncomingMessageForServer";
  if (sender < 0 || sender >= MP_PG_MAX_PLAYERS || sender >= m_numPlayers)
  {
    DebugErrorCode(fn, IERR);
    return false;
  }
  if (!m_hosting)
  {
    DebugError(fn, "Not hosting");
    return false;
  }
  if (code == MP_PG_FROM_GAME)
  {
    DeliverGameMessage(1, sender, d, length);
    return true;
  }
  const MpPgMessage m{sender, code, d, length, length ? int8_t(d[0]) : int8_t(-1), fn};
  if (std::optional<bool> taken = negotiation.HandleServer(m))
    return *taken;
  if (std::optional<bool> taken = chat.HandleServer(m))
    return *taken;
  if (std::optional<bool> taken = votes.HandleServer(m))
    return *taken;
  if (std::optional<bool> taken = watch.HandleServer(m))
    return *taken;
  if (code >= MP_PG_DID_SERVER_GET_AVATARS_S && code <= MP_PG_CLIENT_GOT_AVATARS_S)
    return avatars.AvatarsHandleServer(sender, code, d, length);  // passed the checks: avatars are on
  if (code == MP_PG_RESUME_GAME_TURN_RESPONSE_S || code == MP_PG_RESUME_GAME_DATA_S || code == MP_PG_CANCEL_RESUME_GAME_S)
    return resume.ResumeHandleServer(sender, code, d, length);  // passed the checks: resuming is on
  if (code >= 'F' && code < 128)
  {
    DebugError(fn, "Got unknown user message %d from player %d.", code, sender);
    return false;
  }
  return negotiation.EarlyGameMessageAtServer(sender, code);
}

bool MpPreGameControl::IncomingMessageForClient(int sender, uint8_t code, const uint8_t* d, uint32_t length)
{
  static const char* fn = "MpPreGameControl::IncomingMessageForClient";
  if (sender < 0 || sender >= MP_PG_MAX_PLAYERS)
  {
    DebugErrorCode(fn, IERR);
    return false;
  }
  if (code == MP_PG_FROM_GAME)
  {
    DeliverGameMessage(0, sender, d, length);
    return true;
  }
  const MpPgMessage m{sender, code, d, length, length ? int8_t(d[0]) : int8_t(-1), fn};
  if (std::optional<bool> taken = negotiation.HandleClient(m))
    return *taken;
  if (std::optional<bool> taken = chat.HandleClient(m))
    return *taken;
  if (std::optional<bool> taken = votes.HandleClient(m))
    return *taken;
  if (std::optional<bool> taken = watch.HandleClient(m))
    return *taken;
  if (code >= MP_PG_WANT_AVATAR_C && code <= MP_PG_DID_CLIENT_GET_AVATARS_C)
    return avatars.AvatarsHandleClient(sender, code, d, length);  // passed the checks: avatars are on
  if (code >= MP_PG_RESUME_GAME_TURN_C && code <= MP_PG_CANCEL_RESUME_GAME_C)
    return resume.ResumeHandleClient(sender, code, d, length);  // passed the checks: resuming is on
  if (code >= 'F' && code < 128)
  {
    DebugError(fn, "Got unknown user message %d from player %d.", code, sender);
    return false;
  }
  return negotiation.EarlyGameMessageAtClient(sender, code);
}
