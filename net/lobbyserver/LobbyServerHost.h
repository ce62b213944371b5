// LobbyServerHost.h - the lobby server on the peer layer: one listening peer whose connections and
// messages go to a LobbyServer, and whose sends and closes come back from it.
//
// Poll() hands over what the peer received and runs the server's tick; the program calls it in its
// loop. Everything runs on the caller's thread (the peer's own service thread only moves packets).
// What the server sends while it handles a run of packets goes out together at the run's end, in its
// order: a crowd's logins give every player one joined notice each, and those to one player then
// share datagrams (and acknowledgements) instead of taking one each.
#pragma once

#include "LobbyServer.h"
#include "MpBase.h"

#include <vector>

class LobbyServerHost : public LobbyServerLink
{
public:
  LobbyServerHost(const LobbyServerSettings& settings, LobbyServer::Log log);
  ~LobbyServerHost() override;

  // Listens on bindIp:port (port 0: the system chooses); false (logged) when that cannot be had.
  bool Start(const char* bindIp, uint16_t port);
  // Tells every connection goodbye (up to a second) and frees the port.
  void Stop();
  // Frees the port without a word to anyone, as a server killed or cut off does: its players learn of
  // it only from the silence (tests).
  void Vanish();
  uint16_t GetPort() const;
  // Handles up to maxPackets received packets, then the server's tick; the number handled.
  int Poll(int maxPackets = 4096);
  // Waits until a packet comes, the server's tick has something due, or maxMs have passed.
  void Wait(int maxMs);
  // How many connections a server of these settings admits: every login and some that are logging in.
  static unsigned MaxConnections(const LobbyServerSettings& settings);

  void Send(LobbyConnId to, LobbySpan message) override;
  void SendToMany(const LobbyConnId* to, size_t count, LobbySpan message) override;
  void Close(LobbyConnId id) override;
  void Seal(LobbyConnId id, const MpNetSealKeys& keys) override;

private:
  LobbyServerSettings m_settings;
  LobbyServer::Log m_log;
  LobbyServer m_server;
  MpBasePeer m_peer;

  // One message waiting to go: its bytes in m_outBytes, its connections in m_outTo.
  struct Outgoing
  {
    size_t at, length, firstTo, count;
  };
  void FlushOutbox();
  bool m_holding = false;  // a run of packets is being handled: sends wait in the outbox
  std::vector<Outgoing> m_outbox;
  std::vector<uint8_t> m_outBytes;
  std::vector<LobbyConnId> m_outTo;
  std::vector<MpNetOutgoing> m_outgoing;  // the outbox as the peer layer takes it
};
