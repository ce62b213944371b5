// LobbyProtocol.cpp - builders and strict parsers of the lobby's messages (see LobbyProtocol.h).
//
// Index
//   1. Code names
//   2. Writer and reader (every byte goes through them: bounds, terminators and the drop log line)
//   3. Field checks (game types, results, addresses, GUID texts)
//   4. Header messages
//   5. Login
//   6. Chat
//   7. Players list
//   8. Lobby games
//   9. Joining
//  10. External messages
//  11. The join handshake's proof
#include "LobbyProtocol.h"

#include "EngDebug.h"
#include "WireDigest.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <string_view>
#include <utility>

// ================================================================================================
// 1. Code names

namespace
{
// One row for each message of LOBBY_CODES: its number, its name for the log and the senders value
// that LobbyCodeSenders hands out.
struct CodeRow
{
  int code;
  const char* name;
  uint8_t senders;
};
#define LOBBY_CODE_ROW(name, code, senders) {code, #name, senders},
// Built from the LOBBY_CODES list, so a message added there gets its name and senders here without
// another edit.
constexpr CodeRow kCodes[] = {LOBBY_CODES(LOBBY_CODE_ROW)};
#undef LOBBY_CODE_ROW

// A plain search from the top, null for a code not in the list; both lookups below turn that null
// into a default of their own.
const CodeRow* FindCode(int code)
{
  for (const CodeRow& c : kCodes)
    if (c.code == code)
      return &c;
  return nullptr;
}
}  // namespace

const char* MpSystemGetMessageName(int code)
{
  const CodeRow* c = FindCode(code);
  // The placeholder keeps the result printable, because the reader logs this name even when a
  // message is dropped.
  return c ? c->name : "???";
}

uint8_t LobbyCodeSenders(int code)
{
  const CodeRow* c = FindCode(code);
  // An unlisted code has no senders at all.
  return c ? c->senders : 0;
}

// ================================================================================================
// 2. Writer and reader

namespace
{
// Collects a message from its code byte onwards. Each call appends one field and returns the
// writer, so a builder's chain reads in wire order and must match the reads of its parser one for
// one.
class Writer
{
public:
  explicit Writer(uint8_t code) { bytes.push_back(code); }
  Writer& U8(uint8_t v)
  {
    bytes.push_back(v);
    return *this;
  }
  // High byte first: 0x1234 goes out as 0x12, 0x34.
  Writer& U16(uint16_t v)
  {
    bytes.push_back(uint8_t(v >> 8));
    bytes.push_back(uint8_t(v));
    return *this;
  }
  // Two U16 halves, the high one first, so 0x01020304 goes out as 1, 2, 3, 4.
  Writer& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
  // A text in a field of width bytes: at most width - 1 characters, zero padded.
  Writer& Text(const std::string& text, size_t width)
  {
    // A width of 0 writes nothing, which is how an absent ticket takes no bytes. Without this test
    // width - 1 would wrap to a huge number.
    if (width == 0)
      return *this;
    // A text with a zero inside ends there, as a reader will see it.
    const size_t n = std::min(std::min(text.find('\0'), text.size()), width - 1);
    const size_t at = bytes.size();
    // The whole field is zeroed first and at most width - 1 characters are copied over it, so its
    // last byte stays zero: "ABCD" in a field of 3 becomes A, B, 0.
    bytes.resize(at + width, 0);
    memcpy(bytes.data() + at, text.data(), n);
    return *this;
  }
  Writer& Zeros(size_t n)
  {
    bytes.resize(bytes.size() + n, 0);
    return *this;
  }
  Writer& Bytes(LobbySpan span)
  {
    bytes.insert(bytes.end(), span.begin(), span.end());
    return *this;
  }
  // Moves the bytes out, so a writer is finished after this call.
  LobbyBytes Done() { return std::move(bytes); }

private:
  LobbyBytes bytes;
};

// Reads a message field by field from its first byte. The first fault stops the reading (later reads
// give zeros and empty texts) and is what Done logs.
class Reader
{
public:
  Reader(const char* fn, LobbySpan bytes, uint8_t code) : fn(fn), bytes(bytes), code(code)
  {
    // The code byte is checked and consumed here, so a parser's first read is the byte after it.
    // After a fault the position stays 0, but no later read looks at the bytes.
    if (bytes.empty())
      Fail("empty");
    else if (bytes[0] != code)
      Fail("wrong code");
    else
      at = 1;
  }
  uint8_t U8()
  {
    if (!Need(1))
      return 0;
    return bytes[at++];
  }
  uint16_t U16()
  {
    if (!Need(2))
      return 0;
    // High byte first, the mirror of the writer's U16.
    const uint16_t v = uint16_t(bytes[at] << 8 | bytes[at + 1]);
    at += 2;
    return v;
  }
  uint32_t U32()
  {
    // The high half is read in a statement of its own: inside one expression the order of the two
    // reads would not be fixed.
    const uint32_t high = U16();
    return high << 16 | U16();
  }
  // Skips nothing when too few bytes are left, but the fault is recorded, so the message is still
  // dropped.
  void Skip(size_t n) { at += Need(n) ? n : 0; }
  // A text field of width bytes: the characters before its first zero; a field without one is a fault.
  std::string Text(size_t width)
  {
    if (!Need(width))
      return "";
    const uint8_t* field = bytes.data() + at;
    const uint8_t* end = std::find(field, field + width, uint8_t(0));
    // The position moves past the whole field, not just past the text; whatever follows the first
    // zero is ignored.
    at += width;
    if (end == field + width)
    {
      Fail("unterminated text");
      return "";
    }
    return std::string(reinterpret_cast<const char*>(field), size_t(end - field));
  }
  LobbySpan Rest()
  {
    // Gives a view into the message, not a copy, and moves to the end so that Done finds nothing
    // left over. After a fault the view is empty.
    const LobbySpan rest = ok ? bytes.subspan(at) : LobbySpan();
    at = bytes.size();
    return rest;
  }
  // 0 after a fault, so code that branches on the bytes left must not take 0 to mean a complete
  // message.
  size_t Left() const { return ok ? bytes.size() - at : 0; }
  size_t Size() const { return bytes.size(); }
  // Records a fault (the first one counts); always false, so a check reads "if (bad) return r.Fail(..)".
  bool Fail(const char* why)
  {
    // Later faults are mostly results of the first one, so only the first reason is kept for the
    // log.
    if (ok)
    {
      ok = false;
      fault = why;
    }
    return false;
  }
  // Returns the condition, so checks joined with && stop at the first one that fails.
  bool Check(bool good, const char* why) { return good || Fail(why); }
  bool Ok() const { return ok; }
  // The message must end exactly here. False (with the drop logged) after any fault.
  bool Done()
  {
    // Bytes left over are a fault as well: a parser has to consume the exact length it was given.
    if (ok && at != bytes.size())
      Fail("too long");
    if (!ok)
      DebugError(fn, "Dropped %s message of %zu bytes: %s", MpSystemGetMessageName(code), bytes.size(), fault);
    return ok;
  }

private:
  bool Need(size_t n)
  {
    if (!ok)
      return false;
    // Written as a subtraction because the position never passes the size, while adding a large n
    // to it could wrap. With 10 bytes, position 8 and n = 4, the 2 left are too few.
    if (bytes.size() - at < n)
      return Fail("too short");
    return true;
  }

  const char* fn;
  LobbySpan bytes;
  uint8_t code;
  size_t at = 0;
  bool ok = true;
  const char* fault = "";
};

// Hands a message read whole to the caller; the caller's record is left alone when it was dropped.
template <class Msg>
bool Finish(Reader& r, Msg&& msg, std::remove_cvref_t<Msg>* out)
{
  // Done comes before the assignment, which is what leaves the caller's record untouched on a
  // fault.
  if (!r.Done())
    return false;
  *out = std::forward<Msg>(msg);
  return true;
}

// Messages of the code, a zero and four u16 ids (GET_PLAYER_DETAILS, LOBBY_JOIN_FORWARD_V6: the records
// keep the ids in wire order).
struct FourIds
{
  uint16_t id[4];
};
LobbyBytes BuildFourIds(uint8_t code, const FourIds& ids)
{
  return Writer(code).U8(0).U16(ids.id[0]).U16(ids.id[1]).U16(ids.id[2]).U16(ids.id[3]).Done();
}
bool ParseFourIds(const char* fn, LobbySpan bytes, uint8_t code, FourIds* out)
{
  Reader r(fn, bytes, code);
  r.Skip(1);
  // The reads sit in braces, which fixes their order from left to right; as arguments in
  // parentheses they could run in any order and mix up the ids.
  FourIds ids = {{r.U16(), r.U16(), r.U16(), r.U16()}};
  return Finish(r, std::move(ids), out);
}

// ================================================================================================
// 3. Field checks

bool IsIPv4Text(const std::string& text)
{
  in_addr address;
  // inet_pton takes only four dotted decimal parts, so host names and shortened forms are refused.
  return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool IsIPv4OrEmpty(const std::string& text) { return text.empty() || IsIPv4Text(text); }

// An empty text is not digits. The length limit also keeps the number small enough for a caller to
// convert.
bool IsDigits(const std::string& text, size_t maxDigits)
{
  return !text.empty() && text.size() <= maxDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A 64-bit GUID as decimal text (at most 20 digits, within 64 bits), or empty for none.
bool IsGuidOrEmpty(const std::string& text)
{
  if (text.empty())
    return true;
  if (!IsDigits(text, 20))
    return false;
  // Up to 19 digits always fit in 64 bits. Texts of 20 digits have equal length, so comparing them
  // as text orders them like numbers: one ending in 615 passes, the same one ending in 616 does
  // not.
  return text.size() < 20 || text <= "18446744073709551615";
}

// An internal address: empty, "UNASSIGNED_SYSTEM_ADDRESS", or IPv4 text optionally followed by "|" and
// a port.
bool IsInternalAddress(const std::string& text)
{
  if (text.empty() || text == "UNASSIGNED_SYSTEM_ADDRESS")
    return true;
  const size_t bar = text.find('|');
  if (bar == std::string::npos)
    return IsIPv4Text(text);
  const std::string port = text.substr(bar + 1);
  // The order matters: std::stoul throws on a text without digits, so IsDigits must run first.
  // Five digits can still be too large, hence the range test: 65535 passes and 65536 is refused.
  return IsIPv4Text(text.substr(0, bar)) && IsDigits(port, 5) && std::stoul(port) <= 65535;
}

bool IsFlag(uint8_t v) { return v <= 1; }
// Depends on the numeric order of the game type constants. The login's ranked byte comes from this
// test in both the builder and the parser.
bool IsRankedGameType(int type) { return type >= LOBBY_GAME_COMPETITIVE && type <= LOBBY_GAME_TEST; }

// The header messages: code, 0, table id, user id.
LobbyBytes BuildHeader(uint8_t code, uint16_t tableId, uint16_t userId)
{
  // Six bytes in all, with the table id before the user id.
  return Writer(code).U8(0).U16(tableId).U16(userId).Done();
}
bool ParseHeader(const char* fn, LobbySpan bytes, uint8_t code, KRsHeaderMsg* out)
{
  Reader r(fn, bytes, code);
  r.Skip(1);
  // Braces again, so that the table id is read first.
  const KRsHeaderMsg msg = {r.U16(), r.U16()};
  return Finish(r, std::move(msg), out);
}
}  // namespace

bool LobbyGameTypeValid(int type)
{
  // One unbroken range and two single values; a new game type outside them is refused in both
  // logins and list requests until it is added here.
  return (type >= LOBBY_GAME_OLD && type <= LOBBY_GAME_TEST) || type == LOBBY_GAME_PRIVATE || type == LOBBY_GAME_LOCAL;
}

bool LobbyJoinResultValid(int result)
{
  // Two separate ranges: a value between LOBBY_JOIN_REJECTED and LOBBY_JOIN_NOT_ANSWERED is no
  // result and gets the message dropped.
  return (result >= LOBBY_JOIN_ACCEPTED && result <= LOBBY_JOIN_REJECTED) ||
         (result >= LOBBY_JOIN_NOT_ANSWERED && result <= LOBBY_JOIN_GAME_ENDED);
}

// ================================================================================================
// 4. Header messages

LobbyBytes LobbyBuildLogout(const KRsHeaderMsg& m) { return BuildHeader(KRS_LOGOUT_V3_TO_V6, m.tableId, m.userId); }
bool LobbyParseLogout(LobbySpan b, KRsHeaderMsg* out) { return ParseHeader(ENG_FN, b, KRS_LOGOUT_V3_TO_V6, out); }
LobbyBytes LobbyBuildKeepAlive(const KRsKeepAliveMsg& m) { return BuildHeader(KRS_KEEP_ALIVE, m.tableId, m.userId); }
bool LobbyParseKeepAlive(LobbySpan b, KRsKeepAliveMsg* out) { return ParseHeader(ENG_FN, b, KRS_KEEP_ALIVE, out); }
LobbyBytes LobbyBuildPlayerLeft(const KRsHeaderMsg& m) { return BuildHeader(KRS_PLAYER_LEFT, m.tableId, m.userId); }
bool LobbyParsePlayerLeft(LobbySpan b, KRsHeaderMsg* out) { return ParseHeader(ENG_FN, b, KRS_PLAYER_LEFT, out); }
LobbyBytes LobbyBuildGetGamesList(const KRsHeaderMsg& m)
{
  return BuildHeader(KRS_LOBBY_GET_GAMES_LIST, m.tableId, m.userId);
}
bool LobbyParseGetGamesList(LobbySpan b, KRsHeaderMsg* out)
{
  return ParseHeader(ENG_FN, b, KRS_LOBBY_GET_GAMES_LIST, out);
}

// ================================================================================================
// 5. Login

namespace
{
LobbyBytes BuildInit(uint8_t code, const KRsInitMsg& m)
{
  Writer w(code);
  w.U8(0).U16(m.userId);
  // Only a response carries the salt, and nothing marks it in the message except the length. A
  // salt set on a request is not sent.
  if (code == KRS_INIT_RESPONSE && m.hasSalt)
    w.Bytes(LobbySpan(m.salt.data(), m.salt.size()));
  return w.Done();
}
bool ParseInit(const char* fn, LobbySpan bytes, uint8_t code, KRsInitMsg* out)
{
  Reader r(fn, bytes, code);
  r.Skip(1);
  KRsInitMsg msg;
  msg.userId = r.U16();
  // The length decides: nothing after the user id means no salt, exactly LOBBY_SALT_SIZE bytes are
  // the salt. Any other length is left unread and fails in Done as too long.
  if (code == KRS_INIT_RESPONSE && r.Left() == LOBBY_SALT_SIZE)
  {
    msg.hasSalt = true;
    for (uint8_t& b : msg.salt)
      b = r.U8();
  }
  return Finish(r, std::move(msg), out);
}
}  // namespace

LobbyBytes LobbyBuildInitRequest(const KRsInitMsg& m) { return BuildInit(KRS_INIT_REQUEST, m); }
bool LobbyParseInitRequest(LobbySpan b, KRsInitMsg* out) { return ParseInit(ENG_FN, b, KRS_INIT_REQUEST, out); }
LobbyBytes LobbyBuildInitResponse(const KRsInitMsg& m) { return BuildInit(KRS_INIT_RESPONSE, m); }
bool LobbyParseInitResponse(LobbySpan b, KRsInitMsg* out) { return ParseInit(ENG_FN, b, KRS_INIT_RESPONSE, out); }

std::string MpSytemFormatName(const std::string& name)
{
  // A name that is empty or has 128 or more characters is logged and returned just as it came,
  // with nothing stripped.
  if (name.empty() || name.size() >= 128)
  {
    DebugError(ENG_FN, "Invalid name");
    return name;
  }
  static constexpr std::string_view kStripped = "\"'(){}[]\\/<>,:;!@#$%^&*~`|";
  std::string out;
  // Drops the listed characters and keeps everything else, spaces included: a[b] (c) becomes ab c.
  // A name made only of listed characters comes back empty.
  for (char c : name)
    if (kStripped.find(c) == std::string_view::npos)
      out += c;
  return out;
}

uint16_t LobbyLoginVersion(double version)
{
  // Thousandths as a whole number: 1.234 gives 1234. The rounding matters because the product can
  // fall just below the whole number, and a plain cast would then lose one.
  const double scaled = std::round(version * 1000.0);  // halves away from zero
  // Clamped before the cast, so 70.0 gives 65535 and a negative version gives 0 instead of
  // wrapping.
  return uint16_t(std::clamp(scaled, 0.0, 65535.0));
}

// Texts too long for their field are cut silently here. Values are not checked, so a bad address
// or game type shows only when the parser drops the message.
LobbyBytes LobbyBuildLogin(const KRsLoginMsg& m)
{
  // The ranked byte is worked out from the game type, not taken from the record. The ticket comes
  // last because its size varies: none takes no bytes, one of 100 characters takes 101, and one
  // over LOBBY_TICKET_MAX is cut to that length.
  return Writer(KRS_LOGIN_V6)
    .U8(m.gameType)
    .Text(m.loginProgram, 32)
    .Text(m.netProgram, 32)
    .U8(uint8_t(m.platform))
    .U8(0)
    .U16(m.version)
    .U16(m.userId)
    .Text(m.userName, 64)
    .U8(IsRankedGameType(m.gameType) ? 1 : 0)
    .Text(m.room, 64)
    .Text(m.country, 3)
    .U16(m.playerPort)
    .Text(m.externalIp, 16)
    .Text(m.localPublicIp, 16)
    .Text(m.lanIp, 16)
    .Text(m.stunIp, 16)
    .U16(m.stunPort)
    .Text(m.extraInfo, 64)
    .U8(m.accountVerified)
    .Bytes(LobbySpan(m.salt.data(), m.salt.size()))
    .Text(m.guid, 32)
    .Text(m.internalIp, 45)
    .U16(m.internalPort)
    .U16(m.loadCount)
    .Text(m.ticket, m.ticket.empty() ? 0 : std::min(m.ticket.size(), LOBBY_TICKET_MAX) + 1)
    .Done();
}

bool LobbyParseLogin(LobbySpan bytes, KRsLoginMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_LOGIN_V6);
  KRsLoginMsg m;
  // From here the reads follow LobbyBuildLogin field by field. A field changed, added or moved
  // there must change here in the same place, or everything after it is misread.
  m.gameType = r.U8();
  m.loginProgram = r.Text(32);
  m.netProgram = r.Text(32);
  m.platform = char(r.U8());
  r.Skip(1);
  m.version = r.U16();
  m.userId = r.U16();
  m.userName = r.Text(64);
  // Kept only for the check below; the record has no place for it because the game type already
  // implies it.
  const uint8_t ranked = r.U8();
  m.room = r.Text(64);
  m.country = r.Text(3);
  m.playerPort = r.U16();
  m.externalIp = r.Text(16);
  m.localPublicIp = r.Text(16);
  m.lanIp = r.Text(16);
  m.stunIp = r.Text(16);
  m.stunPort = r.U16();
  m.extraInfo = r.Text(64);
  m.accountVerified = r.U8();
  for (uint8_t& b : m.salt)
    b = r.U8();
  m.guid = r.Text(32);
  m.internalIp = r.Text(45);
  m.internalPort = r.U16();
  m.loadCount = r.U16();
  // The ticket has no length field of its own: it is whatever is left after the load count.
  const size_t ticketField = r.Left();  // 0: a login without a ticket
  // The length is checked before the last byte, and the ticket is read only when both hold, so
  // Text is sure to find its terminating zero.
  if (ticketField > 0 && r.Check(ticketField <= LOBBY_TICKET_MAX + 1, "ticket too long") &&
      r.Check(bytes.back() == 0, "ticket not terminated at its end"))
  {
    m.ticket = r.Text(ticketField);
    // Visible ASCII only, so a space is refused. Bytes from 128 up fail too, whether char is
    // signed or not. A field holding nothing but its zero is refused as empty.
    r.Check(!m.ticket.empty() && std::all_of(m.ticket.begin(), m.ticket.end(), [](char c) { return c > ' ' && c < 127; }),
            "ticket not printable text");
  }
  // The values are judged only after a clean read, since zeros and empty texts from a fault mean
  // nothing. The chain's result is not needed: the reader keeps the fault and Finish acts on it.
  if (r.Ok())
  {
    r.Check(LobbyGameTypeValid(m.gameType), "unknown game type") &&
      r.Check(ranked == (IsRankedGameType(m.gameType) ? 1 : 0), "ranked flag does not match the game type") &&
      r.Check(IsFlag(m.accountVerified), "verified flag out of range") &&
      r.Check(m.loadCount <= LOBBY_MAX_LOAD_COUNT, "load count out of range") &&
      r.Check(IsIPv4OrEmpty(m.externalIp) && IsIPv4OrEmpty(m.localPublicIp) && IsIPv4OrEmpty(m.lanIp) &&
                IsIPv4OrEmpty(m.stunIp) && IsIPv4OrEmpty(m.internalIp),
              "bad address text") &&
      r.Check(IsGuidOrEmpty(m.guid), "bad GUID text");
  }
  return Finish(r, std::move(m), out);
}

LobbyBytes LobbyBuildLoginAccepted(const KRsLoginAcceptedMsg& m)
{
  // Each text goes with its terminating zero; an empty custom text takes no bytes.
  const auto length = [](const std::string& s, bool always) { return uint16_t(s.empty() && !always ? 0 : s.size() + 1); };
  // The lengths count the terminating zero: "Hi" gives 3, empty news gives 1 and an empty custom
  // text gives 0. The parser relies on the news length never being 0.
  const uint16_t n = length(m.news, true), c1 = length(m.custom1, false), c2 = length(m.custom2, false),
                 c3 = length(m.custom3, false);
  Writer w(KRS_LOGIN_ACCEPTED);
  // This fixed part comes to 80 bytes with the code. The parser starts its text offsets at
  // LOBBY_LOGIN_ACCEPTED_MIN_SIZE, so that constant has to match.
  w.U8(0).U16(m.tableId).U16(m.userId).Zeros(64).U16(n).U8(uint8_t(m.customNumber)).U8(0).U16(c1).U16(c2).U16(c3);
  // The pairs hold pointers, so no text is copied. The order must be that of the lengths above,
  // since the texts carry no mark of their own.
  for (const auto& [text, size] : {std::pair{&m.news, n}, {&m.custom1, c1}, {&m.custom2, c2}, {&m.custom3, c3}})
    if (size)
      w.Text(*text, size);
  return w.Done();
}

bool LobbyParseLoginAccepted(LobbySpan bytes, KRsLoginAcceptedMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_LOGIN_ACCEPTED);
  KRsLoginAcceptedMsg m;
  r.Skip(1);
  m.tableId = r.U16();
  m.userId = r.U16();
  // The 64 bytes the builder fills with zeros; their content is not looked at.
  r.Skip(64);
  const uint16_t n = r.U16();
  m.customNumber = int8_t(r.U8());
  r.Skip(1);
  const uint16_t c1 = r.U16(), c2 = r.U16(), c3 = r.U16();
  // The bytes left must equal the sum of the lengths: 3 of news and a custom text of 5 need
  // exactly 8. The indexing below stays inside the message because of this check.
  r.Check(m.tableId != 0, "table id 0") && r.Check(n > 0, "no news") &&
    r.Check(r.Left() == size_t(n) + c1 + c2 + c3, "length does not match the texts' lengths");
  if (r.Ok())
  {
    // Each text must end with a zero at its last byte. The news alone may arrive without it: the login
    // stands, without news.
    size_t at = LOBBY_LOGIN_ACCEPTED_MIN_SIZE;
    if (bytes[at + n - 1] == 0)
      m.news = r.Text(n);
    else
    {
      DebugError(ENG_FN, "Problem in news.");
      m.newsOk = 0;
      // Steps over the news, so that the reader stays level with the offset that the custom texts
      // are checked by.
      r.Skip(n);
    }
    at += n;
    // The offset is kept beside the reader, which does not give out its position; both must move
    // by the same sizes.
    for (auto [text, size] : {std::pair{&m.custom1, c1}, {&m.custom2, c2}, {&m.custom3, c3}})
    {
      if (!size)
        continue;
      // Only the text's last byte is looked at here. After a failure Text returns an empty string
      // and Finish drops the whole message.
      r.Check(bytes[at + size - 1] == 0, "custom text not terminated at its end");
      *text = r.Text(size);
      at += size;
    }
  }
  return Finish(r, std::move(m), out);
}

LobbyBytes LobbyBuildLoginRejected(const KRsLoginRejectedMsg& m)
{
  // The message has one size for every reason. The 5 taken off are the code, the zero, the user
  // id's two bytes and the reason; only reason 3 sends a text, cut to 127 characters, and the
  // others send zeros.
  return Writer(KRS_LOGIN_REJECTED)
    .U8(0)
    .U16(m.userId)
    .U8(m.reason)
    .Text(m.reason == 3 ? m.text.substr(0, 127) : std::string(), LOBBY_LOGIN_REJECTED_SIZE - 5)
    .Done();
}

bool LobbyParseLoginRejected(LobbySpan bytes, KRsLoginRejectedMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_LOGIN_REJECTED);
  KRsLoginRejectedMsg m;
  r.Skip(1);
  m.userId = r.U16();
  m.reason = r.U8();
  // For any other reason the field is skipped unread, so bytes in it that do not end in a zero are
  // no fault.
  if (m.reason == 3)
  {
    m.text = r.Text(LOBBY_LOGIN_REJECTED_SIZE - 5);
    r.Check(m.text.size() <= 127, "text too long");
  }
  else
    r.Skip(LOBBY_LOGIN_REJECTED_SIZE - 5);
  return Finish(r, std::move(m), out);
}

// ================================================================================================
// 6. Chat

LobbyBytes LobbyBuildChatText(const KRsChatTextMsg& m)
{
  // The text field has a fixed width, so a short line costs as much as a long one, and a longer
  // text is cut to LOBBY_CHAT_TEXT_FIELD - 1 characters.
  return Writer(KRS_CHAT_TEXT).U8(0).U16(m.tableId).U16(m.userId).Text(m.text, LOBBY_CHAT_TEXT_FIELD).Done();
}

bool LobbyParseChatText(LobbySpan bytes, KRsChatTextMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_CHAT_TEXT);
  KRsChatTextMsg m;
  r.Skip(1);
  m.tableId = r.U16();
  m.userId = r.U16();
  m.text = r.Text(LOBBY_CHAT_TEXT_FIELD);
  return Finish(r, std::move(m), out);
}

// ================================================================================================
// 7. Players list

LobbyBytes LobbyBuildList(const KRsListMsg& m)
{
  // Unlike most messages this one has no zero byte after the code: the program name follows at
  // once.
  return Writer(KRS_LIST_V6).Text(m.loginProgram, 32).Text(m.room, 64).U8(m.gameType).Done();
}

bool LobbyParseList(LobbySpan bytes, KRsListMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_LIST_V6);
  KRsListMsg m;
  m.loginProgram = r.Text(32);
  m.room = r.Text(64);
  m.gameType = r.U8();
  if (r.Ok())
    r.Check(LobbyGameTypeValid(m.gameType), "unknown game type");
  return Finish(r, std::move(m), out);
}

namespace
{
// The record after its code byte (385 bytes).
void WritePlayerRecord(Writer& w, const KRsPlayerRecord& p)
{
  // The order and widths here are shared by PLAYER_JOINED and the players list and must match
  // ReadPlayerRecord. With its code byte a record takes 386 bytes.
  w.U8(0)
    .U16(p.tableId)
    .U16(p.userId)
    .Text(p.name, 64)
    .Text(p.country, 3)
    .Text(p.extraInfo, 64)
    .U8(uint8_t(p.platform))
    .Text(p.netIp, 16)
    .U16(p.netPort)
    .Text(p.externalIp, 16)
    .Text(p.localPublicIp, 16)
    .Text(p.lanIp, 16)
    .U16(p.playerPort)
    .Text(p.stunIp, 16)
    .U16(p.stunPort)
    .U16(p.level)
    .U8(p.accountVerified)
    .Text(p.shortExtra, 16)
    .Text(p.guid, 32)
    .Text(p.internalAddress, 45)
    .U16(p.internalPort)
    .Zeros(64);
}

// Reads one record whose code byte was already read (or skipped, in a list).
KRsPlayerRecord ReadPlayerRecord(Reader& r)
{
  KRsPlayerRecord p;
  r.Skip(1);
  p.tableId = r.U16();
  p.userId = r.U16();
  p.name = r.Text(64);
  p.country = r.Text(3);
  p.extraInfo = r.Text(64);
  p.platform = char(r.U8());
  p.netIp = r.Text(16);
  p.netPort = r.U16();
  p.externalIp = r.Text(16);
  p.localPublicIp = r.Text(16);
  p.lanIp = r.Text(16);
  p.playerPort = r.U16();
  p.stunIp = r.Text(16);
  p.stunPort = r.U16();
  p.level = r.U16();
  p.accountVerified = r.U8();
  p.shortExtra = r.Text(16);
  p.guid = r.Text(32);
  p.internalAddress = r.Text(45);
  p.internalPort = r.U16();
  r.Skip(64);
  // The internal address has a check of its own because it may carry a port or the unassigned
  // word, which the other address fields may not.
  if (r.Ok())
  {
    r.Check(p.tableId != 0, "table id 0") && r.Check(IsFlag(p.accountVerified), "verified flag out of range") &&
      r.Check(IsIPv4OrEmpty(p.netIp) && IsIPv4OrEmpty(p.externalIp) && IsIPv4OrEmpty(p.localPublicIp) &&
                IsIPv4OrEmpty(p.lanIp) && IsIPv4OrEmpty(p.stunIp) && IsInternalAddress(p.internalAddress),
              "bad address text") &&
      r.Check(IsGuidOrEmpty(p.guid), "bad GUID text");
  }
  // Returned even after a fault, possibly half empty; both callers pass it through Finish, which
  // then keeps nothing of it.
  return p;
}
}  // namespace

LobbyBytes LobbyBuildPlayerJoined(const KRsPlayerRecord& player)
{
  Writer w(KRS_PLAYER_JOINED);
  WritePlayerRecord(w, player);
  return w.Done();
}

bool LobbyParsePlayerJoined(LobbySpan bytes, KRsPlayerRecord* out)
{
  Reader r(ENG_FN, bytes, KRS_PLAYER_JOINED);
  KRsPlayerRecord p = ReadPlayerRecord(r);
  return Finish(r, std::move(p), out);
}

LobbyBytes LobbyBuildListResponse(const std::vector<KRsPlayerRecord>& players)
{
  Writer w(KRS_LIST_RESPONSE_V3to6);
  // With the code byte these make a head of 8 bytes, and the count has a full 32 bits.
  w.Zeros(3).U32(uint32_t(players.size()));
  for (const KRsPlayerRecord& p : players)
  {
    w.U8(0);  // the record's code byte, not read in a list
    WritePlayerRecord(w, p);
  }
  return w.Done();
}

bool LobbyParseListResponse(LobbySpan bytes, std::vector<KRsPlayerRecord>* out)
{
  Reader r(ENG_FN, bytes, KRS_LIST_RESPONSE_V3to6);
  r.Skip(3);
  // Two players must leave exactly 2 x 386 = 772 bytes after the head, so a large count in a short
  // message is refused.
  const uint32_t count = r.U32();
  // The count is checked against the bytes before anything is kept for it.
  r.Check(r.Left() == size_t(count) * LOBBY_PLAYER_RECORD_SIZE, "count does not match the length");
  std::vector<KRsPlayerRecord> players;
  // Testing Ok stops the loop at the first fault; without it a refused count could still run
  // through billions of empty records.
  for (uint32_t i = 0; i < count && r.Ok(); ++i)
  {
    r.Skip(1);
    players.push_back(ReadPlayerRecord(r));
  }
  return Finish(r, std::move(players), out);
}

LobbyBytes LobbyBuildGetPlayerDetails(const KRsGetPlayerDetailsMsg& m)
{
  // The asker's ids go before the asked player's, and in each pair the table id before the user
  // id.
  return BuildFourIds(KRS_GET_PLAYER_DETAILS, {{m.askerTableId, m.askerUserId, m.askedTableId, m.askedUserId}});
}

bool LobbyParseGetPlayerDetails(LobbySpan bytes, KRsGetPlayerDetailsMsg* out)
{
  FourIds ids;
  if (!ParseFourIds(ENG_FN, bytes, KRS_GET_PLAYER_DETAILS, &ids))
    return false;
  *out = {ids.id[0], ids.id[1], ids.id[2], ids.id[3]};
  return true;
}

LobbyBytes LobbyBuildPlayerDetails(const KRsPlayerDetailsMsg& m)
{
  // The 2 is the size of the payload, status and in-lobby flag. The last zero lies outside that
  // size, which makes the message 15 bytes long.
  return Writer(KRS_PLAYER_DETAILS)
    .U8(0)
    .U16(m.tableId)
    .U16(m.userId)
    .U16(m.playerTableId)
    .U16(m.playerUserId)
    .U16(2)
    .U8(m.status)
    .U8(m.inLobby)
    .U8(0)
    .Done();
}

bool LobbyParsePlayerDetails(LobbySpan bytes, KRsPlayerDetailsMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_PLAYER_DETAILS);
  KRsPlayerDetailsMsg m;
  r.Skip(1);
  m.tableId = r.U16();
  m.userId = r.U16();
  m.playerTableId = r.U16();
  m.playerUserId = r.U16();
  const uint16_t payload = r.U16();
  r.Check(payload == 2, "payload size is not 2");
  m.status = r.U8();
  m.inLobby = r.U8();
  // Messages of 14 and of 15 bytes are both accepted; more than one byte left over fails in Done.
  if (r.Left() == 1)
    r.Skip(1);  // the zero the client sends after the payload
  if (r.Ok())
    r.Check(m.status <= 4, "status out of range") && r.Check(IsFlag(m.inLobby), "in-lobby flag out of range");
  return Finish(r, std::move(m), out);
}

// ================================================================================================
// 8. Lobby games

namespace
{
// A game after its first byte: name, kind, count, players (table id, user id, status, 0).
void WriteGame(Writer& w, const KRsLobbyGame& g)
{
  // The head is 35 bytes and each player adds 6, so a game of two players takes 47.
  w.Text(g.name, 32).U8(g.kind).U16(uint16_t(g.players.size()));
  for (const KRsLobbyGamePlayer& p : g.players)
    w.U16(p.tableId).U16(p.userId).U8(p.status).U8(0);
}

// Reads a game after its first byte, with 1 to maxPlayers players; the count is checked against the
// bytes left before its players are read.
KRsLobbyGame ReadGame(Reader& r, int maxPlayers)
{
  KRsLobbyGame g;
  g.name = r.Text(32);
  g.kind = r.U8();
  const uint16_t count = r.U16();
  // Both checks come before the loop, so the list never grows beyond what the message holds. On
  // failure the game goes back without players, and the recorded fault drops it.
  if (!r.Ok() || !r.Check(count >= 1 && count <= maxPlayers, "player count out of range") ||
      !r.Check(r.Left() >= count * LOBBY_GAME_PLAYER_SIZE, "player count beyond the length"))
    return g;
  for (int i = 0; i < count; ++i)
  {
    KRsLobbyGamePlayer p;
    p.tableId = r.U16();
    p.userId = r.U16();
    p.status = r.U8();
    // The writer puts a zero here: a player's result travels only in GAME_DETAILS.
    r.Skip(1);
    g.players.push_back(p);
  }
  return g;
}
}  // namespace

LobbyBytes LobbyBuildGamesList(const std::vector<KRsLobbyGame>& games)
{
  Writer w(KRS_LOBBY_GAMES_LIST);
  w.U8(0).U16(uint16_t(games.size()));
  for (const KRsLobbyGame& g : games)
  {
    // Stands where a single game's message has its code byte, so WriteGame and ReadGame serve both
    // forms.
    w.U8(0);
    WriteGame(w, g);
  }
  return w.Done();
}

bool LobbyParseGamesList(LobbySpan bytes, std::vector<KRsLobbyGame>* out)
{
  Reader r(ENG_FN, bytes, KRS_LOBBY_GAMES_LIST);
  r.Skip(1);
  const uint16_t count = r.U16();
  // A lower bound only, since games differ in length with their players. ReadGame checks each
  // game's players, and Done the exact end.
  r.Check(r.Left() >= count * LOBBY_GAME_HEADER_SIZE, "game count beyond the length");
  std::vector<KRsLobbyGame> games;
  for (int i = 0; i < count && r.Ok(); ++i)
  {
    r.Skip(1);
    // A listed game has its own limit on players, separate from the one LobbyParseUpdateGame uses.
    games.push_back(ReadGame(r, LOBBY_MAX_LISTED_GAME_PLAYERS));
  }
  return Finish(r, std::move(games), out);
}

LobbyBytes LobbyBuildUpdateGame(const KRsLobbyGame& game)
{
  Writer w(KRS_LOBBY_UPDATE_GAME);
  // No zero byte is written first: the message's own code byte takes the place of the game's first
  // byte.
  WriteGame(w, game);
  return w.Done();
}

bool LobbyParseUpdateGame(LobbySpan bytes, KRsLobbyGame* out)
{
  Reader r(ENG_FN, bytes, KRS_LOBBY_UPDATE_GAME);
  KRsLobbyGame g = ReadGame(r, LOBBY_MAX_GAME_PLAYERS);
  return Finish(r, std::move(g), out);
}

namespace
{
LobbyBytes BuildGameName(uint8_t code, const KRsLobbyGameNameMsg& m)
{
  // The user id goes before the table id here, the reverse of the header messages.
  return Writer(code).U8(0).U16(m.userId).U16(m.tableId).Text(m.name, 32).Done();
}
bool ParseGameName(const char* fn, LobbySpan bytes, uint8_t code, KRsLobbyGameNameMsg* out)
{
  Reader r(fn, bytes, code);
  KRsLobbyGameNameMsg m;
  r.Skip(1);
  m.userId = r.U16();
  m.tableId = r.U16();
  m.name = r.Text(32);
  return Finish(r, std::move(m), out);
}
}  // namespace

LobbyBytes LobbyBuildCreateGame(const KRsLobbyGameNameMsg& m) { return BuildGameName(KRS_LOBBY_CREATE_GAME, m); }
bool LobbyParseCreateGame(LobbySpan b, KRsLobbyGameNameMsg* out)
{
  return ParseGameName(ENG_FN, b, KRS_LOBBY_CREATE_GAME, out);
}
LobbyBytes LobbyBuildEndGame(const KRsLobbyGameNameMsg& m) { return BuildGameName(KRS_LOBBY_END_GAME, m); }
bool LobbyParseEndGame(LobbySpan b, KRsLobbyGameNameMsg* out) { return ParseGameName(ENG_FN, b, KRS_LOBBY_END_GAME, out); }

LobbyBytes LobbyBuildCreateGameResult(const KrsLobbyCreateGameResultMsg& m)
{
  return Writer(KRS_LOBBY_CREATE_GAME_RESULT).U8(m.result).Done();
}

bool LobbyParseCreateGameResult(LobbySpan bytes, KrsLobbyCreateGameResultMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_LOBBY_CREATE_GAME_RESULT);
  const KrsLobbyCreateGameResultMsg m = {r.U8()};
  // The result is passed on whatever its value; only the length of two bytes is checked.
  return Finish(r, std::move(m), out);
}

LobbyBytes LobbyBuildGamesUpdated() { return Writer(KRS_LOBBY_GAMES_UPDATED).Done(); }

bool LobbyParseGamesUpdated(LobbySpan bytes)
{
  // The message is its code byte alone, so a single byte more gets it dropped.
  Reader r(ENG_FN, bytes, KRS_LOBBY_GAMES_UPDATED);
  return r.Done();
}

// ================================================================================================
// 9. Joining

LobbyBytes LobbyBuildJoinRequest(const KRsLobbyJoinRequestMsg& m)
{
  // The from-host flag takes the place of the usual zero, and both pairs put the user id before
  // the table id.
  return Writer(KRS_LOBBY_JOIN_REQUEST)
    .U8(m.fromHost)
    .U16(m.senderUserId)
    .U16(m.senderTableId)
    .U16(m.targetUserId)
    .U16(m.targetTableId)
    .Done();
}

bool LobbyParseJoinRequest(LobbySpan bytes, KRsLobbyJoinRequestMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_LOBBY_JOIN_REQUEST);
  // The braces fix the order of the reads, and the record's members must stay in wire order for
  // this to fill them correctly.
  const KRsLobbyJoinRequestMsg m = {r.U8(), r.U16(), r.U16(), r.U16(), r.U16()};
  if (r.Ok())
    r.Check(IsFlag(m.fromHost), "from-host flag out of range");
  return Finish(r, std::move(m), out);
}

LobbyBytes LobbyBuildJoinResult(const KRsLobbyJoinResultMsg& m)
{
  return Writer(KRS_LOBBY_JOIN_RESULT)
    .U8(0)
    .U16(m.addresseeUserId)
    .U16(m.addresseeTableId)
    .U16(m.senderUserId)
    .U16(m.senderTableId)
    .U8(m.result)
    .U8(0)
    .Done();
}

bool LobbyParseJoinResult(LobbySpan bytes, KRsLobbyJoinResultMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_LOBBY_JOIN_RESULT);
  r.Skip(1);
  // Fills the four ids in wire order, addressee first; the result is read separately so that it
  // can be checked against the known values.
  KRsLobbyJoinResultMsg m = {r.U16(), r.U16(), r.U16(), r.U16()};
  m.result = r.U8();
  r.Skip(1);
  if (r.Ok())
    r.Check(LobbyJoinResultValid(m.result), "unknown result");
  return Finish(r, std::move(m), out);
}

LobbyBytes LobbyBuildJoinForward(const KRsLobbyJoinForwardMsg& m)
{
  // Table id before user id in each pair, unlike the join request and the join result.
  return BuildFourIds(KRS_LOBBY_JOIN_FORWARD_V6, {{m.senderTableId, m.senderUserId, m.targetTableId, m.targetUserId}});
}

bool LobbyParseJoinForward(LobbySpan bytes, KRsLobbyJoinForwardMsg* out)
{
  FourIds ids;
  if (!ParseFourIds(ENG_FN, bytes, KRS_LOBBY_JOIN_FORWARD_V6, &ids))
    return false;
  *out = {ids.id[0], ids.id[1], ids.id[2], ids.id[3]};
  return true;
}

LobbyBytes LobbyBuildPeerJoin(const KRsPeerJoinMsg& m)
{
  // The secret is the only optional part and goes last: without one the message simply ends after
  // the STUN port.
  return Writer(KRS_PEER_JOIN_V6)
    .U8(0)
    .U16(m.tableId)
    .U16(m.userId)
    .Zeros(4)
    .Text(m.netIp, 16)
    .U16(m.netPort)
    .Text(m.externalIp, 16)
    .Text(m.localPublicIp, 16)
    .Text(m.lanIp, 16)
    .U16(m.playerPort)
    .Text(m.stunIp, 16)
    .U16(m.stunPort)
    .Bytes(m.hasSecret ? LobbySpan(m.secret) : LobbySpan())
    .Done();
}

bool LobbyParsePeerJoin(LobbySpan bytes, KRsPeerJoinMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_PEER_JOIN_V6);
  KRsPeerJoinMsg m;
  r.Skip(1);
  m.tableId = r.U16();
  m.userId = r.U16();
  r.Skip(4);
  m.netIp = r.Text(16);
  m.netPort = r.U16();
  m.externalIp = r.Text(16);
  m.localPublicIp = r.Text(16);
  m.lanIp = r.Text(16);
  m.playerPort = r.U16();
  m.stunIp = r.Text(16);
  m.stunPort = r.U16();
  // Either nothing is left, a join without a secret, or exactly LOBBY_JOIN_SECRET_SIZE bytes; any
  // other length drops the message.
  if (r.Left() > 0 && r.Check(r.Left() == LOBBY_JOIN_SECRET_SIZE, "wrong size of the join's secret"))
  {
    // The view points into the received message, so the secret is copied into the record. The size
    // checked above is what keeps the copy inside the array.
    const LobbySpan secret = r.Rest();
    std::copy(secret.begin(), secret.end(), m.secret.begin());
    m.hasSecret = true;
  }
  if (r.Ok())
    r.Check(IsIPv4OrEmpty(m.netIp) && IsIPv4OrEmpty(m.externalIp) && IsIPv4OrEmpty(m.localPublicIp) &&
              IsIPv4OrEmpty(m.lanIp) && IsIPv4OrEmpty(m.stunIp),
            "bad address text");
  return Finish(r, std::move(m), out);
}

// ================================================================================================
// 10. External messages

LobbyBytes LobbyBuildExternal(uint8_t type, uint16_t tableId, uint16_t userId, LobbySpan payload)
{
  // The payload goes in raw without a length, so it runs to the end of the message.
  return Writer(KRS_EXTERNAL_MESSAGE).U8(type).U16(tableId).U16(userId).Bytes(payload).Done();
}

bool LobbyParseExternal(LobbySpan bytes, KRsExternalMsg* out)
{
  Reader r(ENG_FN, bytes, KRS_EXTERNAL_MESSAGE);
  KRsExternalMsg m;
  m.type = r.U8();
  m.tableId = r.U16();
  m.userId = r.U16();
  // An empty payload is accepted, and neither the type nor the contents are judged here; that is
  // left to whoever reads the payload.
  m.payload = r.Rest();
  return Finish(r, std::move(m), out);
}

LobbyBytes LobbyBuildGameDetails(uint16_t tableId, uint16_t userId, const KRsLobbyGame& game)
{
  Writer w(KRS_EXTERNAL_MESSAGE);
  w.U8(LOBBY_EXT_GAME_DETAILS).U16(tableId).U16(userId);
  // The count is capped at the number of slots written below, so it never promises a player the
  // message does not carry.
  w.Text(game.name, 32).U8(game.kind).U8(0).U16(uint16_t(std::min<size_t>(game.players.size(), LOBBY_MAX_GAME_PLAYERS)));
  for (size_t i = 0; i < LOBBY_MAX_GAME_PLAYERS; ++i)
  {
    // Every slot is written, so the message has one length: a game of two players fills the first
    // two slots and the rest hold default players.
    const KRsLobbyGamePlayer p = i < game.players.size() ? game.players[i] : KRsLobbyGamePlayer{};
    w.U16(p.tableId).U16(p.userId).U8(p.status).U8(p.result);
  }
  return w.Done();
}

bool LobbyParseGameDetails(LobbySpan bytes, KRsExternalMsg* header, KRsLobbyGame* out)
{
  Reader r(ENG_FN, bytes, KRS_EXTERNAL_MESSAGE);
  KRsExternalMsg h;
  KRsLobbyGame g;
  h.type = r.U8();
  h.tableId = r.U16();
  h.userId = r.U16();
  // A different type is a fault even though its bytes might fit the layout by chance.
  r.Check(h.type == LOBBY_EXT_GAME_DETAILS, "not GAME_DETAILS");
  g.name = r.Text(32);
  g.kind = r.U8();
  r.Skip(1);
  const uint16_t count = r.U16();
  r.Check(count >= 1 && count <= LOBBY_MAX_GAME_PLAYERS, "player count out of range");
  // Reads all the slots whatever the count, because the message has a fixed length and Done wants
  // its exact end. Only the first count players are kept.
  for (int i = 0; i < LOBBY_MAX_GAME_PLAYERS; ++i)
  {
    KRsLobbyGamePlayer p;
    p.tableId = r.U16();
    p.userId = r.U16();
    p.status = r.U8();
    p.result = r.U8();
    if (i < count)
      g.players.push_back(p);
  }
  // Both of the caller's records are filled only after the whole message has passed, so they
  // cannot end up from different messages.
  if (!r.Done())
    return false;
  *header = h;
  *out = std::move(g);
  return true;
}

bool LobbyIsPrivateAddress(const std::string& text)
{
  in_addr a;
  // A text that is not an IPv4 address, an empty one included, counts as not private.
  if (inet_pton(AF_INET, text.c_str(), &a) != 1)
    return false;
  // Brought to host order so that the shifts below pick out the leading octets on any machine.
  const uint32_t ip = ntohl(a.s_addr);
  // Covers the three private ranges, then link-local and loopback. In the second test the top 12
  // bits must match, so a second octet of 16 to 31 passes: 20 >> 4 is 1, but 32 >> 4 is 2.
  return (ip >> 24) == 10 || (ip >> 20) == (172u << 4 | 1) || (ip >> 16) == (192u << 8 | 168) ||
         (ip >> 16) == (169u << 8 | 254) || (ip >> 24) == 127;
}

// ================================================================================================
// 11. The join handshake's proof

LobbyJoinProof LobbyMakeJoinProof(const LobbyJoinSecret& secret, uint8_t type, uint64_t sender, uint64_t receiver)
{
  static constexpr char kLabel[] = "ZorvikJoin";
  // 10 label characters without their zero, 1 for the type and 8 for each id: 27 bytes. The writes
  // below must fill exactly this many, since all of them are hashed.
  uint8_t message[sizeof(kLabel) - 1 + 1 + 16];
  std::memcpy(message, kLabel, sizeof(kLabel) - 1);
  uint8_t* p = message + sizeof(kLabel) - 1;
  *p++ = type;
  // Written high byte first by shifting, so both ends hash the same bytes whatever their machine's
  // byte order. The sender comes before the receiver, so swapping the two ids gives a different
  // proof.
  for (int i = 7; i >= 0; --i)
    *p++ = uint8_t(sender >> (8 * i));
  for (int i = 7; i >= 0; --i)
    *p++ = uint8_t(receiver >> (8 * i));
  LobbyJoinProof proof;
  // The secret is the key and is not part of the hashed message; both ends need the same secret,
  // type and ids to arrive at the same proof.
  WireHmacSha256(secret.data(), secret.size(), message, sizeof(message), proof.data());
  return proof;
}

bool LobbyCheckJoinProof(LobbySpan payload, const LobbyJoinSecret& secret, uint8_t type, uint64_t sender,
                         uint64_t receiver)
{
  // The comparison below reads as many bytes as a proof has, so a payload of another size must be
  // turned away first.
  if (payload.size() != LOBBY_JOIN_PROOF_SIZE)
    return false;
  const LobbyJoinProof expected = LobbyMakeJoinProof(secret, type, sender, receiver);
  // The proof is made again from the checker's own values and compared with the constant-time
  // helper; an ordinary comparison may stop at the first difference, and its duration would then
  // tell how many bytes matched.
  return WireEqualInConstantTime(expected.data(), payload.data(), expected.size());
}
