// NetworkControlCalls.cpp - the table of network control calls (see NetworkControlCalls.h).
#include "NetworkControlCalls.h"

namespace
{
NetworkControlCalls g_calls;
}  // namespace

const NetworkControlCalls& NetworkControlCallsGet() { return g_calls; }

void NetworkControlCallsSet(const NetworkControlCalls& calls) { g_calls = calls; }
