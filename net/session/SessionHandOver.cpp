// SessionHandOver.cpp - the hand-over of a connected lobby game to the pre-game (SessionHandOver.h).
#include "SessionHandOver.h"
#include "SessionInbox.h"
#include "SessionViews.h"
#include "SessionWorker.h"

#include "EngDebug.h"
#include "MpSystem.h"
#include "NetworkControlThread.h"
#include "NetworkGame.h"

SessionHandOver::SessionHandOver(Mp* session, SessionInbox& sessionInbox, SessionWorker& sessionWorker,
                                 SessionViews& sessionViews, char logOwnSwitch,
                                 std::function<void(const char*)> retire)
    : mp(session), inbox(sessionInbox), worker(sessionWorker), views(sessionViews), logOwn(logOwnSwitch),
      retireThread(std::move(retire))
{
}

_MpSystemConnectedGame* SessionHandOver::ConnectedGameForStarting(char get, char release, char clear)
{
  if (get)
  {
    if (!mp)
    {
      DebugErrorCode(ENG_FN, NSTP);
      return nullptr;
    }
    if (!inbox.Lock())
      return nullptr;
    if (_MpSystemConnectedGame* record = mp->CreateConnectedGame())
      return record;  // the mutex stays held until the client releases the record
    inbox.Unlock();
    return nullptr;
  }
  if (clear)
  {
    if (mp)
      mp->DeleteConnectedGame();
    else
      DebugErrorCode(ENG_FN, DNEX);
    inbox.Unlock();
    return nullptr;
  }
  if (release)
    inbox.Unlock();
  return nullptr;
}

void SessionHandOver::HandOver()
{
  inbox.ForgetLoggedInOrOutUnlocked();
  NetworkControlLogOwn(logOwn, "NC> CONNECTION MADE => DESTROYING THREAD");
  if (!worker.GetMpSystem() || !mp || !mp->GetConnectedGame())
  {
    DebugErrorCode(ENG_FN, NSTP);
    inbox.TrySetConnectionState(SessionInbox::CONNECTION_NONE);
    return;
  }
  views.RemoveLobbyWindows();
  if (!inbox.TryLock())
    return;  // next frame
  active = 1;
  result = -1;
  const bool ok = mp->SetupConnectedGameForMpPreGame(&GameHasStarted_Static, this, logOwn);
  // A start answered during the set-up is carried out once the mutex is free (destroying the thread
  // waits for its tick, whose callbacks take the mutex).
  const char answered = result;
  if (ok && answered < 0)
    inbox.SetConnectionStateHeld(SessionInbox::CONNECTION_HANDED_OVER);
  inbox.Unlock();
  active = 0;
  if (!ok)
  {
    GameHasStarted(0);
    return;
  }
  if (answered >= 0)
    GameHasStarted(answered);
  views.RemoveLobbyWindows();
  mp->GotToMpPreGameScreen();
}

void SessionHandOver::GameHasStarted_Static(char ok, void* data)
{
  static_cast<SessionHandOver*>(data)->GameHasStarted(ok);
}

void SessionHandOver::GameHasStarted(char ok)
{
  if (active)
  {
    result = ok ? 1 : 0;
    return;
  }
  NetworkControlLogOwn(logOwn, "NC> Game has started.");
  // The worker must be out of the client before the main thread touches it.
  if (NetworkControlThread* thread = worker.Thread())
    thread->StopProcessing();
  if (MpSystem* client = worker.GetMpSystem())
    client->LobbyGameHasStarted(ok != 0, mp ? mp->GetConnectedGame() : nullptr);
  else
    DebugError(ENG_FN, "No mpsystem.");
  inbox.SetConnectionState(ok ? SessionInbox::CONNECTION_STARTED : SessionInbox::CONNECTION_NONE);
  if (worker.AgreesBeforeEnd(" on connection made"))
    retireThread("NC:ConnectionMade");  // the lobby peer lives on in the connected game
  if (NetworkLobbyViews* lobbyViews = views.Get())
    lobbyViews->DeleteChat();
}
