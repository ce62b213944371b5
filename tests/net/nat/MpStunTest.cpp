// MpStunTest.cpp - the STUN client: the encoder and the strict parser (a table of messages), server
// names, the NAT test against answers that must be ignored, and Debian's stund on two loopback
// addresses (public address = local one, type "open"), also through the login's "StunThread" step.
#include "MpStun.h"
#include "MpStunLogin.h"
#include "NetTestServers.h"

#include "EngMemory.h"
#include "EngSettings.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// ---- Building raw messages ------------------------------------------------------------------------
struct Bytes
{
  // The raw message so far. The appending methods return the object itself, so attributes can be
  // chained in the order they go on the wire. Nothing is validated, which lets the tests build
  // broken messages.
  std::string b;
  Bytes& U8(int v)
  {
    // Keeps only the low 8 bits, so U16 can pass its value shifted but unmasked.
    b.push_back(char(v));
    return *this;
  }
  // High byte first, as STUN sends it: 3478 (0x0D96) becomes 0D 96.
  Bytes& U16(int v) { return U8(v >> 8).U8(v & 0xff); }
  Bytes& U32(EngUInt32 v) { return U16(int(v >> 16)).U16(int(v & 0xffff)); }
  Bytes& Raw(const std::string& s)
  {
    b += s;
    return *this;
  }
  // The length field is the value's real size and no padding follows. A value of 7 bytes therefore
  // also leaves the next attribute unaligned.
  Bytes& Atr(int type, const std::string& value) { return U16(type).U16(int(value.size())).Raw(value); }
  Bytes& Address(int type, int family, int port, EngUInt32 ip)
  {
    // The value is 8 bytes: a zero, the family, two for the port and four for the address. With
    // type and length the attribute takes 12.
    return U16(type).U16(8).U8(0).U8(family).U16(port).U32(ip);
  }
};

// A whole message: header with the attributes' length and a fixed transaction id, then the attributes.
std::string Message(int type, const Bytes& attributes, int lengthDelta = 0)
{
  Bytes m;
  // The length field counts the attributes only, not the 20-byte header. lengthDelta makes it lie:
  // 4 with no attributes claims 4 bytes that do not follow.
  m.U16(type).U16(int(attributes.b.size()) + lengthDelta);
  // The id is the bytes 1 to 16, which completes the header: 2 + 2 + 16 = 20 bytes.
  for (int i = 0; i < 16; ++i)
    m.U8(i + 1);
  return m.b + attributes.b;
}

bool Parse(const std::string& bytes, StunMessage* msg)
{
  return stunParseMessage(bytes.data(), unsigned(bytes.size()), msg, false);
}

StunAtrString MakeString(const char* text)
{
  // Starts zeroed, and sizeValue is the length without the terminating zero, so "user" counts as
  // 4.
  StunAtrString s{};
  EngSafeStrcpy(s.value, text, sizeof(s.value));
  s.sizeValue = EngUInt16(std::strlen(text));
  return s;
}
}  // namespace

// ================================================================================================
// Encoder and parser
// ================================================================================================
TEST(MpStun, RequestEncodesWithTheFixedLayoutAndParsesBack)
{
  StunMessage req;
  // Asks for both a changed port and a changed address; the last argument is the test number,
  // which ends up in the first byte of the transaction id.
  stunBuildReqSimple(&req, MakeString("user"), true, true, 3);
  EXPECT_EQ(req.msgHdr.id[0], 3);
  char buf[STUN_MAX_MESSAGE_SIZE];
  StunAtrString noPassword{};
  unsigned int len = stunEncodeMessage(req, buf, sizeof(buf), noPassword, false);
  // Header, CHANGE-REQUEST (8), USERNAME (4 + 4).
  ASSERT_EQ(len, 20u + 8u + 8u);
  // The explicit lengths matter: without them the strings would end at their first zero byte.
  // Length 0x0010 is 16, the two attributes of 8 bytes each.
  EXPECT_EQ(std::string(buf, 4), std::string("\x00\x01\x00\x10", 4));
  // Type 3, length 4, then the flags: 6 is the change-address bit 4 together with the change-port
  // bit 2.
  EXPECT_EQ(std::string(buf + 20, 8), std::string("\x00\x03\x00\x04\x00\x00\x00\x06", 8));
  EXPECT_EQ(std::string(buf + 28, 8), std::string("\x00\x06\x00\x04user", 8));

  StunMessage back;
  ASSERT_TRUE(stunParseMessage(buf, len, &back, false));
  EXPECT_EQ(back.msgHdr.msgType, BindRequestMsg);
  EXPECT_EQ(0, std::memcmp(back.msgHdr.id, req.msgHdr.id, 16));
  EXPECT_TRUE(back.hasChangeRequest);
  EXPECT_EQ(back.changeRequest.value, STUN_CHANGE_IP_FLAG | STUN_CHANGE_PORT_FLAG);
  EXPECT_STREQ(back.username.value, "user");

  // A password adds the 20-byte MESSAGE-INTEGRITY last; a buffer too small for the whole gives 0.
  len = stunEncodeMessage(req, buf, sizeof(buf), MakeString("pass"), false);
  // The 36 bytes from before plus 24: a 4-byte attribute header and the 20-byte hash.
  EXPECT_EQ(len, 36u + 24u);
  EXPECT_EQ(std::string(buf + 36, 4), std::string("\x00\x08\x00\x14", 4));
  // The message needs 36 bytes and gets 30. The encoder reports 0 and not a shortened length, so a
  // caller must check for 0 before sending.
  EXPECT_EQ(stunEncodeMessage(req, buf, 30, noPassword, false), 0u);
}

TEST(MpStun, ResponseWithEveryAttributeParses)
{
  std::string reason = "Bad Request.";  // 12 bytes
  // XorOnly stands last as a bare type: two bytes with neither length nor value. The parser has to
  // take it in that form, or the message would end in half an attribute header.
  Bytes a;
  a.Address(MappedAddress, 1, 40000, 0xC6336407)
      .Address(SourceAddress, 1, 3478, 0x7F000001)
      .Address(ChangedAddress, 1, 3479, 0x7F000002)
      .Address(ReflectedFrom, 1, 1, 2)
      .Address(XorMappedAddress, 1, 40000, 0xC6336407)
      .Address(SecondaryAddress, 1, 9, 9)
      .Atr(ServerName, "stund 0.97  ")
      .Atr(ErrorCode, std::string("\x00\x00\x04\x00", 4) + reason)
      .Atr(UnknownAttribute, std::string("\x00\x22\x00\x23", 4))
      .Atr(MessageIntegrity, std::string(20, 'h'))
      .U16(XorOnly);
  StunMessage m;
  ASSERT_TRUE(Parse(Message(BindResponseMsg, a), &m));
  EXPECT_EQ(m.mappedAddress.ipv4.port, 40000);
  EXPECT_EQ(m.mappedAddress.ipv4.addr, 0xC6336407u);
  EXPECT_EQ(m.changedAddress.ipv4.addr, 0x7F000002u);
  EXPECT_EQ(m.changedAddress.ipv4.port, 3479);
  // XOR-MAPPED-ADDRESS is read as it stands.
  EXPECT_EQ(m.xorMappedAddress.ipv4.addr, 0xC6336407u);
  EXPECT_TRUE(m.hasSourceAddress && m.hasReflectedFrom && m.hasSecondaryAddress && m.hasMessageIntegrity);
  EXPECT_STREQ(m.serverName.value, "stund 0.97  ");
  // The value starts 00 00 04 00: the third byte is the class (4), the fourth the number (0),
  // which together mean error 400. The reason text follows.
  EXPECT_EQ(m.errorCode.errorClass, 4);
  EXPECT_STREQ(m.errorCode.reason, reason.c_str());
  // The count is in 16-bit types, not bytes: 4 bytes hold the two types 0x0022 and 0x0023.
  EXPECT_EQ(m.unknownAttributes.numAttributes, 2);
  EXPECT_EQ(m.unknownAttributes.attrType[1], 0x23);
  EXPECT_TRUE(m.xorOnly);
}

// Every message that comes from the network is refused or accepted whole; none is read past its end
// (AddressSanitizer watches the exact-size copies below).
TEST(MpStun, ParserRefusesWhatBreaksTheRules)
{
  struct Case
  {
    const char* name;
    std::string bytes;
    bool ok;
  };
  // The size is that of the whole value, including the 4 bytes before the reason text. So 4 is an
  // error without a reason, and 261 leaves 257 bytes of text.
  auto error = [](int size) { return Bytes().Atr(ErrorCode, std::string(size_t(size), 'e')); };
  auto str = [](int type, int size) { return Bytes().Atr(type, std::string(size_t(size), 's')); };
  // Many limits are tested from both sides, such as 261 and 262 bytes for an error code. In
  // "attribute past the end" the header's length is right (12 bytes follow) and only the attribute
  // lies, claiming 12 bytes of value where 8 remain. Unknown types below 0x8000 are mandatory and
  // refuse the message; from 0x8000 on they are skipped, but their length must still fit.
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"19 bytes", Message(BindResponseMsg, Bytes()).substr(0, 19), false},
      {"header only", Message(BindResponseMsg, Bytes()), true},
      {"length claims 4 more", Message(BindResponseMsg, Bytes(), 4), false},
      {"length claims 4 fewer", Message(BindResponseMsg, Bytes().Address(MappedAddress, 1, 1, 1), -4), false},
      {"attribute past the end", Message(BindResponseMsg, Bytes().U16(MappedAddress).U16(12).U32(0).U32(0)), false},
      {"half an attribute header", Message(BindResponseMsg, Bytes().U16(MappedAddress).U8(0)), false},
      {"one stray byte", Message(BindResponseMsg, Bytes().U8(1)), false},
      {"address of 7 bytes", Message(BindResponseMsg, Bytes().Atr(MappedAddress, std::string(7, '\x01'))), false},
      {"address of 12 bytes", Message(BindResponseMsg, Bytes().Atr(ChangedAddress, std::string(12, '\x01'))), false},
      {"IPv6 family", Message(BindResponseMsg, Bytes().Address(MappedAddress, 2, 1, 1)), false},
      {"family 3", Message(BindResponseMsg, Bytes().Address(SourceAddress, 3, 1, 1)), false},
      {"change request of 3 bytes", Message(BindRequestMsg, Bytes().Atr(ChangeRequest, "abc")), false},
      {"error code of 2 bytes", Message(BindErrorResponseMsg, error(2)), false},
      {"error code of 4 bytes", Message(BindErrorResponseMsg, error(4)), true},
      {"error code of 261 bytes", Message(BindErrorResponseMsg, error(261)), true},
      {"error code of 262 bytes", Message(BindErrorResponseMsg, error(262)), false},
      {"username of 252 bytes", Message(BindRequestMsg, str(Username, 252)), true},
      {"username of 256 bytes", Message(BindRequestMsg, str(Username, 256)), false},
      {"password of 5 bytes", Message(BindRequestMsg, str(Password, 5)), false},
      {"server name of 6 bytes", Message(BindResponseMsg, str(ServerName, 6)), false},
      {"integrity of 19 bytes", Message(BindResponseMsg, str(MessageIntegrity, 19)), false},
      {"unknown attributes of 16 bytes", Message(BindErrorResponseMsg, str(UnknownAttribute, 16)), true},
      {"unknown attributes of 20 bytes", Message(BindErrorResponseMsg, str(UnknownAttribute, 20)), false},
      {"unknown attributes of 6 bytes", Message(BindErrorResponseMsg, str(UnknownAttribute, 6)), false},
      {"unknown mandatory attribute 0x0022", Message(BindResponseMsg, str(0x0022, 4)), false},
      {"unknown optional attribute 0x8023 is skipped",
       Message(BindResponseMsg, Bytes().Atr(0x8023, "abcd").Address(MappedAddress, 1, 7, 7)), true},
      {"unknown optional attribute past the end", Message(BindResponseMsg, Bytes().U16(0x8023).U16(8).U32(0)), false},
      {"xor-only alone", Message(BindResponseMsg, Bytes().U16(XorOnly)), true},
      {"xor-mapped-address under 0x0020", Message(BindResponseMsg, Bytes().Address(XorMappedAddress2, 1, 1, 1)), true},
      {"xor-mapped-address of 4 bytes", Message(BindResponseMsg, Bytes().Atr(XorMappedAddress2, "abcd")), false},
  };
  for (const Case& c : cases)
  {
    // An exact-size heap copy, so a read past the end is caught.
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    StunMessage m;
    // An empty message is passed as null with size 0, so the parser must look at the size before
    // it reads a byte.
    EXPECT_EQ(stunParseMessage(exact.empty() ? nullptr : exact.data(), unsigned(exact.size()), &m, false), c.ok)
        << c.name;
  }
  StunMessage m;
  // Accepting the message is not enough: skipping the unknown attribute must move on by exactly
  // its 4 + 4 bytes, or the address after it would be misread.
  ASSERT_TRUE(Parse(Message(BindResponseMsg, Bytes().Atr(0x8023, "abcd").Address(MappedAddress, 1, 7, 7)), &m));
  EXPECT_TRUE(m.hasMappedAddress);
  EXPECT_EQ(m.mappedAddress.ipv4.port, 7);
}

TEST(MpStun, ServerNamesAndPorts)
{
  struct Case
  {
    const char* text;
    bool ok;
    EngUInt32 ip;
    EngUInt16 port;
  };
  // Ports from 1024 to 65534 are accepted, and no port means 3478. 99999 must be refused before it
  // is narrowed to 16 bits, where it would become 34463 and pass for a valid port. Addresses and
  // ports are in host byte order.
  const Case cases[] = {
      {"127.0.0.1", true, 0x7F000001, 3478},
      {"127.0.0.2:5000", true, 0x7F000002, 5000},
      {"127.0.0.1:1024", true, 0x7F000001, 1024},
      {"127.0.0.1:65534", true, 0x7F000001, 65534},
      {"127.0.0.1:80", false, 0, 0},
      {"127.0.0.1:65535", false, 0, 0},
      {"127.0.0.1:99999", false, 0, 0},
      {"127.0.0.1:port", true, 0x7F000001, 3478},  // not a whole number: the default port
      {"1.2.3", false, 0, 0},
      {"localhost:4000", true, 0x7F000001, 4000},
  };
  for (const Case& c : cases)
  {
    StunAddress4 a{};
    EXPECT_EQ(stunParseServerName(c.text, &a), c.ok) << c.text;
    // The output is compared only on success; for a refused name the table's zeros are mere
    // fillers.
    if (c.ok)
    {
      EXPECT_EQ(a.addr, c.ip) << c.text;
      EXPECT_EQ(a.port, c.port) << c.text;
    }
  }
  for (int i = 0; i < 200; ++i)
  {
    // The range is 0x4000 to 0x7FFF. The draws are random, so many are tried to catch a value
    // outside it.
    int p = stunRandomPort();
    ASSERT_TRUE(p >= 16384 && p <= 32767) << p;
  }
}

// ================================================================================================
// The NAT test against a server of the test's own
// ================================================================================================
namespace
{
// Answers every Binding Request on 127.0.0.1:port with a response crafted by the test, for a bounded
// time.
class ScriptedStunServer
{
public:
  // script(request, the request's source port, response out) -> whether to answer.
  using Script = bool (*)(const StunMessage& req, EngUInt16 fromPort, std::string* response);

  // A constructor cannot use ASSERT, so a failed bind is only remembered and each test checks
  // IsBound. The thread starts last because Run uses the socket and its timeout from the first
  // moment.
  ScriptedStunServer(int port, Script script) : m_script(script)
  {
    m_fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(EngUInt16(port));
    a.sin_addr.s_addr = htonl(0x7F000001);
    m_bound = bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    // The 50 ms timeout keeps recvfrom from blocking for good, so Run gets to look at m_stop and
    // the destructor's join returns soon.
    timeval tv{0, 50 * 1000};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    m_thread = std::thread([this] { Run(); });
  }
  ~ScriptedStunServer()
  {
    // The order matters: the thread uses the socket until it has been joined, so closing comes
    // last.
    m_stop = true;
    m_thread.join();
    close(m_fd);
  }
  bool IsBound() const { return m_bound; }
  int Requests() const { return m_requests.load(); }

private:
  void Run()
  {
    // 200 passes of up to 50 ms each. A received datagram uses up a pass too, so the server also
    // ends after 200 datagrams, however fast they come.
    for (int i = 0; i < 200 && !m_stop; ++i)  // at most 10 s
    {
      char buf[STUN_MAX_MESSAGE_SIZE];
      sockaddr_in from{};
      socklen_t fromLen = sizeof(from);
      ssize_t n = recvfrom(m_fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
      // A timeout comes back as -1 and simply leads to the next pass, as does an empty datagram.
      if (n <= 0)
        continue;
      StunMessage req;
      if (!stunParseMessage(buf, unsigned(n), &req, false))
        continue;
      // Counted before the script decides, so requests left unanswered count as well.
      m_requests++;
      std::string response;
      if (m_script(req, ntohs(from.sin_port), &response))
        sendto(m_fd, response.data(), response.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    }
  }

  Script m_script;
  int m_fd = -1;
  bool m_bound = false;
  // Set by the destroying thread and read by Run, hence atomic; the request count crosses threads
  // the other way.
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_requests{0};
  std::thread m_thread;
};

// A Binding Response to req with MAPPED-ADDRESS 127.0.0.1:mappedPort and CHANGED-ADDRESS; idFlip changes
// one byte of the transaction id after the test number.
std::string Response(const StunMessage& req, bool idFlip, EngUInt16 mappedPort)
{
  StunMessage resp{};
  resp.msgHdr.msgType = BindResponseMsg;
  // The client matches an answer to its request by this id, so it is copied whole before the flip
  // below may spoil it.
  std::memcpy(resp.msgHdr.id, req.msgHdr.id, 16);
  // Byte 0, the test number, stays right. A client comparing only that byte would take the answer;
  // one comparing all 16 must not.
  if (idFlip)
    resp.msgHdr.id[9] ^= 0x55;
  resp.hasMappedAddress = true;
  resp.mappedAddress = {0, 1, {mappedPort, 0x7F000001}};
  resp.hasChangedAddress = true;
  resp.changedAddress = {0, 1, {3479, 0x7F000002}};
  char buf[STUN_MAX_MESSAGE_SIZE];
  StunAtrString none{};
  unsigned int len = stunEncodeMessage(resp, buf, sizeof(buf), none, false);
  return std::string(buf, len);
}
}  // namespace

TEST(MpStun, NoServerAnswerIsBlocked)
{
  int clientPort = TestReservePorts(TestPortKind::Udp, 2);
  int silentPort = TestReservePorts(TestPortKind::Udp, 2);
  ASSERT_NE(clientPort, 0);
  EngSettingsSet(STUN_SETTING_SERVER, ("127.0.0.1:" + std::to_string(silentPort)).c_str());
  // Both outputs start with values that are not the expected ones, so the checks prove that a
  // failed query resets them and does not just leave them alone. 16 characters hold the longest
  // address, 15 digits and dots, and its zero.
  char address[16] = "x";
  EngUInt16 port = 1;
  EXPECT_FALSE(MpSystemGetNetAddressFromStunServer(EngUInt16(clientPort), address, &port, false));
  EXPECT_STREQ(address, "0.0.0.0");
  EXPECT_EQ(port, 0);
  // Settings outlive the test, so the silent server must not stay behind for the next one.
  EngSettingsSet(STUN_SETTING_SERVER, nullptr);
}

// An answer whose transaction id is not the request's (only its test number guessed) is not taken: the
// public address it names never reaches the lobby.
TEST(MpStun, AnswerWithAForeignTransactionIdIsIgnored)
{
  int serverPort = TestReservePorts(TestPortKind::Udp, 2);
  // The script is a plain function pointer, so the lambda cannot capture; what it needs comes in
  // through its parameters.
  ScriptedStunServer server(serverPort, [](const StunMessage& req, EngUInt16 from, std::string* out) {
    *out = Response(req, true, from);
    return true;
  });
  ASSERT_TRUE(server.IsBound());
  StunAddress4 dest{EngUInt16(serverPort), 0x7F000001};
  StunAddress4 mapped{};
  bool preserve = false;
  bool hairpin = false;
  // With each answer discarded the outcome must be the same as with no server at all: blocked, and
  // no mapped address.
  EXPECT_EQ(stunNatType(dest, false, &preserve, &hairpin, TestReservePorts(TestPortKind::Udp, 2), &mapped), StunTypeBlocked);
  EXPECT_GT(server.Requests(), 2);  // the requests went out and were retried
  EXPECT_EQ(mapped.addr, 0u);
}

// Datagrams that keep arriving (answers to nothing) never hold the test beyond its time: it ends while
// the flood still goes on.
TEST(MpStun, FloodOfStrayDatagramsDoesNotHoldTheTest)
{
  int localPort = TestReservePorts(TestPortKind::Udp, 2);
  int silentPort = TestReservePorts(TestPortKind::Udp, 2);
  std::atomic<bool> stop{false};
  std::atomic<bool> flooding{true};
  // The flood aims at the client's own local port, while the server asked never answers. The
  // stray's id is zeroed by replacing 16 bytes from offset 4, just after type and length.
  std::thread flood([&] {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(EngUInt16(localPort));
    to.sin_addr.s_addr = htonl(0x7F000001);
    // A well-formed answer to no request (test number 0), every 20 ms for at most 30 s.
    const std::string stray = Message(BindResponseMsg, Bytes()).replace(4, 16, std::string(16, '\0'));
    for (int i = 0; i < 1500 && !stop; ++i)
    {
      sendto(fd, stray.data(), stray.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    flooding = false;
    close(fd);
  });
  StunAddress4 dest{EngUInt16(silentPort), 0x7F000001};
  // The three outputs are optional: null is passed where the caller does not want them.
  EXPECT_EQ(stunNatType(dest, false, nullptr, nullptr, localPort, nullptr), StunTypeBlocked);
  // Must be read before stop is set. Had the strays held the query until they ended, the flood
  // would be over and this false. The checks here are EXPECT, as an ASSERT would return past the
  // join and destroy a running thread, which ends the program.
  EXPECT_TRUE(flooding.load());
  stop = true;
  flood.join();
}

TEST(MpStun, AnswerWithTheRequestsIdIsTaken)
{
  int serverPort = TestReservePorts(TestPortKind::Udp, 2);
  // The response is filled in for each request, but returning false keeps it from being sent, so
  // tests with other numbers time out.
  ScriptedStunServer server(serverPort, [](const StunMessage& req, EngUInt16 from, std::string* out) {
    // Only test I is answered (by the server itself); the mapped address is ours: a firewall.
    *out = Response(req, false, from);
    return req.msgHdr.id[0] == 1;
  });
  ASSERT_TRUE(server.IsBound());
  StunAddress4 dest{EngUInt16(serverPort), 0x7F000001};
  StunAddress4 mapped{};
  int localPort = TestReservePorts(TestPortKind::Udp, 2);
  // The mapped address equals the local one, so nothing translates addresses; the missing answers
  // to the other tests make it a firewall and not "open".
  EXPECT_EQ(stunNatType(dest, false, nullptr, nullptr, localPort, &mapped), StunTypeFirewall);
  EXPECT_EQ(mapped.addr, 0x7F000001u);
  // The script echoes the source port it saw, so this also shows that the query was sent from the
  // port it was given.
  EXPECT_EQ(mapped.port, localPort);
}

// ================================================================================================
// Debian's stund on 127.0.0.1 and 127.0.0.2
// ================================================================================================
namespace
{
class MpStunServerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!TestStunServer::IsInstalled())
    {
      // On the build server a missing package must fail, or these tests would silently stop
      // running there. Elsewhere they are skipped.
      if (getenv("CI") && std::string(getenv("CI")) == "true")
        FAIL() << "stund (package stun-server) is missing";
      GTEST_SKIP() << "stund (package stun-server) is not installed";
    }
    int port = TestReservePorts(TestPortKind::Udp, 2);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(m_server.Start("127.0.0.1", "127.0.0.2", port));
    EngSettingsSet(STUN_SETTING_SERVER, ("127.0.0.1:" + std::to_string(port)).c_str());
    // The alternative is silent: a working default server must be enough.
    EngSettingsSet(STUN_SETTING_SERVER_ALTERNATIVE, ("127.0.0.1:" + std::to_string(TestReservePorts(TestPortKind::Udp, 2))).c_str());
    // A result is held for the program's life, so one from an earlier test would otherwise be
    // returned without asking this server.
    MpSystemClearStunResult();
  }
  void TearDown() override
  {
    // Runs even when SetUp skipped or failed, so it relies on nothing that SetUp may not have
    // reached.
    EngSettingsSet(STUN_SETTING_SERVER, nullptr);
    EngSettingsSet(STUN_SETTING_SERVER_ALTERNATIVE, nullptr);
    MpSystemClearStunResult();
    MpSystemSetStunVerbose(false);
  }
  TestStunServer m_server;
};
}  // namespace

TEST_F(MpStunServerTest, LoopbackIsOpenWithTheLocalAddress)
{
  int localPort = TestReservePorts(TestPortKind::Udp, 2);
  StunAddress4 dest{EngUInt16(m_server.GetPort()), 0x7F000001};
  bool preserve = false;
  bool hairpin = false;
  StunAddress4 mapped{};
  EXPECT_EQ(stunNatType(dest, false, &preserve, &hairpin, localPort, &mapped), StunTypeOpen);
  EXPECT_EQ(mapped.addr, 0x7F000001u);
  EXPECT_EQ(mapped.port, localPort);
  EXPECT_TRUE(preserve);
  EXPECT_TRUE(hairpin);

  // Switched on for the log lines checked below; TearDown switches it off again.
  MpSystemSetStunVerbose(true);
  char address[16] = "";
  EngUInt16 port = 0;
  localPort = TestReservePorts(TestPortKind::Udp, 2);
  EXPECT_TRUE(MpSystemGetNetAddressFromStunServer(EngUInt16(localPort), address, &port, false));
  EXPECT_STREQ(address, "127.0.0.1");
  EXPECT_EQ(port, localPort);
  EXPECT_TRUE(TestLogContains("STUN> Open"));
  EXPECT_TRUE(TestLogContains("STUN> Client version: 0.96"));
}

// The login's step: the query runs on "StunThread"; the result is held for the program's life.
TEST_F(MpStunServerTest, StunThreadHoldsTheResult)
{
  MpSystemSetStunVerbose(true);
  int localPort = TestReservePorts(TestPortKind::Udp, 2);
  MpSystemStartStunThread(EngUInt16(localPort));
  char address[16] = "";
  EngUInt16 port = 0;
  // Nothing waits between the start and this call, so the result must be complete by the time it
  // returns true.
  ASSERT_TRUE(MpSystemGetStunResult(address, &port));
  EXPECT_STREQ(address, "127.0.0.1");
  EXPECT_EQ(port, localPort);
  // Clears the first run's lines, so the message found below can only come from the second start,
  // which must find the held result and not query again.
  TestClearLog();
  MpSystemStartStunThread(EngUInt16(localPort));
  EXPECT_TRUE(TestLogContains("MPS> Got STUN address already."));
}
