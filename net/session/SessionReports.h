// SessionReports.h - reporting a network opponent to the web service: the pending report the pre-game
// screen's report button checks and stores, the reason panel, and the report built and sent; also
// the network help page's address, which carries the same game details.
//
// Main thread only. A report is POSTed from the reason panel's callback (at most the web service's
// time-out).
#pragma once

#include "EngTypes.h"

#include <string>

class MWin;
class MWinButton;
class Mp;
class NetworkControlHost;

class SessionReports
{
public:
  // logOwn: the network control's own log lines ("NC>").
  SessionReports(NetworkControlHost* game, Mp* mp, MWin* mwin, char logOwn);
  SessionReports(const SessionReports&) = delete;
  SessionReports& operator=(const SessionReports&) = delete;

  // The pre-game screen's report button: checks and stores the pending report, opens the reason panel.
  // imageCB returns the reported player's bat picture file (setting its byte when the name must be
  // released with EngFree afterwards), or null.
  void ReportPlayerExternal(EngUInt16 userId, const char* userName, signed char numPlayers, const char* playerName,
                            const char* (*imageCB)(char* release, void* data), void* imageCBData);
  void AfterReportPlayerSelectedCB(char answer);
  static const char* GetReportReasonText(int row);
  void AfterReportReasonSelectedCB(char answer);
  // Builds and sends one report; true when the service accepted it or answered with a message.
  char DoReportPlayer(signed char reasonCode);
  void ClearExternalReport();
  // The help page's address (at most 127 characters).
  std::string HelpPageUrl();

private:
  static void AfterReportReasonSelectedCB_Static(MWin* root, char answer, void* data);
  static const char* ReportReasonRow_Static(int row, MWinButton* button, void* data);

  NetworkControlHost* game;
  Mp* mp;
  MWin* mwin;
  char logOwn;
  int reportReasonChoice = -1;
  int* reportReasonChoicePointer = &reportReasonChoice;  // the reason panel writes through it
  EngUInt16 reportUserId = 0;
  char reportUserName[65] = "";
  signed char reportNumPlayers = 0;
  char reportPlayerName[65] = "";
  const char* (*reportImageCB)(char*, void*) = nullptr;
  void* reportImageCBData = nullptr;
};
