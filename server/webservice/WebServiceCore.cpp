// WebServiceCore.cpp - the web service's answers: the script table, the dispatch of a request to its
// handler, sessions and lobby tickets, and the upkeep (purge, the refusals' summary). The handlers, the
// passwords and the sender bounds are in files of their own beside it (WebServiceParts.h).
#include "WebServiceCore.h"

#include "WebServiceParts.h"
#include "WebSender.h"

#include "EngAccountRules.h"
#include "LobbyTicket.h"
#include "EngServerLog.h"
#include "WebCodec.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace webparts;

namespace
{
// The largest player report: one with the bat picture ("Has an offensive bat image") carries the
// opponent's whole bat texture, a 256 x 256 x 4 TGA of 262,162 bytes, deflated and in base64. The stock
// bats come to about 40 KB so; a picture that deflate cannot shrink (a photograph, which an offensive
// picture usually is) to 262,193 bytes deflated and 349,592 in base64. The bound covers that with the
// report's other fields and room to spare; what one account may send is bounded by its day's reports
// and pictures (WebServiceOptions).
constexpr size_t kReportBytes = 384 * 1024;

struct Script
{
  const char* path;
  const char* key;
  size_t payloadBytes;  // the largest decoded payload taken (0: none)
};
// The game's script table (online/WebService.cpp), in the order of WebScriptId, with each payload's
// bound: the game's own are a few hundred bytes (a player report with its chat about 3 KiB, with the
// bat picture up to kReportBytes, an avatar up to the 1 MiB picture and its header).
const Script kScripts[WS_COUNT] = {
    {"/cgi-bin/network/AccountsLogin.cgi", "", 0},
    {"/cgi-bin/network/ChangeEmail.cgi", "VTZ_B_PLUMB_47", 1024},
    {"/cgi-bin/network/UpdateStatsIG.cgi", "VTZ_HOB_KD_58", 2048},
    {"/cgi-bin/network/UpdateDetailsIG.cgi", "VTZ_MOKIR_36", 1024},
    {"/cgi-bin/network/UploadAvatarIG.cgi", "VTZ_HELO_72", kAvatarBytes + 1024},
    {"/cgi-bin/network/GetRatings.cgi", "VTZ_DOMBLERS_64", 1024},
    {"/cgi-bin/network/GetGames.cgi", "VTZ_FLOKIN_29", 1024},
    {"/network/avatars", "", 0},
    {"/cgi-bin/network/GetRatingsIG.fcgi", "BLOS_VUN_738", 1024},
    {"/cgi-bin/common/scores/Scores.fcgi", "MATCHK_R73", 2048},
    {"/cgi-bin/common/updater/CheckVersionV2.cgi", "", 0},
    {"/network/forgot.html", "", 0},
    {"/network", "", 0},
    {"/cgi-bin/network/UpdateStats2IG.cgi", "VTZ_DW_QMT_85", kReportBytes},
    {"/cgi-bin/network/HelpIG.cgi", "", 0},
};

// The lobby's question for the caller's public address (not one of the account scripts).
constexpr const char* kExternalAddressPath = "/cgi-bin/common/GetIPAddress.cgi";

std::string Html(const std::string& title, const std::string& text)
{
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title +
         "</h1><p>" + text + "</p></body></html>\n";
}
}  // namespace

namespace webparts
{
std::string Get(const std::map<std::string, std::string>& f, const char* key)
{
  auto it = f.find(key);
  return it == f.end() ? std::string() : it->second;
}

std::string JsonText(const Json& o, const char* key)
{
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool JsonNumber(const Json& o, const char* key, int64_t lo, int64_t hi, int64_t* out)
{
  auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer())
    return false;
  int64_t v = it->is_number_unsigned() ? int64_t(std::min<uint64_t>(it->get<uint64_t>(), uint64_t(INT64_MAX)))
                                       : it->get<int64_t>();
  if (v < lo || v > hi)
    return false;
  *out = v;
  return true;
}

bool IsUtf8(const std::string& text)
{
  try
  {
    (void)Json(text).dump();
    return true;
  }
  catch (const Json::exception&)
  {
    return false;
  }
}

// Text as UTF-8: bytes that are not UTF-8 already are taken as Latin-1 (the game's narrow text).
std::string Utf8(const std::string& text)
{
  if (IsUtf8(text))
    return text;
  std::string out;
  for (unsigned char c : text)
    if (c < 0x80)
      out += char(c);
    else
    {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    }
  return out;
}

std::string Dump(const Json& o)
{
  return o.dump(-1, ' ', false, Json::error_handler_t::replace);
}

int64_t Today() { return WebServiceNow() / 86400; }

// The days-since-1970 of a date, and back (civil calendar, UTC).
void DateOfDay(int64_t day, int* year, int* month, int* dayOfMonth)
{
  time_t t = time_t(day * 86400);
  tm parts{};
  gmtime_r(&t, &parts);
  *year = parts.tm_year + 1900;
  *month = parts.tm_mon + 1;
  *dayOfMonth = parts.tm_mday;
}

int64_t FirstDayOfRange(int range)
{
  int64_t today = Today();
  int year, month, day;
  DateOfDay(today, &year, &month, &day);
  switch (range)
  {
  case 1:  // this year
  {
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mday = 1;
    return int64_t(timegm(&parts)) / 86400;
  }
  case 2:  // this month
    return today - (day - 1);
  case 3:  // the last seven days
    return today - 6;
  default:
    return 0;
  }
}

std::string NoBlanks(std::string text, char with)
{
  for (char& c : text)
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\0')
      c = with;
  return text;
}

void Log(const char* format, const std::string& a, const std::string& b)
{
  ServerLog(stderr, "ZorvikWebService: ", format, a.c_str(), b.c_str());
}
}  // namespace webparts

const char* WebScriptPath(WebScriptId script) { return kScripts[script < WS_COUNT ? script : 0].path; }
const char* WebScriptKey(WebScriptId script) { return kScripts[script < WS_COUNT ? script : 0].key; }
size_t WebScriptPayloadBytes(WebScriptId script) { return kScripts[script < WS_COUNT ? script : 0].payloadBytes; }

int64_t WebServiceNow()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

WebServiceCore::WebServiceCore(std::unique_ptr<WebStore> store, WebServiceOptions options)
    : m_store(std::move(store)), m_options(std::move(options))
{
  if (sodium_init() < 0)
    throw StoreError("libsodium cannot start");
  if (m_options.upkeepThread)
    m_upkeep = std::thread([this] { Upkeep(); });
}

WebServiceCore::~WebServiceCore()
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_upkeep.joinable())
    m_upkeep.join();
  LogRefusals(Now(), true);
}

void WebServiceCore::SetVersionReply(const std::string& text)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_options.versionReply = text;
}

void WebServiceCore::SetReportReply(const std::string& text)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_options.reportReply = text;
}

std::string WebServiceCore::IssueToken(int64_t accountId)
{
  std::string token = webcodec::RandomText(48);
  m_store->AddToken(token, accountId, TokenKind::Session, Now() + m_options.sessionSeconds, m_options.sessionsPerAccount);
  return token;
}

std::string WebServiceCore::Ticket(const StoredAccount& a, int64_t now) const
{
  LobbyTicketKey key{};
  if (m_options.ticketKey.size() != key.size())
    return "";
  std::copy(m_options.ticketKey.begin(), m_options.ticketKey.end(), key.begin());
  return LobbySignTicket(
      LobbyTicket{a.id, Utf8(a.name), a.country.size() == 2 ? a.country : "ZZ", a.status == 1, now + m_options.ticketSeconds},
      key);
}

void WebServiceCore::AddTicket(const StoredAccount& a, Json* answer) const
{
  std::string ticket = Ticket(a, WebServiceNow());
  if (ticket.empty())
    return;
  (*answer)["lobby_ticket"] = ticket;
  // The key that seals the game's lobby connection, which the lobby recomputes from the ticket.
  LobbyTicketKey key{};
  std::copy(m_options.ticketKey.begin(), m_options.ticketKey.end(), key.begin());
  (*answer)["lobby_key"] = LobbyTicketConnectionKeyText(LobbyTicketConnectionKey(ticket, key));
  // The game asks for a new one (a renewal) when half of this has gone by.
  (*answer)["lobby_ticket_seconds"] = m_options.ticketSeconds;
}

std::string WebServiceCore::RenewSession(const StoredAccount& a, const std::string& renewalToken)
{
  // Another account's token is refused without using it up; of two renewals with one token, one wins.
  auto id = m_store->TokenAccount(renewalToken, TokenKind::Renewal, WebServiceNow());
  if (!id || *id != a.id || m_store->TakeToken(renewalToken, TokenKind::Renewal, WebServiceNow()) != id)
    return "X NOTK";
  // A renewal token is good once: a copy taken from the player's disk or the network stops working at
  // the player's next start.
  std::string next = webcodec::RandomText(48);
  m_store->AddToken(next, a.id, TokenKind::Renewal, WebServiceNow() + m_options.renewalSeconds,
                    m_options.renewalsPerAccount);
  Json extra = Json::object();
  extra["renewal_token"] = next;
  AddTicket(a, &extra);
  return "Y " + IssueToken(a.id) + " " + Dump(extra);
}

// ---- Dispatch ----------------------------------------------------------------------------------
WebReply WebServiceCore::Handle(const WebRequest& request, std::string* decoded)
{
  WebReply reply;
  std::string scratch;
  if (!decoded)
    decoded = &scratch;
  *decoded = request.method == "POST" ? request.body : request.query;
  const std::string& path = request.path;
  if (request.body.size() > m_options.maxBodyBytes || request.query.size() > 16384)
  {
    Log("refused a request of %s bytes from %s (too large)", std::to_string(request.body.size()), request.remoteAddress);
    reply.status = 413;
    reply.body = "X BIG";
    return reply;
  }
  try
  {
    LogRefusals(Now());
    if (path == kScripts[WS_ACCOUNTS].path)
      reply.body = Accounts(*decoded, request.remoteAddress, decoded, &reply.delayMilliseconds);
    else if (path == kExternalAddressPath)
    {
      // The caller's address as this service sees it: a game behind a router learns its public address
      // (for the lobby's list and the direct connection's host screen). An IPv4 peer of a dual-stack
      // socket arrives in its mapped form.
      reply.body = request.remoteAddress.rfind("::ffff:", 0) == 0 ? request.remoteAddress.substr(7) : request.remoteAddress;
    }
    else if (path == kScripts[WS_CHECK_VERSION].path)
    {
      std::lock_guard<std::mutex> hold(m_lock);
      reply.body = m_options.versionReply;
    }
    else if (path == kScripts[WS_UPLOAD_AVATAR].path)
      reply.body = UploadAvatar(request.body, decoded);
    else if (path == kScripts[WS_SCORES].path)
    {
      if (request.method == "POST")
        reply.body = ScoresSubmit(request.body, decoded);
      else
        reply = ScoresList(request.query);
    }
    else if (path == kScripts[WS_FORGOT_PAGE].path)
    {
      reply.contentType = "text/html; charset=utf-8";
      reply.body = Html("Forgotten password",
                        "Passwords are kept only as digests here, so nobody can tell you yours. Ask the person who "
                        "runs this server to set a new one for your account.");
    }
    else if (path == kScripts[WS_NETWORK_PAGE].path || path == std::string(kScripts[WS_NETWORK_PAGE].path) + "/")
    {
      reply.contentType = "text/html; charset=utf-8";
      reply.body = Html("Zorvik network game", "This server keeps the accounts, ratings and high scores of its players.");
    }
    else if (path == kScripts[WS_NETWORK_HELP].path)
    {
      reply.contentType = "text/html; charset=utf-8";
      reply.body = Html("Network game help",
                        "To play over the internet, enter this server's address in the Server field of the "
                        "Network options, make an account and sign in. Your router must let the game's UDP "
                        "traffic out.");
    }
    else if (path.rfind(std::string(kScripts[WS_AVATARS].path) + "/", 0) == 0)
    {
      // "/network/avatars/" + the URL-encoded "<name>.<ext>".
      std::string file;
      std::string encoded = path.substr(strlen(kScripts[WS_AVATARS].path) + 1);
      for (size_t i = 0; i < encoded.size(); i++)
      {
        if (encoded[i] == '%' && i + 2 < encoded.size())
        {
          auto byte = webcodec::FromHex(encoded.substr(i + 1, 2));
          if (!byte)
            break;
          file += *byte;
          i += 2;
        }
        else
          file += encoded[i];
      }
      size_t dot = file.rfind('.');
      std::optional<std::string> bytes;
      if (dot != std::string::npos && dot > 0 && file.size() <= 128 && IsUtf8(file))
        bytes = m_store->Avatar(file.substr(0, dot), file.substr(dot + 1));
      if (bytes)
      {
        reply.body = *bytes;
        reply.contentType = "application/octet-stream";
      }
      else
      {
        reply.status = 404;
        reply.body = "Not found";
      }
    }
    else
    {
      WebScriptId script = WS_COUNT;
      for (WebScriptId s : {WS_CHANGE_EMAIL, WS_UPDATE_STATS, WS_UPDATE_DETAILS, WS_GET_RATINGS, WS_GET_GAMES,
                            WS_GET_RATINGS_IG, WS_REPORT_PLAYER})
        if (path == kScripts[s].path)
          script = s;
      if (script == WS_COUNT)
      {
        reply.status = 404;
        reply.body = "Not found";
      }
      else
        reply.body = Encrypted(script, request, decoded);
    }
  }
  catch (const StoreBusy& e)
  {
    Log("the store is busy: %s (answered as down)", e.what());
    reply.body = path == kScripts[WS_SCORES].path ? " X NODB" : "X NODB";
  }
  catch (const StoreError& e)
  {
    Log("store failure: %s", e.what());
    reply.body = path == kScripts[WS_SCORES].path ? " X NODB" : "X NODB";
  }
  catch (const std::exception& e)
  {
    Log("refused a request to %s: %s", path.substr(0, 100), e.what());
    reply.status = 200;
    reply.contentType = "text/plain";
    reply.body = "X BADD";
  }
  return reply;
}

// ---- What one sender may cost -----------------------------------------------------------------
std::string WebSenderOf(const std::string& address)
{
  std::string key = WebSenderKey(address);
  return key.empty() ? address : key;
}

int64_t WebServiceCore::Now() const { return m_options.clock ? m_options.clock() : WebServiceNow(); }

void WebServiceCore::Refused(const char* what)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_refusals[what]++;
}

void WebServiceCore::Tend()
{
  const int64_t now = Now();
  {
    std::lock_guard<std::mutex> one(m_purgeLock);
    try
    {
      Purge(now);
    }
    catch (const StoreError& e)
    {
      Log("could not remove expired tokens and old counts: %s", e.what());
    }
  }
  LogRefusals(now);
}

void WebServiceCore::Upkeep()
{
  std::unique_lock<std::mutex> hold(m_lock);
  while (!m_stopping)
  {
    hold.unlock();
    Tend();
    hold.lock();
    m_wake.wait_for(hold, std::chrono::seconds(m_options.purgeSeconds), [this] { return m_stopping; });
  }
}

void WebServiceCore::Purge(int64_t now)
{
  // Each count is forgotten once no limit asks about it any more; the indexes on the times keep
  // this a short walk.
  m_store->PurgeTokens(now);
  m_store->ForgetEvents(SenderEvent::Registration, now - m_options.registrationWindowSeconds);
  m_store->ForgetEvents(SenderEvent::SignInFailure, now - m_options.failureWindowSeconds);
  m_store->ForgetEvents(SenderEvent::SignedIn, now - m_options.knownAddressSeconds);
  m_store->ForgetEvents(SenderEvent::Report, now - m_options.accountDaySeconds);
  m_store->ForgetEvents(SenderEvent::Avatar, now - m_options.accountDaySeconds);
  m_store->ForgetEvents(SenderEvent::AccountGuess, now - m_options.accountDaySeconds);
  m_store->ForgetEvents(SenderEvent::PictureReport, now - m_options.accountDaySeconds);
}

void WebServiceCore::LogRefusals(int64_t now, bool due)
{
  std::string line;
  int64_t elapsed = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_refusals.empty())
      m_refusalsSince = now;
    if (m_refusals.empty() || (!due && now - m_refusalsSince < m_options.refusalLogSeconds))
      return;
    for (const auto& [what, count] : m_refusals)
      line += (line.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    elapsed = now - m_refusalsSince;
    m_refusals.clear();
    m_refusalsSince = now;
  }
  Log("in the last %s seconds: %s", std::to_string(elapsed), line);
}
