// The direct client's address check, its list and its file.
#include "DirectClientList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
TEST(DirectClientIp, ValidAndRefusedAddresses)
{
  // A null `after` marks a refused address, and what the check leaves in the buffer is then not
  // compared.
  struct Case
  {
    const char* typed;
    bool valid;
    const char* after;
  } cases[] = {
      {"192.168.0.1", true, "192.168.0.1"}, {"10,0,0,7", true, "10.0.0.7"}, {"1.2.3", false, nullptr},
      {".1.2.3.4", false, nullptr},         {"1.2.3.4.", false, nullptr},   {"1.2.3.4.5", false, nullptr},
      {"256.1.1.1", false, nullptr},        {"1..2.33", false, nullptr},    {"1.2.3.a", false, nullptr},
  };
  for (const Case& c : cases)
  {
    char ip[64];
    std::strcpy(ip, c.typed);
    EXPECT_EQ(DirectClientIsIpValid(ip), c.valid) << c.typed;
    if (c.after)
    {
      EXPECT_STREQ(ip, c.after);
    }
  }
  // A port outside 1024 to 65535 is moved to the nearer limit, so 80 becomes 1024 and 99999
  // becomes 65535.
  EXPECT_EQ(DirectClientClampPort(80), 1024);
  EXPECT_EQ(DirectClientClampPort(99999), 65535);
  EXPECT_EQ(DirectClientClampPort(43710), 43710);
}

TEST(DirectClientIp, ListRowsDuplicatesAndFullList)
{
  DirectClientList list;
  EXPECT_EQ(list.GetRow(0), "XXX");
  ASSERT_TRUE(list.Add("10.0.0.7", "Home", 43710));
  // The same address with another port is a separate entry. With an empty name, the row starts
  // directly at the bracket.
  ASSERT_TRUE(list.Add("10.0.0.7", "", 43711));
  EXPECT_EQ(list.GetRow(0), "Home   [ 10.0.0.7 : 43710 ]");
  EXPECT_EQ(list.GetRow(1), "[ 10.0.0.7 : 43711 ]");
  EXPECT_TRUE(list.Contains("10.0.0.7", 43710));
  EXPECT_FALSE(list.Contains("10.0.0.7", 43712));
  list.Delete(0);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetEntry(0).port, 43711);
  // The port grows with the count, so each added pair is new. Port 1 below is new as well, so that
  // refusal comes from the full list and not from a duplicate.
  while (list.GetCount() < DIRECT_CLIENT_MAX_ENTRIES)
    ASSERT_TRUE(list.Add("1.2.3.4", "x", 2000 + list.GetCount()));
  EXPECT_FALSE(list.Add("1.2.3.4", "x", 1));
}

TEST(DirectClientIp, FileRoundTripAndStrictReading)
{
  std::string dir = TestMakeTempDir("DirectClientIps");
  std::string path = dir + "/Bob_IPs.txt";
  DirectClientList list;
  list.Add("192.168.0.2", "", 5000);
  // Underscores delimit the fields in the file, so Save writes the one inside this name as a
  // space. The name therefore reads back with two spaces after "Name".
  list.Add("10.0.0.1", "Name_ with a gap", 6000);
  ASSERT_TRUE(list.Save(path.c_str(), "192.168.0.9", 43710));
  EXPECT_EQ(TestReadFile(path), "192.168.0.9\n43710\n_192.168.0.2_ __ 5000\n_10.0.0.1_ _Name  with a gap_ 6000\n");

  DirectClientList back;
  char typed[64] = "";
  int port = 0;
  TestClearLog();
  ASSERT_TRUE(back.Load(path.c_str(), typed, sizeof(typed), &port));
  EXPECT_STREQ(typed, "192.168.0.9");
  EXPECT_EQ(port, 43710);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_STREQ(back.GetEntry(0).name, "");
  EXPECT_EQ(back.GetEntry(0).port, 5000);
  EXPECT_STREQ(back.GetEntry(1).name, "Name  with a gap");
  EXPECT_EQ(back.GetEntry(1).port, 6000);

  // The typed port 80 is raised to 1024, but an entry port of 70000 gets its line refused. Of the
  // seven entry lines only the first and the last survive, the last even without a line end.
  TestWriteFile(path, "1.2.3.4\r\n80\r\n_1.1.1.1_ _A_ 7000\r\nbroken line\n_2.2.2.2_ _B_ 70000\n_3.3.3.3_ _C_ 12x\n_5.5.5.5_ _E_ F_ 9000\n" +
                          std::string(200, '_') + "\n_4.4.4.4_ _D_ 8000");
  TestClearLog();
  ASSERT_TRUE(back.Load(path.c_str(), typed, sizeof(typed), &port));
  EXPECT_STREQ(typed, "1.2.3.4");
  EXPECT_EQ(port, 1024);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_STREQ(back.GetEntry(0).ip, "1.1.1.1");
  EXPECT_STREQ(back.GetEntry(1).ip, "4.4.4.4");
  EXPECT_TRUE(TestLogContains("Error in file at line <broken line>"));
  EXPECT_TRUE(TestLogContains("Error in file at line <_2.2.2.2_ _B_ 70000>"));
  EXPECT_TRUE(TestLogContains("Error in file at line <_3.3.3.3_ _C_ 12x>"));
  // A name holding "_ " ends there: the rest is no port, so the line is refused.
  EXPECT_TRUE(TestLogContains("Error in file at line <_5.5.5.5_ _E_ F_ 9000>"));

  // A missing file empties the list and keeps the typed address and port.
  ASSERT_TRUE(back.Load((dir + "/None_IPs.txt").c_str(), typed, sizeof(typed), &port));
  EXPECT_EQ(back.GetCount(), 0);
  EXPECT_STREQ(typed, "1.2.3.4");
}
}  // namespace
