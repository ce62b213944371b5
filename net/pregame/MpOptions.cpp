// MpOptions.cpp - the network settings' defaults and the quitting record.
#include "MpOptions.h"

#include "EngDebug.h"
#include "EngMemory.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace
{
constexpr const char* kUpdateName = "MP_LPQV";
constexpr const char* kReportName = "MP_PLPQ";
}  // namespace

// The caller passes only server_ip, but it must lie inside a complete MpNetworkSettings. That
// array is the struct's first member, so its address is also the address of the whole block
// written below. player_settings is left as it was.
void MpOptionsSetDefaults(char* serverIp)
{
  if (!serverIp)
    return;
  MpNetworkSettings* s = reinterpret_cast<MpNetworkSettings*>(serverIp);
  s->server_ip[0] = 0;
  s->local_port = MP_DEFAULT_LOCAL_PORT;
  s->show_players_online = s->show_players_offline = s->show_num_online = 1;
  s->connection_sounds = 1;
  s->chat_sounds = 1;
  s->auto_login = 0;
  s->close_ports_on_exit = 0;
  s->chat_size = 75;
  s->chat_alpha = 100;
  std::memset(&s->quitting_game, 0, sizeof(s->quitting_game));
}

bool MpQuittingRecordUpdate(_MpSystemPlayerQuittingGameVars* record, int value, char force, int gameType,
                            const char* roomName, const _EngMiscDate& today)
{
  if (!record)
  {
    DebugErrorCode(kUpdateName, NSTP);
    return false;
  }
  // force lets other types through: a forced type 10 is stored, but MpQuittingRecordDecide later
  // rejects that record. This check comes before value is looked at, so clearing needs a valid
  // type or force too.
  if (gameType != MP_GAME_TYPE_COMPETITIVE && gameType != MP_GAME_TYPE_CASUAL && !force)
  {
    DebugErrorCode(kUpdateName, IERR);
    return false;
  }
  if (value == 0)
  {
    std::memset(record, 0, sizeof(*record));
    return true;
  }
  if (value != 1)
  {
    DebugError(kUpdateName, "Bad value %d.", value);
    return false;
  }
  // Clearing first leaves no bytes of an earlier, longer room name behind the new terminator.
  std::memset(record, 0, sizeof(*record));
  record->started = 1;
  record->game_type = uint8_t(gameType);
  // Fifteen characters and the terminator fill the 16-byte field; a null name is stored as empty.
  std::snprintf(record->room_name, sizeof(record->room_name), "%.15s", roomName ? roomName : "");
  record->check = MP_QUIT_CHECK;
  record->year = uint8_t(today.year % 1000);
  record->month = uint8_t(today.month);
  record->day = uint8_t(today.day);
  return true;
}

MpQuitDecision MpQuittingRecordDecide(const _MpSystemPlayerQuittingGameVars& record, const _EngMiscDate& today)
{
  if (record.started == 0)
    return MP_QUIT_NOTHING;
  if (record.started != 1)
  {
    DebugError(kReportName, "Started: %d.", int(record.started));
    return MP_QUIT_NOTHING;
  }
  if (record.check != MP_QUIT_CHECK)
  {
    DebugError(kReportName, "extra: %d.", int(record.check));
    return MP_QUIT_NOTHING;
  }
  if (record.game_type != MP_GAME_TYPE_COMPETITIVE && record.game_type != MP_GAME_TYPE_CASUAL)
  {
    DebugError(kReportName, "GameType: %d.", int(record.game_type));
    return MP_QUIT_NOTHING;
  }
  _EngMiscDate played{};
  // The stored year lacks its millennium, so today's supplies it: with today in 2025 and 24
  // stored, 2025 - 25 + 24 gives 2024.
  played.year = today.year - today.year % 1000 + record.year;
  played.month = char(record.month);
  played.day = char(record.day);
  if (!EngMiscIsDateValid(&played, 0))
  {
    DebugError(kReportName, "Date invalid.");
    return MP_QUIT_NOTHING;
  }
  if (EngMiscIsDateAfterDate(&played, &today))
  {
    DebugError(kReportName, "Date later [%d/%d/%d].", int(played.day), int(played.month), played.year);
    return MP_QUIT_NOTHING;
  }
  // Each day number becomes an int before the subtraction, so the age can come out negative and be
  // caught below.
  int age = int(EngMiscGetDaysFromDate(&today)) - int(EngMiscGetDaysFromDate(&played));
  if (age < 0)
  {
    DebugError(kReportName, "DSQ: %d.", age);
    return MP_QUIT_NOTHING;
  }
  // A match played on the 10th is reported up to the 13th (age 3) and has expired on the 14th (age
  // 4).
  return age >= MP_QUIT_REPORT_DAYS ? MP_QUIT_EXPIRED : MP_QUIT_REPORT;
}

// ---- What the player types ----------------------------------------------------------------------
uint16_t MpOptionsPortFromText(const char* text)
{
  // Read as the edit field shows it: a sign and digits, anything else ends the number.
  long value = 0;
  if (text)
  {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise spoil a
    // good number.
    errno = 0;
    value = strtol(text, &end, 10);
    if (end == text)
      value = 0;
    else if (errno == ERANGE)
      value = value < 0 ? 0 : 65536;
  }
  // Null text, "abc", "-5" and "80" all end up as 1024 here.
  if (value < MP_LOWEST_LOCAL_PORT)
    value = MP_LOWEST_LOCAL_PORT;
  if (value > 65535)
    value = 65535;
  if (value == 2994 || value == 2995)
    value = 2996;
  return uint16_t(value);
}

const char* MpRoomNameProblem(const char* name)
{
  if (!name || !name[0])
    return "You must enter a room name.";
  if (strlen(name) < 3)
    return "The room name is too short.";
  // Matches inside longer words count too, so "Contest" is refused for its "test".
  for (const char* word : {"korrin", "official", "casual", "competitive", "competetive", "test"})
    if (EngStrIStr(name, word, 0))
      return "The name you picked contains a reserved word.";
  // Here the whole name must match: "Open" is refused, "Open table" passes.
  for (const char* reserved : {"Open", "Normal", "Local"})
    if (strcasecmp(name, reserved) == 0)
      return "That room name is reserved.";
  if (strncasecmp(name, "KR_", 3) == 0)
    return "Invalid room name.";
  return nullptr;
}
