// Where the game and the launcher find the game's data, and the game its web-view module: the
// installed folders of a program in an installed program folder first, then beside the program.
#include "EngBrowserModule.h"
#include "EngDataFolder_PC.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;
}  // namespace

TEST(EngDataFolder, InstalledFirstThenBesideTheProgram)
{
  struct Case
  {
    const char* name;
    const char* programDir;  // below the case's root
    bool installedData, besideData;
    const char* usesDir;     // below the root; "" when none is found
    bool installed;
    const char* said;        // the description, with ROOT for the case's root
  };
  const Case cases[] = {
    {"installed and beside", ENG_INSTALL_PROGRAM_DIR, true, true, ENG_INSTALL_DATA_DIR, true,
     "installed, ROOT/" ENG_INSTALL_DATA_DIR},
    {"installed only", ENG_INSTALL_PROGRAM_DIR, true, false, ENG_INSTALL_DATA_DIR, true,
     "installed, ROOT/" ENG_INSTALL_DATA_DIR},
    {"beside only", ENG_INSTALL_PROGRAM_DIR, false, true, ENG_INSTALL_PROGRAM_DIR, false,
     "beside the program, ROOT/" ENG_INSTALL_PROGRAM_DIR},
    {"none", ENG_INSTALL_PROGRAM_DIR, false, false, "", false,
     "not found: neither ROOT/" ENG_INSTALL_DATA_DIR " nor ROOT/" ENG_INSTALL_PROGRAM_DIR " holds Data/"},
    // A build folder is no installed program folder: data that happens to lie where an installed
    // game's would is not taken.
    {"build folder", "build/release", true, true, "build/release", false, "beside the program, ROOT/build/release"},
    {"build folder without data", "build/release", true, false, "", false,
     "not found: ROOT/build/release holds no Data/"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string root = TestMakeTempDir("datafolder");
    const std::string program = root + "/" + c.programDir;
    fs::create_directories(program);
    if (c.installedData)
      fs::create_directories(root + "/" + (std::string(c.programDir) == ENG_INSTALL_PROGRAM_DIR ? "" : "build/") +
                             ENG_INSTALL_DATA_DIR "/Data");
    if (c.besideData)
      fs::create_directories(program + "/Data");
    const EngDataFolder found = EngDataFolderFind_PC(program);
    EXPECT_EQ(found.folder, *c.usesDir ? root + "/" + c.usesDir : "");
    EXPECT_EQ(found.installed, c.installed);
    std::string said = c.said;
    for (size_t at; (at = said.find("ROOT")) != std::string::npos;)
      said.replace(at, 4, root);
    EXPECT_EQ(EngDataFolderDescribe_PC(found), said);
  }
}

TEST(EngDataFolder, ModuleInstalledFirstThenBesideTheProgram)
{
  const std::string root = TestMakeTempDir("modulefolder");
  const std::string program = root + "/" ENG_INSTALL_PROGRAM_DIR;
  const std::string installed = root + "/" ENG_INSTALL_MODULE_DIR "/" ENG_BROWSER_MODULE_FILE;
  const std::string beside = program + "/" ENG_BROWSER_MODULE_FILE;
  fs::create_directories(program);
  // Beside the program when the installed folder does not hold it (a build, or a copy of one).
  EXPECT_EQ(EngDataFolderModulePath_PC(program, ENG_BROWSER_MODULE_FILE), beside);
  fs::create_directories(fs::path(installed).parent_path());
  TestWriteFile(installed, "module");
  TestWriteFile(beside, "module");
  EXPECT_EQ(EngDataFolderModulePath_PC(program, ENG_BROWSER_MODULE_FILE), installed);
  // A build folder never looks into an installed layout.
  const std::string build = root + "/build";
  fs::create_directories(build);
  EXPECT_EQ(EngDataFolderModulePath_PC(build, ENG_BROWSER_MODULE_FILE), build + "/" ENG_BROWSER_MODULE_FILE);
  EXPECT_EQ(EngDataFolderModulePath_PC("/", ENG_BROWSER_MODULE_FILE), "/" ENG_BROWSER_MODULE_FILE);
}

TEST(EngDataFolder, ProgramFolderIsTheRunningProgramsOwn)
{
  // The test program runs from the build folder.
  EXPECT_EQ(fs::canonical(EngProgramFolder_PC()), fs::canonical(ZORVIK_BUILD_DIR));
}
