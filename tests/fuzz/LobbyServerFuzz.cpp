// LobbyServerFuzz.cpp - libFuzzer target for the lobby server's rules: three logged-in players and one
// bare connection, then the input as a script of messages, ticks of the clock and reconnections. Every
// message the server sends must read back through its parser, and its counts must stay in their limits.
//
// Script: chunks of [control, length, bytes...]. control bits 0-1 choose the connection, bits 2-3 the
// kind (0 and 3 a message, 1 a tick of length/4 seconds, 2 the connection closing and opening again);
// for a message, bits 4-7 below 14 replace its first byte by one of the client's codes.
#include "LobbySamples.h"
#include "LobbyServer.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
constexpr uint8_t kClientCodes[] = {
  KRS_INIT_REQUEST,   KRS_LOGIN_V6,         KRS_LOGOUT_V3_TO_V6,     KRS_KEEP_ALIVE,         KRS_CHAT_TEXT,
  KRS_LIST_V6,        KRS_GET_PLAYER_DETAILS, KRS_PLAYER_DETAILS,    KRS_LOBBY_GET_GAMES_LIST, KRS_LOBBY_CREATE_GAME,
  KRS_LOBBY_UPDATE_GAME, KRS_LOBBY_END_GAME, KRS_LOBBY_JOIN_REQUEST, KRS_LOBBY_JOIN_FORWARD_V6,
};

bool ReadsBack(LobbySpan m)
{
  KRsHeaderMsg h;
  KRsInitMsg init;
  KRsLoginAcceptedMsg accepted;
  KRsLoginRejectedMsg rejected;
  KRsChatTextMsg chat;
  std::vector<KRsPlayerRecord> list;
  KRsPlayerRecord record;
  KRsGetPlayerDetailsMsg ask;
  KRsPlayerDetailsMsg details;
  std::vector<KRsLobbyGame> games;
  KrsLobbyCreateGameResultMsg created;
  KRsLobbyJoinRequestMsg request;
  KRsLobbyJoinResultMsg result;
  KRsPeerJoinMsg peerJoin;
  switch (m[0])
  {
  case KRS_INIT_RESPONSE: return LobbyParseInitResponse(m, &init);
  case KRS_LOGIN_ACCEPTED: return LobbyParseLoginAccepted(m, &accepted);
  case KRS_LOGIN_REJECTED: return LobbyParseLoginRejected(m, &rejected);
  case KRS_LOGOUT_V3_TO_V6: return LobbyParseLogout(m, &h);
  case KRS_KEEP_ALIVE: return LobbyParseKeepAlive(m, &h);
  case KRS_PLAYER_LEFT: return LobbyParsePlayerLeft(m, &h);
  case KRS_CHAT_TEXT: return LobbyParseChatText(m, &chat);
  case KRS_LIST_RESPONSE_V3to6: return LobbyParseListResponse(m, &list);
  case KRS_PLAYER_JOINED: return LobbyParsePlayerJoined(m, &record);
  case KRS_GET_PLAYER_DETAILS: return LobbyParseGetPlayerDetails(m, &ask);
  case KRS_PLAYER_DETAILS: return LobbyParsePlayerDetails(m, &details);
  case KRS_LOBBY_GAMES_LIST: return LobbyParseGamesList(m, &games);
  case KRS_LOBBY_CREATE_GAME_RESULT: return LobbyParseCreateGameResult(m, &created);
  case KRS_LOBBY_GAMES_UPDATED: return LobbyParseGamesUpdated(m);
  case KRS_LOBBY_JOIN_REQUEST: return LobbyParseJoinRequest(m, &request);
  case KRS_LOBBY_JOIN_RESULT: return LobbyParseJoinResult(m, &result);
  case KRS_PEER_JOIN_V6: return LobbyParsePeerJoin(m, &peerJoin);
  default: return false;
  }
}

struct CheckingLink : LobbyServerLink
{
  void Send(LobbyConnId, LobbySpan m) override
  {
    if (m.empty() || !ReadsBack(m))
      __builtin_trap();
  }
  void Close(LobbyConnId) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  LobbyServerSettings settings;
  settings.maxPlayers = 3;
  settings.maxGames = 2;
  double now = 100;
  CheckingLink link;
  LobbyServer server(settings, &link, [&now] { return now; }, nullptr);
  for (LobbyConnId id = 1; id <= 4; ++id)
  {
    server.OnConnect(id, "127.0.0.1", uint16_t(40000 + id));
    if (id <= 3)
      server.OnMessage(id, LobbyBuildLogin(SampleLogin("Player " + std::to_string(id))));
  }
  size_t at = 0;
  while (at + 2 <= size)
  {
    const uint8_t control = data[at], length = data[at + 1];
    at += 2;
    const LobbyConnId conn = 1 + (control & 3);
    const int kind = (control >> 2) & 3;
    if (kind == 1)
    {
      now += length / 4.0;
      server.Tick();
    }
    else if (kind == 2)
    {
      server.OnDisconnect(conn);
      server.OnConnect(conn, "127.0.0.1", uint16_t(40000 + conn));
    }
    else
    {
      const size_t n = std::min<size_t>(length, size - at);
      LobbyBytes m(data + at, data + at + n);
      at += n;
      const size_t code = control >> 4;
      if (!m.empty() && code < sizeof(kClientCodes))
        m[0] = kClientCodes[code];
      server.OnMessage(conn, m);
    }
    if (server.NumPlayers() > settings.maxPlayers || server.NumGames() > settings.maxGames ||
        server.NumGames() > server.NumPlayers() || server.NumConnections() > 4)
      __builtin_trap();
  }
  return 0;
}
