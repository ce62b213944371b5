// MpBase.h - the peer layer every network object goes through: starting, connecting, sending,
// disconnecting and shutting down peers, identities and addresses, and the names of the layer's values
// for the log.
//
// The wire rule of every application message: its first byte is the message number N (34..154), sent
// as N + 100 (134..254); a received first byte below 134 is one of the peer's own identifiers
// (MpNetPeer.h), one of 134 or more is application message (byte - 100).
//
// Owners receive with MpBasePeer::GetRakPeer()->Receive(), handle each MpBaseEvent, and either release
// it (DeallocatePacket) or push it back at the head of the queue (PushBackPacket(event, true)) to handle
// it again on a later tick.
#pragma once

#include "MpNetPeer.h"

#include <cstdint>

typedef MpNetPacket MpBaseEvent;

constexpr int MP_BASE_MIN_MSG_NUM = 34;
constexpr int MP_BASE_MAX_MSG_NUM = 154;
constexpr int MP_BASE_MSG_OFFSET = 100;
constexpr int MP_BASE_IP_CHARS = 64;
constexpr int MP_BASE_IP_KEPT = 44;  // MpBaseSetAddressIP keeps at most this many characters

struct MpBasePeer
{
  MpNetPeer* peer = nullptr;
  char setupValue = 0;

  // No peer and setup value 0, or a peer and setup value 1.
  bool IsOk() const;
  MpNetPeer* GetRakPeer() const;
  void Clear();
};

struct MpBaseHost
{
  MpNetPeer* peer = nullptr;
};

struct MpBasePeerID
{
  MpNetGuid guid;
  bool operator==(const MpBasePeerID&) const = default;
};

struct MpBaseAddress
{
  char ip[MP_BASE_IP_CHARS] = "";
  uint16_t port = 0;
};

// Module.
bool MpBaseInit(bool verbose);
bool MpBaseIsInitialised();
void MpBaseExit();

// Peers and hosts.
bool MpBaseSetupPeer(MpBasePeer* peer, uint16_t port, int maxConnections);
bool MpBaseStartupRakNetPeer(MpNetPeer* rakPeer, uint16_t port, unsigned maxConnections);
bool MpBaseSetupHost(MpBaseHost* host, uint16_t port, unsigned maxConnections);
bool MpBaseIsPeerOk(const MpBasePeer* peer);
bool MpBaseIsHostOk(const MpBaseHost* host);
bool MpBaseResetPeer(MpBasePeer* peer, char ignored);
bool MpBaseResetHost(MpBaseHost* host);
bool MpBaseTransferPeer(MpBasePeer* destination, MpBasePeer* source);
bool MpBaseCopyPeer_Unsafe(MpBasePeer* destination, const MpBasePeer* source);
bool MpBaseSafelyDestroyPeer(MpBasePeer* peer);
bool MpBaseSafelyDestroyHost(MpBaseHost* host, int ignored);
bool MpBaseConnectPeer(MpBasePeer* peer, const MpBaseAddress* address);
bool MpBaseDisconnectPeer(MpBasePeer* peer, const MpNetGuid* target);
bool MpBaseDisconnectPeerFromPeer(MpBasePeer* peer, const MpBasePeerID* id, char verbose);
bool MpBaseDisconnectPeerFromHost(MpBaseHost* host, const MpBasePeerID* id, char verbose);
const char* MpBaseGetPeerConnectionStateText(const MpBasePeer* peer);

// Sending: data[0] is the message number (34..154); it travels as N + 100 and is given back unchanged.
// To a system that is not connected (it has gone) it is not sent, with an info line; any other refusal
// is an error.
bool MpBaseSendMessageFromPeerToPeer(MpBasePeer* from, const MpBasePeerID* to, uint8_t* data, uint32_t length,
                                     char reliable, char verbose);
// The same message to many connected peers (by identity), one shared copy of its bytes; the number it
// was queued for.
unsigned MpBaseSendMessageFromPeerToMany(MpBasePeer* from, const uint64_t* identities, size_t count, uint8_t* data,
                                         uint32_t length, char reliable);
// Many messages, each to many connected peers, in their order (MpNetPeer::SendBatch); each first byte is
// given back unchanged (the messages hold bytes of their own each), and a message of a bad number is
// left out. The number of sends queued.
size_t MpBaseSendMessagesFromPeerToMany(MpBasePeer* from, MpNetOutgoing* messages, size_t count, char reliable);
// The application message number of a received first byte (byte - 100), or -1 for the peer's own
// identifiers.
int MpBaseGetMessageNumber(uint8_t firstByte);

// Identities.
bool MpBaseSetPeerIDFromGuid(MpBasePeerID* id, const MpNetGuid& guid);
bool MpBaseSetPeerIDFromPeer(MpBasePeerID* id, const MpBasePeer* peer);
bool MpBaseCopyPeerIDs(MpBasePeerID* destination, const MpBasePeerID* source);
bool MpBaseSetPeerIDUnassigned(MpBasePeerID* id);
bool MpBaseResetPeerID(MpBasePeerID* id, char ignored);
bool MpBaseIsPeerIDOk(const MpBasePeerID* id);
bool MpBaseIsGuidOk(const MpNetGuid* guid);
bool MpBaseArePeerIDsTheSame(const MpBasePeerID* a, const MpBasePeerID* b);

// Addresses.
bool MpBaseSetAddressIP(MpBaseAddress* address, const char* ip);
bool MpBaseSetAddressPort(MpBaseAddress* address, uint16_t port, char allowZero);
bool MpBaseFillClientAddress(MpBaseAddress* address, const char* ip, uint16_t port, char ignored);
bool MpBaseFillServerAddress(MpBaseAddress* address, uint16_t port, char allowZero);
bool MpBaseFillAddressFromSystemAddress(MpBaseAddress* address, const MpNetSystemAddress& systemAddress);
bool MpBaseFillAddressFromPeersAddress(MpBaseAddress* address, const MpBasePeer* peer);
bool MpBaseFillAddressFromPeerAndOtherPeerID(MpBaseAddress* address, const MpBasePeer* peer, const MpBasePeerID* id);
bool MpBaseGetIPFromAddress(const MpBaseAddress* address, char* buffer, int size);
uint16_t MpBaseGetPortFromAddress(const MpBaseAddress* address);
bool MpBaseResetAddress(MpBaseAddress* address);
bool MpBaseIsSystemAddressOk(const MpNetSystemAddress& systemAddress);

// Names for log texts ("?" outside their tables).
const char* MpBaseGetStartupResultName(int result);
const char* MpBaseGetConnectResultName(int result);
const char* MpBaseGetConnectionStateName(int state);
const char* MpBaseGetMessageIDName(uint8_t id);
