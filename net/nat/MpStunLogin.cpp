// MpStunLogin.cpp - the login's STUN step and the process-wide result it holds.
#include "MpStunLogin.h"

#include "MpStun.h"

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngThread.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace
{
// The login's STUN result, process-wide. The lock is held for a few statements only, never across a
// query.
constexpr double STUN_THREAD_SECONDS = 7.0;
std::mutex g_stunLock;
char g_stunAddress[16];
EngUInt16 g_stunPort;
bool g_stunDone;
bool g_stunRunning;
int g_stunAttempts;  // queries started since the result was last forgotten
}  // namespace

void MpSystemStunThreadFunction(EngUInt16 localPort)
{
  bool verbose = MpSystemGetStunVerbose();
  if (verbose)
    DebugInfo("MPS> Getting STUN address...");
  char address[16] = "";
  EngUInt16 port = 0;
  bool ok = MpSystemGetNetAddressFromStunServer(localPort, address, &port, false) ||
            MpSystemGetNetAddressFromStunServer(localPort, address, &port, true);
  if (verbose)
    DebugInfo("MPS> Done getting STUN address.");
  // Last: a waiter that sees the query over sees everything it did.
  std::lock_guard<std::mutex> hold(g_stunLock);
  if (ok)
  {
    EngSafeStrcpy(g_stunAddress, address, sizeof(g_stunAddress));
    g_stunPort = port;
    g_stunDone = true;
  }
  g_stunRunning = false;
}

void MpSystemStartStunThread(EngUInt16 port, const std::function<bool()>& keepWaiting)
{
  bool verbose = MpSystemGetStunVerbose();
  bool start = false;
  {
    std::lock_guard<std::mutex> hold(g_stunLock);
    if (g_stunDone)
    {
      if (verbose)
        DebugInfo("MPS> Got STUN address already.");
      return;
    }
    if (!g_stunRunning)
    {
      start = g_stunRunning = true;
      g_stunAttempts++;
    }
  }
  if (start)
  {
    if (verbose)
      DebugInfo("MPS> Going to get STUN address (port:%d)...", port);
    // Started without a wait: the query owns its thread and ends by itself (its tests are bounded).
    EngThreadFunctionWithTimeout([port] { MpSystemStunThreadFunction(port); }, 0.0, "StunThread",
                                 verbose ? 1 : 0);
  }
  else if (verbose)
    DebugInfo("MPS> A STUN query is still at work: waiting for it.");

  const auto realEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(STUN_THREAD_SECONDS);
  for (;;)
  {
    if (!MpSystemIsStunRunning())
      break;
    if (keepWaiting)
    {
      if (!keepWaiting())
        break;
    }
    else
    {
      if (std::chrono::steady_clock::now() >= realEnd)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (verbose)
  {
    char address[16] = "";
    EngUInt16 got = 0;
    if (MpSystemGetStunResult(address, &got))
      DebugInfo("MPS> Got STUN address:  %s:%u", address, got);
    else
      DebugInfo("MPS> Could not get STUN address.");
  }
}

int MpSystemGetStunAttempts()
{
  std::lock_guard<std::mutex> hold(g_stunLock);
  return g_stunAttempts;
}

bool MpSystemIsStunRunning()
{
  std::lock_guard<std::mutex> hold(g_stunLock);
  return g_stunRunning;
}

bool MpSystemGetStunResult(char* address, EngUInt16* port)
{
  std::lock_guard<std::mutex> hold(g_stunLock);
  if (g_stunDone)
  {
    if (address)
      EngSafeStrcpy(address, g_stunAddress, 16);
    if (port)
      *port = g_stunPort;
  }
  return g_stunDone;
}

void MpSystemClearStunResult()
{
  std::lock_guard<std::mutex> hold(g_stunLock);
  g_stunDone = false;
  g_stunAddress[0] = 0;
  g_stunPort = 0;
  g_stunAttempts = 0;
}
