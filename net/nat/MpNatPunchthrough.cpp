// MpNatPunchthrough.cpp - the punch-through client and the facilitator.
#include "MpNatPunchthrough.h"

#include "EngDebug.h"
#include "MpNetWire.h"

#include <sodium.h>

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace
{
// Holds a formatted line by value, so FormatLine can return it without allocating and without a
// buffer shared between threads. Text beyond 255 characters is cut off.
struct Line
{
  char line[256];
};

Line FormatLine(const char* fmt, va_list args)
{
  Line l;
  vsnprintf(l.line, sizeof(l.line), fmt, args);
  return l;
}
}  // namespace

// ---- Client -------------------------------------------------------------------------------------

MpNatPunchthroughClient::MpNatPunchthroughClient(uint32_t punchTimeMs, uint32_t punchIntervalMs)
    : m_punchTimeMs(punchTimeMs), m_punchIntervalMs(punchIntervalMs ? punchIntervalMs : 50)
{
}

MpNatPunchthroughClient::~MpNatPunchthroughClient() { Detach(); }

void MpNatPunchthroughClient::SetDebugInterface(MpNatPunchthroughDebugInterface* debug) { m_debug = debug; }

// Lets go of an earlier peer first, so the client is attached to one peer at a time; a null peer
// just detaches.
void MpNatPunchthroughClient::Attach(MpNetPeer* peer)
{
  Detach();
  m_peer = peer;
  if (peer)
    peer->AttachPlugin(this);
}

void MpNatPunchthroughClient::Detach()
{
  if (m_peer)
    m_peer->DetachPlugin(this);  // waits for the service thread's lock: no call of ours runs after this
  m_peer = nullptr;
  // Must come after DetachPlugin: the service thread uses m_attempts without a lock of ours.
  // Unfinished attempts vanish here without a result packet.
  m_attempts.clear();
}

// Called from the owner's thread and from the service thread, so the debug interface must cope
// with both. OpenNAT logs once while holding m_facilitatorLock: an OnClientMessage that called
// GetFacilitator would then block forever.
void MpNatPunchthroughClient::Log(const char* fmt, ...)
{
  if (!m_debug)
    return;
  va_list args;
  va_start(args, fmt);
  m_debug->OnClientMessage(FormatLine(fmt, args).line);
  va_end(args);
}

// Returns a copy made under the lock, because the owner's thread sets the facilitator while the
// service thread compares senders with it.
MpNetSystemAddress MpNatPunchthroughClient::GetFacilitator() const
{
  std::lock_guard<std::mutex> guard(m_facilitatorLock);
  return m_facilitator;
}

// Measures nothing: it notes the facilitator and decides how the ticket is shown. With its salt
// already here the ticket goes at once; with a key but no salt it waits for one; without a key it
// goes plain. Without a ticket or a peer nothing is sent.
void MpNatPunchthroughClient::FindRouterPortStride(const MpNetSystemAddress& facilitator)
{
  Log("Facilitator noted; no port-stride measurement is needed.");
  enum { Wait, Plain, Sealed } show = Wait;
  LobbySalt salt{};
  {
    // The peer's calls come after the lock is let go: its service thread holds the peer's lock when it
    // takes ours.
    std::lock_guard<std::mutex> guard(m_facilitatorLock);
    m_facilitator = facilitator;
    m_ticketPending = false;
    // Targets held for an earlier facilitator must not be asked of this one.
    m_heldTargets.clear();
    if (m_ticket.empty() || !m_peer)
      return;
    // The salt may have overtaken this call; OnLayerMessage kept it with its sender's address. It
    // is used up here, as the facilitator accepts a salt once. If no key came with the ticket,
    // SendTicket still goes plain.
    if (m_hasSalt && m_saltFrom == facilitator)
    {
      show = Sealed;
      salt = m_salt;
      m_hasSalt = false;
    }
    else if (m_hasKey)
    {
      // The facilitator's salt is on its way (one without it stays silent: the deadline shows it plain).
      m_ticketPending = true;
      m_ticketDeadline = MpNetNowMs() + kSaltWaitMs;
    }
    else
      show = Plain;
  }
  if (show != Wait)
    SendTicket(*m_peer, facilitator, show == Sealed ? &salt : nullptr);
}

// Shows the ticket and then asks for the targets that waited for it. A plain message is the type
// byte, a 16-bit length and the ticket; a sealed one has this side's salt after the type byte.
// Without a connection the held targets are dropped along with the ticket.
void MpNatPunchthroughClient::SendTicket(MpNetPeer& peer, const MpNetSystemAddress& facilitator, const LobbySalt* salt,
                                         const std::vector<uint64_t>& held)
{
  const MpNetGuid server = peer.GetGuidFromSystemAddress(facilitator);
  if (server.g == MP_NET_UNASSIGNED_GUID.g)
  {
    Log("Could not show the facilitator the ticket: not connected.");
    return;
  }
  std::vector<uint8_t> msg;
  if (salt && m_hasKey)
  {
    // A fresh salt from each side goes into the secret, so another connection with the same ticket
    // gets other keys. The client's salt comes first and the facilitator's second, as in
    // HandleSealedTicket; swapped, the two sides would derive different secrets.
    LobbySalt mine;
    randombytes_buf(mine.data(), mine.size());
    LobbyTicketKey secret = LobbyConnectionSecret(m_connectionKey, mine, *salt);
    // Sealed from the facilitator's first sealed answer on; the ticket itself (and its resends) go plain.
    peer.SealAddress(facilitator, MpNetSealKeysFrom(secret, nullptr, 0, FACILITATOR_SEAL_CONTEXT, true),
                     MpNetSealMode::OnceAnswered, true);
    sodium_memzero(secret.data(), secret.size());
    msg.push_back(MP_NAT_SEALED_TICKET);
    msg.insert(msg.end(), mine.begin(), mine.end());
  }
  else
  {
    msg.push_back(MP_NAT_TICKET);
    Log("The facilitator connection is not sealed: %s.", m_hasKey ? "the facilitator sent no salt" : "no key came with the ticket");
  }
  // The length starts behind the type byte, or behind the salt. A plain ticket of 100 characters
  // has at = 1 and makes 103 bytes, the exact size HandleTicket checks.
  const size_t at = msg.size();
  msg.resize(at + 2 + m_ticket.size());
  MpWirePutU16(msg.data() + at, uint16_t(m_ticket.size()));
  std::copy(m_ticket.begin(), m_ticket.end(), msg.begin() + ptrdiff_t(at + 2));
  if (!peer.SendLayerMessage(msg.data(), uint32_t(msg.size()), server))
    Log("Could not show the facilitator the ticket: not connected.");
  // These go after the ticket because the facilitator refuses a request from a client whose ticket
  // it has not checked.
  for (uint64_t target : held)
  {
    uint8_t open[MP_WIRE_NAT_OPEN_SIZE];
    MpWireMakeNatOpen(open, target);
    peer.SendLayerMessage(open, sizeof(open), server);
  }
}

// Stores the ticket without sending it; the next FindRouterPortStride does that. One over
// MP_NAT_TICKET_MAX counts as no ticket, and a key counts only together with a ticket. A null key
// means that the ticket goes plain.
void MpNatPunchthroughClient::SetTicket(const std::string& ticket, const LobbyTicketKey* connectionKey)
{
  std::lock_guard<std::mutex> guard(m_facilitatorLock);
  m_ticket = ticket.size() <= MP_NAT_TICKET_MAX ? ticket : std::string();
  m_hasKey = connectionKey != nullptr && !m_ticket.empty();
  m_connectionKey = m_hasKey ? *connectionKey : LobbyTicketKey{};
}

// Asks the facilitator to introduce this side to target. True means that the request was sent or
// is held for the ticket; the outcome comes later as a packet from OnLayerMessage or Finish. False
// means no peer, an unusable target, no connection to the facilitator or a failed send.
bool MpNatPunchthroughClient::OpenNAT(const MpNetGuid& target, const MpNetSystemAddress& facilitator)
{
  if (!m_peer || target.g == 0 || target.g == ~uint64_t(0))
    return false;
  // Asked before m_facilitatorLock is taken: the service thread takes the peer's lock first and
  // ours second, and the reverse order here could deadlock.
  MpNetGuid server = m_peer->GetGuidFromSystemAddress(facilitator);
  if (server.g == MP_NET_UNASSIGNED_GUID.g)
  {
    Log("OpenNAT: not connected to the facilitator.");
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(m_facilitatorLock);
    m_facilitator = facilitator;
    if (m_ticketPending)
    {
      // A few at most: the owner asks for one game at a time.
      if (m_heldTargets.size() < 16)
        m_heldTargets.push_back(target.g);
      Log("OpenNAT: asking the facilitator for %016llx once it has the ticket.", static_cast<unsigned long long>(target.g));
      return true;
    }
  }
  uint8_t msg[MP_WIRE_NAT_OPEN_SIZE];
  MpWireMakeNatOpen(msg, target.g);
  Log("OpenNAT: asking the facilitator for %016llx.", static_cast<unsigned long long>(target.g));
  return m_peer->SendLayerMessage(msg, sizeof(msg), server);
}

// Reads the 9-byte packet that OnLayerMessage queues for a facilitator's refusal: the result id,
// then the target as 64 bits. The range test relies on the refusal ids lying together between the
// two named here.
bool MpNatPunchthroughClient::ReadTargetGuid(const MpNetPacket& packet, MpNetGuid* target)
{
  if (!target || packet.length != 9 || packet.data[0] < MP_ID_NAT_TARGET_NOT_CONNECTED ||
      packet.data[0] > MP_ID_NAT_ALREADY_IN_PROGRESS)
    return false;
  target->g = MpWireGetU64(packet.data + 1);
  target->systemIndex = 0xFFFF;
  return true;
}

bool MpNatPunchthroughClient::IsFromFacilitator(MpNetPeer& peer, const MpNetGuid& from) const
{
  MpNetSystemAddress facilitator = GetFacilitator();
  // Port 0 means that no facilitator has been noted yet, so no sender matches.
  return facilitator.port != 0 && peer.GetSystemAddressFromGuid(from) == facilitator;
}

// Runs on the service thread. True means that the message was one of this layer's, even if it was
// malformed or dropped; false leaves it to others.
bool MpNatPunchthroughClient::OnLayerMessage(MpNetPeer& peer, const MpNetGuid& from, const uint8_t* data, size_t size)
{
  if (size && data[0] == MP_NAT_SALT)
  {
    if (size != 1 + LOBBY_SALT_SIZE)
    {
      DebugError(ENG_FN, "Malformed facilitator salt of %u bytes.", unsigned(size));
      return true;
    }
    const MpNetSystemAddress at = peer.GetSystemAddressFromGuid(from);
    bool show = false;
    std::vector<uint64_t> held;
    LobbySalt salt;
    std::copy(data + 1, data + size, salt.begin());
    {
      std::lock_guard<std::mutex> guard(m_facilitatorLock);
      if (m_facilitator.port == 0)
      {
        // It came before the owner noted its facilitator: kept for FindRouterPortStride.
        m_hasSalt = true;
        m_saltFrom = at;
        m_salt = salt;
      }
      else if (at == m_facilitator && m_ticketPending)
      {
        show = true;
        m_ticketPending = false;
        // Taken out under the lock and sent after it is released, since SendTicket calls the peer.
        held.swap(m_heldTargets);
      }
    }
    if (show)
      SendTicket(peer, at, &salt, held);
    return true;
  }
  if (size == 1 && data[0] == MP_NAT_TICKET_ACCEPTED)
  {
    Log("The facilitator checked the ticket (its answer seals the connection).");
    return true;
  }
  if (!size || (data[0] != MP_WIRE_NAT_CONNECT && data[0] != MP_WIRE_NAT_FAILURE))
    return false;
  // Otherwise another connected system could name an address for this side to punch at.
  if (!IsFromFacilitator(peer, from))
  {
    Log("Dropped a punch-through message from a system that is not the facilitator.");
    return true;
  }
  MpWireNatConnect connect;
  uint8_t result = 0;
  uint64_t target = 0;
  if (MpWireReadNatConnect(data, size, &connect))
  {
    // A new introduction to the same system overwrites the running attempt. Its number changes
    // too, so late punches of the old one no longer match in OnRawDatagram.
    Attempt& a = m_attempts[connect.other];
    a.address = MpNetSystemAddress{connect.ip, connect.port};
    a.initiator = connect.initiator;
    a.number = connect.attempt;
    // Due at once, so the next OnUpdate sends the first punch.
    a.nextPunch = MpNetNowMs();
    a.deadline = a.nextPunch + m_punchTimeMs;
    char text[40];
    MpNetAddressToText(a.address, true, text, sizeof(text));
    Log("Punching towards %016llx at %s (attempt %u, %s).", static_cast<unsigned long long>(connect.other), text,
        unsigned(connect.attempt), connect.initiator ? "we asked" : "they asked");
  }
  else if (MpWireReadNatFailure(data, size, &result, &target))
  {
    // The layout that ReadTargetGuid expects. It is queued as a packet so that the owner receives
    // it on its own thread.
    uint8_t packet[9];
    packet[0] = result;
    MpWirePutU64(packet + 1, target);
    Log("The facilitator answered %u for %016llx.", unsigned(result), static_cast<unsigned long long>(target));
    peer.QueuePacket(from, GetFacilitator(), packet, sizeof(packet));
  }
  else
    DebugError(ENG_FN, "Malformed punch-through message of %u bytes.", unsigned(size));
  return true;
}

// Queues the outcome for the owner: the result id and whether this side asked, under the other
// side's GUID. On success at is the address the punch really came from, on failure the one the
// facilitator named. The attempt must be a copy, as the callers have erased the entry by then.
void MpNatPunchthroughClient::Finish(MpNetPeer& peer, uint64_t other, const Attempt& attempt, bool success,
                                     const MpNetSystemAddress& at)
{
  uint8_t packet[2] = {success ? MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED : MP_ID_NAT_PUNCHTHROUGH_FAILED, attempt.initiator};
  MpNetGuid guid;
  guid.g = other;
  char text[40];
  MpNetAddressToText(at, true, text, sizeof(text));
  Log("Punch-through to %016llx %s at %s.", static_cast<unsigned long long>(other), success ? "succeeded" : "failed",
      text);
  peer.QueuePacket(guid, at, packet, sizeof(packet));
}

// Answers punches and ends the matching attempt. Either kind of datagram ends it, since a punch
// from the other side shows as well as an answer that its packets get through.
bool MpNatPunchthroughClient::OnRawDatagram(MpNetPeer& peer, const MpNetSystemAddress& from, const uint8_t* data,
                                            size_t size)
{
  MpWirePunch punch;
  if (!MpWireReadPunch(data, size, &punch))
  {
    DebugError(ENG_FN, "Malformed punch datagram of %u bytes.", unsigned(size));
    return true;
  }
  if (punch.kind == MP_WIRE_PUNCH)
  {
    // Always answered: the other side may still be punching after this side has finished.
    uint8_t answer[MP_WIRE_PUNCH_SIZE];
    // Carries our own GUID, under which the other side keeps its attempt, and repeats its number
    // so that it matches there.
    MpWirePunch mine{MP_WIRE_PUNCH_ANSWER, peer.GetMyGUID().g, punch.attempt};
    MpWireMakePunch(answer, mine);
    peer.SendRawDatagram(from, answer, sizeof(answer));
  }
  auto it = m_attempts.find(punch.sender);
  // Only from the address the facilitator saw for the other side (its router may give the punches
  // another port, never another address): a third machine that learnt the attempt gets nowhere.
  if (it != m_attempts.end() && it->second.number == punch.attempt && from.ip != it->second.address.ip)
  {
    Log("Ignored a punch for attempt %u from an address the facilitator did not name.", unsigned(punch.attempt));
    return true;
  }
  // The port may differ from the introduced one: if the facilitator saw port 40000 and the punch
  // comes from 40001, the owner is given 40001, the port that works. A datagram with an unknown
  // sender or an old number falls through without effect.
  if (it != m_attempts.end() && it->second.number == punch.attempt)
  {
    Attempt attempt = it->second;
    m_attempts.erase(it);
    Finish(peer, punch.sender, attempt, true, from);
  }
  return true;
}

// Service-thread timer: shows a ticket plain when its salt did not come in time, sends the punches
// that are due and ends attempts past their deadline.
void MpNatPunchthroughClient::OnUpdate(MpNetPeer& peer)
{
  uint64_t now = MpNetNowMs();
  MpNetSystemAddress late;
  std::vector<uint64_t> held;
  {
    std::lock_guard<std::mutex> guard(m_facilitatorLock);
    if (m_ticketPending && now >= m_ticketDeadline)
    {
      m_ticketPending = false;
      late = m_facilitator;
      held.swap(m_heldTargets);
    }
  }
  // The port serves as the flag that the deadline passed; the null salt makes SendTicket go plain.
  if (late.port != 0)
    SendTicket(peer, late, nullptr, held);
  // Collected first and erased after the loop, because erasing from m_attempts inside it would
  // invalidate the loop's iterator.
  std::vector<uint64_t> failed;
  for (auto& [other, attempt] : m_attempts)
  {
    if (now >= attempt.deadline)
    {
      failed.push_back(other);
      continue;
    }
    if (now >= attempt.nextPunch)
    {
      uint8_t punch[MP_WIRE_PUNCH_SIZE];
      MpWireMakePunch(punch, MpWirePunch{MP_WIRE_PUNCH, peer.GetMyGUID().g, attempt.number});
      peer.SendRawDatagram(attempt.address, punch, sizeof(punch));
      // Counted from now and not from the planned time, so a late update does not set off a burst
      // of punches. At 50 ms and a punch time of 1000 ms, at most 20 go out.
      attempt.nextPunch = now + m_punchIntervalMs;
    }
  }
  for (uint64_t other : failed)
  {
    Attempt attempt = m_attempts[other];
    m_attempts.erase(other);
    Finish(peer, other, attempt, false, attempt.address);
  }
}

// ---- Facilitator --------------------------------------------------------------------------------

MpNatFacilitator::MpNatFacilitator(LogFunction log, void* logData, uint32_t introductionMs)
    : m_log(log), m_logData(logData), m_introductionMs(introductionMs), m_random(std::random_device{}())
{
}

// Returns whether the client is still connected: callers that want to answer do so on true alone.
// Its map is touched by the plugin callbacks only, so it has no lock.
bool MpNatFacilitator::Refuse(MpNetPeer& peer, const MpNetGuid& from, const char* fmt, ...)
{
  // Refusals are counted per client: the first few are logged, the rest in a summary a minute, and a
  // client refused more than kRefusalsToClose times in a minute is closed.
  constexpr int kLoggedRefusals = 5;
  constexpr int kRefusalsToClose = 100;
  Refusals& r = m_refusals[from.g];
  const uint64_t now = MpNetNowMs();
  if (now - r.minuteStart >= 60000)
  {
    if (r.unlogged > 0)
      Log("%016llx: %llu more requests refused.", (unsigned long long)from.g, (unsigned long long)r.unlogged);
    r.minuteStart = now;
    r.inMinute = 0;
    r.unlogged = 0;
  }
  // logged is not reset with the minute, so the five full lines are per connection. Of 12 refusals
  // in the first minute, 5 are logged and 7 wait for the summary, which the first refusal of a
  // later minute or the closing writes.
  if (r.logged < kLoggedRefusals)
  {
    ++r.logged;
    va_list args;
    va_start(args, fmt);
    if (m_log)
      m_log(FormatLine(fmt, args).line, m_logData);
    va_end(args);
  }
  else
    ++r.unlogged;
  // The 101st refusal within a minute closes the client. r is a reference into the map and must
  // not be used after the erase below.
  if (++r.inMinute > kRefusalsToClose)
  {
    Log("%016llx closed: too many refused requests.", (unsigned long long)from.g);
    m_refusals.erase(from.g);
    peer.CloseConnection(from, true);
    return false;
  }
  return true;
}

// Writes the summary still owed and drops the entry, so the map does not keep clients that are
// gone.
void MpNatFacilitator::OnClosedConnection(MpNetPeer&, const MpNetGuid& guid)
{
  auto it = m_refusals.find(guid.g);
  if (it == m_refusals.end())
    return;
  if (it->second.unlogged > 0)
    Log("%016llx: %llu more requests refused.", (unsigned long long)guid.g, (unsigned long long)it->second.unlogged);
  m_refusals.erase(it);
}

MpNatFacilitator::~MpNatFacilitator() { Stop(); }

// Call it before Start: the service thread reads the key and the flag without a lock.
void MpNatFacilitator::RequireTickets(const LobbyTicketKey& key)
{
  m_ticketKey = key;
  m_ticketsRequired = true;
}

// Gives a new connection a place, or closes it, on the thread that calls Poll. What to send and
// whom to close is decided under m_clientsLock and carried out after it is released. With tickets
// required, the newcomer also gets the salt for its sealed ticket.
void MpNatFacilitator::Admit(const MpNetGuid& guid, const MpNetSystemAddress& at)
{
  const uint64_t now = MpNetNowMs();
  std::vector<uint64_t> close;
  bool admitted = false;
  uint8_t salt[1 + LOBBY_SALT_SIZE] = {};
  {
    std::lock_guard<std::mutex> hold(m_clientsLock);
    // Counts the places this IP address already holds, whatever the port, so one address cannot
    // fill the table.
    unsigned fromIp = 0;
    for (const auto& [id, c] : m_clients)
      fromIp += c.ip == at.ip ? 1 : 0;
    if (fromIp >= kPlacesPerAddress)
    {
      ++m_counts.refused;
      close.push_back(guid.g);
    }
    else
    {
      // Who gives way: a client without a checked ticket before one with (when tickets are required),
      // then the longest idle.
      const auto idler = [this](const auto& a, const auto& b) {
        const bool aTicket = m_ticketsRequired && a.second.account >= 0;
        const bool bTicket = m_ticketsRequired && b.second.account >= 0;
        // Orders the client that should go first to the front: one without a ticket that asked a
        // second ago comes before one with a ticket idle for an hour. Without required tickets
        // only the idle time counts.
        return aTicket != bTicket ? !aTicket : a.second.lastRequestMs < b.second.lastRequestMs;
      };
      if (m_clients.size() < m_maxClients)
        admitted = true;
      else if (TakePush(at.ip, now))
      {
        auto idle = std::min_element(m_clients.begin(), m_clients.end(), idler);
        ++m_counts.gaveWay;
        close.push_back(idle->first);
        // Erased here already, so that the later Forget for this connection does not count it as
        // left as well.
        m_clients.erase(idle);
        admitted = true;
      }
      else
      {
        ++m_counts.refused;
        close.push_back(guid.g);
      }
    }
    if (admitted)
    {
      Client& c = m_clients[guid.g];
      c.ip = at.ip;
      c.registeredMs = c.lastRequestMs = now;
      ++m_counts.registered;
      // Its ticket may have come before the owner's thread heard of the connection.
      if (auto early = m_earlyTickets.find(guid.g); early != m_earlyTickets.end())
      {
        c.account = early->second;
        m_earlyTickets.erase(early);
      }
      // A client whose ticket came early has an account by now and gets no salt. The first byte of
      // the salt array, zero until set here, tells the code below whether to send.
      if (m_ticketsRequired && c.account < 0)
      {
        c.hasSalt = true;
        randombytes_buf(c.salt.data(), c.salt.size());
        salt[0] = MP_NAT_SALT;
        std::copy(c.salt.begin(), c.salt.end(), salt + 1);
      }
    }
  }
  if (salt[0] == MP_NAT_SALT)
    m_peer->SendLayerMessage(salt, sizeof salt, guid);
  for (uint64_t id : close)
  {
    MpNetGuid g;
    g.g = id;
    m_peer->CloseConnection(g, true);
  }
}

bool MpNatFacilitator::TakePush(uint32_t ip, uint64_t now)
{
  // A few at once (a game that lost its place and comes back), then one every five seconds: however
  // fast many machines reconnect, a newcomer keeps its place long enough to show its ticket and ask.
  constexpr double kBurst = 4, kPerSecond = 0.2;
  constexpr size_t kMostPushers = 4096;
  // Clears old entries only when the table is full and the address is new. 4 / 0.2 * 1000 is 20000
  // ms, the time in which an empty allowance fills up again, so dropping an entry that old gives
  // nobody more than it had.
  if (m_pushes.size() >= kMostPushers && !m_pushes.count(ip))
    std::erase_if(m_pushes, [now](const auto& e) { return now - e.second.atMs >= uint64_t(kBurst / kPerSecond * 1000); });
  // Still full: a new address is refused, which keeps the table at 4096 entries.
  if (m_pushes.size() >= kMostPushers && !m_pushes.count(ip))
    return false;
  return m_pushes[ip].Take(now, kPerSecond, kBurst);
}

void MpNatFacilitator::Forget(uint64_t guid)
{
  std::lock_guard<std::mutex> hold(m_clientsLock);
  m_earlyTickets.erase(guid);
  // Clients that Admit, Sweep or NoteAccount already removed are not found here and so are not
  // counted as left.
  if (m_clients.erase(guid))
    ++m_counts.left;
}

// Housekeeping after each Poll, done at most four times a second: closes clients that showed no
// ticket within kTicketMs and writes the counts once a minute. Connections are closed after the
// lock is released.
void MpNatFacilitator::Sweep(uint64_t now)
{
  if (now - m_lastSweep < 250)
    return;
  m_lastSweep = now;
  std::vector<uint64_t> late;
  Counts counts;
  size_t clients = 0;
  bool due = now - m_countsSince >= 60000;
  {
    std::lock_guard<std::mutex> hold(m_clientsLock);
    if (m_ticketsRequired)
    {
      for (auto it = m_clients.begin(); it != m_clients.end();)
        if (it->second.account < 0 && now - it->second.registeredMs > kTicketMs)
        {
          late.push_back(it->first);
          ++m_counts.lateTickets;
          it = m_clients.erase(it);
        }
        else
          ++it;
    }
    if (due)
    {
      // Reads and resets the counts in one step under the lock, so an event counted by the service
      // thread falls into one minute or the next and is not lost.
      counts = std::exchange(m_counts, Counts{});
      clients = m_clients.size();
    }
  }
  for (uint64_t id : late)
  {
    MpNetGuid g;
    g.g = id;
    m_peer->CloseConnection(g, true);
  }
  if (!due)
    return;
  m_countsSince = now;
  if (counts.registered || counts.left || counts.gaveWay || counts.refused || counts.lateTickets ||
      counts.badTickets || counts.introduced)
    Log("In the last minute: %llu registered, %llu left, %llu gave way to newcomers, %llu refused (at most %u an "
        "address), %llu closed without a ticket in time, %llu bad tickets, %llu replaced by their account's newer "
        "registration, %llu introductions; %zu registered now.",
        (unsigned long long)counts.registered, (unsigned long long)counts.left, (unsigned long long)counts.gaveWay,
        (unsigned long long)counts.refused, kPlacesPerAddress, (unsigned long long)counts.lateTickets,
        (unsigned long long)counts.badTickets, (unsigned long long)counts.replaced,
        (unsigned long long)counts.introduced, clients);
}

void MpNatFacilitator::HandleTicket(MpNetPeer& peer, const MpNetGuid& from, const uint8_t* data, size_t size)
{
  // The minimum is tested first because the length is read from bytes 1 and 2. The stated length
  // must match the message exactly, with no bytes left over.
  if (size < 3 || size != 3 + size_t(MpWireGetU16(data + 1)) || size - 3 > MP_NAT_TICKET_MAX)
  {
    Refuse(peer, from, "Dropped a malformed ticket of %u bytes from %016llx.", unsigned(size), (unsigned long long)from.g);
    return;
  }
  // An open facilitator ignores a well-formed ticket without counting a refusal, so clients may
  // show one anywhere.
  if (!m_ticketsRequired)
    return;
  // The ticket is a credential: its text is never logged.
  LobbyTicket ticket;
  const LobbyTicketCheck check = LobbyVerifyTicket(std::string(reinterpret_cast<const char*>(data + 3), size - 3),
                                                   m_ticketKey, int64_t(std::time(nullptr)), &ticket);
  if (check != LobbyTicketCheck::Ok)
  {
    {
      std::lock_guard<std::mutex> hold(m_clientsLock);
      ++m_counts.badTickets;
    }
    Refuse(peer, from, "%016llx showed a ticket that is %s.", (unsigned long long)from.g, LobbyTicketCheckName(check));
    return;
  }
  NoteAccount(peer, from, ticket.id);
}

// Ties a checked account to its connection and lets an account hold one place: the newest
// registration wins and the older one is closed. Without this, one ticket could fill many places.
void MpNatFacilitator::NoteAccount(MpNetPeer& peer, const MpNetGuid& from, int64_t account)
{
  uint64_t older = 0;
  {
    std::lock_guard<std::mutex> hold(m_clientsLock);
    auto it = m_clients.find(from.g);
    if (it == m_clients.end())
    {
      // The owner's thread has not seen its connection yet: kept until it does (as many as places).
      if (m_earlyTickets.size() < size_t(m_maxClients) + 64)
        m_earlyTickets[from.g] = account;
      return;
    }
    for (auto& [id, c] : m_clients)
      if (id != from.g && c.account == account)
      {
        older = id;
        ++m_counts.replaced;
        // The loop's references end with this erase, so the break must follow at once.
        m_clients.erase(id);
        break;
      }
    it = m_clients.find(from.g);
    it->second.account = account;
  }
  if (older)
  {
    MpNetGuid g;
    g.g = older;
    peer.CloseConnection(g, true);
  }
}

void MpNatFacilitator::HandleSealedTicket(MpNetPeer& peer, const MpNetGuid& from, const uint8_t* data, size_t size)
{
  // The type byte, the client's salt and the 16-bit length; the ticket text follows.
  constexpr size_t kHead = 1 + LOBBY_SALT_SIZE + 2;
  if (size < kHead || size != kHead + size_t(MpWireGetU16(data + 1 + LOBBY_SALT_SIZE)) || size - kHead > MP_NAT_TICKET_MAX)
  {
    Refuse(peer, from, "Dropped a malformed sealed ticket of %u bytes from %016llx.", unsigned(size), (unsigned long long)from.g);
    return;
  }
  if (!m_ticketsRequired)
    return;  // an open facilitator sent no salt: a client that sends this anyway stays plain
  const std::string text(reinterpret_cast<const char*>(data + kHead), size - kHead);
  LobbyTicket ticket;
  const LobbyTicketCheck check = LobbyVerifyTicket(text, m_ticketKey, int64_t(std::time(nullptr)), &ticket);
  LobbySalt mine{};
  bool hasSalt = false;
  // The salt is taken only for a good ticket, so a client that sent a bad one can still answer the
  // same salt.
  if (check == LobbyTicketCheck::Ok)
  {
    // A salt is used once: a copy of this message sent again later finds none and seals nothing.
    std::lock_guard<std::mutex> hold(m_clientsLock);
    if (auto it = m_clients.find(from.g); it != m_clients.end() && it->second.hasSalt)
    {
      hasSalt = true;
      mine = it->second.salt;
      it->second.hasSalt = false;
    }
  }
  if (check != LobbyTicketCheck::Ok || !hasSalt)
  {
    {
      std::lock_guard<std::mutex> hold(m_clientsLock);
      ++m_counts.badTickets;
    }
    Refuse(peer, from, "%016llx showed a sealed ticket that is %s.", (unsigned long long)from.g,
           check != LobbyTicketCheck::Ok ? LobbyTicketCheckName(check) : "not answering a salt of ours");
    return;
  }
  LobbySalt theirs;
  std::copy(data + 1, data + 1 + LOBBY_SALT_SIZE, theirs.begin());
  // Must equal the key the client was given with this ticket through SetTicket, or the two sides
  // derive different secrets and nothing sealed opens.
  LobbyTicketKey k = LobbyTicketConnectionKey(text, m_ticketKey);
  // The client's salt comes first, as in SendTicket. The last argument of MpNetSealKeysFrom is
  // false here and true there, so that the two ends take opposite roles.
  LobbyTicketKey secret = LobbyConnectionSecret(k, theirs, mine);
  // Sealed before the answer: the answer is the client's first sealed datagram, and from it on the client
  // seals too. A datagram from the client's address that does not open is dropped before ENet reads it.
  peer.SealAddress(peer.GetSystemAddressFromGuid(from),
                   MpNetSealKeysFrom(secret, nullptr, 0, FACILITATOR_SEAL_CONTEXT, false), MpNetSealMode::Always, true);
  sodium_memzero(k.data(), k.size());
  sodium_memzero(secret.data(), secret.size());
  const uint8_t accepted = MP_NAT_TICKET_ACCEPTED;
  peer.SendLayerMessage(&accepted, 1, from);
  // Last, so the connection is already sealed when the account starts to count for Ticketed.
  NoteAccount(peer, from, ticket.id);
}

// Whether a system may ask for introductions or be introduced. It takes m_clientsLock, so it must
// not be called with that lock held.
bool MpNatFacilitator::Ticketed(uint64_t guid)
{
  if (!m_ticketsRequired)
    return true;  // an open facilitator: every game that registers
  std::lock_guard<std::mutex> hold(m_clientsLock);
  auto it = m_clients.find(guid);
  if (it == m_clients.end())
    return m_earlyTickets.count(guid) > 0;  // its ticket came before the owner's thread saw it connect
  return it->second.account >= 0;
}

// Called on the thread that polls and on the service thread, so the log function must stand both.
void MpNatFacilitator::Log(const char* fmt, ...)
{
  if (!m_log)
    return;
  va_list args;
  va_start(args, fmt);
  m_log(FormatLine(fmt, args).line, m_logData);
  va_end(args);
}

// Starts afresh, stopping an earlier run first. On false the peer is gone again, so GetPort gives
// 0 and Poll does nothing.
bool MpNatFacilitator::Start(const char* bindIp, uint16_t port, unsigned maxClients)
{
  Stop();
  m_peer = MpNetPeer::Create();
  // Its clients send one small request now and then: what one of them may cost is small.
  MpNetLimits limits;
  limits.perAddress = 16;
  limits.unidentified = 64;
  limits.maxMessageBytes = 4096;
  limits.queuePacketsPerConnection = 64;
  limits.queueBytesPerConnection = 64u << 10;
  limits.queuePacketsTotal = 1u << 16;
  limits.queueBytesTotal = 16u << 20;
  m_peer->SetLimits(limits);
  // Room beyond the places for the newcomers of one poll: each is admitted, or closed, at the next.
  constexpr unsigned kNewcomers = 64;
  m_maxClients = maxClients;
  m_countsSince = MpNetNowMs();
  {
    std::lock_guard<std::mutex> hold(m_clientsLock);
    m_clients.clear();
    m_counts = {};
  }
  // With 1000 places the peer takes 1064 connections. The cap of 4095, the most peers an ENet host
  // can have, shrinks the spare room once maxClients is above 4031.
  MpNetStartupResult result = m_peer->Startup(std::min(4095u, maxClients + kNewcomers), port, bindIp);
  if (result != MP_NET_STARTED)
  {
    Log("Could not listen on %s:%u (start result %d).", bindIp ? bindIp : "*", unsigned(port), int(result));
    MpNetPeer::Destroy(m_peer);
    m_peer = nullptr;
    return false;
  }
  m_peer->AttachPlugin(this);
  char text[40];
  MpNetAddressToText(m_peer->GetBoundAddress(), false, text, sizeof(text));
  // The bound address is logged, not the one asked for, so with port 0 the line shows the port the
  // system chose.
  Log("Listening on %s:%u for up to %u clients.", text, unsigned(m_peer->GetBoundAddress().port), maxClients);
  return true;
}

// The order matters: detaching ends the callbacks, the shutdown gets up to 500 ms to say goodbye,
// and Poll then handles and frees the packets still waiting, for which it needs m_peer. The peer
// is destroyed after that.
void MpNatFacilitator::Stop()
{
  if (!m_peer)
    return;
  m_peer->DetachPlugin(this);
  m_peer->Shutdown(500);
  Poll();
  MpNetPeer::Destroy(m_peer);
  m_peer = nullptr;
  Log("Stopped.");
}

uint16_t MpNatFacilitator::GetPort() const { return m_peer ? m_peer->GetBoundAddress().port : 0; }

// Must be called regularly: places are given, late clients closed and counts logged only here,
// while tickets and requests are handled on the service thread as they arrive.
void MpNatFacilitator::Poll()
{
  if (!m_peer)
    return;
  while (MpNetPacket* p = m_peer->Receive())
  {
    char address[40];
    MpNetAddressToText(p->systemAddress, true, address, sizeof(address));
    unsigned long long id = p->guid.g;
    switch (p->data[0])
    {
    case MP_ID_NEW_INCOMING_CONNECTION:
      Admit(p->guid, p->systemAddress);
      break;
    case MP_ID_DISCONNECTION_NOTIFICATION:
    case MP_ID_CONNECTION_LOST:
      Forget(id);
      break;
    default:
      Log("Dropped a packet of %u bytes (first byte %u) from %s.", unsigned(p->length), unsigned(p->data[0]), address);
      break;
    }
    // Each received packet is handed back to the peer, the dropped ones too.
    m_peer->DeallocatePacket(p);
  }
  Sweep(MpNetNowMs());
}

// Handles tickets and introduction requests on the service thread. It returns true for anything,
// so no message of this layer is passed on. A request passes the checks for ticket, target and a
// running introduction in turn; the first that fails answers and ends it.
bool MpNatFacilitator::OnLayerMessage(MpNetPeer& peer, const MpNetGuid& from, const uint8_t* data, size_t size)
{
  if (size && data[0] == MP_NAT_TICKET)
  {
    HandleTicket(peer, from, data, size);
    return true;
  }
  if (size && data[0] == MP_NAT_SEALED_TICKET)
  {
    HandleSealedTicket(peer, from, data, size);
    return true;
  }
  uint64_t target = 0;
  if (!MpWireReadNatOpen(data, size, &target))
  {
    Refuse(peer, from, "Dropped a malformed request of %u bytes from %016llx.", unsigned(size), (unsigned long long)from.g);
    return true;
  }
  MpNetGuid targetGuid;
  targetGuid.g = target;
  uint8_t answer[MP_WIRE_NAT_CONNECT_SIZE];
  if (!Ticketed(from.g))
  {
    if (Refuse(peer, from, "%016llx asked for %016llx without a ticket checked.", (unsigned long long)from.g,
               (unsigned long long)target))
      peer.SendLayerMessage(answer, uint32_t(MpWireMakeNatFailure(answer, MP_ID_NAT_TARGET_NOT_CONNECTED, target)), from);
    return true;
  }
  // Asking for oneself, for an unconnected system and for one without a checked ticket get the
  // same answer, so the requester does not learn which it was.
  if (target == from.g || peer.GetConnectionState(targetGuid) != MP_NET_IS_CONNECTED || !Ticketed(target))
  {
    if (Refuse(peer, from, "%016llx asked for %016llx: not registered.", (unsigned long long)from.g,
               (unsigned long long)target))
      peer.SendLayerMessage(answer, uint32_t(MpWireMakeNatFailure(answer, MP_ID_NAT_TARGET_NOT_CONNECTED, target)), from);
    return true;
  }
  // The smaller GUID comes first, so 7 asking for 3 and 3 asking for 7 share the entry (3, 7), and
  // two games that ask for each other at once get one introduction.
  auto pair = std::make_pair(std::min(from.g, target), std::max(from.g, target));
  uint64_t now = MpNetNowMs();
  auto busy = m_inProgress.find(pair);
  // An entry past its time no longer blocks, even if OnUpdate has not removed it yet.
  if (busy != m_inProgress.end() && busy->second > now)
  {
    if (Refuse(peer, from, "%016llx asked for %016llx: already in progress.", (unsigned long long)from.g,
               (unsigned long long)target))
      peer.SendLayerMessage(answer, uint32_t(MpWireMakeNatFailure(answer, MP_ID_NAT_ALREADY_IN_PROGRESS, target)), from);
    return true;
  }
  m_inProgress[pair] = now + m_introductionMs;
  {
    std::lock_guard<std::mutex> hold(m_clientsLock);
    // Being asked for counts as activity too, so a host that other players join is not the longest
    // idle when Admit looks for a place.
    for (uint64_t id : {from.g, target})
      if (auto it = m_clients.find(id); it != m_clients.end())
        it->second.lastRequestMs = now;
    ++m_counts.introduced;
  }
  MpNetSystemAddress requesterAt = peer.GetSystemAddressFromGuid(from);
  MpNetSystemAddress targetAt = peer.GetSystemAddressFromGuid(targetGuid);
  // A random attempt number: the punches carry it, and a machine that did not hear the introduction
  // cannot guess it.
  uint32_t attempt = 0;
  while (attempt == 0)
    attempt = uint32_t(m_random());
  // Each side gets the other's GUID and the address seen here, with the same attempt number; the 1
  // or 0 tells it whether it was the one that asked.
  MpWireNatConnect toRequester{target, targetAt.ip, targetAt.port, 1, attempt};
  MpWireNatConnect toTarget{from.g, requesterAt.ip, requesterAt.port, 0, attempt};
  peer.SendLayerMessage(answer, uint32_t(MpWireMakeNatConnect(answer, toTarget)), targetGuid);
  peer.SendLayerMessage(answer, uint32_t(MpWireMakeNatConnect(answer, toRequester)), from);
  char a[40], b[40];
  MpNetAddressToText(requesterAt, true, a, sizeof(a));
  MpNetAddressToText(targetAt, true, b, sizeof(b));
  Log("Introduced %016llx (%s) to %016llx (%s), attempt %u.", (unsigned long long)from.g, a,
      (unsigned long long)target, b, unsigned(attempt));
  return true;
}

bool MpNatFacilitator::OnRawDatagram(MpNetPeer&, const MpNetSystemAddress&, const uint8_t*, size_t)
{
  return true;  // the facilitator punches nobody
}

// Drops the pairs whose time is over, so the map holds recent introductions only. Like
// OnLayerMessage it is a plugin callback, which is why m_inProgress has no lock.
void MpNatFacilitator::OnUpdate(MpNetPeer&)
{
  uint64_t now = MpNetNowMs();
  for (auto it = m_inProgress.begin(); it != m_inProgress.end();)
    it = it->second <= now ? m_inProgress.erase(it) : std::next(it);
}
