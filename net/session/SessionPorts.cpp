// SessionPorts.cpp - the ports a login needs: the local port pair and the external ports the home
// router maps for it (UPnP, on the port mapping's background thread), with the "Opening Ports..." popup.
#include "SessionPorts.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngSettings.h"
#include "MpBase.h"
#include "NetworkGame.h"
#include "PortMappingThreaded.h"

namespace
{
constexpr double kPortWaitSeconds = 6.0;
// 0 skips the UPnP port mapping before a login.
constexpr const char* kSettingPortMapping = "LobbyUsePortMapping";
}  // namespace

SessionPorts::SessionPorts(NetworkControlHost* gameHost, Mp* session, NetworkPrompts* playerPrompts, EngUInt16 port,
                           const NetworkControlLogSwitches& logSwitches)
    : game(gameHost), mp(session), prompts(playerPrompts), log(logSwitches), localPort(port)
{
}

void SessionPorts::Forget()
{
  externalPorts[0] = externalPorts[1] = 0;
  portDeadline = 0.0;
  portPopupShown = 0;
}

void SessionPorts::PortChanged(int port)
{
  localPort = EngUInt16(port);
  externalPorts[0] = externalPorts[1] = 0;
  portDeadline = 0.0;
  portOpeningCancelled = 0;
  portPopupShown = 0;
  NetworkControlLogOwn(log.own, "Using port %d.", port);
}

// portDeadline keeps its value after the ports were opened, so a nonzero deadline alone does not
// mean an opening is under way; the test for two known ports tells the two apart. With neither
// popup nor deadline left, the next login starts a new opening.
void SessionPorts::StopForLogout()
{
  // A port opening under way ends with the login it was for: its search is left to end on the
  // background thread.
  if (portDeadline != 0.0 && !(externalPorts[0] && externalPorts[1]))
  {
    if (portPopupShown && NetworkOnLobbyScreen(game))
      prompts->ClosePopup();
    portPopupShown = 0;
    portDeadline = 0.0;
    NetworkControlLogOwn(log.own, "NC > Opening ports stopped by a logout.");
    PortMappingThreadedExit();
  }
}

char SessionPorts::Opened()
{
  // The peer layer is started here on demand, before any port is looked at. If it does not start,
  // the login waits and the next call tries again.
  if (!MpBaseIsInitialised())
  {
    NetworkControlLogOwn(log.own, "NC> Initialising MpBase (ports)");
    if (!MpBaseInit(log.peer != 0))
      return 0;
  }
  char lanIp[32] = "";
  if (!EngSettingsGetInt(kSettingPortMapping, 1) && !(externalPorts[0] && externalPorts[1]))
  {
    // Port mapping switched off (a network without UPnP, tests): the local ports are the external ones.
    externalPorts[0] = localPort;
    // The game's port is the one after the lobby's: a local port of 5000 gives the pair 5000 and
    // 5001. The same rule holds in every fallback below.
    externalPorts[1] = EngUInt16(localPort + 1);
  }
  // One mapped port is not enough, a login needs both.
  const bool known = externalPorts[0] && externalPorts[1];
  if (known || portOpeningCancelled)
  {
    if (portPopupShown)
    {
      portPopupShown = 0;
      PortMappingThreadedExit();
    }
  }
  else
  {
    const double now = EngMainGetTime();
    // A deadline of 0 marks the first call of an opening, so the popup and the deadline are set up
    // once. Started at engine time 100.0, the opening gives up at 106.0, however many frames pass
    // in between.
    if (portDeadline == 0.0)
    {
      NetworkControlLogOwn(log.own, "NC > Opening ports...");
      if (game->ScreensOn() && !prompts->PopupShown() && NetworkOnLobbyScreen(game))
      {
        prompts->OpeningPorts([this] {
          portDeadline = EngMainGetTime();
          portOpeningCancelled = 1;
        });
        portPopupShown = 1;
      }
      portOpeningCancelled = 0;
      portDeadline = now + kPortWaitSeconds;
    }
    if (now >= portDeadline)
    {
      if (game->ScreensOn() && NetworkOnLobbyScreen(game))
      {
        prompts->ClosePopup();
        if (!portOpeningCancelled)
          prompts->PortNotOpened(int(localPort));
      }
      portPopupShown = 0;
      PortMappingThreadedExit();
      // Out of time, the login goes on with the local numbers as if the router mapped them one to
      // one, in place of even a first port that was already mapped.
      externalPorts[0] = localPort;
      externalPorts[1] = EngUInt16(localPort + 1);
    }
    else
    {
      if (!mp)
      {
        DebugError(ENG_FN, "No mp.");
        return 0;
      }
      const char* program = mp->GetLoginProgramName();
      if (!program || !program[0])
      {
        DebugError(ENG_FN, "Not opening ports as no login program name set.");
        externalPorts[0] = localPort;
        externalPorts[1] = EngUInt16(localPort + 1);
      }
      else
      {
        // The ports are mapped one after the other. With local port 5000, calls ask for 5000 until
        // externalPorts[0] is known, and only then for 5001.
        const int i = externalPorts[0] ? 1 : 0;
        EngUInt16 external = 0;
        const int answer = PortMappingThreadedHasLocalPortBeenOpened2(localPort + i, &external, lanIp, program,
                                                                      log.portMapping);
        if (answer == 0)
          return 0;
        // A positive answer without an external number means the local number is used. This keeps
        // the entry nonzero, since 0 stands for not known yet.
        if (answer > 0)
          externalPorts[i] = EngUInt16(external > 0 ? external : localPort + i);
        // A negative answer gives up on the whole pair at once instead of waiting for the
        // deadline. After a positive answer for the first port only, 0 is returned and the next
        // call asks for the second.
        if (answer < 0)
        {
          NetworkControlLogOwn(log.own, "NC > Ports could not be opened (No devices).");
          PortMappingThreadedExit();
          externalPorts[0] = localPort;
          externalPorts[1] = EngUInt16(localPort + 1);
        }
        else if (!(externalPorts[0] && externalPorts[1]))
          return 0;
        else
          NetworkControlLogOwn(log.own, "NC > Opened ports okay.");
        if (portPopupShown)
        {
          if (NetworkOnLobbyScreen(game))
            prompts->ClosePopup();
          portPopupShown = 0;
        }
      }
    }
  }
  // lanIp stays empty in this line when the call did not ask the mapping, for instance when the
  // ports were known already.
  NetworkControlLogOwn(log.own, "NC > Local lan IP: [%s] [LP: %u] [ELP: %u,%u]", lanIp, unsigned(localPort),
                       unsigned(externalPorts[0]), unsigned(externalPorts[1]));
  return 1;
}
