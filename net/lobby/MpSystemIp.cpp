// MpSystemIp.cpp - the computer's addresses for the lobby login (cached for the program's life), the
// private-address test, the web scripts' addresses, and the neutral numbers log lines show in place of
// addresses.
#include "MpSystem.h"
#include "MpSystemText.h"

#include "EngDebug.h"
#include "EngInternetThread.h"
#include "EngSettings.h"
#include "MpLocalAddresses.h"

#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace
{
// The longest dotted IPv4 text has 15 characters, four groups of three digits and three dots,
// which leaves one for the terminator.
constexpr size_t kIpChars = 16;
constexpr size_t kNameChars = 256;

// The caches: written by whichever thread runs MpSystemGetIpAddresses (the login's "GetLocalIP"
// thread, which may outlive its wait), read by the login.
std::mutex g_ipLock;
char g_externalIp[kIpChars] = "";
char g_localPublicIp[kIpChars] = "";
char g_localLanIp[kIpChars] = "";
char g_computerName[kNameChars] = "";
// A count rather than a flag, because calls may overlap on different threads: MpSystemIsGettingIps
// stays true until the last one ends.
std::atomic<int> g_gettingIps{0};  // how many calls are at work
std::atomic<bool> g_ipVerbose{false};


void SetError(char* errorText, const char* text)
{
  // The error is logged even when the caller passes no buffer. A buffer, when given, must hold 128
  // characters.
  DebugError(ENG_FN, "%s", text);
  if (errorText)
    MpSystemCopyText(errorText, 128, text);
}

double Seconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsLoopbackHost(const std::string& url)
{
  // The colon or slash after localhost keeps a longer host name that merely begins with that word
  // from matching; the bare address without either is compared whole below.
  for (const char* prefix : {"http://127.", "http://localhost:", "http://localhost/"})
    if (url.rfind(prefix, 0) == 0)
      return true;
  return url == "http://localhost";
}
}  // namespace

void MpSystemSetIpVerbose(bool on) { g_ipVerbose = on; }
bool MpSystemIsGettingIps() { return g_gettingIps.load() > 0; }

void MpSystemClearIpCaches()
{
  // A call of MpSystemGetIpAddresses already at work holds its own copies and may fill the caches
  // again when it ends.
  std::lock_guard<std::mutex> lock(g_ipLock);
  g_externalIp[0] = g_localPublicIp[0] = g_localLanIp[0] = g_computerName[0] = 0;
}

void MpSystemGetCachedIpAddresses(char* external, char* localPublic, char* localLan)
{
  std::lock_guard<std::mutex> lock(g_ipLock);
  MpSystemCopyText(external, kIpChars, g_externalIp);
  MpSystemCopyText(localPublic, kIpChars, g_localPublicIp);
  MpSystemCopyText(localLan, kIpChars, g_localLanIp);
}

bool MpSystemIsIPv4Text(const char* text)
{
  in_addr address;
  // inet_pton wants all four decimal numbers, so shortened forms are refused. Null, empty and
  // overlong texts are refused before it is asked.
  return text && text[0] && std::strlen(text) < kIpChars && inet_pton(AF_INET, text, &address) == 1;
}

std::string MpSystemWebScriptUrl(const char* script)
{
  std::string base = EngSettingsGetWebServiceAddress();
  // Addresses travel to the lobby and the server's address decides where logins go: only a service
  // reached over https (or a test service on this computer) is asked.
  if (base.rfind("https://", 0) != 0 && !IsLoopbackHost(base))
  {
    DebugError(ENG_FN, "The web service [%s] is not reached over https: not asked.", base.c_str());
    return std::string();
  }
  // The two texts are joined as they are, with no slash added, so one of them must bring it.
  return base + script;
}

int MpSystemIsLocalIPAddress(const char* ip, bool allowLoopback)
{
  if (!ip || !ip[0])
    return 0;
  // When loopback is not allowed these two give 0, the same answer as a public address. Callers
  // that use the result as a yes or no count both 1 and 2 as local.
  if (!std::strcmp(ip, "127.0.0.1") || !std::strcmp(ip, "127.0.1.1"))
    return allowLoopback ? 2 : 0;
  // The dots in the prefixes matter: without the one after 10, an address beginning with 100 would
  // count as private.
  if (!std::strncmp(ip, "10.", 3) || !std::strncmp(ip, "192.168.", 8))
    return 1;
  // 172.16.0.0/12: a second number of exactly two digits, 16 to 31.
  if (!std::strncmp(ip, "172.", 4) && std::isdigit((unsigned char)ip[4]) && std::isdigit((unsigned char)ip[5]) &&
      ip[6] == '.')
  {
    // "172.20." gives 2 * 10 + 0 = 20 and is private; "172.5." never gets here, because its sixth
    // character is a dot. The tests above run left to right and stop at the terminator, so a short
    // text is not read past its end.
    int second = (ip[4] - '0') * 10 + (ip[5] - '0');
    if (second >= 16 && second <= 31)
      return 1;
  }
  return 0;
}

bool MpSystemGetExternalPublicIPAddress(char* out, char* errorText)
{
  if (out)
    out[0] = 0;
  // The caller's public address, which STUN tells over plain UDP too: a service the player reaches
  // over plain http may say it as well (where the lobby is comes only over https: MpSystemWebScriptUrl).
  const std::string base = EngSettingsGetWebServiceAddress();
  // An address with neither prefix gives an empty url, and the test below then fails without any
  // request being made.
  std::string url = base.rfind("https://", 0) == 0 || base.rfind("http://", 0) == 0 ? base + MP_SCRIPT_EXTERNAL_IP : "";
  char answer[64] = "";
  unsigned size = 0;
  char error[ENG_INTERNET_ERROR_TEXT_SIZE] = "";
  if (url.empty() || !EngInternetConnectAndReadURL(url.c_str(), answer, sizeof(answer), &size, error, "IP", 10))
  {
    if (g_ipVerbose)
      DebugInfo("IP> (Web) Could not get external public IP.");
    if (errorText)
      MpSystemCopyText(errorText, 128, "Could not get external public IP.");
    return false;
  }
  // Only line ends are cut from the tail: a nine-character answer ending in CR and LF becomes
  // seven characters, the length of the shortest dotted address. A trailing space stays and makes
  // the IPv4 test refuse the answer.
  size_t length = std::strlen(answer);
  while (length > 0 && (answer[length - 1] == '\n' || answer[length - 1] == '\r'))
    answer[--length] = 0;
  // Only a dotted IPv4 address is taken: the answer is published to every player of the lobby.
  if (length < 7 || length >= kIpChars || !MpSystemIsIPv4Text(answer))
  {
    if (g_ipVerbose)
      DebugInfo("IP> (Web) Got invalid external public IP [%s].", answer);
    return false;
  }
  if (g_ipVerbose)
    DebugInfo("IP> (Web) Got external public IP [%s].", answer);
  if (out)
    std::memcpy(out, answer, length + 1);  // the length checked above fits the caller's kIpChars
  return true;
}

bool MpSystemGetIpGetIpAddressUsingWinsock(char* localPublic, char* localLan, char* computerName, char* errorText)
{
  MpSystemCopyText(localPublic, kIpChars, "");
  MpSystemCopyText(localLan, kIpChars, "");
  MpSystemCopyText(computerName, kNameChars, "");
  // The buffer starts as zeros and gethostname is told one byte less, so the name stays terminated
  // even when it is cut short.
  char host[kNameChars] = "";
  if (gethostname(host, sizeof(host) - 1) != 0)
  {
    SetError(errorText, "gethostname() failed");
    return false;
  }
  // The name is handed over before the addresses are looked up, so the caller has it even when no
  // address is found and the result is false.
  MpSystemCopyText(computerName, kNameChars, host);
  // The interfaces themselves: the host name of a Debian computer resolves to 127.0.1.1.
  char publicIp[kIpChars] = "", lanIp[kIpChars] = "";
  MpGetLocalAddresses(publicIp, lanIp);
  if (!publicIp[0] && !lanIp[0])
  {
    if (g_ipVerbose)
      DebugInfo("IP> (WinSock) No IP Address");
    return false;
  }
  MpSystemCopyText(localPublic, kIpChars, publicIp);
  MpSystemCopyText(localLan, kIpChars, lanIp);
  // The result speaks only of the addresses asked for: a caller that passes just computerName gets
  // false although the name was filled in.
  return (localPublic && localPublic[0]) || (localLan && localLan[0]);
}

bool MpSystemGetIpAddresses(char* external, char* localPublic, char* localLan, char* computerName, char* errorText)
{
  if (!external && !localPublic && !localLan && !computerName)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  MpSystemCopyText(external, kIpChars, "");
  MpSystemCopyText(localPublic, kIpChars, "");
  MpSystemCopyText(localLan, kIpChars, "");
  MpSystemCopyText(computerName, kNameChars, "");
  // Counted only after the argument check, so that early return leaves the count alone. From here
  // on there is no return before the matching decrement at the end; one added between them must
  // decrement too, or MpSystemIsGettingIps stays true.
  g_gettingIps++;
  double start = Seconds();
  char ext[kIpChars] = "", pub[kIpChars] = "", lan[kIpChars] = "", name[kNameChars] = "";
  {
    // The caches are copied and the lock released at once, because the web request and the
    // interface lookup below may take long and readers of the caches must not wait for them.
    std::lock_guard<std::mutex> lock(g_ipLock);
    MpSystemCopyText(ext, sizeof(ext), g_externalIp);
    MpSystemCopyText(pub, sizeof(pub), g_localPublicIp);
    MpSystemCopyText(lan, sizeof(lan), g_localLanIp);
    MpSystemCopyText(name, sizeof(name), g_computerName);
  }
  // A failed request leaves ext empty and the local addresses are still looked up. When the
  // external address is not asked for, a cached one is blanked, so that the comparison further
  // down cannot drop the local public address in favour of a value the caller never receives.
  if (external)
  {
    if (ext[0])
    {
      if (g_ipVerbose)
        DebugInfo("IP> Using previous external public IP [%s].", ext);
    }
    else
      MpSystemGetExternalPublicIPAddress(ext, errorText);
  }
  else
    ext[0] = 0;
  double externalTime = Seconds();
  if (g_ipVerbose && external)
    DebugInfo("IP> Time to get external: %.2f", externalTime - start);
  if (localPublic || localLan || computerName)
  {
    // The interfaces are asked only when a requested value is missing from the cache. The answers
    // then fill just the empty values, so a cached one is kept over a newly found one until
    // MpSystemClearIpCaches.
    bool needed = (localPublic && !pub[0]) || (localLan && !lan[0]) || (computerName && !name[0]);
    if (g_ipVerbose)
    {
      if (localPublic && pub[0])
        DebugInfo("IP> Using previous local public IP [%s].", pub);
      if (localLan && lan[0])
        DebugInfo("IP> Using previous local lan IP [%s].", lan);
      if (computerName && name[0])
        DebugInfo("IP> Using previous local comp name [%s].", name);
    }
    if (needed)
    {
      char p[kIpChars] = "", l[kIpChars] = "", n[kNameChars] = "";
      MpSystemGetIpGetIpAddressUsingWinsock(p, l, n, errorText);
      if (!pub[0])
        MpSystemCopyText(pub, sizeof(pub), p);
      if (!lan[0])
        MpSystemCopyText(lan, sizeof(lan), l);
      if (!name[0])
        MpSystemCopyText(name, sizeof(name), n);
    }
  }
  if (!localPublic)
    pub[0] = 0;
  if (!localLan)
    lan[0] = 0;
  if (!computerName)
    name[0] = 0;
  // Loopback is allowed in this test and the next so that it yields 2 and is dropped like a
  // private address. The LAN test passes false for the opposite reason: there loopback yields 0
  // and fails as not private.
  if (ext[0] && MpSystemIsLocalIPAddress(ext, true))
  {
    if (g_ipVerbose)
      DebugInfo("IP> External public IP [%s] is on LAN - not using it.", ext);
    ext[0] = 0;
  }
  if (pub[0] && MpSystemIsLocalIPAddress(pub, true))
  {
    if (g_ipVerbose)
      DebugInfo("IP> Local public IP [%s] is on LAN - not using it.", pub);
    pub[0] = 0;
  }
  if (lan[0] && !MpSystemIsLocalIPAddress(lan, false))
  {
    if (g_ipVerbose)
      DebugInfo("IP> Local LAN IP [%s] is not on LAN - not using it.", lan);
    lan[0] = 0;
  }
  // Equal addresses mean that the computer holds its public address itself; it is then reported
  // once, as the external one.
  if (ext[0] && !std::strcmp(ext, pub))
  {
    if (g_ipVerbose)
      DebugInfo("IP> External and local public IPs are the same [%s] - not using the local public IP.", ext);
    pub[0] = 0;
  }
  bool any = false;
  {
    std::lock_guard<std::mutex> lock(g_ipLock);
    struct Out
    {
      char* value;
      char* to;
      size_t size;
      char* cache;
      const char* label;
    } outs[] = {{ext, external, kIpChars, g_externalIp, "IP> Got external public IP [%s]."},
                {pub, localPublic, kIpChars, g_localPublicIp, "IP> Got local public IP [%s]."},
                {lan, localLan, kIpChars, g_localLanIp, "IP> Got local lan IP [%s]."},
                {name, computerName, kNameChars, g_computerName, "IP> Got local comp name [%s]."}};
    for (Out& o : outs)
    {
      // An empty value is skipped, so a failed lookup or a dropped address does not erase what the
      // cache already holds. One requested value that was found is enough for the call to return
      // true.
      if (!o.value[0] || !o.to)
        continue;
      any = true;
      if (g_ipVerbose)
        DebugInfo(o.label, o.value);
      MpSystemCopyText(o.to, o.size, o.value);
      if (std::strcmp(o.cache, o.value))
        MpSystemCopyText(o.cache, o.size, o.value);
    }
  }
  if (g_ipVerbose)
    DebugInfo("IP> Time to get ips: %.2f (Total: %.2f)", Seconds() - externalTime, Seconds() - start);
  g_gettingIps--;
  return any;
}

// ================================================================================================
// Neutral numbers for the log
// ================================================================================================
unsigned MpsGetIpAsNumber(const char* ip)
{
  if (!ip || !ip[0])
    return 0;
  // Digits are weighted from the left, 1, 20, 400 and 8000, and hexadecimal letters are accepted
  // for IPv6 text. "12" gives 1 * 1 + 2 * 20 = 41.
  static const unsigned kWeights[4] = {1, 20, 400, 8000};
  unsigned sum = 0, group = 0, separators = 0;
  int digits = 0;
  for (const char* c = ip; *c; c++)
  {
    if (*c == '.' || *c == ':')
    {
      // The first separator adds nothing extra, the second 100000, the third 200000. "12.3.4"
      // gives 41, then 3 + 100000, then 4: 100048, shown as 186D0. Group values are simply summed,
      // so "12.3" and "3.12" both give 44, and equal numbers do not prove equal addresses.
      sum += group + separators * 100000;
      separators++;
      group = 0;
      digits = 0;
      continue;
    }
    int value = -1;
    if (*c >= '0' && *c <= '9')
      value = *c - '0';
    else if (*c >= 'a' && *c <= 'f')
      value = *c - 'a' + 10;
    else if (*c >= 'A' && *c <= 'F')
      value = *c - 'A' + 10;
    if (value < 0)
    {
      DebugError(ENG_FN, "Bad char '%c' in IP.", *c);
      continue;
    }
    // A fifth digit in a group is logged and left out, which also keeps the index within the four
    // weights.
    if (digits >= 4)
    {
      DebugError(ENG_FN, "Bad div_i: %d", digits);
      continue;
    }
    group += unsigned(value) * kWeights[digits++];
  }
  return sum + group;
}

std::string MpSystemShowIPAndPort(const char* ip, unsigned port)
{
  // The longest result has 8 hexadecimal and 10 decimal digits with brackets and colon, 21
  // characters, so it fits.
  char text[48];
  std::snprintf(text, sizeof(text), "[%X:%u]", MpsGetIpAsNumber(ip), port);
  return text;
}

std::string MpSystemShowIP(const char* ip)
{
  // Text with a port has the form address|port, split at the last bar. Without a digit after the
  // bar the whole text is numbered, and the bar itself is logged as a bad character. A null
  // address shows as [0].
  const char* bar = ip ? std::strrchr(ip, '|') : nullptr;
  if (bar && bar[1] >= '0' && bar[1] <= '9')
    return MpSystemShowIPAndPort(std::string(ip, bar).c_str(), unsigned(std::strtoul(bar + 1, nullptr, 10)));
  char text[48];
  std::snprintf(text, sizeof(text), "[%X]", MpsGetIpAsNumber(ip));
  return text;
}
