// LobbyJoinProofTest.cpp - the join's secret at the end of PEER_JOIN, the handshake's proof and the
// HMAC under it.
#include "LobbyProtocol.h"
#include "WireDigest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(LobbyJoinProof, PeerJoinCarriesTheSecretAtItsEndOrNothing)
{
  KRsPeerJoinMsg m;
  m.tableId = 3;
  m.userId = 30090;
  m.netIp = "203.0.113.2";
  m.netPort = 40000;
  const LobbyBytes old = LobbyBuildPeerJoin(m);
  ASSERT_EQ(old.size(), LOBBY_PEER_JOIN_SIZE);
  m.hasSecret = true;
  // The bytes run 1, 8, 15 and so on, so a shifted, swapped or dropped byte would show in the
  // comparison.
  for (size_t i = 0; i < m.secret.size(); ++i)
    m.secret[i] = uint8_t(i * 7 + 1);
  const LobbyBytes bytes = LobbyBuildPeerJoin(m);
  ASSERT_EQ(bytes.size(), LOBBY_PEER_JOIN_SECRET_SIZE);
  EXPECT_TRUE(std::equal(old.begin(), old.end(), bytes.begin()));  // the old fields first, unchanged

  KRsPeerJoinMsg got;
  ASSERT_TRUE(LobbyParsePeerJoin(bytes, &got));
  EXPECT_TRUE(got.hasSecret);
  EXPECT_EQ(got.secret, m.secret);
  EXPECT_EQ(got.netIp, "203.0.113.2");
  // The same struct is parsed into again, so hasSecret is still true from the call before and the
  // parser has to clear it.
  ASSERT_TRUE(LobbyParsePeerJoin(old, &got));
  EXPECT_FALSE(got.hasSecret);
  // A tail that is not a whole secret.
  for (size_t size : {LOBBY_PEER_JOIN_SIZE + 4, LOBBY_PEER_JOIN_SECRET_SIZE - 1, LOBBY_PEER_JOIN_SECRET_SIZE + 1})
  {
    LobbyBytes cut = bytes;
    // Shortens the full message for the first two sizes and adds one zero byte for the last; the
    // parser must refuse extra bytes as well as missing ones.
    cut.resize(size, 0);
    EXPECT_FALSE(LobbyParsePeerJoin(cut, &got)) << size;
  }
}

TEST(LobbyJoinProof, AProofServesOnlyItsSenderReceiverTypeAndSecret)
{
  LobbyJoinSecret secret{}, other{};
  // The two secrets differ only in the lowest bit of each byte.
  secret.fill(0x5a);
  other.fill(0x5b);
  const uint64_t guest = 0x1122334455667788ull, host = 0x99aabbccddeeff01ull;
  const LobbyJoinProof proof = LobbyMakeJoinProof(secret, LOBBY_EXT_JOIN_CONNECT_1, guest, host);
  EXPECT_TRUE(LobbyCheckJoinProof(proof, secret, LOBBY_EXT_JOIN_CONNECT_1, guest, host));
  struct Case
  {
    const char* what;
    LobbyJoinSecret secret;
    uint8_t type;
    uint64_t sender, receiver;
  };
  // The proof stays the same while each row alters one part of what it was made for; the text in
  // what names the row when a check fails.
  const Case refused[] = {
    {"another secret", other, LOBBY_EXT_JOIN_CONNECT_1, guest, host},
    {"the answer's type", secret, LOBBY_EXT_JOIN_CONNECT_2, guest, host},
    {"the identities turned round", secret, LOBBY_EXT_JOIN_CONNECT_1, host, guest},
    {"another sender", secret, LOBBY_EXT_JOIN_CONNECT_1, guest + 1, host},
  };
  for (const Case& c : refused)
    EXPECT_FALSE(LobbyCheckJoinProof(proof, c.secret, c.type, c.sender, c.receiver)) << c.what;
  LobbyJoinProof flipped = proof;
  // Byte 31 is the last one, so a comparison that stopped early would miss this change.
  flipped[31] ^= 1;
  EXPECT_FALSE(LobbyCheckJoinProof(flipped, secret, LOBBY_EXT_JOIN_CONNECT_1, guest, host));
  // The 31 bytes passed are all correct, so only the length can give them away. The empty proof
  // after it would match if just the bytes present were compared.
  EXPECT_FALSE(LobbyCheckJoinProof(LobbySpan(proof).first(31), secret, LOBBY_EXT_JOIN_CONNECT_1, guest, host));
  EXPECT_FALSE(LobbyCheckJoinProof({}, secret, LOBBY_EXT_JOIN_CONNECT_1, guest, host));
}

// RFC 4231, test case 2.
TEST(LobbyJoinProof, HmacSha256OfAKnownCase)
{
  const std::string key = "Jefe", data = "what do ya want for nothing?";
  uint8_t mac[WIRE_SHA256_SIZE];
  WireHmacSha256(reinterpret_cast<const uint8_t*>(key.data()), key.size(),
                 reinterpret_cast<const uint8_t*>(data.data()), data.size(), mac);
  std::string hex;
  for (uint8_t b : mac)
  {
    // Room for two digits and the terminating zero. The format keeps a leading zero, so byte 0x04
    // becomes "04" and the text keeps two digits for each byte.
    char two[3];
    snprintf(two, sizeof(two), "%02x", b);
    hex += two;
  }
  EXPECT_EQ(hex, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}
