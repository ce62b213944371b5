// TestWebService.cpp - the web service of server/webservice on the tests' loopback server.
#include "TestWebService.h"

#include "EngSettings.h"
#include "WebCodec.h"
#include "WebService.h"

namespace
{
// Runs a real WebServiceCore on an in-memory store behind a loopback HTTP server and points the
// program's web settings at it for the object's life. Requests arrive on the server's connection
// threads and go through Dispatch, which prefers what a test has set up over the core's own answer
// and records each call. The maps, the call list and the database flag are shared with the test's
// thread under m_lock, while account helpers go straight to the core and its store.
const std::string kAccounts = WebServiceScript(WEB_SCRIPT_ACCOUNTS).path;

// Undoes the request's wrapping from the outside in: trailing zero bytes first, then a leading
// "b=", then the payload coding. A body of "b=QUJD" followed by a zero thus passes "QUJD" on to be
// decoded.
std::string Deciphered(const std::string& key, const std::string& body)
{
  std::string text = body;
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  if (text.compare(0, 2, "b=") == 0)
    text = text.substr(2);
  return TestWebService::DecodePayload(key, text);
}
}  // namespace

TestWebService::TestWebService()
{
  // Whether each key existed is kept beside its value, since an absent setting and an empty one
  // both read as "" here. Both are read before the constructor overwrites them.
  m_hadAddress = EngSettingsHasKey(ENG_SETTING_WEB_SERVICE);
  m_oldAddress = EngSettingsGetString(ENG_SETTING_WEB_SERVICE, "");
  m_hadTimeout = EngSettingsHasKey(WEB_SETTING_TIMEOUT);
  m_oldTimeout = EngSettingsGetString(WEB_SETTING_TIMEOUT, "");
  WebServiceOptions options;
  // The tests sign in often: the least cost Argon2id takes (the stored form is the same).
  options.passwordPasses = 1;
  options.passwordMemoryBytes = 8192;
  // The fake sign-in provider: it vouches for the tokens a test gave it.
  options.providerVouches = [this](const std::string& token, const std::string& extraId) {
    // Runs inside the core's Handle, so the caller must not already hold m_lock: std::mutex is not
    // recursive.
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_providerTokens.find(token);
    return it != m_providerTokens.end() && it->second == extraId;
  };
  // The core must exist before the server, whose connection threads may call Dispatch as soon as
  // it listens; Url then needs the server for its port.
  m_core = std::make_unique<WebServiceCore>(OpenWebStore(":memory:", ""), options);
  m_server = std::make_unique<TestHttpServer>([this](const TestHttpRequest& r) { return Dispatch(r); });
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, Url().c_str());
  EngSettingsSet(WEB_SETTING_TIMEOUT, "2");
}

TestWebService::~TestWebService()
{
  // The server goes first because its connection threads use the core, the maps and the lock of
  // this object.
  m_server.reset();
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, m_hadAddress ? m_oldAddress.c_str() : nullptr);
  EngSettingsSet(WEB_SETTING_TIMEOUT, m_hadTimeout ? m_oldTimeout.c_str() : nullptr);
}

std::string TestWebService::Url(const std::string& path) const
{
  return "http://127.0.0.1:" + std::to_string(m_server->Port()) + path;
}

// Replaces an earlier route for the path. A fixed reply from SetReply still wins over it.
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

// Looks at the test's own files first, then asks the core with a GET, outside the lock. Fixed
// replies, routes and tables are not consulted, and a missing file gives "" just as an empty one
// does.
std::string TestWebService::File(const std::string& path)
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_files.find(path);
    if (it != m_files.end())
      return it->second;
  }
  WebReply reply = m_core->Handle(WebRequest{"GET", path, "", "", "127.0.0.1"});
  return reply.status == 200 ? reply.body : "";
}

// The text is encoded anew for each request, and is sent only when the request's body deciphers to
// something; otherwise the answer is "X BADD".
void TestWebService::SetTable(const std::string& path, const std::string& jsonText)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_tables[path] = jsonText;
}

void TestWebService::SetVersionReply(const std::string& text) { m_core->SetVersionReply(text); }
void TestWebService::SetReportReply(const std::string& text) { m_core->SetReportReply(text); }

void TestWebService::AddAccount(const std::string& name, const std::string& password, const std::string& email,
                                const std::string& countryCode, int status)
{
  m_core->AddAccount(name, password, email, countryCode, status);
}

// Sets no password. The fake provider vouches for this extraId only with a token that
// AddProviderToken registered under the same one.
void TestWebService::AddProviderAccount(const std::string& name, const std::string& extraId, const std::string& email)
{
  StoredAccount a;
  a.name = name;
  a.extraId = extraId;
  a.email = email;
  a.status = 1;
  m_core->Store().CreateAccount(&a);
}

std::optional<StoredAccount> TestWebService::Stored(const std::string& name)
{
  return m_core->Store().FindByName(name);
}

bool TestWebService::HasAccount(const std::string& name) { return Stored(name).has_value(); }

// A snapshot: changing it does not touch the store, and an unknown name gives a default-made
// account.
TestWebAccount TestWebService::Account(const std::string& name)
{
  auto a = Stored(name);
  if (!a)
    return TestWebAccount{};
  TestWebAccount t;
  t.name = a->name;
  t.email = a->email;
  t.countryCode = a->country;
  t.extraId = a->extraId;
  t.avatarExt = a->avatarExt;
  t.status = a->status;
  t.renamed = a->renamed;
  t.salt = a->salt;
  t.passwordKey = a->passwordKey;
  for (const std::string& product : m_core->Store().Products(a->id))
    t.products.insert(product);
  return t;
}

std::string TestWebService::IssueToken(const std::string& name)
{
  auto a = Stored(name);
  return a ? m_core->IssueToken(a->id) : std::string();
}

void TestWebService::AddProviderToken(const std::string& token, const std::string& extraId)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_providerTokens[token] = extraId;
}

// Revokes session tokens as well as renewal ones; an unknown name changes nothing.
void TestWebService::RevokeRenewals(const std::string& name)
{
  if (auto a = Stored(name))
  {
    m_core->Store().RevokeTokens(a->id, TokenKind::Renewal);
    m_core->Store().RevokeTokens(a->id, TokenKind::Session);
  }
}

// Affects only HTTP requests to the accounts script that no reply, route, file or table catches
// first. The helpers that use the store directly keep working.
void TestWebService::SetDatabaseDown(bool down)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_databaseDown = down;
}

// A copy, in the order the answers were ready, which can differ from arrival order when requests
// overlap.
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
  // Leniently, for tests that look at what the game sent: a value that does not decode is shown so.
  std::map<std::string, std::string> fields;
  size_t at = 0;
  // With "<=", a form ending in "&" gives one last empty pair, which is skipped for having no "=".
  while (at <= form.size())
  {
    size_t end = form.find('&', at);
    std::string pair = form.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Splits at the first "=" only, so base64 padding stays in the value. "ac=x&nm=QWRh" gives ac
    // "x" as sent and nm "Ada"; a repeated key keeps its last value.
    size_t eq = pair.find('=');
    if (eq != std::string::npos)
    {
      std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
      bool raw = key == "ac" || key == "cc" || key == "ph" || key == "tk" || key == "rt";
      fields[key] = raw ? value : webcodec::Base64Decode(value).value_or("<bad base64>");
    }
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return fields;
}

// Failure to decode gives "", the same as an empty payload. Zero bytes at the end are dropped,
// including the one EncodeAnswer adds.
std::string TestWebService::DecodePayload(const std::string& key, const std::string& text)
{
  std::string out = webcodec::DecodePayload(key, text, 64 * 1024 * 1024).value_or("");
  while (!out.empty() && out.back() == '\0')
    out.pop_back();
  return out;
}

std::string TestWebService::EncodeAnswer(const std::string& key, const std::string& text)
{
  return "Y " + webcodec::EncodePayload(key, text + std::string(1, '\0')).value_or("");
}

// Chooses by path in a fixed order: set reply, non-empty route, file, table, database-down answer,
// then the core.
TestHttpReply TestWebService::Dispatch(const TestHttpRequest& request)
{
  TestWebCall call{request.method, request.path, request.method == "POST" ? request.body : request.query, ""};
  TestHttpReply reply;
  Route route;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto fixed = m_replies.find(request.path);
    auto own = m_routes.find(request.path);
    if (own != m_routes.end() && !own->second)
      own = m_routes.end();  // a route set to nothing: the service's own answer again
    auto file = m_files.find(request.path);
    auto table = m_tables.find(request.path);
    if (fixed != m_replies.end())
      reply = fixed->second;
    else if (own != m_routes.end())
      route = own->second;
    else if (file != m_files.end())
    {
      reply.body = file->second;
      reply.contentType = "application/octet-stream";
    }
    else if (table != m_tables.end())
    {
      std::string key;
      // Finds the key of the script that owns this path; the key stays empty when no script has
      // it.
      for (int s = 0; s < WEB_SCRIPT_COUNT; s++)
        if (request.path == WebServiceScript(WebScript(s)).path)
          key = WebServiceKey(WebScript(s));
      call.text = Deciphered(key, request.body);
      reply.body = call.text.empty() ? "X BADD" : EncodeAnswer(key, table->second);
    }
    else if (m_databaseDown && request.path == kAccounts)
      reply.body = "X NODB";
    else
      route = [this, &call](const TestHttpRequest& r) {
        // The core fills call.text through the pointer. Capturing call by reference holds because
        // the route is run before Dispatch returns.
        WebReply answer = m_core->Handle(WebRequest{r.method, r.path, r.query, r.body, "127.0.0.1"}, &call.text);
        TestHttpReply out;
        out.status = answer.status;
        out.body = answer.body;
        out.contentType = answer.contentType;
        return out;
      };
  }
  // Called on a copy and without m_lock, as the core's provider check takes that lock and a test's
  // route may call this object's setters.
  if (route)
    reply = route(request);
  // Records the whole body, even when the reply is to be cut short, never sent or replaced by raw
  // bytes.
  call.reply = reply.body;
  std::lock_guard<std::mutex> hold(m_lock);
  m_calls.push_back(call);
  return reply;
}
