// MpPreGameChat.h - the pre-game's chat: lines relayed by the host to every player, the panel that
// shows them, and the "Y"/"N" a player types to answer a running vote (MpPreGameVotes.h).
//
// Main thread only, like its owner (MpPreGameControl.h).
#pragma once

#include "MpPreGameProtocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MpPreGameControl;

// The chat panel as the control needs it. The lobby's chat panel fills this role; MpPgChatLines keeps
// the lines in memory where no panel is shown.
class MpPgChatPanel
{
public:
  virtual ~MpPgChatPanel() = default;
  // One line; an empty name is a system line.
  virtual void IncomingChatText(const char* name, const char* text) = 0;
  virtual bool LastLineIs(const char* name, const char* text) const = 0;
  virtual void Tick() {}
};

class MpPgChatLines : public MpPgChatPanel
{
public:
  struct Line
  {
    std::string name, text;
  };
  void IncomingChatText(const char* name, const char* text) override { lines.push_back({name, text}); }
  bool LastLineIs(const char* name, const char* text) const override
  {
    return !lines.empty() && lines.back().name == name && lines.back().text == text;
  }
  std::vector<Line> lines;
};

class MpPgChat
{
public:
  explicit MpPgChat(MpPreGameControl& owner) : m_pg(owner) {}

  // The chat panel (not owned; it must outlive the control or be unset). Without one a line is dropped.
  void SetChat(MpPgChatPanel* chat) { m_chat = chat; }
  MpPgChatPanel* GetChat() const { return m_chat; }
  // A line to every player through the host (fromServer: a system line; onlyFor, except: a player
  // number or -1). A lone "Y" or "N" of the local player while a vote runs is its answer instead.
  bool SendChatTextToAllPlayers(char fromServer, int onlyFor, int except, const char* text);
  // A system line on this side's panel only.
  void ShowSystemLine(const char* text);
  void Tick();

  // The host relays CHAT_S; a player shows CHAT_C. None: not a chat message.
  std::optional<bool> HandleServer(const MpPgMessage& m);
  std::optional<bool> HandleClient(const MpPgMessage& m);

private:
  bool ProcessClientIncomingChatMessage(const uint8_t* data, uint32_t length);

  MpPreGameControl& m_pg;
  MpPgChatPanel* m_chat = nullptr;
};
