// AccountTokens.cpp - the password proof, and the session and renewal tokens the service hands a
// signed-in account (see AccountWeb.h): kept in memory for the run, never logged.
//
// Index
//   1. Password proof
//   2. Session tokens
#include "AccountTransport.h"

#include "EngCompression.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngJobQueue.h"
#include "EngJson.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngRandom.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace account_web;

namespace
{
// The sessions of this run (section 2).
std::map<std::string, Session> g_sessions;  // by user name

// A renewal token: the long-lived, revocable key the service gives a signed-in account so that a later
// run can get a new session without the password. Saved by the account beside the profile (Account.h).
struct Renewal
{
  std::string name, email, token;
  std::string file;  // where it is saved (removed when the service no longer takes it); empty: not yet
  // The last fetch prepared with this token (AccountLobbyTicketFetch): while it asks, the token is its.
  std::weak_ptr<const AccountLobbyTicketFetch> fetch;
};
std::map<std::string, Renewal> g_renewals;  // by user name

// The accounts whose sign-in the service has ended in this run (it refused their saved renewal, or their
// session with no renewal left): the player must sign in again. A new session takes the name off.
std::map<std::string, std::string> g_ended;  // user name -> e-mail

// What a saved renewal's file holds once the service refused it: not a token (IsTokenValid refuses it),
// so the next run knows the sign-in ended without asking. A new sign-in saves its renewal over it.
const std::string& EndedMark()
{
  static const std::string mark(ACCOUNT_TOKEN_LENGTH, '-');
  return mark;
}

bool IsEnded(const char* nameOrEmail)
{
  if (!nameOrEmail || !nameOrEmail[0])
    return false;
  for (const auto& [name, email] : g_ended)
    if (name == nameOrEmail || (!email.empty() && email == nameOrEmail))
      return true;
  return false;
}

void Unmark(const char* nameOrEmail)
{
  if (!nameOrEmail || !nameOrEmail[0])
    return;
  for (auto it = g_ended.begin(); it != g_ended.end();)
    if (it->first == nameOrEmail || (!it->second.empty() && it->second == nameOrEmail))
      it = g_ended.erase(it);
    else
      ++it;
}

Renewal* FindRenewal(const char* nameOrEmail)
{
  if (!nameOrEmail || !nameOrEmail[0])
    return nullptr;
  for (auto& [name, renewal] : g_renewals)
    if (renewal.name == nameOrEmail || (!renewal.email.empty() && renewal.email == nameOrEmail))
      return &renewal;
  return nullptr;
}
}  // namespace

namespace account_web
{
const Session* FindSession(const char* nameOrEmail)
{
  if (!nameOrEmail || !nameOrEmail[0])
    return nullptr;
  for (const auto& [name, session] : g_sessions)
    if (session.name == nameOrEmail || (!session.email.empty() && session.email == nameOrEmail))
      return &session;
  return nullptr;
}

bool IsTokenValid(const char* token)
{
  if (!token || strlen(token) != ACCOUNT_TOKEN_LENGTH)
    return false;
  for (const char* p = token; *p; p++)
    if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')))
      return false;
  return true;
}
}  // namespace account_web

// ================================================================================================
// 1. Password proof
// ================================================================================================
char* Account_GetPasswordHashFromPassword(const char* password)
{
  if (!password || !password[0])
  {
    DebugError(ENG_FN, "No password.");
    return nullptr;
  }
  // Two random letters, the digest, two random letters: 36 bytes, 48 characters of base64.
  char bytes[36];
  for (int i : {0, 1, 34, 35})
  {
    char base = EngMiscRand() % 2 == 0 ? 'A' : 'a';
    bytes[i] = char(base + EngMiscRand() % 26);
  }
  EngEncryptionSha256(password, unsigned(strlen(password)), reinterpret_cast<EngUInt8*>(bytes + 2));
  char* hash = static_cast<char*>(EngMalloc(ACCOUNT_HASH_LENGTH + 1, ENG_FN, 1));
  if (!hash)
    return nullptr;
  EngBase64().Encode(bytes, 36, hash);
  hash[ACCOUNT_HASH_LENGTH] = 0;
  EngZlibMakeBase64UrlSafe(hash);
  return hash;
}

char Account_IsPasswordCorrect(const char* password, const char* hashText)
{
  if (!hashText || !hashText[0])
  {
    DebugError(ENG_FN, "No password hash passed in.");
    return 0;
  }
  if (!password || !password[0])
  {
    DebugError(ENG_FN, "No password passed in.");
    return 0;
  }
  std::string text(hashText);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  EngZlibMakeBase64Standard(text.data());
  std::string decoded(EngBase64::GetDecodedSize(int(text.size())) + 3, '\0');
  int length = 0;
  EngBase64().Decode(text.data(), int(text.size()), decoded.data(), &length);
  if (length < 34)
    return 0;
  EngUInt8 digest[ENG_SHA256_SIZE];
  EngEncryptionSha256(password, unsigned(strlen(password)), digest);
  return memcmp(digest, decoded.data() + 2, ENG_SHA256_SIZE) == 0 ? 1 : 0;
}

// ================================================================================================
// 2. Session tokens
// ================================================================================================
bool Account_SetSession(const char* userName, const char* email, const char* token, const char* lobbyTicket,
                        int lobbyTicketSeconds)
{
  if (!IsTokenValid(token) || ((!userName || !userName[0]) && (!email || !email[0])))
  {
    DebugError(ENG_FN, "Bad session.");
    return false;
  }
  Account_EndSession(userName && userName[0] ? userName : email);
  Unmark(userName);
  Unmark(email);
  std::string key = userName && userName[0] ? userName : email;
  // Half the ticket's life: a lobby login made with it then has the other half to spare, whatever the
  // clocks of the service, the lobby and this machine say.
  const double renewAt = lobbyTicket && lobbyTicket[0] && lobbyTicketSeconds > 0
                             ? EngMainGetTime() + lobbyTicketSeconds / 2.0
                             : std::numeric_limits<double>::infinity();
  g_sessions[key] = Session{userName ? userName : "", email ? email : "", token, lobbyTicket ? lobbyTicket : "", renewAt};
  return true;
}

bool Account_IsLobbyTicketValid(const std::string& ticket)
{
  if (ticket.size() <= 3 || ticket.size() > LOBBY_TICKET_MAX || ticket.compare(0, 3, "v1.") != 0)
    return false;
  for (char c : ticket)
    if (c <= ' ' || c > '~')
      return false;
  return true;
}

std::string Account_GetLobbyTicket(const char* nameOrEmail)
{
  const Session* session = FindSession(nameOrEmail);
  if (!session || EngMainGetTime() >= session->lobbyTicketRenewAt)
    return std::string();
  return session->lobbyTicket;
}

namespace
{
// The keys of the last tickets read, newest last: a ticket is read on the worker that fetches it and
// its key looked up by the lobby's login thread.
constexpr size_t kLobbyKeysKept = 8;
std::mutex g_lobbyKeysLock;
std::vector<std::pair<std::string, std::string>> g_lobbyKeys;

void KeepLobbyKey(const std::string& ticket, const json::Object& data)
{
  std::lock_guard<std::mutex> guard(g_lobbyKeysLock);
  std::erase_if(g_lobbyKeys, [&](const auto& e) { return e.first == ticket; });
  char key[80] = "";
  if (!EngJsonDoesElementExistInObject(data, "lobby_key", 0) ||
      !EngJsonGetStringFromObjectElement(data, "lobby_key", key, sizeof key, 0))
    return;
  const std::string text = key;
  if (text.size() != 64 || !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uint8_t(c)); }))
  {
    DebugError("ReadLobbyTicket", "The service's lobby key is malformed: not kept");
    return;
  }
  if (g_lobbyKeys.size() >= kLobbyKeysKept)
    g_lobbyKeys.erase(g_lobbyKeys.begin());
  g_lobbyKeys.emplace_back(ticket, text);
}
}  // namespace

std::string Account_GetLobbyKey(const std::string& ticket)
{
  std::lock_guard<std::mutex> guard(g_lobbyKeysLock);
  for (const auto& [t, key] : g_lobbyKeys)
    if (t == ticket)
      return key;
  return std::string();
}

std::string account_web::ReadLobbyTicket(const json::Object& data, int* seconds)
{
  *seconds = 0;
  if (!EngJsonDoesElementExistInObject(data, "lobby_ticket", 0))
    return std::string();
  unsigned life = 0;
  if (EngJsonDoesElementExistInObject(data, "lobby_ticket_seconds", 0) &&
      EngJsonGetEUIntFromObjectElement(data, "lobby_ticket_seconds", &life, 0))
    *seconds = int(std::min(life, 7u * 24 * 3600));
  char ticket[LOBBY_TICKET_MAX + 2] = "";
  if (EngJsonGetStringFromObjectElement(data, "lobby_ticket", ticket, sizeof ticket, 0) &&
      Account_IsLobbyTicketValid(ticket))
  {
    KeepLobbyKey(ticket, data);
    return ticket;
  }
  DebugError("ReadLobbyTicket", "The service's lobby ticket is malformed: not kept");
  return std::string();
}

namespace
{
// What the service answered a renewal ("ac=13"), before anything of this run's sessions is touched:
// asked on any thread, kept on the main thread.
struct RenewalAnswer
{
  bool renewed = false;  // "Y <session token>"
  bool refused = false;  // the service no longer takes the renewal token
  std::string session, ticket, next;  // the session token, the lobby ticket, the next renewal token
  int ticketSeconds = 0;
};

// A new session from a renewal token: "ac=13" answers "Y <session token>", or "X NOTK" when the
// service has revoked it.
RenewalAnswer AskRenewal(const std::string& name, const std::string& token)
{
  FormAnswer answer = SendForm("RenewSession", "AccRen", "ac=13&un=" + FormValue(name.c_str()) + "&rt=" + token, true);
  const std::string& reply = answer.reply;
  RenewalAnswer result;
  // "Y <session token>"; a service that signs lobby tickets adds one after it (" {"lobby_ticket":...}").
  const size_t tokenEnd = 2 + ACCOUNT_TOKEN_LENGTH;
  result.renewed = answer.outcome == FORM_REPLY && reply.size() >= tokenEnd && reply.compare(0, 2, "Y ") == 0 &&
                   (reply.size() == tokenEnd || reply[tokenEnd] == ' ');
  result.refused = !result.renewed && answer.outcome == FORM_REPLY && IsTokenRefusal(reply);
  if (!result.renewed)
    return result;
  result.session = reply.substr(2, ACCOUNT_TOKEN_LENGTH);
  json::Object data;
  if (reply.size() > tokenEnd && EngJsonReadObjectFromString(&data, reply.c_str() + tokenEnd + 1))
  {
    result.ticket = ReadLobbyTicket(data, &result.ticketSeconds);
    char next[ACCOUNT_TOKEN_LENGTH + 2] = "";
    if (EngJsonDoesElementExistInObject(data, "renewal_token", 0) &&
        EngJsonGetStringFromObjectElement(data, "renewal_token", next, sizeof next, 0) && IsTokenValid(next))
      result.next = next;
  }
  return result;
}

// Keeps what a renewal with r's token answered: the new session; the next renewal token in r and where
// r was saved (the service replaces the token at each use: the next start would offer one that no
// longer works); a refused renewal forgotten with its saved file.
bool KeepRenewal(Renewal* renewal, const RenewalAnswer& answer)
{
  const Renewal r = *renewal;
  if (!answer.next.empty())
  {
    renewal->token = answer.next;
    if (!r.file.empty() && !Account_SaveRenewalFile(r.file.c_str(), renewal->token))
      DebugError("RenewSession", "Could not save the new sign-in of <%s>: the next start asks to sign in again",
                 r.name.c_str());
  }
  if (answer.renewed && Account_SetSession(r.name.c_str(), r.email.c_str(), answer.session.c_str(),
                                           answer.ticket.c_str(), answer.ticketSeconds))
    return true;
  if (answer.refused)
  {
    DebugError("RenewSession", "The service no longer takes the saved sign-in of <%s>: it is forgotten", r.name.c_str());
    if (!r.file.empty() && !Account_SaveRenewalFile(r.file.c_str(), EndedMark()))
      EngFileDeleteIfExists(r.file.c_str(), 0);
    g_renewals.erase(r.name);
    g_ended[r.name] = r.email;
  }
  else
    DebugError("RenewSession", "Could not renew the session of <%s>", r.name.c_str());
  return false;
}

bool RenewSession(Renewal* renewal)
{
  // The service takes a renewal token once: a second use while a fetch on another thread has it would
  // be refused, and would end a sign-in that still holds.
  if (const std::shared_ptr<const AccountLobbyTicketFetch> fetch = renewal->fetch.lock(); fetch && fetch->Asking())
  {
    DebugInfoFn("RenewSession", "The session of <%s> is being renewed already", renewal->name.c_str());
    return false;
  }
  return KeepRenewal(renewal, AskRenewal(renewal->name, renewal->token));
}

// A renewal token for this run's session ("ac=14"); empty when the service gives none.
std::string AskRenewalToken(const std::string& name, const std::string& sessionToken)
{
  FormAnswer answer =
      SendForm("RequestRenewal", "AccRnw", "ac=14&un=" + FormValue(name.c_str()) + "&tk=" + sessionToken, true);
  const std::string& reply = answer.reply;
  if (answer.outcome == FORM_REPLY && reply.size() == 2 + ACCOUNT_TOKEN_LENGTH && reply.compare(0, 2, "Y ") == 0 &&
      IsTokenValid(reply.c_str() + 2))
    return reply.substr(2);
  return std::string();
}

// Keeps a renewal token asked for with this run's session, for the account to save.
void KeepRenewalToken(const std::string& name, const std::string& email, const std::string& token)
{
  if (!token.empty())
    g_renewals[name] = Renewal{name, email, token, ""};
  else
    DebugError("RequestRenewal", "No saved sign-in for <%s>: the next run signs in again", name.c_str());
}
}  // namespace

std::string Account_GetSessionToken(const char* nameOrEmail)
{
  if (const Session* session = FindSession(nameOrEmail))
    return session->token;
  Renewal* renewal = FindRenewal(nameOrEmail);
  if (renewal && RenewSession(renewal))
    if (const Session* session = FindSession(nameOrEmail))
      return session->token;
  return std::string();
}

std::string Account_GetRenewalToken(const char* userName)
{
  if (!FindRenewal(userName))
    if (const Session* session = FindSession(userName))
    {
      const Session copy = *session;
      KeepRenewalToken(copy.name, copy.email, AskRenewalToken(copy.name, copy.token));
    }
  const Renewal* renewal = FindRenewal(userName);
  return renewal ? renewal->token : std::string();
}

// ---- A fresh lobby ticket away from the main thread ------------------------------------------------
struct AccountLobbyTicketFetch::Answer
{
  std::string renewalToken;  // asked for with the session (empty: the saved one was used, or none came)
  RenewalAnswer renewal;
};

AccountLobbyTicketFetch::AccountLobbyTicketFetch() : answer(std::make_unique<Answer>()) {}
AccountLobbyTicketFetch::~AccountLobbyTicketFetch() = default;

std::shared_ptr<AccountLobbyTicketFetch> AccountLobbyTicketFetch::Prepare(const char* userName)
{
  const Session* session = FindSession(userName);
  Renewal* renewal = FindRenewal(userName);
  if (!session && !renewal)
    return nullptr;
  std::shared_ptr<AccountLobbyTicketFetch> fetch(new AccountLobbyTicketFetch());
  fetch->name = renewal ? renewal->name : session->name;
  fetch->email = renewal ? renewal->email : session->email;
  fetch->sessionToken = session ? session->token : std::string();
  fetch->savedRenewal = renewal ? renewal->token : std::string();
  if (renewal)
    renewal->fetch = fetch;
  return fetch;
}

namespace account_web
{
EngJobQueue& Background()
{
  // A request waits at most the web time-out; the program's end does not wait for it.
  static EngJobQueue background(1.0);
  return background;
}
}  // namespace account_web

void AccountLobbyTicketFetch::FetchInBackground(std::shared_ptr<AccountLobbyTicketFetch> fetch)
{
  if (fetch)
    Background().Run([fetch] { fetch->Fetch(); });
}

std::string AccountLobbyTicketFetch::Fetch()
{
  // A run that has no session yet (a later start, with the saved renewal), a session without a ticket
  // (a registration's), or a ticket past half its life (a ticket lives minutes; the lobby refuses an
  // expired one): a renewed session carries a new one. The renewal is asked for with this run's session
  // when none is saved.
  started.store(true, std::memory_order_release);
  std::string token = savedRenewal;
  if (token.empty() && !sessionToken.empty())
    token = answer->renewalToken = AskRenewalToken(name, sessionToken);
  if (!token.empty())
    answer->renewal = AskRenewal(name, token);
  const std::string ticket = answer->renewal.ticket;
  fetched.store(true, std::memory_order_release);
  return ticket;
}

bool AccountLobbyTicketFetch::Keep()
{
  if (!fetched.load(std::memory_order_acquire) || std::exchange(kept, true))
    return false;
  if (savedRenewal.empty())
  {
    if (!FindRenewal(name.c_str()))
      KeepRenewalToken(name, email, answer->renewalToken);
  }
  // Only what this run still holds as it was asked: a sign-out or a newer renewal meanwhile wins.
  Renewal* renewal = FindRenewal(name.c_str());
  const std::string& used = savedRenewal.empty() ? answer->renewalToken : savedRenewal;
  if (!renewal || used.empty() || renewal->token != used)
    return false;
  return KeepRenewal(renewal, answer->renewal);
}

std::string Account_ObtainLobbyTicket(const char* userName)
{
  std::string ticket = Account_GetLobbyTicket(userName);
  if (!ticket.empty() || !userName || !userName[0])
    return ticket;
  std::shared_ptr<AccountLobbyTicketFetch> fetch = AccountLobbyTicketFetch::Prepare(userName);
  if (!fetch)
    return ticket;
  fetch->Fetch();
  return fetch->Keep() ? Account_GetLobbyTicket(userName) : std::string();
}

bool Account_SaveRenewalFile(const char* path, const std::string& token)
{
  if (!path || !path[0] || token.size() != ACCOUNT_TOKEN_LENGTH)
    return false;
  char block[ACCOUNT_TOKEN_LENGTH + 1] = {};
  memcpy(block, token.data(), ACCOUNT_TOKEN_LENGTH);
  return EngEncryptionEncryptAndWriteToFile(path, block, int(sizeof block), ENG_FILE_MODE_PRIVATE) != 0;
}

bool Account_SetRenewal(const char* userName, const char* email, const char* token, const char* file)
{
  if (userName && userName[0] && token && token == EndedMark())
  {
    // A session of this run is a sign-in made since (its renewal is saved over the mark next).
    if (!FindSession(userName))
      g_ended[userName] = email ? email : "";
    return true;
  }
  if (!userName || !userName[0] || !IsTokenValid(token))
  {
    DebugError(ENG_FN, "Bad saved sign-in.");
    return false;
  }
  g_renewals[userName] = Renewal{userName, email ? email : "", token, file ? file : ""};
  return true;
}

void Account_RevokeRenewal(const char* userName)
{
  Renewal* renewal = FindRenewal(userName);
  if (!renewal)
    return;
  // Best effort: the copy on this computer goes whatever the service answers.
  SendForm(ENG_FN, "AccRvk", "ac=15&un=" + FormValue(renewal->name.c_str()) + "&rt=" + renewal->token, true);
  g_renewals.erase(renewal->name);
}

void Account_EndSession(const char* nameOrEmail)
{
  if (!nameOrEmail)
  {
    g_sessions.clear();
    g_renewals.clear();
    g_ended.clear();
    return;
  }
  for (auto it = g_sessions.begin(); it != g_sessions.end();)
  {
    const Session& s = it->second;
    if (s.name == nameOrEmail || (!s.email.empty() && s.email == nameOrEmail))
      it = g_sessions.erase(it);
    else
      ++it;
  }
}

bool Account_IsSignInEnded(const char* nameOrEmail) { return IsEnded(nameOrEmail); }

bool Account_IsSignInUnchecked(const char* nameOrEmail)
{
  return !IsEnded(nameOrEmail) && !FindSession(nameOrEmail) && FindRenewal(nameOrEmail);
}

void Account_SessionRefused(const char* nameOrEmail)
{
  const Session* session = FindSession(nameOrEmail);
  if (!session)
    return;
  const Session refused = *session;
  Account_EndSession(nameOrEmail);
  // With a renewal left, the next request renews the session (or learns that it too has ended).
  if (!FindRenewal(nameOrEmail))
    g_ended[refused.name.empty() ? refused.email : refused.name] = refused.email;
}
