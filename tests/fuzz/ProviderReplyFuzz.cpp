// ProviderReplyFuzz.cpp - libFuzzer target for what the game takes from the outside during a provider
// sign-in and the version check: Facebook's redirect address and profile reply, Google's token reply
// and profile, and the version-check reply with its download link. The first byte picks the reader,
// the rest is the input. Whatever comes, the token and the details stay within their sizes, a picture
// address is a web address, and the download's file name is a plain name.
#include "FacebookLogin.h"
#include "FuzzCheck.h"
#include "GoogleLogin.h"
#include "Updater.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
// The browser window is the outside world here: it is never opened.
class NoBrowser : public LoginBrowser
{
public:
  bool Start(const char*) override { return false; }
  bool Show() override { return false; }
  bool IsOn() override { return false; }
  bool GetURL(std::string*) override { return false; }
  bool GetTitle(std::string*) override { return false; }
  void Close() override {}
};

void CheckDetails(ProviderLogin& login)
{
  for (const char* text : {login.GetFirstName(), login.GetLastName()})
    FuzzCheck(strlen(text) < 32);
  if (const char* id = login.GetUserId())
    FuzzCheck(strlen(id) < 48);
  if (const char* name = login.GetUserNameA(0))
    FuzzCheck(strlen(name) < 64);
  if (const char* email = login.GetUserEmail(0))
    FuzzCheck(strlen(email) < 100);
}

bool PlainFileName(const char* name)
{
  if (name[0] == '.')
    return false;
  for (const char* c = name; *c; ++c)
    if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '.' ||
          *c == '-' || *c == '_'))
      return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* text = input.c_str();  // a reply ends at its first zero, as the transfer hands it over
  switch (data[0] % 5)
  {
  case 0:
  {
    Facebook login("fuzz", nullptr, 0, std::make_unique<NoBrowser>());
    login.ProcessLoginSuccessUrl(text);
    const std::string& token = login.GetIssuedToken();
    FuzzCheck(token.size() <= 512 && token.find('&') == std::string::npos);
    break;
  }
  case 1:
  {
    Facebook login("fuzz", nullptr, 0, std::make_unique<NoBrowser>());
    login.ProcessUpdatingHtml(text);
    CheckDetails(login);
    break;
  }
  case 2:
  {
    GPlus login("fuzz", nullptr, 0, std::make_unique<NoBrowser>());
    FuzzCheck(login.TakeTokenReply(text) == !login.GetIssuedToken().empty());
    break;
  }
  case 3:
  {
    GPlus login("fuzz", nullptr, 0, std::make_unique<NoBrowser>());
    login.TakeProfile(text);
    CheckDetails(login);
    if (const char* picture = login.GetUserImageUrl(0))
      FuzzCheck(strncmp(picture, "https://", 8) == 0 || strncmp(picture, "http://", 7) == 0);
    break;
  }
  default:
  {
    char reply[2048];
    const size_t length = input.size() < sizeof reply - 1 ? input.size() : sizeof reply - 1;
    memcpy(reply, input.data(), length);
    reply[length] = 0;
    char link[256] = "stale";
    if (UpdaterSplitReply(reply, link, sizeof link))
    {
      FuzzCheck(strlen(link) < sizeof link && strstr(reply, "#DL:<") == nullptr);
      char name[256];
      UpdaterSafeFileName(link, name, sizeof name);
      FuzzCheck(PlainFileName(name));
    }
    else
      FuzzCheck(link[0] == 0);
    break;
  }
  }
  return 0;
}
