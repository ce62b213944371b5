// MpPreGameProtocol.cpp - the pre-game messages' bytes and their checks (MpPreGameProtocol.h).
#include "MpPreGameProtocol.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace
{
// One row of the log-name table, pairing a wire code with its printable text. The name pointer
// refers to a string literal, so a caller of MpPgMessageName may keep it.
struct CodeName
{
  uint8_t code;
  const char* name;
};
// These codes must stay in step with _MpPgCode in the header, because a code missing here still
// works but is logged by number. The codes are not contiguous ('|', 124, has no row, for example),
// so the table is searched and not indexed.
const CodeName kNames[] = {
    {'G', "WANT_INITIAL_MSG_S"}, {'H', "PLAYER_IN_MENUS_S"}, {'I', "WANT_PLAYER_DETAILS_S"},
    {'J', "PLAYER_DETAILS_S"}, {'K', "DID_SERVER_GET_AVATARS_S"}, {'L', "WANT_AVATAR_S"},
    {'M', "AVATAR_DETAILS_S"}, {'N', "AVATAR_PART_S"}, {'O', "CLIENT_GOT_AVATARS_S"},
    {'P', "WANT_SERVER_VARS_S"}, {'Q', "WANT_PLAYER_SETTINGS_S"}, {'R', "PLAYER_SETTINGS_S"},
    {'S', "RESUME_GAME_TURN_RESPONSE_S"}, {'T', "WANT_RESUME_GAME_DATA_S"}, {'U', "RESUME_GAME_DATA_S"},
    {'V', "CANCEL_RESUME_GAME_S"}, {'W', "CHAT_S"}, {'X', "START_BUTTON_S"}, {'Y', "PING_S"},
    {'Z', "GAME_SUSPENDED_S"}, {'[', "GAME_END_REQUEST_S"}, {'\\', "GAME_ENDED_S"},
    {']', "PLAYER_LEAVE_REQUEST_S"}, {'^', "PLAYER_LEFT_S"}, {'c', "FROM_GAME"}, {'d', "INITIAL_MSG_C"},
    {'e', "WANT_PLAYER_DETAILS_C"}, {'f', "PLAYER_DETAILS_C"}, {'g', "WANT_AVATAR_C"},
    {'h', "AVATAR_DETAILS_C"}, {'i', "AVATAR_PART_C"}, {'j', "SERVER_GOT_AVATARS_C"},
    {'k', "DID_CLIENT_GET_AVATARS_C"}, {'l', "SERVER_VARS_C"}, {'m', "WANT_PLAYER_SETTINGS_C"},
    {'n', "PLAYER_SETTINGS_C"}, {'o', "RESUME_GAME_TURN_C"}, {'p', "WANT_RESUME_GAME_DATA_C"},
    {'q', "RESUME_GAME_DATA_C"}, {'r', "RESUME_GAME_READY_C"}, {'s', "CANCEL_RESUME_GAME_C"},
    {'t', "CHAT_C"}, {'u', "START_BUTTON_C"}, {'v', "START_GAME_C"}, {'w', "PING_C"},
    {'x', "GAME_SUSPENDED_C"}, {'y', "GAME_END_REQUEST_C"}, {'z', "GAME_ENDED_C"},
    {'{', "PLAYER_LEAVE_REQUEST_C"}, {'}', "PLAYER_LEFT_C"}, {'~', "IN_GAME"}, {127, "NOT_IN_GAME"},
};

// Writes the high byte first whatever the host's byte order, and needs no alignment, so it can
// write at any offset in a record. 300 becomes 0x01 0x2C.
void WriteU16(uint8_t* p, uint16_t v)
{
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
// The inverse of WriteU16. Both bytes are promoted to int before the shift, so the high byte is
// not lost: 0x01 0x2C gives 256 + 44 = 300.
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Copies a fixed text field, always terminated within the destination.
void CopyField(char* dst, size_t dstSize, const uint8_t* src, size_t srcSize)
{
  // The count stops at the first zero, at the end of the source field or one short of the
  // destination, whichever comes first. A field that arrives without a terminator is therefore
  // neither read past its end nor left open: 64 non-zero bytes into a char[64] keep 63 and a 0.
  size_t n = 0;
  while (n < srcSize && n + 1 < dstSize && src[n] != 0)
    ++n;
  memcpy(dst, src, n);
  dst[n] = 0;
}

// Writes a text into a zeroed fixed field, leaving at least its last byte 0.
void PutField(uint8_t* dst, size_t fieldSize, const char* text)
{
  // Only the text's own bytes are copied, so the terminator and the clean tail come from the
  // zeroed buffer. Call it only on a field that was cleared first. A 3-byte country field takes at
  // most two characters; longer text is cut silently.
  memcpy(dst, text, strnlen(text, fieldSize - 1));
}

// Player numbers arrive as signed bytes, so 255 on the wire is -1 and is refused here. The second
// limit keeps the number usable as an index into tables of MP_PG_MAX_PLAYERS entries even if
// numPlayers were larger.
bool InRange(int8_t p, int numPlayers) { return p >= 0 && p < numPlayers && p < MP_PG_MAX_PLAYERS; }
bool IsFlag(uint8_t b) { return b <= 1; }
}  // namespace

const char* MpPgGetPlayerLeftReasonName(int reason)
{
  // Indexed directly by _MpPgPlayerLeftReason, so the order must match the enum. The bound 8 below
  // has to move together with the list when a reason is added.
  static const char* const names[] = {"UNSET", "FROM_INPUT", "FROM_AGREEMENT", "FROM_EXIT", "FROM_NO_PLAY",
                                      "LEFT_SCREEN", "FROM_DISCONNECT", "CLIENT_DISCONNECTED", "FROM_ERROR"};
  return reason >= 0 && reason <= 8 ? names[reason] : "??";
}

bool MpPgIsLeftReasonABadReason(int reason, bool haveInternet)
{
  switch (reason)
  {
  case MP_PG_LEFT_FROM_INPUT:
  case MP_PG_LEFT_FROM_EXIT:
  case MP_PG_LEFT_FROM_NO_PLAY:
    return true;
  case MP_PG_LEFT_CLIENT_DISCONNECTED:
    return !haveInternet;
  // Reasons not listed above, and numbers outside the enum, count as not bad.
  default:
    return false;
  }
}

// Returns either a literal from the table or buf itself, so buf must outlive the use of the
// result.
const char* MpPgMessageName(uint8_t code, char* buf)
{
  for (const CodeName& n : kNames)
    if (n.code == code)
      return n.name;
  // The code is a byte, so the longest result is "?_255" or "Game_69", well within the 16
  // characters the caller must supply. Code 'F' itself (70) has no row and comes out as "?_70".
  snprintf(buf, 16, code < 'F' ? "Game_%d" : "?_%d", code);
  return buf;
}

std::vector<uint8_t> MpPgBuildMessage(uint8_t code, uint8_t direction, uint8_t compressed, const void* payload,
                                      size_t length)
{
  // The vector holds the envelope and the payload in one block: a 3-byte payload gives 7 bytes,
  // with the payload starting at index 4.
  std::vector<uint8_t> out(MP_PG_ENVELOPE + length);
  out[0] = MP_PG_MSG_NUM;
  out[1] = code;
  out[2] = direction;
  out[3] = compressed;
  // A message without a payload passes a null pointer and length 0, and memcpy must not be given a
  // null pointer even for zero bytes.
  if (length)
    memcpy(out.data() + MP_PG_ENVELOPE, payload, length);
  return out;
}

// Each high byte is widened to uint32_t before its shift. As plain int, a first byte of 128 or
// more would be shifted into the sign bit.
uint32_t MpPgReadU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void MpPgWriteU32(uint8_t* p, uint32_t v)
{
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Record offsets (the message adds 4): 0 state, 4 player id, 8 user id, 10 name, 74 country,
// 77 platform, 78 level, 80 level again, 84 address text (64) and port (148), 150 GUID text, 184 avatar
// version.
void MpPgEncodeDetails(int8_t player, const _MpPgPlayerDetails& d, uint8_t out[MP_PG_DETAILS_MSG_SIZE])
{
  // Clearing the whole message first gives the padding its zeros and supplies the terminators that
  // PutField relies on. It also keeps leftover memory off the wire.
  memset(out, 0, MP_PG_DETAILS_MSG_SIZE);
  out[0] = uint8_t(player);
  // The record starts after the player number and three zero bytes, so each offset below is 4 less
  // than its place in the message: the port at r + 148 is bytes 152 and 153.
  uint8_t* r = out + 4;
  r[0] = d.state;
  MpPgWriteU32(r + 4, d.playerId);
  WriteU16(r + 8, d.userId);
  PutField(r + 10, 64, d.name);
  PutField(r + 74, 3, d.country);
  r[77] = uint8_t(d.platform);
  WriteU16(r + 78, d.level);
  WriteU16(r + 80, d.level2);
  PutField(r + 84, 64, d.address.ip);
  WriteU16(r + 148, d.address.port);
  PutField(r + 150, 32, d.guid);
  r[184] = d.avatarVersion;
}

bool MpPgDecodeDetails(const uint8_t* data, size_t length, int8_t* player, _MpPgPlayerDetails* out)
{
  // The exact length is tested before anything is read, which is what makes the fixed offsets
  // below valid. On refusal neither output is touched. The player number is handed on without a
  // range test; MpPgCheckMessage does that.
  if (!data || length != MP_PG_DETAILS_MSG_SIZE)
    return false;
  *player = int8_t(data[0]);
  const uint8_t* r = data + 4;
  *out = _MpPgPlayerDetails();
  // The sender's state byte r[0] is deliberately not read, so out->state keeps the default 0 and a
  // remote game cannot declare its own details complete.
  out->playerId = MpPgReadU32(r + 4);
  out->userId = ReadU16(r + 8);
  CopyField(out->name, sizeof(out->name), r + 10, 64);
  CopyField(out->country, sizeof(out->country), r + 74, 3);
  out->platform = char(r[77]);
  out->level = ReadU16(r + 78);
  out->level2 = ReadU16(r + 80);
  CopyField(out->address.ip, sizeof(out->address.ip), r + 84, 64);
  out->address.port = ReadU16(r + 148);
  CopyField(out->guid, sizeof(out->guid), r + 150, 32);
  out->avatarVersion = r[184];
  return true;
}

std::vector<uint8_t> MpPgBuildChat(int8_t sender, int8_t onlyFor, int8_t except, const char* text)
{
  // Text beyond 255 bytes is cut, not refused, so the result always satisfies MpPgParseChat's
  // limit.
  size_t length = strnlen(text, MP_PG_MAX_CHAT_TEXT);
  // Six header bytes, the text and a final 0 that comes from the zero fill, as does the unused
  // byte 3. "hi" makes 9 bytes: the length 0, 2 at offset 4, the text at 6 and 7, the terminator
  // at 8.
  std::vector<uint8_t> out(7 + length, 0);
  out[0] = uint8_t(sender);
  out[1] = uint8_t(onlyFor);
  out[2] = uint8_t(except);
  WriteU16(out.data() + 4, uint16_t(length));
  memcpy(out.data() + 6, text, length);
  return out;
}

bool MpPgParseChat(const uint8_t* data, size_t length, _MpPgChat* out)
{
  if (!data || length < 7)
    return false;
  size_t textLength = ReadU16(data + 4);
  // The order matters: the length equality must hold before data[6 + textLength] is read, or a
  // large stated length would index past the message. The memchr then refuses an earlier zero, so
  // the stated length and the C string length agree. An empty text (7 bytes in all) passes.
  if (textLength > MP_PG_MAX_CHAT_TEXT || length != 7 + textLength || data[6 + textLength] != 0 ||
      memchr(data + 6, 0, textLength))
    return false;
  out->sender = int8_t(data[0]);
  out->onlyFor = int8_t(data[1]);
  out->except = int8_t(data[2]);
  memcpy(out->text, data + 6, textLength);
  out->text[textLength] = 0;
  return true;
}

std::vector<uint8_t> MpPgBuildSettings(int8_t player, const void* block, uint32_t size)
{
  // Bytes 1 to 3 stay zero from the fill. The size is not limited here, but a receiver refuses a
  // block above MP_PG_MAX_BLOCK in CheckSizedBlock.
  std::vector<uint8_t> out(8 + size, 0);
  out[0] = uint8_t(player);
  MpPgWriteU32(out.data() + 4, size);
  if (size)
    memcpy(out.data() + 8, block, size);
  return out;
}

std::vector<uint8_t> MpPgBuildServerVars(const void* block, uint32_t size)
{
  std::vector<uint8_t> out(4 + size);
  MpPgWriteU32(out.data(), size);
  if (size)
    memcpy(out.data() + 4, block, size);
  return out;
}

namespace
{
// Player number, 3 zero bytes (not tested), u32 N, N bytes; N within limit.
const char* CheckSizedBlock(const uint8_t* d, size_t length, int numPlayers, uint32_t limit)
{
  if (length < 8)
    return "Bad size in message (ps).";
  uint32_t n = MpPgReadU32(d + 4);
  // The limit is tested first, and the sum is made in size_t. A 2-byte block must arrive as
  // exactly 10 bytes; trailing bytes are refused just like missing ones.
  if (n > limit || length != 8 + size_t(n))
    return "Bad size in message (ps2).";
  if (!InRange(int8_t(d[0]), numPlayers))
    return "Bad player num.";
  return nullptr;
}

// The avatar messages, named by their to-server code ('g', 'h', 'i' to the players have the layouts of
// 'L', 'M', 'N'); 'k' DID_CLIENT_GET_AVATARS_C is [p, -1].
const char* CheckAvatar(uint8_t kind, const uint8_t* d, size_t length, int np)
{
  switch (kind)
  {
  // The length is compared first in each of these conditions, so an empty message, whose data may
  // be null, is never read.
  case 'K':
    return length == 1 && InRange(int8_t(d[0]), np) ? nullptr : "Bad avatar message (dsga).";
  case 'L':
    if (length != 5 && length != 13)
      return "Bad length (wa).";
    return InRange(int8_t(d[0]), np) && InRange(int8_t(d[1]), np) && IsFlag(d[2]) && d[3] < MP_PG_AVATAR_MAX_PARTS
               ? nullptr
               : "Bad avatar request.";
  case 'M':
  {
    if (length != 16 && length != 32)
      return "Bad length (ad).";
    if (!InRange(int8_t(d[0]), np) || !InRange(int8_t(d[1]), np))
      return "Bad avatar details players.";
    uint32_t size = MpPgReadU32(d + 4);
    // Rounds up to whole parts: 25000 bytes give (25000 + 9999) / 10000 = 3, and size 0 gives 0
    // parts. The addition can wrap for a size near the 32-bit limit, but the size bound in the
    // next test refuses such a value anyway.
    uint32_t wanted = (size + MP_PG_AVATAR_PART_BYTES - 1) / MP_PG_AVATAR_PART_BYTES;
    if (size > MP_PG_AVATAR_PART_BYTES * MP_PG_AVATAR_MAX_PARTS || d[8] != wanted)
      return "Bad avatar size.";
    // The extension must have its terminator within bytes 10 to 14, so that it can be read as a
    // string. Both permitted lengths cover those bytes.
    return memchr(d + 10, 0, 5) ? nullptr : "Bad avatar extension.";
  }
  case 'N':
  {
    if (length <= 8)
      return "Bad length (ap).";
    uint32_t n = MpPgReadU32(d + 4);
    // The last part of an avatar may be shorter than MP_PG_AVATAR_PART_BYTES, so any size from 1
    // up to it is allowed as long as it matches what follows.
    if (n < 1 || n > MP_PG_AVATAR_PART_BYTES || length != 8 + size_t(n))
      return "Bad length (ap2).";
    return InRange(int8_t(d[0]), np) && InRange(int8_t(d[1]), np) && d[2] < MP_PG_AVATAR_MAX_PARTS
               ? nullptr
               : "Bad avatar part players.";
  }
  case 'O':
    return length == 2 && InRange(int8_t(d[0]), np) && IsFlag(d[1]) ? nullptr : "Bad avatar message (cga).";
  case 'k':
    return length == 2 && InRange(int8_t(d[0]), np) && int8_t(d[1]) == -1 ? nullptr : "Bad avatar message (dcga).";
  default:
    return "Unknown avatar message.";
  }
}

// The resume messages: exact sizes, players in range, flags 0 or 1, and a saved-match block whose
// stated size is bounded (the block itself is inflated and compared with it by its handler).
const char* CheckResume(uint8_t code, const uint8_t* d, size_t length, int np)
{
  switch (code)
  {
  case MP_PG_RESUME_GAME_TURN_RESPONSE_S:
    if (length != 2)
      return "Bad length (rgtr).";
    // Only the player is checked. The answer byte is left to the server's tick, which logs an
    // unknown answer and goes on to the next player.
    return InRange(int8_t(d[0]), np) ? nullptr : "Bad player num (rgtr).";
  case MP_PG_RESUME_GAME_TURN_C:
    if (length != 2)
      return "Bad length (rgr).";
    // The second byte names the player who wants to resume, or is -1 when the turn carries no
    // request.
    return InRange(int8_t(d[0]), np) && (int8_t(d[1]) == -1 || InRange(int8_t(d[1]), np)) ? nullptr
                                                                                          : "Bad player num (rgr).";
  case MP_PG_CANCEL_RESUME_GAME_S:
  case MP_PG_CANCEL_RESUME_GAME_C:
    if (length != 3)
      return code == MP_PG_CANCEL_RESUME_GAME_S ? "Bad length (crg)." : "Bad length (rgr).";
    return InRange(int8_t(d[0]), np) && IsFlag(d[1]) && IsFlag(d[2]) ? nullptr : "Bad cancel resume game.";
  case MP_PG_RESUME_GAME_DATA_S:
  case MP_PG_RESUME_GAME_DATA_C:
  {
    if (length < 8)
      return "Bad length (rgg).";
    uint32_t size = MpPgReadU32(d + 4);
    // Unlike in CheckSizedBlock, the three padding bytes are tested here and must be zero.
    if (!InRange(int8_t(d[0]), np) || d[1] || d[2] || d[3])
      return "Bad resume game header.";
    // The stated size is the inflated one, so it cannot be compared with the length here. The
    // compressed block gets 1024 bytes of slack because zlib makes incompressible data slightly
    // larger than its input. A length of 8 means there is no stream at all.
    if (size == 0 || size > MP_PG_MAX_SAVED_MATCH || length == 8 || length - 8 > MP_PG_MAX_SAVED_MATCH + 1024)
      return "Bad resume game size.";
    return nullptr;
  }
  default:  // 'p', 'r': nothing
    return length == 0 ? nullptr : "Bad length (rg).";
  }
}
}  // namespace

const char* MpPgCheckMessage(bool toServer, uint8_t code, const uint8_t* d, size_t length, int np, bool avatarsOn,
                             bool resumeOn)
{
  // After this, d may be null only when length is 0, so every case below has to settle the length
  // before it reads a byte.
  if (length && !d)
    return "No data.";
  if (code < 'F' || code >= 128 || code == MP_PG_FROM_GAME)
    return nullptr;  // the match's own messages: the match checks them
  // For messages where the length is the only thing to test; the text is the refusal returned when
  // it differs.
  auto exact = [&](size_t n, const char* text) { return length == n ? nullptr : text; };
  if (toServer)
  {
    switch (code)
    {
    case MP_PG_WANT_INITIAL_MSG_S:
      return nullptr;
    case MP_PG_PLAYER_IN_MENUS_S:
    case MP_PG_WANT_PLAYER_DETAILS_S:
    case MP_PG_START_BUTTON_S:
    case MP_PG_GAME_ENDED_S:
      if (length != 1)
        return "Bad length.";
      return InRange(int8_t(d[0]), np) ? nullptr : "Bad player num.";
    case MP_PG_PLAYER_DETAILS_S:
      if (length != MP_PG_DETAILS_MSG_SIZE)
        return "Bad size in message (pd).";
      return InRange(int8_t(d[0]), np) ? nullptr : "Bad player num.";
    case MP_PG_DID_SERVER_GET_AVATARS_S:
    case MP_PG_WANT_AVATAR_S:
    case MP_PG_AVATAR_DETAILS_S:
    case MP_PG_AVATAR_PART_S:
    case MP_PG_CLIENT_GOT_AVATARS_S:
      // With the switch off the message is refused whatever it contains, so its handler never has
      // to deal with it.
      return avatarsOn ? CheckAvatar(code, d, length, np) : "Avatars are off.";
    case MP_PG_WANT_SERVER_VARS_S:
      return exact(0, "Bad length (wsv).");
    case MP_PG_WANT_PLAYER_SETTINGS_S:
      if (length != 2)
        return "Bad length (wps).";
      return InRange(int8_t(d[0]), np) ? nullptr : "Bad player num.";
    case MP_PG_PLAYER_SETTINGS_S:
      return CheckSizedBlock(d, length, np, MP_PG_MAX_BLOCK);
    case MP_PG_RESUME_GAME_TURN_RESPONSE_S:
    case MP_PG_RESUME_GAME_DATA_S:
    case MP_PG_CANCEL_RESUME_GAME_S:
      return resumeOn ? CheckResume(code, d, length, np) : "Internal error. (resuming is off)";
    case MP_PG_CHAT_S:
    {
      // The parser doubles as the check, so both apply the same rules; the parsed copy is thrown
      // away.
      _MpPgChat chat;
      return MpPgParseChat(d, length, &chat) ? nullptr : "Bad chat message.";
    }
    case MP_PG_PING_S:
      if (length != 1)
        return "Bad length (ping).";
      // Besides a real player, a ping may carry MP_PG_SYSTEM_SENDER (-99), which InRange alone
      // would refuse.
      return InRange(int8_t(d[0]), np) || int8_t(d[0]) == MP_PG_SYSTEM_SENDER ? nullptr : "Bad player num (ping).";
    case MP_PG_GAME_SUSPENDED_S:
      if (length != 2)
        return "Bad length (gs).";
      return InRange(int8_t(d[0]), np) && IsFlag(d[1]) ? nullptr : "Bad suspension.";
    case MP_PG_GAME_END_REQUEST_S:
    case MP_PG_PLAYER_LEAVE_REQUEST_S:
      // Leaves the switch for the vote test at the end of the function, which serves both
      // directions since the four vote messages share one layout.
      break;  // the votes, below
    case MP_PG_PLAYER_LEFT_S:
      if (length != 2)
        return "Bad length (pl).";
      return InRange(int8_t(d[0]), np) && d[1] <= MP_PG_LEFT_FROM_ERROR ? nullptr : "Bad player left.";
    default:
      return nullptr;  // unknown to the server: its handler refuses it
    }
  }
  else
  {
    switch (code)
    {
    case MP_PG_INITIAL_MSG_C:
      if (length != 1)
        return "Bad length (im).";
      // This byte is a count and not a player number, so it runs from 1 to 11 and is not compared
      // with np.
      return int8_t(d[0]) >= 1 && int8_t(d[0]) <= MP_PG_MAX_PLAYERS ? nullptr : "Bad number of players.";
    case MP_PG_WANT_PLAYER_DETAILS_C:
    case MP_PG_START_BUTTON_C:
    case MP_PG_GAME_ENDED_C:
    case MP_PG_IN_GAME:
      if (length != 1)
        return "Bad length.";
      return InRange(int8_t(d[0]), np) ? nullptr : "Bad player num.";
    case MP_PG_PLAYER_DETAILS_C:
      if (length != MP_PG_DETAILS_MSG_SIZE)
        return "Bad size in message (pd).";
      return InRange(int8_t(d[0]), np) ? nullptr : "Bad player num.";
    case MP_PG_WANT_AVATAR_C:
    case MP_PG_AVATAR_DETAILS_C:
    case MP_PG_AVATAR_PART_C:
    case MP_PG_DID_CLIENT_GET_AVATARS_C:
      if (!avatarsOn)
        return "Avatars are off.";
      // Shifts a to-player code down by 27 to its to-server twin, so CheckAvatar needs one case
      // per layout: 'g' (103) becomes 'L' (76), 'h' 'M' and 'i' 'N'. 'k' has a layout of its own
      // and goes through unchanged.
      return CheckAvatar(code == MP_PG_DID_CLIENT_GET_AVATARS_C ? uint8_t('k') : uint8_t(code - ('g' - 'L')), d, length, np);
    case MP_PG_SERVER_GOT_AVATARS_C:
      if (!avatarsOn)
        return "Avatars are off.";
      return length == 2 && InRange(int8_t(d[0]), np) && IsFlag(d[1]) ? nullptr : "Bad avatar message (sga).";
    case MP_PG_SERVER_VARS_C:
    {
      if (length < 4)
        return "Bad size in message (sv).";
      uint32_t n = MpPgReadU32(d);
      // Server variables have no player number in front, so the size sits at offset 0 and the
      // block at 4. Our 88-byte block arrives as 92 bytes.
      return n <= MP_PG_MAX_BLOCK && length == 4 + size_t(n) ? nullptr : "Bad size in message (sv2).";
    }
    case MP_PG_WANT_PLAYER_SETTINGS_C:
      if (length != 2)
        return "Bad length (wps).";
      return InRange(int8_t(d[0]), np) && InRange(int8_t(d[1]), np) ? nullptr : "Bad player num.";
    case MP_PG_PLAYER_SETTINGS_C:
      return CheckSizedBlock(d, length, np, MP_PG_MAX_BLOCK);
    case MP_PG_RESUME_GAME_TURN_C:
    case MP_PG_WANT_RESUME_GAME_DATA_C:
    case MP_PG_RESUME_GAME_DATA_C:
    case MP_PG_RESUME_GAME_READY_C:
    case MP_PG_CANCEL_RESUME_GAME_C:
      return resumeOn ? CheckResume(code, d, length, np) : "Internal error. (resuming is off)";
    case MP_PG_CHAT_C:
    {
      _MpPgChat chat;
      return MpPgParseChat(d, length, &chat) ? nullptr : "Bad chat message.";
    }
    case MP_PG_START_GAME_C:
      return nullptr;
    case MP_PG_PING_C:
      return exact(1, "Bad length (ping).");
    case MP_PG_GAME_SUSPENDED_C:
      if (length != 2)
        return "Bad length (gs).";
      return InRange(int8_t(d[0]), np) && IsFlag(d[1]) ? nullptr : "Bad suspension.";
    case MP_PG_GAME_END_REQUEST_C:
    case MP_PG_PLAYER_LEAVE_REQUEST_C:
      break;
    case MP_PG_PLAYER_LEFT_C:
      if (length != 2)
        return "Bad length (pl).";
      return InRange(int8_t(d[0]), np) && d[1] <= MP_PG_LEFT_FROM_ERROR ? nullptr : "Bad player left.";
    case MP_PG_NOT_IN_GAME:
      return exact(1, "Bad size in message (nig).");
    default:
      return nullptr;
    }
  }
  // A vote: requesting (or leaving) player, answering player or -1, agrees 0/1.
  if (length != 3)
    return "Bad length (ger).";
  // The answering player may be -1, so the two player bytes need different tests.
  if (!InRange(int8_t(d[0]), np) || !(int8_t(d[1]) == -1 || InRange(int8_t(d[1]), np)) || !IsFlag(d[2]))
    return "Bad vote.";
  return nullptr;
}

std::vector<uint8_t> MpPgEncodeServerVars(const _MpPgServerVars& vars)
{
  std::vector<uint8_t> out(MP_PG_SERVER_VARS_SIZE, 0);
  out[0] = vars.valid;
  PutField(out.data() + 1, 20, vars.names[0]);
  PutField(out.data() + 21, 20, vars.names[1]);
  out[41] = vars.startServer;
  out[42] = 255;
  // Each table takes 11 * 2 = 22 bytes, so table 1, player 3 lands at 44 + 22 + 6 = 72 and the
  // last value fills bytes 86 and 87, the end of the block. MpPgDecodeServerVars uses the same
  // formula; change both together.
  for (int table = 0; table < 2; ++table)
    for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
      WriteU16(out.data() + 44 + table * 22 + p * 2, vars.values[table][p]);
  return out;
}

bool MpPgDecodeServerVars(const uint8_t* data, size_t length, _MpPgServerVars* out)
{
  // Refuses before *out is reset, so a bad block leaves the caller's previous variables as they
  // were. Bytes 42 and 43 are not examined.
  if (!data || length != MP_PG_SERVER_VARS_SIZE || data[0] > 1 || (data[41] > 1 && data[41] != 255))
    return false;
  *out = _MpPgServerVars();
  out->valid = data[0];
  CopyField(out->names[0], sizeof(out->names[0]), data + 1, 20);
  CopyField(out->names[1], sizeof(out->names[1]), data + 21, 20);
  out->startServer = data[41];
  for (int table = 0; table < 2; ++table)
    for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
      out->values[table][p] = ReadU16(data + 44 + table * 22 + p * 2);
  return true;
}

// The 0 for other codes works as a refusal because MpPgInflate fails when maxOut is 0. For an
// avatar part the limit is 8 + 10000 = 10008 bytes.
size_t MpPgMaxInflatedSize(uint8_t code) { return code == MP_PG_AVATAR_PART_S ? 8 + MP_PG_AVATAR_PART_BYTES : 0; }

bool MpPgInflate(const uint8_t* data, size_t length, size_t maxOut, std::vector<uint8_t>* out)
{
  out->clear();
  if (!data || !length || !maxOut)
    return false;
  // Zeroing the stream leaves its allocator hooks null, which tells zlib to use its own defaults.
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK)
    return false;
  out->resize(maxOut + 1);  // one byte more tells an exact fit from an overrun
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = uInt(length);
  zs.next_out = out->data();
  zs.avail_out = uInt(out->size());
  // One call with Z_FINISH must consume the whole stream. If the output space runs out first, the
  // result is not Z_STREAM_END and the data is refused below.
  int result = inflate(&zs, Z_FINISH);
  size_t produced = zs.total_out;
  inflateEnd(&zs);
  // With maxOut 10008 the buffer has 10009 bytes: a stream of exactly 10009 ends normally and is
  // caught by the produced test, and a longer one never reaches its end. Input left over after the
  // stream's end is refused too.
  if (result != Z_STREAM_END || produced > maxOut || zs.avail_in != 0)
  {
    out->clear();
    return false;
  }
  out->resize(produced);
  return true;
}

bool MpPgDeflate(const uint8_t* data, size_t length, std::vector<uint8_t>* out)
{
  // compress2 uses size both ways: going in it is the room available, here zlib's worst case, and
  // coming out it is the bytes written, to which the vector is then cut.
  uLongf size = compressBound(uLong(length));
  out->resize(size);
  if (compress2(out->data(), &size, data, uLong(length), 9) != Z_OK)
  {
    out->clear();
    return false;
  }
  out->resize(size);
  return true;
}
