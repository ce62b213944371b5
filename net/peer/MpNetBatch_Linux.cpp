// MpNetBatch_Linux.cpp - datagrams sent and read together: ENet's two socket calls with the service
// call's batch in front of them (MpNetPeerParts.h tells how the program's definitions take ENet's place).
#include "MpNetPeerParts.h"
#include "MpNetSeal.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace
{
// The batch that this thread's ENet socket calls go through, or null for a system call per
// datagram. Pump and PutOnWire set it under the peer's lock and take it away before they let go of
// that lock, because SendDatagramsTogether(false) may destroy the batch.
thread_local MpNetDatagramBatch* t_batch = nullptr;
}  // namespace

void MpNetSetThreadBatch(MpNetDatagramBatch* batch) { t_batch = batch; }

MpNetDatagramBatch* MpNetThreadBatch() { return t_batch; }

// Copies one datagram into the batch for Flush to send. False means nothing was taken and the
// caller must send it itself: another socket, no address, or more bytes than ENet's maximum.
bool MpNetDatagramBatch::Add(int s, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount,
                             int* length)
{
  if (s != socket || !address)
    return false;
  size_t total = 0;
  for (size_t i = 0; i < bufferCount; ++i)
    total += buffers[i].dataLength;
  if (total > ENET_PROTOCOL_MAXIMUM_MTU)
    return false;
  // Flushing first makes room by setting count and used back to 0, so the slots and bytes the
  // queued headers point at are not overwritten before they are sent.
  if (count == kMost || used + total > bytes.size())
    Flush();
  uint8_t* at = bytes.data() + used;
  used += total;
  for (size_t i = 0, offset = 0; i < bufferCount; offset += buffers[i].dataLength, ++i)
    memcpy(at + offset, buffers[i].data, buffers[i].dataLength);
  sockaddr_in& sin = to[count];
  sin = {};
  sin.sin_family = AF_INET;
  // ENet keeps the port in host order but the address in network order, so only the port is
  // converted.
  sin.sin_port = htons(address->port);
  sin.sin_addr.s_addr = address->host;
  parts[count] = {at, total};
  messages[count] = {};
  messages[count].msg_hdr.msg_name = &sin;
  messages[count].msg_hdr.msg_namelen = sizeof(sin);
  messages[count].msg_hdr.msg_iov = &parts[count];
  messages[count].msg_hdr.msg_iovlen = 1;
  ++count;
  ++datagramsTaken;
  *length = int(total);
  return true;
}

// True means the batch has answered, also when length is 0 (nothing there) or -1 (an error); false
// sends the caller to its own recvmsg.
bool MpNetDatagramBatch::Receive(int s, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount, int* length)
{
  if (s != socket || bufferCount != 1)
    return false;
  if (!Unread())
  {
    // What the service call gathered so far leaves first: ENet reads after it sends, and a fan-out's
    // last datagrams would otherwise wait while the acknowledgements of its first ones are read.
    Flush();
    inNext = inCount = 0;
    for (size_t i = 0; i < kReadMost; ++i)
    {
      inParts[i] = {inBytes.data() + i * ENET_PROTOCOL_MAXIMUM_MTU, ENET_PROTOCOL_MAXIMUM_MTU};
      // The system writes the name length and flags back into each header, so all of them are set
      // up afresh before every read.
      inMessages[i] = {};
      inMessages[i].msg_hdr.msg_name = &from[i];
      inMessages[i].msg_hdr.msg_namelen = sizeof(from[i]);
      inMessages[i].msg_hdr.msg_iov = &inParts[i];
      inMessages[i].msg_hdr.msg_iovlen = 1;
    }
    ++readCalls;
    int got;
    do
      got = recvmmsg(socket, inMessages, unsigned(kReadMost), MSG_DONTWAIT, nullptr);
    while (got < 0 && errno == EINTR);
    // Pump clears this before each service call and reads it afterwards to learn, without another
    // system call, that the socket had nothing more.
    drained = got <= 0;
    if (got <= 0)
    {
      *length = got < 0 && errno != EWOULDBLOCK ? -1 : 0;
      return true;
    }
    inCount = size_t(got);
  }
  // inNext moves on at once, so a datagram refused below is not handed out again; its sender and
  // bytes are found by m's own index.
  const mmsghdr& m = inMessages[inNext++];
  if ((m.msg_hdr.msg_flags & MSG_TRUNC) || m.msg_len > buffers[0].dataLength)
  {
    *length = -1;
    return true;
  }
  memcpy(buffers[0].data, inParts[&m - inMessages].iov_base, m.msg_len);
  if (address)
  {
    address->host = from[&m - inMessages].sin_addr.s_addr;
    address->port = ntohs(from[&m - inMessages].sin_port);
  }
  *length = int(m.msg_len);
  return true;
}

void MpNetDatagramBatch::Flush()
{
  size_t next = 0;
  while (next < count)
  {
    ++sendCalls;
    // The call may take only some: of 10 gathered, a result of 4 makes the next call start at
    // index 4. If that one fails it is skipped like a lost datagram, and the rest still go out
    // from 5.
    const int sent = sendmmsg(socket, messages + next, unsigned(count - next), MSG_NOSIGNAL);
    if (sent > 0)
      next += size_t(sent);
    else if (sent < 0 && errno == EINTR)
      continue;
    else
      ++next;
  }
  count = 0;
  used = 0;
}


// ENet's read (its unix.c) with the batch in front of it.
int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount)
{
  int length = 0;
  if (t_batch && t_batch->Receive(socket, address, buffers, bufferCount, &length))
    return length;
  msghdr header{};
  sockaddr_in sin{};
  if (address)
  {
    header.msg_name = &sin;
    header.msg_namelen = sizeof(sin);
  }
  header.msg_iov = reinterpret_cast<iovec*>(buffers);
  header.msg_iovlen = bufferCount;
  const ssize_t got = recvmsg(socket, &header, MSG_NOSIGNAL);
  if (got == -1)
    return errno == EWOULDBLOCK ? 0 : -1;
  if (header.msg_flags & MSG_TRUNC)
    return -1;
  if (address)
  {
    address->host = sin.sin_addr.s_addr;
    address->port = ntohs(sin.sin_port);
  }
  return int(got);
}

// ENet's send (its unix.c) with the seal and the batch in front of it.
int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount)
{
  thread_local uint8_t plain[ENET_PROTOCOL_MAXIMUM_MTU];
  thread_local uint8_t sealedBytes[ENET_PROTOCOL_MAXIMUM_MTU + MP_NET_SEAL_OVERHEAD];
  ENetBuffer sealed;
  MpNetSeal* seal = address && !MpNetSealBypass::Active() ? MpNetSealOfSocket(socket) : nullptr;
  if (seal)
  {
    size_t total = 0;
    // Buffers of 4000 and 200 bytes pass the maximum of 4096: the second is counted but not
    // copied, and the total of 4200 leaves size 0, so the caller's buffers stay in use.
    for (size_t i = 0; i < bufferCount && total <= sizeof plain; total += buffers[i].dataLength, ++i)
      if (total + buffers[i].dataLength <= sizeof plain)
        memcpy(plain + total, buffers[i].data, buffers[i].dataLength);
    // ENet's datagrams fit its maximum; one that did not would leave plain, and an address with keys
    // drops it.
    const size_t size = total <= sizeof plain ? seal->Seal(MpNetFromEnet(*address), plain, total, sealedBytes) : 0;
    if (size)
    {
      sealed.data = sealedBytes;
      sealed.dataLength = size;
      buffers = &sealed;
      bufferCount = 1;
    }
  }
  int length = 0;
  // Sealing comes before this because Add copies the bytes as they are and Flush sends them
  // unchanged.
  if (t_batch && t_batch->Add(socket, address, buffers, bufferCount, &length))
    return length;
  msghdr header{};
  sockaddr_in sin{};
  if (address)
  {
    sin.sin_family = AF_INET;
    sin.sin_port = htons(address->port);
    sin.sin_addr.s_addr = address->host;
    header.msg_name = &sin;
    header.msg_namelen = sizeof(sin);
  }
  header.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
  header.msg_iovlen = bufferCount;
  const ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
  if (sent == -1)
    return errno == EWOULDBLOCK ? 0 : -1;
  // For a sealed datagram this counts the sealed bytes, more than the caller passed.
  // SendRawDatagram can compare the result with its own length because it bypasses the seal.
  return int(sent);
}
