// EngSettings.cpp - the settings file: read once, then answered from memory under a lock.
#include "EngSettings.h"

#include "EngDebug.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

namespace
{
// Guards the four variables below. It is not recursive, so code that holds it must not call the
// public getters or Lookup, which lock it themselves.
std::mutex g_lock;
std::map<std::string, std::string> g_values;
std::string g_path;
bool g_loaded = false;
std::string g_serverField;  // the player's Server field, under g_lock

std::string Trim(const std::string& s)
{
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos)
    return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// An empty path or an empty environment variable counts as not given, and the next choice is
// tried.
std::string ResolvePath(const char* path)
{
  if (path && path[0])
    return path;
  const char* env = getenv(ENG_SETTINGS_ENV);
  if (env && env[0])
    return env;
  return ENG_SETTINGS_FILE_NAME;
}

// Caller holds g_lock.
bool LoadLocked(const char* path)
{
  g_values.clear();
  g_path = ResolvePath(path);
  // Set before the file is looked at, so a missing or unreadable file is not tried again on every
  // query.
  g_loaded = true;
  // No file is the usual case (every value its built-in default) and says nothing; a file that is there
  // but cannot be read (a folder, no permission, an I/O error) would silently give way to the defaults,
  // the addresses of an operator's own lobby among them: that is told.
  struct stat st;
  if (stat(g_path.c_str(), &st) != 0 && errno == ENOENT)
  {
    // Named by ZORVIK_SETTINGS but not there: a slip in the name would drop an operator's settings.
    const char* env = (!path || !path[0]) ? getenv(ENG_SETTINGS_ENV) : nullptr;
    // Checked only when no path was passed in, since only then did the name come from the
    // environment.
    if (env && env[0])
      DebugError(ENG_FN, "Settings file <%s> named by %s is missing: every setting takes its built-in default",
                 g_path.c_str(), ENG_SETTINGS_ENV);
    return false;
  }
  auto unreadable = [](const char* why) {
    DebugError(ENG_FN, "Settings file <%s> cannot be read (%s): every setting takes its built-in default", g_path.c_str(), why);
    return false;
  };
  // A missing file was handled above, so a failure here has another cause, such as a folder on the
  // path that may not be searched.
  if (stat(g_path.c_str(), &st) != 0)
    return unreadable(strerror(errno));
  if (S_ISDIR(st.st_mode))
    return unreadable("a folder");
  std::ifstream file(g_path, std::ios::binary);
  if (!file)
    return unreadable(strerror(errno ? errno : EACCES));
  std::string line;
  int number = 0;
  while (std::getline(file, line))
  {
    ++number;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';')
      continue;
    // Only the first '=' splits the line: "a=b=c" gives key "a" and value "b=c". "a=" stores an
    // empty value, which still counts as present.
    size_t eq = t.find('=');
    std::string key = eq == std::string::npos ? std::string() : Trim(t.substr(0, eq));
    if (key.empty())
    {
      DebugError(ENG_FN, "Bad line %d in <%s>", number, g_path.c_str());
      continue;
    }
    g_values[key] = Trim(t.substr(eq + 1));
  }
  // getline ends the loop both at the end of the file and on a read error, and bad() tells the two
  // apart. Values read before the error are kept.
  if (file.bad())
  {
    DebugError(ENG_FN, "Settings file <%s> could not be read to its end: the settings after line %d take their "
               "built-in defaults", g_path.c_str(), number);
  }
  DebugInfoFn(ENG_FN, "Settings file <%s>: %zu keys", g_path.c_str(), g_values.size());
  return true;
}

// The value of key, loading the file on first use. False when absent.
bool Lookup(const char* key, std::string* out)
{
  if (!key || !key[0])
    return false;
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_loaded)
    LoadLocked(nullptr);
  auto it = g_values.find(key);
  if (it == g_values.end())
    return false;
  *out = it->second;
  return true;
}
}  // namespace

bool EngSettingsLoad(const char* path)
{
  std::lock_guard<std::mutex> lock(g_lock);
  return LoadLocked(path);
}

std::string EngSettingsGetPath()
{
  std::lock_guard<std::mutex> lock(g_lock);
  return g_path;
}

bool EngSettingsHasKey(const char* key)
{
  std::string v;
  return Lookup(key, &v);
}

std::string EngSettingsGetString(const char* key, const char* def)
{
  std::string v;
  if (Lookup(key, &v))
    return v;
  return def ? def : "";
}

int EngSettingsGetInt(const char* key, int def)
{
  std::string v;
  if (!Lookup(key, &v))
    return def;
  // strtol signals overflow through errno and does not clear it on success, so an old ERANGE would
  // make a good value look bad.
  errno = 0;
  char* end = nullptr;
  long n = strtol(v.c_str(), &end, 10);
  // An empty value needs its own test, because strtol then stops at the terminating zero just as
  // it does after a complete number. "12x" fails on *end, and the bounds matter where long is
  // wider than int.
  if (v.empty() || *end || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
  {
    DebugError(ENG_FN, "Bad value for <%s>", key);
    return def;
  }
  return int(n);
}

double EngSettingsGetDouble(const char* key, double def)
{
  std::string v;
  if (!Lookup(key, &v))
    return def;
  errno = 0;
  char* end = nullptr;
  double d = strtod(v.c_str(), &end);
  // strtod accepts words such as "inf" and "nan", which the finite test turns away.
  if (v.empty() || *end || errno == ERANGE || !std::isfinite(d))
  {
    DebugError(ENG_FN, "Bad value for <%s>", key);
    return def;
  }
  return d;
}

// The whole value must match one of the words; an empty value matches none, so it is logged and
// gives def.
bool EngSettingsGetBool(const char* key, bool def)
{
  std::string v;
  if (!Lookup(key, &v))
    return def;
  static const char* const kTrue[] = {"1", "true", "yes", "on"};
  static const char* const kFalse[] = {"0", "false", "no", "off"};
  for (const char* t : kTrue)
    if (strcasecmp(v.c_str(), t) == 0)
      return true;
  for (const char* f : kFalse)
    if (strcasecmp(v.c_str(), f) == 0)
      return false;
  DebugError(ENG_FN, "Bad value for <%s>", key);
  return def;
}

std::string EngSettingsGetWebServiceAddress() { return EngServerResolve().web; }

// Builds the result in a local and copies it out only when every check has passed. "lan-box:8080/"
// gives https, host "lan-box" and port 8080, while "lan-box" alone keeps the default port 2995.
bool EngServerFieldParse(const std::string& text, EngServerField* out)
{
  EngServerField f;
  std::string rest = Trim(text);
  auto strip = [&rest](const char* scheme) {
    const size_t n = strlen(scheme);
    if (rest.size() < n || strncasecmp(rest.c_str(), scheme, n) != 0)
      return false;
    rest.erase(0, n);
    return true;
  };
  if (strip("http://"))
    f.https = false;
  else
    strip("https://");
  while (!rest.empty() && rest.back() == '/')
    rest.pop_back();
  // Everything after the first colon must be the port, so an IPv6 address is refused.
  const size_t colon = rest.find(':');
  f.host = rest.substr(0, colon);
  if (colon != std::string::npos)
  {
    const std::string port = rest.substr(colon + 1);
    // The limit of five digits keeps atoi from overflowing; the range check after it then rejects
    // values such as 0 and 70000.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
      return false;
    f.port = atoi(port.c_str());
    if (f.port < 1 || f.port > 65535)
      return false;
  }
  // A host name or an IPv4 address: letters, digits, '-', '.' (no scheme of another kind, no path).
  if (f.host.empty() || f.host.size() > ENG_SERVER_FIELD_MAX ||
      f.host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") != std::string::npos)
    return false;
  *out = f;
  return true;
}

// The trimmed text is stored even when it does not parse; EngServerResolve parses it again and
// then goes on as if no server were named. Null or blank text clears the field without a message.
void EngSettingsSetServerField(const char* text)
{
  std::string t = Trim(text ? text : "");
  EngServerField f;
  if (!t.empty() && !EngServerFieldParse(t, &f))
    DebugError(ENG_FN, "Bad Server <%.64s>: no server set", t.c_str());
  std::lock_guard<std::mutex> lock(g_lock);
  g_serverField = t;
}

std::string EngSettingsGetServerField()
{
  std::lock_guard<std::mutex> lock(g_lock);
  return g_serverField;
}

// Each host is taken from its own key, else from the Server field, else from the built-in default.
// With the field "lan-box:8080" and no keys, the web service is on port 8080, the lobby on lan-box
// at 2994 and STUN on lan-box at 3478. Every lookup takes g_lock separately, so the caller must
// not hold it, and a setting changed meanwhile may show in only part of the result.
EngServerAddresses EngServerResolve()
{
  EngServerAddresses a;
  EngServerField f;
  const bool field = EngServerFieldParse(EngSettingsGetServerField(), &f);
  std::string v;
  if (Lookup(ENG_SETTING_WEB_SERVICE, &v))
    a.web = v;
  else if (field)
    a.web = std::string(f.https ? "https://" : "http://") + f.host + ":" + std::to_string(f.port);
  else
    a.web = ENG_SETTING_WEB_SERVICE_DEFAULT;
  while (!a.web.empty() && a.web.back() == '/')
    a.web.pop_back();
  const bool lobbyKey = Lookup(ENG_SETTING_LOBBY_SERVER, &v);
  // Lookup leaves v alone when the key is absent, so v may still hold the web address here;
  // lobbyKey decides whether it may be used.
  a.lobbyHost = lobbyKey ? v : field ? f.host : ENG_SERVER_LOBBY_DEFAULT;
  a.lobbyPort = EngSettingsGetInt(ENG_SETTING_LOBBY_PORT, ENG_SERVER_LOBBY_PORT_DEFAULT);
  a.facilitatorPort = EngSettingsGetInt(ENG_SETTING_NATPT_PORT, ENG_SERVER_NATPT_PORT_DEFAULT);
  if (Lookup(ENG_SETTING_STUN_SERVER, &v))
    a.stun = v;
  else
    a.stun = field ? f.host + ":" + std::to_string(ENG_SERVER_STUN_PORT_DEFAULT) : ENG_SERVER_STUN_DEFAULT;
  // A key counts by being present, even when its value equals the built-in default.
  a.known = field || lobbyKey || EngSettingsHasKey(ENG_SETTING_WEB_SERVICE);
  return a;
}

void EngSettingsSet(const char* key, const char* value)
{
  if (!key || !key[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  // The file must be read before the value is stored; otherwise the first query would load it
  // later and clear what was set here.
  if (!g_loaded)
    LoadLocked(nullptr);
  // The value is stored as given, without the trimming that text from the file gets, so a number
  // with a trailing blank would be refused by the number getters.
  if (value)
    g_values[key] = value;
  else
    g_values.erase(key);
}
