// LobbyChat.cpp - the lobby chat of the lobby client: the player's line to the server, and the lines
// the server passes on, named from the players list. Runs on the network control thread.
#include "LobbyChat.h"
#include "MpChatText.h"
#include "MpSystem.h"

#include "EngDebug.h"

#include <string>

// True means only that the message was handed over for sending, and the player's own line is not
// shown from here. A login must stand first: the table id names it, so a zero one refuses the line
// just as a missing user does.
bool LobbyChat::SendChatText(const char* text)
{
  if (!m_sys.m_tableId || !m_sys.m_userInfo || !m_sys.m_userInfo->userId)
  {
    DebugError(ENG_FN, "(%s) Not logged in", m_sys.m_name);
    return false;
  }
  if (!text || !text[0])
  {
    DebugError(ENG_FN, "(%s) No text", m_sys.m_name);
    return false;
  }
  if (!m_sys.IsServerSetup())
  {
    DebugError(ENG_FN, "(%s) Server not setup", m_sys.m_name);
    return false;
  }
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS > Sending CHAT_TEXT message (%s)", m_sys.m_name, text);
  // UTF-8 on the wire, cut on a character to what the message carries.
  const KRsChatTextMsg line{m_sys.m_tableId, m_sys.m_userInfo->userId, MpChatTextToWire(text)};
  if (!m_sys.SendMessageToServer(LobbyBuildChatText(line)))
  {
    DebugError(ENG_FN, "(%s) Could not send CHAT_TEXT message (%s)", m_sys.m_name, text);
    return false;
  }
  return true;
}

bool LobbyChat::ProcessIncomingChatTextMsg(const uint8_t* message, uint32_t length)
{
  KRsChatTextMsg chat;
  if (!message || length != LOBBY_CHAT_SIZE || !LobbyParseChatText(LobbySpan(message, length), &chat))
  {
    DebugError(ENG_FN, "Invalid chat msg received");
    return false;
  }
  std::string name;
  // The search runs on after a match, so the last matching entry gives the name. Entries with a
  // zero id or an empty name are passed over.
  for (int i = 0; i < m_sys.players.GetNumPlayersInList(); i++)
  {
    const _MpSystemPlayerList& p = *m_sys.players.GetPlayer(i);
    if (p.tableId && p.userId && p.name[0] && p.tableId == chat.tableId && p.userId == chat.userId)
      name = p.name;
  }
  // Without a name from the list, the player's own ids are tried first, then the system's user id;
  // any other sender's line is dropped with an error.
  if (name.empty())
  {
    if (m_sys.m_userInfo && chat.tableId == m_sys.m_tableId && chat.userId == m_sys.m_userInfo->userId)
      name = m_sys.m_userInfo->userName;
    else if (chat.userId == LOBBY_SYSTEM_USER_ID)
      name = "System";
    else
    {
      DebugError(ENG_FN, "(%s) Got CHAT_TEXT for Player %u>%u  (%u) (%s)", m_sys.m_name, unsigned(chat.tableId),
                 unsigned(chat.userId), unsigned(m_sys.m_tableId), chat.text.c_str());
      return false;
    }
  }
  if (m_sys.m_callbacks.incomingChat)
  {
    // The callback receives text converted from the wire form, while the log lines print it as it
    // came. The name pointer lives only as long as this call.
    const MpSystemCallbacks& callbacks = m_sys.m_callbacks;
    callbacks.incomingChat(name.c_str(), MpChatTextFromWire(chat.text).c_str(), callbacks.incomingChatData);
  }
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS > Received CHAT_TEXT from KrServer (%s> %s)", m_sys.m_name, name.c_str(), chat.text.c_str());
  return true;
}
