// Encrypted record files (AES-128 CTR), Blowfish buffers and digests: published vectors and round trips.
#include "EngEncryption.h"

#include "EngFile.h"
#include "EngMemory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <tomcrypt.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Checks the encryption layer against known answers and by round trips, with hex text as the
// common form for comparing bytes. Record encryption puts a 16-byte counter block in front of the
// data and depends on a key set beforehand by EngEncryptionInit; the file functions build on that
// layout. AesBlock computes expected keystream blocks directly with the library, so counter
// handling is checked independently of the engine. Blowfish takes its key with each call, and the
// digests need none.
std::string Hex(const void* data, size_t size)
{
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < size; ++i)
  {
    unsigned char b = static_cast<const unsigned char*>(data)[i];
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// Takes two digits at a time, so "0a1" gives the one byte 0x0a and the odd last digit is dropped.
// Text that does not start with a hex digit makes std::stoi throw.
std::vector<unsigned char> Unhex(const std::string& hex)
{
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// AES-128 of one block under a 16-byte key, straight from the library, to check the counter blocks.
std::string AesBlock(const char* key16, const unsigned char* block)
{
  symmetric_key k;
  // 16 is the key length in bytes and 0 asks for the cipher's default number of rounds. EXPECT is
  // used because ASSERT needs a function that returns void.
  EXPECT_EQ(aes_setup(reinterpret_cast<const unsigned char*>(key16), 16, 0, &k), CRYPT_OK);
  unsigned char out[16];
  aes_ecb_encrypt(block, out, &k);
  return Hex(out, 16);
}

// With no padding involved, AesBlock can read the same 16 bytes directly as its key.
const char* kPassPhrase = "Thats my Kung Fu";  // 16 characters: the whole key

struct EncryptionFixture : testing::Test
{
  // The key is state shared by all calls, and another test leaves "abc" behind, so it is set again
  // before each test.
  void SetUp() override { ASSERT_TRUE(EngEncryptionInit(kPassPhrase)); }
};
}  // namespace

// ---- Key ----------------------------------------------------------------------------------------
TEST(Encryption, PassPhraseLengthsAndPadding)
{
  TestClearLog();
  // 17 characters, one more than the key holds: the phrase is refused, not shortened.
  EXPECT_FALSE(EngEncryptionInit("12345678901234567"));
  EXPECT_TRUE(TestLogContains("Invalid password"));
  EXPECT_FALSE(EngEncryptionInit(""));
  EXPECT_FALSE(EngEncryptionInit(nullptr));

  // A three-character phrase is those bytes and 13 zeros: the keystream shows which key was used.
  ASSERT_TRUE(EngEncryptionInit("abc"));
  // Laid out as counter block, record, and one spare byte for the terminating zero.
  unsigned char block[16 + 16 + 1] = {};
  ASSERT_TRUE(EngEncryptionDecrypt(block, 16));  // zero counter, zero text: the first keystream block
  // The initializer fills the other 13 elements with zeros, which is exactly the padding expected.
  const char padded[16] = {'a', 'b', 'c'};
  unsigned char zero[16] = {};
  EXPECT_EQ(Hex(block, 16), AesBlock(padded, zero));
}

// ---- AES-CTR ------------------------------------------------------------------------------------
TEST_F(EncryptionFixture, KeystreamMatchesPublishedVector)
{
  // AES-128 of "Two One Nine Two" under "Thats my Kung Fu" is 29c3505f571420f6402299b31a02d73a: with that
  // counter block and an all-zero record, decryption yields exactly the keystream.
  unsigned char block[16 + 32 + 1] = {};
  // Copies 16 characters without the string's zero, so the record behind the counter stays all
  // zeros.
  memcpy(block, "Two One Nine Two", 16);
  ASSERT_TRUE(EngEncryptionDecrypt(block, 32));
  // Decryption works in place and moves the text to the front, over the counter block. The first
  // 16 bytes are therefore the first keystream block, and the second follows at offset 16.
  EXPECT_EQ(Hex(block, 16), "29c3505f571420f6402299b31a02d73a");
  // The next counter is the block plus one, little-endian: byte 0 goes up.
  unsigned char next[16];
  memcpy(next, "Two One Nine Two", 16);
  // 'T' (0x54) becomes 'U' (0x55) and the other 15 bytes stay.
  next[0]++;
  EXPECT_EQ(Hex(block + 16, 16), AesBlock(kPassPhrase, next));
  EXPECT_EQ(block[32], 0);
}

TEST_F(EncryptionFixture, CounterCarriesIntoTheNextByte)
{
  // Read little-endian, the low bytes FF 01 are 0x01FF; plus one is 0x0200, stored as 00 02. The
  // 0x7F at the far end must not change, since the carry stops at byte 1.
  unsigned char iv[16] = {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F};
  unsigned char block[16 + 32 + 1] = {};
  memcpy(block, iv, 16);
  ASSERT_TRUE(EngEncryptionDecrypt(block, 32));
  unsigned char next[16];
  memcpy(next, iv, 16);
  next[0] = 0x00;
  next[1] = 0x02;
  EXPECT_EQ(Hex(block, 16), AesBlock(kPassPhrase, iv));
  EXPECT_EQ(Hex(block + 16, 16), AesBlock(kPassPhrase, next));

  // All 16 bytes at 0xFF wrap to zero.
  unsigned char full[16 + 32 + 1];
  // Clears everything first and then sets only the counter, so the record is zero and the output
  // is pure keystream.
  memset(full, 0, sizeof(full));
  memset(full, 0xFF, 16);
  ASSERT_TRUE(EngEncryptionDecrypt(full, 32));
  unsigned char zero[16] = {};
  EXPECT_EQ(Hex(full + 16, 16), AesBlock(kPassPhrase, zero));
}

TEST_F(EncryptionFixture, EncryptReturnsCounterBlockAndRoundTrips)
{
  const char record[5] = {'h', 'e', 'l', 'l', 'o'};
  // The result is 16 + 5 = 21 bytes, the counter block and then the encrypted record. The caller
  // owns it and releases it with EngFree.
  unsigned char* a = static_cast<unsigned char*>(EngEncryptionEncrypt(record, 5));
  unsigned char* b = static_cast<unsigned char*>(EngEncryptionEncrypt(record, 5));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Fresh random counter blocks: two encryptions of one record differ.
  EXPECT_NE(memcmp(a, b, 16), 0);
  EXPECT_NE(memcmp(a + 16, b + 16, 5), 0);
  // Decrypts a copy, because the call overwrites its buffer.
  std::vector<unsigned char> block(a, a + 21);
  block.push_back(0xEE);  // room for the terminator
  ASSERT_TRUE(EngEncryptionDecrypt(block.data(), 5));
  EXPECT_EQ(memcmp(block.data(), record, 5), 0);
  // The zero goes directly behind the text, at index 5, not at the end of the buffer.
  EXPECT_EQ(block[5], 0);
  EngFree(a, 0, "test");
  EngFree(b, 0, "test");

  TestClearLog();
  EXPECT_EQ(EngEncryptionEncrypt(record, 0), nullptr);
  EXPECT_EQ(EngEncryptionEncrypt(nullptr, 5), nullptr);
  EXPECT_TRUE(TestLogContains("Invalid data"));
}

// ---- Files --------------------------------------------------------------------------------------
TEST_F(EncryptionFixture, FileRoundTripAndRefusals)
{
  std::string dir = TestMakeTempDir("encryption");
  std::string path = dir + "/record.dat";
  std::vector<unsigned char> record(1000);
  // The pattern repeats only after 256 bytes, so neighbouring 16-byte blocks differ and a swapped
  // or repeated block would show. For example, i = 37 gives 262, stored as 6.
  for (size_t i = 0; i < record.size(); ++i)
    record[i] = static_cast<unsigned char>(i * 7 + 3);
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(path.c_str(), record.data(), int(record.size())));
  // 1000 bytes of record plus the 16-byte counter block.
  EXPECT_EQ(TestReadFile(path).size(), 1016u);
  // The caller passes the record's size; the check adds the 16 bytes itself.
  EXPECT_TRUE(EngEncryptionIsFileSizeOk(path.c_str(), 1000));
  EXPECT_FALSE(EngEncryptionIsFileSizeOk(path.c_str(), 999));

  std::vector<unsigned char> back(1000, 0);
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(path.c_str(), back.data(), 1000));
  EXPECT_EQ(back, record);

  // One byte too long, or cut short: refused with a line, the buffer untouched.
  std::string bytes = TestReadFile(path);
  // The lengths are 1017, 1015, 16 and 0 bytes against the 1016 expected.
  struct Case
  {
    const char* name;
    std::string content;
  } cases[] = {{"long", bytes + "x"}, {"short", bytes.substr(0, 1015)}, {"header only", bytes.substr(0, 16)},
               {"empty", ""}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string bad = dir + "/bad.dat";
    TestWriteFile(bad, c.content);
    // The 0xAB fill reveals any write: the size must be checked before the caller's buffer is
    // touched, so defaults placed there survive a refusal.
    std::vector<unsigned char> untouched(1000, 0xAB);
    TestClearLog();
    EXPECT_FALSE(EngEncryptionReadFromFileAndDecrypt(bad.c_str(), untouched.data(), 1000));
    EXPECT_TRUE(TestLogContains(("Bad size in file <" + bad + ">").c_str()));
    EXPECT_EQ(untouched, std::vector<unsigned char>(1000, 0xAB));
  }
  TestClearLog();
  EXPECT_FALSE(EngEncryptionReadFromFileAndDecrypt((dir + "/missing.dat").c_str(), back.data(), 1000));
  // A missing file is logged with the same text as one of the wrong size, so this line alone does
  // not tell the two apart.
  EXPECT_TRUE(TestLogContains("Bad size in file <"));
  EXPECT_FALSE(EngEncryptionReadFromFileAndDecrypt("", back.data(), 1000));
  EXPECT_FALSE(EngEncryptionReadFromFileAndDecrypt(path.c_str(), nullptr, 1000));

  // The format has no tag: a changed byte of the right-sized file changes that record byte only, and
  // the loaders' own checks must catch it.
  std::string flipped = bytes;
  // Offset 26 in the file is byte 10 of the record. Counter mode only XORs the keystream in, so
  // flipping 0x40 there flips the same bit of the decrypted byte and nothing else.
  flipped[16 + 10] = char(flipped[16 + 10] ^ 0x40);
  TestWriteFile(path, flipped);
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(path.c_str(), back.data(), 1000));
  for (size_t i = 0; i < record.size(); ++i)
    EXPECT_EQ(back[i], i == 10 ? (record[i] ^ 0x40) : record[i]) << i;
}

TEST_F(EncryptionFixture, RecordsOneAfterAnotherInAnOpenFile)
{
  std::string path = TestMakeTempDir("encryption_open") + "/two.dat";
  // The array sizes include the terminating zero (11 + 1 and 19 + 1), so the zeros are stored too
  // and the strings compare directly after reading.
  const char first[12] = "first rec..";
  const char second[20] = "the second record..";
  {
    EngFile file;
    ASSERT_TRUE(file.CreateForWriting(path.c_str(), 0));
    EXPECT_TRUE(EngEncryptionEncryptAndWriteToOpenFile(&file, first, sizeof(first)));
    EXPECT_TRUE(EngEncryptionEncryptAndWriteToOpenFile(&file, second, sizeof(second)));
    EXPECT_FALSE(EngEncryptionEncryptAndWriteToOpenFile(nullptr, second, sizeof(second)));
    // Closes the file before it is opened again for reading below.
    file.Close();
  }
  EngFile file;
  ASSERT_TRUE(file.OpenForReading(path.c_str(), 0, 1));
  // The file holds 16 + 12 and 16 + 20 bytes, 64 in all. The check adds one counter block by
  // itself, so the second one has to be added here: 12 + 20 + 16 = 48.
  EXPECT_TRUE(EngEncryptionIsOpenFileSizeOk(&file, sizeof(first) + sizeof(second) + 16));
  char a[sizeof(first)] = {}, b[sizeof(second)] = {};
  // Records carry no length or name, so they must be read in the order and with the sizes they
  // were written.
  EXPECT_TRUE(EngEncryptionReadFromOpenFileAndDecrypt(&file, a, sizeof(a)));
  EXPECT_TRUE(EngEncryptionReadFromOpenFileAndDecrypt(&file, b, sizeof(b)));
  EXPECT_STREQ(a, first);
  EXPECT_STREQ(b, second);
  EXPECT_FALSE(EngEncryptionReadFromOpenFileAndDecrypt(&file, a, sizeof(a)));  // nothing left
  EXPECT_FALSE(EngEncryptionIsOpenFileSizeOk(nullptr, 1));
}

// ---- Blowfish -----------------------------------------------------------------------------------
TEST(Blowfish, PublishedVectors)
{
  struct Vector
  {
    std::string key, plain, cipher;
  } vectors[] = {
    {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
    {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
    {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
    {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
  };
  for (const Vector& v : vectors)
  {
    SCOPED_TRACE(v.key);
    std::vector<unsigned char> keyBytes = Unhex(v.key);
    // The key is handed over as a C string, so a zero byte would end it early; none of these keys
    // contains one.
    std::string key(keyBytes.begin(), keyBytes.end());
    std::vector<unsigned char> block = Unhex(v.plain);
    ASSERT_TRUE(EngEncryptionEncryptDataUsingBlowfishEncryption(key.c_str(), block.data(), 8));
    EXPECT_EQ(Hex(block.data(), 8), v.cipher);
    // Both directions work in place, so the block just encrypted is the input here.
    ASSERT_TRUE(EngEncryptionDecryptDataUsingBlowfishEncryption(key.c_str(), block.data(), 8));
    EXPECT_EQ(Hex(block.data(), 8), v.plain);
  }
  // A text key of 26 characters runs through the key schedule cyclically.
  char text[9] = "BLOWFISH";
  // Only the 8 letters are encrypted; the array's ninth byte is the string's zero.
  ASSERT_TRUE(EngEncryptionEncryptDataUsingBlowfishEncryption("abcdefghijklmnopqrstuvwxyz", text, 8));
  EXPECT_EQ(Hex(text, 8), "324ed0fef413a203");
}

TEST(Blowfish, TailStaysClearAndBadArgumentsAreRefused)
{
  unsigned char buffer[20], original[20];
  for (int i = 0; i < 20; ++i)
    original[i] = buffer[i] = static_cast<unsigned char>(i);
  ASSERT_TRUE(EngEncryptionEncryptDataUsingBlowfishEncryption("KEYKEYKEY", buffer, 20));
  EXPECT_NE(memcmp(buffer, original, 8), 0);
  EXPECT_NE(memcmp(buffer + 8, original + 8, 8), 0);
  // Only whole 8-byte blocks are transformed. Of 20 bytes, two blocks change and the last 20 - 16
  // = 4 stay as they were, in both directions.
  EXPECT_EQ(memcmp(buffer + 16, original + 16, 4), 0);
  ASSERT_TRUE(EngEncryptionDecryptDataUsingBlowfishEncryption("KEYKEYKEY", buffer, 20));
  EXPECT_EQ(memcmp(buffer, original, 20), 0);

  TestClearLog();
  // Seven characters are too few, while the 8-byte keys above are accepted.
  EXPECT_FALSE(EngEncryptionEncryptDataUsingBlowfishEncryption("SEVEN77", buffer, 20));
  EXPECT_TRUE(TestLogContains("Invalid key."));
  EXPECT_FALSE(EngEncryptionEncryptDataUsingBlowfishEncryption(nullptr, buffer, 20));
  EXPECT_FALSE(EngEncryptionEncryptDataUsingBlowfishEncryption("KEYKEYKEY", buffer, 7));
  EXPECT_TRUE(TestLogContains("Invalid data (must be at least 8 bytes long)."));
  // The earlier decryption restored the buffer, so equality here shows that the refused calls
  // changed nothing.
  EXPECT_EQ(memcmp(buffer, original, 20), 0);
}

// ---- Digests ------------------------------------------------------------------------------------
TEST(Digest, PublishedVectors)
{
  EngUInt8 sha[ENG_SHA256_SIZE], md5[ENG_MD5_SIZE];
  ASSERT_TRUE(EngEncryptionSha256("abc", 3, sha));
  EXPECT_EQ(Hex(sha, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Null is accepted when the length is 0 and gives the digest of the empty message; with a length
  // of 4, as in the last check, it is refused.
  ASSERT_TRUE(EngEncryptionSha256(nullptr, 0, sha));
  EXPECT_EQ(Hex(sha, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const char* longer = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  // These 56 characters plus at least 9 bytes of padding and length exceed one 64-byte block, so
  // the digest has to run over a second block.
  ASSERT_TRUE(EngEncryptionSha256(longer, unsigned(strlen(longer)), sha));
  EXPECT_EQ(Hex(sha, 32), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  ASSERT_TRUE(EngEncryptionMd5("abc", 3, md5));
  EXPECT_EQ(Hex(md5, 16), "900150983cd24fb0d6963f7d28e17f72");
  ASSERT_TRUE(EngEncryptionMd5("", 0, md5));
  EXPECT_EQ(Hex(md5, 16), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_FALSE(EngEncryptionMd5(nullptr, 4, md5));
}
