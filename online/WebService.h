// WebService.h - the maker's web service: its scripts, their keys and the shared time-out.
//
// Every address is the setting WebServiceAddress (EngSettings.h) followed by the script's path, so a
// test points the whole game at a loopback service by setting one value. The payload keys of the
// encrypted scripts are settings too, each with the built-in key as its default (they only obscure the
// requests; what protects an account is the session token the service hands out at sign-in).
#pragma once

#include <string>

enum WebScript
{
  WEB_SCRIPT_ACCOUNTS,        // form requests "ac=..."
  WEB_SCRIPT_CHANGE_EMAIL,    // encrypted JSON, POST
  WEB_SCRIPT_UPDATE_STATS,    // quitter report, encrypted JSON, POST
  WEB_SCRIPT_UPDATE_DETAILS,  // GET "b=" + encrypted text
  WEB_SCRIPT_UPLOAD_AVATAR,   // POST of enciphered, compressed bytes
  WEB_SCRIPT_GET_RATINGS,     // table query
  WEB_SCRIPT_GET_GAMES,       // table query
  WEB_SCRIPT_AVATARS,         // folder of avatar pictures ("/" and the file name follow)
  WEB_SCRIPT_GET_RATINGS_IG,  // rankings
  WEB_SCRIPT_SCORES,          // world high scores
  WEB_SCRIPT_CHECK_VERSION,   // version check
  WEB_SCRIPT_FORGOT_PAGE,     // pages opened in the player's browser
  WEB_SCRIPT_NETWORK_PAGE,
  WEB_SCRIPT_REPORT_PLAYER,   // player report, encrypted JSON, POST
  WEB_SCRIPT_NETWORK_HELP,    // the network help page (opened in the browser)
  WEB_SCRIPT_COUNT
};

struct WebScriptInfo
{
  const char* path;        // from the service's root, starting with "/"
  const char* keySetting;  // the settings key of its payload key, null when it has none
  const char* builtInKey;  // the default of that setting
};

// The row of the script (never null for a value below WEB_SCRIPT_COUNT).
const WebScriptInfo& WebServiceScript(WebScript script);
// The service's address followed by the script's path.
std::string WebServiceUrl(WebScript script);
// The payload key of the script (its setting, or the built-in key); empty for a script without one.
std::string WebServiceKey(WebScript script);

// Seconds a request may take to connect and, separately, to complete: the setting WebServiceTimeout
// (1 to 120), 15 by default. Tests shorten it to check slow answers.
constexpr const char* WEB_SETTING_TIMEOUT = "WebServiceTimeout";
constexpr int WEB_DEFAULT_TIMEOUT_SECONDS = 15;
int WebServiceTimeoutSeconds();

// The text with letters, digits, '-', '.', '_' and '~' kept, a blank as "%20" and every other byte as
// '%' and two lower-case hexadecimal digits (file names in addresses).
std::string WebServiceUrlEncode(const char* text);
