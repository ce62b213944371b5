// AccountWeb.h - every request the game makes to the account scripts of the maker's web service.
// (AccountRules.cpp: the rules; AccountTokens.cpp: the password proof and tokens; AccountTransport.cpp:
// the two transports; AccountWeb.cpp and AccountWebEncrypted.cpp: the requests; AccountAvatars.cpp.)
//
// Each call is one blocking transfer on the calling thread (a fresh CurlInterface, WebServiceTimeoutSeconds
// to connect and again to complete) and returns a simple result (the screens sign in, register and
// change an account off the main thread, through AccountPasswordRequest, AccountDetailsRequest,
// AccountAvatarUpload, AccountAvailabilityCheck and AccountChangeRequest); player-facing problems go through
// Account_ReportProblem (a popup through the screens' AccountPopups when given and popups are allowed,
// else a log line).
//
// Wire forms (WebService.h has the addresses):
//  - Form requests to the account script: "ac=<code>&key=value...", every text value as the URL-safe
//    base64 of its bytes except the country code, the password proof, the session and renewal tokens,
//    which are sent as they are. Requests that carry a secret or a token (sign-in, registration, rename,
//    product registration, account details, renewal) are POSTed as the body; the others are GET queries. A form longer than
//    ACCOUNT_FORM_SIZE - 1 characters is refused, never cut. Replies: "Y", "N", "Y " + data,
//    "N " + message, "X " + code; at most ACCOUNT_REPLY_MAX bytes; trailing CR, LF and blanks are not
//    part of the reply.
//  - Encrypted requests (ChangeEmail, UpdateStatsIG, UpdateDetailsIG, GetRatings, GetGames, the avatar
//    upload): the payload enciphered with the script's key, compressed and URL-safe base64 encoded
//    (EngCompression.h), POSTed ("b=" and the payload for UpdateDetailsIG); the avatar upload skips the
//    base64.
//
// Signing in. The service never hands out a password hash. The game sends the name and a password proof
// (Account_GetPasswordHashFromPassword of the typed password: two random letters, the SHA-256 digest, two
// random letters) in a POST body; the service checks the digest against its own salted stored hash and
// answers "Y <status digit> <session token> <account data as JSON>" ({"un","em","cc","ave"}), or
// "X PWBD" for a wrong password; registration answers "Y <session token>" for the new account. The token
// (ACCOUNT_TOKEN_LENGTH letters and digits) is kept in memory for the run under the account's name and
// e-mail (Account_SetSession), never saved or logged (the renewal below is what outlives the run), and
// every request that changes an account carries it: "tk=" in forms, "tk" in JSON payloads, "_TK_:" in the
// details text and a "_^_" field in the avatar upload. The service answers "X NOTK" to a changing request
// without a valid token, which the game reports as ACCOUNT_TEXT_SIGN_IN_AGAIN.
#pragma once

#include "EngAccountRules.h"
#include "EngLobbyTicket.h"
#include "EngTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class AccountPopups;
struct AccountSignInAnswer;
struct _DataQueryResult;

// The account's kind (one byte in the account record).
enum _AccountType
{
  ACCOUNT_TYPE_NONE = 0,
  ACCOUNT_TYPE_OWN = 1,       // the maker's own account, no extra-id prefix
  ACCOUNT_TYPE_FACEBOOK = 2,  // "F_"
  ACCOUNT_TYPE_GOOGLE = 3,    // "G_"
  ACCOUNT_TYPE_STEAM = 4,     // "S_" (recognised, never created)
  ACCOUNT_TYPE_APPLE = 5,     // "A_" (recognised, never created)
};

constexpr unsigned ACCOUNT_FORM_SIZE = 512;
constexpr unsigned ACCOUNT_REPLY_MAX = 1024;
constexpr unsigned ACCOUNT_SHORT_REPLY_MAX = 16;  // the encrypted update scripts
constexpr unsigned ACCOUNT_HASH_LENGTH = 48;
constexpr unsigned ACCOUNT_TOKEN_LENGTH = 48;
constexpr unsigned ACCOUNT_PASSWORD_MAX = ENG_ACCOUNT_PASSWORD_MAX;
constexpr unsigned ACCOUNT_EMAIL_MAX = 100;

constexpr const char* ACCOUNT_TEXT_SIGN_IN_AGAIN =
    "The server did not accept this change because you are not signed in.\n\nPlease sign in again.";
// The service's "X LIMT" to a sign-in: too many failed sign-ins from this address (for this account, or
// for any); it takes the address's sign-ins again once the failures are some minutes old.
constexpr const char* ACCOUNT_TEXT_SIGN_IN_LIMIT =
    "Too many sign-ins from your address have failed lately, so the server takes no more for now.\n\n"
    "Please try again in a few minutes.";
// The service's "X NODB": it cannot take the request now (its queue of password checks is full, or its
// store is held up). Sign-ins and registrations are tried again a few times before the player reads it.
constexpr const char* ACCOUNT_TEXT_SERVER_BUSY =
    "The server is busy just now.\n\nPlease try again in a minute.";
// The service's "X LIMT" to a registration: the address made its share of accounts for now.
constexpr const char* ACCOUNT_TEXT_REGISTER_LIMIT =
    "Too many accounts were made from your address lately.\n\nPlease try again later.";

// ---- Rules on names, e-mails and passwords -------------------------------------------------------
// 1 when made only of letters, digits and blanks that are neither first nor last (the one rule,
// EngAccountRules.h, which the web service holds new names to as well).
char Account_IsUserNameValid(const char* name);
// EngMiscIsEmailAddressValid with fewer than ACCOUNT_EMAIL_MAX characters.
char Account_IsEmailValid(const char* email);
// The one password rule of the game (sign-in and registration screens alike): 1 to ACCOUNT_PASSWORD_MAX
// characters, each from '!' to '~' (no blanks, nothing outside ASCII).
char Account_IsPasswordValid(const char* password);
// Avatar file extensions the game accepts from the service and from files ("" means no avatar): png, jpg,
// jpeg, bmp, tga. The extension becomes part of a local file name.
char Account_IsAvatarExtensionAllowed(const char* extension);
// The local rules for player names (the players' screens install theirs); null accepts every name that
// passes Account_IsUserNameValid. The check returns null when acceptable, else a static message.
typedef const char* (*AccountLocalNameCheck)(const char* name);
void Account_SetLocalNameCheck(AccountLocalNameCheck check);

// ---- Password proof ------------------------------------------------------------------------------
// The 48-character proof of the password (EngMalloc; free with EngFree), different at every call; null
// for an empty password ("No password.").
char* Account_GetPasswordHashFromPassword(const char* password);
// 1 when the digest inside the proof is the password's (the random letters are not compared).
char Account_IsPasswordCorrect(const char* password, const char* hashText);

// ---- Session -------------------------------------------------------------------------------------
// Keeps the token for the account's name and e-mail (either may be null); a bad token is refused. The
// lobby ticket the service signed with it (null or empty: none) is kept with it, in memory only.
// lobbyTicketSeconds: how long the service says the ticket is good for (0: it says nothing, and the
// ticket is kept for the run); the ticket is renewed when half of that has gone by.
bool Account_SetSession(const char* userName, const char* email, const char* token, const char* lobbyTicket = nullptr,
                        int lobbyTicketSeconds = 0);
// The lobby ticket of this run's session of that name or e-mail while it is fresh (never renews; empty
// when none, or when it is due for renewal).
std::string Account_GetLobbyTicket(const char* nameOrEmail);
// The lobby ticket of the account's session, renewing the session for one when this run's has none or
// an old one (a later start, a registration's session, a ticket past half its life): blocks for the
// requests; empty when none can be had.
std::string Account_ObtainLobbyTicket(const char* userName);
// A fresh lobby ticket fetched on a worker thread (the lobby's login thread, or the account layer's own
// with FetchInBackground) for a run whose session has none or an old one; the account code is the main
// thread's and has no locks. Prepare (main thread) copies what the requests need; Fetch (any one thread,
// once) asks the service and touches nothing of this run's sessions; Keep (main thread, once Fetched)
// keeps the renewed session and the next renewal token as a renewal on the main thread does, unless a
// sign-out or another renewal came meanwhile; a refused saved renewal ends the sign-in
// (Account_IsSignInEnded). The service takes a renewal token once: while a fetch with the saved one is
// under way and not kept, a renewal on the main thread (Account_GetSessionToken) does not ask with it
// too, and fails as when the service cannot be reached.
class AccountLobbyTicketFetch
{
public:
  // Null when the account has neither a session of this run nor a saved sign-in.
  static std::shared_ptr<AccountLobbyTicketFetch> Prepare(const char* userName);
  // Fetch on the account layer's background thread, which holds fetch until it is done; the main thread
  // watches Fetched and then calls Keep. A fetch still at work when the program ends is left to its end.
  static void FetchInBackground(std::shared_ptr<AccountLobbyTicketFetch> fetch);
  ~AccountLobbyTicketFetch();
  // The ticket; empty when none came. Blocks for the requests.
  std::string Fetch();
  bool Fetched() const { return fetched.load(std::memory_order_acquire); }
  // True when a renewed session was kept.
  bool Keep();
  // Fetch has begun and Keep has not come yet (main thread): the saved renewal token is spoken for.
  bool Asking() const { return started.load(std::memory_order_acquire) && !kept; }

private:
  AccountLobbyTicketFetch();
  struct Answer;
  std::string name, email, sessionToken, savedRenewal;  // copies, made by Prepare
  std::unique_ptr<Answer> answer;                        // written by Fetch
  std::atomic<bool> started{false}, fetched{false};
  bool kept = false;
};
// The key the service gave with that lobby ticket ("lobby_key": 64 hex characters), which seals the
// lobby connection the ticket logs in (the lobby computes it again from the ticket); empty when the
// service gave none. The last few tickets' keys are kept, in memory only (any thread).
std::string Account_GetLobbyKey(const std::string& ticket);
// A lobby ticket as the service signs it: "v1.", printable ASCII without blanks, at most
// LOBBY_TICKET_MAX bytes. Anything else is not kept.
bool Account_IsLobbyTicketValid(const std::string& ticket);
// The token for a name or e-mail: this run's session, else one renewed with the saved renewal; empty
// when neither.
std::string Account_GetSessionToken(const char* nameOrEmail);
// Forgets the sessions of that name or e-mail (and of the account they belong to); null forgets all
// sessions and renewals, and which sign-ins have ended.
void Account_EndSession(const char* nameOrEmail);
// Whether the service has ended the account's sign-in (an operator's password change, a revoked
// renewal), as far as this run knows (it never asks): true once it refused the saved renewal, or the
// session when no renewal was left, or a saved renewal's file says so; false again after a new sign-in.
// A service that cannot be reached ends nothing.
bool Account_IsSignInEnded(const char* nameOrEmail);
// Whether the run must ask the service before it knows Account_IsSignInEnded: it has no session of the
// account yet, only a saved renewal. Renewing the session answers it (AccountLobbyTicketFetch: Keep
// leaves a session, or an ended sign-in, or, with no answer, the question open).
bool Account_IsSignInUnchecked(const char* nameOrEmail);
// A changing request of the account was refused for its session ("X NOTK"): the session is forgotten,
// and with no renewal left the sign-in has ended (Account_IsSignInEnded).
void Account_SessionRefused(const char* nameOrEmail);
// Renewal: a signed-in account gets a long-lived, revocable renewal token ("ac=14") when it is first
// saved with a session. The account saves it beside the profile (Account.h, ".acs", readable by the
// player only) and hands it back at the next start; Account_GetSessionToken then renews the session with it ("ac=13") when the run has none, so
// changes go through after a restart without the password. A renewal the service refuses ("X NOTK":
// revoked, for example by a password change) is forgotten, and its saved file then holds a mark of the
// ended sign-in (Account_IsSignInEnded in later runs) until a new sign-in saves its renewal there.
// The renewal token of the account (asked for with this run's session when there is none yet); empty
// when none.
std::string Account_GetRenewalToken(const char* userName);
// Hands back a saved renewal; file is where it is saved. A bad token is refused; the mark of an ended
// sign-in is taken as such.
bool Account_SetRenewal(const char* userName, const char* email, const char* token, const char* file);
// Saves a renewal token to path (".acs": one encrypted piece, readable by the player only); false when
// it could not be written. The service replaces the token at each renewal, which saves the new one.
bool Account_SaveRenewalFile(const char* path, const std::string& token);
// Forgets the renewal and asks the service to revoke it ("ac=15"; Disconnect).
void Account_RevokeRenewal(const char* userName);

// ---- Requests to the account script --------------------------------------------------------------
// Null when acceptable, else a message (EngMallocStringFromString; the caller frees it with EngFree).
char* Account_CheckUserNameIsAcceptableOnline(const char* name);
// 1 free, 0 taken, -1 error.
char Account_IsUserNameAvaliable(const char* name);
char Account_IsEmailOrExtraIdAvaliable(const char* email, const char* extraId);
char Account_IsEmailAvaliable(const char* email);
char Account_IsExtraIdAvaliable(const char* extraId);
// An availability check of an e-mail or a user name, as Account_IsEmailAvaliable and
// Account_IsUserNameAvaliable ask it, on the account layer's thread (the registration form's checks as
// each field is finished), as AccountPasswordRequest is: Start (main thread) null where those calls give
// -1 without asking; Send (the account layer's thread with SendInBackground, or the caller's) asks; once
// Done, Finish gives what those calls return (-1 before).
class AccountAvailabilityCheck
{
public:
  static std::shared_ptr<AccountAvailabilityCheck> StartEmail(const char* email);
  static std::shared_ptr<AccountAvailabilityCheck> StartName(const char* name);
  // A new account's name (the provider set-up's): the game's and the service's tests of names first, as
  // Account_CheckUserNameIsAcceptableOnline makes them, and the availability only of a name they pass.
  // Never null: a name the game's own test refuses is Done at once, with its Problem.
  static std::shared_ptr<AccountAvailabilityCheck> StartNewName(const char* name);
  static void SendInBackground(std::shared_ptr<AccountAvailabilityCheck> check);
  void Send();
  bool Done() const { return done.load(std::memory_order_acquire); }
  // 0 too when the tests of names refused it.
  char Finish() const { return Done() ? answer : -1; }
  // Why the tests of names refused the name (StartNewName, once Done): empty when they did not.
  const std::string& Problem() const { return problem; }

private:
  AccountAvailabilityCheck() = default;
  std::string form;      // made by Start
  std::string testName;  // StartNewName's: the name put to the service's test first
  char answer = -1;      // written by Send before done, with problem
  std::string problem;
  std::atomic<bool> done{false};
};
// Signs in with a name (or an e-mail when it holds '@') and a password: 1 when the service accepted them;
// the session token is then kept and *statusOut (when given) is the account's status digit. A busy
// service ("X NODB") is asked again after a short wait, a few times (waits of about 3.5 s in all, a note
// on the popups meanwhile), before ACCOUNT_TEXT_SERVER_BUSY is reported; so is a registration.
char Account_CheckUserAndPassword(AccountPopups* popups, const char* name, const char* password, int* statusOut,
                                  char showPopups);
// Signs in to the account of a provider's user: extraId (with its prefix) and providerToken, what the
// provider issued at its sign-in (its access token). The service asks the provider whose token it is
// and answers as for a password only when it is extraId's; an extra id alone signs nobody in. 1 signed
// in (session kept; outputs, when given, of 20, 100, 3 and 5 bytes), 0 no account has that extra id,
// -1 refused or failed (reported).
char Account_SignInWithProvider(AccountPopups* popups, const char* extraId, const char* providerToken, int* statusOut,
                                char* userNameOut, char* emailOut, char* countryOut, char* avatarExtOut, char showPopups);
// 1 when registered. Own accounts need a name, password and e-mail and no extra id; provider accounts a
// name, an extra id and, in password, the provider's token for it (Account_SignInWithProvider).
// *emailInUseOut (when given) becomes 1 when the e-mail is taken.
// pictureSource is the provider's picture address (kept for the provider's avatar step).
char Account_RegisterNewUser(_AccountType type, const char* userName, const char* password, const char* extraId,
                             const char* pictureSource, const char* email, const char* countryCode,
                             char* emailInUseOut, AccountPopups* popups, char showPopups);
// A sign-in with a password or a registration, asked on the account layer's thread (the one that fetches
// lobby tickets), so that the frames go on while the service answers: that may take the web time-out,
// and a busy service is asked again for seconds. Start (main thread) makes the checks that need no
// service and reports a problem as the blocking calls do, giving null; Send (the account layer's thread
// with SendInBackground, or the caller's) asks the service, a registration's name check first, and
// touches nothing of this run's sessions; once Done, Finish (main thread, once) reads the answer exactly
// as the blocking calls do: the session kept, problems reported. Dropping an unfinished request drops its
// answer, whenever it comes: the thread holds a share of its own until Send returns.
class AccountPasswordRequest
{
public:
  static std::shared_ptr<AccountPasswordRequest> StartSignIn(AccountPopups* popups, const char* name,
                                                             const char* password, char showPopups);
  static std::shared_ptr<AccountPasswordRequest> StartRegistration(_AccountType type, const char* userName,
                                                                   const char* password, const char* extraId,
                                                                   const char* pictureSource, const char* email,
                                                                   const char* countryCode, AccountPopups* popups,
                                                                   char showPopups);
  // A sign-in with a provider's word (Account_SignInWithProvider): Finish gives what that call returns
  // (1 signed in, 0 no account has the extra id, -1 refused or failed, reported), and AccountName the
  // name of the account signed in to.
  static std::shared_ptr<AccountPasswordRequest> StartProviderSignIn(AccountPopups* popups, const char* extraId,
                                                                     const char* providerToken, char showPopups);
  static void SendInBackground(std::shared_ptr<AccountPasswordRequest> request);
  ~AccountPasswordRequest();
  // A provider sign-in's account, once Finish gave 1 (empty before): its name, e-mail, country and
  // avatar extension.
  const AccountSignInAnswer* SignedIn() const;
  // Blocks for the requests. busyNote (main thread only; null: none) shows the waits between busy answers.
  void Send(AccountPopups* busyNote = nullptr);
  bool Done() const { return done.load(std::memory_order_acquire); }
  // As Account_CheckUserAndPassword or Account_RegisterNewUser return; 0 before Done and after the
  // first call. Outputs as theirs (when given).
  char Finish(AccountPopups* popups, char showPopups, int* statusOut, char* emailInUseOut);

private:
  AccountPasswordRequest();
  struct Answer;
  bool registration = false, provider = false;
  _AccountType type = ACCOUNT_TYPE_OWN;
  std::string name, email, extraId, pictureSource, form;  // copies, made by Start
  std::unique_ptr<Answer> answer;                        // written by Send
  std::atomic<bool> done{false};
  bool finished = false;
};
// 1 when a status came back (*statusOut the digit; 0 first). The service re-sends the verification
// e-mail of an unverified account.
char Account_GetStatusOnServerAndSendEmailIfNotVerified(const char* name, int* statusOut);
// Exactly one of name (or e-mail) and extra id. Outputs (when given) of 20, 100, 3 and 5 bytes. A user
// name that breaks the name rule or an avatar extension outside png, jpg, jpeg, bmp and tga is refused:
// both go into local file names. The service answers only the account's own session (the name's token
// goes with the request), so by extra id, with no session to send, it refuses.
char Account_GetUserInfoFromServer(const char* name, const char* extraId, char* userNameOut, char* emailOut,
                                   char* countryOut, char* avatarExtOut, char reportUnknown);
// The account's details (as Account_GetUserInfoFromServer) and then, when it has one, its avatar
// downloaded (as Account_DownloadAvatarToFile), asked on the account layer's thread after a sign-in, as
// AccountPasswordRequest is: Start (main thread) makes the form with the session's token, null on bad
// arguments; Send (the account layer's thread with SendInBackground, or the caller's) asks; once Done,
// Finish (main thread, once) gives the details. The downloaded avatar is the request's own file: it is
// removed with the request, so a dropped request leaves none behind.
class AccountDetailsRequest
{
public:
  // avatarPathBase: the avatar's local path without its extension, which the details give (null: the
  // avatar is not downloaded).
  static std::shared_ptr<AccountDetailsRequest> Start(const char* name, const char* extraId,
                                                      const char* avatarPathBase);
  static void SendInBackground(std::shared_ptr<AccountDetailsRequest> request);
  ~AccountDetailsRequest();
  void Send()
  {
    AskDetails();
    DownloadAvatar();
  }
  // Send's two steps, each blocking for its request: the avatar is asked for only after the details.
  void AskDetails();
  void DownloadAvatar();
  // The details came, the avatar may still be coming (any thread).
  bool DetailsRead() const { return detailsRead.load(std::memory_order_acquire); }
  bool Done() const { return done.load(std::memory_order_acquire); }
  // As Account_GetUserInfoFromServer returns (0 before Done and after the first call), with outputs as
  // its; *avatarPathOut the downloaded avatar, empty when there is none or its download failed.
  char Finish(char* userNameOut, char* emailOut, char* countryOut, char* avatarExtOut, std::string* avatarPathOut);

private:
  AccountDetailsRequest() = default;
  std::string form, avatarPathBase;  // made by Start
  // Written by Send before done (the details before detailsRead).
  bool detailsOk = false;
  char userName[20] = "", email[ACCOUNT_EMAIL_MAX] = "", country[3] = "", avatarExt[5] = "";
  std::string avatarPath;
  std::atomic<bool> detailsRead{false}, done{false};
  bool finished = false;
};
// Asks the service to send the activation e-mail again ("ac=3"); 1 when it did. Problems are reported.
char Account_ReSendActivationEmail(AccountPopups* popups, char showPopups, const char* userName);
// Registers the program with the account of that e-mail ("ac=7", with the session token): 1 done, 0 refused,
// -1 no answer.
char Account_AddProductOnServer(const char* program, const char* email);
// 1 when renamed (the session follows the new name).
char Account_UpdateUserNameOnServer(AccountPopups* popups, const char* oldName, const char* newName);

// A change of a signed-in account (the registration screen's edit mode: its country, its e-mail, its
// name; the profile's registration of the program), asked on the account layer's thread as AccountPasswordRequest is: Start (main thread) makes the
// checks that need no service and the request with the session's token, null (reported as the blocking
// call reports it) when refused at once; Send (the account layer's thread with SendInBackground, or the
// caller's) asks and touches nothing of this run's sessions; once Done, Finish (main thread, once) reads
// the answer exactly as the blocking call does (Account_UpdateCountryCodeOnServer,
// Account_ChangeEmailAddress, Account_UpdateUserNameOnServer, Account_AddProductOnServer): the session follows a new e-mail or name,
// problems are reported; 0 before Done and after the first call. Dropping an unfinished request drops its
// answer: the thread holds a share of its own until Send returns.
class AccountChangeRequest
{
public:
  static std::shared_ptr<AccountChangeRequest> StartCountry(const char* userName, const char* countryCode);
  static std::shared_ptr<AccountChangeRequest> StartEmail(AccountPopups* popups, const char* userName,
                                                          const char* oldEmail, const char* newEmail);
  // checkName: the new name is first put to the service's test of names (as
  // Account_CheckUserNameIsAcceptableOnline asks it), and a refused one is not asked to be renamed to.
  static std::shared_ptr<AccountChangeRequest> StartRename(AccountPopups* popups, const char* oldName,
                                                           const char* newName, bool checkName);
  // The program registered with the account of that e-mail (Account_AddProductOnServer: Finish gives 1
  // done, 0 refused, -1 no answer).
  static std::shared_ptr<AccountChangeRequest> StartAddProduct(const char* program, const char* email);
  static void SendInBackground(std::shared_ptr<AccountChangeRequest> request);
  void Send();
  bool Done() const { return done.load(std::memory_order_acquire); }
  // popups: where problems are told (null: logged).
  char Finish(AccountPopups* popups);
  // Why the service's test of names refused the new name (a rename with checkName, once Finished; the
  // caller tells it, Finish does not): empty when it did not.
  const std::string& NameProblem() const { return nameProblem; }

private:
  AccountChangeRequest() = default;
  // Made by Start: ask runs in Send (any thread) and writes only the request's own answer; read runs in
  // Finish (main thread).
  std::function<void()> ask;
  std::function<char(AccountPopups*)> read;
  std::string nameProblem;  // written by ask before done
  std::atomic<bool> done{false};
  bool finished = false;
};

// ---- Encrypted requests --------------------------------------------------------------------------
char Account_ChangeEmailAddress(AccountPopups* popups, const char* userName, const char* oldEmail, const char* newEmail);
char Account_UpdateCountryCodeOnServer(const char* userName, const char* countryCode);
char Account_UpdateExtraIdOnServer(const char* nameOrEmail, const char* extraId);
// The sender's own session token goes with the report: the reporter's, or with no reporter (a player
// reporting their own quit) the quitter's.
char Account_ReportQuitter(const char* quitter, const char* program, const char* roomShort, signed char gameType,
                           const char* reporter);
// POSTs text with its terminating zero, encrypted under the script's key, and reads a reply of at most
// replyMax bytes into *reply (empty when none came). 0 when the request could not be made or its answer
// not read (the player reports of the lobby).
char Account_PostEncryptedText(int script, const char* tag, const char* text, unsigned replyMax, std::string* reply);
// 1 when read (also when the service has no rating: the outputs are then left as they are).
char Account_GetRatingsFromServer(const char* program, const char* roomName, signed char gameType,
                                  const char* userName, unsigned* played, unsigned* won, unsigned* lost,
                                  unsigned short* level);
// The table of recent games (DataFreeQueryResult), or null.
_DataQueryResult* Account_GetGamesFromServer(const char* program, const char* roomName, signed char gameType,
                                             const char* userName);

// ---- Avatars -------------------------------------------------------------------------------------
// Downloads "<avatars>/<remoteName, URL-encoded>" to localPath; both need an extension.
char Account_DownloadAvatarToFile(const char* remoteName, const char* localPath);
constexpr unsigned ACCOUNT_AVATAR_MAX_SIDE = 256;
// The picture as a 32-bit PNG of at most ACCOUNT_AVATAR_MAX_SIDE pixels a side (halved until it fits);
// EngMalloc'd (free with EngFree), *sizeOut its size; null when it cannot be read.
unsigned char* Account_GetPngDataFromPhoto(const char* path, unsigned* sizeOut);
// Uploads the picture as PNG (Account_GetPngDataFromPhoto), or, when it cannot be converted, the file
// as it is with its own extension when that is an avatar extension (else nothing is sent); 1 when the
// service stored every byte.
char Account_UploadAvatarToServer(const char* userName, const char* path);
// An upload as Account_UploadAvatarToServer, asked on the account layer's thread (a new account's
// photo), as AccountPasswordRequest is: Start (main thread) takes the session's token, null on bad
// arguments; Send (the account layer's thread with SendInBackground, or the caller's) converts and
// uploads; once Done, Finish (main thread) gives what Account_UploadAvatarToServer returns.
class AccountAvatarUpload
{
public:
  static std::shared_ptr<AccountAvatarUpload> Start(const char* userName, const char* path);
  static void SendInBackground(std::shared_ptr<AccountAvatarUpload> upload);
  void Send();
  bool Done() const { return done.load(std::memory_order_acquire); }
  char Finish() const { return Done() && stored; }

private:
  AccountAvatarUpload() = default;
  std::string userName, path, token;  // made by Start
  bool stored = false;                // written by Send before done
  std::atomic<bool> done{false};
};
// The sign-ins install how their provider's picture is fetched into a file (Facebook: by the user id at
// 256 x 256; Google: by the picture's address); 1 when the file was written.
typedef char (*AccountPictureDownloader)(const char* idOrAddress, const char* path);
void Account_SetProviderPictureDownloader(_AccountType type, AccountPictureDownloader downloader);
// For Facebook and Google accounts: fetches the provider's picture into a temporary file and uploads it
// as the avatar; 1 when both worked. The temporary file is removed either way.
char Account_UpdateAvatarIfNeeded(_AccountType type, const char* userName, const char* facebookId,
                                  const char* imageUrl, AccountPopups* popups, char showPopups);
// The upload payload before enciphering: "UN:" name "_^_" extension "_^_" token "_#_" bytes.
std::string Account_MakeAvatarUploadPayload(const char* userName, const char* extension, const char* token,
                                            const void* data, unsigned size);

// ---- Reading the service's answers ----------------------------------------------------------------
// What the requests above make of the service's replies (the fuzz targets feed them any bytes).
struct AccountSignInAnswer
{
  int status = 0;
  std::string token;
  char userName[20] = "", email[ACCOUNT_EMAIL_MAX] = "", country[3] = "", avatarExt[5] = "";
  std::string lobbyTicket;  // empty: the service signed none (or sent one that is not a ticket)
  int lobbyTicketSeconds = 0;  // how long it is good for (0: the service does not say)
};
// A sign-in's answer: "Y <status digit> <session token>" and, after a blank, the account data as JSON
// ({"un","em","cc","ave","lobby_ticket"}, each optional, texts cut to their fields; a malformed ticket
// is dropped with a log line, the sign-in stands). False for anything else.
bool Account_ReadSignInAnswer(const std::string& reply, AccountSignInAnswer* out);
// The account data of "ac=5": "Y " and JSON with every one of "un", "em", "cc", "ave", the name and the
// avatar extension passing their rules (they make a local file name). Outputs of 20, 100, 3 and 5 bytes.
bool Account_ReadAccountDetails(const std::string& reply, char* userName, char* email, char* country, char* avatarExt);

// ---- Reporting -----------------------------------------------------------------------------------
// A popup when popups are given, can show one (AccountPopups::CanShow) and are allowed; else the
// log line "[text]" under "Account". The text is also kept for Account_GetLastProblem.
void Account_ReportProblem(AccountPopups* popups, char showPopups, const char* text);
// The last text reported by the requests (through Account_ReportProblem or their popups); empty after
// Account_ClearLastProblem.
const char* Account_GetLastProblem();
void Account_ClearLastProblem();
// What is wrong with the Server address, as the player reads it wherever the address is used (sign-up,
// sign-in, the lobby's login): the service was found answering in plain HTTP only, and the text names
// the address to enter. Empty when the last request to the account script was answered there, or none
// has found a fault. Any thread.
std::string Account_ServerAddressProblem();
