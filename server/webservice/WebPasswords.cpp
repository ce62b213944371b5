// WebPasswords.cpp - the web service's passwords: stored as Argon2id of the game's password proof, an
// older service's PBKDF2 still taken, and the operator's account commands.
#include "WebServiceCore.h"

#include "WebServiceParts.h"

#include "EngAccountRules.h"
#include "WebCodec.h"

#include <sodium.h>

using namespace webparts;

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
