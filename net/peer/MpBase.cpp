// MpBase.cpp - the peer layer's functions over MpNetPeer.
#include "MpBase.h"

#include "EngDebug.h"
#include "EngMemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Wraps network peers in small records and guards each operation with checks that log the reason
// and return a failure value. A record is set up first, which creates and starts its peer; it then
// connects by address, sends and disconnects by identity, and finally hands the peer to a
// background shutdown. Message numbers are shifted into the library's user range for a send and
// shifted back by the reader of the first byte. Ownership follows the records by convention:
// copying or resetting one never shuts a peer down. The two flags here are the only state shared
// between peers.
std::atomic<bool> g_initialised{false};
std::atomic<bool> g_verbose{true};

// The peer's connection attempts (12 x 500 ms) and the shut-down's wait for the notifications.
constexpr unsigned kShutdownBlockMs = 1000;

// Looked up by the numeric value of the startup result, so an entry added or moved without the
// same change in the enum shifts the names in the log.
const char* const kStartupNames[] = {
    "RAKNET_STARTED", "RAKNET_ALREADY_STARTED", "INVALID_SOCKET_DESCRIPTORS", "INVALID_MAX_CONNECTIONS",
    "SOCKET_FAMILY_NOT_SUPPORTED", "SOCKET_PORT_ALREADY_IN_USE", "SOCKET_FAILED_TO_BIND",
    "SOCKET_FAILED_TEST_SEND", "PORT_CANNOT_BE_ZERO", "FAILED_TO_CREATE_NETWORK_THREAD",
    "COULD_NOT_GENERATE_GUID", "STARTUP_OTHER_FAILURE"};

const char* const kConnectNames[] = {
    "CONNECTION_ATTEMPT_STARTED", "INVALID_PARAMETER", "CANNOT_RESOLVE_DOMAIN_NAME",
    "ALREADY_CONNECTED_TO_ENDPOINT", "CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS", "SECURITY_INITIALIZATION_FAILED"};

const char* const kStateNames[] = {"PENDING",    "CONNECTING",   "CONNECTED",    "DISCONNECTING",
                                   "SILENTLY_DISCONNECTING", "DISCONNECTED", "NOT_CONNECTED"};

// The peer library's identifiers 0..133 in their order (the log shows them by name).
const char* const kMessageIDNames[134] = {
    "ID_CONNECTED_PING", "ID_UNCONNECTED_PING", "ID_UNCONNECTED_PING_OPEN_CONNECTIONS", "ID_CONNECTED_PONG",
    "ID_DETECT_LOST_CONNECTIONS", "ID_OPEN_CONNECTION_REQUEST_1", "ID_OPEN_CONNECTION_REPLY_1",
    "ID_OPEN_CONNECTION_REQUEST_2", "ID_OPEN_CONNECTION_REPLY_2", "ID_CONNECTION_REQUEST",
    "ID_REMOTE_SYSTEM_REQUIRES_PUBLIC_KEY", "ID_OUR_SYSTEM_REQUIRES_SECURITY", "ID_PUBLIC_KEY_MISMATCH",
    "ID_OUT_OF_BAND_INTERNAL", "ID_SND_RECEIPT_ACKED", "ID_SND_RECEIPT_LOSS", "ID_CONNECTION_REQUEST_ACCEPTED",
    "ID_CONNECTION_ATTEMPT_FAILED", "ID_ALREADY_CONNECTED", "ID_NEW_INCOMING_CONNECTION",
    "ID_NO_FREE_INCOMING_CONNECTIONS", "ID_DISCONNECTION_NOTIFICATION", "ID_CONNECTION_LOST",
    "ID_CONNECTION_BANNED", "ID_INVALID_PASSWORD", "ID_INCOMPATIBLE_PROTOCOL_VERSION",
    "ID_IP_RECENTLY_CONNECTED", "ID_TIMESTAMP", "ID_UNCONNECTED_PONG", "ID_ADVERTISE_SYSTEM",
    "ID_DOWNLOAD_PROGRESS", "ID_REMOTE_DISCONNECTION_NOTIFICATION", "ID_REMOTE_CONNECTION_LOST",
    "ID_REMOTE_NEW_INCOMING_CONNECTION", "ID_FILE_LIST_TRANSFER_HEADER", "ID_FILE_LIST_TRANSFER_FILE",
    "ID_FILE_LIST_REFERENCE_PUSH_ACK", "ID_DDT_DOWNLOAD_REQUEST", "ID_TRANSPORT_STRING",
    "ID_REPLICA_MANAGER_CONSTRUCTION", "ID_REPLICA_MANAGER_SCOPE_CHANGE", "ID_REPLICA_MANAGER_SERIALIZE",
    "ID_REPLICA_MANAGER_DOWNLOAD_STARTED", "ID_REPLICA_MANAGER_DOWNLOAD_COMPLETE",
    "ID_RAKVOICE_OPEN_CHANNEL_REQUEST", "ID_RAKVOICE_OPEN_CHANNEL_REPLY", "ID_RAKVOICE_CLOSE_CHANNEL",
    "ID_RAKVOICE_DATA", "ID_AUTOPATCHER_GET_CHANGELIST_SINCE_DATE", "ID_AUTOPATCHER_CREATION_LIST",
    "ID_AUTOPATCHER_DELETION_LIST", "ID_AUTOPATCHER_GET_PATCH", "ID_AUTOPATCHER_PATCH_LIST",
    "ID_AUTOPATCHER_REPOSITORY_FATAL_ERROR", "ID_AUTOPATCHER_CANNOT_DOWNLOAD_ORIGINAL_UNMODIFIED_FILES",
    "ID_AUTOPATCHER_FINISHED_INTERNAL", "ID_AUTOPATCHER_FINISHED", "ID_AUTOPATCHER_RESTART_APPLICATION",
    "ID_NAT_PUNCHTHROUGH_REQUEST", "ID_NAT_CONNECT_AT_TIME", "ID_NAT_GET_MOST_RECENT_PORT",
    "ID_NAT_CLIENT_READY", "ID_NAT_TARGET_NOT_CONNECTED", "ID_NAT_TARGET_UNRESPONSIVE",
    "ID_NAT_CONNECTION_TO_TARGET_LOST", "ID_NAT_ALREADY_IN_PROGRESS", "ID_NAT_PUNCHTHROUGH_FAILED",
    "ID_NAT_PUNCHTHROUGH_SUCCEEDED", "ID_READY_EVENT_SET", "ID_READY_EVENT_UNSET", "ID_READY_EVENT_ALL_SET",
    "ID_READY_EVENT_QUERY", "ID_LOBBY_GENERAL", "ID_RPC_REMOTE_ERROR", "ID_RPC_PLUGIN",
    "ID_FILE_LIST_REFERENCE_PUSH", "ID_READY_EVENT_FORCE_ALL_SET", "ID_ROOMS_EXECUTE_FUNC",
    "ID_ROOMS_LOGON_STATUS", "ID_ROOMS_HANDLE_CHANGE", "ID_LOBBY2_SEND_MESSAGE", "ID_LOBBY2_SERVER_ERROR",
    "ID_FCM2_NEW_HOST", "ID_FCM2_REQUEST_FCMGUID", "ID_FCM2_RESPOND_CONNECTION_COUNT", "ID_FCM2_INFORM_FCMGUID",
    "ID_FCM2_UPDATE_MIN_TOTAL_CONNECTION_COUNT", "ID_FCM2_VERIFIED_JOIN_START", "ID_FCM2_VERIFIED_JOIN_CAPABLE",
    "ID_FCM2_VERIFIED_JOIN_FAILED", "ID_FCM2_VERIFIED_JOIN_ACCEPTED", "ID_FCM2_VERIFIED_JOIN_REJECTED",
    "ID_UDP_PROXY_GENERAL", "ID_SQLite3_EXEC", "ID_SQLite3_UNKNOWN_DB", "ID_SQLLITE_LOGGER",
    "ID_NAT_TYPE_DETECTION_REQUEST", "ID_NAT_TYPE_DETECTION_RESULT", "ID_ROUTER_2_INTERNAL",
    "ID_ROUTER_2_FORWARDING_NO_PATH", "ID_ROUTER_2_FORWARDING_ESTABLISHED", "ID_ROUTER_2_REROUTED",
    "ID_TEAM_BALANCER_INTERNAL", "ID_TEAM_BALANCER_REQUESTED_TEAM_FULL", "ID_TEAM_BALANCER_REQUESTED_TEAM_LOCKED",
    "ID_TEAM_BALANCER_TEAM_REQUESTED_CANCELLED", "ID_TEAM_BALANCER_TEAM_ASSIGNED", "ID_LIGHTSPEED_INTEGRATION",
    "ID_XBOX_LOBBY", "ID_TWO_WAY_AUTHENTICATION_INCOMING_CHALLENGE_SUCCESS",
    "ID_TWO_WAY_AUTHENTICATION_OUTGOING_CHALLENGE_SUCCESS", "ID_TWO_WAY_AUTHENTICATION_INCOMING_CHALLENGE_FAILURE",
    "ID_TWO_WAY_AUTHENTICATION_OUTGOING_CHALLENGE_FAILURE", "ID_TWO_WAY_AUTHENTICATION_OUTGOING_CHALLENGE_TIMEOUT",
    "ID_TWO_WAY_AUTHENTICATION_NEGOTIATION", "ID_CLOUD_POST_REQUEST", "ID_CLOUD_RELEASE_REQUEST",
    "ID_CLOUD_GET_REQUEST", "ID_CLOUD_GET_RESPONSE", "ID_CLOUD_UNSUBSCRIBE_REQUEST",
    "ID_CLOUD_SERVER_TO_SERVER_COMMAND", "ID_CLOUD_SUBSCRIPTION_NOTIFICATION", "ID_LIB_VOICE", "ID_RELAY_PLUGIN",
    "ID_NAT_REQUEST_BOUND_ADDRESSES", "ID_NAT_RESPOND_BOUND_ADDRESSES", "ID_FCM2_UPDATE_USER_CONTEXT",
    "ID_RESERVED_3", "ID_RESERVED_4", "ID_RESERVED_5", "ID_RESERVED_6", "ID_RESERVED_7", "ID_RESERVED_8",
    "ID_RESERVED_9"};

// The table length comes from the array type, so a table can grow without a change here. With the
// 6 connect names, index 5 gives the last one, while 6 or -1 gives "?" instead of a read outside
// the array.
template <size_t N>
const char* NameFromTable(const char* const (&table)[N], int index)
{
  return (index >= 0 && size_t(index) < N) ? table[index] : "?";
}

// Shuts a started peer down (its notifications get up to a second) and destroys it, on a thread of its
// own: the caller (often the main thread) never waits for the goodbye.
void ShutDownAndDestroy(MpNetPeer* peer) { MpNetPeer::DestroyAfterGoodbye(peer, kShutdownBlockMs); }

// The true asks for the other side to be told, unlike the silent close in MpBaseConnectPeer. The
// result is true whatever the target, so it means the close was requested, not that a connection
// existed.
bool CloseTo(MpNetPeer* peer, const MpNetGuid& target)
{
  peer->CloseConnection(target, true);
  return true;
}
}  // namespace

// ---- Module -------------------------------------------------------------------------------------

bool MpBaseInit(bool verbose)
{
  // Stored before the initialised flag, so a thread that sees the module initialised also sees
  // this choice.
  g_verbose = verbose;
  g_initialised = true;
  return true;
}

bool MpBaseIsInitialised() { return g_initialised; }

// Only the flag changes; peers still open stay with their records and have to be destroyed through
// them.
void MpBaseExit() { g_initialised = false; }

// ---- Peer records -------------------------------------------------------------------------------

bool MpBasePeer::IsOk() const
{
  // The record's invariant: a peer goes with a setup value of exactly 1, no peer goes with 0. An
  // empty record therefore passes, which is why callers that need a live peer test the pointer as
  // well.
  if (peer && setupValue != 1)
  {
    DebugError(ENG_FN, "Peer is not setup correctly.");
    return false;
  }
  if (!peer && setupValue != 0)
  {
    DebugError(ENG_FN, "Peer setup value should not be set.");
    return false;
  }
  return true;
}

// Null covers both an empty record and an inconsistent one. The pointer is only lent; the record
// still holds the peer.
MpNetPeer* MpBasePeer::GetRakPeer() const { return IsOk() ? peer : nullptr; }

// Forgets the peer without shutting it down, so another record must already hold it or it can no
// longer be destroyed. An inconsistent record is left as it was.
void MpBasePeer::Clear()
{
  if (IsOk())
  {
    peer = nullptr;
    setupValue = 0;
  }
}

bool MpBaseSetupPeer(MpBasePeer* peer, uint16_t port, int maxConnections)
{
  if (!peer)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // Either field alone marks the record as taken, so a half-filled one is refused too and no held
  // peer is overwritten.
  if (peer->peer || peer->setupValue)
  {
    DebugErrorCode(ENG_FN, ALEX);
    return false;
  }
  if (maxConnections <= 0)
  {
    DebugError(ENG_FN, "Need at least 1 incoming connection.");
    return false;
  }
  MpNetPeer* rak = MpNetPeer::Create();
  if (!rak)
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  // Both fields are set before the start because MpBaseSafelyDestroyPeer, which cleans up after a
  // failed start, refuses a record whose pointer and setup value disagree. After that failure the
  // record is empty and can be set up again.
  peer->peer = rak;
  peer->setupValue = 1;
  if (!MpBaseStartupRakNetPeer(rak, port, unsigned(maxConnections)))
  {
    DebugError(ENG_FN, "Could not start peer.");
    MpBaseSafelyDestroyPeer(peer);
    return false;
  }
  return true;
}

// Starts a peer the caller already owns. On failure nothing is destroyed here; that stays with the
// caller, as MpBaseSetupPeer does it.
bool MpBaseStartupRakNetPeer(MpNetPeer* rakPeer, uint16_t port, unsigned maxConnections)
{
  if (!rakPeer)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (g_verbose)
    DebugInfoFn(ENG_FN, "Starting IPV4 [p:%u np:%d] ...", unsigned(port), int(maxConnections));
  MpNetStartupResult result = rakPeer->Startup(maxConnections, port);
  if (result != MP_NET_STARTED)
  {
    DebugError(ENG_FN, "Could not start peer [%s].", MpBaseGetStartupResultName(result));
    return false;
  }
  // Zero leaves the incoming limit as the start made it. MpBaseSetupPeer cannot get here with
  // zero, since it refuses counts below 1.
  if (maxConnections != 0)
    rakPeer->SetMaximumIncomingConnections(maxConnections);
  if (g_verbose)
  {
    char guid[32], bound[40], own[40];
    MpNetGuidToText(rakPeer->GetMyGUID(), guid, sizeof(guid));
    MpNetAddressToText(rakPeer->GetBoundAddress(), true, bound, sizeof(bound));
    MpNetAddressToText(rakPeer->GetSystemAddressFromGuid(rakPeer->GetMyGUID()), true, own, sizeof(own));
    DebugInfoFn(ENG_FN, "    GUID: [%s]", guid);
    DebugInfoFn(ENG_FN, "    SA:   [%s] [%s]", bound, own);
  }
  return true;
}

bool MpBaseSetupHost(MpBaseHost* host, uint16_t port, unsigned maxConnections)
{
  if (!host || maxConnections == 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // A host is tested by its pointer alone; there is no setup value to agree with, unlike a peer
  // record.
  if (host->peer)
  {
    DebugErrorCode(ENG_FN, ALEX);
    return false;
  }
  MpBaseAddress scratch;
  // The filled record is not used for the start; the call's effect is its port notes. Port 80 is
  // noted as invalid and port 0 as zero, yet neither stops the host from starting.
  MpBaseFillServerAddress(&scratch, port, 0);
  MpNetPeer* rak = MpNetPeer::Create();
  if (!rak)
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  // Stored before the start so that the failure path below finds the peer to destroy.
  host->peer = rak;
  MpNetStartupResult result = rak->Startup(maxConnections, port);
  if (result != MP_NET_STARTED)
  {
    DebugError(ENG_FN, "Could not start server [%d].", int(result));
    MpBaseSafelyDestroyHost(host, 0);
    return false;
  }
  rak->SetMaximumIncomingConnections(maxConnections);
  return true;
}

// Stricter than IsOk: the record must hold a peer and that peer must have an identity of its own.
// Connecting, sending and disconnecting all pass through this test. A null or empty record gives
// false without a log line, so the callers write their own.
bool MpBaseIsPeerOk(const MpBasePeer* peer)
{
  if (!peer || !peer->peer || !peer->IsOk())
    return false;
  MpNetGuid own = peer->peer->GetMyGUID();
  if (!MpBaseIsGuidOk(&own))
  {
    DebugNoteFn(2, ENG_FN, "Peer is not setup.");
    return false;
  }
  return true;
}

bool MpBaseIsHostOk(const MpBaseHost* host) { return host && host->peer; }

// Only forgets the peer, through Clear. To end the peer itself, MpBaseSafelyDestroyPeer has to be
// called instead, while the record still holds it.
bool MpBaseResetPeer(MpBasePeer* peer, char)
{
  if (!peer)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  peer->Clear();
  return true;
}

bool MpBaseResetHost(MpBaseHost* host)
{
  if (!host)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  host->peer = nullptr;
  return true;
}

// Moves ownership. If the copy is refused, the source is not cleared and remains the holder; after
// success only the destination may destroy the peer.
bool MpBaseTransferPeer(MpBasePeer* destination, MpBasePeer* source)
{
  if (!MpBaseCopyPeer_Unsafe(destination, source))
    return false;
  source->Clear();
  return true;
}

// Leaves two records holding the same peer, so exactly one of them may destroy it and the other
// must then be reset. A peer the destination held before is forgotten, not shut down. The two
// records must be different ones, since the destination is cleared before the source's pointer is
// read.
bool MpBaseCopyPeer_Unsafe(MpBasePeer* destination, const MpBasePeer* source)
{
  if (!destination || !source)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (!source->IsOk())
  {
    DebugError(ENG_FN, "Source is not ok.");
    return false;
  }
  destination->Clear();
  destination->peer = source->peer;
  // An empty source is a valid one and makes the destination empty, still with a true result.
  destination->setupValue = source->peer ? 1 : 0;
  return true;
}

// The record is empty on return while the goodbye may still be running, so the peer pointer must
// not be used again, neither here nor through a copy of the record. An inconsistent record is
// refused and keeps its pointer.
bool MpBaseSafelyDestroyPeer(MpBasePeer* peer)
{
  if (!peer || !peer->peer || !peer->IsOk())
  {
    DebugError(ENG_FN, "No host");
    return false;
  }
  ShutDownAndDestroy(peer->peer);
  peer->peer = nullptr;
  peer->setupValue = 0;
  return true;
}

bool MpBaseSafelyDestroyHost(MpBaseHost* host, int)
{
  if (!host || !host->peer)
  {
    DebugError(ENG_FN, "No host");
    return false;
  }
  ShutDownAndDestroy(host->peer);
  host->peer = nullptr;
  return true;
}

// True means that an attempt has started, not that the connection stands.
bool MpBaseConnectPeer(MpBasePeer* peer, const MpBaseAddress* address)
{
  if (!peer || !address)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (!MpBaseIsPeerOk(peer))
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  MpNetConnectResult result = peer->peer->Connect(address->ip, address->port);
  if (result == MP_NET_ALREADY_CONNECTED_TO_ENDPOINT)
  {
    // A connect to a system this peer still holds a connection with is a reconnect: its owner has found
    // the connection dead (the other side closed or lost its end alone, and nothing came back to say so).
    // The stale end goes silently (the other side no longer has it) and a new connection starts.
    MpNetSystemAddress to;
    // The held connection is found by system address, so the text form must be converted first. If
    // that fails, the first result stands and is logged as an error below.
    if (MpNetAddressFromText(address->ip, address->port, &to))
    {
      const MpNetGuid stale = peer->peer->GetGuidFromSystemAddress(to);
      DebugInfoFn(ENG_FN, "Connect to %s:%u: the connection held with it is closed for a new one.", address->ip,
                  unsigned(address->port));
      peer->peer->CloseConnection(stale, false);
      // One retry only. If the endpoint still counts as connected, the call gives up instead of
      // looping.
      result = peer->peer->Connect(address->ip, address->port);
    }
  }
  if (result == MP_NET_CONNECTION_ATTEMPT_STARTED)
  {
    if (g_verbose)
      DebugInfoFn(ENG_FN, "Connection started to %s:%u.", address->ip, unsigned(address->port));
    return true;
  }
  // After the retry this answer is unexpected and is logged as an error; other refusals are only
  // notes.
  if (result == MP_NET_ALREADY_CONNECTED_TO_ENDPOINT)
    DebugError(ENG_FN, "Connect to [%s:%d] returned result: %s.", address->ip, int(address->port),
               MpBaseGetConnectResultName(result));
  else
    DebugNoteFn(2, ENG_FN, "Connect to [%s:%d] returned result: %s.", address->ip, int(address->port),
                MpBaseGetConnectResultName(result));
  return false;
}

// Takes a raw identity and does not check it, whereas the two forms below refuse an unassigned
// one.
bool MpBaseDisconnectPeer(MpBasePeer* peer, const MpNetGuid* target)
{
  if (!peer || !target)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (!MpBaseIsPeerOk(peer))
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  return CloseTo(peer->peer, *target);
}

namespace
{
// The identity forms of a disconnect: the checks, the information line and the close.
bool DisconnectByID(const char* fn, MpNetPeer* peer, const char* noPeer, const MpBasePeerID* id, char verbose,
                    const char* from)
{
  // The callers pass null for any record that failed its own check, so this one test covers a
  // missing, empty or unready record. They also pass their function name, which keeps the log line
  // under the public function.
  if (!peer)
  {
    DebugError(fn, "%s", noPeer);
    return false;
  }
  if (!MpBaseIsPeerIDOk(id))
  {
    DebugError(fn, "Peer id is not ok");
    return false;
  }
  if (verbose)
  {
    char text[32];
    MpNetGuidToText(id->guid, text, sizeof(text));
    DebugInfoFn(fn, "MpBase> Disconnecting peer from %s [%s]", from, text);
  }
  return CloseTo(peer, id->guid);
}
}  // namespace

bool MpBaseDisconnectPeerFromPeer(MpBasePeer* peer, const MpBasePeerID* id, char verbose)
{
  return DisconnectByID(ENG_FN, MpBaseIsPeerOk(peer) ? peer->peer : nullptr, "No peer", id, verbose, "peer");
}

bool MpBaseDisconnectPeerFromHost(MpBaseHost* host, const MpBasePeerID* id, char verbose)
{
  return DisconnectByID(ENG_FN, MpBaseIsHostOk(host) ? host->peer : nullptr, "No host", id, verbose, "host");
}

// "(error)" means the record is not usable, while "?" from the name table means a state number
// outside the table.
const char* MpBaseGetPeerConnectionStateText(const MpBasePeer* peer)
{
  if (!MpBaseIsPeerOk(peer))
    return "(error)";
  return MpBaseGetConnectionStateName(peer->peer->GetConnectionState(peer->peer->GetMyGUID()));
}

// ---- Sending ------------------------------------------------------------------------------------

bool MpBaseSendMessageFromPeerToPeer(MpBasePeer* from, const MpBasePeerID* to, uint8_t* data, uint32_t length,
                                     char reliable, char verbose)
{
  if (!MpBaseIsPeerOk(from))
  {
    DebugError(ENG_FN, "No from peer.");
    return false;
  }
  if (!MpBaseIsPeerIDOk(to))
  {
    DebugError(ENG_FN, "No to peer.");
    return false;
  }
  if (!data || length == 0)
  {
    DebugError(ENG_FN, "No data.");
    return false;
  }
  // The first byte is the application's message number. It is checked before the shift, because an
  // out-of-range number could land among the library's own identifiers or wrap around in the 8-bit
  // byte.
  const uint8_t number = data[0];
  if (number < MP_BASE_MIN_MSG_NUM || number > MP_BASE_MAX_MSG_NUM)
  {
    DebugError(ENG_FN, "Bad msg num %d.", int(number));
    return false;
  }
  // The shift is written into the caller's own buffer, so that buffer must be writable and no
  // other thread may read or send it during the call.
  data[0] = uint8_t(number + MP_BASE_MSG_OFFSET);
  bool sent = from->peer->Send(data, length, reliable != 0, to->guid);
  // Given back before the result is examined, so success and failure both leave the caller's bytes
  // unchanged and the same buffer can go to the next target.
  data[0] = number;
  if (!sent)
  {
    // A system that has gone (it left, or its connection dropped an instant ago and the news is still
    // on its way to the owner) is a normal end of a session, not a fault: the caller, which knows whom
    // it meant to reach, says what that means for it.
    if (from->peer->GetConnectionState(to->guid) != MP_NET_IS_CONNECTED)
    {
      char text[32];
      MpNetGuidToText(to->guid, text, sizeof(text));
      DebugInfoFn(ENG_FN, "MpBase> Could not send message: <%s> is not connected.", text);
    }
    else
      DebugError(ENG_FN, "Could not send message.");
    return false;
  }
  if (verbose)
  {
    char text[32];
    MpNetGuidToText(to->guid, text, sizeof(text));
    DebugInfoFn(ENG_FN, "MpBase> Sent message to <%s>.", text);
  }
  return true;
}

unsigned MpBaseSendMessageFromPeerToMany(MpBasePeer* from, const uint64_t* identities, size_t count, uint8_t* data,
                                         uint32_t length, char reliable)
{
  // One message with many targets becomes a batch of one, which shares the checks and the
  // temporary shift of the first byte. The return value is the batch's count as it comes.
  MpNetOutgoing message{data, length, identities, count};
  return unsigned(MpBaseSendMessagesFromPeerToMany(from, &message, 1, reliable));
}

// A bad message is logged and skipped without stopping the rest: of three messages with the second
// empty, the first and third go out as one batch. The return value is what SendBatch reports, so a
// caller cannot tell from it which message was dropped.
size_t MpBaseSendMessagesFromPeerToMany(MpBasePeer* from, MpNetOutgoing* messages, size_t count, char reliable)
{
  if (!MpBaseIsPeerOk(from))
  {
    DebugError(ENG_FN, "No from peer.");
    return 0;
  }
  // The numbers are checked and offset for the send, and given back after it.
  std::vector<MpNetOutgoing> good;
  good.reserve(count);
  for (size_t i = 0; i < count; ++i)
  {
    MpNetOutgoing& m = messages[i];
    if (!m.data || m.length == 0)
    {
      DebugError(ENG_FN, "No data.");
      continue;
    }
    if (m.data[0] < MP_BASE_MIN_MSG_NUM || m.data[0] > MP_BASE_MAX_MSG_NUM)
    {
      DebugError(ENG_FN, "Bad msg num %d.", int(m.data[0]));
      continue;
    }
    // Messages in one batch must not share a data buffer: the second would be checked with a
    // number that is already shifted.
    m.data[0] = uint8_t(m.data[0] + MP_BASE_MSG_OFFSET);
    // The entry is copied but its data pointer is not followed, so both copies refer to the same
    // bytes. That is how the batch sees the shifted number and how the loop below can undo it, for
    // accepted messages only.
    good.push_back(m);
  }
  // With nothing accepted the library is not called at all.
  const size_t sent = good.empty() ? 0 : from->peer->SendBatch(good.data(), good.size(), reliable != 0);
  for (MpNetOutgoing& m : good)
    m.data[0] = uint8_t(m.data[0] - MP_BASE_MSG_OFFSET);
  return sent;
}

// The receiving half of the shift made when sending. A byte below the user range belongs to the
// library's own messages and gives -1, so callers must test for that before using the number.
int MpBaseGetMessageNumber(uint8_t firstByte)
{
  return firstByte >= MP_ID_USER_PACKET_ENUM ? int(firstByte) - MP_BASE_MSG_OFFSET : -1;
}

// ---- Identities ---------------------------------------------------------------------------------

bool MpBaseSetPeerIDFromGuid(MpBasePeerID* id, const MpNetGuid& guid)
{
  // The identity is stored unchecked; an unassigned one is accepted here and caught later by
  // MpBaseIsPeerIDOk.
  if (!id)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  id->guid = guid;
  return true;
}

// On failure a given id is set to unassigned, so an old identity in it cannot be mistaken for this
// peer's. Success shows only that the peer was asked: its identity may still fail
// MpBaseIsPeerIDOk.
bool MpBaseSetPeerIDFromPeer(MpBasePeerID* id, const MpBasePeer* peer)
{
  if (!id || !peer)
  {
    DebugErrorCode(ENG_FN, BAPA);
    if (id)
      MpBaseSetPeerIDUnassigned(id);
    return false;
  }
  if (!peer->peer || !peer->IsOk())
  {
    DebugErrorCode(ENG_FN, NSTP);
    MpBaseSetPeerIDUnassigned(id);
    return false;
  }
  id->guid = peer->peer->GetMyGUID();
  return true;
}

bool MpBaseCopyPeerIDs(MpBasePeerID* destination, const MpBasePeerID* source)
{
  if (!destination || !source)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  *destination = *source;
  return true;
}

bool MpBaseSetPeerIDUnassigned(MpBasePeerID* id)
{
  if (!id)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  id->guid = MP_NET_UNASSIGNED_GUID;
  return true;
}

bool MpBaseResetPeerID(MpBasePeerID* id, char) { return MpBaseSetPeerIDUnassigned(id); }

bool MpBaseIsGuidOk(const MpNetGuid* guid)
{
  if (!guid)
  {
    DebugErrorCode(ENG_FN, DNEX);
    return false;
  }
  // Both ends of the 64-bit range, 0 and all bits set, count as no identity.
  return guid->g != 0 && guid->g != ~uint64_t(0);
}

bool MpBaseIsPeerIDOk(const MpBasePeerID* id)
{
  if (!id)
  {
    DebugErrorCode(ENG_FN, DNEX);
    return false;
  }
  return MpBaseIsGuidOk(&id->guid);
}

// Compares the numbers only, so two unassigned identities count as the same. Check them with
// MpBaseIsPeerIDOk first where that matters.
bool MpBaseArePeerIDsTheSame(const MpBasePeerID* a, const MpBasePeerID* b)
{
  if (!a || !b)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  return a->guid.g == b->guid.g;
}

// ---- Addresses ----------------------------------------------------------------------------------

bool MpBaseSetAddressIP(MpBaseAddress* address, const char* ip)
{
  // Empty text is refused here; an address without an IP is made with MpBaseFillServerAddress.
  if (!address || !ip || !ip[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  EngSafeStrcpy(address->ip, ip, MP_BASE_IP_KEPT + 1);
  return true;
}

bool MpBaseSetAddressPort(MpBaseAddress* address, uint16_t port, char allowZero)
{
  if (!address)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // The range check only writes notes, and the port is stored in every case. 1023 is noted, 1024
  // passes in silence, and 0 is noted unless the caller allows it.
  if (port >= 1 && port <= 1023)
    DebugNoteFn(1, ENG_FN, "Warning: Invalid port %d.", int(port));
  else if (port == 0 && !allowZero)
    DebugNoteFn(2, ENG_FN, "Warning: Port number is zero.");
  address->port = port;
  return true;
}

bool MpBaseFillClientAddress(MpBaseAddress* address, const char* ip, uint16_t port, char)
{
  // The IP goes first, and its failure leaves the port untouched. The port step cannot fail once
  // the address is known to be non-null.
  return MpBaseSetAddressIP(address, ip) && MpBaseSetAddressPort(address, port, 0);
}

bool MpBaseFillServerAddress(MpBaseAddress* address, uint16_t port, char allowZero)
{
  if (!address)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // Clears whatever IP a reused record still held, so only the port describes the new address.
  address->ip[0] = 0;
  return MpBaseSetAddressPort(address, port, allowZero);
}

bool MpBaseFillAddressFromSystemAddress(MpBaseAddress* address, const MpNetSystemAddress& systemAddress)
{
  if (!address)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  MpNetAddressToText(systemAddress, false, address->ip, sizeof(address->ip));
  address->port = systemAddress.port;
  return true;
}

bool MpBaseFillAddressFromPeersAddress(MpBaseAddress* address, const MpBasePeer* peer)
{
  if (!MpBaseIsPeerOk(peer))
  {
    DebugError(ENG_FN, "Peer is not ok.");
    return false;
  }
  // This is the local address the peer is bound to, not the address of a system it talks to.
  return MpBaseFillAddressFromSystemAddress(address, peer->peer->GetBoundAddress());
}

bool MpBaseFillAddressFromPeerAndOtherPeerID(MpBaseAddress* address, const MpBasePeer* peer, const MpBasePeerID* id)
{
  if (!MpBaseIsPeerOk(peer))
  {
    DebugError(ENG_FN, "Peer is not ok.");
    return false;
  }
  if (!id)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // The address this peer has for the other system is written as it comes. True therefore does not
  // prove that the identity is known to the peer.
  return MpBaseFillAddressFromSystemAddress(address, peer->peer->GetSystemAddressFromGuid(id->guid));
}

bool MpBaseGetIPFromAddress(const MpBaseAddress* address, char* buffer, int size)
{
  if (!address || !buffer || size <= 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // The search for the terminator stops at the end of the array, so text that fills it completely
  // is not read past. The error line below limits its print to the same length.
  size_t length = strnlen(address->ip, sizeof(address->ip));
  if (length + 1 > size_t(size))
  {
    DebugError(ENG_FN, "IP too long [%.*s].", int(length), address->ip);
    buffer[0] = 0;
    return false;
  }
  memcpy(buffer, address->ip, length);
  buffer[length] = 0;
  return true;
}

// Zero is both the answer for a null address and a port that may really be stored, so it does not
// by itself show an error.
uint16_t MpBaseGetPortFromAddress(const MpBaseAddress* address)
{
  if (!address)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  return address->port;
}

bool MpBaseResetAddress(MpBaseAddress* address)
{
  if (!address)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  address->ip[0] = 0;
  address->port = 0;
  return true;
}

bool MpBaseIsSystemAddressOk(const MpNetSystemAddress& systemAddress)
{
  // Both tests are needed: an address can differ from the unassigned one and still have port 0.
  return !(systemAddress == MP_NET_UNASSIGNED_SYSTEM_ADDRESS) && systemAddress.port != 0;
}

// ---- Names --------------------------------------------------------------------------------------

const char* MpBaseGetStartupResultName(int result) { return NameFromTable(kStartupNames, result); }

const char* MpBaseGetConnectResultName(int result) { return NameFromTable(kConnectNames, result); }

const char* MpBaseGetConnectionStateName(int state) { return NameFromTable(kStateNames, state); }

const char* MpBaseGetMessageIDName(uint8_t id)
{
  // The lookup has no range check of its own. It relies on the user range starting no later than
  // the table's end, whose 134 entries stop at index 133, so the table and MP_ID_USER_PACKET_ENUM
  // must change together.
  return id >= MP_ID_USER_PACKET_ENUM ? "(user message)" : kMessageIDNames[id];
}
