// MpPreGameChat.cpp - the pre-game's chat (MpPreGameChat.h).
#include "MpPreGameChat.h"

#include "MpPreGameControl.h"

#include "EngDebug.h"

#include <cstring>

// Carries chat lines from the local player through the host to the panels. A line is packed and
// sent to the host as CHAT_S; HandleServer corrects its sender and relays it to all players as
// CHAT_C; HandleClient then has each receiver decide whether the line is meant for it before it
// reaches the panel. While a vote runs, a lone Y or N is taken out at the start and becomes the
// local player's answer. Both handlers return no value for codes that are not chat.
bool MpPgChat::SendChatTextToAllPlayers(char fromServer, int onlyFor, int except, const char* text)
{
  static const char* fn = "MpPreGameControl::SendChatTextToAllPlayers";
  if (m_pg.m_localPlayer < 0)
  {
    DebugError(fn, "No local player.");
    return false;
  }
  if (!text || !text[0])
  {
    DebugError(fn, "No text.");
    return false;
  }
  // Only a text of exactly one character counts, so "yes" is still sent as chat. If both votes are
  // active, the answer goes to the game-end request.
  if ((m_pg.votes.IsGameEndRequestActive() || m_pg.votes.IsLeaveRequestActive()) && !fromServer && text[1] == 0 && strchr("YyNn", text[0]))
  {
    char agree = (text[0] == 'Y' || text[0] == 'y') ? 1 : 0;
    if (m_pg.votes.IsGameEndRequestActive())
      m_pg.votes.LocalPlayerRequestingGameEnd(1, agree);
    else
      m_pg.votes.LocalPlayerRequestingToLeaveGame(1, agree);
    return true;
  }
  std::vector<uint8_t> payload =
      MpPgBuildChat(int8_t(fromServer ? MP_PG_SYSTEM_SENDER : m_pg.m_localPlayer), int8_t(onlyFor), int8_t(except), text);
  MPPG_LOG_MESSAGE(m_pg, "MPPG> Sending chat text [p:%d] [%s] to server.", m_pg.m_localPlayer, text);
  if (!m_pg.MessagesSendMessageToServer(MP_PG_CHAT_S, payload.data(), uint32_t(payload.size()), 0))
  {
    DebugError(fn, "Could not send chat message to server.");
    return false;
  }
  return true;
}

bool MpPgChat::ProcessClientIncomingChatMessage(const uint8_t* data, uint32_t length)
{
  _MpPgChat chat;
  if (!MpPgParseChat(data, length, &chat))
  {
    DebugError("MpPreGameControl::ProcessClientIncomingChatMessage", "Bad length.");
    return false;
  }
  // The number is used below to look up the sender's name, so it has to be a current player unless
  // it marks a system line.
  if (chat.sender != MP_PG_SYSTEM_SENDER && (chat.sender < 0 || chat.sender >= m_pg.m_numPlayers))
  {
    DebugError("MpPreGameControl::ProcessClientIncomingChatMessage", "Bad pn %d (%d).", chat.sender, m_pg.m_numPlayers);
    return false;
  }
  if (chat.onlyFor > 0 && chat.onlyFor != m_pg.m_localPlayer)
  {
    MPPG_LOG_MESSAGE(m_pg, "Client> Ignoring chat message from server meant for player %d.", chat.onlyFor);
    return true;
  }
  if (chat.except == m_pg.m_localPlayer)
  {
    MPPG_LOG_MESSAGE(m_pg, "Client> Ignoring chat message from server.");
    return true;
  }
  if (!m_chat)
  {
    DebugError("MpPreGameControl::ProcessClientIncomingChatMessage", "Could not process chat message.");
    return false;
  }
  MPPG_LOG_MESSAGE(m_pg, "Client> Got chat message [%d] from server: [%s].", chat.sender, chat.text);
  if (chat.sender == MP_PG_SYSTEM_SENDER)
  {
    // A system line equal to the last one shown is not repeated. ShowSystemLine makes no such
    // check.
    if (!m_chat->LastLineIs("", chat.text))
      m_chat->IncomingChatText("", chat.text);
  }
  else
    m_chat->IncomingChatText(m_pg.negotiation.Details(chat.sender).name, chat.text);
  return true;
}

void MpPgChat::ShowSystemLine(const char* text)
{
  if (m_chat)
    m_chat->IncomingChatText("", text);
}

void MpPgChat::Tick()
{
  if (m_chat)
    m_chat->Tick();
}

std::optional<bool> MpPgChat::HandleServer(const MpPgMessage& m)
{
  const auto& [sender, code, d, length, p, fn] = m;
  if (code != MP_PG_CHAT_S)
    return std::nullopt;
  // The sender byte is the sender; a system line (-99) comes only from the host's own game.
  std::vector<uint8_t> relay(d, d + length);
  // For example, a message from player 2 that names player 5 goes out as player 2.
  if (!(sender == m_pg.m_localPlayer && p == MP_PG_SYSTEM_SENDER))
    relay[0] = uint8_t(sender);
  MPPG_LOG_MESSAGE(m_pg, "Server> Sending chat message [p: %d] to all players...", int8_t(relay[0]));
  // The host sends to everyone. The onlyFor and except bytes travel along, and each receiver
  // applies them itself.
  return m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_CHAT_C, relay.data(), length);
}

std::optional<bool> MpPgChat::HandleClient(const MpPgMessage& m)
{
  const auto& [sender, code, d, length, p, fn] = m;
  // No value lets the caller offer the message elsewhere, while false means it was a chat message
  // that could not be handled.
  if (code != MP_PG_CHAT_C)
    return std::nullopt;
  if (!ProcessClientIncomingChatMessage(d, length))
  {
    DebugError("MpPreGameControl::IncomingMessageForClient", "Bad chat message.");
    return false;
  }
  return true;
}
