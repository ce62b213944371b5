// AccountRules.cpp - the account rules on names, e-mails and passwords: plain checks, no transfer
// (see AccountWeb.h).
#include "AccountTransport.h"

#include "EngDebug.h"
#include "EngText.h"

#include <cctype>
#include <cstring>

namespace
{
AccountLocalNameCheck g_localNameCheck = nullptr;
}

void Account_SetLocalNameCheck(AccountLocalNameCheck check)
{
  g_localNameCheck = check;
}

AccountLocalNameCheck account_web::LocalNameCheck() { return g_localNameCheck; }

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
