// EngPictureChooserTest.cpp - the picture chooser's logic with a stand-in for the toolkit's file chooser.
#include "EngPictureChooser.h"

#include "EngMiscSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records what the picture chooser asks of it; the test plays the player through Finish.
class FakeFileChooser : public EngPictureFileChooser
{
public:
  // The fake is made inside the picture chooser, so a test reaches it only through this pointer.
  // The destructor clears it only while it still names the dying object, so a newer fake's entry
  // is kept.
  static inline FakeFileChooser* last = nullptr;
  // Static because StartGetFile already runs in the picture chooser's constructor, before a test
  // has an object to set a member on.
  static inline bool startResult = true;
  static inline int deleted = 0;

  FakeFileChooser() { last = this; }
  ~FakeFileChooser() override
  {
    ++deleted;
    if (last == this)
      last = nullptr;
  }

  char StartGetFile(MWin* root, const char* t, const char* dir, char b, char folders, FinishCB f, void* d,
                    const char* const ty[10]) override
  {
    mwin = root;
    title = t;
    startDir = dir;
    browse = b;
    chooseFolders = folders;
    finish = f;
    data = d;
    // A std::string cannot be made from a null pointer, so empty slots are kept as "<null>" and
    // all ten positions stay comparable.
    for (int i = 0; i < 10; ++i)
      types.push_back(ty[i] ? ty[i] : "<null>");
    return startResult;
  }
  char Tick() override
  {
    ++ticks;
    return 1;
  }
  void End() override { ++ends; }
  // Hands out the fake's own text, which changes when a test changes file. With hasList false it
  // answers null, like a chooser with no list.
  const char* GetFilename() override { return hasList ? file.c_str() : nullptr; }
  const char* GetLastDir() override { return hasList ? dir.c_str() : nullptr; }

  // The player's answer, with the chooser still alive as the toolkit's chooser does it.
  void Finish(char event) { finish(nullptr, event, data); }

  MWin* mwin = nullptr;
  std::string title, startDir;
  // Neither 0 nor 1, so a check for either value fails if StartGetFile was not called.
  char browse = -1, chooseFolders = -1;
  FinishCB finish = nullptr;
  void* data = nullptr;
  std::vector<std::string> types;
  int ticks = 0, ends = 0;
  bool hasList = true;
  std::string file = "/home/p/Pictures/me.png", dir = "/home/p/Pictures";
};

class PictureChooser : public testing::Test
{
protected:
  void SetUp() override
  {
    FakeFileChooser::startResult = true;
    FakeFileChooser::deleted = 0;
    // The picture chooser owns what the maker returns and deletes it; the fixture must not.
    EngPictureChooserSetFileChooserMaker([]() -> EngPictureFileChooser* { return new FakeFileChooser(); });
    TestClearLog();
  }
  void TearDown() override { EngPictureChooserSetFileChooserMaker(nullptr); }

  MWin* const root = reinterpret_cast<MWin*>(0x1000);  // only passed through
};
}  // namespace

TEST_F(PictureChooser, OpensTheFileChooserForPictures)
{
  char folder[] = "/home/p/Pictures";
  EngPictureChooser chooser(root, "Select a Photo", folder);
  FakeFileChooser* fake = FakeFileChooser::last;
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(fake->mwin, root);
  EXPECT_EQ(fake->title, "Select a Photo");
  EXPECT_EQ(fake->startDir, "/home/p/Pictures");
  EXPECT_EQ(fake->browse, 1);
  EXPECT_EQ(fake->chooseFolders, 0);
  EXPECT_EQ(fake->types, std::vector<std::string>({"bmp", "jpg", "tga", "png", "gif", "<null>", "<null>", "<null>",
                                                   "<null>", "<null>"}));
  chooser.Tick();
  chooser.Tick();
  EXPECT_EQ(fake->ticks, 2);

  // Asked too early.
  EXPECT_FALSE(chooser.IsFinished());
  EXPECT_FALSE(chooser.GotPictureOk());
  EXPECT_TRUE(TestLogContains("Still choosing a picture."));
  // Cleared so the next check can show that GetFilename, unlike GotPictureOk, logs nothing when
  // asked too early.
  TestClearLog();
  EXPECT_EQ(chooser.GetFilename(), nullptr);
  EXPECT_TRUE(TestLogLines().empty());
}

TEST_F(PictureChooser, WithoutAStartFolderOpensTheDesktop)
{
  char desktop[512] = "";
  ASSERT_TRUE(EngMiscGetDesktopDirectory(desktop, sizeof(desktop)));
  char empty[] = "";
  // Null and empty both mean that no folder was given. Each round's chooser is destroyed before
  // the next is made, so last names the current fake.
  for (char* folder : {static_cast<char*>(nullptr), empty})
  {
    EngPictureChooser chooser(root, "t", folder);
    ASSERT_NE(FakeFileChooser::last, nullptr);
    EXPECT_EQ(FakeFileChooser::last->startDir, desktop);
  }
}

TEST_F(PictureChooser, ChoosingAPictureKeepsItsPathAndFolder)
{
  EngPictureChooser chooser(root, "t", nullptr);
  FakeFileChooser* fake = FakeFileChooser::last;
  fake->Finish(2);  // the player clicked a file but has not pressed OK
  EXPECT_FALSE(chooser.IsFinished());
  fake->Finish(1);
  EXPECT_EQ(fake->ends, 0);  // not from inside the chooser's own callback
  // The callback only noted the answer. This Tick acts on it by calling End in place of the file
  // chooser's own Tick, hence one end and no ticks.
  chooser.Tick();
  EXPECT_EQ(fake->ends, 1);
  EXPECT_EQ(fake->ticks, 0);
  EXPECT_TRUE(chooser.IsFinished());
  EXPECT_TRUE(chooser.GotPictureOk());
  fake->file = "changed";  // the chooser's own text goes with it: the picture chooser kept a copy
  ASSERT_NE(chooser.GetFilename(), nullptr);
  EXPECT_STREQ(chooser.GetFilename(), "/home/p/Pictures/me.png");
  EXPECT_STREQ(chooser.GetLastDir(), "/home/p/Pictures");
}

TEST_F(PictureChooser, CancellingFinishesWithoutAPicture)
{
  EngPictureChooser chooser(root, "t", nullptr);
  FakeFileChooser* fake = FakeFileChooser::last;
  fake->Finish(0);
  chooser.Tick();
  // A second Tick after the end must not call End again, so the count below stays at 1.
  chooser.Tick();
  EXPECT_EQ(fake->ends, 1);
  EXPECT_TRUE(chooser.IsFinished());
  EXPECT_FALSE(chooser.GotPictureOk());
  EXPECT_EQ(chooser.GetFilename(), nullptr);
  EXPECT_TRUE(TestLogContains("Did not get a picture."));
}

TEST_F(PictureChooser, AChooserWithoutAFileListGivesNoPath)
{
  EngPictureChooser chooser(root, "t", nullptr);
  FakeFileChooser::last->hasList = false;
  FakeFileChooser::last->Finish(1);
  EXPECT_TRUE(TestLogContains("No get file"));
  // OK without a path still counts as a success, so a caller has to check GetFilename for null
  // even after GotPictureOk has said yes.
  EXPECT_TRUE(chooser.GotPictureOk());
  EXPECT_EQ(chooser.GetFilename(), nullptr);
  EXPECT_EQ(chooser.GetLastDir(), nullptr);
}

TEST_F(PictureChooser, AChooserThatCannotOpenFinishesAtOnce)
{
  struct Case
  {
    bool haveMaker;
    bool startResult;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases)
  {
    TestClearLog();
    FakeFileChooser::startResult = c.startResult;
    // The maker is not put back within the loop, so the case without one has to come last. Its
    // startResult plays no part, as no fake is made.
    if (!c.haveMaker)
      EngPictureChooserSetFileChooserMaker(nullptr);
    EngPictureChooser chooser(root, "t", nullptr);
    EXPECT_TRUE(TestLogContains("StartGetFile() failed."));
    // A failed start counts as finished, so a caller that waits for IsFinished does not wait
    // forever.
    EXPECT_TRUE(chooser.IsFinished());
    EXPECT_FALSE(chooser.GotPictureOk());
    EXPECT_EQ(chooser.GetFilename(), nullptr);
    chooser.Tick();  // harmless
  }
}

TEST_F(PictureChooser, DeletingItDeletesTheFileChooser)
{
  {
    EngPictureChooser chooser(root, "t", nullptr);
    // No Tick follows, so the chooser is destroyed with its answer still waiting. The file chooser
    // must be deleted exactly once even then.
    FakeFileChooser::last->Finish(1);
  }
  EXPECT_EQ(FakeFileChooser::deleted, 1);
}
