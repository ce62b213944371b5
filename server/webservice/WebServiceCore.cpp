// WebServiceCore.cpp - the web service's answers.
#include "WebServiceCore.h"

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
#include <set>

namespace
{
using Json = nlohmann::ordered_json;

// The largest avatar picture (the game's own bound on what it uploads).
constexpr size_t kAvatarBytes = 1024 * 1024;
// The products one account may own (the game registers one or two).
constexpr size_t kProductsPerAccount = 16;

struct Script
{
  const char* path;
  const char* key;
  size_t payloadBytes;  // the largest decoded payload taken (0: none)
};
// The game's script table (online/WebService.cpp), in the order of WebScriptId, with each payload's
// bound: the game's own are a few hundred bytes (a player report with its chat about 3 KiB, an avatar
// up to the 1 MiB picture and its header).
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
    {"/cgi-bin/network/UpdateStats2IG.cgi", "VTZ_DW_QMT_85", 8192},
    {"/cgi-bin/network/HelpIG.cgi", "", 0},
};

// The lobby's question for the caller's public address (not one of the account scripts).
constexpr const char* kExternalAddressPath = "/cgi-bin/common/GetIPAddress.cgi";

// The extensions of pictures the game reads.
const std::set<std::string> kAvatarExtensions = {"png", "jpg", "jpeg", "bmp", "tga"};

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

std::string Html(const std::string& title, const std::string& text)
{
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title +
         "</h1><p>" + text + "</p></body></html>\n";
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

// The game's rule for a new name (EngAccountRules.h).
bool NewNameValid(const std::string& name)
{
  return EngAccountNewNameValid(name.data(), name.size());
}

bool IsReservedName(const std::string& name)
{
  std::string lower = name;
  for (char& c : lower)
    c = char(tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"admin", "moderator", "korrin"})
    if (lower.find(word) != std::string::npos)
      return true;
  return false;
}

void Log(const char* format, const std::string& a, const std::string& b = "")
{
  ServerLog(stderr, "ZorvikWebService: ", format, a.c_str(), b.c_str());
}
}  // namespace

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
}

WebServiceCore::~WebServiceCore() { LogRefusals(Now(), true); }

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

// ---- Passwords ---------------------------------------------------------------------------------
// New and changed passwords are Argon2id (libsodium), in its text form "$argon2id$v=19$m=..,t=..,p=1$
// salt$key", which carries its own cost and salt. Accounts of an older service hold PBKDF2-HMAC-SHA256
// (salt, key and iterations of their own); they still sign in, and are stored again as Argon2id then.
void WebServiceCore::SetPasswordOf(StoredAccount* a, const std::string& digest) const
{
  char text[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(text, digest.data(), digest.size(), m_options.passwordPasses, m_options.passwordMemoryBytes) != 0)
    throw StoreBusy("no memory for a password's digest");  // answered as busy: the sign-up may try again
  a->passwordHash = text;
  a->salt.clear();
  a->passwordKey.clear();
  a->iterations = 0;
}

bool WebServiceCore::PasswordMatches(const StoredAccount& a, const std::string& digest) const
{
  if (!a.passwordHash.empty())
    return crypto_pwhash_str_verify(a.passwordHash.c_str(), digest.data(), digest.size()) == 0;
  return !a.salt.empty() && a.iterations > 0 &&
         webcodec::SameSecret(webcodec::Pbkdf2(digest, a.salt, a.iterations), a.passwordKey);
}

void WebServiceCore::RehashIfOld(StoredAccount* a, const std::string& digest)
{
  if (!a->passwordHash.empty() &&
      crypto_pwhash_str_needs_rehash(a->passwordHash.c_str(), m_options.passwordPasses, m_options.passwordMemoryBytes) == 0)
    return;
  SetPasswordOf(a, digest);
  m_store->UpdateAccount(*a);
}

bool WebServiceCore::AddAccount(const std::string& name, const std::string& password, const std::string& email,
                                const std::string& country, int status)
{
  StoredAccount a;
  a.name = name;
  a.email = email;
  a.country = country;
  a.status = status;
  SetPasswordOf(&a, webcodec::Sha256(password));
  return m_store->CreateAccount(&a) == CreateResult::Created;
}

bool WebServiceCore::Activate(const std::string& name)
{
  auto a = m_store->FindByName(name);
  if (!a)
    return false;
  a->status = 1;
  m_store->UpdateAccount(*a);
  return true;
}

std::string WebPasswordProblem(const std::string& password)
{
  if (!EngAccountPasswordCharactersValid(password.data(), password.size()))
    return "a password is 1 to " + std::to_string(ENG_ACCOUNT_PASSWORD_MAX) +
           " characters from '!' to '~' (no blanks, nothing outside ASCII), as the game takes it";
  if (!EngAccountNewPasswordValid(password.data(), password.size()))
    return "a password has " + std::to_string(ENG_ACCOUNT_PASSWORD_MIN) +
           " characters at least: the game refuses to sign in with a shorter one";
  return "";
}

bool WebServiceCore::SetPassword(const std::string& name, const std::string& password)
{
  if (!WebPasswordProblem(password).empty())
    return false;
  auto a = m_store->FindByName(name);
  if (!a)
    return false;
  SetPasswordOf(&*a, webcodec::Sha256(password));
  m_store->UpdateAccount(*a);
  m_store->RevokeTokens(a->id, TokenKind::Session);
  m_store->RevokeTokens(a->id, TokenKind::Renewal);
  return true;
}

std::string WebServiceCore::IssueToken(int64_t accountId)
{
  std::string token = webcodec::RandomText(48);
  m_store->AddToken(token, accountId, TokenKind::Session, Now() + m_options.sessionSeconds);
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
  m_store->AddToken(next, a.id, TokenKind::Renewal, WebServiceNow() + m_options.renewalSeconds);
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
    Tend();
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
  unsigned char bytes[16];
  if (address.rfind("::ffff:", 0) == 0 && inet_pton(AF_INET, address.c_str() + 7, bytes) == 1)
    return address.substr(7);
  if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), bytes) != 1)
    return address;
  // One household or host gets a /64 and may use any of its addresses.
  memset(bytes + 8, 0, 8);
  char text[INET6_ADDRSTRLEN];
  return inet_ntop(AF_INET6, bytes, text, sizeof text) ? std::string(text) + "/64" : address;
}

int64_t WebServiceCore::Now() const { return m_options.clock ? m_options.clock() : WebServiceNow(); }

namespace
{
// The subjects of the sender counts (SenderEvent): an address, an account, an account from an address.
std::string FromAddress(const std::string& address) { return "a:" + WebSenderOf(address); }
std::string OfAccount(int64_t id) { return "n:" + std::to_string(id); }
std::string AccountFrom(int64_t id, const std::string& address)
{
  return "p:" + std::to_string(id) + " " + WebSenderOf(address);
}
}  // namespace

bool WebServiceCore::RegistrationsLeft(const std::string& address)
{
  return m_store->CountEvents(SenderEvent::Registration, FromAddress(address),
                              Now() - m_options.registrationWindowSeconds) < m_options.registrationsPerAddress;
}

bool WebServiceCore::TakeAccountEvent(SenderEvent kind, int64_t accountId, int limit, const char* refusal)
{
  int64_t now = Now();
  if (m_store->TakeEvent(kind, OfAccount(accountId), now - m_options.accountDaySeconds, limit, now))
    return true;
  Refused(refusal);
  return false;
}

void WebServiceCore::Refused(const char* what)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_refusals[what]++;
}

void WebServiceCore::Tend()
{
  int64_t now = Now();
  bool purge = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_purging && now >= m_nextPurge)
    {
      m_purging = purge = true;
      m_nextPurge = now + m_options.purgeSeconds;
    }
  }
  if (purge)
  {
    try
    {
      Purge(now);
    }
    catch (const StoreError& e)
    {
      Log("could not remove expired tokens and old counts: %s", e.what());
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_purging = false;
  }
  LogRefusals(now);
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

// ---- The account script ------------------------------------------------------------------------
std::optional<StoredAccount> WebServiceCore::Find(const std::map<std::string, std::string>& f)
{
  if (f.count("un"))
    return m_store->FindByName(f.at("un"));
  if (f.count("em"))
    return m_store->FindByEmail(f.at("em"));
  if (f.count("fb"))
    return m_store->FindByExtraId(f.at("fb"));
  return std::nullopt;
}

std::optional<StoredAccount> WebServiceCore::Signed(const std::string& token, const std::string& nameOrEmail)
{
  auto a = m_store->SessionAccount(token, Now());
  if (!a || (a->name != nameOrEmail && (a->email.empty() || a->email != nameOrEmail)))
    return std::nullopt;
  return a;
}

std::string WebServiceCore::SignedInAnswer(const StoredAccount& a, const std::string& token)
{
  Json o = Json::object();
  o["un"] = Utf8(a.name);
  o["em"] = Utf8(a.email);
  o["cc"] = Utf8(a.country);
  o["ave"] = Utf8(a.avatarExt);
  AddTicket(a, &o);
  return "Y " + std::to_string(a.status) + " " + token + " " + Dump(o);
}

std::string WebServiceCore::Accounts(const std::string& form, const std::string& address, std::string* decoded,
                                     int* delay)
{
  *decoded = form;
  if (form.size() > 8192)
    return "X BADD";
  auto fields = webcodec::DecodeForm(form);
  if (!fields)
    return "X BADD";
  auto& f = *fields;
  // Every value the game sends is UTF-8 (a PostgreSQL store refuses to compare anything else).
  for (const auto& [key, value] : f)
    if (key.size() > 8 || value.size() > m_options.maxFieldBytes || !IsUtf8(value))
      return "X BADD";
  std::string ac = Get(f, "ac");
  if (ac == "2")
    return SignIn(f, address, delay);
  if (ac == "12")
    return ProviderSignIn(f);
  if (ac == "1")
    return Register(f, address);
  if (ac == "10")
  {
    // The game asks this before it registers, and shows the text after "N ".
    std::string name = Get(f, "un");
    if (!NewNameValid(name))
      return "N That name is not allowed.";
    if (IsReservedName(name))
      return "N That name is reserved.";
    if (!RegistrationsLeft(address))
    {
      Refused("name checks from an address past its registrations");
      return "N Too many accounts were made from your address lately. Please try again in an hour.";
    }
    return "Y";
  }
  if (ac == "0" && f.count("un"))
    return m_store->NameTaken(Get(f, "un")) ? "N" : "Y";
  auto a = Find(f);
  if (ac == "0")
    return a ? "N" : "Y";
  if (!a)
    return "X UNUN";
  const std::string tk = Get(f, "tk");
  auto tokenFor = [&]() {
    auto id = m_store->TokenAccount(tk, TokenKind::Session, Now());
    return id && *id == a->id;
  };
  if (ac == "3")
  {
    Log("activation mail asked for <%s> (this service sends no mail)", a->name);
    return "Y";
  }
  if (ac == "5")
  {
    if (!tokenFor())
      return "X NOTK";
    Json o = Json::object();
    o["un"] = Utf8(a->name);
    o["em"] = Utf8(a->email);
    o["cc"] = Utf8(a->country);
    o["ave"] = Utf8(a->avatarExt);
    return "Y " + Dump(o);
  }
  if (ac == "6")
    return "Y " + std::to_string(a->status);
  if (ac == "7")
  {
    if (!tokenFor())
      return "X NOTK";
    // An account owns the game's few products; no script grows the store with more.
    std::string product = Get(f, "pr");
    std::vector<std::string> owned = m_store->Products(a->id);
    if (owned.size() >= kProductsPerAccount && std::find(owned.begin(), owned.end(), product) == owned.end())
    {
      Refused("products past an account's bound");
      return "X LIMT";
    }
    m_store->AddProduct(a->id, product);
    return "Y";
  }
  if (ac == "8")
  {
    if (!tokenFor())
      return "X NOTK";
    std::string newName = Get(f, "nun");
    if (!NewNameValid(newName) || IsReservedName(newName))
      return "X bad_uname";
    if (m_store->NameTaken(newName, a->id))
      return "X NUNE";
    if (a->renamed)
      return "X UNCB";
    if (!m_store->Rename(a->id, newName))
      return "X NUNE";
    Log("account <%s> is now <%s>", a->name, newName);
    return "Y";
  }
  if (ac == "14")
  {
    if (!tokenFor())
      return "X NOTK";
    std::string renewal = webcodec::RandomText(48);
    m_store->AddToken(renewal, a->id, TokenKind::Renewal, Now() + m_options.renewalSeconds);
    return "Y " + renewal;
  }
  if (ac == "13")
    return RenewSession(*a, Get(f, "rt"));
  if (ac == "15")
  {
    std::string rt = Get(f, "rt");
    auto id = m_store->TokenAccount(rt, TokenKind::Renewal, Now());
    if (!id || *id != a->id)
      return "X NOTK";
    m_store->RemoveToken(rt);
    return "Y";
  }
  return "X BADD";
}

std::string WebServiceCore::SignIn(std::map<std::string, std::string>& f, const std::string& address, int* delay)
{
  int64_t now = Now(), since = now - m_options.failureWindowSeconds;
  std::string sender = FromAddress(address);
  if (m_store->CountEvents(SenderEvent::SignInFailure, sender, since) >= m_options.failuresPerAddress)
  {
    Refused("sign-ins from an address past its failures");
    return "X LIMT";
  }
  auto a = Find(f);
  if (!a)
  {
    m_store->AddEvents(SenderEvent::SignInFailure, {sender}, now);
    Refused("sign-ins of unknown names");
    return "X UNUN";
  }
  // The hard limit holds this account from this address only: a guesser elsewhere never locks the
  // player out. The player's own addresses are not slowed by what others try.
  std::string pair = AccountFrom(a->id, address);
  if (m_store->CountEvents(SenderEvent::SignInFailure, pair, since) >= m_options.failuresPerAccountAddress)
  {
    Refused("sign-ins of an account from an address past its failures");
    return "X LIMT";
  }
  if (!a->HasPassword())
    return "Y " + std::to_string(a->status) + "P";
  bool known = m_store->CountEvents(SenderEvent::SignedIn, pair, now - m_options.knownAddressSeconds) > 0;
  int failures = m_store->CountEvents(SenderEvent::SignInFailure, OfAccount(a->id), since);
  if (!known && failures >= m_options.failuresBeforeDelay)
  {
    int steps = std::min(failures - m_options.failuresBeforeDelay, 16);
    *delay = int(std::min<int64_t>(int64_t(250) << steps, m_options.maxSignInDelayMilliseconds));
  }
  auto digest = webcodec::ProofDigest(Get(f, "ph"));
  if (!digest || !PasswordMatches(*a, *digest))
  {
    m_store->AddEvents(SenderEvent::SignInFailure, {sender, pair, OfAccount(a->id)}, now);
    Refused("sign-ins with a wrong password");
    return "X PWBD";
  }
  // A known address is written down once a day at most.
  if (m_store->CountEvents(SenderEvent::SignedIn, pair, now - m_options.accountDaySeconds) == 0)
    m_store->AddEvents(SenderEvent::SignedIn, {pair}, now);
  RehashIfOld(&*a, *digest);
  return SignedInAnswer(*a, IssueToken(a->id));
}

std::string WebServiceCore::ProviderSignIn(std::map<std::string, std::string>& f)
{
  // An extra id alone proves nothing: the provider must vouch for the token.
  std::string extraId = Get(f, "fb"), token = Get(f, "pt");
  if (extraId.empty() || token.empty() || !m_options.providerVouches || !m_options.providerVouches(token, extraId))
    return "X PTBD";
  auto a = m_store->FindByExtraId(extraId);
  if (!a)
    return "X UNUN";
  return SignedInAnswer(*a, IssueToken(a->id));
}

std::string WebServiceCore::Register(std::map<std::string, std::string>& f, const std::string& address)
{
  std::string name = Get(f, "un"), email = Get(f, "em");
  if (!NewNameValid(name) || IsReservedName(name))
    return "X bad_uname";
  if (!email.empty() && (email.find('@') == std::string::npos || email.size() > 100))
    return "X bad_email";
  if (m_store->NameTaken(name))
    return "X uname";
  if (!email.empty() && m_store->FindByEmail(email))
    return "X email";
  // Counted before the password's digest is made: a refused flood costs no hashing.
  if (!RegistrationsLeft(address))
  {
    Refused("registrations from an address past its limit");
    return "X LIMT";
  }
  StoredAccount a;
  a.name = name;
  a.email = email;
  std::string cc = Get(f, "cc");
  a.country = cc.size() == 2 ? cc : "";
  a.extraId = Get(f, "fb");
  a.status = 0;
  if (!a.extraId.empty())
  {
    std::string token = Get(f, "pt");
    if (token.empty() || !m_options.providerVouches || !m_options.providerVouches(token, a.extraId))
      return "X PTBD";
  }
  else
  {
    auto digest = webcodec::ProofDigest(Get(f, "ph"));
    if (!digest)
      return "X PWBD";
    SetPasswordOf(&a, *digest);
  }
  CreateResult made;
  try
  {
    made = m_store->CreateAccount(&a);
  }
  catch (const StoreBusy&)
  {
    throw;
  }
  catch (const StoreError&)
  {
    // Another process took the name or address between the check and the insert.
    if (m_store->NameTaken(name))
      made = CreateResult::NameTaken;
    else if (m_store->FindByEmail(email))
      made = CreateResult::EmailTaken;
    else
      throw;
  }
  if (made == CreateResult::NameTaken)
    return "X uname";
  if (made == CreateResult::EmailTaken)
    return "X email";
  m_store->AddEvents(SenderEvent::Registration, {FromAddress(address)}, Now());
  Log("new account <%s>", name);
  return "Y " + IssueToken(a.id);
}

// ---- The encrypted scripts ---------------------------------------------------------------------
std::string WebServiceCore::Encrypted(WebScriptId script, const WebRequest& request, std::string* decoded)
{
  const std::string key = kScripts[script].key;
  std::string body = request.body;
  while (!body.empty() && body.back() == '\0')
    body.pop_back();
  // The details text carries the token: it is taken from the body only, never from the address.
  if (script == WS_UPDATE_DETAILS)
    body = request.method == "POST" && body.compare(0, 2, "b=") == 0 ? body.substr(2) : "";
  auto payload = webcodec::DecodePayload(key, body, kScripts[script].payloadBytes);
  *decoded = payload ? *payload : "";
  while (!decoded->empty() && decoded->back() == '\0')
    decoded->pop_back();
  if (decoded->empty())
    return "X BADD";
  if (script == WS_UPDATE_DETAILS)
    return Details(*decoded);

  Json o = Json::parse(*decoded, nullptr, false);
  if (o.is_discarded() || !o.is_object())
    return "X BADD";
  std::string token = JsonText(o, "tk");
  if (script == WS_CHANGE_EMAIL)
  {
    auto a = Signed(token, JsonText(o, "un"));
    if (!a)
      return "X NOTK";
    std::string email = JsonText(o, "ne");
    if (email.empty() || email.size() > 100 || email.find('@') == std::string::npos)
      return "X BADD";
    auto other = m_store->FindByEmail(email);
    if (other && other->id != a->id)
      return "X EMEX";
    a->email = email;
    m_store->UpdateAccount(*a);
    return "Y ok";
  }
  if (script == WS_UPDATE_STATS)
  {
    // The sender's own token: the reporter's, or with no reporter the quitter reporting their own quit.
    std::string name = JsonText(o, "reporter");
    if (name.empty())
      name = JsonText(o, "quitter");
    auto a = name.empty() ? std::nullopt : Signed(token, name);
    if (!a)
      return "X NOTK";
    if (!TakeAccountEvent(SenderEvent::Report, a->id, m_options.reportsPerAccount, "reports from an account past its day"))
      return "X LIMT";
    o.erase("tk");
    m_store->AddReport("quit", a->id, Dump(o), Now());
    return "Y ok";
  }
  if (script == WS_REPORT_PLAYER)
  {
    std::string name = JsonText(o, "pn");
    auto a = name.empty() ? std::nullopt : Signed(token, name);
    if (!a)
      return "X NOTK";
    // The game shows the text after "M " to the player.
    if (!TakeAccountEvent(SenderEvent::Report, a->id, m_options.reportsPerAccount, "reports from an account past its day"))
      return "M This server takes no more reports from you today. Please report again tomorrow.";
    o.erase("tk");
    m_store->AddReport("player", a->id, Dump(o), Now());
    std::lock_guard<std::mutex> hold(m_lock);
    return m_options.reportReply;
  }
  // The tables: {"program", "room_name", "game_type", "user_name"}.
  std::string program = JsonText(o, "program"), room = JsonText(o, "room_name"), user = JsonText(o, "user_name");
  int64_t gameType = 0;
  JsonNumber(o, "game_type", 0, 127, &gameType);
  Json answer = Json::object();
  if (script == WS_GET_RATINGS)
  {
    auto a = m_store->FindByName(user);
    auto r = a ? m_store->Rating(a->id, program, room, int(gameType)) : std::nullopt;
    if (!r)
      answer["rc"] = 0;
    else
    {
      answer["rc"] = 1;
      answer["num_cols"] = 5;
      answer["rows"] = Json::array({Json{{"_0", Utf8(a->name)},
                                         {"_1", std::to_string(r->level)},
                                         {"_2", std::to_string(r->played)},
                                         {"_3", std::to_string(r->won)},
                                         {"_4", std::to_string(r->lost)}}});
    }
  }
  else if (script == WS_GET_RATINGS_IG)
  {
    // The rankings: none are kept yet, an empty range.
    answer["range"] = Json::array({1, 0, 0});
    answer["values"] = Json::array();
  }
  else
    answer["rc"] = 0;  // games: none are kept
  auto text = webcodec::EncodePayload(key, Dump(answer) + std::string(1, '\0'));
  return text ? "Y " + *text : "X BADD";
}

std::string WebServiceCore::Details(const std::string& text)
{
  // "_UN_:" name (or "_EM_:" address), then fields "_CC_:", "_FB_:", "_TK_:", each up to the next marker,
  // and "_#_" at the end.
  auto field = [&](const std::string& marker) -> std::optional<std::string> {
    size_t at = text.find(marker);
    if (at == std::string::npos)
      return std::nullopt;
    at += marker.size();
    size_t end = at;
    while (end < text.size() && !(text.compare(end, 3, "_#_") == 0 ||
                                  (end + 4 < text.size() && text[end] == '_' && text[end + 3] == '_' && text[end + 4] == ':')))
      end++;
    return text.substr(at, end - at);
  };
  if (!IsUtf8(text))
    return "X BADD";
  bool byEmail = text.rfind("_EM_:", 0) == 0;
  auto who = field(byEmail ? "_EM_:" : "_UN_:");
  auto token = field("_TK_:");
  if (!who || !token)
    return "X NOTK";
  auto a = Signed(*token, *who);
  if (!a)
    return "X NOTK";
  if (auto cc = field("_CC_:"))
  {
    if (cc->size() != 2)
      return "X BADD";
    a->country = *cc;
  }
  if (auto fb = field("_FB_:"))
  {
    if (fb->size() > 64)
      return "X BADD";
    auto other = m_store->FindByExtraId(*fb);
    if (other && other->id != a->id)
      return "X BADD";
    a->extraId = *fb;
  }
  m_store->UpdateAccount(*a);
  return "Y ok";
}

std::string WebServiceCore::UploadAvatar(const std::string& body, std::string* decoded)
{
  // Blowfish then zlib, no base64: "UN:" name "_^_" ext "_^_" token "_#_" bytes.
  auto inflated = webcodec::Inflate(body, kScripts[WS_UPLOAD_AVATAR].payloadBytes);
  std::string payload = inflated ? *inflated : "";
  if (payload.size() >= 8)
    webcodec::BlowfishDecrypt(kScripts[WS_UPLOAD_AVATAR].key, &payload);
  *decoded = payload;
  size_t a = payload.find("_^_"), b = payload.find("_^_", a == std::string::npos ? 0 : a + 3),
         c = payload.find("_#_", b == std::string::npos ? 0 : b + 3);
  if (payload.compare(0, 3, "UN:") != 0 || a == std::string::npos || b == std::string::npos || c == std::string::npos)
    return "X BADD";
  std::string name = payload.substr(3, a - 3), ext = payload.substr(a + 3, b - a - 3),
              token = payload.substr(b + 3, c - b - 3);
  auto account = Signed(token, name);
  if (!account)
    return "X NOTK";
  if (!kAvatarExtensions.count(ext))
    return "X BADE";  // no game could show it, and every sign-in would refuse the account
  std::string bytes = payload.substr(c + 3);
  if (bytes.empty() || bytes.size() > kAvatarBytes)
    return "X BADD";
  if (!TakeAccountEvent(SenderEvent::Avatar, account->id, m_options.avatarsPerAccount, "avatars from an account past its day"))
    return "X LIMT";
  m_store->SetAvatar(account->id, ext, bytes);
  return "Y " + std::to_string(body.size());
}

// ---- Scores ------------------------------------------------------------------------------------
WebReply WebServiceCore::ScoresList(const std::string& query)
{
  // zz=1&gv=..&pr=..&st=..&ra=..&sp=..&ep=..: program, set, range and the positions (from 1).
  std::map<std::string, int64_t> q;
  size_t at = 0;
  while (at < query.size())
  {
    size_t end = query.find('&', at);
    if (end == std::string::npos)
      end = query.size();
    std::string pair = query.substr(at, end - at);
    at = end + 1;
    size_t eq = pair.find('=');
    if (eq == std::string::npos || eq + 1 >= pair.size() || pair.size() > 32)
      continue;
    char* stop = nullptr;
    long long v = strtoll(pair.c_str() + eq + 1, &stop, 10);
    if (*stop == '\0')
      q[pair.substr(0, eq)] = v;
  }
  WebReply reply;
  if (!q.count("pr") || !q.count("st"))
  {
    reply.body = " X BADD";
    return reply;
  }
  int64_t first = std::clamp<int64_t>(q.count("sp") ? q["sp"] : 1, 1, 1000000);
  int64_t last = std::min<int64_t>(q.count("ep") ? q["ep"] : first + 99, first + 499);
  int count = int(std::max<int64_t>(last - first + 1, 0));
  auto scores = m_store->Scores(int(q["pr"]), q["st"], FirstDayOfRange(int(q.count("ra") ? q["ra"] : 0)),
                                int(first - 1), count);
  reply.body = "Y \n";
  for (const StoredScore& s : scores)
  {
    int year, month, day;
    DateOfDay(s.day, &year, &month, &day);
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    std::string cc = s.country.size() == 2 && isupper(static_cast<unsigned char>(s.country[0])) &&
                             isupper(static_cast<unsigned char>(s.country[1]))
                         ? s.country
                         : "ZZ";
    std::string fb = s.extraId.empty() ? "-" : NoBlanks(s.extraId.substr(0, 19), '-');
    reply.body += std::to_string(s.v1) + " " + std::to_string(s.v2) + " " + std::to_string(s.v3) + " " +
                  std::to_string(s.v4) + " " + std::to_string(s.userId) + " " + NoBlanks(s.name.substr(0, 31), '_') +
                  " " + cc + " " + fb + " " + date + " " + (s.platform.empty() ? "W" : s.platform.substr(0, 1)) + "\n";
  }
  return reply;
}

std::string WebServiceCore::ScoresSubmit(const std::string& body, std::string* decoded)
{
  std::string text = body;
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  auto payload = webcodec::DecodePayload(kScripts[WS_SCORES].key, text, kScripts[WS_SCORES].payloadBytes);
  *decoded = payload ? *payload : "";
  while (!decoded->empty() && decoded->back() == '\0')
    decoded->pop_back();
  Json o = Json::parse(*decoded, nullptr, false);
  if (o.is_discarded() || !o.is_object() || JsonText(o, "ac") != "Sub")
    return " X BADD";
  StoredScore s;
  int64_t program, set, uid, v1, v2, v3, v4;
  if (!JsonNumber(o, "prog", 1, 1000, &program) || !JsonNumber(o, "set", 0, 0xffffffffLL, &set) ||
      !JsonNumber(o, "uid", 1, 0xffff, &uid) || !JsonNumber(o, "v1", 1, 0x7fffffff, &v1) ||
      !JsonNumber(o, "v2", 0, 0x7fffffff, &v2) || !JsonNumber(o, "v3", 0, 0xffffffffLL, &v3) ||
      !JsonNumber(o, "v4", 0, 0xffffffffLL, &v4))
    return " X BADD";
  for (int i = 0; i < 4; i++)
  {
    int64_t f = 0;
    const char* names[4] = {"f1", "f2", "f3", "f4"};
    if (!JsonNumber(o, names[i], -128, 9, &f))
      return " X BADD";
    s.f[i] = int(f);
  }
  auto a = Signed(JsonText(o, "tk"), JsonText(o, "name"));
  if (!a)
    return " X NOTK";
  std::string plat = JsonText(o, "plat");
  s.program = int(program);
  s.set = set;
  s.accountId = a->id;
  s.userId = int(uid);
  s.name = a->name;
  s.country = a->country;
  s.extraId = a->extraId;
  s.platform = plat.size() == 1 && isupper(static_cast<unsigned char>(plat[0])) ? plat : "W";
  s.v1 = v1;
  s.v2 = v2;
  s.v3 = v3;
  s.v4 = v4;
  s.day = Today();
  // The game reads three characters at least (a shorter answer is a failed transfer to it).
  switch (m_store->SubmitScore(s, m_options.scoreListsPerAccount))
  {
    case ScoreSubmission::Kept:
      return " A OK";
    case ScoreSubmission::NotBetter:
      return " D OK";
    case ScoreSubmission::TooManyLists:
      break;
  }
  Refused("score lists past an account's bound");
  return " X LIMT";
}
