// zlib wrappers, base64 and its URL-safe variant, the encrypted web payload and LZ4 blocks.
#include "EngCompression.h"

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngMemory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// Frees an EngMalloc block at scope end.
struct Block
{
  // Takes over the pointer, which may be null. Give each pointer to one Block only, since every
  // destructor frees what it holds.
  explicit Block(char* p) : ptr(p) {}
  ~Block()
  {
    if (ptr)
      EngFree(ptr, 0, "test");
  }
  char* ptr;
};

// The generator is seeded by the caller, so the same size and seed give the same bytes on each
// run. Such bytes hardly compress, which the tests below use to keep streams long.
std::string RandomBytes(size_t n, unsigned seed)
{
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s)
    c = char(rng() & 0xFF);
  return s;
}

// Shared by the payload tests: encoding and decoding must be given the same key to get the data
// back.
const char* kKey = "PAYLOAD_KEY_12";
}  // namespace

// ---- base64 -------------------------------------------------------------------------------------
TEST(Base64, Rfc4648VectorsBothWays)
{
  // The lengths run from 1 to 6, so each remainder of division by three, and with it each amount
  // of padding, occurs twice.
  struct Vector
  {
    const char* plain;
    const char* encoded;
  } vectors[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
  std::unique_ptr<EngBase64> coder(EngBase64Create());
  for (const Vector& v : vectors)
  {
    SCOPED_TRACE(v.plain);
    int n = int(strlen(v.plain));
    // The encoded size leaves out a terminator: 4 bytes make two groups, so 8.
    ASSERT_EQ(EngBase64::GetEncodedSize(n), int(strlen(v.encoded)));
    // Filled with zeros, so the text compares as a C string whether or not the encoder writes a
    // terminator.
    char out[16] = {};
    coder->Encode(v.plain, n, out);
    EXPECT_STREQ(out, v.encoded);
    char back[16] = {};
    // Starts at -1, a value no successful decode gives, to show that the decoder really wrote the
    // length.
    int length = -1;
    EXPECT_EQ(coder->Decode(v.encoded, int(strlen(v.encoded)), back, &length), n);
    EXPECT_EQ(length, n);
    EXPECT_EQ(std::string(back, size_t(n)), v.plain);
    // For 4 bytes, 4 % 3 is 1 and 3 - 1 gives two padding characters. The outer % 3 turns the 3
    // that whole groups would give into 0.
    EXPECT_EQ(EngBase64::GetPaddingCount(n), (3 - n % 3) % 3);
  }
  char out[8] = {};
  int length = 99;
  EXPECT_EQ(coder->Decode("Zm9vY", 5, out, &length), 1);  // not whole groups: length % 4, nothing written
  EXPECT_EQ(length, 99);
  // Only the text length goes in, so padding can't be taken off: two groups of four count as 6
  // bytes even if the text ends in padding. It is an upper bound for sizing a buffer.
  EXPECT_EQ(EngBase64::GetDecodedSize(8), 6);
}

TEST(Base64, UrlSafeTexts)
{
  Block abc(EngZlibGetBase64StringForString("abc"));
  EXPECT_STREQ(abc.ptr, "YWJj");
  // This variant also encodes the terminating zero. The four bytes 'a', 'b', 'c', 0 need a second
  // group, whose two padding characters are written as '_'.
  Block withZero(EngZlibEncodeStringToBase64("abc"));
  EXPECT_STREQ(withZero.ptr, "YWJjAA__");
  const unsigned char two[2] = {0xFB, 0xFF};  // "+/8=" in the standard alphabet
  Block pair(EngZlibEncodeDataToBase64(two, 2));
  EXPECT_STREQ(pair.ptr, "-.8_");
  // A writable array, because both conversions change the text in place. They swap '+' with '-',
  // '/' with '.' and '=' with '_', so the length stays the same.
  char text[] = "-.8_";
  EngZlibMakeBase64Standard(text);
  EXPECT_STREQ(text, "+/8=");
  EngZlibMakeBase64UrlSafe(text);
  EXPECT_STREQ(text, "-.8_");

  TestClearLog();
  // Null and empty input both give null; only the logged message tells them apart.
  EXPECT_EQ(EngZlibGetBase64StringForString(nullptr), nullptr);
  EXPECT_TRUE(TestLogContains("No string."));
  EXPECT_EQ(EngZlibGetBase64StringForString(""), nullptr);
  EXPECT_TRUE(TestLogContains("No data."));
  EXPECT_EQ(EngZlibEncodeStringToBase64(""), nullptr);
  EXPECT_EQ(EngZlibEncodeDataToBase64(two, 0), nullptr);
}

// ---- zlib ---------------------------------------------------------------------------------------
TEST(Zlib, RoundTripsInBothFormats)
{
  // The random part stays almost full size and the run of one letter shrinks to very little, so
  // one stream carries both kinds of data. In total it expands less than threefold, far below the
  // inflater's limit.
  std::string data = RandomBytes(3000, 1) + std::string(5000, 'a');
  for (char gzip : {char(0), char(1)})
  {
    SCOPED_TRACE(int(gzip));
    // compressBound() reckons with the short zlib wrapper. The gzip header and trailer are longer,
    // and the 64 spare bytes cover them.
    std::vector<char> out(compressBound(uLong(data.size())) + 64);
    // Goes in as the room in the buffer and comes back as the length of the stream, which the
    // inflater is then given.
    unsigned size = unsigned(out.size());
    ASSERT_TRUE(EngZlibDeflateData(data.data(), unsigned(data.size()), out.data(), &size, -1, gzip));
    unsigned length = 0;
    Block back(EngZlibInflateData(out.data(), size, &length, gzip));
    ASSERT_NE(back.ptr, nullptr);
    ASSERT_EQ(length, data.size());
    EXPECT_EQ(std::string(back.ptr, length), data);
    // The inflater puts a zero after the data without counting it in the length, so text can be
    // used as a C string.
    EXPECT_EQ(back.ptr[length], 0);
  }
  unsigned packed = 0;
  Block compressed(EngZlibCompressData("x", 1, &packed, 0));  // a stream far longer than its input
  // The zlib header and checksum alone take six bytes, so the room for the output can't be derived
  // from the input size without an allowance.
  ASSERT_NE(compressed.ptr, nullptr);
  unsigned length = 0;
  Block back(EngZlibUncompressData(compressed.ptr, packed, &length));
  ASSERT_NE(back.ptr, nullptr);
  EXPECT_EQ(std::string(back.ptr, length), "x");
}

TEST(Zlib, RefusesBombsDamageAndSmallBuffers)
{
  // 1 MB of zeros compresses about a thousand times: more than the hundredfold the inflater allows.
  std::string zeros(1000000, '\0');
  unsigned packed = 0;
  Block bomb(EngZlibCompressData(zeros.data(), unsigned(zeros.size()), &packed, 0));
  ASSERT_NE(bomb.ptr, nullptr);
  // Makes sure the stream really exceeds the limit: a hundred times its size must still be less
  // than the million bytes it expands to, so it has to be shorter than 10000 bytes.
  ASSERT_LT(packed * 100u, zeros.size());
  TestClearLog();
  // Starts at 7 to show that a refusal sets the length to zero.
  unsigned length = 7;
  EXPECT_EQ(EngZlibInflateData(bomb.ptr, packed, &length, 0), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(TestLogContains("buffer overrun"));

  std::string text = RandomBytes(500, 2);
  Block good(EngZlibCompressData(text.data(), unsigned(text.size()), &packed, 0));
  // Half of a valid stream: the header is good, but the data stops before the end marker and
  // checksum.
  std::string cut(good.ptr, packed / 2);
  TestClearLog();
  EXPECT_EQ(EngZlibUncompressData(cut.data(), unsigned(cut.size()), &length), nullptr);
  EXPECT_TRUE(TestLogContains("Could not inflate data."));
  // This fails at the header: a zlib stream carries method 8 in the low half of its first byte,
  // while 't' is 0x74.
  std::string garbage = "this is not a zlib stream at all";
  EXPECT_EQ(EngZlibUncompressData(garbage.data(), unsigned(garbage.size()), &length), nullptr);
  EXPECT_TRUE(TestLogContains("inflate() error"));

  // Four bytes can't even hold the zlib header and checksum, so this fails however well the text
  // compresses.
  char small[4];
  unsigned size = sizeof(small);
  TestClearLog();
  EXPECT_FALSE(EngZlibDeflateData(text.data(), unsigned(text.size()), small, &size, 9, 0));
  EXPECT_TRUE(TestLogContains("out buffer not big enough"));
}

// ---- Encrypted web payload ----------------------------------------------------------------------
TEST(Payload, RoundTripsForSmallAndLargeSizes)
{
  // The sizes lie around the cipher's 8-byte block: 1 and 7 have no whole block, 8 is exactly one,
  // 9 to 12 leave a tail.
  for (size_t n : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(10), size_t(12), size_t(100000)})
  {
    SCOPED_TRACE(n);
    std::string data = RandomBytes(n, unsigned(n));
    Block text(EngZlibEncryptCompressAndEncodeToBase64Data(kKey, data.data(), unsigned(n), 0, 0, nullptr));
    ASSERT_NE(text.ptr, nullptr);
    // strspn() counts the leading characters found in the set, so equality with strlen() means
    // that the whole text is URL-safe.
    EXPECT_EQ(strspn(text.ptr, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._"), strlen(text.ptr));
    unsigned length = 0;
    Block back(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(kKey, text.ptr, &length));
    ASSERT_NE(back.ptr, nullptr);
    ASSERT_EQ(length, n);
    EXPECT_EQ(std::string(back.ptr, n), data);
    EXPECT_EQ(back.ptr[n], 0);
  }
  // Zero bytes are no payload.
  TestClearLog();
  EXPECT_EQ(EngZlibEncryptCompressAndEncodeToBase64Data(kKey, "", 0, 0, 0, nullptr), nullptr);
  EXPECT_TRUE(TestLogContains("No data."));
}

TEST(Payload, BlowfishCoversWholeBlocksOnlyAndThePrefixStaysPlain)
{
  // One cipher block and a 4-byte tail, with no terminator. That is why the checks below use
  // lengths and memcmp().
  const char data[12] = {'0', '1', '2', '3', '4', '5', '6', '7', 'T', 'A', 'I', 'L'};
  unsigned packed = 0;
  Block bytes(EngZlibEncryptAndCompressData("EIGHTKEY", data, 12, &packed, 0));
  ASSERT_NE(bytes.ptr, nullptr);
  unsigned length = 0;
  // Undoes the compression only and so lays the encrypted bytes open: the first eight differ from
  // the input, the tail is unchanged.
  Block inflated(EngZlibUncompressData(bytes.ptr, packed, &length));
  ASSERT_EQ(length, 12u);
  EXPECT_NE(memcmp(inflated.ptr, data, 8), 0);
  EXPECT_EQ(memcmp(inflated.ptr + 8, "TAIL", 4), 0);

  Block prefixed(EngZlibEncryptCompressAndEncodeToBase64Data("EIGHTKEY", data, 12, 0, 2, "b="));
  ASSERT_NE(prefixed.ptr, nullptr);
  EXPECT_EQ(strncmp(prefixed.ptr, "b=", 2), 0);
  // The decoder doesn't know about the prefix, so the caller has to step over its two characters.
  Block back(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt("EIGHTKEY", prefixed.ptr + 2, &length));
  ASSERT_NE(back.ptr, nullptr);
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(memcmp(back.ptr, data, 12), 0);

  // A different key gives different bytes, never a crash.
  Block other(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt("OTHERKEY", prefixed.ptr + 2, &length));
  // The checksum covers the encrypted bytes, since encryption comes before compression. It
  // therefore matches under another key too, and a result that isn't null doesn't prove that the
  // key was right.
  ASSERT_NE(other.ptr, nullptr);
  EXPECT_NE(memcmp(other.ptr, data, 8), 0);

  TestClearLog();
  // Prefix length and prefix text belong together: a length without text is refused, and so is a
  // text with length 0.
  EXPECT_EQ(EngZlibEncryptCompressAndEncodeToBase64Data("EIGHTKEY", data, 12, 0, 2, nullptr), nullptr);
  EXPECT_EQ(EngZlibEncryptCompressAndEncodeToBase64Data("EIGHTKEY", data, 12, 0, 0, "b="), nullptr);
  EXPECT_EQ(EngZlibEncryptCompressAndEncodeToBase64Data(nullptr, data, 12, 0, 0, nullptr), nullptr);
  EXPECT_TRUE(TestLogContains("No cipher"));
  EXPECT_EQ(EngZlibEncryptCompressAndEncodeToBase64Data("SHORT", data, 12, 0, 0, nullptr), nullptr);
  EXPECT_TRUE(TestLogContains("Could not encrpyt data."));
}

TEST(Payload, BadTextsAreRefused)
{
  unsigned length = 5;
  TestClearLog();
  // Five characters aren't whole groups of four. The length that held 5 must come back as zero.
  EXPECT_EQ(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(kKey, "abcde", &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(kKey, "", &length), nullptr);
  EXPECT_TRUE(TestLogContains("No data."));
  // Four bytes, so the group count is right and only the characters are wrong: the first two lie
  // outside the alphabet.
  EXPECT_EQ(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(kKey, "\xC3\xA9xx", &length), nullptr);
  TestClearLog();
  // Well-formed base64 for "ABCDEFGH", so the text gets past the decoder and is refused by the
  // inflater.
  EXPECT_EQ(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(kKey, "QUJDREVGR0g_", &length), nullptr);
  EXPECT_TRUE(TestLogContains("Could not inflate data."));
  EXPECT_EQ(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(nullptr, "QUJD", &length), nullptr);
}

// ---- LZ4 blocks ---------------------------------------------------------------------------------
TEST(Lz4, RoundTripAndHeaderChecks)
{
  std::string texture = RandomBytes(4096, 3) + std::string(60000, 'G');
  unsigned packed = 0;
  Block block(QZCompressData(texture.data(), unsigned(texture.size()), &packed));
  ASSERT_NE(block.ptr, nullptr);
  EXPECT_LT(packed, texture.size());
  unsigned length = 0;
  Block back(QZDecompressData(block.ptr, packed, &length));
  ASSERT_NE(back.ptr, nullptr);
  ASSERT_EQ(length, texture.size());
  EXPECT_EQ(std::string(back.ptr, length), texture);

  std::string bytes(block.ptr, packed);
  auto refused = [&](std::string b, const char* why) {
    SCOPED_TRACE(why);
    // Starts at 1, so the check below shows that a refusal resets the length.
    unsigned n = 1;
    // Cleared for each case, so the message counted below comes from this refusal and not from the
    // one before.
    TestClearLog();
    EXPECT_EQ(QZDecompressData(b.data(), unsigned(b.size()), &n), nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_GT(DebugGetNumMessages(), 0);
  };
  std::string huge = bytes;
  huge[0] = huge[1] = huge[2] = huge[3] = char(0xFF);  // claims 4 GiB: refused before allocating
  refused(huge, "huge size");
  std::string bigger = bytes;
  // The size is stored low byte first. 64096 is 0xFA60, so raising the low byte from 0x60 to 0x61
  // claims 64097 without a carry.
  bigger[0] = char(bigger[0] + 1);  // one byte more than the data gives
  refused(bigger, "size mismatch");
  refused(bytes.substr(0, bytes.size() - 5), "truncated");
  // Six bytes still contain the four-byte size but not the complete header.
  refused(bytes.substr(0, 6), "header cut");
  std::string damaged = bytes;
  // Starts behind the header, so the size field stays right and the data itself must give the
  // damage away. XOR with a nonzero value changes every byte it touches.
  for (size_t i = QZ_HEADER_SIZE; i < damaged.size(); i += 7)
    damaged[i] = char(damaged[i] ^ 0x5A);
  refused(damaged, "damaged data");

  TestClearLog();
  // No input and nowhere to put the packed size are both refused with null.
  EXPECT_EQ(QZCompressData(texture.data(), 0, &packed), nullptr);
  EXPECT_TRUE(TestLogContains("No data."));
  EXPECT_EQ(QZCompressData(texture.data(), 10, nullptr), nullptr);
}
