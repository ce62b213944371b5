// SessionHandOver.h - the hand-over of a lobby game the worker connected: the connected-game record the
// lobby client fills (under the inbox's mutex), its set-up for the pre-game negotiation, and the end of
// the lobby once the pre-game answers that the game started (the worker stopped and retired; the lobby
// peer lives on in the connected game).
//
// The worker calls ConnectedGameForStarting; the rest runs on the main thread. The main thread holds the
// inbox's mutex across the set-up (SetUpForPreGame): an answer that comes during it is kept and carried
// out once the mutex is free, since retiring the thread waits for its tick, whose callbacks take it.
#pragma once

#include "NetworkControlSeams.h"

#include <atomic>
#include <functional>

class Mp;
class SessionInbox;
class SessionViews;
class SessionWorker;
struct _MpSystemConnectedGame;

class SessionHandOver
{
public:
  // retireThread: the owner's end of the worker thread (caller name; the lobby client is not logged out).
  SessionHandOver(Mp* mp, SessionInbox& inbox, SessionWorker& worker, SessionViews& views, char logOwn,
                  std::function<void(const char* caller)> retireThread);
  SessionHandOver(const SessionHandOver&) = delete;
  SessionHandOver& operator=(const SessionHandOver&) = delete;

  // Worker: get makes the record and keeps the inbox's mutex until release (or clear, which deletes it).
  _MpSystemConnectedGame* ConnectedGameForStarting(char get, char release, char clear);
  // Main: the worker finished the connection; the game is set up for the pre-game and its screen shown
  // (or, with the mutex busy, next frame).
  void HandOver();
  // True while the set-up holds the inbox's mutex (the worker's callbacks on this thread record without it).
  bool Active() const { return active.load(); }
  // The pre-game's answer (or at once when the hand-over fails).
  void GameHasStarted(char ok);
  static void GameHasStarted_Static(char ok, void* data);

private:
  Mp* mp;
  SessionInbox& inbox;
  SessionWorker& worker;
  SessionViews& views;
  char logOwn;
  std::function<void(const char*)> retireThread;
  std::atomic<char> active{0};
  char result = -1;  // GameHasStarted's answer while the hand-over held the mutex
};
