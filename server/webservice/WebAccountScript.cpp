// WebAccountScript.cpp - the account script (AccountsLogin.cgi): availability, registration, sign-in
// and the account's requests, answered as the game reads them.
#include "WebServiceCore.h"

#include "WebServiceParts.h"

#include "EngAccountRules.h"
#include "WebCodec.h"

#include <strings.h>

#include <algorithm>

using namespace webparts;

namespace
{
// The products one account may own (the game registers one or two).
constexpr size_t kProductsPerAccount = 16;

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
}  // namespace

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
  // The name as the player typed it at sign-in, in any case (as FindByName finds it).
  const bool byName = a && a->name.size() == nameOrEmail.size() && strcasecmp(a->name.c_str(), nameOrEmail.c_str()) == 0;
  if (!a || (!byName && (a->email.empty() || a->email != nameOrEmail)))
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
    m_store->AddToken(renewal, a->id, TokenKind::Renewal, Now() + m_options.renewalSeconds, m_options.renewalsPerAccount);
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
  // Each bound's failure is taken before the password is checked, and given back when it was right:
  // sign-ins at once never pass a bound by as many as run together.
  int64_t now = Now(), since = now - m_options.failureWindowSeconds;
  TakenEvents taken(*m_store);
  std::string sender = FromAddress(address);
  if (!taken.Take(SenderEvent::SignInFailure, sender, since, m_options.failuresPerAddress, now))
  {
    Refused("sign-ins from an address past its failures");
    return "X LIMT";
  }
  auto a = Find(f);
  if (!a)
  {
    taken.Keep();
    Refused("sign-ins of unknown names");
    return "X UNUN";
  }
  // The hard limit holds this account from this address only: a guesser elsewhere never locks the
  // player out. The player's own addresses are not slowed by what others try.
  std::string pair = AccountFrom(a->id, address);
  if (!taken.Take(SenderEvent::SignInFailure, pair, since, m_options.failuresPerAccountAddress, now))
  {
    Refused("sign-ins of an account from an address past its failures");
    return "X LIMT";
  }
  if (!a->HasPassword())
    return "Y " + std::to_string(a->status) + "P";
  // Addresses that never signed in to the account share one day's guesses at it, whatever their
  // number; its known addresses are never refused for what others tried.
  const std::string account = OfAccount(a->id);
  bool known = m_store->CountEvents(SenderEvent::SignedIn, pair, now - m_options.knownAddressSeconds) > 0;
  if (!known)
  {
    if (!taken.Take(SenderEvent::AccountGuess, account, now - m_options.accountDaySeconds,
                    m_options.accountGuessesPerDay, now))
    {
      Refused("sign-ins of an account from new addresses past its day's guesses");
      return "X LIMT";
    }
    // The guesses before this one within the window slow it.
    int failures = m_store->CountEvents(SenderEvent::AccountGuess, account, since) - 1;
    if (failures >= m_options.failuresBeforeDelay)
    {
      int steps = std::min(failures - m_options.failuresBeforeDelay, 16);
      *delay = int(std::min<int64_t>(int64_t(250) << steps, m_options.maxSignInDelayMilliseconds));
    }
  }
  auto digest = webcodec::ProofDigest(Get(f, "ph"));
  if (!digest || !PasswordMatches(*a, *digest))
  {
    taken.Keep();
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
  // Taken before the password's digest is made (a refused flood costs no hashing, registrations at
  // once never pass the bound), and given back when no account is made.
  const int64_t now = Now();
  TakenEvents taken(*m_store);
  if (!taken.Take(SenderEvent::Registration, FromAddress(address), now - m_options.registrationWindowSeconds,
                  m_options.registrationsPerAddress, now))
  {
    Refused("registrations from an address past its limit");
    return "X LIMT";
  }
  if (m_store->NameTaken(name))
    return "X uname";
  if (!email.empty() && m_store->FindByEmail(email))
    return "X email";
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
  taken.Keep();
  Log("new account <%s>", name);
  return "Y " + IssueToken(a.id);
}
