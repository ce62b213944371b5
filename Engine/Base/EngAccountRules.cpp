// EngAccountRules.cpp - the account rules on names and passwords (EngAccountRules.h).
#include "EngAccountRules.h"

// Tests names and passwords byte by byte against fixed ASCII ranges, so the locale has no say, and
// folds a name into its comparison key. The two checks for new accounts add length limits to the
// character checks. The key function checks nothing itself, and a null name gives it an empty key.
bool EngAccountNameCharactersValid(const char* name, size_t length)
{
  if (!name || length == 0)
    return false;
  for (size_t i = 0; i < length; i++)
  {
    char c = name[i];
    bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && !(c == ' ' && i != 0 && i != length - 1))
      return false;
  }
  return true;
}

bool EngAccountNewNameValid(const char* name, size_t length)
{
  return length >= ENG_ACCOUNT_NAME_MIN && length <= ENG_ACCOUNT_NAME_MAX && EngAccountNameCharactersValid(name, length);
}

bool EngAccountPasswordCharactersValid(const char* password, size_t length)
{
  if (!password || length == 0 || length > ENG_ACCOUNT_PASSWORD_MAX)
    return false;
  for (size_t i = 0; i < length; i++)
    if ((unsigned char)password[i] < '!' || (unsigned char)password[i] > '~')
      return false;
  return true;
}

bool EngAccountNewPasswordValid(const char* password, size_t length)
{
  return length >= ENG_ACCOUNT_PASSWORD_MIN && EngAccountPasswordCharactersValid(password, length);
}

std::string EngAccountNameKey(const char* name, size_t length)
{
  std::string key;
  key.reserve(length);
  for (size_t i = 0; name && i < length; i++)
  {
    char c = name[i];
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
    // Comes after the lower-casing, so 'I' arrives as 'i' and 'O' is already 'o': "BIue 10"
    // becomes "blue lo".
    if (c == 'i' || c == '1')
      c = 'l';
    else if (c == '0')
      c = 'o';
    if (c == ' ' && !key.empty() && key.back() == ' ')
      continue;
    key += c;
  }
  return key;
}
