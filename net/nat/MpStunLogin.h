// MpStunLogin.h - the login's STUN step: the NAT tests of MpStun.h run on a thread of their own, and
// the process-wide result they leave.
#pragma once

#include "EngTypes.h"

#include <functional>

// The login's STUN step: starts the query on a "StunThread" thread (unless one is still at work) and
// waits for it while keepWaiting() (called again and again; it pauses briefly and says whether to go on)
// is true. An empty keepWaiting waits up to 7 s in real time. Nothing when a result is held. The query
// never holds a lock its waiter needs: a stopped wait returns at once and the query finishes on its own.
// Call it from a worker thread, never the main thread.
void MpSystemStartStunThread(EngUInt16 port, const std::function<bool()>& keepWaiting = {});
// The query itself: asks the servers about localPort and stores a result.
void MpSystemStunThreadFunction(EngUInt16 localPort);
// The queries started since the result was last forgotten (the login tries twice a program run).
int MpSystemGetStunAttempts();
// A query is at work.
bool MpSystemIsStunRunning();
// The held result: true with the public address (16 chars) and port once a query succeeded.
bool MpSystemGetStunResult(char* address, EngUInt16* port);
// Forgets the held result and the attempts (a new program run, or a test).
void MpSystemClearStunResult();
