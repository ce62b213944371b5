// LobbyAbuse.h - what a hostile client does to the lobby server program, as the abuse tests and the
// hostile bench both do it: bytes of its own choosing, half-open connects, a login step by step, and the
// kinds of message the server relays or answers with more than it received. Header only, no test
// framework: the bench includes it too.
#pragma once

#include "../lobby/LobbyServerProcess.h"
#include "LobbyTicket.h"
#include "MpNetSeal.h"

#include <sodium.h>

#include <enet/enet.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Bytes of application message as the wire carries them (the lobby code + 100), any first byte.
inline bool LobbyAbuseSendRaw(LobbyPeerClient& c, std::vector<uint8_t> bytes, bool reliable = true)
{
  return c.Peer()->Send(bytes.data(), uint32_t(bytes.size()), reliable, c.Server());
}

// A connect datagram of the transport from a socket that will never complete it (its own numbering).
inline std::vector<uint8_t> LobbyAbuseConnectDatagram(uint32_t connectId)
{
  std::vector<uint8_t> datagram(4 + sizeof(ENetProtocolConnect));
  const uint16_t peerId = htons(uint16_t(ENET_PROTOCOL_MAXIMUM_PEER_ID) | uint16_t(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME));
  memcpy(datagram.data(), &peerId, 2);
  ENetProtocolConnect connect{};
  connect.header.command = uint8_t(ENET_PROTOCOL_COMMAND_CONNECT) | uint8_t(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
  connect.header.channelID = 0xFF;
  connect.header.reliableSequenceNumber = htons(1);
  connect.incomingSessionID = connect.outgoingSessionID = 0xFF;
  connect.mtu = htonl(1392);
  connect.windowSize = htonl(32768);
  connect.channelCount = htonl(2);
  connect.packetThrottleInterval = htonl(5000);
  connect.packetThrottleAcceleration = connect.packetThrottleDeceleration = htonl(2);
  connect.connectID = htonl(connectId);
  memcpy(datagram.data() + 4, &connect, sizeof(connect));
  return datagram;
}

// Connects from bindIp, INIT and LOGIN: the server's answer (LOGIN_ACCEPTED or LOGIN_REJECTED) in
// *answer; false when none came in timeoutMs (or the connection failed).
// With connectionKey (the lobby_key the web service gave with the login's ticket) and a server that sent its
// salt, the login is sealed as a game seals it.
inline bool LobbyAbuseLogIn(LobbyPeerClient& c, uint16_t port, const KRsLoginMsg& login, const char* bindIp,
                            LobbyBytes* answer, int timeoutMs = 5000, const LobbyTicketKey* connectionKey = nullptr)
{
  LobbyBytes initAnswer;
  KRsInitMsg init;
  if (!c.Connect(port, timeoutMs, bindIp) || !c.Send(LobbyBuildInitRequest({login.userId})) ||
      !c.WaitFor(KRS_INIT_RESPONSE, &initAnswer, timeoutMs) || !LobbyParseInitResponse(initAnswer, &init))
    return false;
  KRsLoginMsg sent = login;
  if (connectionKey && init.hasSalt)
  {
    randombytes_buf(sent.salt.data(), sent.salt.size());
    c.Peer()->SealAddress(c.Peer()->GetSystemAddressFromGuid(c.Server()),
                          MpNetSealKeysFrom(LobbyConnectionSecret(*connectionKey, sent.salt, init.salt), nullptr, 0,
                                            LOBBY_SEAL_CONTEXT, true),
                          MpNetSealMode::OnceAnswered, true);
  }
  if (!c.Send(LobbyBuildLogin(sent)))
    return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end && !c.Lost())
  {
    if (!c.Poll(answer))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else if ((*answer)[0] == KRS_LOGIN_ACCEPTED || (*answer)[0] == KRS_LOGIN_REJECTED)
      return true;
  }
  return false;
}

// A kind of message the server relays to others or answers with more than it got: each is paid from the
// sender's budget. A game hosted by the sender is there (the join request comes only from a host).
struct LobbyRelayedKind
{
  const char* name;
  uint8_t heard;  // what the server sends for each
  bool toSelf;    // an answer (else a relay to the other player, or the whole room)
  // The i-th message from the sender (its table id) about another player of its room (that one's).
  std::function<LobbyBytes(uint16_t sender, uint16_t other, int i)> make;
};

inline const std::vector<LobbyRelayedKind>& LobbyRelayedKinds()
{
  static const std::vector<LobbyRelayedKind> kinds = {
    {"player details", KRS_PLAYER_DETAILS, false,
     [](uint16_t a, uint16_t, int i) { return LobbyBuildPlayerDetails({a, 30090, a, 30090, uint8_t(i & 1), 1}); }},
    {"details request", KRS_GET_PLAYER_DETAILS, false,
     [](uint16_t a, uint16_t b, int) { return LobbyBuildGetPlayerDetails({a, 30090, b, 30090}); }},
    {"games list", KRS_LOBBY_GAMES_LIST, true,
     [](uint16_t a, uint16_t, int) { return LobbyBuildGetGamesList({a, 30090}); }},
    {"game update", KRS_LOBBY_GAMES_UPDATED, false,
     [](uint16_t a, uint16_t, int) {
       KRsLobbyGame g;
       g.name = "Standard";
       g.players.push_back({a, 30090, 1, 0});
       return LobbyBuildUpdateGame(g);
     }},
    {"game create and end", KRS_LOBBY_GAMES_UPDATED, false,
     [](uint16_t a, uint16_t, int i) {
       return i % 2 ? LobbyBuildCreateGame({30090, a, "Standard"}) : LobbyBuildEndGame({30090, a, "Standard"});
     }},
    {"join request", KRS_LOBBY_JOIN_REQUEST, false,
     [](uint16_t a, uint16_t b, int) { return LobbyBuildJoinRequest({1, 30090, a, 30090, b}); }},
    {"join result", KRS_LOBBY_JOIN_RESULT, false,
     [](uint16_t a, uint16_t b, int) { return LobbyBuildJoinResult({30090, b, 30090, a, LOBBY_JOIN_ACCEPTED}); }},
  };
  return kinds;
}
