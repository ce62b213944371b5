// Updater.h - the weekly check for a newer version of the game, and the download of its installer.
//
// The start-up code calls UpdaterWeeklyCheck with the date it keeps in the start-up settings (and
// saves that date afterwards); the start-up settings dialog calls UpdaterCheckForNewVersion from its
// "Check For New Version" button and UpdaterInternetTest for its connection test. Everything blocks the
// main thread and runs before the game's own window exists, in small desktop windows (SWin.h).
//
// The request: GET of the version-check script (WebService.h) with "platform", "program" and "version"
// ("%.3f"). A reply holding "is out of date." offers the download of the link between "#DL:<" and ">".
// The file is fetched over http or https into "Download.part" in the user-data folder, refused when
// the transfer fails or it is smaller than UPDATER_MIN_FILE_SIZE, then moved into the user's desktop
// folder under the link's base name (only letters, digits, '.', '-' and '_'; never a path), or
// "Latest_" and that name when the first is taken. The game never runs what it downloaded.
#pragma once

#include "EngTypes.h"

#include <cstddef>

class EngFile;
class SWin;

constexpr const char* UPDATER_PROGRAM_ID = "Zorvik";
constexpr const char* UPDATER_PLATFORM = "Linux";
constexpr unsigned UPDATER_MIN_FILE_SIZE = 2047;  // smaller is an error page, not an installer
constexpr int UPDATER_REPLY_TIMEOUT_SECONDS = 5;
constexpr size_t UPDATER_MAX_LINK_TAIL = 256;  // "#DL:<link>" and what follows it in a reply

// ---- Entry points ------------------------------------------------------------------------------
// Runs UpdaterCheckForNewVersion when *lastCheck is seven or more days before today, and then sets
// *lastCheck to today (the caller saves it). True when a new version was downloaded: start-up should
// then stop so the player can install it. False without a date.
bool UpdaterWeeklyCheck(_EngMiscDate* lastCheck, const char* programId, float version);
// Asks the service, shows its answer and offers the download; true only when an installer was
// downloaded.
bool UpdaterCheckForNewVersion(const char* programId, float version);
// Reads the version-check script without a query: "Internet Test Ok" or the error in words.
bool UpdaterInternetTest(char* out, int size);

// ---- Steps -------------------------------------------------------------------------------------
// Builds the request address; false with "Unknown program name" for an identifier it does not know.
bool UpdaterSetupUrl(const char* programId, float version);
// Reads the reply of url (at most 2,047 bytes, UPDATER_REPLY_TIMEOUT_SECONDS) and takes the link out.
bool UpdaterReadURL(const char* url, bool testOnly);
// Splits a reply (terminated, changed in place): the text before "#DL:<" stays for the player, the link
// up to ">" goes to link (emptied first; none when the marker's tail is UPDATER_MAX_LINK_TAIL or longer,
// and then the text is cut there). False for an empty reply or the service's error form (" X...").
bool UpdaterSplitReply(char* reply, char* link, unsigned linkSize);
// Downloads the link (or, with null, the reply's link) in a progress window and reports the result in a
// message box; true only when the file arrived.
bool UpdaterStartDownload(const char* link);
// The transfer and the move into the desktop folder; afterwards UpdaterGetMessage tells where it went.
bool UpdaterDoDownload();
// The file name the link's last part gives: letters, digits, '.', '-' and '_' kept, anything else '_',
// query and fragment dropped, no leading '.'; empty when nothing is left.
void UpdaterSafeFileName(const char* link, char* out, int size);
// Steps the date back by days (Gregorian calendar).
void UpdaterStepBackDays(_EngMiscDate* date, int days);

// ---- State (for the dialog and tests) ----------------------------------------------------------
const char* UpdaterGetUrl();
const char* UpdaterGetReply();
const char* UpdaterGetLink();
const char* UpdaterGetErrorText();
const char* UpdaterGetFileName();
const char* UpdaterGetMessage();

// ---- Window callbacks --------------------------------------------------------------------------
void UpdaterCloseCB(SWin* window, void* data);
void UpdaterDownloadCB(SWin* window, void* data);
// Also callable without a window (window null): the running download stops at its next progress report.
void UpdaterCancelDownloadCB(SWin* window, void* data);
// Called at every round of the windows' loops and at every progress report of a download, with the open
// window (or null): the tests press buttons through it.
typedef void (*UpdaterWindowHook)(SWin* window);
void UpdaterSetWindowHook(UpdaterWindowHook hook);

// ---- Transfer back end (UpdaterTransfer_PC.cpp) ------------------------------------------------
// Fetches url into the open file. progress gets the total (0 when unknown) and received byte counts and
// returns non-zero to stop. 0 done, 1 stopped by progress, else libcurl's code (logged with the step).
int UpdaterTransfer_PC(const char* url, EngFile* file, int (*progress)(double total, double received));
