// The user-data folder and its helpers, and directory listings.
#include "EngDebug.h"
#include "EngDirList.h"
#include "EngFile.h"
#include "EngPrefFolder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A folder that cannot be opened or prepared gives an empty vector, just as an empty folder does,
// so tests of failures use DirList directly.
std::vector<std::string> List(const std::string& dir, char includeParent, DirListFilterCallback filter = nullptr)
{
  std::vector<std::string> names;
  DirList list;
  list.SetIncludeParentDir(includeParent);
  if (!list.OpenDir(dir.c_str(), filter, nullptr, 1) || !list.PrepareToGetFilenamesInDir())
    return names;
  // The end is marked by an empty string, not by null, which is why the first character can be
  // read without a check.
  for (const char* n = list.GetNextFilenameInDir(); n[0]; n = list.GetNextFilenameInDir())
    names.push_back(n);
  // Asking again after the end must give the empty string once more, not start over.
  EXPECT_STREQ(list.GetNextFilenameInDir(), "");
  list.CleanupAfterGettingFilenamesInDir();
  return names;
}

char OnlyDat(int, const char* name, const char*, void*)
{
  // The size test comes first because size() - 4 would wrap round for a shorter name. It also
  // refuses a bare ".dat": "A.dat" has 5 characters and passes, ".dat" has 4 and does not.
  std::string n(name);
  return n.size() > 4 && n.substr(n.size() - 4) == ".dat";
}

class PrefFolder : public testing::Test
{
protected:
  void SetUp() override
  {
    // Set anew for each test, since one of them leaves the name empty.
    PrefFolderSetFolderName("ZorvikTest");
    // XDG_DATA_HOME has to be set before these tests run, as a null from getenv cannot make a
    // std::string.
    main = std::string(getenv("XDG_DATA_HOME")) + "/Korrin/ZorvikTest";
    TestClearLog();
  }
  std::string main;
};
}  // namespace

TEST_F(PrefFolder, MainAndSubFolders)
{
  EXPECT_EQ(PrefFolderGetMainFolder(1), main);
  EXPECT_TRUE(fs::is_directory(main));
  EXPECT_EQ(PrefFolderGetMainFolderWithFileAppended("Options.cfg"), main + "/Options.cfg");
  EXPECT_EQ(PrefFolderGetMainFolderWithFileAppended(""), main);
  EXPECT_TRUE(TestLogContains("No file specified"));

  EXPECT_EQ(PrefFolderGetSubFolder("Replays", 1), main + "/Replays");
  EXPECT_TRUE(fs::is_directory(main + "/Replays"));
  TestClearLog();
  EXPECT_EQ(PrefFolderGetSubFolder(std::string(130, 'x').c_str(), 1), main);
  EXPECT_TRUE(TestLogContains("Invalid sub folder name"));
  EXPECT_EQ(PrefFolderGetSubFolder("..", 1), main);  // names stay inside the folder
  // This path would go into a, back to the main folder, then above it to b. A refused sub folder
  // name is answered with the main folder.
  EXPECT_EQ(PrefFolderGetSubFolder("a/../../b", 0), main);

  EXPECT_EQ(PrefFolderGetSubFolderWithFileAppended("Replays", "one.rpl", 1), main + "/Replays/one.rpl");
  EXPECT_EQ(PrefFolderGetSubFolderWithFileAppended("Replays", "", 1), main + "/Replays");
  TestClearLog();
  // A refused file name becomes Temp.dat in the folder asked for, while an empty one gives the
  // folder alone. Different refused names therefore share one path.
  EXPECT_EQ(PrefFolderGetSubFolderWithFileAppended("Replays", "../escape", 1), main + "/Replays/Temp.dat");
  EXPECT_TRUE(TestLogContains("Invalid file name"));
  EXPECT_EQ(PrefFolderGetMainFolderWithFileAppended(std::string(128, 'f').c_str()), main + "/Temp.dat");
  EXPECT_TRUE(TestLogContains("Filename too long"));

  // A main-folder pointer taken earlier keeps naming the main folder.
  const char* mainText = PrefFolderGetMainFolder(1);
  EXPECT_EQ(PrefFolderGetSubSubFolder("Leagues", "League1", 1), main + "/Leagues/League1");
  EXPECT_TRUE(fs::is_directory(main + "/Leagues/League1"));
  EXPECT_EQ(std::string(mainText), main);
  // An empty second name drops the first as well: the answer is the main folder, not Leagues.
  EXPECT_EQ(PrefFolderGetSubSubFolder("Leagues", "", 1), main);
  EXPECT_TRUE(TestLogContains("Invalid sub or sub sub folder name"));

  // A folder that cannot be made falls back to the nearest one that works.
  TestWriteFile(main + "/Blocked", "a file where the folder should be");
  TestClearLog();
  EXPECT_EQ(PrefFolderGetSubFolder("Blocked", 1), main);
  EXPECT_TRUE(TestLogContains("Could not create directory"));

  // Kept to the end because the empty name makes the main folder "." from here on.
  PrefFolderSetFolderName("");
  EXPECT_TRUE(TestLogContains("Invalid folder name"));
  EXPECT_STREQ(PrefFolderGetMainFolder(1), ".");
  EXPECT_TRUE(TestLogContains("Folder name is empty"));
}

// A joined path that would not fit is refused, never cut: the folder is answered, not a shortened name
// that could be another file.
TEST_F(PrefFolder, OverlongPathsAreRefusedNotCut)
{
  // Copied into a string, since the setenv below may invalidate the text getenv points to.
  const std::string saved = getenv("XDG_DATA_HOME");
  std::string deep = TestMakeTempDir("deepprefs");
  // Each round adds 51 characters, so the loop ends from 130 down to 80 short of the limit.
  // "/Korrin/ZorvikTest/Replays" takes 26 more, which leaves 104 to 54 for the name below.
  while (deep.size() < size_t(PREF_FOLDER_MAX_PATH) - 130)
    deep += "/" + std::string(50, 'd');
  fs::create_directories(deep);
  setenv("XDG_DATA_HOME", deep.c_str(), 1);
  const std::string sub = PrefFolderGetSubFolder("Replays", 1);
  ASSERT_EQ(sub, deep + "/Korrin/ZorvikTest/Replays");
  TestClearLog();
  // With the slash between them, folder and name come to PREF_FOLDER_MAX_PATH + 1 characters.
  const std::string name(size_t(PREF_FOLDER_MAX_PATH) - sub.size(), 'n');  // one more than fits
  // A name too long in itself would be refused by the check on names, and the check on the whole
  // path would not be reached.
  ASSERT_LT(name.size(), size_t(PREF_FOLDER_MAX_NAME));
  EXPECT_EQ(std::string(PrefFolderGetSubFolderWithFileAppended("Replays", name.c_str(), 1)), sub);
  EXPECT_TRUE(TestLogContains("Path too long"));
  setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST_F(PrefFolder, LogFileInTheFolder)
{
  // Kept so that the log can go back to the run's own file at the end of the test.
  const std::string previous = DebugGetLogFilename();
  ASSERT_TRUE(PrefFolderStartLog(nullptr, 0, 0));
  EXPECT_TRUE(PrefFolderIsLogStarted());
  EXPECT_EQ(std::string(DebugGetLogFilename()), main + "/LogFile.txt");
  DebugInfo("written to the folder's log");
  // Read while the log is still open, so the line must reach the file without waiting for the
  // shutdown.
  EXPECT_NE(TestReadFile(main + "/LogFile.txt").find("written to the folder's log"), std::string::npos);
  PrefFolderShutdownLog();
  EXPECT_FALSE(PrefFolderIsLogStarted());
  DebugSetLogFilename(previous.c_str(), false);
}

TEST_F(PrefFolder, CopyFilesByEnding)
{
  const std::string from = TestMakeTempDir("old-version"), to = TestMakeTempDir("new-version");
  TestWriteFile(from + "/a.usr", "A");
  TestWriteFile(from + "/b.txt", "B");
  TestWriteFile(from + "/.usr", "hidden");
  // Only a.usr counts: b.txt has another ending, and .usr is nothing but the ending.
  EXPECT_EQ(PrefFolderCopyFilesFromFolderToFolder(from.c_str(), to.c_str(), ".usr", 0, 0), 1);
  EXPECT_EQ(TestReadFile(to + "/a.usr"), "A");
  EXPECT_FALSE(fs::exists(to + "/b.txt"));
  EXPECT_FALSE(fs::exists(to + "/.usr"));

  // Without overwrite an existing file is kept (and still counted).
  TestWriteFile(to + "/a.usr", "newer");
  EXPECT_EQ(PrefFolderCopyFilesFromFolderToFolder(from.c_str(), to.c_str(), ".usr", 0, 0), 1);
  // The count is 1 whether the file was kept or replaced, so only its text shows which happened.
  EXPECT_EQ(TestReadFile(to + "/a.usr"), "newer");
  EXPECT_EQ(PrefFolderCopyFilesFromFolderToFolder(from.c_str(), to.c_str(), ".usr", 1, 0), 1);
  EXPECT_EQ(TestReadFile(to + "/a.usr"), "A");

  // Without an ending to match, and with 1 as the last argument, b.txt and .usr are counted along
  // with a.usr.
  EXPECT_EQ(PrefFolderCopyFilesFromFolderToFolder(from.c_str(), nullptr, nullptr, 0, 1), 3);
  EXPECT_EQ(PrefFolderCopyFilesFromFolderToFolder(from.c_str(), (to + "/none").c_str(), ".usr", 0, 0), 0);
  EXPECT_TRUE(TestLogContains("To folder does not exist"));
}

TEST(DirListing, SortedFilteredAndInOrder)
{
  const std::string dir = TestMakeTempDir("listing");
  EXPECT_TRUE(List(dir, 0).empty());
  EXPECT_EQ(List(dir, 1), std::vector<std::string>{".."});

  // The dot ends the hex escape before it; a hex digit in its place would be read as part of the
  // escape.
  for (const char* name : {"b.dat", "A.dat", "c.txt", "Zo\xc3\xa9.dat"})
    TestWriteFile(dir + "/" + name, "x");
  fs::create_directories(dir + "/folder");
  TestWriteFile(dir + "/\xe4\xb8\xad.dat", "no narrow name");
  // The two UTF-8 bytes c3 a9 come back as the single byte e9, and the name with no such narrow
  // form is left out. Sorting ignores case: by plain bytes "Zo" would come before "b.dat".
  EXPECT_EQ(List(dir, 0), (std::vector<std::string>{"A.dat", "b.dat", "c.txt", "folder", "Zo\xe9.dat"}));
  EXPECT_EQ(List(dir, 0, OnlyDat), (std::vector<std::string>{"A.dat", "b.dat", "Zo\xe9.dat"}));

  DirList list;
  TestClearLog();
  // From here on one list is taken through its calls out of order. Each is refused with a log
  // line, and the failed opens do not keep the same object from being opened later.
  EXPECT_FALSE(list.PrepareToGetFilenamesInDir());
  EXPECT_TRUE(TestLogContains("Directory not opened - call DirList::OpenDir() first."));
  EXPECT_FALSE(list.OpenDir((dir + "/missing").c_str(), nullptr, nullptr, 1));
  EXPECT_TRUE(TestLogContains("Directory does not exist ["));
  EXPECT_FALSE(list.OpenDir("", nullptr, nullptr, 1));
  EXPECT_TRUE(TestLogContains("Invalid Path Passed In"));
  ASSERT_TRUE(list.OpenDir(dir.c_str(), nullptr, nullptr, 1));
  EXPECT_STREQ(list.GetNextFilenameInDir(), "");
  EXPECT_TRUE(TestLogContains("Call DirList::PrepareToGetFilenamesInDir() first."));
  ASSERT_TRUE(list.PrepareToGetFilenamesInDir());
  // The refused second call must not disturb the listing in progress: the next name is still the
  // first, A.dat.
  EXPECT_FALSE(list.PrepareToGetFilenamesInDir());
  EXPECT_TRUE(TestLogContains("Error - get filenames in progress"));
  const char* first = list.GetNextFilenameInDir();
  EXPECT_EQ(std::string(list.GetFilenameWithPath(first)), dir + "/A.dat");
  // The narrow name from the listing must lead back to the file whose name on disk is UTF-8.
  EXPECT_TRUE(EngFileExists(list.GetFilenameWithPath("Zo\xe9.dat"), 0));
  // A name that does not fit the list's buffer (the folder's length + 512) is refused, not cut.
  TestClearLog();
  EXPECT_STREQ(list.GetFilenameWithPath(std::string(600, 'n').c_str()), "");
  EXPECT_TRUE(TestLogContains("Path too long"));
  list.CleanupAfterGettingFilenamesInDir();
  list.CleanupAfterGettingFilenamesInDir();
  EXPECT_TRUE(TestLogContains("Not getting files in dir"));
  list.CloseDir();
  // With the folder closed there is nothing to join to, so even a short name gives an empty
  // string.
  EXPECT_STREQ(list.GetFilenameWithPath("x"), "");
}
