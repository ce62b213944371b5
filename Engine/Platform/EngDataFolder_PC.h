// EngDataFolder_PC.h - where the game's data and its web-view module lie: in the folders of an
// installed game, found from the program's own folder through the installed layout below, or beside
// the program (a build folder, or a copy of one), in that order.
//
// The game reads its data through relative "Data/..." paths, so it runs with the folder that holds
// Data/ as its working directory. This header depends on nothing else of the engine and defines its
// functions inline: the launcher includes it too and finds the game's data the way the game does.
#pragma once

#include <climits>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The installed layout, each folder relative to the installation's prefix (/usr for the Debian
// package). cmake/Install.cmake reads these three lines, so the install rules put the files where
// the programs look for them.
#define ENG_INSTALL_PROGRAM_DIR "games"
#define ENG_INSTALL_DATA_DIR "share/games/zorvik"
#define ENG_INSTALL_MODULE_DIR "lib/games/zorvik"

// The data folder a program chose.
struct EngDataFolder
{
  std::string folder;           // the folder that holds Data/; "" when neither candidate does
  bool installed = false;       // folder is the installed data folder (else the program's own folder)
  std::string installedFolder;  // the installed data folder of this program; "" when the program is not
                                // in an installed program folder (ENG_INSTALL_PROGRAM_DIR)
  std::string programFolder;    // the folder of the program file
};

// The folder that holds the running program's own file, without a trailing slash ("/" for the root,
// "" when unknown).
std::string EngProgramFolder_PC();

// Where the data of a program in programFolder lies: the installed data folder when the program sits
// in an installed program folder and that data folder holds Data/, else programFolder when it holds
// Data/, else none.
EngDataFolder EngDataFolderFind_PC(const std::string& programFolder);

// What was found, for the log: "installed, FOLDER", "beside the program, FOLDER", or which folders
// were looked in.
std::string EngDataFolderDescribe_PC(const EngDataFolder& found);

// The path of a module file (a library loaded at run time, such as the web view's) of a program in
// programFolder: in the installed module folder when the program is installed and that folder holds
// the file, else beside the program.
std::string EngDataFolderModulePath_PC(const std::string& programFolder, const char* file);

// The game's process entry: finds the data from the program's own folder and makes that folder the
// working directory (the program's own folder when no data was found, so the game's own checks report
// what is missing). Returns what was found; later calls return the same.
const EngDataFolder& EngDataFolderUse_PC();

// What EngDataFolderUse_PC found; null when it was not called (test programs run in their folder).
const EngDataFolder* EngDataFolderInUse_PC();

// ================================================================================================
// Definitions

namespace eng_data_folder
{
inline bool IsFolder(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool IsFile(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The installation's prefix of a program in programFolder, when that folder is an installed program
// folder ("PREFIX/games"); false otherwise (a build folder).
inline bool InstalledPrefix(const std::string& programFolder, std::string* prefix)
{
  const std::string suffix = "/" ENG_INSTALL_PROGRAM_DIR;
  if (programFolder.size() < suffix.size() ||
      programFolder.compare(programFolder.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  *prefix = programFolder.substr(0, programFolder.size() - suffix.size());
  return true;
}

// What EngDataFolderUse_PC found, once it was called.
inline EngDataFolder inUse;
inline bool used = false;
}  // namespace eng_data_folder

inline std::string EngProgramFolder_PC()
{
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0)
    return "";
  const std::string path(exe, size_t(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

inline EngDataFolder EngDataFolderFind_PC(const std::string& programFolder)
{
  EngDataFolder found;
  found.programFolder = programFolder;
  std::string prefix;
  if (eng_data_folder::InstalledPrefix(programFolder, &prefix))
    found.installedFolder = prefix + "/" ENG_INSTALL_DATA_DIR;
  if (!found.installedFolder.empty() && eng_data_folder::IsFolder(found.installedFolder + "/Data"))
  {
    found.folder = found.installedFolder;
    found.installed = true;
  }
  else if (!programFolder.empty() && eng_data_folder::IsFolder(programFolder + "/Data"))
    found.folder = programFolder;
  return found;
}

inline std::string EngDataFolderDescribe_PC(const EngDataFolder& found)
{
  if (!found.folder.empty())
    return (found.installed ? "installed, " : "beside the program, ") + found.folder;
  const std::string beside = found.programFolder.empty() ? "the program's folder" : found.programFolder;
  if (found.installedFolder.empty())
    return "not found: " + beside + " holds no Data/";
  return "not found: neither " + found.installedFolder + " nor " + beside + " holds Data/";
}

inline std::string EngDataFolderModulePath_PC(const std::string& programFolder, const char* file)
{
  std::string prefix;
  if (eng_data_folder::InstalledPrefix(programFolder, &prefix))
  {
    const std::string installed = prefix + "/" ENG_INSTALL_MODULE_DIR "/" + file;
    if (eng_data_folder::IsFile(installed))
      return installed;
  }
  return (programFolder == "/" ? "" : programFolder) + "/" + file;
}

inline const EngDataFolder& EngDataFolderUse_PC()
{
  if (eng_data_folder::used)
    return eng_data_folder::inUse;
  eng_data_folder::inUse = EngDataFolderFind_PC(EngProgramFolder_PC());
  eng_data_folder::used = true;
  const EngDataFolder& found = eng_data_folder::inUse;
  const std::string& folder = found.folder.empty() ? found.programFolder : found.folder;
  if (!folder.empty() && chdir(folder.c_str()) != 0)
    perror(folder.c_str());
  return eng_data_folder::inUse;
}

inline const EngDataFolder* EngDataFolderInUse_PC()
{
  return eng_data_folder::used ? &eng_data_folder::inUse : nullptr;
}
