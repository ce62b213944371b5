// GameFuzzStandIns.cpp - stand-ins for what the game's readers call beyond themselves: the engine's
// clock and log file, the user-data folder, the running game, its screens and 3-D scene, the interface's
// messages and buttons, pictures, the display and the input platform. Messages are dropped, the clock
// stands still, nothing is shown.
#include "ComputerData.h"
#include "CupEffect.h"
#include "EngControllers.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngInputBackend.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngPrefFolder.h"
#include "EngProgram.h"
#include "EngResModes.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "Game.h"
#include "Intro.h"
#include "League.h"
#include "LoginBrowser.h"
#include "Main.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinScreens.h"
#include "Meshes.h"
#include "Models.h"
#include "Play.h"
#include "PlayerOptions.h"
#include "Replay.h"
#include "SimulatedMatch.h"
#include "StartupDialog.h"
#include "StartupDialogView.h"
#include "Resolution.h"
#include "TUser.h"
#include "User.h"
#include "ZorvikScreens.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

// The clock (EngMainTime) is fuzz_engine's (FuzzStandIns.cpp).
double EngMainGetTime() { return EngMainTime; }
bool EngMainThreadHadFatalError() { return false; }
// The log stays the fuzz targets' dropping one (FuzzStandIns.cpp); no file is started.
bool DebugInit(const char*, bool, int, bool) { return true; }
void DebugShutdown() {}

char MWin::IsOn() const { return 0; }
char MWin::PopupMessage(const char*, const char*) { return 0; }
char MWin::PopupMessageNoTitle(const char*) { return 0; }
char MWin::PopupFlashMessage(const char*, const char*) { return 0; }
char MWin::PopupMessageForTime(const char*, const char*, double, char) { return 0; }
// The provider sign-ins' browser window and tick timer: nothing is shown.
std::unique_ptr<LoginBrowser> LoginBrowserMakeWindow() { return nullptr; }
bool EngMiscHasTimeElapsed(double*, double) { return false; }
bool EngUtilsIsMobileDevice() { return false; }

// The user-data folder: the folder FuzzGameHome made (given by its whole path as the folder's name).
namespace
{
std::string g_folder = ".";
char g_pathB[PREF_FOLDER_MAX_PATH];
char g_pathC[PREF_FOLDER_MAX_PATH];

char* Joined(char* buffer, const std::string& a, const char* b)
{
  snprintf(buffer, PREF_FOLDER_MAX_PATH, "%s%s%s", a.c_str(), b && *b ? "/" : "", b ? b : "");
  return buffer;
}
}  // namespace

void PrefFolderSetFolderName(const char* name) { g_folder = name ? name : "."; }
char* PrefFolderGetMainFolder(char) { return Joined(g_pathB, g_folder, nullptr); }
char* PrefFolderGetMainFolderWithFileAppended(const char* fileName) { return Joined(g_pathB, g_folder, fileName); }
char* PrefFolderGetSubFolder(const char* subFolder, char create)
{
  Joined(g_pathB, g_folder, subFolder);
  if (create)
    mkdir(g_pathB, 0700);
  return g_pathB;
}
char* PrefFolderGetSubFolderWithFileAppended(const char* subFolder, const char* fileName, char create)
{
  return Joined(g_pathC, PrefFolderGetSubFolder(subFolder, create), fileName);
}

// The running game: none. The league and the tournament reach it through main_game (null here) and
// the tournament's host (the targets install their own); the screens, the 3-D scene and the match
// engine are never shown or run.
Game* main_game = nullptr;
ZorvikScreens* Game::GetScreens(char) { return nullptr; }
void Game::SaveMatchState(SavedMatchState*) {}
bool Game::RestoreMatchState(SavedMatchState) { return true; }
void GameApplyGameSpeed() {}
void GameSetupPlayersForMatch() {}
char Intro::SetupPlayer(char) { return 1; }
void ZorvikScreens::GoToScreen(EngUInt32, void*) {}
EngUInt32 MWinScreens::GetCurrentScreen() const { return 0; }
void ReplayClass::InitForNewMatch() {}
const char* TUser::GetUserName(char) { return ""; }
bool CupEffectShow::Start() { return false; }
void CupEffectShow::Stop() {}
void CupEffectShow::Tick() {}
void CupEffectShow::Render(float) {}
void Meshes::ShowCup(int) {}
void Models::Show(int) {}
bool Models::IsShown(int) const { return false; }
void SimulateComputerMatch(MatchContext*, char, char, int* pointsA, int* pointsB, char* bWon, MWinButton*, unsigned,
                           const std::atomic<bool>*)
{
  *pointsA = 11;
  *pointsB = 0;
  *bWon = 0;
}
void SimulateResetPlayMults() {}
void SimulateSetRandomPlayMults() {}
void SimulateComputerGames(MatchContext*, SimulatedGame* games, int count, int, SimulatedGamesGate*)
{
  for (int n = 0; n < count; ++n)
  {
    games[n].pointsA = 11;
    games[n].pointsB = 0;
    games[n].bWon = 0;
  }
}
unsigned SimulateGameSeed(unsigned roundSeed, int match, int game) { return roundSeed ^ unsigned(match * 64 + game); }

// The computer persons: only their names are read by the draws.
const PersonRecord& PeopleGet(int)
{
  static const PersonRecord person = [] {
    PersonRecord p{};
    snprintf(p.name, sizeof p.name, "%s", "Computer");
    return p;
  }();
  return person;
}

// The league's screens and the interface's buttons.
void LeagueSchedulePage(EngInt8) {}
void LeagueScheduleRefresh() {}
void LeagueScheduleShowCurrentPage() {}
void LeagueStandingsControlUpdateCB() {}
MWinButton* LeagueStatusLabel() { return nullptr; }
void MWinButton::SetText(const char*) {}
const char* MWinButton::GetShownText(int) const { return ""; }
void MWinButton::Hide() {}

void Game::ApplyGameSpeed() {}
void Game::SetGameType(int) {}
void MWinButton::SetTexts(const char*, const char*) {}
void MWinButton::Enable() {}
void MWinButton::Disable() {}
void TournamentMainControlDoUpdate(bool, bool) {}
bool TournamentMainControlAreViewingCurrentGame() { return false; }
MWinButton* TournamentStatusButton() { return nullptr; }

// The player's game: none running (profiles are loaded and saved on their own), no window.
void Game::AfterUserLoaded(char, char) {}
void Game::SaveUser(char) {}
char Game::IsUserLoaded() { return 0; }
MWin* Game::GetMWin(char) { return nullptr; }
UserClass* Game::GetUser(char) { return nullptr; }
Game* MWin::GetGame(char) const { return nullptr; }

// Pictures (the account's avatar): no graphics device, so no texture is ever made.
EngDevice* EngDeviceGetCurrent() { return nullptr; }
EngTexture::EngTexture(const char*, char) {}
EngTexture::~EngTexture() {}
bool EngTexture::LoadFromFile(const char*, char, char, char) { return false; }
bool EngTexture::IsCreated() const { return false; }
void EngTexture::Destroy() {}
int EngTexture::GetNumBytesPerPixel() const { return 4; }
bool EngTexture::PrepareToGetPixelData(_EngTextureGetPixelDataInfo*, char, char) { return false; }
bool EngTexture::GetPixelData(const _EngTextureGetPixelDataInfo*, int, int, unsigned char*, unsigned char*,
                              unsigned char*, unsigned char*)
{
  return false;
}
bool EngTexture::SetPixelData(const _EngTextureGetPixelDataInfo*, int, int, unsigned char, unsigned char,
                              unsigned char, unsigned char)
{
  return false;
}
bool EngTexture::UpdateTextureFromPixelData(const _EngTextureGetPixelDataInfo*, char) { return false; }
void EngTexture::ReleasePixelData(_EngTextureGetPixelDataInfo*) {}
_EngTextureFileExt EngTexture_GetFileTypeFromExtension(const char*, int) { return _EngTextureFileExt(0); }
unsigned char* Account_GetPngDataFromPhoto(const char*, unsigned* size)
{
  if (size)
    *size = 0;
  return nullptr;
}

// Input: the tests' fake back end stands for the platform's; no controller menus; no match is played
// (a device event would reach these).
const EngInputBackend* EngInputGetPlatformBackend() { return nullptr; }
unsigned char EngKeyStates[256];
bool EngControllers::RescanControllers() { return false; }
void EngControllers::UnacquireControllers(char) {}
void Play::MoveAxisFloat(char, char, float, char, char) {}
void Play::PowerAxisFloat(char, char, float, char, char) {}
void Play::SpinAxisFloat(char, char, float, char, char) {}
void Play::SetMoveKey(char, char, char) {}
void Play::SetPowerKey(char, char, char) {}
void Play::SetSpinKey(char, char, char) {}
void Play::SetMoveDirection(char, char) {}
void Play::SetPowerDirection(char, char) {}
void Play::SetSpinDirection(char, char) {}
bool Play::ShotButton(char, char, char, char) { return false; }
void Play::BallPathUpdateGameFlow() {}
void Play::PointOver() {}

// The display before the window: the engine's screen values are plain variables here; no window,
// program, display modes, message boxes or start-up dialog.
char EngScreenWindowed = 1;
int EngScreenWidth = 640, EngScreenHeight = 480;
int EngScreenBits = 32, EngScreenRefresh = 60;
int EngMainAntiAliasingType = 0, EngMainAntiAliasingQuality = 0;
void EngMainComputeScreenMetrics(int, int) {}
EngWindow* EngMainGetMainWindow() { return nullptr; }
EngProgram* EngMainGetProgram() { return nullptr; }
void EngProgram::SetGPUSyncMethod(bool, int, bool) {}
char EngWindow::GetWindowPos(int*, int*) { return 0; }
void EngWindow::SetModeSwitchSizes(int, int, int, int, int, int, int, int, int, int) {}
_EngCreateWindowParms* MainGetCreateWindowParms()
{
  static _EngCreateWindowParms parms;
  return &parms;
}
void EngMiscShowMessageBox_PC(int, const char*, const char*) {}
int EngMiscAskYesNo_PC(const char*, const char*) { return 0; }
bool EngMiscGetDesktopDimensions(int*, int*, int*, int*, char, char) { return false; }
EngResModes::EngResModes() {}
EngResModes::~EngResModes() {}
char EngResModes::IsSetup() { return 0; }
StartupDialogModel::StartupDialogModel(ResolutionSettings*, const ResolutionSetupValues*, EngResModes*) {}
int StartupDialogRun(StartupDialogModel*) { return 0; }
