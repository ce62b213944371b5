// MpClientServer.h - the direct connection between two games by address: a host that listens on the
// player's port for up to ten opponents, or a client that searches for a host at a typed address and
// port. It only makes, watches and closes connections through the peer layer; it carries no application
// messages (one that arrives is logged as unexpected). Every log line starts with "MPCS (<name>) > ".
//
// Main thread only: the peer layer's service threads fill the receive queue that GetAnyMessages drains.
#pragma once

#include "MpBase.h"

struct _MpSystemConnectedGame;
struct _MpSystemConnectedGamePlayer;

constexpr int MPCS_MAX_CLIENTS = 10;          // opponents the host tracks
constexpr int MPCS_SERVER_CONNECTIONS = 16;   // connections the listening peer admits
constexpr double MPCS_SEARCH_RESTART_S = 10;  // an unanswered search starts its attempt again

// What GetAnyMessages tells its caller about the packets it handled.
struct _MpClientServerMessageInfo
{
  MpBasePeerID sender;      // the identity of the last packet's sender
  char newConnection = 0;   // a new opponent was accepted (host)
  int opponent = 0;         // client-list index of a new opponent; 0 accepted by the host; -1 disconnected
  int reserved1 = 0, reserved2 = 0, reserved3 = -1, reserved4 = 0;
};

class MpClientServer
{
public:
  // name: "DirectServer" or "DirectClient" (at most 31 characters kept); logLevel > 0 writes the
  // information lines, > 1 also the timed receive line.
  MpClientServer(const char* name, int reserved, int logLevel);
  ~MpClientServer();
  MpClientServer(const MpClientServer&) = delete;
  MpClientServer& operator=(const MpClientServer&) = delete;

  // Forgets everything without shutting anything down.
  void Reset();

  // ---- Host -----------------------------------------------------------------------------------
  // Listens on the port (an existing server is destroyed first).
  bool CreateServer(int ignored, uint16_t port);
  // Connected opponents (entries 0..count-1 of the client list, no gaps).
  int ServerGetNumOpponentsConnected();
  const MpBasePeerID& GetClientID(int index) const { return m_clients[index]; }

  // ---- Client ---------------------------------------------------------------------------------
  bool CreateClient(int maxConnections);
  bool ClientStartSearchForHost(const char* ip, int port, int queueCount, const char* ignored);
  // 1 connected, 0 still searching (the attempt restarts every 10 s), -1 error.
  int ClientDidSearchFindHost();
  void ClientStopSearchForHost();
  bool IsPeerOk() const;
  bool IsConnectedToHost() const { return m_connectedToHost != 0; }
  bool IsSearching() const { return m_searching != 0; }

  // ---- Both -----------------------------------------------------------------------------------
  // Handles every queued packet (and keeps polling for timeBudgetMs when above 0). Always false: there
  // are no application messages to hand out.
  bool GetAnyMessages(_MpClientServerMessageInfo* info, unsigned timeBudgetMs);
  bool DisconnectPeer(int index, int data, int waitMs);
  bool DisconnectPeer(MpBaseHost* host, const MpBasePeerID* id, int data, int waitMs);
  void DisconnectAllServerClients(int data, int waitMs);
  void DestroyClient();
  void DestroyServer();
  // Drops every opponent, destroys client and server.
  void Exit();

  // ---- Hand-over to the pre-game ----------------------------------------------------------------
  // Moves the connection into a connected-game record for the pre-game control (MpPreGameControl.h)
  // and leaves this object without it: the peer goes with the record. The host is player 0 and its
  // opponents 1.. in the order they came; a client is player 1. local: the local player's slot (name,
  // ids; its identity is filled here). False, with nothing moved, without a connection to hand over.
  bool HandOverToPreGame(const _MpSystemConnectedGamePlayer& local, _MpSystemConnectedGame* out);

private:
  void HandlePacket(MpBaseEvent* packet, _MpClientServerMessageInfo* info, const char* role);
  // Host side: an opponent was accepted; false when the list is full (the connection is then closed).
  void AddOpponent(MpBaseEvent* packet, _MpClientServerMessageInfo* info, const char* role);
  void RemoveOpponent(MpBaseEvent* packet, const char* role);

  char m_name[32] = "";
  int m_reserved = 0;
  char m_searching = 0;
  signed char m_clientsConnected = 0;
  char m_connectedToHost = 0;
  MpBaseHost m_server;
  MpBasePeer m_client;
  MpBasePeerID m_clients[MPCS_MAX_CLIENTS];
  MpBasePeerID m_hostID;
  MpBaseAddress m_hostAddress;
  char m_searchIp[64] = "";
  int m_searchPort = 0;
  int m_searchQueues = 0;
  double m_searchStart = 0;
  char m_log = 0;
  char m_logDetailed = 0;
  double m_nextTimedLog = 0;
};
