// MpStunLogin.h - the login's STUN step: the NAT tests of MpStun.h run on a thread of their own, and
// the process-wide result they leave.
#pragma once

#include "EngTypes.h"

// The login's STUN step: runs MpSystemStunThreadFunction on a "StunThread" thread for up to 7 s, then
// waits up to 15 s for the STUN mutex (so a thread still at work is waited for). Nothing when a result
// is held. Call it from a worker thread, never the main thread.
void MpSystemStartStunThread(EngUInt16 port);
void MpSystemStunThreadFunction();
// The held result: true with the public address (16 chars) and port once a query succeeded.
bool MpSystemGetStunResult(char* address, EngUInt16* port);
// Forgets the held result (a new program run, or a test).
void MpSystemClearStunResult();
