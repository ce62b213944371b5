// WebServiceParts.h - what the web service's own files share (WebServiceCore.cpp, WebPasswords.cpp,
// WebSenderLimits.cpp, WebAccountScript.cpp, WebScripts.cpp): text and JSON helpers, the log, the
// subjects of the sender counts and the events taken from their bounds. Not for the transport.
#pragma once

#include "WebServiceCore.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace webparts
{
using Json = nlohmann::ordered_json;

// The largest avatar picture (the game's own bound on what it uploads).
constexpr size_t kAvatarBytes = 1024 * 1024;

// The field key of a form, empty when it has none.
std::string Get(const std::map<std::string, std::string>& f, const char* key);
// The text under key of a JSON object, empty when it is missing or not text.
std::string JsonText(const Json& o, const char* key);
// The integer under key, when it is one within lo..hi.
bool JsonNumber(const Json& o, const char* key, int64_t lo, int64_t hi, int64_t* out);
bool IsUtf8(const std::string& text);
// Text as UTF-8: bytes that are not UTF-8 already are taken as Latin-1 (the game's narrow text).
std::string Utf8(const std::string& text);
// The JSON's text, bytes that are not UTF-8 replaced.
std::string Dump(const Json& o);
// Days since 1970-01-01 (UTC) of the service's clock, and the date of such a day.
int64_t Today();
void DateOfDay(int64_t day, int* year, int* month, int* dayOfMonth);
// The first day of a world list's range (1 this year, 2 this month, 3 the last seven days, else all).
int64_t FirstDayOfRange(int range);
// text with blanks and line ends as with.
std::string NoBlanks(std::string text, char with);
// One line of the service's log: format with a and b in it (two "%s" at most).
void Log(const char* format, const std::string& a, const std::string& b = "");

// The subjects of the sender counts (SenderEvent): an address, an account, an account from an address.
std::string FromAddress(const std::string& address);
std::string OfAccount(int64_t id);
std::string AccountFrom(int64_t id, const std::string& address);
}  // namespace webparts

// Events taken from their bounds before the work they pay for (WebStore::TakeEvent: atomic in the
// store, across processes), given back when dropped unless kept: work that turns out not to count (a
// name found taken, a right password, a store failure halfway) leaves the counts as they were.
class WebServiceCore::TakenEvents
{
public:
  explicit TakenEvents(WebStore& store) : m_store(store) {}
  TakenEvents(const TakenEvents&) = delete;
  TakenEvents& operator=(const TakenEvents&) = delete;
  ~TakenEvents();
  // False, taking nothing, when limit events of the kind by subject happened after since.
  bool Take(SenderEvent kind, const std::string& subject, int64_t since, int limit, int64_t at);
  // The work counted: the events stay.
  void Keep() { m_taken.clear(); }

private:
  struct Taken
  {
    SenderEvent kind;
    std::string subject;
    int64_t at;
  };
  WebStore& m_store;
  std::vector<Taken> m_taken;
};

