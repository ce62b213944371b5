// AccountWebEncrypted.cpp - the encrypted requests: e-mail change, quitters, details, ratings and games
// (see AccountWeb.h; the transport is in AccountTransport.cpp).
#include "AccountTransport.h"

#include "CurlInterface.h"
#include "EngDataQuery.h"
#include "EngDebug.h"
#include "EngJson.h"
#include "EngMemory.h"

#include <cstring>
#include <memory>
#include <string>

using namespace account_web;

namespace
{
// Checks, sends and interprets the requests about an account and its play: e-mail and country
// changes, extra ids, quitter reports, ratings and games. Arguments are tested before anything is
// posted, so a refused call costs no transfer. The two changes built as AccountChangeRequest
// objects split into ask, which posts and fills a shared answer, and read, which turns that answer
// into session changes, log lines and messages; their plain functions run Send and then Finish in
// one go. Ratings and games share one JSON question and go through the data query functions
// instead.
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

// Prepares the change without sending it, and returns nullptr when the input is refused. The ask
// part uses only its own copies and the shared answer, while sessions and popups are left to the
// read part.
std::shared_ptr<AccountChangeRequest> AccountChangeRequest::StartEmail(AccountPopups* popups, const char* userName,
                                                                       const char* oldEmail, const char* newEmail)
{
  if (!newEmail || !newEmail[0] || !userName || !userName[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  // An old address that is null or empty passes and is sent as an empty "oe"; only one that was
  // given has to be valid.
  if (oldEmail && oldEmail[0] && !Account_IsEmailValid(oldEmail))
  {
    DebugErrorCode(ENG_FN, IERR);
    PopupOrLog(popups, ENG_FN, "Your old email address is not valid.");
    return nullptr;
  }
  if (!Account_IsEmailValid(newEmail))
  {
    DebugErrorCode(ENG_FN, IERR);
    PopupOrLog(popups, ENG_FN, "Your new email address is not valid.");
    return nullptr;
  }
  json::Object object = json::Object::object();
  EngJsonAddFloatToObject(object, "v", 1.0f);
  EngJsonAddStringToObject(object, "un", userName);
  EngJsonAddStringToObject(object, "oe", oldEmail ? oldEmail : "");
  EngJsonAddStringToObject(object, "ne", newEmail);
  // The token is looked up while the request is built, so ask never has to read the sessions.
  EngJsonAddStringToObject(object, "tk", Account_GetSessionToken(userName).c_str());
  struct Answer
  {
    ShortOutcome outcome = SHORT_TRANSFER_FAILED;
    std::string reply;
  };
  // Both closures hold this pointer, so the answer lives as long as either of them. Its outcome
  // starts as SHORT_TRANSFER_FAILED, so a read without a stored result reports a failure rather
  // than a success.
  auto answer = std::make_shared<Answer>();
  std::shared_ptr<AccountChangeRequest> request(new AccountChangeRequest());
  request->ask = [answer, object = std::move(object)] {
    answer->outcome = PostJson("Account_ChangeEmailAddress", WEB_SCRIPT_CHANGE_EMAIL, "AccChEm", object, &answer->reply);
  };
  // The name and new address are copied into strings because the caller's pointers need not
  // outlive this function, while read may run later.
  request->read = [answer, userName = std::string(userName), newEmail = std::string(newEmail)](AccountPopups* popups) {
    const char* fn = "Account_ChangeEmailAddress";
    const std::string& reply = answer->reply;
    if (answer->outcome == SHORT_YES)
    {
      // A missing session is no failure: the server has taken the change, and there is just no
      // local copy to bring up to date.
      const Session* session = FindSession(userName.c_str());
      if (session)
      {
        // The token is copied out first, so Account_SetSession is not handed a pointer into the
        // very session it sets.
        std::string token = session->token;
        Account_SetSession(userName.c_str(), newEmail.c_str(), token.c_str());
      }
      return char(1);
    }
    if (answer->outcome == SHORT_TRANSFER_FAILED)
    {
      DebugError(fn, "Problem reporting.");
      PopupOrLog(popups, fn, "A problem occurred at the server.");
      return char(0);
    }
    DebugError(fn, "Error changing email [%s].", reply.empty() ? "(no data)" : reply.c_str());
    // A token refusal is tested first. The other test compares only the first six characters, so
    // "X EMEX 1" matches while "X EM" or an empty reply falls through to the general text.
    const char* text = IsTokenRefusal(reply)                ? ACCOUNT_TEXT_SIGN_IN_AGAIN
                       : reply.compare(0, 6, "X EMEX") == 0 ? "That e-mail address is already associated with another account."
                                                            : "A problem occurred at the server.";
    PopupOrLog(popups, fn, text);
    return char(0);
  };
  return request;
}

// Blocking form of StartEmail. A null request has already been logged there, so 0 is returned
// without a second message, and the contacting note appears only once the input was accepted.
char Account_ChangeEmailAddress(AccountPopups* popups, const char* userName, const char* oldEmail, const char* newEmail)
{
  std::shared_ptr<AccountChangeRequest> request = AccountChangeRequest::StartEmail(popups, userName, oldEmail, newEmail);
  if (!request)
    return 0;
  FlashContacting(popups, "Contacting server...");
  request->Send();
  return request->Finish(popups);
}

char Account_ReportQuitter(const char* quitter, const char* program, const char* roomShort, signed char gameType,
                           const char* reporter)
{
  // The room may be empty but not null, and a missing reporter is allowed. A game type is 0 to
  // 127, as negative values are refused.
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

// Returns 1 once the transfer went through, even if nothing came back; judging the reply is left
// to the caller. The reply must not be null, and it is emptied first, so a return of 0 leaves it
// empty.
char Account_PostEncryptedText(int script, const char* tag, const char* text, unsigned replyMax, std::string* reply)
{
  reply->clear();
  // The range has to be tested before the cast below, since script arrives as a plain int.
  if (script < 0 || script >= WEB_SCRIPT_COUNT || !text)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  const WebScript which = static_cast<WebScript>(script);
  // The terminating zero is encoded along with the text: "abc" is passed as 4 bytes.
  std::string body = Encode(which, text, unsigned(strlen(text)) + 1);
  if (body.empty())
    return 0;
  CurlInterface transfer(tag);
  std::string url = WebServiceUrl(which);
  // The posted length also counts the terminating zero that c_str() puts after the body.
  if (!transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, replyMax, body.c_str(), unsigned(body.size()) + 1, 1,
                                        WebServiceTimeoutSeconds(), nullptr))
    return 0;
  // With a size of zero the data pointer is not used and the reply stays empty. Otherwise the
  // length is given explicitly, so a zero byte inside the data does not cut the reply short.
  const char* data = transfer.GetDownloadedDataSize() ? transfer.GetDownloadedData() : nullptr;
  if (data)
    reply->assign(data, transfer.GetDownloadedDataSize());
  return 1;
}

namespace
{
// What the details script answered an update (any thread): nothing of this run is touched.
struct DetailsAnswer
{
  ShortOutcome outcome = SHORT_TRANSFER_FAILED;
  std::string reply;
};

// Blocks for the web request and hands the result back by value, so it can run inside an ask
// closure.
DetailsAnswer SendDetails(const char* fn, const char* tag, const std::string& text)
{
  DetailsAnswer answer;
  answer.outcome = PostDetails(fn, tag, text, &answer.reply);
  return answer;
}

// The answer to an update of the details (main thread): 1 taken.
char ReadDetailsAnswer(const char* fn, const DetailsAnswer& answer)
{
  if (answer.outcome == SHORT_TRANSFER_FAILED)
    DebugError(fn, "Problem uploading details.");
  else if (answer.outcome == SHORT_OTHER)
  {
    DebugError(fn, "Error uploading details.");
    // Only a refused token is put before the player, who can mend it by signing in again; the
    // other failures are just logged.
    if (IsTokenRefusal(answer.reply))
      Account_ReportProblem(nullptr, 0, ACCOUNT_TEXT_SIGN_IN_AGAIN);
  }
  return answer.outcome == SHORT_YES ? 1 : 0;
}

// Sends and reads in one call, for updates that need no separate request object.
char UpdateDetails(const char* fn, const char* tag, const std::string& text)
{
  return ReadDetailsAnswer(fn, SendDetails(fn, tag, text));
}
}  // namespace

std::shared_ptr<AccountChangeRequest> AccountChangeRequest::StartCountry(const char* userName, const char* countryCode)
{
  if (!userName || !userName[0] || !countryCode || !countryCode[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  // The fields are joined by markers and closed by "_#_": user "Ann", country "GB" and token "T1"
  // give "_UN_:Ann_CC_:GB_TK_:T1_#_".
  const std::string text = std::string("_UN_:") + userName + "_CC_:" + countryCode + "_TK_:" +
                           Account_GetSessionToken(userName) + "_#_";
  auto answer = std::make_shared<DetailsAnswer>();
  std::shared_ptr<AccountChangeRequest> request(new AccountChangeRequest());
  // The text is captured by value, so the closure depends on neither of the caller's pointers.
  request->ask = [answer, text] { *answer = SendDetails("Account_UpdateCountryCodeOnServer", "AccUpDet", text); };
  // The popups argument is ignored, as ReadDetailsAnswer reports through Account_ReportProblem;
  // that is why the blocking form can pass nullptr to Finish.
  request->read = [answer](AccountPopups*) { return ReadDetailsAnswer("Account_UpdateCountryCodeOnServer", *answer); };
  return request;
}

char Account_UpdateCountryCodeOnServer(const char* userName, const char* countryCode)
{
  std::shared_ptr<AccountChangeRequest> request = AccountChangeRequest::StartCountry(userName, countryCode);
  if (!request)
    return 0;
  request->Send();
  return request->Finish(nullptr);
}

char Account_UpdateExtraIdOnServer(const char* nameOrEmail, const char* extraId)
{
  if (!nameOrEmail || !nameOrEmail[0] || !extraId || !extraId[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // An '@' decides whether the account is named by e-mail or by user name. "Ann" with id "77" and
  // token "T1" gives "_UN_:Ann_FB_:77_TK_:T1_#_".
  std::string text = std::string(strchr(nameOrEmail, '@') ? "_EM_:" : "_UN_:") + nameOrEmail + "_FB_:" + extraId +
                     "_TK_:" + Account_GetSessionToken(nameOrEmail) + "_#_";
  return UpdateDetails(ENG_FN, "AccUFGID", text);
}

// The four outputs are optional and are written only after the whole row has been parsed, so a
// failure leaves them as they were.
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
  // The deleter frees the result on every return path below.
  std::unique_ptr<_DataQueryResult, void (*)(_DataQueryResult*)> result(
      DataQueryURLWithJsonObject(url.c_str(), &question, key.c_str(), 0), DataFreeQueryResult);
  if (!result)
    return 0;
  // This counts as success but writes no output, so callers should set their variables beforehand.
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
  // Column 0 is skipped; columns 1 to 4 become level, played, won and lost in that order.
  for (int i = 0; i < 4; i++)
  {
    char end = 0;
    const char* cell = row[i + 1];
    // The extra %c catches trailing characters: "12" converts one item and passes, "12x" converts
    // two and fails, and an empty cell converts none. The first value is held to 65535 because it
    // is narrowed to an unsigned short below.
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

// The raw result is passed on, so the caller owns it and releases it with DataFreeQueryResult. It
// is nullptr for refused arguments.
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
