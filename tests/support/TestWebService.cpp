// TestWebService.cpp - the loopback web service of the tests.
#include "TestWebService.h"

#include "EngCompression.h"
#include "EngEncryption.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "WebService.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace
{
const std::string kAccounts = WebServiceScript(WEB_SCRIPT_ACCOUNTS).path;
const std::string kAvatars = std::string(WebServiceScript(WEB_SCRIPT_AVATARS).path) + "/";

std::string Digest(const std::string& bytes)
{
  EngUInt8 out[ENG_SHA256_SIZE];
  EngEncryptionSha256(bytes.data(), unsigned(bytes.size()), out);
  return std::string(reinterpret_cast<char*>(out), ENG_SHA256_SIZE);
}

// The service's stored form of a password digest: many rounds over the salt and the digest.
std::string PasswordKey(const std::string& salt, const std::string& digest)
{
  std::string key = salt + digest;
  for (int i = 0; i < 2000; i++)
    key = Digest(salt + key);
  return key;
}

std::string RandomText(size_t length)
{
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 generator{std::random_device{}()};
  std::string text;
  for (size_t i = 0; i < length; i++)
    text += kChars[generator() % (sizeof kChars - 1)];
  return text;
}

std::string DecodeValue(const std::string& value)
{
  std::string text = value;
  EngZlibMakeBase64Standard(text.data());
  std::string out(EngBase64::GetDecodedSize(int(text.size())) + 3, '\0');
  int length = 0;
  if (text.size() % 4 != 0)
    return "<bad base64>";
  EngBase64().Decode(text.data(), int(text.size()), out.data(), &length);
  out.resize(size_t(length));
  return out;
}

// The digest inside a password proof (48 characters of URL-safe base64 over 36 bytes); empty when bad.
std::string ProofDigest(const std::string& proof)
{
  if (proof.size() != 48)
    return "";
  std::string bytes = DecodeValue(proof);
  return bytes.size() == 36 ? bytes.substr(2, 32) : "";
}

std::string AccountJson(const TestWebAccount& a)
{
  json::Object o = json::Object::object();
  EngJsonAddStringToObject(o, "un", a.name.c_str());
  EngJsonAddStringToObject(o, "em", a.email.c_str());
  EngJsonAddStringToObject(o, "cc", a.countryCode.c_str());
  EngJsonAddStringToObject(o, "ave", a.avatarExt.c_str());
  return o.dump();
}

// The value after marker in a details text, up to the next "_" field marker or "_#_".
std::string DetailsField(const std::string& text, const std::string& marker)
{
  size_t at = text.find(marker);
  if (at == std::string::npos)
    return "";
  at += marker.size();
  size_t end = text.find("_", at);
  while (end != std::string::npos && !(text.compare(end, 3, "_#_") == 0 || (end + 4 <= text.size() && text[end + 3] == '_' && text[end + 4] == ':')))
    end = text.find("_", end + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}
}  // namespace

TestWebService::TestWebService()
{
  m_versionReply = "Zorvik is up to date.";
  m_hadAddress = EngSettingsHasKey(ENG_SETTING_WEB_SERVICE);
  m_oldAddress = EngSettingsGetString(ENG_SETTING_WEB_SERVICE, "");
  m_hadTimeout = EngSettingsHasKey(WEB_SETTING_TIMEOUT);
  m_oldTimeout = EngSettingsGetString(WEB_SETTING_TIMEOUT, "");
  m_server = std::make_unique<TestHttpServer>([this](const TestHttpRequest& r) { return Dispatch(r); });
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, Url().c_str());
  EngSettingsSet(WEB_SETTING_TIMEOUT, "2");
}

TestWebService::~TestWebService()
{
  m_server.reset();
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, m_hadAddress ? m_oldAddress.c_str() : nullptr);
  EngSettingsSet(WEB_SETTING_TIMEOUT, m_hadTimeout ? m_oldTimeout.c_str() : nullptr);
}

std::string TestWebService::Url(const std::string& path) const
{
  return "http://127.0.0.1:" + std::to_string(m_server->Port()) + path;
}

void TestWebService::AddRoute(const std::string& path, Route route)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_routes[path] = std::move(route);
}

void TestWebService::SetReply(const std::string& path, const TestHttpReply& reply)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_replies[path] = reply;
}

void TestWebService::ClearReply(const std::string& path)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_replies.erase(path);
}

void TestWebService::AddFile(const std::string& path, const std::string& bytes)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_files[path] = bytes;
}

std::string TestWebService::File(const std::string& path)
{
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_files.find(path);
  return it == m_files.end() ? "" : it->second;
}

void TestWebService::SetTable(const std::string& path, const std::string& jsonText)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_tables[path] = jsonText;
}

void TestWebService::SetVersionReply(const std::string& text)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_versionReply = text;
}

void TestWebService::AddAccount(const std::string& name, const std::string& password, const std::string& email,
                                const std::string& countryCode, int status)
{
  std::lock_guard<std::mutex> hold(m_lock);
  TestWebAccount a;
  a.name = name;
  a.email = email;
  a.countryCode = countryCode;
  a.status = status;
  a.salt = RandomText(16);
  a.passwordKey = PasswordKey(a.salt, Digest(password));
  m_accounts[name] = a;
}

void TestWebService::AddProviderAccount(const std::string& name, const std::string& extraId, const std::string& email)
{
  std::lock_guard<std::mutex> hold(m_lock);
  TestWebAccount a;
  a.name = name;
  a.extraId = extraId;
  a.email = email;
  m_accounts[name] = a;
}

bool TestWebService::HasAccount(const std::string& name)
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_accounts.count(name) != 0;
}

TestWebAccount TestWebService::Account(const std::string& name)
{
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_accounts.find(name);
  return it == m_accounts.end() ? TestWebAccount{} : it->second;
}

std::string TestWebService::IssueToken(const std::string& name)
{
  std::lock_guard<std::mutex> hold(m_lock);
  return NewTokenLocked(name);
}

void TestWebService::AddProviderToken(const std::string& token, const std::string& extraId)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_providerTokens[token] = extraId;
}

void TestWebService::RevokeRenewals(const std::string& name)
{
  std::lock_guard<std::mutex> hold(m_lock);
  for (auto* tokens : {&m_renewals, &m_tokens})
    for (auto it = tokens->begin(); it != tokens->end();)
      it = it->second == name ? tokens->erase(it) : std::next(it);
}

std::string TestWebService::NewTokenLocked(const std::string& name)
{
  std::string token = RandomText(48);
  m_tokens[token] = name;
  return token;
}

void TestWebService::SetDatabaseDown(bool down)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_databaseDown = down;
}

std::vector<TestWebCall> TestWebService::Calls()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_calls;
}

void TestWebService::ClearCalls()
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_calls.clear();
}

std::map<std::string, std::string> TestWebService::DecodeForm(const std::string& form)
{
  std::map<std::string, std::string> fields;
  size_t at = 0;
  while (at <= form.size())
  {
    size_t end = form.find('&', at);
    std::string pair = form.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t eq = pair.find('=');
    if (eq != std::string::npos)
    {
      std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
      bool raw = key == "ac" || key == "cc" || key == "ph" || key == "tk" || key == "rt";
      fields[key] = raw ? value : DecodeValue(value);
    }
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return fields;
}

std::string TestWebService::DecodePayload(const std::string& key, const std::string& text)
{
  unsigned length = 0;
  char* data = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(key.c_str(), text.c_str(), &length);
  std::string out = data ? std::string(data, length) : "";
  EngFree(data, 0, "TestWebService");
  while (!out.empty() && out.back() == '\0')
    out.pop_back();
  return out;
}

std::string TestWebService::EncodeAnswer(const std::string& key, const std::string& text)
{
  char* encoded = EngZlibEncryptCompressAndEncodeToBase64Data(key.c_str(), text.c_str(), unsigned(text.size()) + 1,
                                                              0, 0, nullptr);
  std::string answer = std::string("Y ") + (encoded ? encoded : "");
  EngFree(encoded, 0, "TestWebService");
  return answer;
}

// ---- Dispatch ----------------------------------------------------------------------------------
TestHttpReply TestWebService::Dispatch(const TestHttpRequest& request)
{
  TestWebCall call{request.method, request.path, request.method == "POST" ? request.body : request.query, ""};
  TestHttpReply reply;
  Route route;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto fixed = m_replies.find(request.path);
    if (fixed != m_replies.end())
    {
      reply = fixed->second;
      call.reply = reply.body;
      m_calls.push_back(call);
      return reply;
    }
    auto own = m_routes.find(request.path);
    if (own != m_routes.end())
      route = own->second;
  }
  if (route)
  {
    reply = route(request);
    call.reply = reply.body;
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.push_back(call);
    return reply;
  }

  const std::string& path = request.path;
  if (path == kAccounts)
    reply.body = AccountScript(call.text);
  else if (path == WebServiceScript(WEB_SCRIPT_CHECK_VERSION).path)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    reply.body = m_versionReply;
  }
  else if (path == WebServiceScript(WEB_SCRIPT_UPLOAD_AVATAR).path)
  {
    // Blowfish then zlib, no base64: "UN:" name "_^_" ext "_^_" token "_#_" bytes.
    unsigned length = 0;
    char* data = EngZlibUncompressData(request.body.data(), unsigned(request.body.size()), &length);
    std::string payload = data ? std::string(data, length) : "";
    EngFree(data, 0, "TestWebService");
    std::string key = WebServiceKey(WEB_SCRIPT_UPLOAD_AVATAR);
    if (payload.size() >= 8)
      EngEncryptionDecryptDataUsingBlowfishEncryption(key.c_str(), payload.data(), unsigned(payload.size()));
    call.text = payload;
    size_t a = payload.find("_^_"), b = payload.find("_^_", a == std::string::npos ? 0 : a + 3),
           c = payload.find("_#_", b == std::string::npos ? 0 : b + 3);
    if (payload.compare(0, 3, "UN:") != 0 || a == std::string::npos || b == std::string::npos || c == std::string::npos)
      reply.body = "X BADD";
    else
    {
      std::string name = payload.substr(3, a - 3), ext = payload.substr(a + 3, b - a - 3),
                  token = payload.substr(b + 3, c - b - 3);
      static const std::set<std::string> kReadable = {"png", "jpg", "jpeg", "bmp", "tga"};
      if (!TokenIsFor(token, name))
        reply.body = "X NOTK";
      else if (!kReadable.count(ext))
        reply.body = "X BADE";  // no game could show it, and every sign-in would refuse the account
      else
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_files[kAvatars + name + "." + ext] = payload.substr(c + 3);
        m_accounts[name].avatarExt = ext;
        reply.body = "Y " + std::to_string(request.body.size());
      }
    }
  }
  else if (path == WebServiceScript(WEB_SCRIPT_CHANGE_EMAIL).path || path == WebServiceScript(WEB_SCRIPT_UPDATE_STATS).path ||
           path == WebServiceScript(WEB_SCRIPT_UPDATE_DETAILS).path || path == WebServiceScript(WEB_SCRIPT_GET_RATINGS).path ||
           path == WebServiceScript(WEB_SCRIPT_GET_GAMES).path ||
           path == WebServiceScript(WEB_SCRIPT_REPORT_PLAYER).path)
    reply.body = Encrypted(path, request, &call.text);
  else
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto file = m_files.find(path);
    if (file != m_files.end())
    {
      reply.body = file->second;
      reply.contentType = "application/octet-stream";
    }
    else
    {
      reply.status = 404;
      reply.body = "Not found";
    }
  }
  call.reply = reply.body;
  std::lock_guard<std::mutex> hold(m_lock);
  m_calls.push_back(call);
  return reply;
}

bool TestWebService::TokenIsFor(const std::string& token, const std::string& name)
{
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_tokens.find(token);
  if (it == m_tokens.end())
    return false;
  auto account = m_accounts.find(it->second);
  return account != m_accounts.end() && (account->second.name == name || account->second.email == name);
}

// ---- The encrypted scripts ---------------------------------------------------------------------
std::string TestWebService::Encrypted(const std::string& path, const TestHttpRequest& request, std::string* text)
{
  WebScript script = WEB_SCRIPT_CHANGE_EMAIL;
  for (int s = 0; s < WEB_SCRIPT_COUNT; s++)
    if (path == WebServiceScript(WebScript(s)).path)
      script = WebScript(s);
  std::string key = WebServiceKey(script);
  std::string body = request.body;
  while (!body.empty() && body.back() == '\0')
    body.pop_back();
  // The details text carries the token: it is taken from the body only, never from the address.
  if (script == WEB_SCRIPT_UPDATE_DETAILS)
    body = request.method == "POST" && body.compare(0, 2, "b=") == 0 ? body.substr(2) : "";
  *text = DecodePayload(key, body);
  if (text->empty())
    return "X BADD";

  if (script == WEB_SCRIPT_UPDATE_DETAILS)
  {
    std::string who = text->find("_EM_:") == 0 ? DetailsField(*text, "_EM_:") : DetailsField(*text, "_UN_:");
    if (!TokenIsFor(DetailsField(*text, "_TK_:"), who))
      return "X NOTK";
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto& [name, a] : m_accounts)
      if (a.name == who || a.email == who)
      {
        if (text->find("_CC_:") != std::string::npos)
          a.countryCode = DetailsField(*text, "_CC_:");
        if (text->find("_FB_:") != std::string::npos)
          a.extraId = DetailsField(*text, "_FB_:");
        return "Y ok";
      }
    return "X UNUN";
  }
  json::Object object;
  if (!EngJsonReadObjectFromString(&object, text->c_str()))
    return "X BADD";
  char token[64] = "", name[64] = "";
  EngJsonGetStringFromObjectElement(object, "tk", token, sizeof token, 0);
  if (script == WEB_SCRIPT_CHANGE_EMAIL)
  {
    char newEmail[128] = "";
    EngJsonGetStringFromObjectElement(object, "un", name, sizeof name, 0);
    EngJsonGetStringFromObjectElement(object, "ne", newEmail, sizeof newEmail, 0);
    if (!TokenIsFor(token, name))
      return "X NOTK";
    std::lock_guard<std::mutex> hold(m_lock);
    m_accounts[name].email = newEmail;
    return "Y ok";
  }
  if (script == WEB_SCRIPT_UPDATE_STATS)
  {
    // The sender's own token: the reporter's, or with no reporter the quitter reporting their own quit.
    EngJsonGetStringFromObjectElement(object, "reporter", name, sizeof name, 0);
    if (!name[0])
      EngJsonGetStringFromObjectElement(object, "quitter", name, sizeof name, 0);
    return name[0] && TokenIsFor(token, name) ? "Y ok" : "X NOTK";
  }
  if (script == WEB_SCRIPT_REPORT_PLAYER)
  {
    // A player report is signed by its reporter ("pn").
    EngJsonGetStringFromObjectElement(object, "pn", name, sizeof name, 0);
    if (!name[0] || !TokenIsFor(token, name))
      return "X NOTK";
    std::lock_guard<std::mutex> hold(m_lock);
    return m_reportReply;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  auto table = m_tables.find(path);
  return EncodeAnswer(key, table == m_tables.end() ? R"({"rc": 0})" : table->second);
}

void TestWebService::SetReportReply(const std::string& text)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_reportReply = text;
}

// ---- The account script ------------------------------------------------------------------------
TestWebAccount* TestWebService::FindLocked(const std::map<std::string, std::string>& f)
{
  for (auto& [name, a] : m_accounts)
    if ((f.count("un") && a.name == f.at("un")) || (f.count("em") && !a.email.empty() && a.email == f.at("em")) ||
        (f.count("fb") && !a.extraId.empty() && a.extraId == f.at("fb")))
      return &a;
  return nullptr;
}

std::string TestWebService::AccountScript(const std::string& form)
{
  std::map<std::string, std::string> f = DecodeForm(form);
  std::string ac = f["ac"];
  if (ac == "2")
    return SignIn(f);
  if (ac == "12")
    return ProviderSignIn(f);
  if (ac == "1")
    return Register(f);
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_databaseDown)
    return "X NODB";
  TestWebAccount* a = FindLocked(f);
  auto tokenFor = [&](const TestWebAccount& account) {
    auto it = m_tokens.find(f["tk"]);
    return it != m_tokens.end() && it->second == account.name;
  };
  if (ac == "0")
    return a ? "N" : "Y";
  if (ac == "10")
    return f["un"].find("Admin") != std::string::npos ? "N That name is reserved." : "Y";
  if (!a)
    return "X UNUN";
  if (ac == "3")
    return "Y";
  if (ac == "5")
    return tokenFor(*a) ? "Y " + AccountJson(*a) : "X NOTK";
  if (ac == "14")
  {
    if (!tokenFor(*a))
      return "X NOTK";
    std::string renewal = RandomText(48);
    m_renewals[renewal] = a->name;
    return "Y " + renewal;
  }
  if (ac == "13" || ac == "15")
  {
    auto renewal = m_renewals.find(f["rt"]);
    if (renewal == m_renewals.end() || renewal->second != a->name)
      return "X NOTK";
    if (ac == "15")
    {
      m_renewals.erase(renewal);
      return "Y";
    }
    return "Y " + NewTokenLocked(a->name);
  }
  if (ac == "6")
    return "Y " + std::to_string(a->status);
  if (ac == "7")
  {
    if (!tokenFor(*a))
      return "X NOTK";
    a->products.insert(f["pr"]);
    return "Y";
  }
  if (ac == "8")
  {
    if (!tokenFor(*a))
      return "X NOTK";
    const std::string& newName = f["nun"];
    if (m_accounts.count(newName))
      return "X NUNE";
    if (a->renamed)
      return "X UNCB";
    TestWebAccount moved = *a;
    moved.name = newName;
    moved.renamed = true;
    m_accounts.erase(a->name);
    m_accounts[newName] = moved;
    for (auto* tokens : {&m_tokens, &m_renewals})
      for (auto& [token, name] : *tokens)
        if (name == f["un"])
          name = newName;
    return "Y";
  }
  return "X BADD";
}

std::string TestWebService::SignIn(const std::map<std::string, std::string>& f)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_databaseDown)
    return "X NODB";
  TestWebAccount* a = FindLocked(f);
  if (!a)
    return "X UNUN";
  if (a->salt.empty())
    return "Y " + std::to_string(a->status) + "P";
  std::string digest = f.count("ph") ? ProofDigest(f.at("ph")) : "";
  if (digest.empty() || PasswordKey(a->salt, digest) != a->passwordKey)
    return "X PWBD";
  return "Y " + std::to_string(a->status) + " " + NewTokenLocked(a->name) + " " + AccountJson(*a);
}

// The fake provider's word: the token was issued to the user of extraId.
static bool ProviderVouches(const std::map<std::string, std::string>& tokens, const std::string& token,
                            const std::string& extraId)
{
  auto it = tokens.find(token);
  return !token.empty() && !extraId.empty() && it != tokens.end() && it->second == extraId;
}

std::string TestWebService::ProviderSignIn(const std::map<std::string, std::string>& f)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_databaseDown)
    return "X NODB";
  auto get = [&](const char* key) { auto it = f.find(key); return it == f.end() ? std::string() : it->second; };
  if (!ProviderVouches(m_providerTokens, get("pt"), get("fb")))
    return "X PTBD";
  std::map<std::string, std::string> byId = {{"fb", get("fb")}};
  TestWebAccount* a = FindLocked(byId);
  if (!a)
    return "X UNUN";
  return "Y " + std::to_string(a->status) + " " + NewTokenLocked(a->name) + " " + AccountJson(*a);
}

std::string TestWebService::Register(const std::map<std::string, std::string>& f)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_databaseDown)
    return "X NODB";
  auto get = [&](const char* key) { auto it = f.find(key); return it == f.end() ? std::string() : it->second; };
  std::string name = get("un"), email = get("em");
  if (m_accounts.count(name))
    return "X uname";
  if (!email.empty() && email.find('@') == std::string::npos)
    return "X bad_email";
  for (auto& [n, a] : m_accounts)
    if (!email.empty() && a.email == email)
      return "X email";
  TestWebAccount a;
  a.name = name;
  a.email = email;
  a.countryCode = get("cc");
  a.extraId = get("fb");
  a.status = 0;
  if (!a.extraId.empty() && !ProviderVouches(m_providerTokens, get("pt"), a.extraId))
    return "X PTBD";
  if (a.extraId.empty())
  {
    std::string digest = ProofDigest(get("ph"));
    if (digest.empty())
      return "X PWBD";
    a.salt = RandomText(16);
    a.passwordKey = PasswordKey(a.salt, digest);
  }
  m_accounts[name] = a;
  return "Y " + NewTokenLocked(name);
}
