// SessionPorts.h - the ports a login needs: the local port pair (the lobby's and the game's), and the
// external ports the home router maps for them (UPnP through the port mapping's background thread,
// at most 6 s, with an "Opening Ports..." popup on the lobby screen that the player may cancel).
//
// Main thread only; nothing here waits: each frame's Opened() looks at the mapping once.
#pragma once

#include "NetworkControlSeams.h"

class Mp;

class SessionPorts
{
public:
  SessionPorts(NetworkControlHost* game, Mp* mp, NetworkPrompts* prompts, EngUInt16 localPort,
               const NetworkControlLogSwitches& log);
  SessionPorts(const SessionPorts&) = delete;
  SessionPorts& operator=(const SessionPorts&) = delete;

  // Once a frame before a login: 1 when the external ports are known (mapped, given up on, cancelled or
  // not wanted: then the local ones), 0 while the mapping is under way (or the peer layer could not start).
  char Opened();
  EngUInt16 LocalPort() const { return localPort; }
  // The network options changed the port: the next login maps the new pair.
  void PortChanged(int port);
  // A logout ends a port opening under way (its search ends on the background thread).
  void StopForLogout();
  // The external ports are forgotten, so that the next login maps them again.
  void Forget();

private:
  NetworkControlHost* game;
  Mp* mp;
  NetworkPrompts* prompts;
  NetworkControlLogSwitches log;
  EngUInt16 localPort;
  EngUInt16 externalPorts[2] = {0, 0};
  double portDeadline = 0.0;  // engine time the opening gives up (0: none under way)
  char portOpeningCancelled = 0;
  char portPopupShown = 0;
};
