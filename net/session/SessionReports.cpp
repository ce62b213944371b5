// SessionReports.cpp - reporting a network opponent to the web service, and the network help page's
// address.
//
// A report is a JSON object (members in a fixed order the service reads), encrypted under the report
// script's key and POSTed on the main thread from a popup callback (at most the web service's time-out).
// It goes as the signed-in reporter: the account's session token rides along as "tk", after the
// report's own members, so that the service can tell a real player's report from a forged one.
#include "SessionReports.h"
#include "NetworkControlSeams.h"

#include "AccountWeb.h"
#include "EngCompression.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngFileName.h"
#include "MpSystem.h"
#include "NetworkGame.h"
#include "WebService.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
struct ReportReason
{
  const char* text;
  signed char code;  // -1: the report is abandoned
};
// The order is that of the rows on the panel, and the code is what the report carries: row 1,
// "Quits games", is sent as 5. Row 0 has to stay the cancel row, because
// AfterReportReasonSelectedCB drops the report for it without looking at the code.
constexpr ReportReason kReasons[] = {
    {"[ Cancel ]", -1},
    {"Quits games", 5},
    {"Is abusive to players", 3},
    {"Uses vulgar language", 2},
    {"Has an offensive bat image", 4},
    {"Cheats", 6},
    {"Behaves inappropriately", 7},
    {"Disconnecting during play", 8},
};
constexpr int kReasonCount = int(sizeof(kReasons) / sizeof(kReasons[0]));
constexpr unsigned kReportReplyMax = 128;
constexpr size_t kNameMatch = 12;  // a chat speaker is the reported player when the first 12 characters agree

// The reason's text as the panel lists it.
const char* ReasonText(signed char code)
{
  // The codes are unique in the table, so the search finds one row at most. The text returned is a
  // literal and may be kept, as reportReason does.
  for (const ReportReason& reason : kReasons)
    if (reason.code == code)
      return reason.text;
  return nullptr;
}

// Rounds up, so that a size just past a limit is not told as the limit itself: 1024 bytes give "1
// KB" and 1025 give "2 KB".
std::string KiloBytes(size_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KB"; }

// "~#" begins both separators of the chat text built in DoReportPlayer. A name or line that
// contains it would be split in the wrong place, so such lines are left out, as are those with an
// empty name or text.
bool ChatLineUsable(const NetworkChatLine& line)
{
  return !line.name.empty() && !line.text.empty() && line.name.find("~#") == std::string::npos &&
         line.text.find("~#") == std::string::npos;
}
}  // namespace

// ================================================================================================
// Construction
// ================================================================================================

SessionReports::SessionReports(NetworkControlHost* gameHost, Mp* session, NetworkPrompts* playerPrompts,
                               char logOwnSwitch)
    : game(gameHost), mp(session), prompts(playerPrompts), logOwn(logOwnSwitch)
{
}

// ================================================================================================
// Taking a report
// ================================================================================================

void SessionReports::ReportPlayerExternal(EngUInt16 userId, const char* userName, signed char numPlayers,
                                          const char* playerName, const char* (*imageCB)(char* release, void* data),
                                          void* imageCBData)
{
  // The tests run as one chain and the first that fails is logged. Each null test comes before the
  // strlen of the same name, so the order within a pair matters.
  const char* problem = nullptr;
  if (!userName || !userName[0])
    problem = "No user name";
  else if (std::strlen(userName) > 64)
    problem = "Name too long.";
  else if (userId == 0)
    problem = "No user id.";
  else if (numPlayers <= 0)
    problem = "Bad num players.";
  else if (!playerName || !playerName[0])
    problem = "No player to report name";
  else if (std::strlen(playerName) > 64)
    problem = "Player to report name too long.";
  if (problem)
  {
    DebugError(ENG_FN, "%s", problem);
    return;
  }
  // reportPlayerName also remembers who was reported last. It stays set after a report the service
  // accepted, so the same name is turned away here, while ClearExternalReport empties it after a
  // failure. Only the last name is kept: after reporting a second player, the first can be
  // reported again.
  if (reportPlayerName[0] && std::strcmp(reportPlayerName, playerName) == 0)
  {
    prompts->ReportOutcome(NetworkReportOutcome::AlreadyReported, nullptr, nullptr);
    return;
  }
  reportUserId = userId;
  std::snprintf(reportUserName, sizeof(reportUserName), "%s", userName);
  reportNumPlayers = numPlayers;
  std::snprintf(reportPlayerName, sizeof(reportPlayerName), "%s", playerName);
  // The callback is only stored here and runs in DoReportPlayer, once the reason has been chosen
  // and only for the bat image. It and its data have to stay valid until then.
  reportImageCB = imageCB;
  reportImageCBData = imageCBData;
  AfterReportPlayerSelectedCB(1);
}

const char* SessionReports::GetReportReasonText(int row)
{
  return row >= 0 && row < kReasonCount ? kReasons[row].text : "";
}

void SessionReports::AfterReportPlayerSelectedCB(char answer)
{
  if (answer != 1)
    return;
  // The panel asks for its rows by index through GetReportReasonText, and the answer comes back
  // later in the lambda. The lambda holds this, so the object has to outlive the popup.
  prompts->AskReportReason(kReasonCount, &GetReportReasonText,
                           [this](char chosen, int row) { AfterReportReasonSelectedCB(chosen, row); });
}

void SessionReports::AfterReportReasonSelectedCB(char answer, int row)
{
  if (answer != 1)
    return;
  if (!mp)
  {
    DebugErrorCode(ENG_FN, NSTP);
    ClearExternalReport();
    return;
  }
  // Row 0 is the player's cancel and ends quietly. A row past the table is logged as an error, and
  // both forget the report, so the same player can be chosen again.
  if (row <= 0 || row >= kReasonCount)
  {
    if (row >= kReasonCount)
      DebugErrorCode(ENG_FN, IERR);
    ClearExternalReport();
    return;
  }
  // A report that did not get through is forgotten, which lets the player try again. After success
  // the name stays and guards against a second report.
  if (!DoReportPlayer(kReasons[row].code))
    ClearExternalReport();
}

void SessionReports::ClearExternalReport()
{
  // The empty name is what allows the same player to be reported again. The other fields are
  // overwritten by the next ReportPlayerExternal.
  reportUserId = 0;
  reportPlayerName[0] = 0;
}

// ================================================================================================
// Building and sending
// ================================================================================================

char SessionReports::DoReportPlayer(signed char code)
{
  // Returns 1 only when the service answered with a message or with "Y". Every other end returns
  // 0, on which the caller forgets the report. The work runs in steps: the common members, then
  // chat or picture depending on the code, then the session token, the size check, the sending and
  // the reading of the reply.
  if (!mp)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  if (logOwn)
    DebugInfo("%s:%d (BR:%d)", reportUserName, int(reportUserId), int(code));
  // Set before tell is first used, since that lambda reads the member at the time of each call to
  // name the reason in the popup.
  reportReason = ReasonText(code);
  auto tell = [this](NetworkReportOutcome outcome, const char* detail) {
    prompts->ReportOutcome(outcome, reportReason, detail);
  };
  _MpSystemUserInfo details;
  std::shared_ptr<AccountLobbyTicketFetch> unused;  // a report needs no lobby ticket
  if (!mp->GetDetails(&details, &unused))
    return 0;
  try
  {
    json::Object object = json::Object::object();
    // The && chain adds the members in the written order and stops at the first that fails, in
    // which case nothing is sent. Moving a line here changes the order the service reads.
    bool added = EngJsonAddUInt32ToObject(object, "ui", reportUserId) &&
                 EngJsonAddStringToObject(object, "un", reportUserName) &&
                 EngJsonAddStringToObject(object, "pn", details.userName) &&
                 EngJsonAddStringToObject(object, "rn", details.roomName) &&
                 EngJsonAddInt32ToObject(object, "gt", static_cast<signed char>(details.gameType)) &&
                 EngJsonAddInt32ToObject(object, "np", static_cast<unsigned char>(reportNumPlayers)) &&
                 EngJsonAddStringToObject(object, "rp", reportPlayerName) &&
                 EngJsonAddInt32ToObject(object, "br", code) && EngJsonAddFloatToObject(object, "v", 1.0f) &&
                 EngJsonAddFloatToObject(object, "gv", game->GameVersion()) &&
                 EngJsonAddStringToObject(object, "gn", game->GameTitle()) &&
                 EngJsonAddFloatToObject(object, "lv", details.loginVersion) &&
                 EngJsonAddStringToObject(object, "lp", details.loginProgramName);
    if (!added)
      return 0;

    // These are the reasons that chat can prove: vulgar language, abuse and cheating. For the
    // first two, the reported player must have said something; a report of cheating also goes
    // without any chat.
    if (code == 2 || code == 3 || code == 6)
    {
      std::vector<NetworkChatLine> lines = mp->GetChatLines();
      bool spoke = false;
      std::string chat;
      for (const NetworkChatLine& line : lines)
      {
        if (!ChatLineUsable(line))
          continue;
        // Both names are cut to 12 characters before comparing. "Bartholomew_1" and
        // "Bartholomew_2" share "Bartholomew_" and count as the same speaker, while a shorter name
        // has to agree in full.
        if (line.name.compare(0, kNameMatch, std::string(reportPlayerName).substr(0, kNameMatch)) == 0)
          spoke = true;
        // Lines of all speakers are sent, so that the context is kept. A line "hi" by Ann becomes
        // "Ann~#1hi~#2".
        chat += line.name + "~#1" + line.text + "~#2";
      }
      if ((code == 2 || code == 3) && !spoke)
      {
        tell(NetworkReportOutcome::NoChatToReport, nullptr);
        return 0;
      }
      if (!chat.empty())
      {
        char* encoded = EngZlibEncodeStringToBase64(chat.c_str());
        const bool ok = encoded && EngJsonAddStringToObject(object, "ch", encoded);
        EngFree(encoded, 0, ENG_FN);
        // Without its chat, a report of language or abuse has nothing to show and is dropped. A
        // report of cheating goes on.
        if (!ok && code != 6)
          return 0;
      }
    }

    if (code == 4)
    {
      char release = 0;
      const char* file = reportImageCB ? reportImageCB(&release, reportImageCBData) : nullptr;
      // The callback sets release when the file name is to be freed here. The owner then frees it
      // on each way out of this block, exceptions included, and not before the extension has been
      // read from it.
      std::unique_ptr<const char, void (*)(const char*)> owned(
          release ? file : nullptr, [](const char* name) { EngFree(const_cast<char*>(name), 0, "DoReportPlayer"); });
      if (!file || !file[0])
      {
        DebugError(ENG_FN, "No image file name.");
        tell(NetworkReportOutcome::NoImage, nullptr);
        return 0;
      }
      // The file was written from what the opponent sent: a file past any bat's size is not read.
      const unsigned fileSize = EngFileGetFileSize(file, 0);
      // The size is checked before the file is read, so an oversized file never takes up memory.
      // The popup tells the size in KB.
      if (fileSize > kPictureMost)
      {
        DebugError(ENG_FN, "The picture %s has %u bytes, more than a bat's %u.", file, fileSize, kPictureMost);
        tell(NetworkReportOutcome::TooLarge, KiloBytes(size_t(fileSize)).c_str());
        return 0;
      }
      unsigned size = 0;
      void* bytes = EngFileReadFileContentsToMemory(file, 0, 0, &size);
      if (!bytes)
      {
        DebugError(ENG_FN, "Invalid texture data: %s", file);
        tell(NetworkReportOutcome::ImageNotLoaded, nullptr);
        return 0;
      }
      char* encoded = EngZlibCompressAndEncodeToBase64Data(bytes, size, 0);
      EngFree(bytes, 0, ENG_FN);
      const bool ok = encoded && EngJsonAddStringToObject(object, "ifd", encoded);
      EngFree(encoded, 0, ENG_FN);
      // The extension goes along as "ife" beside the picture data in "ifd". A file name without
      // one stops the report.
      const char* extension = EngMiscGetExtensionFromFilename(file);
      if (!ok || !extension || !EngJsonAddStringToObject(object, "ife", extension))
        return 0;
    }

    // The reporter signs the report with the account's session.
    const std::string token = Account_GetSessionToken(details.userName);
    // The token is looked up by details.userName, the same name that went in as "pn", so the
    // session and the reporter's name belong together. It has to be added before the object is
    // written to text below.
    if (!EngJsonAddStringToObject(object, "tk", token.c_str()))
      return 0;

    char* text = EngJsonWriteObjectToString(object);
    if (!text)
      return 0;
    // Counts the terminating zero as well, so a text of 1000 characters is measured as 1001 bytes
    // against the limit.
    const size_t sentBytes = std::strlen(text) + 1;
    if (sentBytes > kReportTextMost)
    {
      EngFree(text, 0, ENG_FN);
      DebugError(ENG_FN, "The report has %zu bytes, more than the %zu any report may have.", sentBytes,
                 kReportTextMost);
      tell(NetworkReportOutcome::TooLarge, KiloBytes(sentBytes).c_str());
      return 0;
    }
    std::string reply;
    const char sent = Account_PostEncryptedText(WEB_SCRIPT_REPORT_PLAYER, "NC_RpPl", text, kReportReplyMax, &reply);
    // The text is freed right after the sending, before the result is looked at, so the branches
    // below need not care for it.
    EngFree(text, 0, ENG_FN);
    if (!sent)
    {
      DebugError(ENG_FN, "Could not connect to server.");
      tell(NetworkReportOutcome::NotSent, nullptr);
      return 0;
    }
    // Line ends are cut off because the refusals below are compared as whole strings: "X NODB"
    // followed by a newline would not match "X NODB". A reply of nothing but line ends counts as
    // no answer.
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
      reply.pop_back();
    if (reply.empty())
    {
      tell(NetworkReportOutcome::NoAnswer, nullptr);
      return 0;
    }
    // "M Thanks" shows the player "Thanks" and counts as a finished report. A bare "M " has no
    // text to show and falls through to NotCompleted.
    if (reply.size() > 2 && reply.compare(0, 2, "M ") == 0)
    {
      DebugInfo("Msg: <%s>", reply.c_str() + 2);
      tell(NetworkReportOutcome::ServerMessage, reply.c_str() + 2);
      return 1;
    }
    if (reply[0] == 'Y')
    {
      tell(NetworkReportOutcome::Reported, nullptr);
      return 1;
    }
    DebugError(ENG_FN, "Data: <%s>", reply.c_str());
    // The service's refusals ("X" and a code), each told as what the player can do about it.
    if (reply == "X NOTK")
      tell(NetworkReportOutcome::SignInRefused, nullptr);
    else if (reply == "X NODB")
      tell(NetworkReportOutcome::ServerBusy, nullptr);
    else if (reply == "X BADD" || reply == "X BIG")
      tell(NetworkReportOutcome::Refused, KiloBytes(sentBytes).c_str());
    else
      tell(NetworkReportOutcome::NotCompleted, reply.substr(0, 40).c_str());
    // A refusal counts as a failure, so the name is forgotten and the player may report the same
    // opponent again.
    return 0;
  }
  catch (const std::exception& e)
  {
    // An exception from building the object ends as a failed report here instead of passing
    // through the popup callback that started it. This end shows the player no popup.
    DebugError(ENG_FN, "json::Exception <%s>", e.what());
    return 0;
  }
}

// ================================================================================================
// The help page's address
// ================================================================================================

std::string SessionReports::HelpPageUrl()
{
  char query[128];
  // The version goes as a whole number of thousandths, and the added 0.5 rounds it instead of
  // cutting it: 1.25 becomes 1250. gt1 is the game type plus one, which leaves 0 for having no Mp.
  std::snprintf(query, sizeof(query), "?game=%s&version=%d&platform=%c&gt1=%d", game->GameShortName(),
                int(game->GameVersion() * 1000.0f + 0.5f), game->PlatformLetter(), mp ? mp->GetGameType() + 1 : 0);
  std::string url = WebServiceUrl(WEB_SCRIPT_NETWORK_HELP) + query;
  // The address is held to 127 characters by cutting its end, so gt1 and platform are the first to
  // be lost when the names are long.
  if (url.size() > 127)
    url.resize(127);
  return url;
}
