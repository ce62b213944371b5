// WebService.cpp - the script table of the maker's web service and the settings that point at it.
#include "WebService.h"

#include "EngSettings.h"

#include <array>
#include <cstdio>

namespace
{
// One row per script, in the order of WebScript.
constexpr std::array<WebScriptInfo, WEB_SCRIPT_COUNT> kScripts = {{
    {"/cgi-bin/network/AccountsLogin.cgi", nullptr, nullptr},
    {"/cgi-bin/network/ChangeEmail.cgi", "KeyChangeEmail", "VTZ_B_PLUMB_47"},
    {"/cgi-bin/network/UpdateStatsIG.cgi", "KeyUpdateStats", "VTZ_HOB_KD_58"},
    {"/cgi-bin/network/UpdateDetailsIG.cgi", "KeyUpdateDetails", "VTZ_MOKIR_36"},
    {"/cgi-bin/network/UploadAvatarIG.cgi", "KeyUploadAvatar", "VTZ_HELO_72"},
    {"/cgi-bin/network/GetRatings.cgi", "KeyGetRatings", "VTZ_DOMBLERS_64"},
    {"/cgi-bin/network/GetGames.cgi", "KeyGetGames", "VTZ_FLOKIN_29"},
    {"/network/avatars", nullptr, nullptr},
    {"/cgi-bin/network/GetRatingsIG.fcgi", "KeyRankings", "BLOS_VUN_738"},
    {"/cgi-bin/common/scores/Scores.fcgi", "KeyScores", "MATCHK_R73"},
    {"/cgi-bin/common/updater/CheckVersionV2.cgi", nullptr, nullptr},
    {"/network/forgot.html", nullptr, nullptr},
    {"/network", nullptr, nullptr},
    {"/cgi-bin/network/UpdateStats2IG.cgi", "KeyReportPlayer", "VTZ_DW_QMT_85"},
    {"/cgi-bin/network/HelpIG.cgi", nullptr, nullptr},
}};
}  // namespace

const WebScriptInfo& WebServiceScript(WebScript script)
{
  // The cast makes a negative value huge, so one comparison covers both ends; anything outside the
  // table, such as WEB_SCRIPT_COUNT itself, gets row 0, the accounts script.
  return kScripts[unsigned(script) < kScripts.size() ? unsigned(script) : 0];
}

std::string WebServiceUrl(WebScript script)
{
  // Joined without a separator: the slash between the two comes from the path's first character.
  return EngSettingsGetWebServiceAddress() + WebServiceScript(script).path;
}

std::string WebServiceKey(WebScript script)
{
  const WebScriptInfo& info = WebServiceScript(script);
  // Rows with a null keySetting return here without asking the settings.
  return info.keySetting ? EngSettingsGetString(info.keySetting, info.builtInKey) : std::string();
}

int WebServiceTimeoutSeconds()
{
  int seconds = EngSettingsGetInt(WEB_SETTING_TIMEOUT, WEB_DEFAULT_TIMEOUT_SECONDS);
  // A value out of range is replaced by the default, not clamped: 120 stays 120, but 0 and 121
  // both give 15.
  return seconds >= 1 && seconds <= 120 ? seconds : WEB_DEFAULT_TIMEOUT_SECONDS;
}

// Meant for one part of an address, not a whole one, since '/' and ':' are encoded too: "a/b c"
// becomes "a%2fb%20c". Null gives an empty string.
std::string WebServiceUrlEncode(const char* text)
{
  std::string out;
  for (const char* p = text ? text : ""; *p; p++)
  {
    // Where char is signed, a byte such as 0xc3 would reach snprintf as a negative int and print
    // as "ffffffc3"; unsigned, it gives "%c3".
    unsigned char c = (unsigned char)*p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~')
      out += char(c);
    else
    {
      // Room for '%', two digits and the terminating zero.
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02x", c);
      out += hex;
    }
  }
  return out;
}
