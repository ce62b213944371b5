// AccountRules.cpp - the account rules on names, e-mails and passwords: plain checks, no transfer
// (see AccountWeb.h).
#include "AccountTransport.h"

#include "EngAccountRules.h"
#include "EngDebug.h"
#include "EngText.h"

#include <cstring>

namespace
{
// Answers whether account texts are acceptable, mostly by asking the engine's rules, and holds one
// replaceable name check that other account code reads through LocalNameCheck; it is null until
// set.
AccountLocalNameCheck g_localNameCheck = nullptr;
}

void Account_SetLocalNameCheck(AccountLocalNameCheck check)
{
  g_localNameCheck = check;
}

AccountLocalNameCheck account_web::LocalNameCheck() { return g_localNameCheck; }

char Account_IsUserNameValid(const char* name)
{
  return name && EngAccountNameCharactersValid(name, strlen(name)) ? 1 : 0;
}

char Account_IsEmailValid(const char* email)
{
  return EngMiscIsEmailAddressValid(email, ACCOUNT_EMAIL_MAX) ? 1 : 0;
}

char Account_IsAvatarExtensionAllowed(const char* extension)
{
  // An empty extension is allowed but null is not. The comparison is case-sensitive, so PNG fails
  // unless the caller lowers it first, as UploadAvatar does.
  static const char* const kAllowed[] = {"", "png", "jpg", "jpeg", "bmp", "tga"};
  for (const char* allowed : kAllowed)
    if (extension && strcmp(extension, allowed) == 0)
      return 1;
  return 0;
}

char Account_IsPasswordValid(const char* password)
{
  return password && EngAccountPasswordCharactersValid(password, strlen(password)) ? 1 : 0;
}
