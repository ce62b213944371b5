// MpChatText.h - the lobby chat's texts on the wire and on the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The lobby's chat texts travel as UTF-8 of at most MP_CHAT_WIRE_BYTES bytes (the protocol's 128-byte
// field and its terminator); the chat shows the game's narrow text. ToWire converts and cuts at the last
// whole character that fits, never inside one; FromWire takes UTF-8 (an incomplete last character, as a
// sender that cut inside one leaves it, is dropped) and, for a text that is not UTF-8, the narrow bytes
// as they are.
constexpr size_t MP_CHAT_WIRE_BYTES = 127;
std::string MpChatTextToWire(std::string_view narrow);
std::string MpChatTextFromWire(std::string_view wire);
