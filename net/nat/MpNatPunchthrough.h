// MpNatPunchthrough.h - NAT punch-through over the peer's own socket: the client that works inside a
// peer, and the facilitator that introduces two clients to each other.
//
// A client connects its peer to the facilitator (that is its registration: the facilitator sees its
// identity and the public address its router gives it). OpenNAT(target) asks the facilitator to
// introduce the two; the facilitator sends each the other's public address, and both fire punch
// datagrams from their peer's socket at it until one arrives from the other side. The owner then finds
// one of these packets in its peer's queue:
//   62 target not connected, 63 target unresponsive, 64 connection to target lost, 65 already in
//      progress: [id][u64 target identity, big-endian] (9 bytes), from the facilitator;
//   66 punch-through failed, 67 punch-through succeeded: [id][1 when this side asked] (2 bytes); the
//      packet's identity is the other side's, and for 67 its address is the punched address (where the
//      asking side now connects).
// An attempt's number is random (a third machine cannot guess it), and a client takes punches only
// from the address the facilitator named for the other side (any port: routers change ports).
//
// Right after its connection a client shows its lobby ticket; a facilitator with the ticket key
// introduces only clients whose ticket it checked, to clients whose ticket it checked. The connection is
// sealed (MpNetSeal.h) from the ticket on: a facilitator with the ticket key sends each newcomer its salt
// (MP_NAT_SALT); a client that holds its ticket's connection key K answers with MP_NAT_SEALED_TICKET (its
// own salt and the ticket) and takes the facilitator's datagrams plain or sealed until the first sealed
// one; the facilitator recomputes K from the ticket, seals everything to and from the client and says so
// (MP_NAT_TICKET_ACCEPTED, sealed). A client without K, or whose facilitator sends no salt in time (an
// older one), shows its ticket plain (MP_NAT_TICKET) and its connection stays plain.
#pragma once

#include "LobbyTicket.h"
#include "MpNetPeer.h"
#include "MpNetSeal.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The layer message that carries a client's lobby ticket to the facilitator (beside MpNetWire.h's).
constexpr uint8_t MP_NAT_TICKET = 19;
constexpr size_t MP_NAT_TICKET_MAX = 1024;  // a ticket's text is far shorter
// [code][16 bytes: the facilitator's salt], to a newcomer.
constexpr uint8_t MP_NAT_SALT = 20;
// [code][16 bytes: the client's salt][u16 length, big-endian][ticket text].
constexpr uint8_t MP_NAT_SEALED_TICKET = 21;
// [code], sealed: the ticket checked out and the connection is sealed both ways.
constexpr uint8_t MP_NAT_TICKET_ACCEPTED = 22;
// The seal's context of a facilitator connection (its keys: MpNetSealKeysFrom of LobbyConnectionSecret of K,
// the client's salt and the facilitator's, the client connecting).
constexpr char FACILITATOR_SEAL_CONTEXT[] = "ZvFacil_";

class MpNatPunchthroughDebugInterface
{
public:
  virtual ~MpNatPunchthroughDebugInterface() = default;
  virtual void OnClientMessage(const char* text) = 0;
};

class MpNatPunchthroughClient : public MpNetPlugin
{
public:
  // How long both sides punch before giving up (66), and the interval between punches.
  explicit MpNatPunchthroughClient(uint32_t punchTimeMs = 8000, uint32_t punchIntervalMs = 50);
  ~MpNatPunchthroughClient() override;

  void SetDebugInterface(MpNatPunchthroughDebugInterface* debug);
  // Works inside that peer until Detach (the destructor detaches too).
  void Attach(MpNetPeer* peer);
  void Detach();
  // Asks the facilitator (connected through this peer) to introduce the target; false when the
  // facilitator is not connected or the target is not a valid identity.
  bool OpenNAT(const MpNetGuid& target, const MpNetSystemAddress& facilitator);
  // Our facilitator's introductions need no measurement of the router's port steps: it notes the
  // facilitator (introductions are taken only from it), sends it the ticket (SetTicket) and logs.
  // Call it right after the connection to the facilitator is made.
  void FindRouterPortStride(const MpNetSystemAddress& facilitator);
  // The lobby ticket the facilitator is shown (empty: none, an open facilitator's tests and LAN games), and
  // its connection key K (null: none, the connection stays plain). Before Attach; and attach before the
  // peer connects, or the facilitator's salt may come before the client listens.
  void SetTicket(const std::string& ticket, const LobbyTicketKey* connectionKey = nullptr);
  // How long a client waits for the facilitator's salt before it shows its ticket plain (ms).
  static constexpr uint64_t kSaltWaitMs = 2000;

  // Reads the target identity of a 62..65 packet.
  static bool ReadTargetGuid(const MpNetPacket& packet, MpNetGuid* target);

  bool OnLayerMessage(MpNetPeer& peer, const MpNetGuid& from, const uint8_t* data, size_t size) override;
  bool OnRawDatagram(MpNetPeer& peer, const MpNetSystemAddress& from, const uint8_t* data, size_t size) override;
  void OnUpdate(MpNetPeer& peer) override;

private:
  struct Attempt
  {
    MpNetSystemAddress address;
    uint8_t initiator = 0;
    uint32_t number = 0;
    uint64_t deadline = 0;
    uint64_t nextPunch = 0;
  };
  void Log(const char* fmt, ...);
  bool IsFromFacilitator(MpNetPeer& peer, const MpNetGuid& from) const;
  MpNetSystemAddress GetFacilitator() const;
  void Finish(MpNetPeer& peer, uint64_t other, const Attempt& attempt, bool success, const MpNetSystemAddress& at);
  // Shows the ticket to the facilitator: sealed with salt (the facilitator's), else plain; then asks for
  // the introductions held while it waited. Without our lock (the peer's calls take the peer's).
  void SendTicket(MpNetPeer& peer, const MpNetSystemAddress& facilitator, const LobbySalt* salt,
                  const std::vector<uint64_t>& held = {});

  MpNetPeer* m_peer = nullptr;
  std::string m_ticket;
  bool m_hasKey = false;
  LobbyTicketKey m_connectionKey{};
  // Under m_facilitatorLock: the ticket waits for the facilitator's salt until m_ticketDeadline (ms); a
  // salt that came before the facilitator was noted is kept with its sender's address.
  bool m_ticketPending = false;
  uint64_t m_ticketDeadline = 0;
  bool m_hasSalt = false;
  MpNetSystemAddress m_saltFrom;
  LobbySalt m_salt{};
  // Introductions asked while the ticket waits: sent after it (the facilitator refuses them before).
  std::vector<uint64_t> m_heldTargets;
  MpNatPunchthroughDebugInterface* m_debug = nullptr;
  mutable std::mutex m_facilitatorLock;  // the owner sets it, the service thread reads it
  MpNetSystemAddress m_facilitator;
  uint32_t m_punchTimeMs;
  uint32_t m_punchIntervalMs;
  std::map<uint64_t, Attempt> m_attempts;  // by the other side's identity (service thread, peer's lock)
};

// The facilitator: a peer on its port that registers every client that connects and introduces two
// of them on request. Poll() handles what arrived (call it often); the work happens on the peer's
// service thread.
//
// What the places cost: one address holds kPlacesPerAddress of them (a newcomer past that is closed);
// when all are taken, a client that has shown no good ticket (when tickets are required), else the one
// idle longest (no request for an introduction, as asker or as the one asked for, since it registered)
// gives way to the newcomer, which its address pays for from a small budget (a few, then one every five
// seconds; past it the newcomer is closed). With a ticket key, a client that has not
// shown a good ticket within kTicketMs is closed, and one account holds one place (its newer
// registration replaces the older). Registrations, departures and give-ways are counted and logged in a
// line a minute.
class MpNatFacilitator : public MpNetPlugin
{
public:
  typedef void (*LogFunction)(const char* line, void* data);
  MpNatFacilitator(LogFunction log, void* logData, uint32_t introductionMs = 10000);
  ~MpNatFacilitator() override;

  static constexpr unsigned kPlacesPerAddress = 4;
  static constexpr uint64_t kTicketMs = 5000;
  // Before Start: introductions only between clients whose ticket this key signed.
  void RequireTickets(const LobbyTicketKey& key);
  // Starts listening; false (logged) when the port cannot be had.
  bool Start(const char* bindIp, uint16_t port, unsigned maxClients);
  void Stop();
  uint16_t GetPort() const;
  MpNetPeer* GetPeer() const { return m_peer; }
  // Takes the peer's packets (connections coming and going) and logs them.
  void Poll();

  bool OnLayerMessage(MpNetPeer& peer, const MpNetGuid& from, const uint8_t* data, size_t size) override;
  bool OnRawDatagram(MpNetPeer& peer, const MpNetSystemAddress& from, const uint8_t* data, size_t size) override;
  void OnUpdate(MpNetPeer& peer) override;
  void OnClosedConnection(MpNetPeer& peer, const MpNetGuid& guid) override;

private:
  void Log(const char* fmt, ...);
  // Logs a refused request within the client's share of the log; false when the client was closed for
  // too many.
  bool Refuse(MpNetPeer& peer, const MpNetGuid& from, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
  struct Client
  {
    uint32_t ip = 0;
    uint64_t registeredMs = 0;
    uint64_t lastRequestMs = 0;  // its registration, or the last introduction asked by it or for it
    int64_t account = -1;        // its ticket's (-1: none checked yet)
    bool hasSalt = false;        // the salt it was sent (with the ticket key), until a sealed ticket used it
    LobbySalt salt{};
  };
  // The client's place, when its connection is new: past its address's share it is closed, and when the
  // places are all taken the longest idle gives way. Owner's thread.
  void Admit(const MpNetGuid& guid, const MpNetSystemAddress& at);
  void Forget(uint64_t guid);
  // Whether the address may push another out now (a small budget per address). Owner's thread.
  bool TakePush(uint32_t ip, uint64_t now);
  // Closes clients whose ticket is late; logs the minute's counts. Owner's thread.
  void Sweep(uint64_t now);
  void HandleTicket(MpNetPeer& peer, const MpNetGuid& from, const uint8_t* data, size_t size);
  // MP_NAT_SEALED_TICKET: checks the ticket, then seals the connection and answers.
  void HandleSealedTicket(MpNetPeer& peer, const MpNetGuid& from, const uint8_t* data, size_t size);
  // The ticket's account noted for that client (an older registration of the account closed).
  void NoteAccount(MpNetPeer& peer, const MpNetGuid& from, int64_t account);
  bool Ticketed(uint64_t guid);
  struct Refusals
  {
    uint64_t minuteStart = 0;
    int inMinute = 0;
    int logged = 0;
    uint64_t unlogged = 0;
  };

  LogFunction m_log;
  void* m_logData;
  uint32_t m_introductionMs;
  MpNetPeer* m_peer = nullptr;
  std::mt19937_64 m_random;  // attempt numbers (service thread)
  std::map<uint64_t, Refusals> m_refusals;  // by client identity (service thread)
  std::map<std::pair<uint64_t, uint64_t>, uint64_t> m_inProgress;  // pair -> end time (ms)
  unsigned m_maxClients = 0;
  bool m_ticketsRequired = false;
  LobbyTicketKey m_ticketKey{};
  // The registered clients, by identity: the owner's thread admits and forgets them, the service thread
  // notes their requests and tickets (each holds the lock for a lookup only).
  std::mutex m_clientsLock;
  std::map<uint64_t, Client> m_clients;
  std::map<uint64_t, int64_t> m_earlyTickets;
  std::map<uint32_t, MpNetBucket> m_pushes;  // what each address may still push out (owner's thread)  // accounts of tickets that came before their connection's news
  // The minute's counts (owner's thread, but tickets and introductions: atomic enough under the lock).
  struct Counts
  {
    uint64_t registered = 0, left = 0, gaveWay = 0, refused = 0, lateTickets = 0, badTickets = 0,
             replaced = 0, introduced = 0;
  } m_counts;
  uint64_t m_countsSince = 0;
  uint64_t m_lastSweep = 0;
};
