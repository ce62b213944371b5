// LobbyChat.h - the lobby chat as the lobby client speaks it (MpSystem::chat): the player's line to the
// server, and the lines the server passes on, named from the players list, to the network control's
// callback. Network control thread.
#pragma once

#include <cstdint>

class MpSystem;

class LobbyChat
{
public:
  explicit LobbyChat(MpSystem& system) : m_sys(system) {}
  LobbyChat(const LobbyChat&) = delete;
  LobbyChat& operator=(const LobbyChat&) = delete;

  bool SendChatText(const char* text);
  bool ProcessIncomingChatTextMsg(const uint8_t* message, uint32_t length);

private:
  MpSystem& m_sys;
};
