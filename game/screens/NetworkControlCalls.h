// NetworkControlCalls.h - what the lobby's screens and overlay ask of the session's network control,
// as one table of calls. The game fills it where the network control's code is linked into the
// program (NetworkControlCallsSet); a call the table does not have is skipped, as the screens skip
// every call when no session runs.
#pragma once

class NetworkControl;
class NetworkLobbyScreen;

struct NetworkControlCalls
{
  char (*isLoggedIn)(NetworkControl*) = nullptr;
  void (*requestLogout)(NetworkControl*) = nullptr;
  void (*portChangedFromOptions)(NetworkControl*, int port) = nullptr;
  void (*startAutoLoginShortly)(NetworkControl*) = nullptr;
  void (*updateInterface)(NetworkControl*) = nullptr;
  void (*onlineOptionsDone)(NetworkControl*) = nullptr;
  void (*startingCB)(NetworkControl*, NetworkLobbyScreen*) = nullptr;
  void (*backCB)(NetworkControl*) = nullptr;
  void (*askGoToHelpPage)(NetworkControl*) = nullptr;
  void (*sleepCB)(NetworkControl*) = nullptr;
  void (*showSleepHelp)(NetworkControl*) = nullptr;
  void (*showPlayersHelp)(NetworkControl*) = nullptr;
  void (*showChatHelp)(NetworkControl*) = nullptr;
  void (*gotoListScreen)(NetworkControl*) = nullptr;
  void (*gotoOptionsScreenCB)(NetworkControl*) = nullptr;
};

// The table in use (all empty until set).
const NetworkControlCalls& NetworkControlCallsGet();
void NetworkControlCallsSet(const NetworkControlCalls& calls);

// Runs a call of the table on a control when both exist; the call's answer, or its type's zero.
template <class R, class... Args>
R NetworkControlCall(R (*NetworkControlCalls::*call)(NetworkControl*, Args...), NetworkControl* control, Args... args)
{
  const auto fn = NetworkControlCallsGet().*call;
  if (!fn || !control)
    return R();
  return fn(control, args...);
}
