// LeagueFile.cpp - the league file: its name, the check of a slot, loading, saving and erasing the six
// slots (League.h). The league's rules are in League.cpp.
#include "League.h"

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "MatchStep.h"
#include "SavedMatchState.h"
#include "User.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{
bool g_damaged[LEAGUE_SLOTS] = {};
bool g_setAsideUntold = false;  // LeagueTakeSetAsideNote
char g_fileName[1025] = {};
}  // namespace

// ================================================================================================
// The file
// ================================================================================================
const char* LeagueGetFileName()
{
  g_fileName[0] = 0;
  const char* name = LeagueProfileName();
  if (!*name || !UserGetUserFileName(name, g_fileName, "_League.dat"))
    g_fileName[0] = 0;
  return g_fileName;
}

const char* LeagueCheckSlot(const LeagueData& s)
{
  const LeagueHeader& h = s.header;
  if (h.players < 3 || h.players > LEAGUE_MAX_PLAYERS)
    return "players";
  if (h.legs < 1 || h.legs > 2)
    return "legs";
  if (h.gamesPerMatch != 1 && h.gamesPerMatch != 3 && h.gamesPerMatch != 5)
    return "games per match";
  if (h.difficulty < 0 || h.difficulty > 2)
    return "difficulty";
  if (h.matches < 0 || h.matches > LEAGUE_MAX_MATCHES)
    return "matches";
  if (h.currentMatch < 0 || h.currentMatch > h.matches)
    return "current match";
  if (h.pageStart < 0 || h.pageStart % LEAGUE_PAGE_ROWS || h.pageStart > std::max(0, h.matches - 1))
    return "page start";
  if (s.gameSpeed > 9 || (s.gameLength != 11 && s.gameLength != 21))
    return "game settings";
  for (int i = 0; i < h.players; ++i)
  {
    const LeaguePlayer& p = s.players[i];
    if (!(p.person == 0 || (p.person >= 2 && p.person <= LAST_PERSON)))
      return "person";
    if (!memchr(p.name, 0, sizeof p.name))
      return "name";
    if (p.played < 0 || p.won < 0 || p.lost < 0 || p.pointsFor < 0 || p.pointsAgainst < 0)
      return "player counts";
  }
  for (int i = 0; i < h.matches; ++i)
  {
    const LeagueMatch& m = s.matches[i];
    if (m.a < 0 || m.a >= h.players || m.b < 0 || m.b >= h.players || m.a == m.b)
      return "match players";
    if (m.gamesA < 0 || m.gamesB < 0 || m.gamesA > h.gamesPerMatch || m.gamesB > h.gamesPerMatch)
      return "match games";
    // The matches are played in order: none after the current one has a game yet, and a match between
    // computer persons moves the league on the moment it is decided (only the player's own match waits,
    // decided, until the player goes on).
    if (i > h.currentMatch && (m.gamesA || m.gamesB))
      return "games of a later match";
    if (i == h.currentMatch && LeagueMatchIsOver(m, h.gamesPerMatch) && s.players[m.a].person >= 2 &&
        s.players[m.b].person >= 2)
      return "current match decided";
  }
  // The live match kept with the slot goes back into the game as it is, and so does the saved match
  // the player's match resumes from.
  GameVariables vars;
  memcpy(&vars, s.vars, sizeof vars);
  if (const char* problem = GameVariablesProblem(vars))
    return problem;
  MatchStateRecord computer;
  memcpy(&computer, s.computer, sizeof computer);
  if (const char* problem = MatchStateRecordProblem(computer))
    return problem;
  ShotState shot;
  memcpy(&shot, s.shot, sizeof shot);
  if (const char* problem = ShotStateProblem(shot))
    return problem;
  for (int i = 0; i < NUM_OBJECTS; ++i)
  {
    Object object;
    memcpy(&object, s.objects + i * sizeof(Object), sizeof object);
    if (const char* problem = SavedObjectProblem(object, i == OBJECT_BAT_0 || i == OBJECT_BAT_1))
      return problem;
  }
  if (const char* problem = SavedMatchStateProblem(h.savedMatch))
  {
    static char reason[80];
    snprintf(reason, sizeof reason, "saved match: %s", problem);
    return reason;
  }
  return nullptr;
}

namespace
{
void MarkAllEmpty()
{
  for (LeagueData& slot : League().slots)
    slot.used = LEAGUE_SLOT_EMPTY;
  std::fill(std::begin(g_damaged), std::end(g_damaged), false);
}

bool SlotIsDamaged(int slot) { return g_damaged[slot] || League().slots[slot].used > LEAGUE_SLOT_USED; }
}  // namespace

void LeagueFileForgetDamage(int slot)
{
  if (slot < 0)
    std::fill(std::begin(g_damaged), std::end(g_damaged), false);
  else if (slot < LEAGUE_SLOTS)
    g_damaged[slot] = false;
}

bool LeagueSlotIsDamaged(int slot) { return slot >= 0 && slot < LEAGUE_SLOTS && SlotIsDamaged(slot); }

bool LeagueTakeFileContent(const EngUInt8* plain, const char* source)
{
  float version = 0;
  memcpy(&version, plain, sizeof version);
  if (!LeagueCheckVersion(version))
  {
    DebugError(ENG_FN, "League file <%s> has version %f, not %f", source, double(version),
               double(LEAGUE_FILE_VERSION));
    return false;
  }
  for (int s = 0; s < LEAGUE_SLOTS; ++s)
  {
    LeagueData& slot = League().slots[s];
    memcpy(&slot, plain + 4 + s * sizeof(LeagueData), sizeof(LeagueData));
    g_damaged[s] = false;
    if (slot.used == LEAGUE_SLOT_USED)
      if (const char* reason = LeagueCheckSlot(slot))
      {
        DebugError(ENG_FN, "League slot %d of <%s> damaged (%s)", s, source, reason);
        g_damaged[s] = true;
      }
  }
  return true;
}

void LeagueMakeFileContent(EngUInt8* plain)
{
  const float version = LEAGUE_FILE_VERSION;
  memcpy(plain, &version, sizeof version);
  memcpy(plain + 4, League().slots, sizeof League().slots);
}

bool LeagueLoadFile()
{
  const char* path = LeagueGetFileName();
  if (!*path)
    return false;
  const EngFileState state = EngFileGetState(path);
  if (state == ENG_FILE_MISSING)
    return false;
  // A file that is there but cannot be read (no permission, an I/O error, a folder) may hold good
  // leagues: it is neither set aside nor saved over, and its slots show as damaged, so no new league
  // takes their place.
  std::vector<EngUInt8> buffer(LEAGUE_FILE_SIZE);
  const bool sizeOk = state == ENG_FILE_READABLE && EngEncryptionIsFileSizeOk(path, int(LEAGUE_FILE_SIZE));
  if (state == ENG_FILE_UNREADABLE ||
      (sizeOk && !EngEncryptionReadFromFileAndDecrypt(path, buffer.data(), LEAGUE_FILE_SIZE)))
  {
    DebugError(ENG_FN, "League file <%s> cannot be read: kept as it is, and no league is saved over it", path);
    MarkAllEmpty();
    std::fill(std::begin(g_damaged), std::end(g_damaged), true);
    return false;
  }
  if (!sizeOk || !LeagueTakeFileContent(buffer.data(), path))
  {
    g_setAsideUntold = EngFileSetAside(path, sizeOk ? "Damaged league file" : "League file of the wrong size");
    MarkAllEmpty();
    return false;
  }
  return true;
}

bool LeagueTakeSetAsideNote() { return std::exchange(g_setAsideUntold, false); }

bool LeagueSaveFile()
{
  const char* path = LeagueGetFileName();
  if (!*path)
  {
    DebugError(ENG_FN, "No player: league not saved");
    return false;
  }
  // Slots of a file that could not be read are all damaged: saving now would lose them.
  if (std::all_of(std::begin(g_damaged), std::end(g_damaged), [](bool d) { return d; }))
  {
    DebugError(ENG_FN, "League file <%s> could not be read: not saved over", path);
    return false;
  }
  EngUInt8* buffer = static_cast<EngUInt8*>(EngMalloc(LEAGUE_FILE_SIZE, "LeagueSaveFile", 1));
  if (!buffer)
    return false;
  LeagueMakeFileContent(buffer);
  const bool ok = EngEncryptionEncryptAndWriteToFile(path, buffer, int(LEAGUE_FILE_SIZE)) != 0;
  if (!ok)
    DebugError(ENG_FN, "Error: Could not create League Save file : %s", path);
  else
    DebugInfo("League file saved (slot %d shown last)", League().currentSlot + 1);
  EngFree(buffer, 1, ENG_FN);
  return ok;
}

void LeagueErase(int slot)
{
  if (slot < 0 || slot >= LEAGUE_SLOTS)
  {
    DebugError(ENG_FN, "LeagueErase(): invalid slot %d", slot);
    return;
  }
  if (SlotIsDamaged(slot))
  {
    DebugError(ENG_FN, "LeagueErase(): damaged slot %d kept", slot);
    return;
  }
  League().slots[slot].used = LEAGUE_SLOT_EMPTY;
  LeagueSaveFile();
}
