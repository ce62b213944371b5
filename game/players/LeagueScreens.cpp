// LeagueScreens.cpp - the six league screens: the slots 'lSEL', the players 'lPLR', the settings of a
// new league 'lNEW', the fixture list 'lSCH', the table 'lSTN' and the player's match 'lUGM'.
//
// The screens keep nothing of their own beyond the league's two flags (League.h); the fixture list and
// the table play the computer persons' games while shown (LeagueTick), one game every second tick, so
// the window keeps drawing and answering between games and the Status label shows the running score.
#include "League.h"

#include "CommonCC.h"
#include "ComputerData.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "EngWindow.h"
#include "IntroTypes.h"
#include "LeagueNewCollectionController.h"
#include "LeaguePlayersCollectionController.h"
#include "LeagueScheduleCollectionController.h"
#include "LeagueSelectCollectionController.h"
#include "LeagueStandingsCollectionController.h"
#include "LeagueUsergameCollectionController.h"
#include "MatchContext.h"
#include "MWin.h"
#include "MWinWindow.h"
#include "OptionsControls.h"
#include "PlayerOptions.h"
#include "PlayersScene.h"
#include "SlotScreens.h"
#include "Sprites.h"
#include "TUser.h"
#include "ZorvikScreenIds.h"
#include "MenuScreens.h"

#include <cstdio>

namespace
{
// Builds the league screens from League() and turns button presses into changes of it. The way in
// is the slot screen; a new league passes through the players and the settings to LeagueInitLeague
// and the fixture list. From the fixture list or the table, LeaguePlayCB prepares the two persons
// and opens the player's match, whose start button plays, resumes or moves on to the next fixture.
// Each StartingCB calls LeagueNoteScreens first, since the helpers below reach the frame through
// LeagueGetScreens. A page holds 15 rows, as many as each numbered run of LeagueScheduleW.
constexpr int kPageRows = 15;

// The token is also its own default, so a text that is not found shows as the token's name and not
// as an empty label.
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }

MenuScreens* Screens() { return LeagueGetScreens(); }

// Null while there are no screens; the callers test the result before they use it.
CommonCC* Frame() { return Screens() ? Screens()->GetCommonCC() : nullptr; }

EngUInt32 Current() { return Screens() ? Screens()->GetCurrentScreen() : 0; }

void GoTo(EngUInt32 id)
{
  if (MenuScreens* s = Screens())
    s->GoToScreen(id);
}

// The cup is in two places, the scene and the league's own effect, and both have to stop before
// another screen takes over.
void HideCup()
{
  RunningPlayers().HideCup();
  LeagueCupEffectStop();
}

void HelpCB() { GoTo(SCREEN_HELP); }
void OptionsCB()
{
  OptionsSetOpenedFrom(false, true);
  GoTo(SCREEN_OPTS);
}
// The frame's button callbacks carry no argument, so the variant that also hides the cup has to be
// a function of its own.
void HelpHidingCupCB()
{
  HideCup();
  HelpCB();
}
void OptionsHidingCupCB()
{
  HideCup();
  OptionsCB();
}

// Ends a match in progress and leaves the league. Only the fixture list, the table and the match
// screen save, and only with fixtures present: on the slot, players and settings screens there is
// no league being played that would need it.
void LeagueGoToMainMenu()
{
  if (MatchContext* match = RunningPlayers().Match())
    match->info.inProgress = 0;
  League().userWon = false;
  // The screen is read before GoTo, because the choice whether to save depends on the screen being
  // left.
  const EngUInt32 screen = Current();
  if ((screen == SCREEN_lSCH || screen == SCREEN_lSTN || screen == SCREEN_lUGM) && League().header.matches > 0)
    LeagueSave();
  GoTo(SCREEN_STAR);
}

// Any answer but OK changes nothing: the paused match stays in progress and the screen stays where
// it is.
void MainMenuAnswered(MWin*, char result, void*)
{
  if (result == MWIN_POPUP_RESULT_OK)
    LeagueGoToMainMenu();
}

// The main menu ends a paused match (it starts again at 0-0): with one in progress the player is told so
// and asked first.
void LeagueMainMenuCB()
{
  const MatchContext* match = RunningPlayers().Match();
  MWin* mwin = Screens() ? Screens()->GetMWin() : nullptr;
  if (match && match->info.inProgress && mwin)
  {
    DebugInfo("League: main menu asked with a match in progress");
    mwin->PopupOkCancel(Text("LEAGUE_ABANDON_TITLE"), Text("LEAGUE_ABANDON_MATCH"), &MainMenuAnswered, nullptr);
    // The rest is up to MainMenuAnswered. Going on from here would leave the league before the
    // player has answered.
    return;
  }
  LeagueGoToMainMenu();
}

void LeagueMainMenuHidingCupCB()
{
  HideCup();
  LeagueMainMenuCB();
}

// The frame of every league screen: title, Help, Options, Main Menu.
void SetupFrame(const char* titleToken, bool hidingCup)
{
  CommonCC* frame = Frame();
  if (!frame)
    return;
  frame->SetupMenuButtonsAndTitle(Text(titleToken), 0, 0);
  // hidingCup is true for the fixture list and the table, the two screens that draw the cup
  // effect. The match screen does without it, since LeaguePlayCB has hidden the cup on the way
  // there.
  if (hidingCup)
  {
    frame->AddHelpAndOptionButtons(&HelpHidingCupCB, &OptionsHidingCupCB);
    frame->AddMainMenuButton(nullptr, &LeagueMainMenuHidingCupCB, 1);
  }
  else
  {
    frame->AddHelpAndOptionButtons(&HelpCB, &OptionsCB);
    frame->AddMainMenuButton(nullptr, &LeagueMainMenuCB, 1);
  }
}

// The window that holds the frame's Main Menu button loses its focus button.
void ClearFrameFocus()
{
  if (CommonCC* frame = Frame())
    if (MWinButton* mainMenu = frame->GetMainMenuButton())
      if (MWinWindow* window = mainMenu->GetWindow())
        window->SetFocusButton(nullptr);
}

// A null button is accepted, so the rows can pass on what Get returns without testing it.
void SetColour(MWinButton* b, float r, float g, float bl)
{
  if (b)
    b->SetTextColour(r, g, bl, -1.0f);
}

// The flag of a league player in a button: the player's own country, else the person's.
void PutFlag(MWinButton* b, int person)
{
  if (!b)
    return;
  // Persons below 2 are the human player: LeagueCheckSlot admits 0 or a number from 2 to
  // LAST_PERSON. A button takes the flag number plus 200, while SpritesDrawFlag, used for the
  // table, takes the bare number.
  if (person < 2)
    SpritesPutUserFlagInButton(b);
  else if (Sprites* sprites = RunningPlayers().GameSprites())
    sprites->AttachToButton(b, SpritesGetFlagNumForPerson(person) + 200);
}

// Play button of the fixture list and the table. Sets the persons of the current fixture in the
// match and in the intro, then opens the match screen.
void LeaguePlayCB()
{
  HideCup();
  LeagueState& l = League();
  // Has to come before the fixture is looked up: after the last match currentMatch equals matches,
  // one past the last fixture.
  if (LeagueIsFinished())
    return;
  const LeagueMatch& m = l.matches[l.header.currentMatch];
  PlayersScene& scene = RunningPlayers();
  if (MatchContext* match = scene.Match())
  {
    const int persons[2] = {l.players[m.a].person, l.players[m.b].person};
    for (int p = 0; p < 2; ++p)
    {
      // Side 0 is the fixture's player a and side 1 its player b. The match object and the intro
      // each keep the person, so both are set, and IntroEnsurePeopleOK runs once both sides are in
      // place.
      match->objects[p].kind = static_cast<char>(persons[p]);
      scene.IntroSetPerson(p, persons[p]);
    }
    scene.IntroEnsurePeopleOK(1, 0, 1);
  }
  // Remembered for LeagueStartUserGameCB, which goes back to this screen after the match. It must
  // be read before GoTo changes the current screen.
  l.returnToSchedule = Current() == SCREEN_lSCH;
  GoTo(SCREEN_lUGM);
}

// The play button of the fixture list and the table.
void SetupPlayButton()
{
  CommonCC* frame = Frame();
  if (!frame)
    return;
  frame->AddStartButton(Text("PLAY_GAME"), &LeaguePlayCB);
  // AddStartButton comes first, as this call works on the button that the frame then returns.
  LeagueUpdatePlayButton(frame->GetStartButton());
}
}  // namespace

// ================================================================================================
// 'lSEL' - the slots
// ================================================================================================
namespace
{
// Reads the league file again and shows its six slots. What the slots hold in memory is replaced,
// so changes not yet saved are lost here.
void SelectRefresh(LeagueSelectCollectionController* c)
{
  LeagueState& l = League();
  // LeagueLoadFile returns without touching the slots when there is no player name or no file.
  // Without this loop the leagues loaded before would still be listed.
  for (LeagueData& slot : l.slots)
    slot.used = LEAGUE_SLOT_EMPTY;
  LeagueLoadFile();
  // The file holds all six slots: one damaged file empties every one, which the player is told.
  if (LeagueTakeSetAsideNote())
    if (MWin* mwin = Screens() ? Screens()->GetMWin() : nullptr)
    {
      // LeagueTakeSetAsideNote clears the note as it reads it, so the message comes once and later
      // refreshes stay silent.
      mwin->PopupError(Text("League_FileNotRead"));
      DebugError(ENG_FN, "Damaged league file: told the player, file kept");
    }
  SlotsShow<LeagueSelectW>(c, LEAGUE_SLOTS, [&l](int s) {
    const LeagueData& slot = l.slots[s];
    // Damage is tested first. After a file that cannot be read, every slot is marked both empty
    // and damaged, and testing for empty first would offer a new league in its place.
    if (LeagueSlotIsDamaged(s))
      return SlotLook{"---", "---", false, true, false};
    if (slot.used == LEAGUE_SLOT_EMPTY)
      return SlotLook{Text("START_NEW_LEAGUE"), nullptr, true, true, false};
    // currentMatch counts from 0 and passes the last fixture when the league ends: with 6 matches,
    // 5 is the last one and 6 means finished.
    const bool finished = slot.header.currentMatch >= slot.header.matches;
    return SlotLook{Text(finished ? "LEAGUE_FINISHED" : "CONTINUE_LEAGUE"), nullptr, true, true, true};
  });
}
}  // namespace

void LeagueSelectCollectionController::StartingCB(void*)
{
  // Comes before SetupFrame, which finds the frame through the screens noted here.
  LeagueNoteScreens(static_cast<MenuScreens*>(screens));
  SetupFrame("SELECT_LEAGUE_SLOT", false);
  SelectRefresh(this);
}

void LeagueSelectCollectionController::TickCB() {}
void LeagueSelectCollectionController::RenderCB(int) {}

char LeagueSelectCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  // The refresh reads the file back, and LeagueErase has saved it by then, so an erased slot shows
  // as empty because the file says so. If that save failed, the slot appears again as the file
  // still has it.
  if (SlotsPressed<LeagueSelectW>(this, button, LEAGUE_SLOTS, LeagueLoad, LeagueErase, [this] { SelectRefresh(this); }))
    return 1;
  // Buttons that are not the screen's own belong to the frame: Help, Options, Main Menu and the
  // start button. Without a frame the answer is 0.
  return Frame() ? Frame()->ButtonsCallback(button, info) : 0;
}

// ================================================================================================
// 'lPLR' - the players
// ================================================================================================
namespace
{
// PlayerEntry returns pointers into these buffers, so they must outlive the call. With one buffer
// for each of the panel's six entries, writing one name leaves the other five intact.
char g_playerNames[6][LEAGUE_NAME_SIZE];

// Entry 0 is the user; entry e from 1 on is person e + 1, because computer persons are numbered
// from 2. Entry 3, for example, shows the name of person 4.
const char* PlayerEntry(int entry, MWinButton*, void*)
{
  if (entry == 0)
  {
    snprintf(g_playerNames[0], LEAGUE_NAME_SIZE, "%s", LeagueUserName());
    return g_playerNames[0];
  }
  if (entry >= 1 && entry <= 15)
  {
    // Entries 6 to 15 share buffer 0 with the user's name. A panel with more than six entries
    // would need more buffers.
    const int slot = entry < 6 ? entry : 0;
    snprintf(g_playerNames[slot], LEAGUE_NAME_SIZE, "%s", PeopleGet(entry + 1).name);
    return g_playerNames[slot];
  }
  return "---";
}

// Counts the six candidates that the panel offers. PlayersRefresh sets the remaining ones to 0, so
// this is also the total.
int SelectedPlayers()
{
  int n = 0;
  for (int i = 0; i < 6; ++i)
    n += League().header.candidates[i] ? 1 : 0;
  return n;
}

// Redraws the screen from header.candidates, which holds the choice. ButtonsCallback writes the
// candidates first and then calls this, so the panel, its colours, the OK button and the count
// agree.
void PlayersRefresh(LeaguePlayersCollectionController* c)
{
  LeagueState& l = League();
  // Puts the human back on side 0, where LeaguePlayCB may have left a computer person.
  if (MatchContext* match = RunningPlayers().Match())
    match->objects[0].kind = 0;
  if (MWinButton* panel = c->Get(LeaguePlayersW::Multisel))
  {
    panel->PanelSetStringsCallback(6, 0, &PlayerEntry, nullptr);
    panel->PanelSetMultiSelection(1, 1);
    panel->PanelAllowNoSelection();
    panel->PanelSetShowSelection(1);
    // Static because the panel is given their addresses, which must stay valid after this function
    // returns.
    static const _ColourRGBA kChosen = {0.55f, 1.0f, 0.55f, 1.0f}, kLeftOut = {0.62f, 0.62f, 0.68f, 1.0f};
    for (int i = 0; i < 6; ++i)
    {
      panel->PanelSetSelected(i, l.header.candidates[i] ? 1 : 0);
      panel->PanelSetEntryColour(i, l.header.candidates[i] ? &kChosen : &kLeftOut);
    }
  }
  // The layout has a second panel that this screen has no use for, so it is switched off and
  // hidden.
  if (MWinButton* other = c->Get(LeaguePlayersW::Multisel2))
  {
    other->PanelSetMultiSelection(1, 1);
    other->Disable();
    other->Hide();
  }
  // The panel has no entry for these candidates: one left set could be neither seen nor taken out
  // by the player.
  for (int i = 6; i < 32; ++i)
    l.header.candidates[i] = 0;
  const int n = SelectedPlayers();
  // A league needs at least three players, the same lower limit that LeagueCheckSlot applies to a
  // loaded slot.
  if (CommonCC* frame = Frame())
    ShowIf(frame->GetStartButton(), n >= 3);
  if (MWinButton* label = c->Get(LeaguePlayersW::NumPlayers))
    label->SetTextf("%d %s", n, Text("PLAYERS_SELECTED"));
}

void PlayersOkCB() { GoTo(SCREEN_lNEW); }
}  // namespace

void LeaguePlayersCollectionController::StartingCB(void*)
{
  LeagueNoteScreens(static_cast<MenuScreens*>(screens));
  SetupFrame("SELECT_LEAGUE_PLAYERS", false);
  // The button must exist before PlayersRefresh, which shows or hides it by the number of players
  // chosen.
  if (CommonCC* frame = Frame())
    frame->AddStartButton(Text("OK"), &PlayersOkCB);
  PlayersRefresh(this);
}

void LeaguePlayersCollectionController::TickCB() {}
void LeaguePlayersCollectionController::RenderCB(int) {}

char LeaguePlayersCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  LeagueHeader& h = League().header;
  // The test for null matters: Get may return null for a missing widget, and a null button would
  // then compare equal to it.
  if (button && button == Get(LeaguePlayersW::Multisel))
  {
    // Copies the panel's whole selection, so the candidates cannot drift away from what is marked
    // on screen.
    for (int i = 0; i < 6; ++i)
      h.candidates[i] = button->PanelIsSelected(i) ? 1 : 0;
    PlayersRefresh(this);
    return 1;
  }
  if (button && (button == Get(LeaguePlayersW::SelectAll) || button == Get(LeaguePlayersW::SelectNone)))
  {
    const EngUInt8 on = button == Get(LeaguePlayersW::SelectAll) ? 1 : 0;
    for (int i = 0; i < 6; ++i)
      h.candidates[i] = on;
    PlayersRefresh(this);
    return 1;
  }
  return Frame() ? Frame()->ButtonsCallback(button, info) : 0;
}

// ================================================================================================
// 'lNEW' - the settings of a new league
// ================================================================================================
namespace
{
// The remembered positions of the three lists, for the rest of the run.
// They start as the league's start-up values: one leg, best of 1, the hardest difficulty.
int g_legsPos = 0, g_gamesPos = 2, g_difficultyPos = 2;
const char* const kLegs[] = {"1", "2"};
const char* const kGames[] = {"5", "3", "1"};
// Runs in step with kGames: the list position picks the text there and the number here, so
// position 1 shows "3" and stores 3. A change to one array needs the same change in the other.
const EngInt8 kGamesValue[] = {5, 3, 1};
// StartingCB and StoreNew both take position 0 as 21 and do not read these texts, so the order
// must stay.
const char* const kLengths[] = {"21", "11"};

// No info means a call from StartingCB, which counts as a choice so that the positions just set
// are stored. Otherwise only list events 1 and 2 count.
bool ListChosen(const _MWinButtonCallbackInfo* info)
{
  return !info || info->listEvent == 1 || info->listEvent == 2;
}

// Copies the value of one widget into the league. Legs, games and difficulty go into the league's
// header, and their list positions are remembered for the next new league. Speed and length go
// into the options of player 0, or into League() when there are none.
void StoreNew(LeagueNewCollectionController* c, LeagueNewW which, const _MWinButtonCallbackInfo* info)
{
  LeagueHeader& h = League().header;
  PlayerOptions* options = DesignGetOptions(0);
  MWinButton* b = c->Get(which);
  if (!b)
    return;
  switch (which)
  {
    case LeagueNewW::NumberMatches:
      if (ListChosen(info) && b->ListGetPos() >= 0)
      {
        g_legsPos = b->ListGetPos();
        // Position 0 is one leg and position 1 is two, the only values that LeagueCheckSlot lets
        // through.
        h.legs = static_cast<EngInt8>(g_legsPos + 1);
      }
      break;
    case LeagueNewW::NumberGames:
      if (ListChosen(info) && b->ListGetPos() >= 0 && b->ListGetPos() < 3)
      {
        g_gamesPos = b->ListGetPos();
        h.gamesPerMatch = kGamesValue[g_gamesPos];
      }
      break;
    case LeagueNewW::Difficulty:
      if (ListChosen(info) && b->ListGetPos() >= 0 && b->ListGetPos() < 3)
      {
        g_difficultyPos = b->ListGetPos();
        // The position is itself the difficulty, 0 to 2, so the order of the texts in the list
        // fixes its meaning.
        h.difficulty = static_cast<EngInt8>(g_difficultyPos);
      }
      break;
    case LeagueNewW::GameSpeed:
    {
      // The conditional in the next statement chooses where to write: the player's options if
      // there are any, else the league's own field.
      const int speed = c->Get<MWinHorzScrollbar>(which)->GetPosInt();
      (options ? options->Settings.GameSpeed : League().gameSpeed) = static_cast<EngUInt8>(speed);
      // The number alone: the label beside the bar is its caption.
      SettingsSetGameSpeedText(b, speed, false);
      break;
    }
    case LeagueNewW::GameLength:
      // The first entry is 21 and anything else becomes 11, so no other length can be stored from
      // here.
      if (ListChosen(info))
        (options ? options->Settings.GameLength : League().gameLength) = b->ListGetPos() == 0 ? 21 : 11;
      break;
    default: break;
  }
}

// The league is made before the change of screen, because the fixture list reads the fixtures as
// it starts.
void LeagueStartCB()
{
  LeagueInitLeague();
  GoTo(SCREEN_lSCH);
}
}  // namespace

// Fills the five controls from the remembered positions and the options, then stores all five
// once, so that the league matches the screen before the player touches anything.
void LeagueNewCollectionController::StartingCB(void*)
{
  LeagueNoteScreens(static_cast<MenuScreens*>(screens));
  SetupFrame("NEW_LEAGUE", false);
  if (CommonCC* frame = Frame())
    frame->AddStartButton(Text("START_LEAGUE"), &LeagueStartCB);
  PlayerOptions* options = DesignGetOptions(0);
  if (MWinButton* b = Get(LeagueNewW::NumberMatches))
  {
    b->ListSetStrings(2, const_cast<const char**>(kLegs));
    b->ListSetPosNoCallback(g_legsPos);
  }
  if (MWinButton* b = Get(LeagueNewW::NumberGames))
  {
    b->ListSetStrings(3, const_cast<const char**>(kGames));
    b->ListSetPosNoCallback(g_gamesPos);
  }
  if (MWinButton* b = Get(LeagueNewW::Difficulty))
  {
    b->ListSetStringsLanguageToken(3, "difficulty_block");
    b->ListSetPosNoCallback(g_difficultyPos);
  }
  // A reference, so that the correction below also reaches the stored setting: a speed of 7
  // becomes 2, the top of the bar, in the options as well as on screen.
  EngUInt8& speed = options ? options->Settings.GameSpeed : League().gameSpeed;
  const EngUInt8 length = options ? options->Settings.GameLength : League().gameLength;
  if (MWinButton* b = Get(LeagueNewW::GameLength))
  {
    b->ListSetStrings(2, const_cast<const char**>(kLengths));
    b->ListSetPosNoCallback(length == 21 ? 0 : 1);
  }
  if (speed >= 5)
    speed = 2;
  if (MWinHorzScrollbar* bar = Get<MWinHorzScrollbar>(LeagueNewW::GameSpeed))
  {
    bar->SetRangeInt(0, 2, 1, 1);
    bar->SetPosInt(speed, 0);
  }
  // Comes last, as it reads the controls set above. Without it a player who starts at once would
  // get whatever legs, games and difficulty the header still held.
  for (LeagueNewW w : {LeagueNewW::NumberMatches, LeagueNewW::NumberGames, LeagueNewW::Difficulty,
                       LeagueNewW::GameSpeed, LeagueNewW::GameLength})
    StoreNew(this, w, nullptr);
}

void LeagueNewCollectionController::TickCB() {}
void LeagueNewCollectionController::RenderCB(int) {}

char LeagueNewCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  for (LeagueNewW w : {LeagueNewW::NumberMatches, LeagueNewW::NumberGames, LeagueNewW::Difficulty,
                       LeagueNewW::GameSpeed, LeagueNewW::GameLength})
    if (button && button == Get(w))
    {
      StoreNew(this, w, info);
      return 1;
    }
  return Frame() ? Frame()->ButtonsCallback(button, info) : 0;
}

// ================================================================================================
// 'lSCH' - the fixture list
// ================================================================================================
namespace
{
// Null unless the fixture list is the current screen and its controller exists. This lets
// LeagueScheduleRefresh be called from elsewhere: it then does nothing.
LeagueScheduleCollectionController* Schedule()
{
  return Current() == SCREEN_lSCH ? LeagueScheduleCollectionController::singleton : nullptr;
}

// Depends on the enumerators of a run following each other; r is 0 to 14.
MWinButton* Row(LeagueScheduleCollectionController* c, LeagueScheduleW first, int r)
{
  return c->Get(LeagueScheduleW(int(first) + r));
}
}  // namespace

// Rewrites all 15 rows of the page that starts at header.pageStart, then the play button and the
// paging buttons. Rows are written in full, since the same widgets show a different match after
// paging or after a match is decided.
void LeagueScheduleRefresh()
{
  LeagueScheduleCollectionController* c = Schedule();
  if (!c)
    return;
  ClearFrameFocus();
  const LeagueState& l = League();
  const LeagueHeader& h = l.header;
  for (int r = 0; r < kPageRows; ++r)
  {
    // The index of the match, counted from 0: on the page that starts at 15, row 3 shows match 18.
    const int i = h.pageStart + r;
    MWinButton* name1 = Row(c, LeagueScheduleW::Player1Name1, r);
    MWinButton* name2 = Row(c, LeagueScheduleW::Player2Name1, r);
    MWinButton* games1 = Row(c, LeagueScheduleW::Player1Games1, r);
    MWinButton* games2 = Row(c, LeagueScheduleW::Player2Games1, r);
    MWinButton* flag1 = Row(c, LeagueScheduleW::Player1Flag1, r);
    MWinButton* flag2 = Row(c, LeagueScheduleW::Player2Flag1, r);
    // The branch for decided matches does not colour the games, so without this reset they would
    // keep the green from when the match was the current one.
    SetColour(games1, 1, 1, 1);
    SetColour(games2, 1, 1, 1);
    // Rows past the last match are blanked and lose their flags, or they would keep those of the
    // page shown before.
    if (i >= h.matches)
    {
      for (MWinButton* b : {name1, name2, games1, games2})
        if (b)
          b->SetText(" ");
      for (MWinButton* b : {flag1, flag2})
        if (Sprites* sprites = b ? RunningPlayers().GameSprites() : nullptr)
          sprites->AttachToButton(b, -1);
      continue;
    }
    const LeagueMatch& m = l.matches[i];
    const LeaguePlayer& a = l.players[m.a];
    const LeaguePlayer& b = l.players[m.b];
    if (name1)
      name1->SetText(a.name);
    if (name2)
      name2->SetText(b.name);
    PutFlag(flag1, a.person);
    PutFlag(flag2, b.person);
    if (i < h.currentMatch)
    {
      // The winner is yellow and the loser light red. The two calls below only swap the buttons.
      const bool aWon = m.gamesA > m.gamesB;
      SetColour(aWon ? name1 : name2, 1, 1, 0);
      SetColour(aWon ? name2 : name1, 1, 0.498f, 0.498f);
      if (games1)
        games1->SetTextf("%d", m.gamesA);
      if (games2)
        games2->SetTextf("%d", m.gamesB);
    }
    else if (i == h.currentMatch)
    {
      // The current match is green and shows its games so far, which change while it is being
      // played.
      for (MWinButton* x : {name1, name2, games1, games2})
        SetColour(x, 0.3984f, 0.8f, 0.3984f);
      if (games1)
        games1->SetTextf("%d", m.gamesA);
      if (games2)
        games2->SetTextf("%d", m.gamesB);
    }
    else
    {
      // Matches are played in order, so a later one has no games yet and gets a dash in place of
      // 0.
      SetColour(name1, 0.8f, 0.8f, 0.8f);
      SetColour(name2, 0.8f, 0.8f, 0.8f);
      if (games1)
        games1->SetText("-");
      if (games2)
        games2->SetText("-");
    }
  }
  if (CommonCC* frame = Frame())
    LeagueUpdatePlayButton(frame->GetStartButton());
  MWinButton* prev = c->Get(LeagueScheduleW::PrevScreen);
  MWinButton* next = c->Get(LeagueScheduleW::NextScreen);
  if (h.matches <= kPageRows)
  {
    EnableIf(prev, false);
    EnableIf(next, false);
  }
  else
  {
    EnableIf(prev, true);
    EnableIf(next, true);
    // With 20 matches, page 0 shows only the next button, as 0 + 15 < 20; page 15 shows only the
    // previous one, as 30 is past the end.
    ShowIf(prev, h.pageStart > 0);
    ShowIf(next, h.pageStart + kPageRows < h.matches);
  }
}

// Moves by one whole page and stays put at either end. Whole steps matter because pageStart is
// saved with the league, and LeagueCheckSlot refuses one that is not a multiple of
// LEAGUE_PAGE_ROWS.
void LeagueSchedulePage(EngInt8 direction)
{
  LeagueHeader& h = League().header;
  if (direction < 0)
  {
    if (h.pageStart >= kPageRows)
      h.pageStart -= kPageRows;
  }
  else if (h.pageStart + kPageRows < h.matches)
    h.pageStart += kPageRows;
  LeagueScheduleRefresh();
}

void LeagueScheduleShowCurrentPage()
{
  LeagueHeader& h = League().header;
  // Rounds down to the start of a page: for match 37 the remainder is 7, so the page starts at 30.
  h.pageStart = h.currentMatch - h.currentMatch % kPageRows;
}

void LeagueScheduleCollectionController::StartingCB(void*)
{
  LeagueNoteScreens(static_cast<MenuScreens*>(screens));
  SetupFrame("LEAGUE_GAMES_SCHEDULE", true);
  SetupPlayButton();
  LeagueScheduleRefresh();
  LeagueCheckUserWon(true);
  // Drawn again so that the rows show the league as LeagueCheckUserWon leaves it.
  LeagueScheduleRefresh();
}

void LeagueScheduleCollectionController::TickCB() { LeagueTick(); }

void LeagueScheduleCollectionController::RenderCB(int pass)
{
  if (pass == 1)
    LeagueCupEffectRender();
}

char LeagueScheduleCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button && button == Get(LeagueScheduleW::PrevScreen))
  {
    LeagueSchedulePage(-1);
    return 1;
  }
  if (button && button == Get(LeagueScheduleW::NextScreen))
  {
    LeagueSchedulePage(1);
    return 1;
  }
  if (button && button == Get(LeagueScheduleW::Standings))
  {
    GoTo(SCREEN_lSTN);
    return 1;
  }
  return Frame() ? Frame()->ButtonsCallback(button, info) : 0;
}

// Chosen by the current screen, so a running score goes to the label in view. Null on other
// screens, which the caller has to allow for.
MWinButton* LeagueStatusLabel()
{
  const EngUInt32 screen = Current();
  if (screen == SCREEN_lSCH && LeagueScheduleCollectionController::singleton)
    return LeagueScheduleCollectionController::singleton->Get(LeagueScheduleW::Status);
  if (screen == SCREEN_lSTN && LeagueStandingsCollectionController::singleton)
    return LeagueStandingsCollectionController::singleton->Get(LeagueStandingsW::Status);
  return nullptr;
}

// ================================================================================================
// 'lSTN' - the table
// ================================================================================================
namespace
{
// One buffer for all number cells: a text returned from it holds only until the next number is
// asked for.
char g_cell[16];
const char* const kHeadings[8] = {"Pos.", "Country", "Player", "Played", "Won", "Lost", "Points For",
                                   "Points Against"};

// The player whose position is row, or null.
const LeaguePlayer* PlayerAt(int row)
{
  const LeagueState& l = League();
  for (int i = 0; i < l.header.players; ++i)
    if (l.players[i].position == row)
      return &l.players[i];
  return nullptr;
}

const char* CellText(int row, int column, MWinTabPanel*)
{
  // A negative row asks for the heading, here and in the two callbacks below.
  if (row < 0)
    return column >= 0 && column < 8 ? kHeadings[column] : "?";
  if (row >= League().header.players || column > 7 || column < 0)
    return "?";
  const LeaguePlayer* p = PlayerAt(row);
  if (!p)
    return "";
  switch (column)
  {
    // Positions count from 0, so the leader's row 0 reads "1.".
    case 0: snprintf(g_cell, sizeof g_cell, "%d.", row + 1); return g_cell;
    // Left empty for the flag, which RenderCB draws over the cell.
    case 1: return "";
    case 2: return p->name;
    default: break;
  }
  const int values[5] = {p->played, p->won, p->lost, p->pointsFor, p->pointsAgainst};
  // Columns 3 to 7 map to values 0 to 4: column 5 takes values[2], the matches lost. The range
  // test above keeps the index within the array.
  snprintf(g_cell, sizeof g_cell, "%d", values[column - 3]);
  return g_cell;
}

const float* CellScale(int row, int column, MWinTabPanel*)
{
  static const float kHeading[2] = {0.5f, 0.5f}, kPosition[2] = {0.7f, 0.7f};
  if (row < 0)
    return kHeading;
  return column == 0 ? kPosition : nullptr;
}

// In the name column the human player is yellow and the two players of the current match are cyan.
// Won and points for are green, lost and points against red.
const _ColourRGBA* CellColour(int row, int column, MWinTabPanel*)
{
  static const _ColourRGBA kHeading = {0.8f, 0.7404f, 0.7122f, 1}, kHuman = {1, 1, 0, 1}, kCurrent = {0, 1, 1, 1},
                           kGood = {0.616f, 0.878f, 0.576f, 1}, kBad = {0.992f, 0.055f, 0.208f, 1};
  if (row < 0)
    return &kHeading;
  if (column == 2)
  {
    const LeaguePlayer* p = PlayerAt(row);
    if (!p)
      return nullptr;
    if (p->person < 2)
      return &kHuman;
    const LeagueState& l = League();
    // Guards the lookup below, as currentMatch points past the fixtures once the league is
    // finished.
    if (!LeagueIsFinished())
    {
      const LeagueMatch& m = l.matches[l.header.currentMatch];
      // Comparing addresses works because PlayerAt returns a pointer into the league's own array,
      // not a copy.
      if (p == &l.players[m.a] || p == &l.players[m.b])
        return &kCurrent;
    }
    return nullptr;
  }
  if (column == 4 || column == 6)
    return &kGood;
  if (column == 5 || column == 7)
    return &kBad;
  return nullptr;
}

// The table while the table screen's widgets exist.
MWinTabPanel* StandingsTable()
{
  if (!LeagueStandingsCollectionController::singleton)
    return nullptr;
  return LeagueStandingsCollectionController::singleton->Get<MWinTabPanel>(LeagueStandingsW::Table);
}
}  // namespace

// Brings the table up to date with the results. The sort comes first, because the scrolling here
// and the cell callbacks go by each player's position.
void LeagueStandingsControlUpdateCB()
{
  LeagueSortPlayers();
  if (MWinTabPanel* table = StandingsTable())
  {
    const LeagueState& l = League();
    // Scrolls to the human player's row, which may lie outside the part of a long table on
    // display.
    for (int i = 0; i < l.header.players; ++i)
      if (l.players[i].person < 2)
        table->ScrollToRow(l.players[i].position);
  }
  else
    DebugErrorCode(ENG_FN, IERR);
  if (CommonCC* frame = Frame())
    LeagueUpdatePlayButton(frame->GetStartButton());
}

void LeagueStandingsCollectionController::StartingCB(void*)
{
  LeagueNoteScreens(static_cast<MenuScreens*>(screens));
  SetupFrame("LEAGUE_TABLE", true);
  ClearFrameFocus();
  SetupPlayButton();
  LeagueCheckUserWon(true);
  if (MWinTabPanel* table = Get<MWinTabPanel>(LeagueStandingsW::Table))
  {
    table->SetPreferencesValues(1, 1, 0, 0, 0, 0, 24.0f);
    table->SetRenderPreferencesValues(1, 4.0f, 2.0f, 2.0f, 4.0f, 1, 2.0f, 2.0f, 1, 0.15f, 1, 0.3f);
    table->SetEntryCallback(League().header.players, 8, 0, &CellText);
    table->SetCellFormatCallback(&CellScale);
    table->SetCellColourCallback(&CellColour);
    static const int kAlign[8] = {2, 1, 0, 1, 1, 1, 1, 1};
    for (int c = 0; c < 8; ++c)
      table->SetColumnTextAlign(c, kAlign[c]);
    // The flag column is wide enough for its heading.
    table->SetColumnWidthPercentage(0, 6);
    table->SetColumnWidthPercentage(1, 10);
    table->SetColumnWidthPercentage(2, 27);
  }
  // Left to the end, as it scrolls a table that must already know its rows, and updates the play
  // button made above.
  LeagueStandingsControlUpdateCB();
}

void LeagueStandingsCollectionController::TickCB() { LeagueTick(); }

// Draws the flags into column 1, which CellText leaves empty, after the cup effect and in pass 1
// only.
void LeagueStandingsCollectionController::RenderCB(int pass)
{
  if (pass != 1)
    return;
  LeagueCupEffectRender();
  MWinTabPanel* table = Get<MWinTabPanel>(LeagueStandingsW::Table);
  EngDevice* device = EngDeviceGetCurrent();
  if (!table || !device)
    return;
  // True only if this call did the preparing. The end restores in that case alone, so a 2D setup
  // made by the caller is left standing.
  const bool prepared = device->PrepareFor2DIfNotPrepared(true);
  device->EnableBlendingType(0);
  // Keeps the flag of a partly scrolled row from being drawn outside the table's rows.
  table->CropToTableRowsArea(0);
  const LeagueState& l = League();
  const int first = table->GetFirstDisplayedRow(), last = table->GetLastDisplayedRow();
  for (int i = 0; i < l.header.players; ++i)
  {
    const int row = l.players[i].position;
    if (row < first || row > last)
      continue;
    _Dimension cell;
    if (!table->GetRowDimension(row, 1, &cell))
      continue;
    // Leaves a margin of 3 at each side and 2 above and below: a cell of 60 by 24 gets a flag of
    // 54 by 20.
    cell.x += 3;
    cell.width -= 6;
    cell.y += 2;
    cell.height -= 4;
    if (l.players[i].person < 2)
      SpritesDrawUserFlag(&cell);
    else
      SpritesDrawFlag(SpritesGetFlagNumForPerson(l.players[i].person), &cell);
  }
  // Crop and blending are switched off again, or they would apply to whatever is drawn next.
  device->TurnOffCrop();
  device->DisableBlending();
  if (prepared)
    device->RestoreAfter2D();
}

char LeagueStandingsCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button && button == Get(LeagueStandingsW::Schedule))
  {
    GoTo(SCREEN_lSCH);
    // The refresh after this works only if the fixture list is already the current screen; if not,
    // that screen's StartingCB draws the page set here.
    LeagueScheduleShowCurrentPage();
    LeagueScheduleRefresh();
    return 1;
  }
  return Frame() ? Frame()->ButtonsCallback(button, info) : 0;
}

// ================================================================================================
// 'lUGM' - the player's match
// ================================================================================================
namespace
{
// The start button of the match screen has three uses: going on after a decided match, resuming a
// paused one, or starting a game. StartingCB sets userMatchOver and the button's text to match.
void LeagueStartUserGameCB()
{
  LeagueState& l = League();
  if (l.userMatchOver)
  {
    // The player's own match waits, decided, until this press moves the league on. Clearing the
    // flag at once keeps a second press from skipping a fixture.
    ++l.header.currentMatch;
    l.userMatchOver = false;
    if (l.returnToSchedule)
    {
      LeagueScheduleShowCurrentPage();
      GoTo(SCREEN_lSCH);
    }
    else
      GoTo(SCREEN_lSTN);
    return;
  }
  PlayersScene& scene = RunningPlayers();
  if (!scene.Match())
    return;
  scene.SetGameType(GAME_TYPE_LEAGUE);
  if (TUser* tuser = scene.Records())
    tuser->StartTimingGame(0);
  if (!scene.HasIntro())
    return;
  if (scene.Match()->info.inProgress)
  {
    // The intro ends first, then the saved match is put back, and the score texts come last
    // because they show what was restored.
    scene.IntroEnd(INTRO_END_LEAGUE_RESUME, 1);
    if (!scene.RestoreMatchState(l.header.savedMatch))
      DebugError(ENG_FN, "The league's saved match was refused");
    scene.TextsUpdateScore();
  }
  else
    scene.IntroEnd(INTRO_END_LEAGUE, 1);
}
}  // namespace

// Shows the current fixture, hands its score to the match and decides what the start button will
// do. The page treats the fixture's player b as the opponent, on side 1 of the scene.
void LeagueUsergameCollectionController::StartingCB(void*)
{
  LeagueNoteScreens(static_cast<MenuScreens*>(screens));
  LeagueState& l = League();
  SetupFrame("LEAGUE_GAME", false);
  ClearFrameFocus();
  CommonCC* frame = Frame();
  if (frame)
    frame->AddStartButton(Text("START_GAME"), &LeagueStartUserGameCB);
  // Cleared on each entry and set again below only if this fixture is decided, so the flag cannot
  // carry over from an earlier match.
  l.userMatchOver = false;
  if (LeagueIsFinished())
    return;
  const LeagueMatch& m = l.matches[l.header.currentMatch];
  PlayersScene& scene = RunningPlayers();
  MatchContext* match = scene.Match();
  const bool intro = scene.HasIntro();
  if (match)
  {
    scene.SetupPlayerModels(1, 0);
    scene.IntroEnsurePeopleOK(1, 0, 0);
    // The fixture keeps the games won between visits, so the match takes its score and its length
    // from there.
    match->vars.games[0] = m.gamesA;
    match->vars.games[1] = m.gamesB;
    match->vars.matchLength = l.header.gamesPerMatch;
  }
  const bool inProgress = match && match->info.inProgress;
  MWinButton* start = frame ? frame->GetStartButton() : nullptr;
  // A decided match can only be continued: the ways to the fixture list and the table are closed,
  // so that the player uses the start button, which moves currentMatch on.
  if (LeagueMatchIsOver(m, l.header.gamesPerMatch))
  {
    if (frame)
      frame->AddTitleButtonOnly(Text("LEAGUE_MATCH_OVER"));
    if (start)
      start->SetText(Text("CONTINUE_LEAGUE"));
    EnableIf(Get(LeagueUsergameW::Schedule), false);
    EnableIf(Get(LeagueUsergameW::Standings), false);
    l.userMatchOver = true;
  }
  else if (inProgress)
  {
    if (start)
      start->SetText(Text("RESUME_GAME"));
  }
  else if (start)
  {
    // The games already played pick the text for the next one: at 1-1 the index is 2. A match of a
    // single game needs no number and takes the plain text.
    const int played = m.gamesA + m.gamesB;
    if (played <= 9 && l.header.gamesPerMatch != 1)
      start->SetText(EngLanguagesGetStringOrDefault("start_nth_game_strs", played, Text("START_GAME")));
    else
      start->SetText(Text("START_GAME"));
  }
  const LeaguePlayer& a = l.players[m.a];
  const LeaguePlayer& b = l.players[m.b];
  if (MWinButton* t = Get(LeagueUsergameW::OpponentNameText))
    t->SetText(Text("OPPONENT"));
  if (MWinButton* t = Get(LeagueUsergameW::OpponentName))
    t->SetText(b.name);
  if (intro)
  {
    using W = LeagueUsergameW;
    MWinButton* const bars[4] = {Get(W::StatsSpeed), Get(W::StatsReaction), Get(W::StatsAccuracy), Get(W::StatsSpin)};
    MWinButton* const frames[4] = {Get(W::StatsSpeedFrame), Get(W::StatsReactionFrame), Get(W::StatsAccuracyFrame),
                                   Get(W::StatsSpinFrame)};
    scene.IntroDrawComputerStats(1, bars, frames);
    scene.IntroComputerCountryUpdate(Get(LeagueUsergameW::OpponentCountryName), 1);
  }
  if (Sprites* sprites = scene.GameSprites())
    sprites->AttachToButton(Get(LeagueUsergameW::OpponentCountryFlag), 1);
  if (MWinButton* t = Get(LeagueUsergameW::BestOfText))
  {
    if (l.header.gamesPerMatch == 1)
      t->SetText(Text("BEST_OF_1_GAME"));
    else
      t->SetTextf("%s %d %s", Text("BEST_OF_N_GAMES_PART_1"), l.header.gamesPerMatch, Text("BEST_OF_N_GAMES_PART_2"));
  }
  if (MWinButton* t = Get(LeagueUsergameW::Name1))
    t->SetText(a.name);
  if (MWinButton* t = Get(LeagueUsergameW::Name2))
    t->SetText(b.name);
  if (MWinButton* t = Get(LeagueUsergameW::Score1))
    t->SetTextf("%d", m.gamesA);
  if (MWinButton* t = Get(LeagueUsergameW::Score2))
    t->SetTextf("%d", m.gamesB);
  // Besides a replay being available, this fixture must have a finished game or be in progress, so
  // that the button is not offered before anything was played.
  const bool replay = match && scene.ReplayIsAvailable() && (m.gamesA + m.gamesB > 0 || inProgress);
  ShowIf(Get(LeagueUsergameW::ViewReplay), replay);
  // The opponent's bat turns in its frame beside the statistics.
  if (intro)
    scene.IntroObjects()[1].position = EngVector{0.198f * EngScreenWidthFactor, -13.594f, 10.012f};
  DebugInfo("League match of the player: %s against %s, games %d-%d, %s", a.name, b.name, m.gamesA, m.gamesB,
            l.userMatchOver ? "over" : inProgress ? "resume" : "start");
}

void LeagueUsergameCollectionController::TickCB() {}
void LeagueUsergameCollectionController::RenderCB(int) {}

char LeagueUsergameCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  LeagueState& l = League();
  if (button && button == Get(LeagueUsergameW::Standings))
  {
    // Keeps the last view chosen, as LeagueStartUserGameCB uses this flag to decide where to go
    // after the match.
    l.returnToSchedule = false;
    GoTo(SCREEN_lSTN);
    return 1;
  }
  if (button && button == Get(LeagueUsergameW::Schedule))
  {
    l.returnToSchedule = true;
    // Set before GoTo, since the fixture list draws from pageStart as it starts.
    LeagueScheduleShowCurrentPage();
    GoTo(SCREEN_lSCH);
    return 1;
  }
  PlayersScene& scene = RunningPlayers();
  if (button && button == Get(LeagueUsergameW::ViewReplay) && scene.Match())
  {
    // The replay has a game type of its own, set before the intro ends and replay mode begins; a
    // normal start sets GAME_TYPE_LEAGUE again.
    scene.SetGameType(GAME_TYPE_REPLAY_LEAGUE);
    scene.IntroEnd(INTRO_END_KEEP_17, 1);
    scene.SetReplayMode(1);
    return 1;
  }
  return Frame() ? Frame()->ButtonsCallback(button, info) : 0;
}
