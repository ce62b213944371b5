// WebServiceProgramTest.cpp - ZorvikWebService as an operator runs it: its data folder, a restart that
// loses nothing, SIGTERM, --backup, a damaged store, the ticket key's checks and HTTPS; and as hostile
// clients meet it on loopback: slow and endless request heads, a crowd of connects, a taken port.
#include "TestSlowHeads.h"
#include "TestSpawn.h"
#include "TestSupport.h"
#include "WebCodec.h"
#include "WebServiceCore.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

namespace
{
const std::string kProgram = std::string(ZORVIK_BUILD_DIR) + "/ZorvikWebService";

// The program, its log in a file; stopped (SIGTERM, then SIGKILL) when the object goes.
struct Program
{
  // input: the standard input's text (none when empty).
  explicit Program(const std::vector<std::string>& arguments, const std::string& logPath,
                   const std::string& input = "")
      : log(logPath)
  {
    if (!input.empty())
      TestWriteFile(logPath + ".in", input);
    std::vector<std::string> args{kProgram};
    args.insert(args.end(), arguments.begin(), arguments.end());
    TestSpawnOptions how;
    how.inPath = input.empty() ? "/dev/null" : logPath + ".in";
    how.outPath = logPath;
    how.errorsToo = true;
    pid = TestSpawn(args, how);
  }
  ~Program() { Stop(SIGKILL); }
  // The port once it serves; 0 when it ended first or did not serve within 20 s.
  int Port()
  {
    for (int i = 0; i < 400; i++)
    {
      std::string text = TestReadFile(log);
      size_t at = text.find("listening on ");
      if (at != std::string::npos)
      {
        size_t colon = text.find(':', text.find("//", at) + 2);
        return atoi(text.c_str() + colon + 1);
      }
      if (Ended())
        return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }
  bool Ended()
  {
    if (pid <= 0)
      return true;
    if (waitpid(pid, &status, WNOHANG) == pid)
    {
      pid = 0;
      return true;
    }
    return false;
  }
  // The exit status after signal (or after it ended on its own); -1 when it was killed.
  int Stop(int signal = SIGTERM)
  {
    if (pid > 0)
    {
      kill(pid, signal);
      for (int i = 0; i < 200 && !Ended(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      if (pid > 0)
      {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = 0;
      }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Wait()
  {
    for (int i = 0; i < 400 && !Ended(); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return Stop(SIGKILL);
  }

  std::string log;
  pid_t pid = -1;
  int status = 0;
};

// A TCP connection to 127.0.0.1:port from the loopback address from (any when null); -1 when refused.
// Its reads give up after patienceSeconds: a service that never answers fails the test rather than hanging it.
int Connect(int port, const char* from = nullptr, int patienceSeconds = 20)
{
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  timeval patience{patienceSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  if (from)
  {
    inet_pton(AF_INET, from, &addr.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    {
      close(fd);
      return -1;
    }
  }
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
  {
    close(fd);
    return -1;
  }
  return fd;
}

// The second loopback address of a numbered sender: 127.0.0.2, 127.0.0.3, ...
std::string Sender(int index)
{
  return "127.0.0." + std::to_string(2 + index);
}

std::string RequestText(const std::string& method, const std::string& target, const std::string& body,
                        const std::string& extraHeaders = "")
{
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders +
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// The body of the answer read from fd until the service closes it ("" when none).
std::string ReadAnswer(int fd)
{
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
    answer.append(buffer, size_t(n));
  size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// One HTTP request to 127.0.0.1:port; the body of the answer ("" when none), over TLS when asked.
std::string Request(int port, const std::string& method, const std::string& target, const std::string& body,
                    bool tls = false)
{
  int fd = Connect(port);
  if (fd < 0)
    return "";
  std::string request = RequestText(method, target, body);
  std::string answer;
  char buffer[4096];
  if (tls)
  {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    if (SSL_connect(ssl) == 1 && SSL_write(ssl, request.data(), int(request.size())) > 0)
      for (int n; (n = SSL_read(ssl, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, size_t(n));
    SSL_free(ssl);
    SSL_CTX_free(context);
  }
  else
  {
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      answer.append(buffer, size_t(n));
  }
  close(fd);
  size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

std::string Accounts(int port, const std::string& form, bool tls = false)
{
  return Request(port, "POST", WebScriptPath(WS_ACCOUNTS), form, tls);
}

std::string Registration(const std::string& name, const std::string& password)
{
  return "ac=1&un=" + webcodec::Base64Encode(name) + "&ph=" +
         webcodec::Base64Encode("ab" + webcodec::Sha256(password) + "cd") + "&em=" +
         webcodec::Base64Encode(name + "@example.com") + "&cc=GB";
}

std::string SignInForm(const std::string& name, const std::string& password)
{
  return "ac=2&un=" + webcodec::Base64Encode(name) + "&ph=" + webcodec::Base64Encode("xy" + webcodec::Sha256(password) + "zw");
}

TEST(WebServiceProgram, RestartBackupAndStop)
{
  std::string dir = TestMakeTempDir("WebServiceProgram");
  std::string data = dir + "/data";
  TestWriteFile(dir + "/ticket.key", std::string(64, 'a'));
  chmod((dir + "/ticket.key").c_str(), 0600);
  std::vector<std::string> args = {"--address", "127.0.0.1", "--port", "0", "--data", data, "--ticket-key",
                                   dir + "/ticket.key"};
  {
    Program service(args, dir + "/first.log");
    int port = service.Port();
    ASSERT_GT(port, 0) << TestReadFile(service.log);
    EXPECT_EQ(Accounts(port, Registration("Bob", "secret")).compare(0, 2, "Y "), 0);
    std::string in = Accounts(port, SignInForm("Bob", "secret"));
    EXPECT_EQ(in.compare(0, 4, "Y 0 "), 0) << in;
    EXPECT_NE(in.find("\"lobby_ticket\":\"v1."), std::string::npos) << in;
    EXPECT_EQ(service.Stop(SIGTERM), 0);
    std::string log = TestReadFile(service.log);
    EXPECT_NE(log.find("WARNING: plain HTTP"), std::string::npos);
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos);
  }
  struct stat st{};
  ASSERT_EQ(stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);  // the data folder is the operator's alone

  // Started again: the account is there. A backup while it runs is a store of its own.
  Program again(args, dir + "/second.log");
  int port = again.Port();
  ASSERT_GT(port, 0) << TestReadFile(again.log);
  EXPECT_EQ(Accounts(port, SignInForm("Bob", "secret")).compare(0, 4, "Y 0 "), 0);
  Program backup({"--data", data, "--backup", dir + "/copy.sqlite"}, dir + "/backup.log");
  EXPECT_EQ(backup.Wait(), 0) << TestReadFile(backup.log);
  EXPECT_TRUE(OpenWebStore("sqlite:" + dir + "/copy.sqlite", "")->FindByName("Bob"));

  // The operator activates the account and gives it a new password while the service runs.
  Program activate({"--data", data, "--activate", "Bob"}, dir + "/activate.log");
  EXPECT_EQ(activate.Wait(), 0) << TestReadFile(activate.log);
  EXPECT_EQ(Accounts(port, SignInForm("Bob", "secret")).compare(0, 4, "Y 1 "), 0);
  Program password({"--data", data, "--set-password", "Bob"}, dir + "/password.log", "n3w-pass\n");
  EXPECT_EQ(password.Wait(), 0) << TestReadFile(password.log);
  EXPECT_EQ(Accounts(port, SignInForm("Bob", "secret")), "X PWBD");
  EXPECT_EQ(Accounts(port, SignInForm("Bob", "n3w-pass")).compare(0, 4, "Y 1 "), 0);
  // A password the game would not sign in with is refused, saying why; the account keeps its own.
  Program tooShort({"--data", data, "--set-password", "Bob"}, dir + "/short.log", "ab\n");
  EXPECT_EQ(tooShort.Wait(), 1);
  EXPECT_NE(TestReadFile(tooShort.log).find("4 characters at least"), std::string::npos) << TestReadFile(tooShort.log);
  EXPECT_EQ(Accounts(port, SignInForm("Bob", "n3w-pass")).compare(0, 4, "Y 1 "), 0);
  Program nobody({"--data", data, "--activate", "Nobody"}, dir + "/nobody.log");
  EXPECT_EQ(nobody.Wait(), 1);
  EXPECT_EQ(again.Stop(SIGINT), 0);
}

TEST(WebServiceProgram, RefusesWhatItCannotUse)
{
  std::string dir = TestMakeTempDir("WebServiceRefuses");
  // A damaged store: a clear line, no start, the file as it was.
  std::string garbage(4096, 'z');
  mkdir((dir + "/data").c_str(), 0700);
  TestWriteFile(dir + "/data/web.sqlite", garbage);
  Program damaged({"--port", "0", "--data", dir + "/data"}, dir + "/damaged.log");
  EXPECT_EQ(damaged.Wait(), 1);
  EXPECT_NE(TestReadFile(damaged.log).find("cannot use the store"), std::string::npos) << TestReadFile(damaged.log);
  EXPECT_EQ(TestReadFile(dir + "/data/web.sqlite"), garbage);
  // An empty one (a failed copy): refused, not taken as a new store.
  mkdir((dir + "/empty").c_str(), 0700);
  TestWriteFile(dir + "/empty/web.sqlite", "");
  Program empty({"--port", "0", "--data", dir + "/empty"}, dir + "/empty.log");
  EXPECT_EQ(empty.Wait(), 1);
  EXPECT_NE(TestReadFile(empty.log).find("is empty"), std::string::npos) << TestReadFile(empty.log);
  EXPECT_EQ(TestReadFile(dir + "/empty/web.sqlite"), "");

  // A ticket key others may read, and one that is not a key.
  TestWriteFile(dir + "/open.key", std::string(64, 'b'));
  chmod((dir + "/open.key").c_str(), 0644);
  Program open({"--port", "0", "--data", dir + "/d2", "--ticket-key", dir + "/open.key"}, dir + "/open.log");
  EXPECT_EQ(open.Wait(), 1);
  EXPECT_NE(TestReadFile(open.log).find("chmod 600 " + dir + "/open.key"), std::string::npos) << TestReadFile(open.log);
  TestWriteFile(dir + "/short.key", "abc");
  chmod((dir + "/short.key").c_str(), 0600);
  Program bad({"--port", "0", "--data", dir + "/d2", "--ticket-key", dir + "/short.key"}, dir + "/short.log");
  EXPECT_EQ(bad.Wait(), 1);
  EXPECT_NE(TestReadFile(bad.log).find("64 hex characters"), std::string::npos) << TestReadFile(bad.log);
  Program unknown({"--frobnicate", "1"}, dir + "/unknown.log");
  EXPECT_EQ(unknown.Wait(), 2);
}

TEST(WebServiceProgram, ServesHttpsWithACertificate)
{
  std::string dir = TestMakeTempDir("WebServiceTls");
  std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + dir +
                     "/key.pem' -out '" + dir + "/cert.pem' >/dev/null 2>&1";
  if (system(make.c_str()) != 0)
    GTEST_SKIP() << "openssl could not make a certificate";
  Program service({"--address", "127.0.0.1", "--port", "0", "--data", dir + "/data", "--tls-cert", dir + "/cert.pem",
                   "--tls-key", dir + "/key.pem"},
                  dir + "/tls.log");
  int port = service.Port();
  ASSERT_GT(port, 0) << TestReadFile(service.log);
  EXPECT_NE(TestReadFile(service.log).find("listening on https://"), std::string::npos);
  EXPECT_EQ(TestReadFile(service.log).find("WARNING"), std::string::npos);
  EXPECT_EQ(Request(port, "GET", WebScriptPath(WS_CHECK_VERSION), "", true), "Zorvik is up to date.");
  EXPECT_EQ(Request(port, "GET", WebScriptPath(WS_CHECK_VERSION), ""), "");  // no plain HTTP on that port
  EXPECT_EQ(service.Stop(), 0);
}

// ---- Hostile clients -------------------------------------------------------------------------------

double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A crowd needs more descriptors than a shell's usual 1024.
void RaiseFileLimit()
{
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Resident memory of a process in KiB.
long ResidentKiB(pid_t pid)
{
  std::string status = TestReadFile("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : atol(status.c_str() + at + 6);
}

// The service on 127.0.0.1 with the player "Honest" registered; the senders of abuse come from 127.0.0.2 on.
struct Served
{
  explicit Served(const char* name, const std::vector<std::string>& extra = {})
      : dir(TestMakeTempDir(name)), program(Arguments(dir, extra), dir + "/service.log")
  {
    port = program.Port();
    registered = port > 0 && Accounts(port, Registration("Honest", "secret")).compare(0, 2, "Y ") == 0;
  }
  static std::vector<std::string> Arguments(const std::string& dir, const std::vector<std::string>& extra)
  {
    std::vector<std::string> args = {"--address", "127.0.0.1", "--port", "0", "--data", dir + "/data"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  // The honest player's sign-in: its answer, and how long it took in *seconds.
  std::string SignIn(double* seconds)
  {
    auto start = std::chrono::steady_clock::now();
    std::string answer = Accounts(port, SignInForm("Honest", "secret"));
    *seconds = SecondsSince(start);
    return answer;
  }
  std::string Log() { return TestReadFile(program.log); }

  std::string dir;
  Program program;
  int port = 0;
  bool registered = false;
};

// Slow heads: connections that begin a request and then send a header line now and then, never ending it.
struct SlowHeads
{
  const char* name;
  int senders;
  int connectionsEach;
};

class WebServiceSlowHeads : public testing::TestWithParam<SlowHeads>
{
};

TEST_P(WebServiceSlowHeads, AnHonestSignInIsAnsweredMeanwhile)
{
  RaiseFileLimit();
  Served service("WebServiceSlowHeads");
  ASSERT_TRUE(service.registered) << service.Log();
  std::vector<int> held;
  for (int sender = 0; sender < GetParam().senders; sender++)
    for (int i = 0; i < GetParam().connectionsEach; i++)
    {
      int fd = Connect(service.port, Sender(sender).c_str());
      ASSERT_GE(fd, 0) << Sender(sender);
      std::string head = "POST " + std::string(WebScriptPath(WS_ACCOUNTS)) + " HTTP/1.1\r\nHost: x\r\n";
      send(fd, head.data(), head.size(), MSG_NOSIGNAL);
      held.push_back(fd);
    }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int fd : held)
    send(fd, "X-Drip: 1\r\n", 11, MSG_NOSIGNAL);
  double seconds = 0;
  std::string answer = service.SignIn(&seconds);
  EXPECT_EQ(answer.compare(0, 4, "Y 0 "), 0) << answer;
  EXPECT_LT(seconds, 5.0);  // not behind the heads' 15-s deadline
  for (int fd : held)
    close(fd);
  if (GetParam().senders == 1)
  {
    // Past its connections' cap the one sender is refused, and the log names it.
    std::string log = service.Log();
    EXPECT_NE(log.find("refused 127.0.0.2"), std::string::npos) << log;
  }
  EXPECT_EQ(service.program.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Abuse, WebServiceSlowHeads,
                         testing::Values(SlowHeads{"OneAddress", 1, 40}, SlowHeads{"SixtyFourAddresses", 64, 8}),
                         [](const testing::TestParamInfo<SlowHeads>& info) { return info.param.name; });

// Slow heads from more addresses than the per-address cap lets fill the service (its cap in all divided
// by the per-address cap, and ten more), each reopened as soon as it is cut: a newcomer takes the place of
// the oldest of them, so every honest sign-in is answered. Before, the held places refused newcomers.
TEST(WebServiceAbuse, SlowHeadsFromManyAddressesGiveWayToNewcomers)
{
  RaiseFileLimit();
  constexpr int kCap = 48, kPerAddress = 4, kSenders = kCap / kPerAddress + 10;
  Served service("WebServiceGiveWay", {"--max-connections", std::to_string(kCap), "--max-per-address",
                                       std::to_string(kPerAddress)});
  ASSERT_TRUE(service.registered) << service.Log();
  std::atomic<bool> done{false};
  std::atomic<int> reopened{0};
  const auto start = std::chrono::steady_clock::now();
  std::thread holders([&] { TestHoldSlowHeads(service.port, Sender, kSenders, kPerAddress, done, &reopened); });
  std::this_thread::sleep_for(std::chrono::seconds(1));  // every place is held
  int answered = 0;
  std::string missed;
  for (int i = 0; i < 10; i++)
  {
    double seconds = 0;
    std::string answer = service.SignIn(&seconds);
    // The fault is "never answered": a bound of seconds against a sign-in of a fraction of one.
    bool ok = answer.compare(0, 4, "Y 0 ") == 0 && seconds < 5.0;
    answered += ok;
    if (!ok)
      missed += " [" + answer.substr(0, 20) + " after " + std::to_string(seconds) + " s]";
  }
  done = true;
  holders.join();
  const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(answered, 10) << missed;
  EXPECT_GT(reopened.load(), 0);
  // The 40 heads past the cap are held a second in the waiting room when refused, not refused as fast as
  // they reconnect (thousands of accepts and closes a second): some 40 a second, with the deadline's cuts
  // and the sign-ins' give-ways.
  EXPECT_LT(reopened.load() / held, 400.0) << reopened.load() << " reopened in " << held << " s";
  EXPECT_NE(service.Log().find("to make way at the 48 connections in all"), std::string::npos) << service.Log();
  EXPECT_EQ(service.program.Stop(), 0);
}

// Sign-ins to an account others are guessing at are answered after a growing delay: the delay holds the
// connection, not a worker, so a crowd of delayed guesses leaves the player's own sign-in (from an address
// it signed in from before, which is never slowed) as quick as ever.
TEST(WebServiceAbuse, DelayedGuessesHoldNoWorker)
{
  RaiseFileLimit();
  // Four workers: at most two of them hash whatever the machine's size, so workers asleep in the crowd's
  // delays would hold the player for minutes on any machine.
  Served service("WebServiceDelayedGuesses", {"--workers", "4"});
  ASSERT_TRUE(service.registered) << service.Log();
  double seconds = 0;
  ASSERT_EQ(service.SignIn(&seconds).compare(0, 4, "Y 0 "), 0);  // 127.0.0.1 is now a known address
  // Reads wait minutes: on a loaded machine the crowd's guesses, hashed one after another, and their
  // delays take longer than the usual 20 s.
  constexpr int kPatience = 180;
  std::atomic<int> asked{0};
  auto ask = [&](const char* from, const std::string& form) {
    int fd = Connect(service.port, from, kPatience);
    if (fd < 0)
      return std::string();
    std::string request = RequestText("POST", WebScriptPath(WS_ACCOUNTS), form);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    ++asked;
    std::string answer = ReadAnswer(fd);
    close(fd);
    return answer;
  };
  auto guess = [&](int sender) { return ask(Sender(sender).c_str(), SignInForm("Honest", "guess")); };
  for (int sender = 0; sender < 7; sender++)  // past the failures that bring the delay
    EXPECT_EQ(guess(sender), "X PWBD");
  asked = 0;
  std::vector<std::thread> crowd;
  std::atomic<int> wrong{0};
  for (int sender = 7; sender < 7 + 32; sender++)
    crowd.emplace_back([&, sender] { wrong += guess(sender) == "X PWBD"; });
  // The player asks after the whole crowd (each guess sent, then a second to be queued).
  for (auto start = std::chrono::steady_clock::now(); asked < 32 && SecondsSince(start) < 60;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  auto start = std::chrono::steady_clock::now();
  std::string answer = ask(nullptr, SignInForm("Honest", "secret"));
  seconds = SecondsSince(start);
  EXPECT_EQ(answer.compare(0, 4, "Y 0 "), 0) << answer;
  // The crowd's delays are 1, 2, 4 and then 8 s each, about four minutes in all: two workers asleep in them
  // would keep the player queued behind them for two minutes. Awake, it waits for the crowd's hashes at
  // most, which a loaded machine's one hashing worker took 21 s to do.
  EXPECT_LT(seconds, 60.0) << "the player's sign-in waited behind delayed guesses";
  for (std::thread& t : crowd)
    t.join();
  EXPECT_EQ(wrong.load(), 32);
  EXPECT_EQ(service.program.Stop(), 0);
}

TEST(WebServiceAbuse, EndlessHeaderLinesAreCutAndCostLittle)
{
  Served service("WebServiceEndlessHead");
  ASSERT_TRUE(service.registered) << service.Log();
  long before = ResidentKiB(service.program.pid);
  int fd = Connect(service.port, Sender(0).c_str());
  ASSERT_GE(fd, 0);
  send(fd, "GET /network HTTP/1.1\r\nHost: x\r\n", 32, MSG_NOSIGNAL);
  std::string lines;
  for (int i = 0; i < 1000; i++)
    lines += "X-Endless: 0123456789abcdef\r\n";
  size_t sent = 0;
  bool cut = false;
  auto start = std::chrono::steady_clock::now();
  // Half a minute: a loaded service reads slowly, and one that never cuts the head fails either way.
  while (!cut && sent < (64u << 20) && SecondsSince(start) < 30)
  {
    ssize_t n = send(fd, lines.data(), lines.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    }
    else if (n < 0)
      cut = true;  // the service has closed the connection
    else
      sent += size_t(n);
  }
  long grown = ResidentKiB(service.program.pid) - before;
  close(fd);
  EXPECT_TRUE(cut) << "the service took " << sent << " bytes of one head";
  EXPECT_LT(grown, 4096) << "KiB";
  EXPECT_EQ(Request(service.port, "GET", WebScriptPath(WS_CHECK_VERSION), ""), "Zorvik is up to date.");
  EXPECT_EQ(service.program.Stop(), 0);
}

TEST(WebServiceAbuse, TwoHundredConcurrentConnectsAreAllAnswered)
{
  RaiseFileLimit();
  Served service("WebServiceCrowd");
  ASSERT_TRUE(service.registered) << service.Log();
  // Two hundred players behind 25 addresses connect at once: every connect starts before any is answered.
  constexpr int kCount = 200;
  std::vector<int> fds;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCount; i++)
  {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, Sender(i / 8).c_str(), &addr.sin_addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    addr.sin_port = htons(uint16_t(service.port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fds.push_back(fd);
  }
  std::string request = RequestText("GET", WebScriptPath(WS_CHECK_VERSION), "");
  std::vector<std::string> answers(kCount);
  std::vector<bool> sent(kCount, false), done(kCount, false);
  int finished = 0;
  while (finished < kCount && SecondsSince(start) < 60)  // answered late, on a loaded machine, is answered
  {
    std::vector<pollfd> polls;
    for (int i = 0; i < kCount; i++)
      polls.push_back({fds[size_t(i)], short(done[size_t(i)] ? 0 : sent[size_t(i)] ? POLLIN : POLLOUT), 0});
    poll(polls.data(), polls.size(), 100);
    for (size_t i = 0; i < size_t(kCount); i++)
    {
      if (done[i] || !polls[i].revents)
        continue;
      if (!sent[i])
      {
        sent[i] = send(fds[i], request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
        done[i] = !sent[i];
        finished += done[i];
        continue;
      }
      char buffer[4096];
      ssize_t n = recv(fds[i], buffer, sizeof buffer, 0);
      if (n > 0)
        answers[i].append(buffer, size_t(n));
      else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
      {
        done[i] = true;
        finished++;
      }
    }
  }
  int answered = 0, retransmitted = 0;
  for (int i = 0; i < kCount; i++)
  {
    // A connect the listener dropped (its queue full) is sent again after a second: the kernel counts it.
    tcp_info info{};
    socklen_t size = sizeof info;
    retransmitted += getsockopt(fds[size_t(i)], IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_total_retrans > 0;
    close(fds[size_t(i)]);
    size_t end = answers[size_t(i)].find("\r\n\r\n");
    answered += end != std::string::npos && answers[size_t(i)].substr(end + 4) == "Zorvik is up to date.";
  }
  EXPECT_EQ(answered, kCount);
  EXPECT_EQ(retransmitted, 0) << "connects waited to be sent again";
  EXPECT_EQ(service.program.Stop(), 0);
}

TEST(WebServiceAbuse, ASecondServiceOnATakenPortIsRefused)
{
  Served service("WebServiceTakenPort");
  ASSERT_TRUE(service.registered) << service.Log();
  Program second({"--address", "127.0.0.1", "--port", std::to_string(service.port), "--data", service.dir + "/other"},
                 service.dir + "/second.log");
  EXPECT_EQ(second.Wait(), 1);
  std::string log = TestReadFile(second.log);
  EXPECT_NE(log.find("cannot listen on 127.0.0.1 port " + std::to_string(service.port)), std::string::npos) << log;
  double seconds = 0;
  EXPECT_EQ(service.SignIn(&seconds).compare(0, 4, "Y 0 "), 0);
  EXPECT_EQ(service.program.Stop(), 0);
}

TEST(WebServiceAbuse, OversizedAndMisframedRequestsAreAnsweredFromTheHead)
{
  Served service("WebServiceOversized");
  ASSERT_TRUE(service.registered) << service.Log();
  const struct
  {
    const char* name;
    std::string head;
    const char* status;
    const char* body;
  } cases[] = {
      {"too many header lines", "GET /network HTTP/1.1\r\nHost: x\r\n" + [] {
         std::string lines;
         for (int i = 0; i < 100; i++)
           lines += "X-Line-" + std::to_string(i) + ": 1\r\n";
         return lines;
       }() + "\r\n", "HTTP/1.1 431", ""},
      {"a body too large, by its length", "POST " + std::string(WebScriptPath(WS_SCORES)) +
                                             " HTTP/1.1\r\nHost: x\r\nContent-Length: 3000000\r\n\r\n",
       "HTTP/1.1 413", "X BIG"},
      // Each page takes what its payload needs: a form of 100 KiB is no sign-in.
      {"a body too large for its page", "POST " + std::string(WebScriptPath(WS_ACCOUNTS)) +
                                           " HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n",
       "HTTP/1.1 413", "X BIG"},
      // What a proxy in front might frame otherwise: refused, never waited on.
      {"two lengths that differ", "POST " + std::string(WebScriptPath(WS_ACCOUNTS)) +
                                      " HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nContent-Length: 40\r\n\r\nac=0",
       "HTTP/1.1 400", ""},
      {"a transfer coding it does not know", "POST " + std::string(WebScriptPath(WS_ACCOUNTS)) +
                                                " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
       "HTTP/1.1 501", ""},
  };
  for (const auto& c : cases)
  {
    int fd = Connect(service.port, Sender(0).c_str());
    ASSERT_GE(fd, 0);
    send(fd, c.head.data(), c.head.size(), MSG_NOSIGNAL);  // no body follows: the answer needs none
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      answer.append(buffer, size_t(n));
    close(fd);
    EXPECT_EQ(answer.compare(0, 12, c.status), 0) << c.name << ": " << answer;
    EXPECT_EQ(answer.substr(std::min(answer.size(), answer.find("\r\n\r\n") + 4)), c.body) << c.name;
  }
  EXPECT_EQ(service.program.Stop(), 0);
}

TEST(WebServiceAbuse, ARequestTricklingInIsCutAtItsDeadline)
{
  Served service("WebServiceDeadline", {"--request-seconds", "2"});
  ASSERT_TRUE(service.registered) << service.Log();
  int fd = Connect(service.port, Sender(0).c_str());
  ASSERT_GE(fd, 0);
  // One byte of head every 200 ms: never idle, never whole.
  std::string head = "GET /network HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(100, 'a');
  auto start = std::chrono::steady_clock::now();
  bool cut = false;
  for (size_t i = 0; i < head.size() && !cut && SecondsSince(start) < 30; i++)
  {
    cut = send(fd, &head[i], 1, MSG_NOSIGNAL) < 0;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) > 0)
    {
      char byte;
      cut = recv(fd, &byte, 1, 0) <= 0;
    }
  }
  double seconds = SecondsSince(start);
  close(fd);
  EXPECT_TRUE(cut);
  EXPECT_GT(seconds, 1.5);
  EXPECT_LT(seconds, 10.0);  // uncut, the head takes half a minute
  EXPECT_NE(service.Log().find("refused 127.0.0.2: request not whole within 2 s (less as the service fills)"), std::string::npos) << service.Log();
  EXPECT_EQ(service.program.Stop(), 0);
}

TEST(WebServiceAbuse, StopClosesKeptAndSlowConnectionsAtOnce)
{
  Served service("WebServiceStop");
  ASSERT_TRUE(service.registered) << service.Log();
  // A kept-alive connection after its answer, and a head that never ends.
  int kept = Connect(service.port);
  ASSERT_GE(kept, 0);
  std::string request = "GET " + std::string(WebScriptPath(WS_CHECK_VERSION)) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  send(kept, request.data(), request.size(), MSG_NOSIGNAL);
  char buffer[1024];
  EXPECT_GT(recv(kept, buffer, sizeof buffer, 0), 0);
  int slow = Connect(service.port, Sender(0).c_str());
  ASSERT_GE(slow, 0);
  send(slow, "GET /network HTTP/1.1\r\n", 23, MSG_NOSIGNAL);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(service.program.Stop(SIGTERM), 0);
  EXPECT_LT(SecondsSince(start), 5.0);  // not the connections' 10-s idle time or 15-s deadline
  close(kept);
  close(slow);
}

// A stop of a small server (two workers: one may hash) while a queue of sign-ins waits: nothing queued is
// run, everyone is answered, and the service ends well inside the supervisors' 10 s. The old stop waited
// 15 s and then aborted in the library over the connections still suspended.
TEST(WebServiceAbuse, AStopWithAFullPasswordQueueAnswersEveryoneAndEndsInTime)
{
  RaiseFileLimit();
  constexpr int kSenders = 16, kEach = 12;
  Served service("WebServiceStopQueued", {"--workers", "2", "--password-queue", std::to_string(kSenders * kEach)});
  ASSERT_TRUE(service.registered) << service.Log();
  std::string request = RequestText("POST", WebScriptPath(WS_ACCOUNTS), SignInForm("Honest", "secret"));
  std::vector<int> fds;
  for (int sender = 0; sender < kSenders; sender++)
    for (int i = 0; i < kEach; i++)
    {
      int fd = Connect(service.port, Sender(sender).c_str());
      ASSERT_GE(fd, 0);
      send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      fds.push_back(fd);
    }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto start = std::chrono::steady_clock::now();
  kill(service.program.pid, SIGTERM);
  while (!service.program.Ended() && SecondsSince(start) < 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  double seconds = SecondsSince(start);
  EXPECT_EQ(service.program.Stop(SIGKILL), 0) << service.Log();
  EXPECT_LT(seconds, 8.0);
  int signedIn = 0, unavailable = 0;
  for (int fd : fds)
  {
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      answer.append(buffer, size_t(n));
    close(fd);
    signedIn += answer.compare(0, 12, "HTTP/1.1 200") == 0 && answer.find("\r\n\r\nY 0 ") != std::string::npos;
    unavailable += answer.compare(0, 12, "HTTP/1.1 503") == 0 && answer.find("Connection: close") != std::string::npos;
  }
  EXPECT_EQ(signedIn + unavailable, kSenders * kEach) << signedIn << " signed in, " << unavailable << " told 503";
  EXPECT_GT(unavailable, 0);
  std::string log = service.Log();
  EXPECT_NE(log.find("queued requests answered 503 unrun"), std::string::npos) << log;
  EXPECT_NE(log.find("ZorvikWebService: stopped"), std::string::npos) << log;
}

// A crowd of correct sign-ins to one free account from many addresses, on a small server (one worker may
// hash): the player's own sign-in goes before the crowd's waiting ones, the account script's cheap
// requests wait behind no hash, and past the password queue's bound the crowd is told to try again. Before,
// one queue in arrival order held the player (and the status question) behind every hash of the crowd.
TEST(WebServiceAbuse, ACrowdSigningInLeavesALoneSignInAndTheCheapRequestsQuick)
{
  RaiseFileLimit();
  Served service("WebServiceFairQueue", {"--workers", "2", "--password-queue", "64"});
  ASSERT_TRUE(service.registered) << service.Log();
  ASSERT_EQ(Accounts(service.port, Registration("Crowd", "free")).compare(0, 2, "Y "), 0);
  constexpr int kSenders = 16, kEach = 12;
  std::atomic<bool> done{false};
  std::atomic<int> signedIn{0}, busy{0};
  std::vector<std::thread> crowd;
  for (int sender = 0; sender < kSenders; sender++)
    for (int i = 0; i < kEach; i++)
      crowd.emplace_back([&, sender] {
        std::string request = RequestText("POST", WebScriptPath(WS_ACCOUNTS), SignInForm("Crowd", "free"));
        while (!done)
        {
          int fd = Connect(service.port, Sender(sender).c_str());
          if (fd < 0)
            continue;
          send(fd, request.data(), request.size(), MSG_NOSIGNAL);
          std::string answer = ReadAnswer(fd);
          close(fd);
          signedIn += answer.compare(0, 4, "Y 0 ") == 0;
          busy += answer == "X NODB";
          if (answer == "X NODB")  // as the game does, a while before it tries again
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      });
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the queue is full and stays so
  double seconds = 0;
  std::string answer = service.SignIn(&seconds);
  auto start = std::chrono::steady_clock::now();
  std::string status = Accounts(service.port, "ac=6&un=" + webcodec::Base64Encode("Honest"));
  double statusSeconds = SecondsSince(start);
  done = true;
  EXPECT_EQ(service.program.Stop(), 0);  // answers what the crowd still has queued
  for (std::thread& t : crowd)
    t.join();
  EXPECT_EQ(answer.compare(0, 4, "Y 0 "), 0) << answer;
  // Behind the crowd's queue the player would wait for 64 hashes, and for nearly 200 were it unbounded:
  // tens of seconds on this server, where its own sign-in waits for one or two.
  EXPECT_LT(seconds, 5.0) << "the player's sign-in waited behind the crowd's";
  EXPECT_EQ(status.compare(0, 2, "Y "), 0) << status;
  EXPECT_LT(statusSeconds, 5.0) << "a status question waited behind the crowd's hashes";
  EXPECT_GT(signedIn.load(), 0);
  EXPECT_GT(busy.load(), 0) << "the password queue took the whole crowd";
  EXPECT_NE(service.Log().find("password checks past the queue of 64"), std::string::npos) << service.Log();
}

TEST(WebServiceAbuse, TheClientAddressComesFromTheTrustedProxyOnly)
{
  Served service("WebServiceProxy", {"--trusted-proxy", "127.0.0.1"});
  ASSERT_TRUE(service.registered) << service.Log();
  std::string forwarded = "X-Forwarded-For: 198.51.100.1, 203.0.113.7\r\n";
  std::string request = RequestText("GET", "/cgi-bin/common/GetIPAddress.cgi", "", forwarded);
  int proxy = Connect(service.port, "127.0.0.1");
  int stranger = Connect(service.port, Sender(0).c_str());
  ASSERT_GE(proxy, 0);
  ASSERT_GE(stranger, 0);
  send(proxy, request.data(), request.size(), MSG_NOSIGNAL);
  send(stranger, request.data(), request.size(), MSG_NOSIGNAL);
  EXPECT_EQ(ReadAnswer(proxy), "203.0.113.7");  // the address the proxy itself saw
  EXPECT_EQ(ReadAnswer(stranger), "127.0.0.2");
  close(proxy);
  close(stranger);
  // A proxy that adds its own line after the client's: the last element of the last line is its word.
  proxy = Connect(service.port, "127.0.0.1");
  ASSERT_GE(proxy, 0);
  request = RequestText("GET", "/cgi-bin/common/GetIPAddress.cgi", "",
                        "X-Forwarded-For: 198.51.100.1\r\nX-Forwarded-For: 203.0.113.9\r\n");
  send(proxy, request.data(), request.size(), MSG_NOSIGNAL);
  EXPECT_EQ(ReadAnswer(proxy), "203.0.113.9");
  close(proxy);
  EXPECT_EQ(service.program.Stop(), 0);
}

// A burst of thousands of requests from one address on kept-alive connections: past its rate it is
// answered 429 while other addresses are served, and the log stays one a person can read: what was
// answered is one line a minute (and at the stop), counted by script and status, and the refusals are
// summed up, where each request wrote a line before.
TEST(WebServiceAbuse, ABurstOfRequestsFromOneAddressIsBoundedAndWritesAFewLines)
{
  Served service("WebServiceLogBurst");
  ASSERT_TRUE(service.registered) << service.Log();
  constexpr int kConnections = 8, kEach = 400;
  std::string one = "GET " + std::string(WebScriptPath(WS_CHECK_VERSION)) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  std::vector<std::thread> clients;
  std::atomic<int> answered{0}, tooMany{0};
  for (int c = 0; c < kConnections; c++)
    clients.emplace_back([&] {
      int fd = Connect(service.port, Sender(0).c_str());
      if (fd < 0)
        return;
      std::string burst;
      for (int i = 0; i < kEach; i++)
        burst += one;
      send(fd, burst.data(), burst.size(), MSG_NOSIGNAL);
      std::string answers;
      char buffer[65536];
      int seen = 0;
      for (ssize_t n; seen < kEach && (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      {
        answers.append(buffer, size_t(n));
        seen = 0;
        for (size_t at = answers.find("HTTP/1.1 "); at != std::string::npos; at = answers.find("HTTP/1.1 ", at + 1))
          seen++;
      }
      answered += seen;
      tooMany += answers.find("HTTP/1.1 429") != std::string::npos;
      close(fd);
    });
  for (std::thread& t : clients)
    t.join();
  // Ten seconds' worth at once, then 429 and the connection's end.
  EXPECT_GE(answered.load(), 500);
  EXPECT_LT(answered.load(), kConnections * kEach);
  EXPECT_EQ(tooMany.load(), kConnections);
  EXPECT_EQ(Request(service.port, "GET", WebScriptPath(WS_CHECK_VERSION), ""), "Zorvik is up to date.");
  EXPECT_EQ(service.program.Stop(), 0);
  std::string log = service.Log();
  EXPECT_LT(std::count(log.begin(), log.end(), '\n'), 100) << log.substr(0, 4000);
  EXPECT_NE(log.find("answered in the last minute: "), std::string::npos) << log;
  EXPECT_NE(log.find("CheckVersionV2.cgi 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("over the 50 requests a second one address may send, answered 429"), std::string::npos) << log;
}

// The README's proxy recipe through the real proxies (Debian's haproxy and nginx): a client that sends
// its own two X-Forwarded-For lines is counted by the address the proxy saw. HAProxy's "option
// forwardfor" adds a line of its own after the client's; nginx's "$remote_addr" replaces them.
TEST(WebServiceAbuse, BehindHaproxyAndNginxTheAddressTheProxySawIsCounted)
{
  Served service("WebServiceRealProxies", {"--trusted-proxy", "127.0.0.1"});
  ASSERT_TRUE(service.registered) << service.Log();
  const bool ci = getenv("CI") && std::string(getenv("CI")) == "true";
  const std::string upstream = "127.0.0.1:" + std::to_string(service.port);
  const struct
  {
    const char* program;
    std::string (*config)(const std::string& listen, const std::string& upstream, const std::string& dir);
    std::vector<std::string> (*arguments)(const std::string& config, const std::string& dir);
  } proxies[] = {
      {"/usr/sbin/haproxy",
       [](const std::string& listen, const std::string& to, const std::string&) {
         return "defaults\n  mode http\n  timeout connect 5s\n  timeout client 10s\n  timeout server 10s\n"
                "frontend front\n  bind " + listen + "\n  option forwardfor\n  default_backend web\n"
                "backend web\n  server web " + to + "\n";
       },
       [](const std::string& config, const std::string&) { return std::vector<std::string>{"-db", "-f", config}; }},
      {"/usr/sbin/nginx",
       [](const std::string& listen, const std::string& to, const std::string& dir) {
         std::string temp;
         for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
           temp += "  " + std::string(kind) + "_temp_path " + dir + "/" + kind + ";\n";
         return "daemon off;\nmaster_process off;\npid " + dir + "/nginx.pid;\nerror_log " + dir + "/error.log;\n"
                "events {}\nhttp {\n  access_log off;\n" + temp + "  server {\n    listen " + listen + ";\n"
                "    location / {\n      proxy_pass http://" + to + ";\n"
                "      proxy_set_header X-Forwarded-For $remote_addr;\n    }\n  }\n}\n";
       },
       [](const std::string& config, const std::string& dir) {
         return std::vector<std::string>{"-p", dir + "/", "-e", dir + "/error.log", "-c", config};
       }},
  };
  for (const auto& proxy : proxies)
  {
    if (access(proxy.program, X_OK) != 0)
    {
      if (ci)
        ADD_FAILURE() << proxy.program << " is missing (tools/packages.txt)";
      else
        fprintf(stderr, "skipped: %s is not installed (Debian's haproxy, nginx-light)\n", proxy.program);
      continue;
    }
    std::string dir = TestMakeTempDir("WebServiceProxy");
    int port = TestReservePorts(TestPortKind::Tcp);
    ASSERT_NE(port, 0);
    std::string config = dir + "/proxy.conf";
    TestWriteFile(config, proxy.config("127.0.0.1:" + std::to_string(port), upstream, dir));
    std::vector<std::string> args{proxy.program};
    for (const std::string& a : proxy.arguments(config, dir))
      args.push_back(a);
    TestSpawnOptions how;
    how.outPath = dir + "/proxy.log";
    how.errorsToo = true;
    pid_t pid = TestSpawn(args, how);
    ASSERT_GT(pid, 0) << proxy.program;
    std::string answer;
    for (int i = 0; i < 100 && answer.empty() && waitpid(pid, nullptr, WNOHANG) == 0; i++)
    {
      int fd = Connect(port, "127.0.0.5");
      if (fd >= 0)
      {
        std::string request = RequestText("GET", "/cgi-bin/common/GetIPAddress.cgi", "",
                                          "X-Forwarded-For: 203.0.113.1\r\nX-Forwarded-For: 198.51.100.2\r\n");
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        answer = ReadAnswer(fd);
        close(fd);
      }
      if (answer.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(answer, "127.0.0.5") << proxy.program << ": " << TestReadFile(dir + "/proxy.log")
                                   << TestReadFile(dir + "/error.log");
  }
  EXPECT_EQ(service.program.Stop(), 0);
}

TEST(WebServiceAbuse, EveryLogLineHasATimeAndNoControlByteOfAClient)
{
  Served service("WebServiceLogLines");
  ASSERT_TRUE(service.registered) << service.Log();
  Accounts(service.port, Registration("Eve\n2026-01-01 00:00:00 ZorvikWebService: forged", "secret"));
  Request(service.port, "GET", "/network/\x1b[2Jcleared", "");
  EXPECT_EQ(service.program.Stop(), 0);
  std::string log = service.Log();
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
  {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    EXPECT_EQ(sscanf(line.c_str(), "%4d-%2d-%2d %2d:%2d:%2d ", &year, &month, &day, &hour, &minute, &second), 6)
        << line;
    EXPECT_EQ(line.find(": forged"), std::string::npos) << line;
  }
}

TEST(WebServiceProgram, HelpAnswersWithTheUsage)
{
  std::string dir = TestMakeTempDir("WebServiceHelp");
  Program help({"--help"}, dir + "/help.log");
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_NE(TestReadFile(help.log).find("usage: ZorvikWebService"), std::string::npos) << TestReadFile(help.log);
}
}  // namespace
