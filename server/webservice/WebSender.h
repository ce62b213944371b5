// WebSender.h - who sends a request to the web service and what its answer costs, as the transport (its
// connection counts and its password queue) and the core (its per-sender bounds in the store) both count it.
#pragma once

#include "WebServiceCore.h"

#include <cstddef>
#include <string>

// The sender an address counts as: the numeric address in its one spelling, an IPv4-mapped IPv6 one as
// IPv4, an IPv6 one by its /64 ("2001:db8:1:2::/64": one household or host may use any address of it).
// Empty for a text that is no address.
std::string WebSenderKey(const std::string& numeric);
// The wider network an address belongs to, for the counts that a sender with many addresses cannot spread
// thin: an IPv4 address by its /24 ("203.0.113.0/24"), an IPv6 one by its /56 (what one home customer is
// given). Empty for a text that is no address.
std::string WebSenderNetwork(const std::string& numeric);

// Whether the request's answer costs a password hash (registration and sign-in by password): such
// requests wait in the bounded password queue, every other one, the account script's status, details
// and renewals included, never does.
bool WebRequestHashes(const WebRequest& request);
// The account a request to the account script names ("un", as the game sends it), empty when none or
// unreadable: the password queue serves the senders of one account together.
std::string WebRequestAccount(const WebRequest& request);
// The largest body the transport takes for a path, read from its head: the script's payload bound in the
// game's encoding with room for the form around it, never over most.
size_t WebRequestBodyBytes(const std::string& path, size_t most);
// The answer to a request the service is too busy to take now, in the form the game shows as a passing
// failure of the server ("Could not connect to server.").
WebReply WebBusyReply();
