// AccountReplyFuzz.cpp - libFuzzer target for what the game makes of the account service's replies:
// the sign-in answer (password and provider sign-in alike) and the account data of "ac=5". Any bytes
// are either refused or give a session token of the right form and texts that are terminated and pass
// the rules of the local file names they become.
#include "AccountWeb.h"
#include "GameFuzzSupport.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string reply(reinterpret_cast<const char*>(data), size);
  AccountSignInAnswer in;
  if (Account_ReadSignInAnswer(reply, &in))
  {
    FuzzCheck(in.status >= 0 && in.status <= 9 && in.token.size() == ACCOUNT_TOKEN_LENGTH);
    for (char c : in.token)
      FuzzCheck((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    for (const char* text : {in.userName, in.email, in.country, in.avatarExt})
      FuzzCheck(memchr(text, 0, 100) != nullptr);
    FuzzCheck(strlen(in.userName) < sizeof in.userName && strlen(in.country) < sizeof in.country &&
              strlen(in.avatarExt) < sizeof in.avatarExt);
  }
  char un[20], em[ACCOUNT_EMAIL_MAX], cc[3], ave[5];
  if (Account_ReadAccountDetails(reply, un, em, cc, ave))
  {
    FuzzCheck(Account_IsUserNameValid(un) && Account_IsAvatarExtensionAllowed(ave));
    FuzzCheck(strlen(un) < sizeof un && strlen(em) < sizeof em && strlen(cc) < sizeof cc && strlen(ave) < sizeof ave);
  }
  return 0;
}
