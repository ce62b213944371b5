// LobbyProtocolFuzz.cpp - libFuzzer target for the lobby's message parsers: the input goes to every
// parser with its first byte set to that parser's code. A message that is accepted must build again
// into bytes that read back to the same message (so nothing was taken from outside the fields), and
// every text must fit its field.
#include "LobbyProtocol.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace
{
using RoundTrip = std::optional<LobbyBytes> (*)(LobbySpan);

// Parser and builder are template arguments, so each pair becomes a plain function of the
// RoundTrip type and can sit in the table below. An empty optional means the parser refused the
// bytes; anything the builder returns counts as accepted.
template <class Msg, bool (*Parse)(LobbySpan, Msg*), LobbyBytes (*Build)(const Msg&)>
std::optional<LobbyBytes> Through(LobbySpan bytes)
{
  Msg m;
  if (!Parse(bytes, &m))
    return std::nullopt;
  return Build(m);
}

// Parsing fills two parts, the message header and the game. The rebuild takes the table and user
// ids from the header and the rest from the game.
std::optional<LobbyBytes> GameDetails(LobbySpan bytes)
{
  KRsExternalMsg h;
  KRsLobbyGame g;
  if (!LobbyParseGameDetails(bytes, &h, &g))
    return std::nullopt;
  // Checked before building, so the builder only gets a game with a name of at most 31 characters
  // and between one and LOBBY_MAX_GAME_PLAYERS players.
  if (g.name.size() > 31 || g.players.empty() || g.players.size() > LOBBY_MAX_GAME_PLAYERS)
    __builtin_trap();
  return LobbyBuildGameDetails(h.tableId, h.userId, g);
}

std::optional<LobbyBytes> External(LobbySpan bytes)
{
  KRsExternalMsg m;
  if (!LobbyParseExternal(bytes, &m))
    return std::nullopt;
  // The payload points into the message rather than holding a copy, so both its ends must lie
  // within it. In a 10-byte message, a payload at offset 7 may have 3 bytes, while 4 would trap. A
  // null payload has no place to check and passes.
  if (m.payload.data() && (m.payload.data() < bytes.data() || m.payload.data() + m.payload.size() > bytes.data() + bytes.size()))
    __builtin_trap();
  return LobbyBuildExternal(m.type, m.tableId, m.userId, m.payload);
}

// Nothing is parsed out of this message, so acceptance is a plain yes or no and the builder takes
// no arguments.
std::optional<LobbyBytes> GamesUpdated(LobbySpan bytes)
{
  return LobbyParseGamesUpdated(bytes) ? std::optional<LobbyBytes>(LobbyBuildGamesUpdated()) : std::nullopt;
}

struct Kind
{
  uint8_t code;
  RoundTrip roundTrip;
};
// KRS_EXTERNAL_MESSAGE has two rows because the same bytes are tried both as a general external
// message and as game details.
const Kind kKinds[] = {
  {KRS_INIT_REQUEST, Through<KRsInitMsg, LobbyParseInitRequest, LobbyBuildInitRequest>},
  {KRS_INIT_RESPONSE, Through<KRsInitMsg, LobbyParseInitResponse, LobbyBuildInitResponse>},
  {KRS_LOGIN_V6, Through<KRsLoginMsg, LobbyParseLogin, LobbyBuildLogin>},
  {KRS_LOGIN_ACCEPTED, Through<KRsLoginAcceptedMsg, LobbyParseLoginAccepted, LobbyBuildLoginAccepted>},
  {KRS_LOGIN_REJECTED, Through<KRsLoginRejectedMsg, LobbyParseLoginRejected, LobbyBuildLoginRejected>},
  {KRS_LOGOUT_V3_TO_V6, Through<KRsHeaderMsg, LobbyParseLogout, LobbyBuildLogout>},
  {KRS_KEEP_ALIVE, Through<KRsKeepAliveMsg, LobbyParseKeepAlive, LobbyBuildKeepAlive>},
  {KRS_PLAYER_LEFT, Through<KRsHeaderMsg, LobbyParsePlayerLeft, LobbyBuildPlayerLeft>},
  {KRS_LOBBY_GET_GAMES_LIST, Through<KRsHeaderMsg, LobbyParseGetGamesList, LobbyBuildGetGamesList>},
  {KRS_CHAT_TEXT, Through<KRsChatTextMsg, LobbyParseChatText, LobbyBuildChatText>},
  {KRS_LIST_V6, Through<KRsListMsg, LobbyParseList, LobbyBuildList>},
  {KRS_PLAYER_JOINED, Through<KRsPlayerRecord, LobbyParsePlayerJoined, LobbyBuildPlayerJoined>},
  {KRS_LIST_RESPONSE_V3to6, Through<std::vector<KRsPlayerRecord>, LobbyParseListResponse, LobbyBuildListResponse>},
  {KRS_GET_PLAYER_DETAILS, Through<KRsGetPlayerDetailsMsg, LobbyParseGetPlayerDetails, LobbyBuildGetPlayerDetails>},
  {KRS_PLAYER_DETAILS, Through<KRsPlayerDetailsMsg, LobbyParsePlayerDetails, LobbyBuildPlayerDetails>},
  {KRS_LOBBY_GAMES_LIST, Through<std::vector<KRsLobbyGame>, LobbyParseGamesList, LobbyBuildGamesList>},
  {KRS_LOBBY_CREATE_GAME, Through<KRsLobbyGameNameMsg, LobbyParseCreateGame, LobbyBuildCreateGame>},
  {KRS_LOBBY_CREATE_GAME_RESULT,
   Through<KrsLobbyCreateGameResultMsg, LobbyParseCreateGameResult, LobbyBuildCreateGameResult>},
  {KRS_LOBBY_UPDATE_GAME, Through<KRsLobbyGame, LobbyParseUpdateGame, LobbyBuildUpdateGame>},
  {KRS_LOBBY_GAMES_UPDATED, GamesUpdated},
  {KRS_LOBBY_END_GAME, Through<KRsLobbyGameNameMsg, LobbyParseEndGame, LobbyBuildEndGame>},
  {KRS_LOBBY_JOIN_REQUEST, Through<KRsLobbyJoinRequestMsg, LobbyParseJoinRequest, LobbyBuildJoinRequest>},
  {KRS_LOBBY_JOIN_RESULT, Through<KRsLobbyJoinResultMsg, LobbyParseJoinResult, LobbyBuildJoinResult>},
  {KRS_LOBBY_JOIN_FORWARD_V6, Through<KRsLobbyJoinForwardMsg, LobbyParseJoinForward, LobbyBuildJoinForward>},
  {KRS_PEER_JOIN_V6, Through<KRsPeerJoinMsg, LobbyParsePeerJoin, LobbyBuildPeerJoin>},
  {KRS_EXTERNAL_MESSAGE, External},
  {KRS_EXTERNAL_MESSAGE, GameDetails},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // An exact-sized copy, so the sanitizer sees any read past the message.
  for (const Kind& kind : kKinds)
  {
    std::vector<uint8_t> bytes(data, data + size);
    // The input's own first byte never matters, so inputs that differ only there do the same work.
    // Empty input has no byte to set and reaches the parsers with length zero.
    if (!bytes.empty())
      bytes[0] = kind.code;
    const std::optional<LobbyBytes> built = kind.roundTrip(bytes);
    if (!built)
      continue;
    // The second pass is compared with the first build, not with the input, so accepted input may
    // differ from the builder's form. If input A builds B, then B must be accepted and build B
    // again; a refusal here traps too.
    const std::optional<LobbyBytes> again = kind.roundTrip(*built);
    if (!again || *again != *built)
      __builtin_trap();
  }
  return 0;
}
