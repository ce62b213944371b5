// MpMatchLink.h - the network match's messages over a connected peer, framed as the pre-game
// protocol's FROM_GAME code: byte 0 the message number 98 sent as 0xC6, byte 1 'c', byte 2 the
// direction (0x0A to the host, 0x0B to a player), byte 3 compressed 0, then one match message.
//
// The pre-game control carries the match this way once it exists; until then (and in tests) this link
// is the hand-over's transport: the pre-game gives the connected peer and the opponent's identity.
// Poll drains the peer on the main thread, a bounded number of packets a tick, and never waits.
#pragma once

#include "MpMatchGame.h"
#include "MpNetPeer.h"

class MpWorkings;

constexpr uint8_t MPM_PREGAME_MSG = 98 + 100;  // the pre-game's message number on the wire
constexpr uint8_t MPM_FROM_GAME = 'c';
constexpr uint8_t MPM_TO_SERVER = 0x0A;
constexpr uint8_t MPM_TO_PLAYERS = 0x0B;
constexpr uint32_t MPM_FROM_GAME_HEADER = 4;

class MpMatchPeerLink : public MpMatchLink
{
public:
  // host: this game is player 0. The peer stays the caller's.
  MpMatchPeerLink(MpNetPeer* peer, const MpNetGuid& opponent, bool host);

  bool SendToPlayer(int player, const uint8_t* message, uint32_t size) override;
  bool HasPlayer(int player) override;
  // Hands every FROM_GAME message of the opponent to the workings (at most maxPackets); a lost or closed
  // connection to the opponent tells the workings the opponent is gone. Returns the packets taken.
  int Poll(MpWorkings& workings, int maxPackets = 200);

  bool opponentGone = false;
  int refused = 0;  // packets dropped before the match saw them (wrong sender, code or direction)

private:
  MpNetPeer* peer;
  MpNetGuid opponent;
  bool host;
};
