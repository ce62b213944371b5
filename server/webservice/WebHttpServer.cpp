// WebHttpServer.cpp - libmicrohttpd behind the web service: bounded connections, heads and time, a
// worker pool for the answers, and the refusals' log.
//
//   1. Addresses
//   2. The server's state: connections, refusals, workers
//   3. libmicrohttpd's callbacks (accept, connection, request line, request, completion, its own lines)
//   4. The sweep: the request deadline, the delayed answers and the minute's summary
//   5. Start and stop
//
// Why the sweep: libmicrohttpd's time-out is an idle time-out, renewed by every byte, so a client that
// sends one byte every few seconds would keep its connection for ever. The sweep thread looks at every
// connection four times a second and shuts down the socket of one whose request has not arrived whole
// in time; libmicrohttpd then reads the end of the stream and closes the connection on its own thread.
// The socket is shut down under the lock that the close notification takes, before libmicrohttpd
// closes the descriptor, so a descriptor number already reused is never touched.
#include "WebHttpServer.h"

#include "EngProcessors.h"
#include "WebSender.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <strings.h>
#include <functional>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_set>
#include <vector>

namespace
{
using HttpClock = std::chrono::steady_clock;

// ---- 1. Addresses --------------------------------------------------------------------------------

// The numeric text of a peer; an IPv4-mapped IPv6 address as IPv4.
std::string PeerText(const sockaddr* address)
{
  char text[INET6_ADDRSTRLEN] = "";
  if (!address)
    return "";
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
  {
    const in6_addr& six = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&six))
      inet_ntop(AF_INET, six.s6_addr + 12, text, sizeof text);
    else
      inet_ntop(AF_INET6, &six, text, sizeof text);
  }
  return text;
}

// A numeric address in its one canonical spelling; empty for a text that is none.
std::string CanonicalAddress(const std::string& numeric)
{
  sockaddr_storage storage{};
  if (inet_pton(AF_INET, numeric.c_str(), &reinterpret_cast<sockaddr_in*>(&storage)->sin_addr) == 1)
    storage.ss_family = AF_INET;
  else if (inet_pton(AF_INET6, numeric.c_str(), &reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr) == 1)
    storage.ss_family = AF_INET6;
  else
    return "";
  return PeerText(reinterpret_cast<const sockaddr*>(&storage));
}

}  // namespace

// ---- 2. The server's state ---------------------------------------------------------------------

namespace
{
double DrawPatience()
{
  thread_local std::minstd_rand draws{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.75, 1.0)(draws);
}
}  // namespace

// The state's types are named (not in an anonymous namespace) because WebHttpServer::Impl holds them, and
// always spelt whole: the library is compiled in unity batches, and a using-directive would reach the
// files after this one.
namespace webhttp
{
enum Refusal
{
  kPerAddress,
  kInAll,
  kDeadline,
  kHead,
  kBody,
  kBusy,
  kGaveWay,
  kSlowReader,
  kRate,
  kRefusalCount
};

// How long a stop lets the workers finish the requests in their hands before it answers them itself: with
// the second the library needs to close, well inside the 10 s after which both supervisors (the unit's
// TimeoutStopSec, zorvik-server) kill the service.
constexpr auto kStopWorkersBound = std::chrono::seconds(5);
constexpr auto kStopFlushBound = std::chrono::seconds(1);
// The password queue's length per costly worker when the options leave it: a hash takes a few tens of
// milliseconds on a server's processor, so the last in a full queue still has its answer within seconds,
// far inside the game's 15 s.
constexpr int kPasswordQueuePerWorker = 64;

// How many refusals of one kind a minute are logged one by one before the minute's summary counts them.
constexpr int kRefusalsLoggedAtOnce = 3;
constexpr int kLibraryLinesPerMinute = 5;
// The slowest an answer may be read: a player on the poorest line still reads the largest answer (an
// avatar of 1 MiB) in about two minutes; a client that reads slower holds a connection for nothing.
constexpr size_t kAnswerFloorBytesPerSecond = 8 * 1024;
// A newcomer refused at the cap in all is held this long before its connection is closed, in a waiting
// room of an eighth of the cap (kWaitingRoomLeast at least): a sender that reconnects as soon as it is
// refused (slow heads reopened when cut) was refused thousands of times a second, each an accept and a
// close in the event loops and a connect in the listen queue ahead of the players'. Past the room a
// newcomer is refused at once, as before.
constexpr auto kWaitingHold = std::chrono::seconds(1);
constexpr int kWaitingRoomShare = 8;
constexpr int kWaitingRoomLeast = 64;

// A connection as the server tracks it (libmicrohttpd's socket context).
struct Tracked
{
  int fd = -1;
  std::string shown;  // the peer's address
  std::string key;    // what it counts against (WebHttpServer::AddressKey)
  HttpClock::time_point since;  // its opening, or the end of its previous answer
  // The share of a shortened request deadline (the service over half full) it is given, drawn from 0.75
  // to 1 at each since: slow heads opened together (an attack's first burst) are then cut at different
  // moments, and so come back spread out instead of in one wave that fills the listen queue ahead of
  // honest connections.
  double patience = 1.0;
  std::string network;  // the wider network it counts in (WebSenderNetwork)
  // The counts of its address and its network (the server's perAddress and perNetwork entries, which
  // stay while a connection of theirs is open and not cut): the give-way search reads them for every
  // connection. Null once it is cut.
  int* addressHeld = nullptr;
  int* networkHeld = nullptr;
  bool whole = false;       // its current request has arrived whole (in the workers' hands or answered)
  bool waiting = false;     // refused at the cap in all, held in the waiting room: counted in no cap
  bool cut = false;         // shut down by the sweep, or to make way for a newcomer
  // Its answer is being written: since when, and how long it is.
  bool answering = false;
  HttpClock::time_point answerSince;
  size_t answerBytes = 0;
};

// One request on its way (libmicrohttpd's request context, made when the request line arrives).
struct Exchange
{
  enum Stage
  {
    kFresh,      // the request line is in
    kReceiving,  // the head is in; the body comes
    kWorking,    // in the workers' hands; the connection is suspended
    kAnswered,   // the reply is ready to be queued
    kRefused,    // answered from its head alone (431, 405, 413); what else comes is dropped
  } stage = kFresh;
  MHD_Connection* connection = nullptr;
  Tracked* tracked = nullptr;
  bool close = false;  // the answer ends the connection (a stop, a refusal)
  // The password queue's lanes of a costly request: its sender ("a:" and its key) and the account it
  // names ("n:" and the name without case; empty when none).
  std::string senderLane, accountLane;
  std::string target;  // as sent, query included
  size_t bodyBytes = 0;  // the largest body its page takes
  WebRequest request;
  WebReply reply;
};
}  // namespace webhttp


struct WebHttpServer::Impl
{
  WebHttpOptions options;
  Handler handler;
  Log log;
  MHD_Daemon* daemon = nullptr;
  int listenFd = -1;
  int port = 0;
  std::string proxy;  // the trusted proxy's canonical address

  std::mutex lock;  // the connections, their counts and the refusals
  std::unordered_set<webhttp::Tracked*> connections;
  std::map<std::string, int> perAddress, perNetwork;
  // How many addresses (networks) hold each count of connections: the most any holds is the last key,
  // so a newcomer that no other sender outweighs is refused at the cap without a look at every
  // connection (a sender refused at the cap comes back at once, as often as it is refused).
  std::map<int, int> addressesHolding, networksHolding;
  static void Holds(std::map<int, int>& holding, int from, int to)
  {
    if (from > 0 && --holding[from] == 0)
      holding.erase(from);
    if (to > 0)
      holding[to]++;
  }
  static int MostHeld(const std::map<int, int>& holding) { return holding.empty() ? 0 : holding.rbegin()->first; }
  int total = 0;
  int cutOpen = 0;  // connections cut whose close the library has not reported yet
  int waitingRoom = 0, waitingRoomCap = webhttp::kWaitingRoomLeast;  // held in the waiting room (Tracked::waiting)
  // Each sender's requests: a bucket of requestsPerSecond tokens a second holding ten seconds' worth, so
  // that a burst of a game's requests passes and a flood on kept-alive connections is answered 429.
  struct Bucket
  {
    double tokens = 0;
    HttpClock::time_point filled;
  };
  std::map<std::string, Bucket> buckets;

  // Takes a token of the sender key's bucket; false when it is empty. Holds lock.
  bool TakeTokenLocked(const std::string& key, HttpClock::time_point now)
  {
    const double most = 10.0 * options.requestsPerSecond;
    auto [it, fresh] = buckets.try_emplace(key, Bucket{most, now});
    Bucket& bucket = it->second;
    bucket.tokens = std::min(most, bucket.tokens + std::chrono::duration<double>(now - bucket.filled).count() *
                                                      options.requestsPerSecond);
    bucket.filled = now;
    if (bucket.tokens < 1)
      return false;
    bucket.tokens -= 1;
    return true;
  }
  std::map<std::string, int> refused[webhttp::kRefusalCount];
  int refusedLogged[webhttp::kRefusalCount] = {};
  int libraryLines = 0, libraryLinesDropped = 0;
  HttpClock::time_point minuteStart = HttpClock::now();

  // The workers' queues, the counts in hand and stopping. Costly requests (options.costly: a sign-in's
  // password hash) have workers of their own, two fewer than the processors, and the quick ones
  // theirs, so a crowd signing in never makes a score submission wait behind their hashes. The costly
  // queue (the password queue) is bounded and fair: the next request taken is the one whose sender and account have
  // the fewest others waiting (the oldest of those), so one lone sign-in goes before a crowd's, however
  // many addresses the crowd has; when it is full a newcomer lighter than its heaviest sender takes that
  // sender's newest place, and anyone else is told to try again.
  std::mutex jobsLock;
  std::condition_variable jobsWake, jobsDone;
  std::deque<webhttp::Exchange*> quickJobs;
  std::vector<webhttp::Exchange*> costlyJobs;  // in arrival order
  std::map<std::string, int> waiting;          // costly requests queued per lane
  // Taken by a worker and not yet answered; a stop that answers them itself takes them out, and the
  // worker then leaves the exchange alone.
  std::unordered_set<webhttp::Exchange*> working;
  int inHand = 0, costlyInHand = 0, costlyWorkers = 1, passwordQueue = 64;
  bool stopping = false, workersEnd = false;
  std::vector<std::thread> workers;

  std::mutex sweepLock;
  std::condition_variable sweepWake;
  bool sweepEnd = false;
  std::thread sweeper;
  // Answers held back by their reply's delay (a sign-in to an account others are guessing at), by when
  // they are due: their connections stay suspended, and the sweep resumes them, so a delay holds no worker.
  std::multimap<HttpClock::time_point, webhttp::Exchange*> delayed;

  const char* RefusalText(webhttp::Refusal why) const
  {
    static thread_local char text[96];
    switch (why)
    {
    case webhttp::kPerAddress:
      snprintf(text, sizeof text, "over the %d connections one address may hold", options.connectionsPerAddress);
      break;
    case webhttp::kInAll:
      snprintf(text, sizeof text, "over the %d connections the service holds in all", options.connections);
      break;
    case webhttp::kDeadline:
      snprintf(text, sizeof text, "request not whole within %d s (less as the service fills)", options.requestSeconds);
      break;
    case webhttp::kHead:
      snprintf(text, sizeof text, "request head too large or malformed (%zu bytes, %d lines at most)",
               options.headBytes, options.headLines);
      break;
    case webhttp::kGaveWay:
      snprintf(text, sizeof text, "closed, its request not whole, to make way at the %d connections in all",
               options.connections);
      break;
    case webhttp::kSlowReader:
      snprintf(text, sizeof text, "answer read slower than %zu bytes a second", webhttp::kAnswerFloorBytesPerSecond);
      break;
    case webhttp::kRate:
      snprintf(text, sizeof text, "over the %d requests a second one address may send, answered 429",
               options.requestsPerSecond);
      break;
    case webhttp::kBusy:
      snprintf(text, sizeof text, "password checks past the queue of %d, answered busy", passwordQueue);
      break;
    default:
      snprintf(text, sizeof text, "request body over its page's bound (%zu bytes at most)", options.maxBodyBytes);
    }
    return text;
  }

  // Counts a refusal of the sender key; the first few of a minute are logged at once. Holds lock.
  void RefusedLocked(webhttp::Refusal why, const std::string& key)
  {
    refused[why][key]++;
    if (refusedLogged[why] < webhttp::kRefusalsLoggedAtOnce)
    {
      refusedLogged[why]++;
      log("refused " + key + ": " + RefusalText(why) +
          (refusedLogged[why] == webhttp::kRefusalsLoggedAtOnce ? " (more of these are counted once a minute)" : ""));
    }
  }
  void Refused(webhttp::Refusal why, const std::string& key)
  {
    std::lock_guard<std::mutex> guard(lock);
    RefusedLocked(why, key);
  }

  // One line of what was refused since the last, naming the senders that caused most. Holds lock.
  void SummaryLocked()
  {
    std::string line;
    for (int why = 0; why < webhttp::kRefusalCount; why++)
    {
      if (refused[why].empty())
        continue;
      std::vector<std::pair<int, std::string>> senders;
      int count = 0;
      for (const auto& [key, n] : refused[why])
      {
        senders.push_back({n, key});
        count += n;
      }
      std::sort(senders.rbegin(), senders.rend());
      line += (line.empty() ? "" : "; ") + std::to_string(count) + " " + RefusalText(webhttp::Refusal(why)) + " (";
      for (size_t i = 0; i < senders.size() && i < 3; i++)
        line += (i ? ", " : "") + senders[i].second + " " + std::to_string(senders[i].first);
      line += senders.size() > 3 ? ", " + std::to_string(senders.size() - 3) + " more senders)" : ")";
      refused[why].clear();
    }
    if (libraryLinesDropped)
      line += (line.empty() ? "" : "; ") + std::to_string(libraryLinesDropped) + " lines of libmicrohttpd not shown";
    if (!line.empty())
      log("refused in the last minute: " + line);
    std::fill(std::begin(refusedLogged), std::end(refusedLogged), 0);
    libraryLines = libraryLinesDropped = 0;
  }

  // Every value of a header of the request, in the order of its lines.
  static std::vector<std::string> HeaderValues(MHD_Connection* connection, const char* name)
  {
    struct Found
    {
      const char* name;
      std::vector<std::string> values;
    } found{name, {}};
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* context, MHD_ValueKind, const char* key, const char* value) {
          auto* f = static_cast<Found*>(context);
          if (key && value && strcasecmp(key, f->name) == 0)
            f->values.push_back(value);
          return MHD_YES;
        },
        &found);
    return found.values;
  }

  // The client's address of a request: the peer's, or what the trusted proxy says it forwards.
  std::string ClientAddress(MHD_Connection* connection, const webhttp::Tracked& tracked) const
  {
    if (proxy.empty() || tracked.shown != proxy)
      return tracked.shown;
    // Several lines of a header are one list in their order, and the proxy appends the address it saw
    // last (to the last line, or as a line of its own): what comes before it is the client's own word.
    std::vector<std::string> lines = HeaderValues(connection, "X-Forwarded-For");
    if (lines.empty())
      return tracked.shown;
    std::string list = lines.back();
    std::string last = list.substr(list.rfind(',') == std::string::npos ? 0 : list.rfind(',') + 1);
    last.erase(0, last.find_first_not_of(" \t"));
    last.erase(last.find_last_not_of(" \t") + 1);
    std::string client = CanonicalAddress(last);
    return client.empty() ? tracked.shown : client;
  }

  MHD_Result Answer(MHD_Connection* connection, int status, const std::string& body, const std::string& type,
                    bool close)
  {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response)
      return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type.c_str());
    if (close)
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_Result queued = MHD_queue_response(connection, unsigned(status), response);
    MHD_destroy_response(response);
    return queued;
  }

  // Answers an exchange in the workers' queue or hands without running it (a stop, a full queue). jobsLock held.
  static void AnswerNowLocked(webhttp::Exchange* exchange, WebReply reply, bool close)
  {
    exchange->reply = std::move(reply);
    exchange->close = close;
    exchange->stage = webhttp::Exchange::kAnswered;
    MHD_resume_connection(exchange->connection);
  }

  // How heavy the senders of a queued (or would-be queued, with one) costly request are. jobsLock held.
  int WeightLocked(const webhttp::Exchange& exchange, int with = 0) const
  {
    auto count = [&](const std::string& lane) {
      auto it = waiting.find(lane);
      return (it == waiting.end() ? 0 : it->second) + with;
    };
    return exchange.accountLane.empty() ? count(exchange.senderLane)
                                        : std::max(count(exchange.senderLane), count(exchange.accountLane));
  }
  void LanesLocked(const webhttp::Exchange& exchange, int change)
  {
    for (const std::string* lane : {&exchange.senderLane, &exchange.accountLane})
      if (!lane->empty() && (waiting[*lane] += change) <= 0)
        waiting.erase(*lane);
  }

  enum Handed
  {
    kQueued,
    kBusy,      // the password queue is full and this sender is among its heaviest: answer WebBusyReply
    kStopping,  // answer 503 and close
  };
  // Hands a whole request to the workers and suspends its connection.
  Handed Hand(webhttp::Exchange* exchange)
  {
    std::string busyKey;
    {
      std::lock_guard<std::mutex> guard(jobsLock);
      if (stopping)
        return kStopping;
      bool costly = options.costly && options.costly(exchange->request);
      if (costly)
      {
        exchange->senderLane = "a:" + WebSenderKey(exchange->request.remoteAddress);
        std::string account = WebRequestAccount(exchange->request);
        for (char& c : account)
          c = char(tolower(static_cast<unsigned char>(c)));
        exchange->accountLane = account.empty() ? "" : "n:" + account;
        if (int(costlyJobs.size()) >= passwordQueue)
        {
          // The newest request of the heaviest sender gives way to a lighter newcomer.
          auto heaviest = costlyJobs.end();
          int most = 0;
          for (auto it = costlyJobs.begin(); it != costlyJobs.end(); ++it)
            if (int weight = WeightLocked(**it); weight >= most)
            {
              most = weight;
              heaviest = it;
            }
          if (heaviest == costlyJobs.end() || most <= WeightLocked(*exchange, 1))
            return kBusy;
          webhttp::Exchange* evicted = *heaviest;
          costlyJobs.erase(heaviest);
          LanesLocked(*evicted, -1);
          inHand--;
          busyKey = evicted->tracked ? evicted->tracked->key : "";
          AnswerNowLocked(evicted, WebBusyReply(), false);
        }
        LanesLocked(*exchange, +1);
        costlyJobs.push_back(exchange);
      }
      else
        quickJobs.push_back(exchange);
      exchange->stage = webhttp::Exchange::kWorking;
      MHD_suspend_connection(exchange->connection);
      inHand++;
    }
    if (!busyKey.empty())
      Refused(webhttp::kBusy, busyKey);
    jobsWake.notify_all();  // a worker that may not take a costly job must not swallow the wake-up
    return kQueued;
  }

  // The next job a worker may take (a quick one, or for a hashing worker the lightest sender's costly
  // one); null when none. Holds jobsLock.
  webhttp::Exchange* NextJobLocked(bool hashes, bool* costly)
  {
    webhttp::Exchange* exchange = nullptr;
    *costly = false;
    if (!hashes && !quickJobs.empty())
    {
      exchange = quickJobs.front();
      quickJobs.pop_front();
    }
    else if (hashes && !costlyJobs.empty() && costlyInHand < costlyWorkers)
    {
      auto lightest = costlyJobs.begin();
      int least = WeightLocked(**lightest);
      for (auto it = costlyJobs.begin() + 1; it != costlyJobs.end() && least > 1; ++it)
        if (int weight = WeightLocked(**it); weight < least)
        {
          least = weight;
          lightest = it;
        }
      exchange = *lightest;
      costlyJobs.erase(lightest);
      LanesLocked(*exchange, -1);
      *costly = true;
      costlyInHand++;
    }
    if (exchange)
      working.insert(exchange);
    return exchange;
  }

  void Work(bool hashes)
  {
    for (;;)
    {
      webhttp::Exchange* exchange = nullptr;
      bool costly = false;
      WebRequest request;
      {
        std::unique_lock<std::mutex> guard(jobsLock);
        jobsWake.wait(guard, [&] { return workersEnd || (exchange = NextJobLocked(hashes, &costly)) != nullptr; });
        if (!exchange)
          return;
        // The worker's own copy: a stop may answer the exchange and the library free it meanwhile.
        request = std::move(exchange->request);
      }
      WebReply reply;
      try
      {
        reply = handler(request);
      }
      catch (const std::exception& e)
      {
        log(std::string("a request failed: ") + e.what());
        reply = WebReply{500, "", "text/plain"};
      }
      {
        std::lock_guard<std::mutex> guard(jobsLock);
        inHand--;
        costlyInHand -= costly;
        if (working.erase(exchange))
        {
          exchange->reply = std::move(reply);
          exchange->stage = webhttp::Exchange::kAnswered;
          if (exchange->reply.delayMilliseconds > 0)
          {
            std::lock_guard<std::mutex> sweepGuard(sweepLock);
            delayed.emplace(HttpClock::now() + std::chrono::milliseconds(exchange->reply.delayMilliseconds), exchange);
            sweepWake.notify_all();
          }
          else
            MHD_resume_connection(exchange->connection);
        }
      }
      jobsDone.notify_all();
      if (costly)
        jobsWake.notify_all();  // a costly job may wait for this worker's share
    }
  }

  // ---- 3. libmicrohttpd's callbacks --------------------------------------------------------------

  // Whether the connection OnAccept let in last on this thread goes to the waiting room: the library
  // reports its start (OnConnection) on the thread that accepted it, right after.
  static inline thread_local bool t_toWaitingRoom = false;

  static MHD_Result OnAccept(void* self, const sockaddr* address, socklen_t)
  {
    Impl& s = *static_cast<Impl*>(self);
    t_toWaitingRoom = false;
    std::string shown = PeerText(address);
    std::string key = AddressKey(shown);
    std::lock_guard<std::mutex> guard(s.lock);
    auto held = s.perAddress.find(key);
    if (shown != s.proxy && held != s.perAddress.end() && held->second >= s.options.connectionsPerAddress)
    {
      s.RefusedLocked(webhttp::kPerAddress, key);
      return MHD_NO;
    }
    if (s.total - s.cutOpen >= s.options.connections)
    {
      auto network = s.perNetwork.find(WebSenderNetwork(shown));
      const std::pair<int, int> newcomer{network == s.perNetwork.end() ? 0 : network->second,
                                         held == s.perAddress.end() ? 0 : held->second};
      webhttp::Tracked* yielding =
          MostHeld(s.networksHolding) > newcomer.first + 1 || MostHeld(s.addressesHolding) > newcomer.second + 1
              ? s.GiveWayLocked(newcomer)
              : nullptr;
      if (!yielding)
      {
        s.RefusedLocked(webhttp::kInAll, key);
        if (s.waitingRoom >= s.waitingRoomCap)
          return MHD_NO;
        t_toWaitingRoom = true;
        return MHD_YES;
      }
      s.CutLocked(yielding, webhttp::kGaveWay);
    }
    return MHD_YES;
  }

  // Shuts a connection's socket down (the library then closes it on its own thread). Its place counts
  // against its address and network no more from here: a sender that reconnects at once when cut (as slow
  // heads do) is taken the first time, not refused again and again until the library has reported the
  // close, each refusal an accept and a close in the loops and a connect queued ahead of other senders'.
  // Holds lock.
  void CutLocked(webhttp::Tracked* tracked, webhttp::Refusal why)
  {
    if (!tracked->waiting)  // a waiting one was counted when it was let in
      RefusedLocked(why, tracked->key);  // logged first: the client sees the end at once
    shutdown(tracked->fd, SHUT_RDWR);
    tracked->cut = true;
    if (tracked->waiting)
      return;
    cutOpen++;
    ReleaseLocked(tracked);
  }

  // Takes a connection out of its address's and network's counts. Holds lock.
  void ReleaseLocked(webhttp::Tracked* tracked)
  {
    Holds(addressesHolding, *tracked->addressHeld, *tracked->addressHeld - 1);
    Holds(networksHolding, *tracked->networkHeld, *tracked->networkHeld - 1);
    if (--*tracked->addressHeld <= 0)
      perAddress.erase(tracked->key);
    if (--*tracked->networkHeld <= 0)
      perNetwork.erase(tracked->network);
    tracked->addressHeld = tracked->networkHeld = nullptr;
  }

  // The connection that gives way to a newcomer when every place is taken: one whose request is not whole
  // (a head or body arriving, or a kept-alive one idle between requests), from the network holding the
  // most connections, of that the address holding most, the oldest of those. Null when every connection
  // is being answered, or when neither its network nor its address holds more than the newcomer's would
  // (newcomerHeld: what the newcomer's network and address hold): senders alike never cut each other in
  // turn. Holds lock.
  webhttp::Tracked* GiveWayLocked(std::pair<int, int> newcomerHeld)
  {
    webhttp::Tracked* chosen = nullptr;
    std::pair<int, int> most;
    for (webhttp::Tracked* tracked : connections)
    {
      if (tracked->whole || tracked->cut || tracked->waiting || tracked->fd < 0 || tracked->shown == proxy)
        continue;
      std::pair<int, int> held{*tracked->networkHeld, *tracked->addressHeld};
      if (!chosen || held > most || (held == most && tracked->since < chosen->since))
      {
        chosen = tracked;
        most = held;
      }
    }
    return chosen && (most.first > newcomerHeld.first + 1 || most.second > newcomerHeld.second + 1) ? chosen : nullptr;
  }

  // How long a request may take to arrive whole: the whole requestSeconds while the service is at most
  // half full, then less, down to a fifth at the cap, so that slow heads hold the places a newcomer
  // needs for ever shorter. Holds lock.
  HttpClock::duration HeadDeadlineLocked() const
  {
    double fill = double(total) / std::max(1, options.connections);
    double scale = fill <= 0.5 ? 1.0 : std::max(0.2, 1.0 - (fill - 0.5) * 1.6);
    return std::max<HttpClock::duration>(std::chrono::seconds(1),
                                         std::chrono::duration_cast<HttpClock::duration>(
                                             std::chrono::duration<double>(options.requestSeconds * scale)));
  }

  static void OnConnection(void* self, MHD_Connection* connection, void** context,
                           MHD_ConnectionNotificationCode code)
  {
    Impl& s = *static_cast<Impl*>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
    {
      auto* tracked = new webhttp::Tracked;
      if (const MHD_ConnectionInfo* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
        tracked->fd = fd->connect_fd;
      if (const MHD_ConnectionInfo* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        tracked->shown = PeerText(peer->client_addr);
      tracked->key = AddressKey(tracked->shown);
      tracked->network = WebSenderNetwork(tracked->shown);
      tracked->since = HttpClock::now();
      tracked->patience = DrawPatience();
      tracked->waiting = t_toWaitingRoom;
      t_toWaitingRoom = false;
      std::lock_guard<std::mutex> guard(s.lock);
      s.connections.insert(tracked);
      *context = tracked;
      if (tracked->waiting)
      {
        s.waitingRoom++;
        return;
      }
      tracked->addressHeld = &s.perAddress[tracked->key];
      tracked->networkHeld = &s.perNetwork[tracked->network];
      Holds(s.addressesHolding, *tracked->addressHeld, *tracked->addressHeld + 1);
      Holds(s.networksHolding, *tracked->networkHeld, *tracked->networkHeld + 1);
      ++*tracked->addressHeld;
      ++*tracked->networkHeld;
      s.total++;
    }
    else if (code == MHD_CONNECTION_NOTIFY_CLOSED && *context)
    {
      auto* tracked = static_cast<webhttp::Tracked*>(*context);
      std::lock_guard<std::mutex> guard(s.lock);
      s.connections.erase(tracked);
      if (tracked->waiting)
        s.waitingRoom--;
      else
      {
        if (tracked->cut)
          s.cutOpen--;
        else
          s.ReleaseLocked(tracked);
        s.total--;
      }
      delete tracked;
      *context = nullptr;
    }
  }

  static void* OnRequestLine(void*, const char* target, MHD_Connection* connection)
  {
    auto* exchange = new webhttp::Exchange;
    exchange->connection = connection;
    exchange->target = target;
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
      exchange->tracked = static_cast<webhttp::Tracked*>(info->socket_context);
    return exchange;
  }

  static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char* data, size_t* size, void** context)
  {
    Impl& s = *static_cast<Impl*>(self);
    if (!*context)
      *context = OnRequestLine(self, url, connection);
    auto* exchange = static_cast<webhttp::Exchange*>(*context);
    if (!exchange->tracked)
      return MHD_NO;
    const webhttp::Tracked& tracked = *exchange->tracked;
    switch (exchange->stage)
    {
    case webhttp::Exchange::kFresh:
    {
      exchange->stage = webhttp::Exchange::kRefused;
      if (tracked.waiting)  // refused at the cap: told so at once if its request is whole before its close
        return s.Answer(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "", "text/plain", true);
      if (MHD_get_connection_values(connection, MHD_HEADER_KIND, nullptr, nullptr) > s.options.headLines)
      {
        s.Refused(webhttp::kHead, tracked.key);
        return s.Answer(connection, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, "", "text/plain", true);
      }
      if (strcmp(method, "GET") != 0 && strcmp(method, "POST") != 0)
        return s.Answer(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "", "text/plain", true);
      // Framing a proxy in front might read otherwise than this server (request smuggling): lengths
      // that disagree, and a coding it does not know, which would leave it waiting for a body's end.
      std::vector<std::string> lengths = HeaderValues(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
      if (std::adjacent_find(lengths.begin(), lengths.end(), std::not_equal_to<>()) != lengths.end())
      {
        s.Refused(webhttp::kHead, tracked.key);
        return s.Answer(connection, MHD_HTTP_BAD_REQUEST, "", "text/plain", true);
      }
      for (const std::string& coding : HeaderValues(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING))
        if (strcasecmp(coding.c_str(), "chunked") != 0)
          return s.Answer(connection, MHD_HTTP_NOT_IMPLEMENTED, "", "text/plain", true);
      std::string path = exchange->target.substr(0, exchange->target.find('?'));
      exchange->bodyBytes = WebRequestBodyBytes(path, s.options.maxBodyBytes);
      const char* length = lengths.empty() ? nullptr : lengths.front().c_str();
      if (length && strtoull(length, nullptr, 10) > exchange->bodyBytes)
      {
        s.Refused(webhttp::kBody, tracked.key);
        return s.Answer(connection, MHD_HTTP_CONTENT_TOO_LARGE, "X BIG", "text/plain", true);
      }
      WebRequest& request = exchange->request;
      request.method = method;
      size_t query = exchange->target.find('?');
      request.path = exchange->target.substr(0, query);
      request.query = query == std::string::npos ? "" : exchange->target.substr(query + 1);
      request.remoteAddress = s.ClientAddress(connection, tracked);
      if (s.options.requestsPerSecond > 0)
      {
        std::string sender = AddressKey(request.remoteAddress);
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.TakeTokenLocked(sender.empty() ? tracked.key : sender, HttpClock::now()))
        {
          s.RefusedLocked(webhttp::kRate, sender.empty() ? tracked.key : sender);
          // The connection ends with it: what the flood has pipelined behind is not read.
          return s.Answer(connection, MHD_HTTP_TOO_MANY_REQUESTS, "", "text/plain", true);
        }
      }
      exchange->stage = webhttp::Exchange::kReceiving;
      return MHD_YES;
    }
    case webhttp::Exchange::kRefused:
      *size = 0;
      return MHD_YES;
    case webhttp::Exchange::kReceiving:
      if (*size)
      {
        if (exchange->request.body.size() + *size > exchange->bodyBytes)
        {
          s.Refused(webhttp::kBody, tracked.key);
          return MHD_NO;  // the body outgrew what its head said: the connection is closed
        }
        exchange->request.body.append(data, *size);
        *size = 0;
        return MHD_YES;
      }
      {
        std::lock_guard<std::mutex> guard(s.lock);
        exchange->tracked->whole = true;
      }
      switch (s.Hand(exchange))
      {
      case kQueued:
        return MHD_YES;
      case kBusy:
      {
        s.Refused(webhttp::kBusy, tracked.key);
        WebReply busy = WebBusyReply();
        return s.Answer(connection, busy.status, busy.body, busy.contentType, false);
      }
      case kStopping:
        break;
      }
      return s.Answer(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "", "text/plain", true);
    case webhttp::Exchange::kWorking:
      return MHD_YES;
    case webhttp::Exchange::kAnswered:
    {
      {
        std::lock_guard<std::mutex> guard(s.lock);
        exchange->tracked->answering = true;
        exchange->tracked->answerSince = HttpClock::now();
        exchange->tracked->answerBytes = exchange->reply.body.size();
      }
      return s.Answer(connection, exchange->reply.status, exchange->reply.body, exchange->reply.contentType,
                      exchange->close);
    }
    }
    return MHD_NO;
  }

  static void OnCompleted(void* self, MHD_Connection*, void** context, MHD_RequestTerminationCode code)
  {
    Impl& s = *static_cast<Impl*>(self);
    auto* exchange = static_cast<webhttp::Exchange*>(*context);
    if (!exchange)
      return;
    if (webhttp::Tracked* tracked = exchange->tracked)
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (code == MHD_REQUEST_TERMINATED_WITH_ERROR && exchange->stage == webhttp::Exchange::kFresh && !tracked->cut)
        s.RefusedLocked(webhttp::kHead, tracked->key);
      tracked->since = HttpClock::now();
      tracked->patience = DrawPatience();
      tracked->whole = false;
      tracked->answering = false;
    }
    delete exchange;
    *context = nullptr;
  }

  // libmicrohttpd's own lines: all of them while it starts, a few a minute once it serves (a client can
  // provoke them).
  static void OnLibraryLine(void* self, const char* format, va_list args)
  {
    Impl& s = *static_cast<Impl*>(self);
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
      line.pop_back();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.libraryLines++ < webhttp::kLibraryLinesPerMinute || !s.daemon)
      s.log("libmicrohttpd: " + line);
    else
      s.libraryLinesDropped++;
  }

  // ---- 4. The sweep ------------------------------------------------------------------------------

  void Sweep()
  {
    std::unique_lock<std::mutex> wait(sweepLock);
    auto nextWake = [this] {
      HttpClock::time_point tick = HttpClock::now() + std::chrono::milliseconds(250);
      return delayed.empty() ? tick : std::min(tick, delayed.begin()->first);
    };
    for (;;)
    {
      sweepWake.wait_until(wait, nextWake(), [this] {
        return sweepEnd || (!delayed.empty() && delayed.begin()->first <= HttpClock::now());
      });
      if (sweepEnd)
        break;
      HttpClock::time_point now = HttpClock::now();
      ResumeDueLocked(now);
      std::lock_guard<std::mutex> guard(lock);
      const HttpClock::duration deadline = HeadDeadlineLocked();
      const bool shortened = deadline < std::chrono::seconds(options.requestSeconds);
      for (webhttp::Tracked* tracked : connections)
      {
        if (tracked->cut || tracked->fd < 0)
          continue;
        if (tracked->waiting)
        {
          if (now - tracked->since > webhttp::kWaitingHold)
            CutLocked(tracked, webhttp::kInAll);  // not counted again
        }
        else if (!tracked->whole &&
            now - tracked->since >
                (shortened ? std::chrono::duration_cast<HttpClock::duration>(deadline * tracked->patience) : deadline))
          CutLocked(tracked, webhttp::kDeadline);
        else if (tracked->answering &&
                 now - tracked->answerSince >
                     std::chrono::seconds(options.requestSeconds) +
                         std::chrono::seconds(tracked->answerBytes / webhttp::kAnswerFloorBytesPerSecond))
          CutLocked(tracked, webhttp::kSlowReader);
      }
      if (now - minuteStart >= std::chrono::minutes(1))
      {
        // A full bucket is a sender's fresh one: dropped, so that the buckets are those of the last 10 s.
        for (auto it = buckets.begin(); it != buckets.end();)
          it = now - it->second.filled > std::chrono::seconds(10) ? buckets.erase(it) : std::next(it);
        SummaryLocked();
        minuteStart = now;
      }
    }
  }

  // The delayed answers due by now (all of them at a stop), sent. sweepLock held.
  void ResumeDueLocked(HttpClock::time_point now)
  {
    while (!delayed.empty() && delayed.begin()->first <= now)
    {
      MHD_resume_connection(delayed.begin()->second->connection);
      delayed.erase(delayed.begin());
    }
  }

  // ---- 5. Start and stop -------------------------------------------------------------------------

  bool Listen(std::string* why)
  {
    std::string where = options.address + " port " + std::to_string(options.port);
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(options.address.c_str(), std::to_string(options.port).c_str(), &hints, &found) != 0 || !found)
    {
      *why = "cannot listen on " + where + ": not a numeric IPv4 or IPv6 address";
      return false;
    }
    listenFd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1, off = 0;
    // SO_REUSEADDR lets a restart listen beside the last run's closing connections; unlike SO_REUSEPORT it
    // never lets a second listener share the port.
    bool ok = listenFd >= 0 && setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
              (found->ai_family != AF_INET6 || setsockopt(listenFd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) == 0) &&
              bind(listenFd, found->ai_addr, found->ai_addrlen) == 0 && listen(listenFd, options.backlog) == 0;
    int error = errno;
    freeaddrinfo(found);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (!ok || getsockname(listenFd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
    {
      *why = "cannot listen on " + where + ": " + strerror(error) +
             (error == EADDRINUSE ? " (is another service running on it?)" : "");
      if (listenFd >= 0)
        close(listenFd);
      listenFd = -1;
      return false;
    }
    port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return true;
  }
};

std::string WebHttpServer::AddressKey(const std::string& numeric) { return WebSenderKey(numeric); }

WebHttpServer::WebHttpServer(WebHttpOptions options, Handler handler, Log log) : m_impl(std::make_unique<Impl>())
{
  m_impl->options = std::move(options);
  m_impl->handler = std::move(handler);
  m_impl->log = std::move(log);
}

WebHttpServer::~WebHttpServer()
{
  if (Stop() > 0)
    (void)m_impl.release();  // workers still run requests and use it; the process is about to end
}

int WebHttpServer::Port() const { return m_impl->port; }

bool WebHttpServer::Start(std::string* why)
{
  Impl& s = *m_impl;
  WebHttpOptions& o = s.options;
  bool tls = !o.certificatePem.empty();
  if (tls && !MHD_is_feature_supported(MHD_FEATURE_TLS))
  {
    *why = "this libmicrohttpd was built without TLS";
    return false;
  }
  if (!o.trustedProxy.empty() && (s.proxy = CanonicalAddress(o.trustedProxy)).empty())
  {
    *why = "--trusted-proxy wants a numeric address, not \"" + o.trustedProxy + "\"";
    return false;
  }
  // Every connection is a descriptor: take what the system allows, and hold the caps below it.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max)
  {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
  }
  s.waitingRoomCap = std::max(webhttp::kWaitingRoomLeast, o.connections / webhttp::kWaitingRoomShare);
  if (files.rlim_cur != RLIM_INFINITY && rlim_t(o.connections + s.waitingRoomCap) + 64 > files.rlim_cur)
  {
    const int descriptors = int(files.rlim_cur) - 64;
    s.waitingRoomCap = std::max(1, std::min(s.waitingRoomCap, descriptors / (webhttp::kWaitingRoomShare + 1)));
    o.connections = std::max(16, descriptors - s.waitingRoomCap);
  }
  if (!s.Listen(why))
    return false;

  // Sized by the processors the service may run on (taskset, a container's cpuset), not the machine's:
  // hashes on every one of them would leave the quick requests and the loops none.
  const int cores = EngMiscAllowedCpus();
  const int loops = std::clamp(cores / 2, 1, 4);  // TLS handshakes are the loops' only real work
  int workers = o.workers > 0 ? o.workers : std::max(4, cores);
  std::vector<MHD_OptionItem> items = {
      {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&Impl::OnLibraryLine), &s},  // first, or it misses the others' lines
      {MHD_OPTION_LISTEN_SOCKET, s.listenFd, nullptr},
      // The caps are this server's (OnAccept); the library's limit is only a backstop, split between its loops.
      {MHD_OPTION_CONNECTION_LIMIT, intptr_t(o.connections + s.waitingRoomCap) + 64 * intptr_t(loops), nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(o.headBytes), nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, o.idleSeconds, nullptr},
      {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&Impl::OnConnection), &s},
      {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&Impl::OnCompleted), &s},
      {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&Impl::OnRequestLine), &s},
  };
  if (loops >= 2)  // a pool of one is refused by some builds of the library
    items.push_back({MHD_OPTION_THREAD_POOL_SIZE, intptr_t(loops), nullptr});
  if (tls)
  {
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(o.certificatePem.c_str())});
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(o.keyPem.c_str())});
  }
  items.push_back({MHD_OPTION_END, 0, nullptr});
  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG |
                   (tls ? MHD_USE_TLS : 0);
  MHD_Daemon* daemon = MHD_start_daemon(flags, 0, &Impl::OnAccept, &s, &Impl::OnRequest, &s, MHD_OPTION_ARRAY,
                                        items.data(), MHD_OPTION_END);
  if (!daemon)
  {
    close(s.listenFd);
    s.listenFd = -1;
    *why = tls ? "cannot serve HTTPS with this certificate and key (see the line above)"
               : "cannot start the HTTP server (see the line above)";
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.daemon = daemon;
  }
  // Two processors are always the quick requests' and the loops': a crowd signing in never makes a score
  // submission wait for a core behind its hashes. The quick requests keep all their workers.
  s.costlyWorkers = std::max(1, std::min(workers, cores) - 2);
  s.passwordQueue = o.passwordQueue > 0 ? o.passwordQueue : webhttp::kPasswordQueuePerWorker * s.costlyWorkers;
  for (int i = 0; i < workers + s.costlyWorkers; i++)
    s.workers.emplace_back([&s, hashes = i >= workers] { s.Work(hashes); });
  s.sweeper = std::thread([&s] { s.Sweep(); });
  return true;
}

int WebHttpServer::Stop()
{
  Impl& s = *m_impl;
  if (!s.daemon)
    return 0;
  // Nothing queued is run: each is answered 503 and its connection closed. libmicrohttpd aborts the
  // process if it is stopped while a connection is suspended, so every one is resumed before it stops.
  size_t drained = 0;
  {
    std::lock_guard<std::mutex> guard(s.jobsLock);
    s.stopping = true;
    std::vector<webhttp::Exchange*> queued(s.quickJobs.begin(), s.quickJobs.end());
    queued.insert(queued.end(), s.costlyJobs.begin(), s.costlyJobs.end());
    s.quickJobs.clear();
    s.costlyJobs.clear();
    s.waiting.clear();
    s.inHand -= int(queued.size());
    for (webhttp::Exchange* exchange : queued)
      Impl::AnswerNowLocked(exchange, WebReply{MHD_HTTP_SERVICE_UNAVAILABLE, "", "text/plain"}, true);
    drained = queued.size();
  }
  MHD_socket listening = MHD_quiesce_daemon(s.daemon);
  if (listening != MHD_INVALID_SOCKET)
    close(listening);
  // The requests in the workers' hands are given a bound (a hash, a store that waits a few seconds);
  // those still running then are answered 503 here, and their workers leave them alone.
  size_t abandoned = 0;
  {
    std::unique_lock<std::mutex> guard(s.jobsLock);
    s.jobsDone.wait_for(guard, webhttp::kStopWorkersBound, [&s] { return s.inHand == 0; });
    for (webhttp::Exchange* exchange : s.working)
      Impl::AnswerNowLocked(exchange, WebReply{MHD_HTTP_SERVICE_UNAVAILABLE, "", "text/plain"}, true);
    abandoned = s.working.size();
    s.working.clear();
  }
  {
    // Answers still held back by their delay go now.
    std::lock_guard<std::mutex> guard(s.sweepLock);
    s.ResumeDueLocked(HttpClock::time_point::max());
  }
  if (drained || abandoned)
    s.log("stopping: " + std::to_string(drained) + " queued requests answered 503 unrun, " + std::to_string(abandoned) +
          " still running after " + std::to_string(webhttp::kStopWorkersBound.count()) + " s answered 503");
  // A moment for the answers just resumed to be written before the library closes every connection.
  for (auto start = HttpClock::now(); HttpClock::now() - start < webhttp::kStopFlushBound;)
  {
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (std::none_of(s.connections.begin(), s.connections.end(),
                       [](const webhttp::Tracked* tracked) { return tracked->whole; }))
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  MHD_stop_daemon(s.daemon);
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.daemon = nullptr;
    s.SummaryLocked();
  }
  // The workers end once the requests they still run return; one the store holds longer is left to the
  // process's end.
  int running = 0;
  {
    std::unique_lock<std::mutex> guard(s.jobsLock);
    s.workersEnd = true;
    s.jobsDone.wait_for(guard, webhttp::kStopFlushBound, [&s] { return s.inHand == 0; });
    running = s.inHand;
  }
  s.jobsWake.notify_all();
  for (std::thread& worker : s.workers)
    running ? worker.detach() : worker.join();
  s.workers.clear();
  {
    std::lock_guard<std::mutex> guard(s.sweepLock);
    s.sweepEnd = true;
  }
  s.sweepWake.notify_all();
  s.sweeper.join();
  return running;
}
