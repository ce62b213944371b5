// AccountWeb.cpp - the form requests to the account script: one function per request (see
// AccountWeb.h). The transports are in AccountTransport.cpp, the encrypted requests in
// AccountWebEncrypted.cpp, the rules in AccountRules.cpp, the tokens in AccountTokens.cpp and the
// avatars in AccountAvatars.cpp.
#include "AccountTransport.h"

#include "AccountPopups.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngJobQueue.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngText.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>

using namespace account_web;

namespace
{
// "em=" for a name holding '@', else "un=".
std::string NameField(const char* nameOrEmail)
{
  // The field comes without a leading '&', so callers write the separator before it. nameOrEmail
  // must not be null, since strchr reads it at once.
  return std::string(strchr(nameOrEmail, '@') ? "em=" : "un=") + FormValue(nameOrEmail);
}

// This field brings its own '&' and so must follow another one. The token goes in as it is,
// without FormValue, and is looked up when the form is built, so a session changed later does not
// alter a form already made.
std::string TokenField(const char* nameOrEmail)
{
  return "&tk=" + Account_GetSessionToken(nameOrEmail);
}

// A password request (a sign-in, a registration), which the service's bounded queue of password checks
// refuses with "X NODB" while it is full: asked again after a wait that doubles from half a second, a
// few times, so a player who came in a rush gets in without asking again, while games refused together
// do not all come back at the same moment (each wait is drawn up to a quarter longer). The waits add up
// to about 3.5 s, a small part of the 15 s a request may take.
FormAnswer SendPasswordForm(const char* fn, const char* tag, const std::string& form, AccountPopups* popups)
{
  // Four attempts leave three waits: 0.5 + 1 + 2 = 3.5 s, or 4.375 s when each draw is the
  // longest. Raising either constant lengthens the time the calling thread is held, on top of the
  // transfers themselves.
  constexpr int kAttempts = 4;
  constexpr double kFirstWaitSeconds = 0.5;
  // Each thread has its own generator, so sign-ins sent from different threads need no lock here.
  // The random seed is what makes two running games draw different waits.
  thread_local std::minstd_rand draws{std::random_device{}()};
  double wait = kFirstWaitSeconds;
  for (int attempt = 1;; attempt++)
  {
    FormAnswer answer = SendForm(fn, tag, form, true);
    // Only the exact reply "X NODB" is asked again; a failed transfer or another reply goes back
    // at once. The last attempt hands back its "X NODB" too, and Finish turns that into the busy
    // text.
    if (attempt == kAttempts || answer.outcome != FORM_REPLY || answer.reply != "X NODB")
      return answer;
    // The draw stretches this one wait and is not carried on: the third wait starts from 2.0 and
    // lies between 2.0 and 2.5 s, whatever was drawn before.
    const double seconds = wait * std::uniform_real_distribution<double>(1.0, 1.25)(draws);
    DebugInfoFn(fn, "The server is busy (attempt %d of %d): asking again in %.2f s.", attempt, kAttempts, seconds);
    // With null popups this sleeps the calling thread, so a request on the background thread holds
    // up the ones queued behind it while it waits.
    WaitShowing(popups, "The server is busy: trying again...", seconds);
    wait *= 2;
  }
}

// The answer of the availability questions ("ac=0"): 1 free, 0 taken, -1 error.
char AvailabilityRequest(const char* fn, const std::string& form)
{
  // Sent as a GET query, so the form must hold nothing secret; the callers put in a name, an
  // e-mail or an extra id, never a token.
  FormAnswer answer = SendForm(fn, "Accounts", form, false);
  if (answer.outcome == FORM_REPLY && answer.reply == "Y")
    return 1;
  if (answer.outcome == FORM_REPLY && answer.reply == "N")
    return 0;
  // The outcomes FORM_NOT_HTTPS and FORM_REFUSED have no branch here because SendForm has already
  // logged them. They end in -1 like the other failures.
  if (answer.outcome == FORM_REPLY)
    DebugError(fn, answer.reply == "X NODB" ? "The server is busy." : "Unknown data returned from the server.");
  else if (answer.outcome == FORM_NO_REPLY)
    DebugError(fn, "No data received from server.");
  else if (answer.outcome == FORM_TRANSFER_FAILED)
    DebugError(fn, "Problem connecting to server.");
  return -1;
}
}  // namespace

namespace
{
// The game's own test of a name: null when acceptable, else why not (a static text).
const char* LocalNameProblem(const char* name)
{
  // Null and empty are refused before the game's own check is called, so callers may use the name
  // as a non-empty string once this returns null.
  if (!name || !name[0])
    return "The name was not valid.";
  // Without a check set by the game, a non-empty name passes here and the service's rules alone
  // decide.
  if (AccountLocalNameCheck check = LocalNameCheck())
    return check(name);
  return nullptr;
}

// The service's test of a name ("ac=10"; any thread): empty when acceptable, else why not.
std::string OnlineNameProblem(const char* fn, const char* name)
{
  // A test that could not be made counts as a problem: each failure below returns a non-empty
  // text, so a caller that looks for an empty result never goes on with an untested name.
  FormAnswer answer = SendForm(fn, "Accounts", "ac=10&un=" + FormValue(name), false);
  switch (answer.outcome)
  {
  case FORM_REPLY:
    if (answer.reply == "Y")
      return "";
    // The size test keeps a bare "N " from returning an empty string, which would mean
    // "acceptable". "N Too long" gives "Too long", while "N " alone falls through to the invalid
    // response below.
    if (answer.reply.size() > 2 && answer.reply.compare(0, 2, "N ") == 0)
      return answer.reply.substr(2);
    if (answer.reply == "X NODB")
    {
      DebugError(fn, "The server is busy.");
      return ACCOUNT_TEXT_SERVER_BUSY;
    }
    DebugError(fn, "Unknown data returned from the server.");
    return "An invalid response was received from the server.";
  case FORM_NO_REPLY:
    DebugError(fn, "No data received from server.");
    return "No data received from server.";
  case FORM_NOT_HTTPS:
    // The text names the address to enter and the log entry was made while sending, so it is
    // passed on unchanged.
    return answer.problem;
  default:
    DebugError(fn, "Problem connecting to server.");
    return "Could not connect to server.\n\nPlease try again later, or check the game's forums or support page.";
  }
}
}  // namespace

// Returns null when the name is acceptable, else a newly allocated text that the caller has to
// free. The local check goes first and saves the request when it already refuses the name.
// Otherwise the call blocks until the service answers or the transfer fails.
char* Account_CheckUserNameIsAcceptableOnline(const char* name)
{
  const char* local = LocalNameProblem(name);
  const std::string problem = local ? local : OnlineNameProblem(ENG_FN, name);
  return problem.empty() ? nullptr : EngMallocStringFromString(problem.c_str(), 0, ENG_FN);
}

// The result has three values: 1 free, 0 taken, -1 not known. As -1 is also true in a plain test,
// compare with 1 before treating the name as free.
char Account_IsUserNameAvaliable(const char* name)
{
  if (!name || !name[0])
  {
    DebugError(ENG_FN, "The name was not valid.");
    return -1;
  }
  return AvailabilityRequest(ENG_FN, "ac=0&un=" + FormValue(name));
}

// When both are given the e-mail is asked about and the extra id is ignored. An invalid e-mail
// ends in -1 and does not fall back to the extra id. The result reads as in
// Account_IsUserNameAvaliable.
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

// Only prepares the form; nothing is sent until Send runs. The e-mail is encoded into the form
// here, so the caller's string need not outlive this call.
std::shared_ptr<AccountAvailabilityCheck> AccountAvailabilityCheck::StartEmail(const char* email)
{
  if (!email || !email[0] || !Account_IsEmailValid(email))
  {
    DebugError(ENG_FN, "Invalid email.");
    return nullptr;
  }
  std::shared_ptr<AccountAvailabilityCheck> check(new AccountAvailabilityCheck());
  check->form = "ac=0&em=" + FormValue(email);
  return check;
}

std::shared_ptr<AccountAvailabilityCheck> AccountAvailabilityCheck::StartName(const char* name)
{
  if (!name || !name[0])
  {
    DebugError(ENG_FN, "The name was not valid.");
    return nullptr;
  }
  std::shared_ptr<AccountAvailabilityCheck> check(new AccountAvailabilityCheck());
  check->form = "ac=0&un=" + FormValue(name);
  return check;
}

// Unlike StartEmail and StartName this never returns null: a name refused locally gives a check
// that is already done, with answer 0 and the reason in problem. The caller can then treat both
// cases alike.
std::shared_ptr<AccountAvailabilityCheck> AccountAvailabilityCheck::StartNewName(const char* name)
{
  std::shared_ptr<AccountAvailabilityCheck> check(new AccountAvailabilityCheck());
  if (const char* local = LocalNameProblem(name))
  {
    check->problem = local;
    check->answer = 0;
    // Stored last and with release order, so a thread that sees done through an acquiring read
    // also sees problem and answer. Writing either of them after this line would break that.
    check->done.store(true, std::memory_order_release);
    return check;
  }
  // A non-empty testName is what makes Send ask for the service's name test before availability.
  // The name cannot be null here, as LocalNameProblem refuses that.
  check->testName = name;
  check->form = "ac=0&un=" + FormValue(name);
  return check;
}

// The job holds its own shared_ptr, so the check stays alive until Send returns even when the
// caller has dropped it in the meantime.
void AccountAvailabilityCheck::SendInBackground(std::shared_ptr<AccountAvailabilityCheck> check)
{
  if (check)
    Background().Run([check] { check->Send(); });
}

void AccountAvailabilityCheck::Send()
{
  // Covers a check that StartNewName finished without asking anything, and a second Send after the
  // first one ended.
  if (Done())
    return;
  // Two requests in a fixed order: the name's rules first, then whether it is free. A name that
  // fails the first is never asked about in the second and gets answer 0, with the reason in
  // problem. With no problem, answer can still be -1 when the second request failed.
  if (!testName.empty())
    problem = OnlineNameProblem(ENG_FN, testName.c_str());
  answer = problem.empty() ? AvailabilityRequest(ENG_FN, form) : 0;
  done.store(true, std::memory_order_release);
}

// Reads "Y ", one status digit, a space, the token and, optionally, a space and a JSON object. The
// fields are written as they are read, so after false out may be partly filled and must be thrown
// away.
bool Account_ReadSignInAnswer(const std::string& reply, AccountSignInAnswer* out)
{
  // "Y ", the digit and the second space take the places 0 to 3, so the token starts at 4 and ends
  // just before tokenEnd.
  const size_t tokenEnd = 4 + ACCOUNT_TOKEN_LENGTH;
  // The length is tested first, which keeps the looks at reply[2] and reply[3] and the cut of the
  // token inside the string.
  if (reply.size() < tokenEnd || reply.compare(0, 2, "Y ") != 0 || reply[2] < '0' || reply[2] > '9' || reply[3] != ' ')
    return false;
  out->status = reply[2] - '0';
  out->token = reply.substr(4, ACCOUNT_TOKEN_LENGTH);
  if (!IsTokenValid(out->token.c_str()))
    return false;
  // An answer without the JSON part is complete: name, e-mail, country and extension keep the
  // values out came with, and the caller has to cope with them being empty.
  if (reply.size() == tokenEnd)
    return true;
  json::Object data;
  if (reply[tokenEnd] != ' ' || !EngJsonReadObjectFromString(&data, reply.c_str() + tokenEnd + 1))
    return false;
  // Each key is paired with its buffer and that buffer's size, so a new text field needs one more
  // row here.
  const std::pair<const char*, std::pair<char*, unsigned>> fields[] = {
      {"un", {out->userName, sizeof out->userName}}, {"em", {out->email, sizeof out->email}},
      {"cc", {out->country, sizeof out->country}},   {"ave", {out->avatarExt, sizeof out->avatarExt}}};
  // A missing key is accepted and leaves its field as it was. A key that is there but cannot be
  // read into its buffer fails the whole answer, so no session starts from half-read data.
  for (const auto& [key, place] : fields)
    if (EngJsonDoesElementExistInObject(data, key, 0) &&
        !EngJsonGetStringFromObjectElement(data, key, place.first, place.second, 0))
      return false;
  // A missing or unusable ticket gives an empty string and does not fail the sign-in.
  out->lobbyTicket = ReadLobbyTicket(data, &out->lobbyTicketSeconds);
  return true;
}

namespace
{
// An empty name or e-mail is handed over as null, while the token and ticket go as text, empty
// when there is none. It is called from Finish and not from Send, so the sessions are changed on
// the thread that finishes the request.
void StartSession(const std::string& userName, const std::string& email, const AccountSignInAnswer& in)
{
  Account_SetSession(userName.empty() ? nullptr : userName.c_str(), email.empty() ? nullptr : email.c_str(),
                     in.token.c_str(), in.lobbyTicket.c_str(), in.lobbyTicketSeconds);
}
}  // namespace

// ---- Sign-ins and registrations with a password ---------------------------------------------------
struct AccountPasswordRequest::Answer
{
  // Send fills this for registrations and Finish looks at it before form, because form holds no
  // real answer when the name was refused.
  std::string nameProblem;  // a registration's name refused by the service (then nothing more was sent)
  // Starts as a failed transfer, so a request whose form was never sent cannot be taken for an
  // answered one.
  FormAnswer form{FORM_TRANSFER_FAILED, "", ""};
  AccountSignInAnswer signedIn;  // a provider sign-in's, read by Finish
};

// Non-null only after Finish accepted a provider sign-in: password sign-ins are read into a local
// of Finish, and a refused provider answer is reset to an empty name. The pointer goes into the
// request and must not be used after it is gone.
const AccountSignInAnswer* AccountPasswordRequest::SignedIn() const
{
  return finished && answer->signedIn.userName[0] ? &answer->signedIn : nullptr;
}

std::shared_ptr<AccountPasswordRequest> AccountPasswordRequest::StartProviderSignIn(AccountPopups* popups,
                                                                                    const char* extraId,
                                                                                    const char* providerToken,
                                                                                    char showPopups)
{
  // Clears showPopups when no popup can be shown, so the problems found below are logged instead.
  showPopups = CheckPopups(ENG_FN, popups, showPopups);
  if (!extraId || !extraId[0] || !providerToken || !providerToken[0])
  {
    // An extra id alone proves nothing: anyone may know it.
    DebugError(ENG_FN, "No proof from the provider: not signed in.");
    Account_ReportProblem(popups, showPopups, "The sign-in service gave no proof of who you are.");
    return nullptr;
  }
  std::shared_ptr<AccountPasswordRequest> request(new AccountPasswordRequest());
  request->provider = true;
  request->extraId = extraId;
  // The provider's token is part of this text, which is why Send POSTs it rather than putting it
  // in the address.
  request->form = "ac=12&fb=" + FormValue(extraId) + "&pt=" + FormValue(providerToken);
  return request;
}

// The constructor and destructor stand below the definition of Answer because making and deleting
// one needs the complete type.
AccountPasswordRequest::AccountPasswordRequest() : answer(std::make_unique<Answer>()) {}
AccountPasswordRequest::~AccountPasswordRequest() = default;

// Checks what can be checked without the service and builds the form; null means the problem was
// already reported. name may be an e-mail, and is kept as typed because Finish needs it to name
// the session.
std::shared_ptr<AccountPasswordRequest> AccountPasswordRequest::StartSignIn(AccountPopups* popups, const char* name,
                                                                            const char* password, char showPopups)
{
  showPopups = CheckPopups(ENG_FN, popups, showPopups);
  if (!name || !name[0] || !password || !password[0])
  {
    Account_ReportProblem(popups, showPopups, "The name, email or password entered was not valid.");
    return nullptr;
  }
  if (!Account_IsPasswordValid(password))
  {
    Account_ReportProblem(popups, showPopups, "Invalid password entered.");
    return nullptr;
  }
  // The hash is made on the calling thread, so neither the password itself nor a pointer to it is
  // kept in the request. The returned string is ours to free once it stands in the form.
  char* proof = Account_GetPasswordHashFromPassword(password);
  if (!proof)
  {
    Account_ReportProblem(popups, showPopups, "There was an error processing your password.");
    return nullptr;
  }
  std::shared_ptr<AccountPasswordRequest> request(new AccountPasswordRequest());
  request->name = name;
  request->form = "ac=2&" + NameField(name) + "&ph=" + proof;
  EngFree(proof, 0, ENG_FN);
  return request;
}

// Returns null for anything that can be refused without the service, and otherwise a request that
// holds copies of its texts. The order of the checks decides what the player is told: a wrong type
// or missing arguments are only logged, later refusals are also reported.
std::shared_ptr<AccountPasswordRequest> AccountPasswordRequest::StartRegistration(
    _AccountType type, const char* userName, const char* password, const char* extraId, const char* pictureSource,
    const char* email, const char* countryCode, AccountPopups* popups, char showPopups)
{
  auto given = [](const char* s) { return s && s[0]; };
  // The range test relies on ACCOUNT_TYPE_OWN being the lowest and ACCOUNT_TYPE_APPLE the highest
  // value. A type added beyond either end is refused until the bounds here are moved.
  if (type < ACCOUNT_TYPE_OWN || type > ACCOUNT_TYPE_APPLE)
  {
    DebugError(ENG_FN, "Unsupported account type: %d", int(type));
    return nullptr;
  }
  // An own account needs an e-mail and must not have an extra id. A provider's account needs the
  // extra id, and its e-mail is optional.
  bool own = type == ACCOUNT_TYPE_OWN;
  // For a provider's account, password is what the provider issued: the service registers an extra id
  // only with the provider's word that it is the one signing in.
  if (!given(userName) || !given(password) || (own ? (!given(email) || given(extraId)) : !given(extraId)))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  showPopups = CheckPopups(ENG_FN, popups, showPopups);
  if (!given(countryCode))
  {
    DebugError(ENG_FN, "No country code.");
    Account_ReportProblem(popups, showPopups, "An internal error occurred.");
    return nullptr;
  }
  // The password rules are for passwords a player chose. A provider's token in the same argument
  // need not meet them and is not tested.
  if (own && !Account_IsPasswordValid(password))
  {
    Account_ReportProblem(popups, showPopups, "Invalid password entered.");
    return nullptr;
  }
  std::string form;
  if (own)
  {
    char* hash = Account_GetPasswordHashFromPassword(password);
    if (!hash)
    {
      DebugError(ENG_FN, "Error processing password.");
      Account_ReportProblem(popups, showPopups, "There was an error processing your password.");
      return nullptr;
    }
    form = "ac=1&un=" + FormValue(userName) + "&ph=" + hash + "&em=" + FormValue(email) + "&cc=" + countryCode;
    EngFree(hash, 0, ENG_FN);
  }
  else
    form = "ac=1&un=" + FormValue(userName) + "&fb=" + FormValue(extraId) + "&pt=" + FormValue(password) +
           (given(email) ? "&em=" + FormValue(email) : std::string()) + "&cc=" + countryCode;
  // Only the game's own check is made here, as it needs no connection; Send asks for the service's
  // test before it sends the registration.
  if (const char* local = LocalNameProblem(userName))
  {
    DebugError(ENG_FN, "Invalid username [%s].", userName);
    Account_ReportProblem(popups, showPopups, local);
    return nullptr;
  }
  std::shared_ptr<AccountPasswordRequest> request(new AccountPasswordRequest());
  request->registration = true;
  request->type = type;
  request->name = userName;
  // Name and e-mail are kept unencoded beside the form, because Finish starts the new session with
  // them.
  request->email = email ? email : "";
  request->extraId = extraId ? extraId : "";
  request->pictureSource = pictureSource ? pictureSource : "";
  request->form = std::move(form);
  return request;
}

// The captured shared_ptr keeps the request alive until Send is through, whatever the caller does
// with its own.
void AccountPasswordRequest::SendInBackground(std::shared_ptr<AccountPasswordRequest> request)
{
  if (request)
    Background().Run([request] { request->Send(); });
}

// Does the network part alone: it reports no problem and changes no session, which is left to
// Finish. Call it once per request, as each call sends again. busyNote may show popups, so pass it
// only from a thread that may do so.
void AccountPasswordRequest::Send(AccountPopups* busyNote)
{
  // Filled when the name is refused and also when the test itself failed. Either way the
  // registration is not sent.
  if (registration)
    answer->nameProblem = OnlineNameProblem(ENG_FN, name.c_str());
  // A provider sign-in is sent once; the repeated asking of SendPasswordForm is used for the two
  // requests with a password form.
  if (provider)
    answer->form = SendForm("Account_SignInWithProvider", "AccPSI", form, true);
  else if (answer->nameProblem.empty())
    answer->form = SendPasswordForm(ENG_FN, registration ? "AccRNU" : "AccCUP", form, busyNote);
  // Comes after the last write to answer, since Finish may read it from another thread as soon as
  // done is seen.
  done.store(true, std::memory_order_release);
}

// Returns 1 on success and 0 on refusal; a provider sign-in also returns -1 for errors, so that 0
// can mean an unknown account. It starts the session and shows the popups, so it belongs on the
// thread that owns both. *statusOut is written only when a sign-in succeeds.
char AccountPasswordRequest::Finish(AccountPopups* popups, char showPopups, int* statusOut, char* emailInUseOut)
{
  if (emailInUseOut)
    *emailInUseOut = 0;
  // The order matters: exchange runs only once the request is done, so calling too early returns 0
  // and does not use the request up. A second call after that also returns 0 and cannot start the
  // session again.
  if (!Done() || std::exchange(finished, true))
    return 0;
  const FormAnswer& sent = answer->form;
  const std::string& reply = sent.reply;
  if (provider)
  {
    // Whether a popup can be shown may have changed since the request was started, so it is asked
    // again here.
    showPopups = showPopups && popups && popups->CanShow();
    AccountSignInAnswer& in = answer->signedIn;
    if (sent.outcome == FORM_REPLY && reply.compare(0, 2, "Y ") == 0)
    {
      // Stricter than for a password sign-in: the name must be there and valid and the extension
      // allowed, since the caller gets them through SignedIn. On failure the answer is emptied,
      // because a name left in it would make SignedIn report success.
      if (!Account_ReadSignInAnswer(reply, &in) || !in.userName[0] || !Account_IsUserNameValid(in.userName) ||
          !Account_IsAvatarExtensionAllowed(in.avatarExt))
      {
        in = AccountSignInAnswer();
        Account_ReportProblem(popups, showPopups, "Incorrect data returned from the server.");
        return -1;
      }
      StartSession(in.userName, in.email, in);
      if (statusOut)
        *statusOut = in.status;
      return 1;
    }
    // No account has this extra id. That is a result and not an error: no message is shown and the
    // caller can tell it from -1.
    if (sent.outcome == FORM_REPLY && reply == "X UNUN")
      return 0;
    static const ReplyText kErrors[] = {
        {"X NODB", ACCOUNT_TEXT_SERVER_BUSY},
        {"X PTBD", "The sign-in service did not confirm who you are."},
    };
    // Without a reply, SendForm's own text is used; this is how the player gets to see the address
    // to enter when the server has no https.
    const char* text = sent.outcome != FORM_REPLY    ? sent.problem.c_str()
                       : FindReply(kErrors, reply) ? FindReply(kErrors, reply)
                                                   : "Problem reading data from the server.";
    Account_ReportProblem(popups, showPopups, text);
    return -1;
  }
  if (!registration)
  {
    static const ReplyText kErrors[] = {
        {"X NODB", ACCOUNT_TEXT_SERVER_BUSY},
        {"X UNUN", "The name or email entered is not associated with an account."},
        {"X PWBD", "The password entered was not correct."},
        {"X LIMT", ACCOUNT_TEXT_SIGN_IN_LIMIT},
    };
    if (sent.outcome == FORM_REPLY && reply.compare(0, 2, "Y ") == 0)
    {
      // "Y d" and one more character: an account made through a provider, without a password.
      if (reply.size() == 4)
      {
        Account_ReportProblem(popups, showPopups, "This account needs to connected using Google+ or Facebook.");
        return 0;
      }
      // Kept local on purpose of SignedIn's contract: answer->signedIn stays empty for password
      // sign-ins.
      AccountSignInAnswer in;
      if (!Account_ReadSignInAnswer(reply, &in))
      {
        Account_ReportProblem(popups, showPopups, "Incorrect data returned from the server.");
        return 0;
      }
      // The session belongs to the account's name; without one in the reply, to the name signed in with.
      const bool byEmail = name.find('@') != std::string::npos;
      // Signed in as "Ann" with no JSON in the reply, the session gets the name "Ann" and no
      // e-mail. Signed in with an e-mail, it gets that e-mail and no name. What the service sent
      // wins over what was typed.
      StartSession(in.userName[0] ? in.userName : (byEmail ? "" : name), in.email[0] ? in.email : (byEmail ? name : ""),
                   in);
      if (statusOut)
        *statusOut = in.status;
      return 1;
    }
    const char* text = sent.outcome != FORM_REPLY    ? sent.problem.c_str()
                       : FindReply(kErrors, reply) ? FindReply(kErrors, reply)
                                                   : "Problem reading data from the server.";
    Account_ReportProblem(popups, showPopups, text);
    return 0;
  }

  // Must come before any look at sent: the form was not sent in this case, and its starting value
  // would be told as a connection problem.
  if (!answer->nameProblem.empty())
  {
    DebugError(ENG_FN, "Invalid username [%s].", name.c_str());
    Account_ReportProblem(popups, showPopups, answer->nameProblem.c_str());
    return 0;
  }
  // "Y", or "Y " and the new account's session token.
  if (sent.outcome == FORM_REPLY && (reply == "Y" || reply.compare(0, 2, "Y ") == 0))
  {
    // "Y" and "Y " carry no token. The registration still counts as done, but no session is
    // started.
    if (reply.size() > 2)
    {
      AccountSignInAnswer registered;  // a registration's session carries no ticket
      registered.token = reply.substr(2);
      StartSession(name, email, registered);
    }
    // Done after the session has started. For Facebook the first two characters of the extra id
    // are dropped, so "ab123" is passed on as "123", and an id of two characters or fewer gives
    // null. For Google the id is always null and only the picture source is passed.
    if (type == ACCOUNT_TYPE_FACEBOOK || type == ACCOUNT_TYPE_GOOGLE)
      Account_UpdateAvatarIfNeeded(type, name.c_str(),
                                   type == ACCOUNT_TYPE_FACEBOOK && extraId.size() > 2 ? extraId.c_str() + 2 : nullptr,
                                   pictureSource.empty() ? nullptr : pictureSource.c_str(), popups, showPopups);
    return 1;
  }
  static const ReplyText kErrors[] = {
      {"X email", "That e-mail address is already associated with an account."},
      {"X bad_email", "That e-mail address is not acceptable."},
      {"X uname", "That username is already associated with an account."},
      {"X bad_uname", "That user name is not acceptable."},
      {"X NODB", ACCOUNT_TEXT_SERVER_BUSY},
      {"X PTBD", "The sign-in service did not confirm who you are."},
      {"X PWBD", "The name or password entered was not correct."},
      {"X UNUN", "The name or password entered was not correct."},
      {"X LIMT", ACCOUNT_TEXT_REGISTER_LIMIT},
  };
  // Lets the caller tell an e-mail already in use from the other refusals without comparing texts;
  // the message below is reported all the same.
  if (sent.outcome == FORM_REPLY && reply == "X email" && emailInUseOut)
    *emailInUseOut = 1;
  const char* text = sent.outcome != FORM_REPLY    ? sent.problem.c_str()
                     : FindReply(kErrors, reply) ? FindReply(kErrors, reply)
                                                 : "Problem reading data from the server.";
  Account_ReportProblem(popups, showPopups, text);
  return 0;
}

// The blocking form of a sign-in: Start, Send and Finish in a row on the calling thread, which is
// held for the transfers and the waits between busy answers.
char Account_CheckUserAndPassword(AccountPopups* popups, const char* name, const char* password, int* statusOut,
                                  char showPopups)
{
  std::shared_ptr<AccountPasswordRequest> request =
      AccountPasswordRequest::StartSignIn(popups, name, password, showPopups);
  if (!request)
    return 0;
  // Tested quietly this time, since StartSignIn has already logged that popups cannot be shown.
  showPopups = showPopups && popups && popups->CanShow();
  FlashContacting(showPopups ? popups : nullptr, "Contacting server...");
  request->Send(showPopups ? popups : nullptr);
  return request->Finish(popups, showPopups, statusOut, nullptr);
}

// Returns 1 signed in, 0 no such account, -1 error. The outputs may be null and are written only
// on success. They are copied without a length, so each buffer must be as large as the matching
// field of AccountSignInAnswer.
char Account_SignInWithProvider(AccountPopups* popups, const char* extraId, const char* providerToken, int* statusOut,
                                char* userNameOut, char* emailOut, char* countryOut, char* avatarExtOut, char showPopups)
{
  std::shared_ptr<AccountPasswordRequest> request =
      AccountPasswordRequest::StartProviderSignIn(popups, extraId, providerToken, showPopups);
  if (!request)
    return -1;
  request->Send();
  const char signedIn = request->Finish(popups, showPopups, statusOut, nullptr);
  if (const AccountSignInAnswer* in = request->SignedIn())
    for (auto [out, value] : {std::pair{userNameOut, in->userName}, {emailOut, in->email}, {countryOut, in->country},
                              {avatarExtOut, in->avatarExt}})
      if (out)
        strcpy(out, value);
  return signedIn;
}

char Account_RegisterNewUser(_AccountType type, const char* userName, const char* password, const char* extraId,
                             const char* pictureSource, const char* email, const char* countryCode,
                             char* emailInUseOut, AccountPopups* popups, char showPopups)
{
  // Cleared here as well as in Finish, because a registration refused by StartRegistration never
  // gets that far.
  if (emailInUseOut)
    *emailInUseOut = 0;
  std::shared_ptr<AccountPasswordRequest> request = AccountPasswordRequest::StartRegistration(
      type, userName, password, extraId, pictureSource, email, countryCode, popups, showPopups);
  if (!request)
    return 0;
  showPopups = showPopups && popups && popups->CanShow();
  FlashContacting(showPopups ? popups : nullptr, "Contacting server...");
  request->Send(showPopups ? popups : nullptr);
  return request->Finish(popups, showPopups, nullptr, emailInUseOut);
}

// The status is one digit: "Y 2" gives 2, and anything after the digit is ignored. *statusOut is 0
// after a failure too, so it means something only when the call returned 1.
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

// The buffers must hold 20, ACCOUNT_EMAIL_MAX, 3 and 5 bytes in this order. They are filled one
// after another, so their contents count only when the result is true.
bool Account_ReadAccountDetails(const std::string& reply, char* userName, char* email, char* country, char* avatarExt)
{
  json::Object data;
  // The "Y " test has to come first: it makes sure that the text has two characters to skip before
  // the JSON is read.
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

namespace
{
// The form of "ac=5" (main thread: it carries the session's token); empty without exactly one of name
// and extra id.
std::string DetailsForm(const char* fn, const char* name, const char* extraId)
{
  // Equal flags mean that both or neither were given, and both cases are refused.
  bool haveName = name && name[0], haveId = extraId && extraId[0];
  if (haveName == haveId)
  {
    DebugErrorCode(fn, BAPA);
    return "";
  }
  // The account's details (its e-mail among them) are given to its own session only: the form carries
  // the token and is POSTed. By extra id there is no session to send: provider sign-ins get the details
  // in the sign-in's answer (Account_SignInWithProvider).
  return haveName ? "ac=5&" + NameField(name) + TokenField(name) : "ac=5&fb=" + FormValue(extraId);
}

// Asks for the details (any thread): true with the outputs (of 20, 100, 3 and 5 bytes) filled.
bool AskAccountDetails(const char* fn, const std::string& form, char reportUnknown, char* un, char* em, char* cc,
                       char* ave)
{
  // Always POSTed, because the form may carry the session token.
  FormAnswer answer = SendForm(fn, "AccGUI", form, true);
  const std::string& reply = answer.reply;
  if (answer.outcome == FORM_REPLY && reply.size() >= 3 && reply.compare(0, 2, "Y ") == 0)
    return Account_ReadAccountDetails(reply, un, em, cc, ave);
  if (answer.outcome == FORM_REPLY)
  {
    if (reply == "X NODB")
      DebugError(fn, "%s", reply.c_str());
    else if (reply == "X UNUN")
    {
      // A caller that expects the account may be missing passes 0 and keeps the log free of it;
      // the result is false either way.
      if (reportUnknown)
        DebugError(fn, "%s", reply.c_str());
    }
    else
      DebugError(fn, "Read %lu bytes: [ %s ]", (unsigned long)reply.size(), reply.c_str());
  }
  else if (answer.outcome == FORM_NO_REPLY)
    DebugError(fn, "No data received from server.");
  else if (answer.outcome == FORM_TRANSFER_FAILED)
    DebugError(fn, "Problem connecting to server.");
  return false;
}

// Null outputs are skipped. The others get a plain strcpy and need the sizes that
// Account_ReadAccountDetails asks for.
void CopyDetails(const char* un, const char* em, const char* cc, const char* ave, char* userNameOut, char* emailOut,
                 char* countryOut, char* avatarExtOut)
{
  for (auto [out, value] : {std::pair{userNameOut, un}, {emailOut, em}, {countryOut, cc}, {avatarExtOut, ave}})
    if (out)
      strcpy(out, value);
}
}  // namespace

char Account_GetUserInfoFromServer(const char* name, const char* extraId, char* userNameOut, char* emailOut,
                                   char* countryOut, char* avatarExtOut, char reportUnknown)
{
  const std::string form = DetailsForm(ENG_FN, name, extraId);
  // Read into locals first, so the caller's buffers stay untouched unless the whole answer was
  // good.
  char un[20], em[ACCOUNT_EMAIL_MAX], cc[3], ave[5];
  if (form.empty() || !AskAccountDetails(ENG_FN, form, reportUnknown, un, em, cc, ave))
    return 0;
  CopyDetails(un, em, cc, ave, userNameOut, emailOut, countryOut, avatarExtOut);
  return 1;
}

// Builds the form at once, since the token must be looked up on the main thread and not when the
// job runs. An empty or null avatarPathBase means that the avatar is not downloaded.
std::shared_ptr<AccountDetailsRequest> AccountDetailsRequest::Start(const char* name, const char* extraId,
                                                                    const char* avatarPathBase)
{
  std::string form = DetailsForm(ENG_FN, name, extraId);
  if (form.empty())
    return nullptr;
  std::shared_ptr<AccountDetailsRequest> request(new AccountDetailsRequest());
  request->form = std::move(form);
  request->avatarPathBase = avatarPathBase ? avatarPathBase : "";
  return request;
}

void AccountDetailsRequest::SendInBackground(std::shared_ptr<AccountDetailsRequest> request)
{
  if (request)
    Background().Run([request] { request->Send(); });
}

// The downloaded avatar belongs to the request and is deleted with it. Whoever wants to keep the
// file must copy or move it while still holding the request.
AccountDetailsRequest::~AccountDetailsRequest()
{
  if (!avatarPath.empty())
    EngFileDeleteIfExists(avatarPath.c_str(), 0);
}

// The first of two steps, with DownloadAvatar as the second. On success only detailsRead is set,
// so the details can be used while the avatar is still to come. On failure done is set at once, as
// nothing more will follow.
void AccountDetailsRequest::AskDetails()
{
  detailsOk = AskAccountDetails(ENG_FN, form, 1, userName, email, country, avatarExt);
  if (detailsOk)
    detailsRead.store(true, std::memory_order_release);
  else
    done.store(true, std::memory_order_release);
}

void AccountDetailsRequest::DownloadAvatar()
{
  // Nothing to do when the details failed, since AskDetails has then already set done, or when the
  // avatar step has run before.
  if (!detailsOk || Done())
    return;
  if (avatarExt[0] && !avatarPathBase.empty())
  {
    // The name and extension passed their rules (Account_ReadAccountDetails).
    const std::string remote = std::string(userName) + "." + avatarExt;
    // The extension holds no dot of its own: user "Ann" with "png" is fetched as "Ann.png" and
    // written to the path base plus ".png".
    const std::string local = avatarPathBase + "." + avatarExt;
    avatarPath = local;
    // A failed download does not fail the request: what was written is removed, the path is
    // emptied, and Finish still returns 1 with the details.
    if (!Account_DownloadAvatarToFile(remote.c_str(), local.c_str()))
    {
      DebugError(ENG_FN, "Problem downloading avatar.");
      EngFileDeleteIfExists(local.c_str(), 0);
      avatarPath.clear();
    }
  }
  done.store(true, std::memory_order_release);
}

// Gives the result once; calls before done or after the first finished one return 0. The avatar
// path is cleared in each case, so an empty path also means that there is no picture.
char AccountDetailsRequest::Finish(char* userNameOut, char* emailOut, char* countryOut, char* avatarExtOut,
                                   std::string* avatarPathOut)
{
  if (avatarPathOut)
    avatarPathOut->clear();
  // detailsOk is read last, after Done has shown that the sending thread is through with it.
  if (!Done() || std::exchange(finished, true) || !detailsOk)
    return 0;
  CopyDetails(userName, email, country, avatarExt, userNameOut, emailOut, countryOut, avatarExtOut);
  // The path is only lent: the file disappears with the request.
  if (avatarPathOut)
    *avatarPathOut = avatarPath;
  return 1;
}

char Account_ReSendActivationEmail(AccountPopups* popups, char showPopups, const char* userName)
{
  showPopups = CheckPopups(ENG_FN, popups, showPopups);
  if (!userName || !userName[0])
  {
    DebugError(ENG_FN, "No user name");
    Account_ReportProblem(popups, showPopups, "Internal Error (NUN).");
    return 0;
  }
  FormAnswer answer = SendForm(ENG_FN, "AccRSAE", "ac=3&un=" + FormValue(userName), false);
  const std::string& reply = answer.reply;
  if (answer.outcome == FORM_REPLY && reply == "Y")
    return 1;
  // This text stays for the outcomes without a branch below: a failed transfer, a form that was
  // refused and a server without https.
  const char* text = "Could not connect to the server.";
  if (answer.outcome == FORM_NO_REPLY)
    text = "No data was received from the server.";
  else if (answer.outcome == FORM_REPLY && reply == "X NODB")
    text = ACCOUNT_TEXT_SERVER_BUSY;
  else if (answer.outcome == FORM_REPLY && reply == "X UNUN")
  {
    DebugError(ENG_FN, "%s", reply.c_str());
    text = "Internal Error (NU).";
  }
  else if (answer.outcome == FORM_REPLY)
  {
    // The raw reply goes to the log, while the player sees only a short code.
    DebugError(ENG_FN, "Read %lu bytes: [ %s ]", (unsigned long)reply.size(), reply.c_str());
    text = "Internal Error (BD).";
  }
  Account_ReportProblem(popups, showPopups, text);
  return 0;
}

// Returns 1 when added, 0 when refused or when an argument is missing, and -1 when no answer came.
// As -1 is not zero, compare with 1 for success.
char Account_AddProductOnServer(const char* program, const char* email)
{
  std::shared_ptr<AccountChangeRequest> request = AccountChangeRequest::StartAddProduct(program, email);
  if (!request)
    return 0;
  request->Send();
  return request->Finish(nullptr);
}

// ---- Changes of a signed-in account -----------------------------------------------------------------
void AccountChangeRequest::SendInBackground(std::shared_ptr<AccountChangeRequest> request)
{
  if (request)
    Background().Run([request] { request->Send(); });
}

// ask does the network part on whichever thread runs this and leaves its answer for read. The done
// flag is set last so that Finish does not read while ask still writes.
void AccountChangeRequest::Send()
{
  ask();
  done.store(true, std::memory_order_release);
}

// read changes sessions and shows popups, which is why it runs here on the finishing thread and
// not in Send. The exchange makes sure that it runs once.
char AccountChangeRequest::Finish(AccountPopups* popups)
{
  if (!Done() || std::exchange(finished, true))
    return 0;
  return read(popups);
}

// With checkName the new name passes the game's check here and the service's test in ask. Null is
// returned only for missing arguments; a refused name gives a finished request with nameProblem
// set.
std::shared_ptr<AccountChangeRequest> AccountChangeRequest::StartRename(AccountPopups* popups, const char* oldName,
                                                                        const char* newName, bool checkName)
{
  if (!oldName || !oldName[0] || !newName || !newName[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  std::shared_ptr<AccountChangeRequest> request(new AccountChangeRequest());
  if (checkName)
    if (const char* local = LocalNameProblem(newName))
    {
      // Refused before anything is asked: Finish tells nothing, NameProblem says why.
      request->nameProblem = local;
      // Send and Finish call ask and read without testing them, so both must be set even though
      // there is nothing to do.
      request->ask = [] {};
      request->read = [](AccountPopups*) { return char(0); };
      request->done.store(true, std::memory_order_release);
      return request;
    }
  // Shared by the two closures: ask writes it while sending and read looks at it after done. It
  // keeps its starting value when the name was refused.
  auto answer = std::make_shared<FormAnswer>(FormAnswer{FORM_TRANSFER_FAILED, "", ""});
  const std::string form = "ac=8&un=" + FormValue(oldName) + "&nun=" + FormValue(newName) + TokenField(oldName);
  // A plain pointer, because the closures are stored in the request itself: a shared_ptr in them
  // would make the request own itself and never be freed. It stays valid as they are run only
  // through the request.
  AccountChangeRequest* self = request.get();
  // The strings are captured as copies, since the caller's pointers may be gone by the time the
  // job runs.
  request->ask = [self, answer, form, name = std::string(newName), checkName] {
    if (checkName)
      self->nameProblem = OnlineNameProblem("StartRename@AccountChangeRequest", name.c_str());
    if (self->nameProblem.empty())
      *answer = SendForm("Account_UpdateUserNameOnServer", "AccUUNS", form, true);
  };
  request->read = [self, answer, oldName = std::string(oldName), newName = std::string(newName)](AccountPopups* popups) {
    const char* fn = "Account_UpdateUserNameOnServer";
    if (!self->nameProblem.empty())
      return char(0);
    const std::string& reply = answer->reply;
    if (answer->outcome == FORM_REPLY && reply == "Y")
    {
      // The service knows the account by its new name now, so the local session has to follow.
      // Without a session under the old name there is nothing to move, and the rename still counts
      // as done.
      const Session* session = FindSession(oldName.c_str());
      if (session)
      {
        // Copied before the old session is ended, because the pointer refers to that session and
        // may not outlive it. Name, e-mail and token are then set again; the lobby ticket is not
        // handed over.
        Session moved = *session;
        Account_EndSession(oldName.c_str());
        Account_SetSession(newName.c_str(), moved.email.c_str(), moved.token.c_str());
      }
      return char(1);
    }
    if (answer->outcome == FORM_NO_REPLY)
    {
      DebugError(fn, "No data received from server.");
      PopupOrLog(popups, fn, "No data was returned from the server.");
    }
    else if (answer->outcome != FORM_REPLY)
    {
      // Also reached for a form that was refused and for a server without https; the player gets
      // the same text for these.
      DebugError(fn, "Problem connecting to server.");
      PopupOrLog(popups, fn, "There was a problem connecting to the server.");
    }
    else if (reply == "X UNUN")
    {
      DebugError(fn, "Username [%s] does not exist", oldName.c_str());
      PopupOrLog(popups, fn, "An error occurred.\n\nYou may need to disconnect and connect again.");
    }
    else if (reply == "X NUNE")
    {
      if (!popups)
        DebugInfoFn(fn, "Username [%s] taken already", newName.c_str());
      PopupOrLog(popups, fn, "That username is already taken.");
    }
    else if (reply == "X bad_uname")
      PopupOrLog(popups, fn, "That user name is not acceptable.");
    else if (reply == "X UNCB")
    {
      if (!popups)
        DebugInfoFn(fn, "Username changed already");
      PopupOrLog(popups, fn, "You have already changed your username.");
    }
    else if (reply == "X NODB")
    {
      DebugError(fn, "The server is busy.");
      PopupOrLog(popups, fn, ACCOUNT_TEXT_SERVER_BUSY);
    }
    else if (IsTokenRefusal(reply))
      PopupOrLog(popups, fn, ACCOUNT_TEXT_SIGN_IN_AGAIN);
    else
    {
      DebugError(fn, "Unknown data returned from the server.");
      PopupOrLog(popups, fn, "An error occurred at the server.");
    }
    return char(0);
  };
  return request;
}

std::shared_ptr<AccountChangeRequest> AccountChangeRequest::StartAddProduct(const char* program, const char* email)
{
  if (!program || !program[0] || !email || !email[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  auto answer = std::make_shared<FormAnswer>(FormAnswer{FORM_TRANSFER_FAILED, "", ""});
  // The session is looked up by the e-mail here, on the starting thread, and its token travels in
  // the form.
  const std::string form = "ac=7&pr=" + FormValue(program) + "&em=" + FormValue(email) + TokenField(email);
  std::shared_ptr<AccountChangeRequest> request(new AccountChangeRequest());
  request->ask = [answer, form] { *answer = SendForm("Account_AddProductOnServer", "Accounts", form, true); };
  request->read = [answer](AccountPopups*) {
    const char* fn = "Account_AddProductOnServer";
    if (answer->outcome == FORM_REPLY && answer->reply == "Y")
      return char(1);
    if (answer->outcome == FORM_REPLY)
    {
      DebugError(fn, "unexpected data: [%s].", answer->reply.c_str());
      // No popup is at hand, so this logs the text and keeps it as the last problem for
      // Account_GetLastProblem.
      if (IsTokenRefusal(answer->reply))
        Account_ReportProblem(nullptr, 0, ACCOUNT_TEXT_SIGN_IN_AGAIN);
      return char(0);
    }
    // The form did not fit and nothing was sent. It counts as a refusal, 0, and not as a missing
    // answer, -1, and SendForm has already logged it.
    if (answer->outcome == FORM_REFUSED)
      return char(0);
    DebugError(fn, answer->outcome == FORM_NO_REPLY ? "No data received from server." : "Problem connecting to server.");
    return char(-1);
  };
  return request;
}

// The blocking form of a rename. It passes false for checkName, so neither name test is made
// beforehand and a bad name is found by the service's "X bad_uname" alone. popups may be null;
// messages are then logged.
char Account_UpdateUserNameOnServer(AccountPopups* popups, const char* oldName, const char* newName)
{
  std::shared_ptr<AccountChangeRequest> request = AccountChangeRequest::StartRename(popups, oldName, newName, false);
  if (!request)
    return 0;
  FlashContacting(popups, "Contacting server...");
  request->Send();
  return request->Finish(popups);
}
