// AccountTransport.h - what the account requests share, inside online/ only: the reporting of problems,
// the session lookups, and the two transports to the web service's account scripts (form requests and
// encrypted requests). The requests themselves are in AccountWeb.cpp (forms), AccountWebEncrypted.cpp,
// AccountTokens.cpp and AccountAvatars.cpp; AccountWeb.h is their interface to the game.
#pragma once

#include "AccountWeb.h"
#include "EngJson.h"
#include "WebService.h"

#include <cstddef>
#include <limits>
#include <string>

class AccountPopups;
class EngJobQueue;

namespace account_web
{
// ---- Reporting -----------------------------------------------------------------------------------
// The popups of the requests that take the screens' popups (rename, e-mail change): shown when possible,
// logged otherwise. The text becomes the last problem (Account_GetLastProblem).
void PopupOrLog(AccountPopups* popups, const char* fn, const char* text);
// A flashing "contacting" message, when a popup can be shown.
void FlashContacting(AccountPopups* popups, const char* text);
// A note for seconds while the calling thread waits (the game's timed message when a popup can be shown).
void WaitShowing(AccountPopups* popups, const char* text, double seconds);
// showPopups is kept only when popups can be shown ("Cannot show popups" otherwise).
char CheckPopups(const char* fn, AccountPopups* popups, char showPopups);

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

// ---- The account layer's own thread (AccountTokens.cpp) ---------------------------------------------
// The one thread that asks the service for the main thread (lobby tickets, sign-ins, registrations), in
// the order handed to it. A request still at work when the program ends is left to its end.
EngJobQueue& Background();

// ---- Rules (AccountRules.cpp) ----------------------------------------------------------------------
// The game's own test of a name (Account_SetLocalNameCheck); null when none is set.
AccountLocalNameCheck LocalNameCheck();

// ---- Sessions (AccountTokens.cpp) ------------------------------------------------------------------
struct Session
{
  std::string name, email, token;
  std::string lobbyTicket;  // memory only: never saved, never logged
  // Engine time from which the ticket is renewed before use (infinity: never).
  double lobbyTicketRenewAt = std::numeric_limits<double>::infinity();
};
// The session of the account with this name or e-mail; null when none.
const Session* FindSession(const char* nameOrEmail);
// ACCOUNT_TOKEN_LENGTH letters and digits.
bool IsTokenValid(const char* token);
// The answer's lobby ticket: kept only when it is one (its text is never logged); empty when none.
// *seconds: how long the service says it is good for ("lobby_ticket_seconds"; 0 when it says nothing).
std::string ReadLobbyTicket(const json::Object& data, int* seconds);

// ---- Form requests -------------------------------------------------------------------------------
// The URL-safe base64 of the text's bytes; empty for an empty text.
std::string FormValue(const char* text);

enum FormOutcome
{
  FORM_REPLY,            // reply holds the answer (not empty)
  FORM_NO_REPLY,         // the transfer worked but nothing came back
  FORM_TRANSFER_FAILED,  // no connection, time-out, cut answer
  FORM_NOT_HTTPS,        // the https address met a service of plain HTTP: problem says what to enter
  FORM_REFUSED,          // the form did not fit (nothing was sent)
};

struct FormAnswer
{
  FormOutcome outcome;
  std::string reply;
  std::string problem;  // for the player when no reply came ("Problem connecting to server." and the like)
};

// Sends the form to the account script (POST as the body when post, else as the GET query). Forms that
// do not fit the form buffer are refused rather than cut: a cut form would change what is asked.
FormAnswer SendForm(const char* fn, const char* tag, const std::string& form, bool post);

// ---- Encrypted requests --------------------------------------------------------------------------
// The payload text of data under the script's key; empty when the encoder failed.
std::string Encode(WebScript script, const void* data, unsigned size);

enum ShortOutcome
{
  SHORT_YES,              // the reply began "Y "
  SHORT_OTHER,            // another reply (in reply; empty when none)
  SHORT_TRANSFER_FAILED,
};

// POSTs the JSON object (its text and terminating zero, encrypted) to the script and reads a short reply.
ShortOutcome PostJson(const char* fn, WebScript script, const char* tag, const json::Object& object,
                      std::string* reply);
// The details script: "b=" and the encrypted text (with its terminator) POSTed as the body: the text
// carries the session token, which must never stand in an address (access and proxy logs keep those).
ShortOutcome PostDetails(const char* fn, const char* tag, const std::string& text, std::string* reply);
// The service's "X NOTK": a changing request without a valid session token.
bool IsTokenRefusal(const std::string& reply);
}  // namespace account_web
