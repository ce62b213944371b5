// MpNetPeerParts.h - what the peer layer's own files share and nobody else includes: a connection's
// record, the conversions between ENet's addresses and ours, and the datagram batch of a service call.
#pragma once

#include "MpNetPeer.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

struct MpNetPeer::Connection
{
  ENetPeer* peer = nullptr;
  MpNetGuid guid;
  MpNetSystemAddress address;
  bool outgoing = false;
  bool transportUp = false;  // ENet's connect has completed
  bool helloDone = false;    // the other side's identity has arrived: the owner knows of it
  // Its owner vouched for it (Admit): no longer a stranger (MpNetAdmission.cpp).
  bool admitted = false;
  uint64_t connectedMs = 0;  // when ENet's connect completed (incoming: the strangers' deadline)
  uint64_t helloDeadline = 0;
  std::vector<MpNetPacket*> early;  // application packets that came before the identity
  size_t earlyBytes = 0;
  MpNetBucket messages, bytes;      // what a stranger may queue for the owner
  // SendBatch: the round that last queued for it, and the bytes queued in that round.
  uint64_t sendRound = 0;
  size_t roundBytes = 0;
};

inline MpNetSystemAddress MpNetFromEnet(const ENetAddress& a) { return MpNetSystemAddress{a.host, a.port}; }

inline ENetAddress MpNetToEnet(const MpNetSystemAddress& a)
{
  ENetAddress e;
  e.host = a.ip;
  e.port = a.port;
  return e;
}

// ---- Datagrams sent and read together -----------------------------------------------------------
// ENet puts each datagram on the wire, and reads each one, with a system call of its own
// (enet_socket_send and enet_socket_receive, its unix.c). A host that sends a message to a thousand
// connections thus makes a thousand system calls, and a thousand more for their acknowledgements, each
// a few microseconds on a virtual machine. On the service thread of a peer that asked for it
// (SendDatagramsTogether), the datagrams of one service call are gathered instead and leave in a few
// sendmmsg calls when the call returns, and datagrams are read up to 64 at a time (recvmmsg) and handed
// to ENet one by one; anywhere else the send and the read are ENet's own.
//
// The seam: the program defines enet_socket_send and enet_socket_receive itself (MpNetBatch_Linux.cpp),
// and the shared library's calls reach them through its procedure linkage table. A libenet linked
// with -Bsymbolic, built with -fno-semantic-interposition or LTO, or linked statically, calls its own
// instead: the batch then sees nothing. Each pass therefore compares the datagrams ENet sent with those
// the batch took (MpNetPeer::Pump), says so once in the log when the batch was passed by, and the
// counts below (GetBatchCounts) let a test assert that the batch path is the one taken.
struct MpNetDatagramBatch
{
  static constexpr size_t kMost = 256;     // datagrams a sendmmsg call takes
  static constexpr size_t kReadMost = 64;  // datagrams a recvmmsg call reads
  int socket = -1;
  size_t count = 0;
  // The datagrams one after another (a chat line's are some 60 bytes: a few pages, not one a datagram).
  size_t used = 0;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kMost * ENET_PROTOCOL_MAXIMUM_MTU);
  sockaddr_in to[kMost];
  iovec parts[kMost];
  mmsghdr messages[kMost];

  // Datagrams read and not yet handed to ENet: inNext to inCount.
  std::vector<uint8_t> inBytes = std::vector<uint8_t>(kReadMost * ENET_PROTOCOL_MAXIMUM_MTU);
  sockaddr_in from[kReadMost];
  iovec inParts[kReadMost];
  mmsghdr inMessages[kReadMost];
  size_t inCount = 0, inNext = 0;
  bool drained = false;  // the last read found the socket empty

  // What went through the batch since the peer asked for it: sendmmsg and recvmmsg calls, and the
  // datagrams ENet handed to it to send.
  uint64_t sendCalls = 0, readCalls = 0, datagramsTaken = 0;

  bool Unread() const { return inNext < inCount; }
  // Takes a copy of one datagram; false when it is not for this batch (another socket, no address, too
  // large), which ENet's own send then handles.
  bool Add(int s, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount, int* length);
  // ENet's read of one datagram, from what was read before or a new recvmmsg: its length, 0 when none
  // waits, -1 on an error (a datagram larger than ENet's buffer among them). False when the read is
  // not for this batch.
  bool Receive(int s, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount, int* length);
  // Sends what was gathered. A datagram the system refuses is lost, as ENet's own send would lose it.
  void Flush();
};

// The batch of the service call running on this thread, or null (ENet's own send and read).
void MpNetSetThreadBatch(MpNetDatagramBatch* batch);
MpNetDatagramBatch* MpNetThreadBatch();
