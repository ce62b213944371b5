// WebServiceProgramTest.cpp - ZorvikWebService as an operator runs it: its data folder, a restart that
// loses nothing, SIGTERM, --backup, a damaged store, the ticket key's checks and HTTPS.
#include "TestSupport.h"
#include "WebCodec.h"
#include "WebServiceCore.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
    pid = fork();
    if (pid == 0)
    {
      int in = open((input.empty() ? "/dev/null" : (logPath + ".in").c_str()), O_RDONLY);
      dup2(in, 0);
      int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 2);
      dup2(fd, 1);
      std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
      for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(kProgram.c_str(), argv.data());
      _exit(127);
    }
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

// One HTTP request to 127.0.0.1:port; the body of the answer ("" when none), over TLS when asked.
std::string Request(int port, const std::string& method, const std::string& target, const std::string& body,
                    bool tls = false)
{
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
  {
    close(fd);
    return "";
  }
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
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
}  // namespace
