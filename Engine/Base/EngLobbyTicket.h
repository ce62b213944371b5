// EngLobbyTicket.h - the size of a lobby ticket: the account core keeps the ticket the web service
// signed, and the lobby's wire carries it in the login. Both hold to the one size written here, in the
// lowest layer both see.
#pragma once

#include <cstddef>

// A signed lobby ticket ("v1." and printable ASCII without blanks): at most this many bytes.
constexpr size_t LOBBY_TICKET_MAX = 400;
