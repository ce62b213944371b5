// IntroComputerControls.cpp - the match screens' computer-opponent controls: the set, level and name
// choices, the name panel and list, the opponent's figures and the best-of choice (see Intro.h).
#include "Intro.h"

#include "Bats.h"
#include "ComputerData.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "Game.h"
#include "MWinButton.h"
#include "Sprites.h"

#include <cstdio>
#include <cstring>

// The selection comes from the person the player already has: 2 to 16 select entry 0, 17 to 32
// entry 1.
void Intro::ComputerSetChoiceInit(MWinButton* choice, char player)
{
  if (!choice)
  {
    DebugGameInfo(game->GetLogId(), "No button: ComputerSetChoiceInit");
    return;
  }
  choice->ChoiceSetStringsLanguageToken(2, "FeaturesList");
  choice->ChoiceSetSelNoCallback(GetPerson(player) >= 17 ? 1 : 0);
}

void Intro::ComputerSetChoiceChange(MWinButton* choice, MWinButton* panel, char player)
{
  if (!choice)
    return;
  const int before = GetPerson(player);
  const int after = IntroLadderChange(before, choice->ChoiceGetSel());
  // Choosing the ladder the person is already on stops here, so the bat and models are not loaded
  // again.
  if (after == before)
    return;
  ComputerNameChange(after, player);
  if (panel)
    ComputerNamePanelInit(panel, player);
}

void Intro::ComputerLevelChoiceInit(MWinButton* choice, char player)
{
  if (!choice)
    return;
  choice->ChoiceSetStringsLanguageToken(3, "comp_level_block");
  choice->ChoiceSetSelNoCallback(IntroLevelOf(GetPerson(player)));
}

void Intro::ComputerLevelChoiceChange(MWinButton* choice, MWinButton* panel, char player)
{
  if (!choice || !panel)
  {
    DebugGameInfo(game->GetLogId(), "No button(s): ComputerLevelChoiceChange");
    return;
  }
  // The person must change before the panel is filled again, because ComputerNamePanelInit reads
  // the player's person to find the level's names and the place to show.
  ComputerNameChange(IntroLevelChange(GetPerson(player), choice->ChoiceGetSel()), player);
  ComputerNamePanelInit(panel, player);
}

namespace
{
// The callback receives no player number, so each player has a separate function, and the user
// pointer carries the Intro.
const char* PanelName0(int entry, MWinButton*, void* user)
{
  return static_cast<Intro*>(user)->GetComputerPanelName(0, entry);
}
const char* PanelName1(int entry, MWinButton*, void* user)
{
  return static_cast<Intro*>(user)->GetComputerPanelName(1, entry);
}
}  // namespace

void Intro::ComputerNamePanelInit(MWinButton* panel, char player)
{
  if (!panel)
    return;
  const int person = GetPerson(player);
  const int count = IntroLevelCount(person);
  panel->PanelSetStringsCallback(count, count, player ? &PanelName1 : &PanelName0, this);
  const int pos = IntroPanelPosOf(person);
  if (pos < 0 || pos >= count)
    DebugGameInfo(game->GetLogId(), "Invalid pos %d (person: %d per: %d)", pos, person, player);
  else
    panel->PanelSetPos(pos, 1, 0);
}

void Intro::ComputerNamePanelChange(MWinButton* panel, char player)
{
  if (!panel || panel->PanelGetPos() < 0)
    return;
  const int person = GetPerson(player);
  // The panel moves the person by the distance between its new place and the old one. Person 29 is
  // at place 2 of level 27 to 32, so place 4 gives 29 + 4 - 2 = 31.
  ComputerNameChange(person + panel->PanelGetPos() - IntroPanelPosOf(person), player);
}

const char* Intro::GetComputerPanelName(char player, int entry)
{
  const int person = GetPerson(player);
  if (entry < 0 || entry >= IntroLevelCount(person))
    return "***";
  // All entries of one player share this buffer, so a returned name holds only until the next call
  // for that player. Names are cut to 100 characters.
  char* buffer = nameBuffers[player & 1][32];
  snprintf(buffer, 101, "%s", PeopleGet(IntroFirstOfLevel(person) + entry).name);
  return buffer;
}

// The set, level and panel controls and a final list choice all end here. The person is stored as
// the current and the remembered opponent and as the bat object's kind, and only then are the bat
// and models loaded.
void Intro::ComputerNameChange(int person, char player)
{
  if (player != 0 && player != 1)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  person = std::clamp(person, INTRO_FIRST_PERSON, INTRO_LAST_PERSON);
  SetPerson(player, person);
  SetCompPerson(player, person);
  game->match.objects[static_cast<int>(player)].kind = person;
  if (Bats* bats = game->GetBats())
    bats->UpdateLoadedBatFromCompBat(player);
  LoadPlayerModels(player);
}

void Intro::ComputerNameListChange(MWinButton* list, char player, char final)
{
  if (!list || (player != 0 && player != 1))
    return;
  // List entries count from the start of the current person's ladder: with person 25, entry 3 is
  // person 17 + 3 = 20.
  const int first = IntroLadderFirst(GetPerson(player));
  // No entry (an empty list, or none under the pointer) changes nothing: it would reach the other ladder.
  const int entry = final ? list->ListGetPos() : list->ListGetHighlighted();
  if (entry < 0)
    return;
  if (final)
    ComputerNameChange(first + entry, player);
  else
    ComputerNamePreview(first + entry, player);
}

void Intro::ComputerNamePreview(int person, char player)
{
  if (player != 0 && player != 1)
    return;
  Object& bat = game->match.objects[static_cast<int>(player)];
  // Only the kind is swapped, and it is put back after both loads, which need the previewed person
  // in place. The stored person stays untouched, so the list keeps counting from the same ladder.
  const int kept = bat.kind;
  bat.kind = std::clamp(person, INTRO_FIRST_PERSON, INTRO_LAST_PERSON);
  if (Bats* bats = game->GetBats())
    bats->UpdateLoadedBatFromCompBat(player);
  LoadPlayerModels(player);
  bat.kind = kept;
}

void Intro::ComputerNameTextUpdate(MWinButton* button, char player)
{
  if (button)
    button->SetText(PeopleGet(std::clamp(GetPerson(player), 0, INTRO_LAST_PERSON)).name);
}

void Intro::DrawComputerStats(int player, MWinButton* const bars[4], MWinButton* const frames[4])
{
  // Every pointer is checked before anything is drawn, so a missing button never leaves the bars
  // half updated.
  for (int i = 0; i < 4; ++i)
    if (!bars[i] || !frames[i])
    {
      DebugError(ENG_FN, "No prev button(s)");
      return;
    }
  if (player < 0)
  {
    for (int i = 0; i < 4; ++i)
      bars[i]->Hide();
    return;
  }
  const PersonRecord& r = PeopleGet(GetPerson(player));
  // Accuracy is the mean of ten factors. The tenth is copied out of the record as raw float bytes;
  // if it is not finite it counts as 0, but the sum is still divided by ten.
  float accuracy = r.acc.side + r.acc.depth + r.acc.shortBall + r.acc.edge + r.acc.kind[0] + r.acc.kind[1] +
                   r.acc.kind[2] + r.fastBallFactor + r.spinBallFactor;
  float last = 0.0f;
  memcpy(&last, r.unread228, sizeof last);
  accuracy = (accuracy + (std::isfinite(last) ? last : 0.0f)) / 10.0f;
  // Speed and reaction use the middle of their range: 0.2 to 0.6 gives 0.4.
  const float values[4] = {r.playSpeed[0] + (r.playSpeed[1] - r.playSpeed[0]) * 0.5f,
                           r.moveDelay[0] + (r.moveDelay[1] - r.moveDelay[0]) * 0.5f,
                           ComputerScaleBySkill(r.acc.skill, accuracy, 1), r.spinMultiplier};
  for (int i = 0; i < 4; ++i)
  {
    // Finiteness is tested first because clamp would let a NaN through to the bar's width.
    const float v = std::isfinite(values[i]) ? std::clamp(values[i], 0.0f, 1.0f) : 0.0f;
    _Dimension f;
    frames[i]->GetDimension(&f);
    // Two units stay free on each side: a frame 104 wide with value 0.25 gives a bar 25 wide.
    const float w = (f.width - 4.0f) * v;
    if (w <= 0.0f)
    {
      bars[i]->Hide();
      continue;
    }
    const bool tall = f.height > 22.0f;
    bars[i]->SetDimension(f.x + 2.0f, tall ? f.y + 2.0f : f.y + 1.5f, w, tall ? f.height - 3.5f : f.height - 2.4f);
    bars[i]->Show();
    float red = v, green = 1.0f - v;
    // Dividing by the larger part brings it to full strength: 0.25 gives red 0.33 and green 1, and
    // 0.5 gives both 1, which is yellow.
    const float m = std::max(red, green);
    if (m != 0.0f && m != 1.0f)
    {
      red /= m;
      green /= m;
    }
    bars[i]->SetColourMultiplier(red, green, 0.0f, 1.0f);
  }
}

void Intro::ComputerCountryUpdate(MWinButton* button, char player)
{
  if (!button)
  {
    DebugGameInfo(game->GetLogId(), "No country name button.");
    return;
  }
  // The same clamped person picks both the country text and the flag, so the two always agree.
  const int person = std::clamp(GetPerson(player), 0, INTRO_LAST_PERSON);
  button->SetText(EngLanguagesGetStringOrDefault("comp_country_strs", person, ""));
  if (Sprites* sprites = game->GetSprites())
    sprites->SetFlag(player, person);
}

void Intro::BestOfChoiceInit(MWinButton* choice, unsigned length)
{
  if (!choice)
    return;
  static const char* kEntries[5] = {"1", "3", "5", "7", "9"};
  choice->ChoiceSetStrings(5, kEntries);
  // Length 7 selects entry 3. A length not on offer, such as 4, gives -1 and leaves the selection
  // alone.
  const int entry = IntroEntryFromBestOf(static_cast<int>(length));
  if (entry >= 0)
    choice->ChoiceSetSel(entry, 1);
}

void Intro::SetBestOfNumGamesFromChoice(MWinButton* choice, EngUInt8* out)
{
  // A missing button counts as entry -1, which gives a single game. The match length is set even
  // when the caller passes no byte to store it in.
  const int length = IntroBestOfFromEntry(choice ? choice->ChoiceGetSel() : -1);
  game->match.vars.matchLength = length;
  if (out)
    *out = static_cast<EngUInt8>(length);
}
