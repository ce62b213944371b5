// ReplayFuzzStandIns.cpp - what the replay's playback hands beyond the match (ReplayFuzz): the running
// game, its scene, camera, bats and trail. ReplayFuzz plays back on a bare match, so none of these is
// reached; they are here for the linker.
#include "Bats.h"
#include "Camera.h"
#include "ComputerPowerSearch.h"
#include "Game.h"
#include "GameParts.h"
#include "GameServices.h"
#include "Input.h"
#include "MatchTexts.h"
#include "Trail.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "EngPrefFolder.h"

double EngMainTime = 0.0;
float EngMainFrameTime = 1.0f / 60.0f;

void DebugGameError(int, const char*, const char*, ...) {}
void DebugGameInfo(int, const char*, ...) {}
// No replay is saved and no bat texture written here: no folder.
char* PrefFolderGetSubFolder(const char*, char) { return nullptr; }

int Bats::GetLoadedBatModelNum(int) const { return 0; }
float Bats::GetLoadedBatAngle(int) const { return 0.0f; }
int Bats::GetLoadedBatSurfaceType(int) const { return 0; }
bool Bats::GetCurrentBatDesign(int, bool, _BatDesignMain**) { return false; }
const char* Bats::GetBatTextureFileName(int) { return ""; }
void Bats::SetReplayTextureFileName(int, const char*) {}
void Bats::SetReplayDesign(int, const _BatDesignMain*) {}
const char* GetTexOutPath(char) { return nullptr; }

_Vector3d Camera::CalcPointBehind(const _Vector3d& from, float, float, const _Vector3d&) { return from; }
void CameraSettingSetDefaults(CameraSetting*) {}

void Game::SetTickRate(float) {}
void Game::UpdateTickRate() {}
void Game::ApplyGameSpeed() {}
void Game::ResetInputState(int, char) {}
void Game::RefreshScene(char) {}
void GameParts::TextsHide() {}
int GameServices::GameSpeedOption() { return 0; }
void Input::Poll() {}
void TextsSetNamesAndScores(SceneHost*, const char*, int, const char*, int, char) {}
void Trail::NewGameSpeedSet(float) {}
// A new match is never set up here.
void ComputerPowerSearchReset() {}
