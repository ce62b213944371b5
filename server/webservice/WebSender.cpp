// WebSender.cpp - sender keys of addresses, the cost of a request, and the body bound of a path.
#include "WebSender.h"

#include "WebCodec.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace
{
// An address's 16 bytes (IPv4 in its mapped form) and whether it is IPv4; false for no address.
bool AddressBytes(const std::string& numeric, in6_addr* six, bool* four)
{
  in_addr v4{};
  if (inet_pton(AF_INET, numeric.c_str(), &v4) == 1)
  {
    memset(six, 0, sizeof *six);
    six->s6_addr[10] = six->s6_addr[11] = 0xff;
    memcpy(six->s6_addr + 12, &v4, 4);
    *four = true;
    return true;
  }
  if (inet_pton(AF_INET6, numeric.c_str(), six) != 1)
    return false;
  *four = IN6_IS_ADDR_V4MAPPED(six);
  return true;
}

// The address with all but its first bits of prefix cleared, spelt "address/prefix" (IPv4 prefixes
// count the IPv4 bits); without a suffix when the prefix is the whole address.
std::string Prefix(in6_addr six, bool four, int bits)
{
  int keep = four ? 96 + bits : bits;
  for (int bit = keep; bit < 128; bit++)
    six.s6_addr[bit / 8] &= uint8_t(~(0x80u >> (bit % 8)));
  char text[INET6_ADDRSTRLEN] = "";
  if (four)
    inet_ntop(AF_INET, six.s6_addr + 12, text, sizeof text);
  else
    inet_ntop(AF_INET6, &six, text, sizeof text);
  return keep == 128 ? std::string(text) : std::string(text) + "/" + std::to_string(bits);
}

// The form of a request to the account script: the body of a POST, the query of a GET (as the core reads it).
const std::string& AccountForm(const WebRequest& request)
{
  return request.method == "POST" ? request.body : request.query;
}

// The account script's fields as the core reads them (nullopt: a form it refuses before any work).
std::optional<std::map<std::string, std::string>> AccountFields(const WebRequest& request)
{
  if (request.path != WebScriptPath(WS_ACCOUNTS))
    return std::nullopt;
  return webcodec::DecodeForm(AccountForm(request));
}

std::string Field(const std::map<std::string, std::string>& fields, const char* key)
{
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}
}  // namespace

std::string WebSenderKey(const std::string& numeric)
{
  in6_addr six{};
  bool four = false;
  if (!AddressBytes(numeric, &six, &four))
    return "";
  return Prefix(six, four, four ? 32 : 64);
}

std::string WebSenderNetwork(const std::string& numeric)
{
  in6_addr six{};
  bool four = false;
  if (!AddressBytes(numeric, &six, &four))
    return "";
  return Prefix(six, four, four ? 24 : 56);
}

bool WebRequestHashes(const WebRequest& request)
{
  // 1 registers with a new password, 2 signs in by password.
  auto fields = AccountFields(request);
  return fields && (Field(*fields, "ac") == "1" || Field(*fields, "ac") == "2");
}

std::string WebRequestAccount(const WebRequest& request)
{
  auto fields = AccountFields(request);
  return fields ? Field(*fields, "un") : "";
}

size_t WebRequestBodyBytes(const std::string& path, size_t most)
{
  // A form or a page asks for a few fields: the account script's form is refused past 8 KiB by the core.
  constexpr size_t kFormBytes = 8 * 1024;
  size_t payload = 0;
  for (int script = 0; script < WS_COUNT; script++)
    if (path == WebScriptPath(WebScriptId(script)))
      payload = WebScriptPayloadBytes(WebScriptId(script));
  // A payload is compressed (incompressible bytes grow a little) and then in base64 (4 characters for 3).
  size_t encoded = payload + payload / 8 + 64;
  encoded = encoded / 3 * 4 + 4;
  return std::min(most, std::max(kFormBytes, payload ? encoded + kFormBytes : 0));
}

WebReply WebBusyReply()
{
  return WebReply{200, "X NODB", "text/plain"};
}
