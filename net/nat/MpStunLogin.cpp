// MpStunLogin.cpp - the login's STUN step and the process-wide result it holds.
#include "MpStunLogin.h"

#include "MpStun.h"

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngThread.h"

namespace
{
// The login's STUN result, process-wide, under the STUN mutex (15 s).
constexpr double STUN_THREAD_SECONDS = 7.0;
constexpr double STUN_MUTEX_SECONDS = 15.0;
EngMutex g_stunMutex(STUN_MUTEX_SECONDS);
char g_stunAddress[16];
EngUInt16 g_stunPort;
EngUInt16 g_stunLocalPort;
bool g_stunDone;
}  // namespace

void MpSystemStunThreadFunction()
{
  bool verbose = MpSystemGetStunVerbose();
  if (!g_stunMutex.Lock())
    return;
  if (verbose)
    DebugInfo("MPS> Getting STUN address...");
  char address[16] = "";
  EngUInt16 port = 0;
  bool ok = MpSystemGetNetAddressFromStunServer(g_stunLocalPort, address, &port, false) ||
            MpSystemGetNetAddressFromStunServer(g_stunLocalPort, address, &port, true);
  if (ok)
  {
    EngSafeStrcpy(g_stunAddress, address, sizeof(g_stunAddress));
    g_stunPort = port;
    g_stunDone = true;
  }
  if (verbose)
    DebugInfo("MPS> Done getting STUN address.");
  g_stunMutex.Unlock();
}

void MpSystemStartStunThread(EngUInt16 port)
{
  bool verbose = MpSystemGetStunVerbose();
  if (!g_stunMutex.Lock())
    return;
  bool held = g_stunDone;
  if (!held)
    g_stunLocalPort = port;
  g_stunMutex.Unlock();
  if (held)
  {
    if (verbose)
      DebugInfo("MPS> Got STUN address already.");
    return;
  }
  if (verbose)
    DebugInfo("MPS> Going to get STUN address (port:%d)...", port);
  EngThreadFunctionWithTimeout([] { MpSystemStunThreadFunction(); }, STUN_THREAD_SECONDS, "StunThread",
                               verbose ? 1 : 0);

  // A thread still at work holds the mutex: wait for it here.
  if (!g_stunMutex.Lock())
    return;
  if (verbose)
  {
    if (g_stunDone)
      DebugInfo("MPS> Got STUN address:  %s:%u", g_stunAddress, g_stunPort);
    else
      DebugInfo("MPS> Could not get STUN address.");
  }
  g_stunMutex.Unlock();
}

bool MpSystemGetStunResult(char* address, EngUInt16* port)
{
  if (!g_stunMutex.Lock())
    return false;
  bool done = g_stunDone;
  if (done)
  {
    if (address)
      EngSafeStrcpy(address, g_stunAddress, 16);
    if (port)
      *port = g_stunPort;
  }
  g_stunMutex.Unlock();
  return done;
}

void MpSystemClearStunResult()
{
  if (!g_stunMutex.Lock())
    return;
  g_stunDone = false;
  g_stunAddress[0] = 0;
  g_stunPort = 0;
  g_stunMutex.Unlock();
}
