// File chooser: filters, navigation up to the root, choosing, the edit menu's refusals and moves, the
// edit menu on its buttons and popups, and the picture preview.
#include "EngFile.h"
#include "EngMemory.h"
#include "EngTexture.h"
#include "GetFile.h"
#include "GetFileWin.h"
#include "MWinButtonTestSupport.h"
#include "MWinTestSupport.h"

#include <cerrno>
#include <fstream>
#include <lodepng.h>
#include <sys/stat.h>

namespace
{
class GetFileTest : public testing::Test
{
protected:
  void SetUp() override
  {
    TestClearLog();
    root = TestMakeTempDir("GetFile");
    Touch("a.JPG");
    Touch("b.png");
    Touch("png");
    Touch(".hidden.png");
    Touch("c.txt");
    mkdir((root + "/Sub").c_str(), 0755);
    mkdir((root + "/.secret").c_str(), 0755);
    Touch("Sub/inner.png");
    chooser.SetMessageCallback(
      [](const char*, const char* text, void* self) { static_cast<GetFileTest*>(self)->messages.push_back(text); });
    chooser.SetUserData(this);
    chooser.SetFinishCallback([](int event, void* self) { static_cast<GetFileTest*>(self)->finished.push_back(event); });
    const char* filters[10] = {"jpg", "png"};
    chooser.SetFilters(filters);
    chooser.SetStartDir(root.c_str());
    ASSERT_EQ(std::string(chooser.GetCurrentDir()), X(root));
    ASSERT_TRUE(chooser.Start());
  }
  void TearDown() override { GetFile::SetRenameFunction(nullptr); }
  void Touch(const std::string& name) { std::ofstream(root + "/" + name) << "data"; }
  std::vector<std::string> Names()
  {
    std::vector<std::string> names;
    for (int n = 0; n < chooser.GetNumEntries(); ++n)
      names.push_back(chooser.GetEntryText(n));
    return names;
  }
  int Find(const char* name)
  {
    for (int n = 0; n < chooser.GetNumEntries(); ++n)
      if (std::string(chooser.GetFileEntry(n, nullptr)) == name)
        return n;
    return -1;
  }
  // Every path the chooser hands out is exact.
  static std::string X(const std::string& path) { return EngFileExactPath(path); }
  static bool Exists(const std::string& path)
  {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  std::string root;
  GetFile chooser;
  std::vector<std::string> messages;
  std::vector<int> finished;
};
}  // namespace

TEST_F(GetFileTest, FiltersHiddenEntriesAndOrder)
{
  // Up, folders, then files; the filter ignores case; "png" without a dot, dot files and hidden
  // folders are not listed.
  EXPECT_EQ(Names(), (std::vector<std::string>{"( Up )", "Sub", "a.JPG", "b.png"}));
  chooser.SetShowHidden(1);
  chooser.UpdateFiles();
  EXPECT_EQ(Find(".secret"), 1);  // names sort without regard to case: "." before "S"
  EXPECT_EQ(Find(".hidden.png"), -1);
  const char* none[10] = {};
  chooser.SetFilters(none);
  chooser.UpdateFiles();
  EXPECT_NE(Find("c.txt"), -1);
  // A single "exe" filter leaves out Downloads and Photos.
  const char* exe[10] = {"exe"};
  chooser.SetFilters(exe);
  chooser.Start();
  for (const auto& q : chooser.GetQuickFolders())
    EXPECT_TRUE(q != "DW" && q != "PI") << q;
  EXPECT_EQ(chooser.GetQuickFolders().back(), "/");
}

TEST_F(GetFileTest, NavigationReachesTheRootAndRemembersTheFolder)
{
  chooser.EntryChosen(Find("Sub"), 1, 1);
  EXPECT_EQ(std::string(chooser.GetCurrentDir()), X(root + "/Sub"));
  EXPECT_EQ(chooser.GetHistoryDepth(), 1);
  // The label names the whole folder, its leading "/" too, inside a quick folder's sub-folder as well.
  std::string inSub;
  chooser.GetQuickFolderMatch(&inSub);
  EXPECT_EQ(inSub, root + "/Sub");
  EXPECT_TRUE(chooser.HandleKey(8));  // Backspace goes up
  EXPECT_EQ(std::string(chooser.GetCurrentDir()), X(root));
  EXPECT_EQ(chooser.GetHistoryDepth(), 0);
  EXPECT_FALSE(chooser.HandleKey('A'));
  // Up and up again ends at "/", which has no Up entry.
  for (int guard = 0; guard < 64 && std::string(chooser.GetCurrentDir()) != X("/"); ++guard)
    chooser.GoUp();
  EXPECT_EQ(std::string(chooser.GetCurrentDir()), X("/"));
  ASSERT_GT(chooser.GetNumEntries(), 0);
  char type = 0;
  chooser.GetFileEntry(0, &type);
  EXPECT_NE(type, GETFILE_UP);
  // The root's quick folder enters "/".
  chooser.SetStartDir(root.c_str());
  chooser.Start();
  chooser.ChooseQuickFolder(int(chooser.GetQuickFolders().size()) - 1);
  EXPECT_EQ(std::string(chooser.GetCurrentDir()), X("/"));
  std::string label;
  EXPECT_EQ(chooser.GetQuickFolderMatch(&label), int(chooser.GetQuickFolders().size()) - 1);
  EXPECT_EQ(label, "/");
}

TEST_F(GetFileTest, ChoosingFilesAndFolders)
{
  const int a = Find("a.JPG");
  chooser.EntryChosen(a, 1, 1);  // a click selects and waits for OK
  EXPECT_TRUE(finished.empty());
  EXPECT_EQ(std::string(chooser.GetSelectedFileWithPath()), X(root + "/a.JPG"));
  chooser.EntryChosen(a, 1, 2);  // a key move or double click finishes
  EXPECT_EQ(finished, std::vector<int>{1});
  chooser.Cancel();
  EXPECT_EQ(finished.back(), 0);
  // Folder mode with nothing selected answers the current folder.
  chooser.SetChooseFolders(1);
  chooser.UpdateFiles();
  EXPECT_EQ(chooser.GetNumEntries(), 2);  // no files in folder mode
  EXPECT_EQ(std::string(chooser.GetSelectedFileWithPath()), X(root));
  EXPECT_EQ(chooser.GetFileEntry(9, nullptr), nullptr);
  EXPECT_TRUE(TestLogContains("Invalid num 9"));
}

TEST_F(GetFileTest, StartFolderFallsBackAndOverlongPathsAreRefused)
{
  GetFile other;
  other.SetStartDir((root + "/missing").c_str());
  EXPECT_TRUE(TestLogContains("directory does not exist"));
  other.SetStartDir((root + "/Sub/").c_str());
  EXPECT_EQ(std::string(other.GetCurrentDir()), X(root + "/Sub"));
  other.SetStartDir(chooser.GetCurrentDir());  // a folder the chooser handed out comes back unchanged
  EXPECT_EQ(std::string(other.GetCurrentDir()), X(root));
  const std::string longName(GETFILE_PATH_MAX + 1, 'x');
  other.SetStartDir(longName.c_str());
  EXPECT_TRUE(TestLogContains("dir too long"));
  // Joining a name that does not fit is refused, not cut: a short name in a deep folder, which the
  // file system itself would accept.
  std::string deep = root;
  while (deep.size() < GETFILE_PATH_MAX - 60)
  {
    deep += "/" + std::string(std::min<size_t>(200, GETFILE_PATH_MAX - 60 - deep.size() + 1), 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  std::ofstream(deep + "/b.png") << "x";
  chooser.SetStartDir(deep.c_str());
  chooser.Start();
  chooser.SwitchEditMode();
  chooser.SetEditSelection({Find("b.png")});
  TestClearLog();
  EXPECT_FALSE(chooser.Rename(std::string(100, 'n').c_str()));
  EXPECT_TRUE(TestLogContains("Path too long"));
  EXPECT_EQ(messages.back(), "Memory error");
  EXPECT_TRUE(Exists(deep + "/b.png"));
}

// A fresh account without a desktop or documents folder: the chooser starts in the home folder, lists
// its pictures and offers the way up.
TEST_F(GetFileTest, WithoutDesktopAndDocumentsItStartsInTheHomeFolderAndCanGoUp)
{
  const std::string home = TestMakeTempDir("GetFileHome");
  std::ofstream(home + "/photo.png") << "data";
  const char* names[] = {"HOME", "XDG_CONFIG_HOME"};
  std::string saved[2];
  bool had[2];
  for (int n = 0; n < 2; ++n)
  {
    const char* value = getenv(names[n]);
    had[n] = value != nullptr;
    saved[n] = value ? value : "";
  }
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  GetFile other;
  const char* filters[10] = {"png"};
  other.SetFilters(filters);
  TestClearLog();
  other.SetStartDir((home + "/Desktop").c_str());  // the designers' first start folder
  const std::string current = other.GetCurrentDir();
  const bool started = other.Start();
  const std::vector<std::string> quick = other.GetQuickFolders();
  for (int n = 0; n < 2; ++n)
    had[n] ? setenv(names[n], saved[n].c_str(), 1) : unsetenv(names[n]);
  EXPECT_EQ(current, X(home));
  ASSERT_TRUE(started);
  // A folder that is not there is no error, and gets no quick button that would lead nowhere.
  for (const std::string& line : TestLogLines())
    EXPECT_EQ(line.find("<ERROR>"), std::string::npos) << line;
  EXPECT_EQ(quick, (std::vector<std::string>{"/"}));
  ASSERT_EQ(other.GetNumEntries(), 2);
  char type = 0;
  other.GetFileEntry(0, &type);
  EXPECT_EQ(type, GETFILE_UP);
  EXPECT_STREQ(other.GetFileEntry(1, &type), "photo.png");
}

TEST_F(GetFileTest, EditButtonStatesFollowTheSelection)
{
  chooser.SwitchEditMode();
  const struct
  {
    std::vector<int> rows;
    std::array<bool, 6> states;  // Move, Copy, Paste, Delete, Rename, Create Dir.
  } cases[] = {
    {{2}, {true, true, false, true, true, true}},
    {{2, 3}, {true, true, false, true, false, true}},
    {{1}, {false, false, false, true, true, true}},
    {{0, 2}, {false, false, false, false, false, true}},  // the Up entry with a file
    {{1, 2}, {false, false, false, false, false, true}},
  };
  for (const auto& c : cases)
  {
    chooser.SetEditSelection(c.rows);
    bool states[6];
    chooser.GetEditButtonStates(states);
    EXPECT_EQ(std::vector<bool>(states, states + 6), std::vector<bool>(c.states.begin(), c.states.end()));
  }
}

TEST_F(GetFileTest, PasteRefusalsLeaveTheClipboard)
{
  chooser.SwitchEditMode();
  chooser.SetEditSelection({Find("b.png")});
  chooser.CutOrCopyCB(1);
  EXPECT_FALSE(chooser.IsEditMode());
  ASSERT_TRUE(chooser.ClipboardFull());
  chooser.PasteCB();
  EXPECT_EQ(messages.back(), "Choose a different directory first.");
  EXPECT_TRUE(chooser.ClipboardFull());
  chooser.EntryChosen(Find("Sub"), 1, 1);
  Touch("Sub/b.png");
  chooser.PasteCB();
  EXPECT_EQ(messages.back(), "A file with the same name already exists.");
  EXPECT_TRUE(chooser.ClipboardFull());
  remove((root + "/Sub/b.png").c_str());
  chooser.PasteCB();
  EXPECT_TRUE(Exists(root + "/Sub/b.png"));
  EXPECT_TRUE(Exists(root + "/b.png"));  // copied
  EXPECT_FALSE(chooser.ClipboardFull());
  chooser.PasteCB();
  EXPECT_EQ(messages.back(), "Nothing to paste");
}

TEST_F(GetFileTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
  GetFile::SetRenameFunction([](const char*, const char*) {
    errno = EXDEV;
    return -1;
  });
  chooser.SwitchEditMode();
  chooser.SetEditSelection({Find("a.JPG")});
  chooser.CutOrCopyCB(0);
  chooser.EntryChosen(Find("Sub"), 1, 1);
  chooser.PasteCB();
  EXPECT_TRUE(Exists(root + "/Sub/a.JPG"));
  EXPECT_FALSE(Exists(root + "/a.JPG"));
  // A folder cannot be moved across file systems by copying one file.
  chooser.GoUp();
  chooser.SwitchEditMode();
  chooser.SetEditSelection({Find("Sub")});
  EXPECT_FALSE(chooser.Rename("Other"));
  EXPECT_EQ(messages.back(), "Rename failed");
  EXPECT_TRUE(Exists(root + "/Sub/inner.png"));
}

TEST_F(GetFileTest, NamesForRenameAndNewFolder)
{
  const struct
  {
    const char* name;
    bool allowed;
  } names[] = {{"Pictures", true}, {"My Pictures 2", true}, {"a.png", false}, {"../up", false}, {"a/b", false},
               {"x*y", false},     {"~home", false},        {"", false},      {".dot", false}};
  for (const auto& n : names)
    EXPECT_EQ(GetFile::IsNameAllowed(n.name), n.allowed) << n.name;
  // Renaming keeps extensions; the other refusals stay.
  EXPECT_TRUE(GetFile::IsNameAllowed("a.png", true));
  for (const char* refused : {".dot", "..", "../up", "a/b", "x*y"})
    EXPECT_FALSE(GetFile::IsNameAllowed(refused, true)) << refused;
  EXPECT_TRUE(chooser.NewDir("Made"));
  EXPECT_NE(Find("Made"), -1);
  EXPECT_FALSE(chooser.NewDir("Made"));
  EXPECT_EQ(messages.back(), "Folder already exists");
  EXPECT_FALSE(chooser.NewDir("a.b"));
  EXPECT_EQ(messages.back(), "Invalid folder name");
  chooser.SwitchEditMode();
  chooser.SetEditSelection({Find("b.png")});
  EXPECT_FALSE(chooser.Rename("c*.png"));
  EXPECT_EQ(messages.back(), "Invalid name");
  EXPECT_TRUE(chooser.Rename("renamed.png"));
  EXPECT_TRUE(Exists(root + "/renamed.png"));
  EXPECT_FALSE(Exists(root + "/b.png"));
  chooser.SetEditSelection({Find("Sub")});
  EXPECT_FALSE(chooser.Rename("Made"));
  EXPECT_EQ(messages.back(), "File already exists");
}

TEST_F(GetFileTest, DeletingANonEmptyFolderIsRefused)
{
  chooser.SwitchEditMode();
  chooser.SetEditSelection({Find("Sub")});
  chooser.DeleteCB(0);
  EXPECT_EQ(messages.back(), "Are you sure you want to delete this directory?\n\nIt must be empty first.");
  chooser.DeleteCB(1);
  EXPECT_EQ(messages.back(), "Deletion Failed");
  EXPECT_TRUE(Exists(root + "/Sub/inner.png"));
  // Files go after the question.
  chooser.SwitchEditMode();
  chooser.SetEditSelection({Find("a.JPG"), Find("b.png")});
  chooser.DeleteCB(0);
  EXPECT_EQ(messages.back(), "Are you sure you want to delete these file?\n\nThis cannot be undone!");
  chooser.DeleteCB(1);
  EXPECT_FALSE(Exists(root + "/a.JPG"));
  EXPECT_FALSE(Exists(root + "/b.png"));
  EXPECT_TRUE(Exists(root + "/Sub"));
}

// A listed name holding "\" names that entry and no other: every action reaches the listed file, never
// the one the name would reach with "\" taken as a separator.
TEST_F(GetFileTest, ActsOnTheListedEntryExactly)
{
  const std::string dl = root + "/dl", trick = "x\\..\\..\\victim.png";
  ASSERT_EQ(mkdir(dl.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dl + "/x").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dl + "/in").c_str(), 0755), 0);
  std::ofstream(root + "/victim.png") << "outside";
  const auto reset = [&] {
    std::ofstream(dl + "/" + trick) << "listed";
    chooser.SetStartDir(dl.c_str());
    chooser.Start();
    if (chooser.IsEditMode())
      chooser.SwitchEditMode();
  };
  const auto select = [&] {
    chooser.SwitchEditMode();
    chooser.SetEditSelection({Find(trick.c_str())});
  };
  const auto victimIntact = [&] {
    std::ifstream victim(root + "/victim.png");
    return std::string(std::istreambuf_iterator<char>(victim), {}) == "outside";
  };
  reset();
  ASSERT_NE(Find(trick.c_str()), -1);

  // The chosen path (the preview and the owner load it) reads the listed file.
  chooser.EntryChosen(Find(trick.c_str()), 1, 1);
  unsigned size = 0;
  char* bytes = (char*)EngFileReadFileContentsToMemory(chooser.GetSelectedFileWithPath(), 0, 0, &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes, size), "listed");
  EngFree(bytes, 0, nullptr);

  select();
  chooser.DeleteCB(1);
  EXPECT_FALSE(Exists(dl + "/" + trick));
  EXPECT_TRUE(victimIntact());

  reset();
  select();
  EXPECT_TRUE(chooser.Rename("kept.png"));
  EXPECT_TRUE(Exists(dl + "/kept.png"));
  EXPECT_TRUE(victimIntact());

  // Copy and move into a sub-folder, and a move across file systems (copy, then delete the source).
  for (int mode : {1, 0, 2})
  {
    SCOPED_TRACE(mode);
    remove((dl + "/in/" + trick).c_str());
    reset();
    if (mode == 2)
      GetFile::SetRenameFunction([](const char*, const char*) {
        errno = EXDEV;
        return -1;
      });
    select();
    chooser.CutOrCopyCB(char(mode == 1));
    chooser.EntryChosen(Find("in"), 1, 1);
    chooser.PasteCB();
    EXPECT_TRUE(Exists(dl + "/in/" + trick));
    EXPECT_EQ(Exists(dl + "/" + trick), mode == 1);
    EXPECT_TRUE(victimIntact());
  }
}

// Names on disk are UTF-8; the chooser shows them in the engine's narrow text and writes typed names
// in UTF-8, so a folder like "Música" can be entered and every action finds its entry.
TEST_F(GetFileTest, NamesBeyondAsciiAreListedEnteredAndWrittenInUtf8)
{
  ASSERT_EQ(mkdir((root + "/M\xc3\xbasica").c_str(), 0755), 0);
  Touch("M\xc3\xbasica/song.png");
  Touch("caf\xc3\xa9.png");
  chooser.UpdateFiles();
  const int folder = Find("M\xfasica"), cafe = Find("caf\xe9.png");
  ASSERT_NE(folder, -1);
  ASSERT_NE(cafe, -1);
  char type = 0;
  chooser.GetFileEntry(folder, &type);
  EXPECT_EQ(type, GETFILE_FOLDER);
  EXPECT_STREQ(chooser.GetEntryText(cafe), "caf\xe9.png");

  chooser.EntryChosen(folder, 1, 1);
  EXPECT_EQ(std::string(chooser.GetCurrentDir()), X(root + "/M\xc3\xbasica"));
  EXPECT_NE(Find("song.png"), -1);
  std::string label;
  chooser.GetQuickFolderMatch(&label);
  EXPECT_NE(label.find("M\xfasica"), std::string::npos);
  chooser.GoUp();

  chooser.SwitchEditMode();
  chooser.SetEditSelection({Find("caf\xe9.png")});
  EXPECT_TRUE(chooser.Rename("na\xefve.png"));
  EXPECT_TRUE(Exists(root + "/na\xc3\xafve.png"));
  EXPECT_FALSE(Exists(root + "/caf\xc3\xa9.png"));
  EXPECT_TRUE(chooser.NewDir("D\xe9j\xe0"));
  EXPECT_TRUE(Exists(root + "/D\xc3\xa9j\xc3\xa0"));
  chooser.GetFileEntry(Find("D\xe9j\xe0"), &type);
  EXPECT_EQ(type, GETFILE_FOLDER);
  chooser.SwitchEditMode();
  chooser.SetEditSelection({Find("na\xefve.png")});
  chooser.DeleteCB(1);
  EXPECT_FALSE(Exists(root + "/na\xc3\xafve.png"));
  EXPECT_TRUE(messages.empty()) << messages.back();
}

namespace
{
class GetFileWinTest : public MWinStartedTest
{
protected:
  static void Finished(GetFile* chooser, char event, void* self)
  {
    auto* t = static_cast<GetFileWinTest*>(self);
    t->events.push_back(event);
    if (chooser)
      t->pathInCallback = chooser->GetSelectedFileWithPath();
  }
  MWinButton* Widget(const char* id)
  {
    MWinCollection* c = mwin->GetDesktop()->GetCollectionFromID("GetFile", 0);
    MWinWindow* w = c ? c->GetWindowFromID("GetFile", 0) : nullptr;
    return w ? w->GetButtonFromID(id, 0) : nullptr;
  }
  std::vector<char> events;
  std::string pathInCallback;
};
}  // namespace

TEST_F(GetFileWinTest, ListsAFolderAndHandsBackTheChoice)
{
  const std::string dir = TestMakeTempDir("GetFileWin");
  std::ofstream(dir + "/one.png") << "x";
  std::ofstream(dir + "/two.txt") << "x";
  const char* filters[10] = {"jpg", "gif", "png", "tga", "bmp"};
  mwin->AllowKeyInput(1);
  GetFileWin screen;
  ASSERT_TRUE(screen.StartGetFile(mwin.get(), "Pick", dir.c_str(), 1, 0, Finished, this, filters));
  EXPECT_FALSE(mwin->IsKeyInputAllowed());
  MWinButton* files = Widget("Files");
  ASSERT_NE(files, nullptr);
  ASSERT_EQ(files->PanelGetNumEntries(), 2);  // Up and one.png
  EXPECT_STREQ(files->PanelGetEntryText(0), "( Up )");
  EXPECT_STREQ(files->PanelGetEntryText(1), "one.png");
  std::string label;
  const int quick = screen.GetChooser()->GetQuickFolderMatch(&label);
  ASSERT_GE(quick, 0);  // at least the root holds every folder
  EXPECT_EQ(Widget("Drives")->PanelGetPos(), quick);
  EXPECT_EQ(std::string(Widget("Dir")->GetTextP() ? Widget("Dir")->GetTextP() : ""), label);
  EXPECT_EQ(label, dir);
  EXPECT_FLOAT_EQ(Widget("Files")->GetDimensionP()->x, 150);
  screen.GetChooser()->EntryChosen(1, 1, 1);
  Widget("Ok")->CallCallbacks(nullptr);
  EXPECT_EQ(events, std::vector<char>{1});
  EXPECT_EQ(pathInCallback, EngFileExactPath(dir + "/one.png"));
  EXPECT_EQ(std::string(screen.GetFilename()), EngFileExactPath(dir + "/one.png"));
  EXPECT_EQ(std::string(screen.GetLastDir()), EngFileExactPath(dir));
  EXPECT_EQ(screen.GetChooser(), nullptr);  // gone once the callback returned
  EXPECT_FALSE(screen.IsOpen());
  EXPECT_TRUE(mwin->IsKeyInputAllowed());
}

// Backspace in the files panel goes up a folder, and the quick-folder list is no taller than its
// entries.
TEST_F(GetFileWinTest, BackspaceGoesUpAndTheQuickListFitsItsEntries)
{
  const std::string dir = TestMakeTempDir("GetFileWinKeys");
  mkdir((dir + "/Sub").c_str(), 0755);
  const char* filters[10] = {};
  GetFileWin screen;
  ASSERT_TRUE(screen.StartGetFile(mwin.get(), "Pick", (dir + "/Sub").c_str(), 1, 0, Finished, this, filters));
  Widget("Files")->GainFocus();
  EXPECT_TRUE(Widget("Files")->HandleKeyDown(MWIN_KEY_BACKSPACE));
  EXPECT_EQ(std::string(screen.GetChooser()->GetCurrentDir()), EngFileExactPath(dir));
  MWinButton* quick = Widget("Drives");
  const int entries = int(screen.GetChooser()->GetQuickFolders().size());
  EXPECT_LE(quick->GetDimensionP()->height, float(entries) * 20.0f);
  screen.End();
}

TEST_F(GetFileWinTest, CancelClosesAndAnInterfaceItStartedStopsAgain)
{
  mwin->Shutdown();
  GetFileWin screen;
  const char* filters[10] = {};
  ASSERT_TRUE(screen.StartGetFile(mwin.get(), nullptr, TestMakeTempDir("GetFileWinCancel").c_str(), 1, 0, Finished,
                                  this, filters));
  EXPECT_TRUE(mwin->IsOn());
  Widget("Cancel")->CallCallbacks(nullptr);
  EXPECT_EQ(events, std::vector<char>{0});
  EXPECT_FALSE(mwin->IsOn());
  EXPECT_STREQ(screen.GetFilename(), "");
}

class GetFileWinGL : public MWinGL
{
};

TEST_F(GetFileWinGL, ScreenListsATemporaryFolder)
{
  RegisterAtlas();
  ASSERT_TRUE(mwin->Startup());
  const std::string dir = TestMakeTempDir("GetFileWinGL");
  for (const char* name : {"a.png", "b.png", "c.png"})
    std::ofstream(dir + "/" + name) << "x";
  const char* filters[10] = {"png"};
  GetFileWin screen;
  ASSERT_TRUE(screen.StartGetFile(mwin, "Pick", dir.c_str(), 1, 0, nullptr, nullptr, filters));
  MWinButton* files = mwin->GetDesktop()->GetCollectionFromID("GetFile", 0)->GetWindowFromID("GetFile", 0)
                        ->GetButtonFromID("Files", 0);
  ASSERT_NE(files, nullptr);
  files->SetBackTexButToTexBut("Blue");
  RenderFrame();
  const auto frame = Frame();
  // The files panel's first rows (x 150..450 from y 105 in 640 x 480 units; pixels are half units) are
  // drawn blue over the black clear.
  const auto inside = Pixel(frame, 150, 60);
  EXPECT_GT(inside[2], 100);
  EXPECT_EQ(files->PanelGetNumEntries(), 4);  // Up and the three pictures
  EXPECT_STREQ(files->PanelGetEntryText(3), "c.png");
  screen.End();
}

TEST_F(GetFileWinGL, PreviewLoadsAPictureAndADamagedOneStaysEmpty)
{
  RegisterAtlas();
  ASSERT_TRUE(mwin->Startup());
  const std::string dir = TestMakeTempDir("GetFilePreview");
  const std::vector<unsigned char> white(8 * 8 * 4, 255);
  ASSERT_EQ(lodepng_encode32_file((dir + "/good.png").c_str(), white.data(), 8, 8), 0u);
  std::ofstream(dir + "/bad.png") << "\x89PNG\r\n\x1a\n but nothing after the signature";
  const char* filters[10] = {"png"};
  GetFileWin screen;
  ASSERT_TRUE(screen.StartGetFile(mwin, "Pick", dir.c_str(), 1, 0, nullptr, nullptr, filters));
  MWinWindow* window = mwin->GetDesktop()->GetCollectionFromID("GetFile", 0)->GetWindowFromID("GetFile", 0);
  MWinButton* preview = window->GetButtonFromID("Preview", 0);
  MWinButton* files = window->GetButtonFromID("Files", 0);
  GetFile* chooser = screen.GetChooser();
  ASSERT_STREQ(chooser->GetFileEntry(2, nullptr), "good.png");  // after Up and bad.png
  auto text = [](MWinButton* b) { return std::string(b->GetTextP() ? b->GetTextP() : ""); };

  chooser->EntryChosen(2, 1, 1);  // a click selects and asks for the preview
  EXPECT_EQ(chooser->GetPreviewState(), 1);
  EXPECT_TRUE(screen.Tick());
  EXPECT_EQ(chooser->GetPreviewState(), 2);
  EXPECT_EQ(text(preview), "Loading");
  EXPECT_FALSE(files->IsEnabled());
  ASSERT_NE(chooser->GetPreviewTexture(), nullptr);
  EXPECT_TRUE(chooser->GetPreviewTexture()->IsCreated());
  EXPECT_TRUE(screen.Tick());
  EXPECT_EQ(chooser->GetPreviewState(), 0);
  EXPECT_NE(preview->PictureGetKind(), 0);
  EXPECT_EQ(text(preview), "");
  EXPECT_TRUE(files->IsEnabled());

  TestClearLog();
  chooser->EntryChosen(1, 1, 1);
  EXPECT_TRUE(screen.Tick());
  EXPECT_EQ(chooser->GetPreviewState(), 0);
  EXPECT_EQ(chooser->GetPreviewTexture(), nullptr);
  EXPECT_EQ(preview->PictureGetKind(), 0);
  EXPECT_TRUE(files->IsEnabled());
  EXPECT_TRUE(TestLogContains("Could not load preview"));
  RenderFrame();  // an empty preview draws
  screen.End();
}

// A window of the proportions of 1280 x 1024, whose pixels are taller than the interface's units are wide:
// a picture of 2 by 3 is still shown 2 by 3 on the screen (it was stretched to the preview's box).
class GetFileWinGLTall : public MWinGL
{
protected:
  GetFileWinGLTall() : MWinGL(320, 256) {}
};

TEST_F(GetFileWinGLTall, PreviewKeepsThePicturesProportionsOnTheScreen)
{
  RegisterAtlas();
  ASSERT_TRUE(mwin->Startup());
  const std::string dir = TestMakeTempDir("GetFileAspect");
  const std::vector<unsigned char> white(40 * 60 * 4, 255);
  ASSERT_EQ(lodepng_encode32_file((dir + "/tall.png").c_str(), white.data(), 40, 60), 0u);
  const char* filters[10] = {"png"};
  GetFileWin screen;
  ASSERT_TRUE(screen.StartGetFile(mwin, "Pick", dir.c_str(), 1, 0, nullptr, nullptr, filters));
  GetFile* chooser = screen.GetChooser();
  ASSERT_STREQ(chooser->GetFileEntry(1, nullptr), "tall.png");
  chooser->EntryChosen(1, 1, 1);
  screen.Tick();
  screen.Tick();
  RenderFrame();
  const auto frame = Frame();
  // The white picture's extent inside the preview's box (460..585 x 170..310 units).
  const int x0 = 460 * kWidth / 640, x1 = 585 * kWidth / 640, y0 = 170 * kHeight / 480, y1 = 310 * kHeight / 480;
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (const auto p = Pixel(frame, x, y); p[0] > 200 && p[1] > 200 && p[2] > 200)
      {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GT(right, left);
  ASSERT_GT(bottom, top);
  EXPECT_NEAR(double(right - left + 1) / double(bottom - top + 1), 2.0 / 3.0, 0.06);
  screen.End();
}

namespace
{
// A chooser bound to widgets of a window with an edit button, in edit mode.
class GetFileEditMenuTest : public MWinButtonTest
{
protected:
  void SetUp() override
  {
    MWinButtonTest::SetUp();
    root = TestMakeTempDir("GetFileEdit");
    std::ofstream(root + "/a.txt") << "a";
    std::ofstream(root + "/b.txt") << "b";
    mkdir((root + "/Sub").c_str(), 0755);
    files = Add(MWIN_BUTTON_PANEL, "Files", 150, 105, 300, 295);
    ok = Add(MWIN_BUTTON_PUSH, "Ok", 235, 410, 70, 25, "OK");
    cancel = Add(MWIN_BUTTON_PUSH, "Cancel", 335, 410, 70, 25, "Cancel");
    edit = Add(MWIN_BUTTON_PUSH, "Edit", 500, 410, 70, 25, "Edit");
    EXPECT_FALSE(chooser.SetupButtons(nullptr, nullptr, nullptr, nullptr, ok, cancel, nullptr, edit));
    EXPECT_TRUE(TestLogContains("Must at least have a files button"));
    ASSERT_TRUE(chooser.SetupButtons(nullptr, nullptr, nullptr, files, ok, cancel, nullptr, edit));
    chooser.SetStartDir(root.c_str());
    ASSERT_TRUE(chooser.Start());
    edit->CallCallbacks(nullptr);
    ASSERT_TRUE(chooser.IsEditMode());
  }
  void TearDown() override
  {
    chooser.ReleaseButtons();
    MWinButtonTest::TearDown();
  }
  // Adds the entry to the panel's selection as a click on it does.
  void Select(const char* name)
  {
    for (int n = 0; n < chooser.GetNumEntries(); ++n)
      if (std::string(chooser.GetFileEntry(n, nullptr)) == name)
      {
        files->PanelSetSelected(n, 1);
        chooser.EntryChosen(n, 1, 1);
        return;
      }
    ADD_FAILURE() << name;
  }
  MWinButton* PopupButton(const char* id)
  {
    MWinWindow* w = mwin->GetPopupWindow();
    return w ? w->GetButtonFromID(id, 0) : nullptr;
  }
  void Answer(const char* typed)
  {
    ASSERT_NE(PopupButton("TEXTEDIT"), nullptr);
    const char* shown = PopupButton("TEXTEDIT")->GetTextP();
    for (size_t n = shown ? strlen(shown) : 0; n > 0; --n)
      Key(MWIN_KEY_BACKSPACE);
    Type(typed);
    Key(MWIN_KEY_ENTER);
    mwin->Tick();
    EXPECT_FALSE(mwin->IsPopupOn());
  }
  static bool Exists(const std::string& path)
  {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  std::string root;
  GetFile chooser;
  MWinButton *files = nullptr, *ok = nullptr, *cancel = nullptr, *edit = nullptr;
};
}  // namespace

TEST_F(GetFileEditMenuTest, TheMenuReplacesOkAndFollowsTheSelection)
{
  EXPECT_FALSE(ok->IsVisible());
  EXPECT_FALSE(cancel->IsVisible());
  EXPECT_STREQ(edit->GetTextP(), "Done");
  for (int i = 0; i < 6; ++i)
    ASSERT_NE(chooser.GetEditMenuButton(i), nullptr) << i;
  EXPECT_STREQ(chooser.GetEditMenuButton(5)->GetTextP(), "Create Dir.");
  // A column on the edit button's x; the edit button itself goes to its foot.
  EXPECT_FLOAT_EQ(chooser.GetEditMenuButton(0)->GetDimensionP()->x, 500);
  EXPECT_FLOAT_EQ(chooser.GetEditMenuButton(0)->GetDimensionP()->y, -3.5f * 35 + 250);
  EXPECT_FLOAT_EQ(edit->GetDimensionP()->y, 2.5f * 35 + 250);
  EXPECT_FALSE(chooser.GetEditMenuButton(3)->IsEnabled());  // nothing selected
  Select("a.txt");
  EXPECT_TRUE(chooser.GetEditMenuButton(3)->IsEnabled());
  Select("Sub");  // a folder with a file: no Delete, Move or Rename
  EXPECT_FALSE(chooser.GetEditMenuButton(3)->IsEnabled());
  EXPECT_FALSE(chooser.GetEditMenuButton(0)->IsEnabled());
  EXPECT_TRUE(chooser.GetEditMenuButton(5)->IsEnabled());

  edit->CallCallbacks(nullptr);  // Done leaves the mode
  EXPECT_FALSE(chooser.IsEditMode());
  EXPECT_TRUE(ok->IsVisible());
  EXPECT_STREQ(edit->GetTextP(), "Edit");
  EXPECT_FLOAT_EQ(edit->GetDimensionP()->y, 410);
  EXPECT_EQ(window->GetButtonFromID("GF_EB_DELETE", 0), nullptr);
}

TEST_F(GetFileEditMenuTest, DeleteAsksYesNoAndDeletesOnlyOnYes)
{
  Select("a.txt");
  chooser.GetEditMenuButton(3)->CallCallbacks(nullptr);
  ASSERT_TRUE(mwin->IsPopupOn());
  EXPECT_STREQ(PopupButton("MSG")->GetTextP(), "Are you sure you want to delete this file?\n\nThis cannot be undone!");
  PopupButton("CANCEL")->CallCallbacks(nullptr);  // No
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_TRUE(Exists(root + "/a.txt"));

  chooser.GetEditMenuButton(3)->CallCallbacks(nullptr);
  ASSERT_TRUE(mwin->IsPopupOn());
  PopupButton("OK")->CallCallbacks(nullptr);  // Yes
  EXPECT_FALSE(Exists(root + "/a.txt"));
  EXPECT_TRUE(Exists(root + "/b.txt"));
  EXPECT_EQ(files->PanelGetNumEntries(), 3);  // Up, Sub and b.txt
  EXPECT_STREQ(files->PanelGetEntryText(2), "b.txt");
}

TEST_F(GetFileEditMenuTest, RenameAndCreateDirTakeTheNameFromTheTextPopup)
{
  Select("Sub");
  chooser.GetEditMenuButton(4)->CallCallbacks(nullptr);
  ASSERT_TRUE(mwin->IsPopupOn());
  EXPECT_STREQ(PopupButton("TEXTEDIT")->GetTextP(), "Sub");  // the old name to edit
  Answer("Renamed");
  EXPECT_TRUE(Exists(root + "/Renamed"));
  EXPECT_FALSE(Exists(root + "/Sub"));

  chooser.GetEditMenuButton(5)->CallCallbacks(nullptr);
  Answer("Made");
  EXPECT_TRUE(Exists(root + "/Made"));
  EXPECT_STREQ(files->PanelGetEntryText(1), "Made");  // the list shows it

  // Cancel creates nothing.
  chooser.GetEditMenuButton(5)->CallCallbacks(nullptr);
  Type("Never");
  PopupButton("CANCEL")->CallCallbacks(nullptr);
  EXPECT_FALSE(Exists(root + "/Never"));
}

// The chooser's name and delete popups never outlive it: a reset or a deletion while one is shown
// closes it, and nothing reaches the chooser or its name buffer afterwards.
TEST_F(GetFileEditMenuTest, PopupsCloseWithTheirChooser)
{
  for (int way = 0; way < 3; ++way)
  {
    SCOPED_TRACE(way);
    auto other = std::make_unique<GetFile>();
    ASSERT_TRUE(other->SetupButtons(nullptr, nullptr, nullptr, files, ok, cancel, nullptr, nullptr));
    other->SetStartDir(root.c_str());
    ASSERT_TRUE(other->Start());
    if (way == 2)
      other->DeleteCB(0);  // without an edit selection: nothing to ask
    other->NewDirCB();
    ASSERT_TRUE(mwin->IsPopupOn());
    Type("Late");
    if (way == 0)
      other->Reset();
    else
      other.reset();
    EXPECT_FALSE(mwin->IsPopupOn());
    mwin->Tick();
    EXPECT_FALSE(Exists(root + "/Late"));
  }
  // A popup the chooser did not open stays.
  mwin->PopupMessage("Other", "Not the chooser's");
  chooser.Reset();
  EXPECT_TRUE(mwin->IsPopupOn());
}
