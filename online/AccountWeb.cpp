// AccountWeb.cpp - the account requests to the maker's web service.
//
// Index
//   1. Reporting
//   2. Rules on names, e-mails and passwords
//   3. Password proof
//   4. Session tokens
//   5. Form requests to the account script (transfer, then one function per request)
//   6. Encrypted requests
//   7. Avatars
#include "AccountWeb.h"

#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngDataQuery.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngFileName.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "EngRandom.h"
#include "EngText.h"
#include "MWin.h"
#include "WebService.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace
{
// ================================================================================================
// 1. Reporting
// ================================================================================================
std::string g_lastProblem;

bool CanShowPopup(MWin* mwin)
{
  return mwin && mwin->IsOn() && !mwin->IsPopupOn();
}

// The popups of the requests that take a window system (rename, e-mail change): shown when possible,
// logged otherwise.
void PopupOrLog(MWin* mwin, const char* fn, const char* text)
{
  g_lastProblem = text;
  if (CanShowPopup(mwin))
    mwin->PopupError(text);
  else
    DebugError(fn, "[%s]", text);
}

void FlashContacting(MWin* mwin, const char* text)
{
  if (CanShowPopup(mwin))
    mwin->PopupFlashMessage(nullptr, text);
}

// showPopups is kept only when popups can be shown ("Cannot show popups" otherwise).
char CheckPopups(const char* fn, MWin* mwin, char showPopups)
{
  if (showPopups && !CanShowPopup(mwin))
  {
    DebugError(fn, "Cannot show popups");
    return 0;
  }
  return showPopups;
}

struct ReplyText
{
  const char* reply;
  const char* text;
};

// The text of the first row whose reply equals reply; null when none does.
template <size_t N>
const char* FindReply(const ReplyText (&table)[N], const std::string& reply)
{
  for (const ReplyText& row : table)
    if (reply == row.reply)
      return row.text;
  return nullptr;
}

// ================================================================================================
// 4. Session tokens (kept here so the requests below can find them)
// ================================================================================================
struct Session
{
  std::string name, email, token;
  std::string lobbyTicket;  // memory only: never saved, never logged
};
std::map<std::string, Session> g_sessions;  // by user name

// A renewal token: the long-lived, revocable key the service gives a signed-in account so that a later
// run can get a new session without the password. Saved by the account beside the profile (Account.h).
struct Renewal
{
  std::string name, email, token;
  std::string file;  // where it is saved (removed when the service no longer takes it); empty: not yet
};
std::map<std::string, Renewal> g_renewals;  // by user name

Renewal* FindRenewal(const char* nameOrEmail)
{
  if (!nameOrEmail || !nameOrEmail[0])
    return nullptr;
  for (auto& [name, renewal] : g_renewals)
    if (renewal.name == nameOrEmail || (!renewal.email.empty() && renewal.email == nameOrEmail))
      return &renewal;
  return nullptr;
}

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

// ================================================================================================
// 5. Form requests
// ================================================================================================
// The URL-safe base64 of the text's bytes; empty for an empty text.
std::string FormValue(const char* text)
{
  if (!text || !text[0])
    return "";
  char* encoded = EngZlibGetBase64StringForString(text);
  std::string value = encoded ? encoded : "";
  EngFree(encoded, 0, ENG_FN);
  return value;
}

enum FormOutcome
{
  FORM_REPLY,            // reply holds the answer (not empty)
  FORM_NO_REPLY,         // the transfer worked but nothing came back
  FORM_TRANSFER_FAILED,  // no connection, time-out, cut answer
  FORM_REFUSED,          // the form did not fit (nothing was sent)
};

struct FormAnswer
{
  FormOutcome outcome;
  std::string reply;
};

// Sends the form to the account script (POST as the body when post, else as the GET query). Forms that
// do not fit the form buffer are refused rather than cut: a cut form would change what is asked.
FormAnswer SendForm(const char* fn, const char* tag, const std::string& form, bool post)
{
  if (form.size() >= ACCOUNT_FORM_SIZE)
  {
    DebugError(fn, "Form too long (%u bytes).", unsigned(form.size()));
    return {FORM_REFUSED, ""};
  }
  CurlInterface transfer(tag);
  std::string url = WebServiceUrl(WEB_SCRIPT_ACCOUNTS);
  int timeout = WebServiceTimeoutSeconds();
  char ok = post ? transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, ACCOUNT_REPLY_MAX + 1, form.data(),
                                                    unsigned(form.size()), 1, timeout, nullptr)
                 : transfer.DownloadFromUrl(url.c_str(), form.c_str(), ACCOUNT_REPLY_MAX + 1, 1, timeout, nullptr);
  if (!ok)
    return {FORM_TRANSFER_FAILED, ""};
  const char* data = transfer.GetDownloadedDataSize() ? transfer.GetDownloadedData() : nullptr;
  std::string reply(data ? data : "", data ? transfer.GetDownloadedDataSize() : 0);
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
    reply.pop_back();
  return {reply.empty() ? FORM_NO_REPLY : FORM_REPLY, reply};
}

// "em=" for a name holding '@', else "un=".
std::string NameField(const char* nameOrEmail)
{
  return std::string(strchr(nameOrEmail, '@') ? "em=" : "un=") + FormValue(nameOrEmail);
}

std::string TokenField(const char* nameOrEmail)
{
  return "&tk=" + Account_GetSessionToken(nameOrEmail);
}

// The answer of the availability questions ("ac=0"): 1 free, 0 taken, -1 error.
char AvailabilityRequest(const char* fn, const std::string& form)
{
  FormAnswer answer = SendForm(fn, "Accounts", form, false);
  if (answer.outcome == FORM_REPLY && answer.reply == "Y")
    return 1;
  if (answer.outcome == FORM_REPLY && answer.reply == "N")
    return 0;
  if (answer.outcome == FORM_REPLY)
    DebugError(fn, answer.reply == "X NODB" ? "Could not connect to server." : "Unknown data returned from the server.");
  else if (answer.outcome == FORM_NO_REPLY)
    DebugError(fn, "No data received from server.");
  else if (answer.outcome == FORM_TRANSFER_FAILED)
    DebugError(fn, "Problem connecting to server.");
  return -1;
}

// ================================================================================================
// 6. Encrypted requests
// ================================================================================================
// The payload text of data under the script's key; empty when the encoder failed.
std::string Encode(WebScript script, const void* data, unsigned size)
{
  std::string key = WebServiceKey(script);
  char* text = EngZlibEncryptCompressAndEncodeToBase64Data(key.c_str(), data, size, 0, 0, nullptr);
  std::string encoded = text ? text : "";
  EngFree(text, 0, ENG_FN);
  return encoded;
}

enum ShortOutcome
{
  SHORT_YES,              // the reply began "Y "
  SHORT_OTHER,            // another reply (in reply; empty when none)
  SHORT_TRANSFER_FAILED,
};

// POSTs the JSON object (its text and terminating zero, encrypted) to the script and reads a short reply.
ShortOutcome PostJson(const char* fn, WebScript script, const char* tag, const json::Object& object,
                      std::string* reply)
{
  char* text = EngJsonWriteObjectToString(object);
  if (!text)
    return SHORT_TRANSFER_FAILED;
  std::string body = Encode(script, text, unsigned(strlen(text)) + 1);
  EngFree(text, 0, fn);
  if (body.empty())
    return SHORT_TRANSFER_FAILED;
  CurlInterface transfer(tag);
  std::string url = WebServiceUrl(script);
  if (!transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, ACCOUNT_SHORT_REPLY_MAX + 1, body.c_str(),
                                        unsigned(body.size()) + 1, 1, WebServiceTimeoutSeconds(), nullptr))
    return SHORT_TRANSFER_FAILED;
  const char* data = transfer.GetDownloadedDataSize() ? transfer.GetDownloadedData() : nullptr;
  *reply = data ? data : "";
  return reply->compare(0, 2, "Y ") == 0 ? SHORT_YES : SHORT_OTHER;
}

// The details script: "b=" and the encrypted text (with its terminator) POSTed as the body: the text
// carries the session token, which must never stand in an address (access and proxy logs keep those).
ShortOutcome PostDetails(const char* fn, const char* tag, const std::string& text, std::string* reply)
{
  std::string encoded = Encode(WEB_SCRIPT_UPDATE_DETAILS, text.c_str(), unsigned(text.size()) + 1);
  if (encoded.empty())
  {
    DebugErrorCode(fn, IERR);
    return SHORT_TRANSFER_FAILED;
  }
  std::string body = "b=" + encoded;
  CurlInterface transfer(tag);
  std::string url = WebServiceUrl(WEB_SCRIPT_UPDATE_DETAILS);
  if (!transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, ACCOUNT_SHORT_REPLY_MAX + 1, body.c_str(),
                                        unsigned(body.size()), 1, WebServiceTimeoutSeconds(), nullptr))
    return SHORT_TRANSFER_FAILED;
  const char* data = transfer.GetDownloadedDataSize() ? transfer.GetDownloadedData() : nullptr;
  *reply = data ? data : "";
  return reply->compare(0, 2, "Y ") == 0 ? SHORT_YES : SHORT_OTHER;
}

bool IsTokenRefusal(const std::string& reply)
{
  return reply.compare(0, 6, "X NOTK") == 0;
}

json::Object TableQuestion(const char* program, const char* roomName, signed char gameType, const char* userName)
{
  json::Object object = json::Object::object();
  EngJsonAddStringToObject(object, "program", program);
  EngJsonAddStringToObject(object, "room_name", roomName);
  EngJsonAddInt32ToObject(object, "game_type", gameType);
  EngJsonAddStringToObject(object, "user_name", userName);
  return object;
}
}  // namespace

// ================================================================================================
// 1. Reporting
// ================================================================================================
void Account_ReportProblem(MWin* mwin, char showPopups, const char* text)
{
  g_lastProblem = text ? text : "";
  if (showPopups && CanShowPopup(mwin))
    mwin->PopupError(g_lastProblem.c_str());
  else
    DebugError("Account", "[%s]", g_lastProblem.c_str());
}

const char* Account_GetLastProblem()
{
  return g_lastProblem.c_str();
}

void Account_ClearLastProblem()
{
  g_lastProblem.clear();
}

// ================================================================================================
// 2. Rules on names, e-mails and passwords
// ================================================================================================
namespace
{
AccountLocalNameCheck g_localNameCheck = nullptr;
}

void Account_SetLocalNameCheck(AccountLocalNameCheck check)
{
  g_localNameCheck = check;
}

char Account_IsUserNameValid(const char* name)
{
  if (!name || !name[0])
    return 0;
  size_t length = strlen(name);
  for (size_t i = 0; i < length; i++)
  {
    char c = name[i];
    bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && !(c == ' ' && i != 0 && i != length - 1))
      return 0;
  }
  return 1;
}

char Account_IsEmailValid(const char* email)
{
  return EngMiscIsEmailAddressValid(email, ACCOUNT_EMAIL_MAX) ? 1 : 0;
}

char Account_IsAvatarExtensionAllowed(const char* extension)
{
  static const char* const kAllowed[] = {"", "png", "jpg", "jpeg", "bmp", "tga"};
  for (const char* allowed : kAllowed)
    if (extension && strcmp(extension, allowed) == 0)
      return 1;
  return 0;
}

char Account_IsPasswordValid(const char* password)
{
  if (!password || !password[0] || strlen(password) > ACCOUNT_PASSWORD_MAX)
    return 0;
  for (const char* p = password; *p; p++)
    if ((unsigned char)*p < '!' || (unsigned char)*p > '~')
      return 0;
  return 1;
}

// ================================================================================================
// 3. Password proof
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
// 4. Session tokens
// ================================================================================================
bool Account_SetSession(const char* userName, const char* email, const char* token, const char* lobbyTicket)
{
  if (!IsTokenValid(token) || ((!userName || !userName[0]) && (!email || !email[0])))
  {
    DebugError(ENG_FN, "Bad session.");
    return false;
  }
  Account_EndSession(userName && userName[0] ? userName : email);
  std::string key = userName && userName[0] ? userName : email;
  g_sessions[key] = Session{userName ? userName : "", email ? email : "", token, lobbyTicket ? lobbyTicket : ""};
  return true;
}

bool Account_IsLobbyTicketValid(const std::string& ticket)
{
  if (ticket.size() <= 3 || ticket.size() > ACCOUNT_LOBBY_TICKET_MAX || ticket.compare(0, 3, "v1.") != 0)
    return false;
  for (char c : ticket)
    if (c <= ' ' || c > '~')
      return false;
  return true;
}

std::string Account_GetLobbyTicket(const char* nameOrEmail)
{
  const Session* session = FindSession(nameOrEmail);
  return session ? session->lobbyTicket : std::string();
}

namespace
{
// The answer's lobby ticket: kept only when it is one (its text is never logged); empty when none.
std::string ReadLobbyTicket(const json::Object& data)
{
  if (!EngJsonDoesElementExistInObject(data, "lobby_ticket", 0))
    return std::string();
  char ticket[ACCOUNT_LOBBY_TICKET_MAX + 2] = "";
  if (EngJsonGetStringFromObjectElement(data, "lobby_ticket", ticket, sizeof ticket, 0) &&
      Account_IsLobbyTicketValid(ticket))
    return ticket;
  DebugError("ReadLobbyTicket", "The service's lobby ticket is malformed: not kept");
  return std::string();
}

// A new session from the saved renewal token: "ac=13" answers "Y <session token>", or "X NOTK" when
// the service has revoked it (the saved copy then goes: it will never work again).
bool RenewSession(Renewal* renewal)
{
  const Renewal r = *renewal;
  FormAnswer answer = SendForm("RenewSession", "AccRen", "ac=13&un=" + FormValue(r.name.c_str()) + "&rt=" + r.token, true);
  const std::string& reply = answer.reply;
  // "Y <session token>"; a service that signs lobby tickets adds one after it (" {"lobby_ticket":...}").
  const size_t tokenEnd = 2 + ACCOUNT_TOKEN_LENGTH;
  const bool renewed = answer.outcome == FORM_REPLY && reply.size() >= tokenEnd && reply.compare(0, 2, "Y ") == 0 &&
                       (reply.size() == tokenEnd || reply[tokenEnd] == ' ');
  json::Object data;
  const std::string ticket = renewed && reply.size() > tokenEnd && EngJsonReadObjectFromString(&data, reply.c_str() + tokenEnd + 1)
                                 ? ReadLobbyTicket(data)
                                 : std::string();
  if (renewed &&
      Account_SetSession(r.name.c_str(), r.email.c_str(), reply.substr(2, ACCOUNT_TOKEN_LENGTH).c_str(), ticket.c_str()))
    return true;
  if (answer.outcome == FORM_REPLY && IsTokenRefusal(reply))
  {
    DebugError("RenewSession", "The service no longer takes the saved sign-in of <%s>: it is forgotten", r.name.c_str());
    if (!r.file.empty())
      EngFileDeleteIfExists(r.file.c_str(), 0);
    g_renewals.erase(r.name);
  }
  else
    DebugError("RenewSession", "Could not renew the session of <%s>", r.name.c_str());
  return false;
}

// Asks for a renewal token ("ac=14", with this run's session); kept for the account to save.
void RequestRenewal(const std::string& name, const std::string& email, const std::string& token)
{
  FormAnswer answer = SendForm("RequestRenewal", "AccRnw", "ac=14&un=" + FormValue(name.c_str()) + "&tk=" + token, true);
  const std::string& reply = answer.reply;
  if (answer.outcome == FORM_REPLY && reply.size() == 2 + ACCOUNT_TOKEN_LENGTH && reply.compare(0, 2, "Y ") == 0 &&
      IsTokenValid(reply.c_str() + 2))
    g_renewals[name] = Renewal{name, email, reply.substr(2), ""};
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
      RequestRenewal(copy.name, copy.email, copy.token);
    }
  const Renewal* renewal = FindRenewal(userName);
  return renewal ? renewal->token : std::string();
}

bool Account_SetRenewal(const char* userName, const char* email, const char* token, const char* file)
{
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

// ================================================================================================
// 5. Form requests
// ================================================================================================
char* Account_CheckUserNameIsAcceptableOnline(const char* name)
{
  const char* fn = ENG_FN;
  auto message = [fn](const char* text) { return EngMallocStringFromString(text, 0, fn); };
  if (!name || !name[0])
    return message("The name was not valid.");
  if (g_localNameCheck)
    if (const char* local = g_localNameCheck(name))
      return message(local);
  FormAnswer answer = SendForm(fn, "Accounts", "ac=10&un=" + FormValue(name), false);
  switch (answer.outcome)
  {
  case FORM_REPLY:
    if (answer.reply == "Y")
      return nullptr;
    if (answer.reply.size() > 2 && answer.reply.compare(0, 2, "N ") == 0)
      return message(answer.reply.c_str() + 2);
    if (answer.reply == "X NODB")
    {
      DebugError(fn, "Server: NO DB.");
      return message("The server could not complete the operation.");
    }
    DebugError(fn, "Unknown data returned from the server.");
    return message("An invalid response was received from the server.");
  case FORM_NO_REPLY:
    DebugError(fn, "No data received from server.");
    return message("No data received from server.");
  default:
    DebugError(fn, "Problem connecting to server.");
    return message("Could not connect to server.\n\nPlease try again later, or check the game's forums or support page.");
  }
}

char Account_IsUserNameAvaliable(const char* name)
{
  if (!name || !name[0])
  {
    DebugError(ENG_FN, "The name was not valid.");
    return -1;
  }
  return AvailabilityRequest(ENG_FN, "ac=0&un=" + FormValue(name));
}

char Account_IsEmailOrExtraIdAvaliable(const char* email, const char* extraId)
{
  if (email && email[0])
  {
    if (!Account_IsEmailValid(email))
    {
      DebugError(ENG_FN, "Invalid email.");
      return -1;
    }
    return AvailabilityRequest(ENG_FN, "ac=0&em=" + FormValue(email));
  }
  if (extraId && extraId[0])
    return AvailabilityRequest(ENG_FN, "ac=0&fb=" + FormValue(extraId));
  DebugError(ENG_FN, "No email or extra ID.");
  return -1;
}

char Account_IsEmailAvaliable(const char* email)
{
  return Account_IsEmailOrExtraIdAvaliable(email, nullptr);
}

char Account_IsExtraIdAvaliable(const char* extraId)
{
  return Account_IsEmailOrExtraIdAvaliable(nullptr, extraId);
}

bool Account_ReadSignInAnswer(const std::string& reply, AccountSignInAnswer* out)
{
  const size_t tokenEnd = 4 + ACCOUNT_TOKEN_LENGTH;
  if (reply.size() < tokenEnd || reply.compare(0, 2, "Y ") != 0 || reply[2] < '0' || reply[2] > '9' || reply[3] != ' ')
    return false;
  out->status = reply[2] - '0';
  out->token = reply.substr(4, ACCOUNT_TOKEN_LENGTH);
  if (!IsTokenValid(out->token.c_str()))
    return false;
  if (reply.size() == tokenEnd)
    return true;
  json::Object data;
  if (reply[tokenEnd] != ' ' || !EngJsonReadObjectFromString(&data, reply.c_str() + tokenEnd + 1))
    return false;
  const std::pair<const char*, std::pair<char*, unsigned>> fields[] = {
      {"un", {out->userName, sizeof out->userName}}, {"em", {out->email, sizeof out->email}},
      {"cc", {out->country, sizeof out->country}},   {"ave", {out->avatarExt, sizeof out->avatarExt}}};
  for (const auto& [key, place] : fields)
    if (EngJsonDoesElementExistInObject(data, key, 0) &&
        !EngJsonGetStringFromObjectElement(data, key, place.first, place.second, 0))
      return false;
  out->lobbyTicket = ReadLobbyTicket(data);
  return true;
}

namespace
{
void StartSession(const std::string& userName, const std::string& email, const std::string& token,
                  const std::string& lobbyTicket)
{
  Account_SetSession(userName.empty() ? nullptr : userName.c_str(), email.empty() ? nullptr : email.c_str(),
                     token.c_str(), lobbyTicket.c_str());
}
}  // namespace

char Account_CheckUserAndPassword(MWin* mwin, const char* name, const char* password, int* statusOut,
                                  char showPopups)
{
  showPopups = CheckPopups(ENG_FN, mwin, showPopups);
  if (!name || !name[0] || !password || !password[0])
  {
    Account_ReportProblem(mwin, showPopups, "The name, email or password entered was not valid.");
    return 0;
  }
  if (!Account_IsPasswordValid(password))
  {
    Account_ReportProblem(mwin, showPopups, "Invalid password entered.");
    return 0;
  }
  char* proof = Account_GetPasswordHashFromPassword(password);
  if (!proof)
  {
    Account_ReportProblem(mwin, showPopups, "There was an error processing your password.");
    return 0;
  }
  std::string form = "ac=2&" + NameField(name) + "&ph=" + proof;
  EngFree(proof, 0, ENG_FN);
  FlashContacting(showPopups ? mwin : nullptr, "Contacting server...");
  FormAnswer answer = SendForm(ENG_FN, "AccCUP", form, true);

  static const ReplyText kErrors[] = {
      {"X NODB", "Could not connect to server."},
      {"X UNUN", "The name or email entered is not associated with an account."},
      {"X PWBD", "The password entered was not correct."},
  };
  const std::string& reply = answer.reply;
  if (answer.outcome == FORM_REPLY && reply.compare(0, 2, "Y ") == 0)
  {
    // "Y d" and one more character: an account made through a provider, without a password.
    if (reply.size() == 4)
    {
      Account_ReportProblem(mwin, showPopups, "This account needs to connected using Google+ or Facebook.");
      return 0;
    }
    AccountSignInAnswer in;
    if (!Account_ReadSignInAnswer(reply, &in))
    {
      Account_ReportProblem(mwin, showPopups, "Incorrect data returned from the server.");
      return 0;
    }
    // The session belongs to the account's name; without one in the reply, to the name signed in with.
    bool byEmail = strchr(name, '@') != nullptr;
    StartSession(in.userName[0] ? in.userName : (byEmail ? "" : name), in.email[0] ? in.email : (byEmail ? name : ""),
                 in.token, in.lobbyTicket);
    if (statusOut)
      *statusOut = in.status;
    return 1;
  }
  const char* text = answer.outcome == FORM_NO_REPLY          ? "No data received from server."
                     : answer.outcome != FORM_REPLY           ? "Problem connecting to server."
                     : FindReply(kErrors, reply) ? FindReply(kErrors, reply)
                                                              : "Problem reading data from the server.";
  Account_ReportProblem(mwin, showPopups, text);
  return 0;
}

char Account_SignInWithProvider(MWin* mwin, const char* extraId, const char* providerToken, int* statusOut,
                                char* userNameOut, char* emailOut, char* countryOut, char* avatarExtOut, char showPopups)
{
  showPopups = CheckPopups(ENG_FN, mwin, showPopups);
  if (!extraId || !extraId[0] || !providerToken || !providerToken[0])
  {
    // An extra id alone proves nothing: anyone may know it.
    DebugError(ENG_FN, "No proof from the provider: not signed in.");
    Account_ReportProblem(mwin, showPopups, "The sign-in service gave no proof of who you are.");
    return -1;
  }
  std::string form = "ac=12&fb=" + FormValue(extraId) + "&pt=" + FormValue(providerToken);
  FormAnswer answer = SendForm(ENG_FN, "AccPSI", form, true);
  const std::string& reply = answer.reply;
  AccountSignInAnswer in;
  if (answer.outcome == FORM_REPLY && reply.compare(0, 2, "Y ") == 0)
  {
    if (!Account_ReadSignInAnswer(reply, &in) || !in.userName[0] || !Account_IsUserNameValid(in.userName) ||
        !Account_IsAvatarExtensionAllowed(in.avatarExt))
    {
      Account_ReportProblem(mwin, showPopups, "Incorrect data returned from the server.");
      return -1;
    }
    StartSession(in.userName, in.email, in.token, in.lobbyTicket);
    if (statusOut)
      *statusOut = in.status;
    for (auto [out, value] : {std::pair{userNameOut, in.userName}, {emailOut, in.email}, {countryOut, in.country},
                              {avatarExtOut, in.avatarExt}})
      if (out)
        strcpy(out, value);
    return 1;
  }
  if (answer.outcome == FORM_REPLY && reply == "X UNUN")
    return 0;
  static const ReplyText kErrors[] = {
      {"X NODB", "Could not connect to server."},
      {"X PTBD", "The sign-in service did not confirm who you are."},
  };
  const char* text = answer.outcome == FORM_NO_REPLY          ? "No data received from server."
                     : answer.outcome != FORM_REPLY           ? "Problem connecting to server."
                     : FindReply(kErrors, reply) ? FindReply(kErrors, reply)
                                                              : "Problem reading data from the server.";
  Account_ReportProblem(mwin, showPopups, text);
  return -1;
}

char Account_RegisterNewUser(_AccountType type, const char* userName, const char* password, const char* extraId,
                             const char* pictureSource, const char* email, const char* countryCode,
                             char* emailInUseOut, MWin* mwin, char showPopups)
{
  auto given = [](const char* s) { return s && s[0]; };
  if (emailInUseOut)
    *emailInUseOut = 0;
  if (type < ACCOUNT_TYPE_OWN || type > ACCOUNT_TYPE_APPLE)
  {
    DebugError(ENG_FN, "Unsupported account type: %d", int(type));
    return 0;
  }
  bool own = type == ACCOUNT_TYPE_OWN;
  // For a provider's account, password is what the provider issued: the service registers an extra id
  // only with the provider's word that it is the one signing in.
  if (!given(userName) || !given(password) || (own ? (!given(email) || given(extraId)) : !given(extraId)))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  showPopups = CheckPopups(ENG_FN, mwin, showPopups);
  if (!given(countryCode))
  {
    DebugError(ENG_FN, "No country code.");
    Account_ReportProblem(mwin, showPopups, "An internal error occurred.");
    return 0;
  }
  if (own && !Account_IsPasswordValid(password))
  {
    Account_ReportProblem(mwin, showPopups, "Invalid password entered.");
    return 0;
  }
  std::string form;
  if (own)
  {
    char* hash = Account_GetPasswordHashFromPassword(password);
    if (!hash)
    {
      DebugError(ENG_FN, "Error processing password.");
      Account_ReportProblem(mwin, showPopups, "There was an error processing your password.");
      return 0;
    }
    form = "ac=1&un=" + FormValue(userName) + "&ph=" + hash + "&em=" + FormValue(email) + "&cc=" + countryCode;
    EngFree(hash, 0, ENG_FN);
  }
  else
    form = "ac=1&un=" + FormValue(userName) + "&fb=" + FormValue(extraId) + "&pt=" + FormValue(password) +
           (given(email) ? "&em=" + FormValue(email) : std::string()) + "&cc=" + countryCode;

  if (char* message = Account_CheckUserNameIsAcceptableOnline(userName))
  {
    DebugError(ENG_FN, "Invalid username [%s].", userName);
    Account_ReportProblem(mwin, showPopups, message);
    EngFree(message, 0, ENG_FN);
    return 0;
  }
  FlashContacting(showPopups ? mwin : nullptr, "Contacting server...");
  FormAnswer answer = SendForm(ENG_FN, "AccRNU", form, true);
  // "Y", or "Y " and the new account's session token.
  if (answer.outcome == FORM_REPLY && (answer.reply == "Y" || answer.reply.compare(0, 2, "Y ") == 0))
  {
    if (answer.reply.size() > 2)
      StartSession(userName, email ? email : "", answer.reply.substr(2), std::string());
    if (type == ACCOUNT_TYPE_FACEBOOK || type == ACCOUNT_TYPE_GOOGLE)
      Account_UpdateAvatarIfNeeded(type, userName, type == ACCOUNT_TYPE_FACEBOOK && strlen(extraId) > 2 ? extraId + 2 : nullptr,
                                   pictureSource, mwin, showPopups);
    return 1;
  }
  static const ReplyText kErrors[] = {
      {"X email", "That e-mail address is already associated with an account."},
      {"X bad_email", "That e-mail address is not acceptable."},
      {"X uname", "That username is already associated with an account."},
      {"X bad_uname", "That user name is not acceptable."},
      {"X NODB", "Could not connect to server."},
      {"X PTBD", "The sign-in service did not confirm who you are."},
      {"X PWBD", "The name or password entered was not correct."},
      {"X UNUN", "The name or password entered was not correct."},
  };
  if (answer.outcome == FORM_REPLY && answer.reply == "X email" && emailInUseOut)
    *emailInUseOut = 1;
  const char* text = answer.outcome == FORM_NO_REPLY  ? "No data received from server."
                     : answer.outcome != FORM_REPLY   ? "Problem connecting to server."
                     : FindReply(kErrors, answer.reply) ? FindReply(kErrors, answer.reply)
                                                      : "Problem reading data from the server.";
  Account_ReportProblem(mwin, showPopups, text);
  return 0;
}

char Account_GetStatusOnServerAndSendEmailIfNotVerified(const char* name, int* statusOut)
{
  if (statusOut)
    *statusOut = 0;
  if (!name || !name[0] || !statusOut)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  FormAnswer answer = SendForm(ENG_FN, "AccGS", "ac=6&" + NameField(name), false);
  if (answer.outcome == FORM_REPLY && answer.reply.size() >= 3 && answer.reply.compare(0, 2, "Y ") == 0 &&
      answer.reply[2] >= '0' && answer.reply[2] <= '9')
  {
    *statusOut = answer.reply[2] - '0';
    return 1;
  }
  if (answer.outcome == FORM_NO_REPLY)
    DebugError(ENG_FN, "No data received from server.");
  return 0;
}

bool Account_ReadAccountDetails(const std::string& reply, char* userName, char* email, char* country, char* avatarExt)
{
  json::Object data;
  if (reply.compare(0, 2, "Y ") != 0 || !EngJsonReadObjectFromString(&data, reply.c_str() + 2) ||
      !EngJsonGetStringFromObjectElement(data, "un", userName, 20, 1) ||
      !EngJsonGetStringFromObjectElement(data, "em", email, ACCOUNT_EMAIL_MAX, 1) ||
      !EngJsonGetStringFromObjectElement(data, "cc", country, 3, 1) ||
      !EngJsonGetStringFromObjectElement(data, "ave", avatarExt, 5, 1))
    return false;
  // The name and extension make the local avatar file's name.
  if (!Account_IsUserNameValid(userName) || !Account_IsAvatarExtensionAllowed(avatarExt))
  {
    DebugError(ENG_FN, "Bad account data from the server.");
    return false;
  }
  return true;
}

char Account_GetUserInfoFromServer(const char* name, const char* extraId, char* userNameOut, char* emailOut,
                                   char* countryOut, char* avatarExtOut, char reportUnknown)
{
  bool haveName = name && name[0], haveId = extraId && extraId[0];
  if (haveName == haveId)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // The account's details (its e-mail among them) are given to its own session only: the form carries
  // the token and is POSTed. By extra id there is no session to send: provider sign-ins get the details
  // in the sign-in's answer (Account_SignInWithProvider).
  std::string form = haveName ? "ac=5&" + NameField(name) + TokenField(name) : "ac=5&fb=" + FormValue(extraId);
  FormAnswer answer = SendForm(ENG_FN, "AccGUI", form, true);
  const std::string& reply = answer.reply;
  if (answer.outcome == FORM_REPLY && reply.size() >= 3 && reply.compare(0, 2, "Y ") == 0)
  {
    char un[20], em[ACCOUNT_EMAIL_MAX], cc[3], ave[5];
    if (!Account_ReadAccountDetails(reply, un, em, cc, ave))
      return 0;
    for (auto [out, value] : {std::pair{userNameOut, un}, {emailOut, em}, {countryOut, cc}, {avatarExtOut, ave}})
      if (out)
        strcpy(out, value);
    return 1;
  }
  if (answer.outcome == FORM_REPLY)
  {
    if (reply == "X NODB")
      DebugError(ENG_FN, "%s", reply.c_str());
    else if (reply == "X UNUN")
    {
      if (reportUnknown)
        DebugError(ENG_FN, "%s", reply.c_str());
    }
    else
      DebugError(ENG_FN, "Read %lu bytes: [ %s ]", (unsigned long)reply.size(), reply.c_str());
  }
  else if (answer.outcome == FORM_NO_REPLY)
    DebugError(ENG_FN, "No data received from server.");
  else if (answer.outcome == FORM_TRANSFER_FAILED)
    DebugError(ENG_FN, "Problem connecting to server.");
  return 0;
}

char Account_ReSendActivationEmail(MWin* mwin, char showPopups, const char* userName)
{
  showPopups = CheckPopups(ENG_FN, mwin, showPopups);
  if (!userName || !userName[0])
  {
    DebugError(ENG_FN, "No user name");
    Account_ReportProblem(mwin, showPopups, "Internal Error (NUN).");
    return 0;
  }
  FormAnswer answer = SendForm(ENG_FN, "AccRSAE", "ac=3&un=" + FormValue(userName), false);
  const std::string& reply = answer.reply;
  if (answer.outcome == FORM_REPLY && reply == "Y")
    return 1;
  const char* text = "Could not connect to the server.";
  if (answer.outcome == FORM_NO_REPLY)
    text = "No data was received from the server.";
  else if (answer.outcome == FORM_REPLY && reply == "X NODB")
    text = "Server could not connect to the database.";
  else if (answer.outcome == FORM_REPLY && reply == "X UNUN")
  {
    DebugError(ENG_FN, "%s", reply.c_str());
    text = "Internal Error (NU).";
  }
  else if (answer.outcome == FORM_REPLY)
  {
    DebugError(ENG_FN, "Read %lu bytes: [ %s ]", (unsigned long)reply.size(), reply.c_str());
    text = "Internal Error (BD).";
  }
  Account_ReportProblem(mwin, showPopups, text);
  return 0;
}

char Account_AddProductOnServer(const char* program, const char* email)
{
  if (!program || !program[0] || !email || !email[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  std::string form = "ac=7&pr=" + FormValue(program) + "&em=" + FormValue(email) + TokenField(email);
  FormAnswer answer = SendForm(ENG_FN, "Accounts", form, true);
  if (answer.outcome == FORM_REPLY && answer.reply == "Y")
    return 1;
  if (answer.outcome == FORM_REPLY)
  {
    DebugError(ENG_FN, "unexpected data: [%s].", answer.reply.c_str());
    if (IsTokenRefusal(answer.reply))
      Account_ReportProblem(nullptr, 0, ACCOUNT_TEXT_SIGN_IN_AGAIN);
    return 0;
  }
  if (answer.outcome == FORM_REFUSED)
    return 0;
  DebugError(ENG_FN, answer.outcome == FORM_NO_REPLY ? "No data received from server." : "Problem connecting to server.");
  return -1;
}

char Account_UpdateUserNameOnServer(MWin* mwin, const char* oldName, const char* newName)
{
  if (!oldName || !oldName[0] || !newName || !newName[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  FlashContacting(mwin, "Contacting server...");
  std::string form = "ac=8&un=" + FormValue(oldName) + "&nun=" + FormValue(newName) + TokenField(oldName);
  FormAnswer answer = SendForm(ENG_FN, "AccUUNS", form, true);
  const std::string& reply = answer.reply;
  if (answer.outcome == FORM_REPLY && reply == "Y")
  {
    const Session* session = FindSession(oldName);
    if (session)
    {
      Session moved = *session;
      Account_EndSession(oldName);
      Account_SetSession(newName, moved.email.c_str(), moved.token.c_str());
    }
    return 1;
  }
  if (answer.outcome == FORM_NO_REPLY)
  {
    DebugError(ENG_FN, "No data received from server.");
    PopupOrLog(mwin, ENG_FN, "No data was returned from the server.");
  }
  else if (answer.outcome != FORM_REPLY)
  {
    DebugError(ENG_FN, "Problem connecting to server.");
    PopupOrLog(mwin, ENG_FN, "There was a problem connecting to the server.");
  }
  else if (reply == "X UNUN")
  {
    DebugError(ENG_FN, "Username [%s] does not exist", oldName);
    PopupOrLog(mwin, ENG_FN, "An error occurred.\n\nYou may need to disconnect and connect again.");
  }
  else if (reply == "X NUNE")
  {
    if (!mwin)
      DebugInfoFn(ENG_FN, "Username [%s] taken already", newName);
    PopupOrLog(mwin, ENG_FN, "That username is already taken.");
  }
  else if (reply == "X UNCB")
  {
    if (!mwin)
      DebugInfoFn(ENG_FN, "Username changed already");
    PopupOrLog(mwin, ENG_FN, "You have already changed your username.");
  }
  else if (reply == "X NODB")
  {
    DebugError(ENG_FN, "Could not connect to server.");
    PopupOrLog(mwin, ENG_FN, "Could not connect to the server.");
  }
  else if (IsTokenRefusal(reply))
    PopupOrLog(mwin, ENG_FN, ACCOUNT_TEXT_SIGN_IN_AGAIN);
  else
  {
    DebugError(ENG_FN, "Unknown data returned from the server.");
    PopupOrLog(mwin, ENG_FN, "An error occurred at the server.");
  }
  return 0;
}

// ================================================================================================
// 6. Encrypted requests
// ================================================================================================
char Account_ChangeEmailAddress(MWin* mwin, const char* userName, const char* oldEmail, const char* newEmail)
{
  if (!newEmail || !newEmail[0] || !userName || !userName[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (oldEmail && oldEmail[0] && !Account_IsEmailValid(oldEmail))
  {
    DebugErrorCode(ENG_FN, IERR);
    PopupOrLog(mwin, ENG_FN, "Your old email address is not valid.");
    return 0;
  }
  if (!Account_IsEmailValid(newEmail))
  {
    DebugErrorCode(ENG_FN, IERR);
    PopupOrLog(mwin, ENG_FN, "Your new email address is not valid.");
    return 0;
  }
  FlashContacting(mwin, "Contacting server...");
  json::Object object = json::Object::object();
  EngJsonAddFloatToObject(object, "v", 1.0f);
  EngJsonAddStringToObject(object, "un", userName);
  EngJsonAddStringToObject(object, "oe", oldEmail ? oldEmail : "");
  EngJsonAddStringToObject(object, "ne", newEmail);
  EngJsonAddStringToObject(object, "tk", Account_GetSessionToken(userName).c_str());
  std::string reply;
  ShortOutcome outcome = PostJson(ENG_FN, WEB_SCRIPT_CHANGE_EMAIL, "AccChEm", object, &reply);
  if (outcome == SHORT_YES)
  {
    const Session* session = FindSession(userName);
    if (session)
    {
      std::string token = session->token;
      Account_SetSession(userName, newEmail, token.c_str());
    }
    return 1;
  }
  if (outcome == SHORT_TRANSFER_FAILED)
  {
    DebugError(ENG_FN, "Problem reporting.");
    PopupOrLog(mwin, ENG_FN, "A problem occurred at the server.");
    return 0;
  }
  DebugError(ENG_FN, "Error changing email [%s].", reply.empty() ? "(no data)" : reply.c_str());
  PopupOrLog(mwin, ENG_FN, IsTokenRefusal(reply) ? ACCOUNT_TEXT_SIGN_IN_AGAIN : "A problem occurred at the server.");
  return 0;
}

char Account_ReportQuitter(const char* quitter, const char* program, const char* roomShort, signed char gameType,
                           const char* reporter)
{
  if (!quitter || !quitter[0] || !program || !program[0] || !roomShort || gameType < 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  json::Object object = json::Object::object();
  EngJsonAddFloatToObject(object, "version", 1.0f);
  EngJsonAddStringToObject(object, "quitter", quitter);
  EngJsonAddStringToObject(object, "program", program);
  EngJsonAddStringToObject(object, "room_short", roomShort);
  EngJsonAddInt32ToObject(object, "game_type", gameType);
  EngJsonAddStringToObject(object, "reporter", reporter ? reporter : "");
  // The sender's own token: the reporter's when one reports another player, else the quitter's own.
  const bool byReporter = reporter && reporter[0];
  EngJsonAddStringToObject(object, "tk", Account_GetSessionToken(byReporter ? reporter : quitter).c_str());
  std::string reply;
  ShortOutcome outcome = PostJson(ENG_FN, WEB_SCRIPT_UPDATE_STATS, "AccRep", object, &reply);
  if (outcome == SHORT_TRANSFER_FAILED)
    DebugError(ENG_FN, "Problem reporting.");
  else if (outcome == SHORT_OTHER)
    DebugError(ENG_FN, IsTokenRefusal(reply) ? "Error reporting (not signed in)." : "Error reporting.");
  return outcome == SHORT_YES ? 1 : 0;
}

char Account_PostEncryptedText(int script, const char* tag, const char* text, unsigned replyMax, std::string* reply)
{
  reply->clear();
  if (script < 0 || script >= WEB_SCRIPT_COUNT || !text)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  const WebScript which = static_cast<WebScript>(script);
  std::string body = Encode(which, text, unsigned(strlen(text)) + 1);
  if (body.empty())
    return 0;
  CurlInterface transfer(tag);
  std::string url = WebServiceUrl(which);
  if (!transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, replyMax, body.c_str(), unsigned(body.size()) + 1, 1,
                                        WebServiceTimeoutSeconds(), nullptr))
    return 0;
  const char* data = transfer.GetDownloadedDataSize() ? transfer.GetDownloadedData() : nullptr;
  if (data)
    reply->assign(data, transfer.GetDownloadedDataSize());
  return 1;
}

namespace
{
char UpdateDetails(const char* fn, const char* tag, const std::string& text)
{
  std::string reply;
  ShortOutcome outcome = PostDetails(fn, tag, text, &reply);
  if (outcome == SHORT_TRANSFER_FAILED)
    DebugError(fn, "Problem uploading details.");
  else if (outcome == SHORT_OTHER)
  {
    DebugError(fn, "Error uploading details.");
    if (IsTokenRefusal(reply))
      Account_ReportProblem(nullptr, 0, ACCOUNT_TEXT_SIGN_IN_AGAIN);
  }
  return outcome == SHORT_YES ? 1 : 0;
}
}  // namespace

char Account_UpdateCountryCodeOnServer(const char* userName, const char* countryCode)
{
  if (!userName || !userName[0] || !countryCode || !countryCode[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  std::string text = std::string("_UN_:") + userName + "_CC_:" + countryCode + "_TK_:" +
                     Account_GetSessionToken(userName) + "_#_";
  return UpdateDetails(ENG_FN, "AccUpDet", text);
}

char Account_UpdateExtraIdOnServer(const char* nameOrEmail, const char* extraId)
{
  if (!nameOrEmail || !nameOrEmail[0] || !extraId || !extraId[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  std::string text = std::string(strchr(nameOrEmail, '@') ? "_EM_:" : "_UN_:") + nameOrEmail + "_FB_:" + extraId +
                     "_TK_:" + Account_GetSessionToken(nameOrEmail) + "_#_";
  return UpdateDetails(ENG_FN, "AccUFGID", text);
}

char Account_GetRatingsFromServer(const char* program, const char* roomName, signed char gameType,
                                  const char* userName, unsigned* played, unsigned* won, unsigned* lost,
                                  unsigned short* level)
{
  if (!program || !program[0] || !roomName || gameType < 0 || !userName || !userName[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  json::Object question = TableQuestion(program, roomName, gameType, userName);
  std::string url = WebServiceUrl(WEB_SCRIPT_GET_RATINGS), key = WebServiceKey(WEB_SCRIPT_GET_RATINGS);
  std::unique_ptr<_DataQueryResult, void (*)(_DataQueryResult*)> result(
      DataQueryURLWithJsonObject(url.c_str(), &question, key.c_str(), 0), DataFreeQueryResult);
  if (!result)
    return 0;
  if (result->rc == 0)
    return 1;
  if (result->numRows != 1)
  {
    DebugError(ENG_FN, "Rows: %d.", int(result->numRows));
    return 0;
  }
  if (result->numCols != 5)
  {
    DebugError(ENG_FN, "Cols: %d.", int(result->numCols));
    return 0;
  }
  char** row = result->rows[0];
  unsigned values[4];
  for (int i = 0; i < 4; i++)
  {
    char end = 0;
    const char* cell = row[i + 1];
    if (!cell || sscanf(cell, "%u%c", &values[i], &end) != 1 || (i == 0 && values[i] > 65535))
    {
      DebugError(ENG_FN, "Problem in data");
      return 0;
    }
  }
  if (level)
    *level = (unsigned short)values[0];
  if (played)
    *played = values[1];
  if (won)
    *won = values[2];
  if (lost)
    *lost = values[3];
  return 1;
}

_DataQueryResult* Account_GetGamesFromServer(const char* program, const char* roomName, signed char gameType,
                                             const char* userName)
{
  if (!program || !program[0] || !roomName || gameType < 0 || !userName || !userName[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  json::Object question = TableQuestion(program, roomName, gameType, userName);
  std::string url = WebServiceUrl(WEB_SCRIPT_GET_GAMES), key = WebServiceKey(WEB_SCRIPT_GET_GAMES);
  return DataQueryURLWithJsonObject(url.c_str(), &question, key.c_str(), 0);
}

// ================================================================================================
// 7. Avatars
// ================================================================================================
char Account_DownloadAvatarToFile(const char* remoteName, const char* localPath)
{
  if (!remoteName || !remoteName[0] || !localPath || !localPath[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  const char* localExt = EngMiscGetExtensionFromFilename(localPath);
  if (!localExt || strlen(localExt) < 2)
  {
    DebugError(ENG_FN, "No extension in filename [%s].", localPath);
    return 0;
  }
  const char* remoteExt = EngMiscGetExtensionFromFilename(remoteName);
  if (!remoteExt || strlen(remoteExt) < 2)
  {
    DebugError(ENG_FN, "No extension in filename2 [%s].", remoteName);
    return 0;
  }
  std::string url = WebServiceUrl(WEB_SCRIPT_AVATARS) + "/" + WebServiceUrlEncode(remoteName);
  CurlInterface transfer("AccDAF");
  return transfer.DownloadFromUrlToFile(url.c_str(), nullptr, 5242880, 0, localPath, WebServiceTimeoutSeconds(),
                                        nullptr);
}

std::string Account_MakeAvatarUploadPayload(const char* userName, const char* extension, const char* token,
                                            const void* data, unsigned size)
{
  std::string payload = std::string("UN:") + userName + "_^_" + extension + "_^_" + (token ? token : "") + "_#_";
  payload.append(static_cast<const char*>(data), size);
  return payload;
}

char Account_UploadAvatarToServer(const char* userName, const char* path)
{
  if (!userName || !userName[0] || !path || !path[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  const char* ext = EngMiscGetExtensionFromFilename(path);
  if (!ext)
  {
    DebugError(ENG_FN, "No extension in file.");
    return 0;
  }
  unsigned size = 0;
  char* bytes = reinterpret_cast<char*>(Account_GetPngDataFromPhoto(path, &size));
  std::string rawExt = ext;
  for (char& c : rawExt)
    c = char(tolower((unsigned char)c));
  if (bytes)
    ext = "png";
  else if (!Account_IsAvatarExtensionAllowed(rawExt.c_str()) || rawExt.empty())
  {
    // Stored under an extension no game takes, it would make the account refused at every sign-in.
    DebugError(ENG_FN, "Picture <%s> could not be read and is of a kind avatars cannot be: not uploaded", path);
    return 0;
  }
  else
  {
    ext = rawExt.c_str();
    bytes = static_cast<char*>(EngFileReadFileContentsToMemory(path, 0, 0, &size));
  }
  if (!bytes || size == 0)
  {
    DebugError(ENG_FN, "Empty file.");
    EngFree(bytes, 0, ENG_FN);
    return 0;
  }
  std::string payload =
      Account_MakeAvatarUploadPayload(userName, ext, Account_GetSessionToken(userName).c_str(), bytes, size);
  EngFree(bytes, 0, ENG_FN);
  std::string key = WebServiceKey(WEB_SCRIPT_UPLOAD_AVATAR);
  unsigned sealedSize = 0;
  char* sealed = EngZlibEncryptAndCompressData(key.c_str(), payload.data(), unsigned(payload.size()), &sealedSize, 0);
  if (!sealed || sealedSize == 0)
  {
    EngFree(sealed, 0, ENG_FN);
    return 0;
  }
  CurlInterface transfer("AccUpAv");
  std::string url = WebServiceUrl(WEB_SCRIPT_UPLOAD_AVATAR);
  // The service answers "Y <bytes stored>"; only a whole upload counts (CurlInterface checks the count).
  char ok = transfer.UploadToUrl(url.c_str(), sealed, sealedSize, WebServiceTimeoutSeconds(), nullptr);
  EngFree(sealed, 0, ENG_FN);
  if (!ok)
    DebugError(ENG_FN, "Problem uploading avatar.");
  return ok;
}

namespace
{
AccountPictureDownloader g_pictureDownloaders[ACCOUNT_TYPE_APPLE + 1] = {};
}

void Account_SetProviderPictureDownloader(_AccountType type, AccountPictureDownloader downloader)
{
  if (type >= ACCOUNT_TYPE_NONE && type <= ACCOUNT_TYPE_APPLE)
    g_pictureDownloaders[type] = downloader;
}

char Account_UpdateAvatarIfNeeded(_AccountType type, const char* userName, const char* facebookId,
                                  const char* imageUrl, MWin* mwin, char showPopups)
{
  if (type != ACCOUNT_TYPE_FACEBOOK && type != ACCOUNT_TYPE_GOOGLE)
  {
    DebugError(ENG_FN, "Bad account type %d.", int(type));
    return 0;
  }
  const char* source = type == ACCOUNT_TYPE_FACEBOOK ? facebookId : imageUrl;
  if (!Account_IsUserNameValid(userName) || !source || !source[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  showPopups = CheckPopups(ENG_FN, mwin, showPopups);
  std::string file = PrefFolderGetMainFolderWithFileAppended((std::string(userName) + ".jpg").c_str());
  if (showPopups)
    FlashContacting(mwin, "Getting info...");
  AccountPictureDownloader download = g_pictureDownloaders[type];
  char ok = 0;
  if (download && download(source, file.c_str()))
  {
    if (showPopups)
      FlashContacting(mwin, "Updating info...");
    ok = Account_UploadAvatarToServer(userName, file.c_str());
  }
  else if (!download)
    DebugError(ENG_FN, "No picture source for account type %d.", int(type));
  EngFileDeleteIfExists(file.c_str(), 0);
  return ok;
}
