// SessionReports.h - reporting a network opponent to the web service: the pending report the pre-game
// screen's report button checks and stores, the reason panel, and the report built and sent; also
// the network help page's address, which carries the same game details.
//
// Main thread only. A report is POSTed from the reason panel's callback (at most the web service's
// time-out).
#pragma once

#include "EngTypes.h"

#include <cstddef>
#include <string>

class Mp;
class NetworkControlHost;
class NetworkPrompts;

class SessionReports
{
public:
  // logOwn: the network control's own log lines ("NC>").
  SessionReports(NetworkControlHost* game, Mp* mp, NetworkPrompts* prompts, char logOwn);
  SessionReports(const SessionReports&) = delete;
  SessionReports& operator=(const SessionReports&) = delete;

  // The pre-game screen's report button: checks and stores the pending report, opens the reason panel.
  // imageCB returns the reported player's bat picture file (setting its byte when the name must be
  // released with EngFree afterwards), or null.
  void ReportPlayerExternal(EngUInt16 userId, const char* userName, signed char numPlayers, const char* playerName,
                            const char* (*imageCB)(char* release, void* data), void* imageCBData);
  // The player chose to report (answer 1): the panel of reasons is shown.
  void AfterReportPlayerSelectedCB(char answer);
  static const char* GetReportReasonText(int row);
  // The panel closed (answer 1: chosen) on a row: the report of that reason is sent.
  void AfterReportReasonSelectedCB(char answer, int row);
  // Builds and sends one report; true when the service accepted it or answered with a message.
  char DoReportPlayer(signed char reasonCode);
  void ClearExternalReport();
  // The help page's address (at most 127 characters).
  std::string HelpPageUrl();

  // The largest bat picture a report carries: a bat's 256 x 256 texture of 4 bytes a pixel, with room
  // for its file's header, id and footer. A larger file is no bat of this game's and is not sent.
  static constexpr unsigned kPictureMost = 256 * 256 * 4 + 1024;
  // The largest report text the game sends, its terminating zero counted: the report script's payload
  // (the service's bound for that script must be at least this). A picture of kPictureMost bytes that
  // does not compress, with the longest names, comes to about 352,000.
  static constexpr size_t kReportTextMost = 360 * 1024;

private:
  NetworkControlHost* game;
  Mp* mp;
  NetworkPrompts* prompts;
  char logOwn;
  EngUInt16 reportUserId = 0;
  char reportUserName[65] = "";
  signed char reportNumPlayers = 0;
  char reportPlayerName[65] = "";
  const char* reportReason = nullptr;  // the reason chosen in the panel, as it listed it
  const char* (*reportImageCB)(char*, void*) = nullptr;
  void* reportImageCBData = nullptr;
};
