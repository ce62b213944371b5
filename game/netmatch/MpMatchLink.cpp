// MpMatchLink.cpp - match messages over a connected peer (MpMatchLink.h).
#include "MpMatchLink.h"

#include "EngDebug.h"
#include "MpWorkings.h"

#include <cstring>
#include <vector>

// Wraps each match message in a four-byte header for the connected peer and unwraps those that
// come back. Sending and polling use the same role flag: the host sends with the to-players
// direction and accepts only to-server, the guest the reverse. Once Poll sees the connection end,
// HasPlayer stays false for the opponent.
MpMatchPeerLink::MpMatchPeerLink(MpNetPeer* peer, const MpNetGuid& opponent, bool host)
    : peer(peer), opponent(opponent), host(host)
{
}

bool MpMatchPeerLink::HasPlayer(int player)
{
  const int theirs = host ? 1 : 0;
  // A game's own number counts as present even without a peer; a number outside 0 and 1 does not.
  if (player != theirs)
    return player == (host ? 0 : 1);
  return !opponentGone && peer && peer->GetConnectionState(opponent) == MP_NET_IS_CONNECTED;
}

bool MpMatchPeerLink::SendToPlayer(int player, const uint8_t* message, uint32_t size)
{
  if (!peer || player != (host ? 1 : 0))
    return false;
  std::vector<uint8_t> packet(MPM_FROM_GAME_HEADER + size);
  packet[0] = MPM_PREGAME_MSG;
  packet[1] = MPM_FROM_GAME;
  packet[2] = host ? MPM_TO_PLAYERS : MPM_TO_SERVER;
  packet[3] = 0;
  std::memcpy(packet.data() + MPM_FROM_GAME_HEADER, message, size);
  return peer->Send(packet.data(), uint32_t(packet.size()), true, opponent);
}

int MpMatchPeerLink::Poll(MpWorkings& workings, int maxPackets)
{
  int taken = 0;
  while (peer && taken < maxPackets)
  {
    MpNetPacket* packet = peer->Receive();
    if (!packet)
      break;
    ++taken;
    const uint8_t* d = packet->data;
    const uint32_t n = packet->length;
    const bool fromOpponent = packet->guid == opponent;
    if (fromOpponent && n >= 1 && (d[0] == MP_ID_CONNECTION_LOST || d[0] == MP_ID_DISCONNECTION_NOTIFICATION))
    {
      // Guards against a second notice, so the workings hear of the loss once.
      if (!opponentGone)
      {
        opponentGone = true;
        workings.OpponentGone();
      }
    }
    else if (fromOpponent && n >= MPM_FROM_GAME_HEADER && d[0] == MPM_PREGAME_MSG && d[1] == MPM_FROM_GAME &&
             d[2] == (host ? MPM_TO_SERVER : MPM_TO_PLAYERS) && d[3] == 0)
      workings.IncomingMessage(d + MPM_FROM_GAME_HEADER, n - MPM_FROM_GAME_HEADER);
    else if (n >= 1 && d[0] >= MP_ID_USER_PACKET_ENUM)
    {
      ++refused;
      DebugError(ENG_FN, "Dropped a packet of %u bytes (first bytes %u %u)", unsigned(n), unsigned(d[0]),
                 n > 1 ? unsigned(d[1]) : 0u);
    }
    // Released only after dispatch, because IncomingMessage reads straight from the packet's
    // bytes.
    peer->DeallocatePacket(packet);
  }
  return taken;
}
