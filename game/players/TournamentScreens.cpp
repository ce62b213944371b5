// TournamentScreens.cpp - the tournament screens (see TournamentScreens.h).
//
//   1. Helpers
//   2. The bracket view's arithmetic
//   3. 'tSEL': the slots
//   4. 'tNEW': a new tournament
//   5. 'tMAN': the bracket
//   6. 'tUMT': the user's match
#include "TournamentScreens.h"

#include "CommonCC.h"
#include "CupEffect.h"
#include "ComputerData.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngWindow.h"
#include "EngXfile.h"
#include "IntroTypes.h"
#include "MatchContext.h"
#include "MWin.h"
#include "MWinWindow.h"
#include "MenuScreens.h"
#include "ModelSlots.h"
#include "OptionsControls.h"
#include "PlayerOptions.h"
#include "PlayersScene.h"
#include "SavedMatchState.h"
#include "SlotScreens.h"
#include "Sprites.h"
#include "TUser.h"
#include "TournamentMainCollectionController.h"
#include "TournamentNewCollectionController.h"
#include "TournamentSelectCollectionController.h"
#include "TournamentUserMatchCollectionController.h"
#include "ZorvikScreenIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ================================================================================================
// 1. Helpers
// ================================================================================================
namespace
{
// Runs the four tournament screens: choosing a slot, setting up a new tournament, watching the
// bracket and opening the user's match. They share the one record of TournamentRecord(), so a
// screen takes up what the one before it left there. The bracket's view position (viewTop,
// viewPage) is part of that record: the arrows or TournamentViewFollow move it,
// TournamentViewCompute brings it into range and maps it to boxes, and
// TournamentMainControlDoUpdate draws the result. The bracket's tick drives the simulated games,
// and its Start button leads to the user's match, which is started, resumed or, once decided,
// settled there.
constexpr int VIEW_ROWS = 4;
// The four rows hold 1 + 2 + 4 + 8 = 15 boxes, so this changes together with VIEW_ROWS and the
// list BOX_IDS.
constexpr int BOXES = 15;
// Intro choice bytes: the remembered games-per-match position and difficulty of 'tNEW'.
constexpr int CHOICE_GAMES = 53, CHOICE_DIFFICULTY = 54;
// Indexed by the list position of 'tNEW', so the order must match the texts given to that list in
// StartingCB: position 3 shows "5" and stores 5.
constexpr int GAMES_ENTRIES[5] = {11, 9, 7, 5, 3};

// The token is also handed over as the default text, so a string the language lacks shows up as
// its token.
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }

// The cast is unchecked: these controllers must belong to a MenuScreens.
CommonCC* Frame(MWinScreens* screens) { return static_cast<MenuScreens*>(screens)->GetCommonCC(); }


// A list change acts when an entry was chosen (or when called without information).
bool ListChosen(const _MWinButtonCallbackInfo* info) { return !info || info->listEvent == 1; }

// The rows double like the bracket's levels: row 0 has one box, row 3 has eight.
int Boxes(int row) { return 1 << row; }

// Clears the focus of the window that holds the frame's Main Menu button.
void ClearMainMenuFocus(CommonCC* frame)
{
  if (MWinButton* menu = frame->GetMainMenuButton())
    if (MWinWindow* window = menu->GetWindow())
      window->SetFocusButton(nullptr);
}

// Writable because the title of level 4 depends on the size of the tournament; the rest stay as
// they are here.
char levelTitles[6][2][40] = {
  {"Winner", ""}, {"Final", ""}, {"Semi", "Finals"}, {"Quarter", "Finals"}, {"Preliminary", "Matches"},
  {"Preliminary", "Matches"},
};
}  // namespace

// Gives an empty string, not null, for a level or line out of range, so SetTitle can look at the
// first character without a check.
const char* TournamentLevelTitle(int level, int line)
{
  if (level < 0 || level >= 6 || line < 0 || line > 1)
    return "";
  return levelTitles[level][line];
}

// Level 4 is the first round with 16 players but the second with 32, where level 5 keeps the
// "Preliminary Matches" title. Both lines are written each time because the previous tournament
// may have had the other size.
void TournamentSetLevel4Title(bool thirtyTwo)
{
  snprintf(levelTitles[4][0], sizeof levelTitles[4][0], "%s", thirtyTwo ? "Last 16" : "Preliminary");
  snprintf(levelTitles[4][1], sizeof levelTitles[4][1], "%s", thirtyTwo ? "" : "Matches");
}

// The number of games already played is the index into the string list, so 0 picks the text for
// the first game. A best of 11 standing at 5-5 has 10 games played, which is past the last index
// used, and gets the plain text.
const char* TournamentStartGameText(int gamesPlayed)
{
  if (gamesPlayed > 9 || gamesPlayed < 0)
    return Text("START_GAME");
  return EngLanguagesGetStringOrDefault("start_nth_game_strs", gamesPlayed, Text("START_GAME"));
}

// The order of the tests decides: the winner's place has its own colour whoever holds it, and the
// user's place is tested before the states, so it does not turn red while its match is being
// played.
TournamentBoxColour TournamentBoxColourFor(int level, const TournamentEntry& e)
{
  if (level == 0)
    return {0.0f, 1.0f, 1.0f};
  if (e.user)
    return e.state == TOURNAMENT_DECIDED ? TournamentBoxColour{1.0f, 0.9255f, 0.8902f}
                                         : TournamentBoxColour{1.0f, 1.0f, 1.0f};
  if (e.state == TOURNAMENT_PLAYING)
    return {1.0f, 0.498f, 0.498f};
  if (e.state == TOURNAMENT_DECIDED)
    return {0.3984f, 0.8f, 0.3984f};
  return {0.498f, 1.0f, 0.498f};
}

// ================================================================================================
// 2. The bracket view's arithmetic
// ================================================================================================
int TournamentViewPages(int viewTop)
{
  // The view's top row lies on level viewTop, which has 2^viewTop places, and a page shows the
  // part of the bracket below one of them. The result 0 marks a position outside the table.
  static constexpr int pages[3] = {1, 2, 4};
  return viewTop >= 0 && viewTop < 3 ? pages[viewTop] : 0;
}

// Moves the view so that the current pair is on it, changing viewTop as little as the level
// requires and then choosing the page from the place.
void TournamentViewFollow(TournamentData& r, bool levelChanged)
{
  int t = r.viewTop;
  // Play has moved one level towards the final, so the view goes up with it; the loop below takes
  // this back if the current level would fall off the bottom.
  if (levelChanged && t > 0)
    --t;
  // With level 5 current and the view at the top, t rises from 0 to 2, which puts level 5 in the
  // last of the four rows.
  while (r.currentLevel >= t + VIEW_ROWS)
    ++t;
  // The view must not begin below the current level: coming from t = 2 with the final (level 1)
  // current, t becomes 1.
  t = std::min(t, r.currentLevel);
  t = std::max(t, 0);
  r.viewTop = t;
  if (r.currentLevel - t >= VIEW_ROWS)
  {
    DebugError(ENG_FN, "(level %d - yview %d) >= %d", r.currentLevel, t, VIEW_ROWS);
    return;
  }
  const int row = r.currentLevel - t;
  // A page shows Boxes(row) neighbouring places of a level, so place 10 in row 3 is on page 10 / 8
  // = 1.
  r.viewPage = r.currentPlace / Boxes(row);
  // The two places of a pair part only in row 0, which has a single box. Moving the view up one
  // puts them in row 1, side by side: for level 2, place 2 with t = 2 the pages would be 2 and 3,
  // and afterwards viewTop is 1 and the page 2 / 2 = 1.
  if (r.currentPlace / Boxes(row) != (r.currentPlace + 1) / Boxes(row))
  {
    if (t > 0)
      --r.viewTop;
    r.viewPage = r.currentPlace / Boxes(r.currentLevel - r.viewTop);
  }
}

// Takes the record by non-const reference because it repairs the stored position as well as
// reading it; callers that move the view rely on this for the final range check.
TournamentView TournamentViewCompute(TournamentData& r)
{
  TournamentView v{};
  int pages = TournamentViewPages(r.viewTop);
  // Being in the table is not enough: a 16-player bracket has two view positions, so viewTop 2 is
  // refused there although it has a page count.
  if (!pages || r.viewTop >= r.viewPositions)
  {
    DebugError(ENG_FN, "Invalid y view %d", r.viewTop);
    r.viewTop = 0;
    pages = 1;
  }
  // The page count depends on the position, so a page that was valid lower down may not exist
  // here: page 3 at viewTop 2 becomes page 1 at viewTop 1.
  r.viewPage = std::clamp(r.viewPage, 0, pages - 1);
  v.up = r.viewTop > 0;
  v.down = r.viewTop < r.viewPositions - 1;
  v.left = r.viewPage > 0;
  v.right = r.viewPage < pages - 1;
  v.titleLeft = v.left;
  v.titleRight = v.right;
  // The title and line above the top box point to the side where its partner in the pair lies.
  // With four pages the top boxes are places 0 to 3, paired 0-1 and 2-3, so page 1 points left and
  // page 2 points right although both have neighbours on either side.
  if (r.levels == 6 && r.viewTop == 2)
  {
    if (r.viewPage == 1)
      v.titleRight = false;
    if (r.viewPage == 2)
      v.titleLeft = false;
  }
  int box = 0;
  for (int row = 0; row < VIEW_ROWS; ++row)
    for (int k = 0; k < Boxes(row); ++k, ++box)
    {
      // Boxes are numbered row by row from the top, the order of BOX_IDS. At viewTop 2, page 1,
      // the last row covers level 5, places 8 to 15.
      v.boxLevel[box] = r.viewTop + row;
      v.boxPlace[box] = Boxes(row) * r.viewPage + k;
    }
  return v;
}

// Tests the first place of the pair. From row 1 down a page holds an even number of boxes starting
// at an even place, so the second place is on the same page.
bool TournamentViewShowsCurrentPair(const TournamentData& r)
{
  const int row = r.currentLevel - r.viewTop;
  if (row < 0 || row >= VIEW_ROWS)
    return false;
  return r.currentPlace / Boxes(row) == r.viewPage;
}

void TournamentViewUp(TournamentData& r) { r.viewTop = std::max(r.viewTop - 1, 0); }
void TournamentViewDownLeft(TournamentData& r) { r.viewTop = std::min(r.viewTop + 1, r.viewPositions - 1); }
void TournamentViewLeft(TournamentData& r) { r.viewPage = std::max(r.viewPage - 1, 0); }
// r.pages counts the pages of the lowest position, so higher up this can step past the last page
// until TournamentViewCompute clamps it.
void TournamentViewRight(TournamentData& r) { r.viewPage = std::min(r.viewPage + 1, r.pages - 1); }
void TournamentViewDownRight(TournamentData& r)
{
  // From the top view this gives viewTop 1 and page 1, the right half of the bracket.
  TournamentViewDownLeft(r);
  TournamentViewRight(r);
}

// ================================================================================================
// 3. 'tSEL'
// ================================================================================================
namespace
{
void SelectMainMenu()
{
  // The game type is put back before leaving, so the main menu does not start out with the
  // tournament type.
  TournamentGetHost().SetGameType(GAME_TYPE_SINGLE);
  TournamentGetHost().GoToScreen(SCREEN_STAR);
}

void TournamentSelectUpdateSlots()
{
  TournamentSelectCollectionController* c = TournamentSelectCollectionController::singleton;
  // The check comes before the test for the screen, so the slot information is refreshed even when
  // there is nothing to draw.
  TournamentFileCheckSlots();
  if (!c)
    return;
  SlotsShow<TournamentSelectW>(c, TOURNAMENT_SLOTS, [](int i) {
    const TournamentSlotInfo& slot = TournamentSlot(i);
    // The order matters: an empty slot is settled first, and damage is tested before the finished
    // flag, so a damaged slot is announced as damaged whatever that flag says.
    const char* first = !slot.holds    ? Text("START_NEW_TOURNAMENT")
                        : slot.damaged ? Text("DAMAGED_TOURNAMENT")
                        : slot.finished ? Text("TOURNAMENT_FINISHED")
                                        : Text("CONTINUE_TOURNAMENT");
    return SlotLook{first, nullptr, true, !slot.damaged, slot.holds};
  });
}
}  // namespace

void TournamentSelectCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("SELECT_TOURNAMENT_SLOT"), 0, 0);
  frame->AddHelpAndOptionButtons(static_cast<CommonCC::PlainCallback>(nullptr), nullptr);
  frame->AddMainMenuButton(nullptr, &SelectMainMenu, 1);
  TournamentSelectUpdateSlots();
}

void TournamentSelectCollectionController::TickCB() {}
void TournamentSelectCollectionController::RenderCB(int) {}

char TournamentSelectCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  // The shared slot code gets the loading, erasing and redrawing as functions; a press it does not
  // claim goes on to the frame's own buttons.
  if (SlotsPressed<TournamentSelectW>(
        this, button, TOURNAMENT_SLOTS, [](int slot) { TournamentLoad(slot, true); }, TournamentEraseSlot,
        TournamentSelectUpdateSlots))
    return 1;
  return Frame(screens)->ButtonsCallback(button, info);
}

// ================================================================================================
// 4. 'tNEW'
// ================================================================================================
namespace
{
void NewStart()
{
  // The choices are already in the record and the options, since the handlers below store them as
  // they change. The set-up has to come before the change of screen: the bracket logs an error
  // when it opens on a record that does not exist.
  TournamentSetupNew();
  TournamentGetHost().GoToScreen(SCREEN_tMAN);
}

// Called with the event when the player changes the list, and with null information from
// StartingCB, which counts as chosen and so carries the starting position into the record.
void NewNumberGames(MWinButton* list, const _MWinButtonCallbackInfo* info)
{
  if (!list || !ListChosen(info))
    return;
  // The position indexes GAMES_ENTRIES, so it is brought into 0..4 first; position 1 remembers 1
  // and stores a best of 9.
  const int pos = std::clamp(list->ListGetPos(), 0, 4);
  if (EngUInt8* choices = RunningPlayers().IntroChoices())
    choices[CHOICE_GAMES] = static_cast<EngUInt8>(pos);
  TournamentRecord().gamesPerMatch = static_cast<EngInt8>(GAMES_ENTRIES[pos]);
}

void NewDifficulty(MWinButton* list, const _MWinButtonCallbackInfo* info)
{
  if (!list || !ListChosen(info))
    return;
  // Here the list position is itself the stored value, the difficulty 0..2.
  const int pos = std::clamp(list->ListGetPos(), 0, 2);
  if (EngUInt8* choices = RunningPlayers().IntroChoices())
    choices[CHOICE_DIFFICULTY] = static_cast<EngUInt8>(pos);
  TournamentRecord().difficulty = static_cast<EngUInt8>(pos);
}

void NewGameLength(MWinButton* list, const _MWinButtonCallbackInfo* info)
{
  if (!list || !ListChosen(info))
    return;
  // The length goes into the player's options, not into the record as the other lists' choices do.
  // Position 0 is "21", matching the texts in StartingCB.
  if (PlayerOptions* options = DesignGetOptions(0))
    options->Settings.GameLength = list->ListGetPos() == 0 ? 21 : 11;
}

void NewGameSpeed(MWinHorzScrollbar* slider)
{
  if (!slider)
    return;
  // The value is stored before ApplyGameSpeed, which is given no speed and has to find it for
  // itself.
  if (PlayerOptions* options = DesignGetOptions(0))
    options->Settings.GameSpeed = static_cast<EngUInt8>(std::clamp(slider->GetPosInt(), 0, 9));
  TournamentGetHost().ApplyGameSpeed();
  SettingsSetGameSpeedText(slider, -1, false);
}
}  // namespace

// Each control is filled, set to its remembered position without a callback, and then passed
// through its own handler, so the record and options agree with what is shown even if the player
// touches nothing.
void TournamentNewCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("NEW_TOURNAMENT"), 0, 0);
  frame->AddStartButton(Text("START_TOURNAMENT"), &NewStart);
  frame->AddHelpAndOptionButtons(static_cast<CommonCC::PlainCallback>(nullptr), nullptr);
  frame->AddMainMenuButton(nullptr, &SelectMainMenu, 1);
  PlayersScene& scene = RunningPlayers();
  const EngUInt8* choices = scene.IntroChoices();
  scene.IntroSetPerson(0, 0);
  if (MatchContext* match = scene.Match())
    match->objects[0].kind = 0;
  PlayerOptions* options = DesignGetOptions(0);
  TournamentData& r = TournamentRecord();
  if (MWinButton* players = Get(W::PlayersSet))
  {
    players->ListSetStringsLanguageToken(3, "Tournament_PlayersSetList");
    // A stored choice outside the list is corrected in the options themselves, so the list and the
    // record below both read the corrected value.
    if (options && options->NewTournamentChoice > 2)
      options->NewTournamentChoice = 0;
    players->ListSetPosNoCallback(options ? options->NewTournamentChoice : 0);
  }
  // Written directly because setting the list without a callback does not reach the code in
  // ButtonsCallback that stores this field.
  r.playersOption = options ? options->NewTournamentChoice : 0;
  if (MWinButton* games = Get(W::NumberGames))
  {
    static const char* texts[5] = {"11", "9", "7", "5", "3"};
    games->ListSetStrings(5, texts);
    // Position 3, a best of 5, is used both when no choices are available and when the remembered
    // one is out of range.
    const int pos = choices ? choices[CHOICE_GAMES] : 3;
    games->ListSetPosNoCallback(pos > 4 ? 3 : pos);
    NewNumberGames(games, nullptr);
  }
  if (MWinButton* difficulty = Get(W::Difficulty))
  {
    difficulty->ListSetStringsLanguageToken(3, "difficulty_block");
    // Without a usable remembered choice the list starts on the last difficulty, 2, whose speed
    // factor is 1.0.
    const int pos = choices ? choices[CHOICE_DIFFICULTY] : 2;
    difficulty->ListSetPosNoCallback(pos > 2 ? 2 : pos);
    NewDifficulty(difficulty, nullptr);
  }
  if (MWinHorzScrollbar* speed = Get<MWinHorzScrollbar>(W::GameSpeed))
  {
    speed->SetRangeInt(0, 9, 2, 1);
    if (options && options->Settings.GameSpeed > 9)
      options->Settings.GameSpeed = 5;
    speed->SetPosInt(options ? options->Settings.GameSpeed : 5, 0);
    NewGameSpeed(speed);
  }
  if (MWinButton* length = Get(W::GameLength))
  {
    static const char* texts[2] = {"21", "11"};
    length->ListSetStrings(2, texts);
    // Anything but 21 selects "11", and the handler on the next line writes that 11 back, so an
    // odd stored length does not survive opening this screen.
    length->ListSetPosNoCallback(options && options->Settings.GameLength == 21 ? 0 : 1);
    NewGameLength(length, nullptr);
  }
}

void TournamentNewCollectionController::TickCB() {}
void TournamentNewCollectionController::RenderCB(int) {}

char TournamentNewCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  // A null button must not reach the comparisons below: it would equal the result of Get for a
  // widget that is absent.
  if (!button)
    return Frame(screens)->ButtonsCallback(button, info);
  if (button == Get(W::PlayersSet))
  {
    // An event that chose nothing changes nothing, but it is still reported as handled.
    if (ListChosen(info))
    {
      PlayerOptions* options = DesignGetOptions(0);
      const int pos = std::clamp(button->ListGetPos(), 0, 2);
      if (options)
        options->NewTournamentChoice = static_cast<EngUInt8>(pos);
      TournamentRecord().playersOption = static_cast<EngUInt8>(pos);
      // Takes no argument, so the new option must already be in the record when the size is worked
      // out.
      TournamentSetupSize();
    }
    return 1;
  }
  if (button == Get(W::NumberGames))
    NewNumberGames(button, info);
  else if (button == Get(W::Difficulty))
    NewDifficulty(button, info);
  else if (button == Get(W::GameLength))
    NewGameLength(button, info);
  else if (button == Get(W::GameSpeed))
    NewGameSpeed(Get<MWinHorzScrollbar>(W::GameSpeed));
  else
    return Frame(screens)->ButtonsCallback(button, info);
  return 1;
}

// ================================================================================================
// 5. 'tMAN'
// ================================================================================================
namespace
{
using MW = TournamentMainW;
// In the order in which TournamentViewCompute numbers the boxes; each flag's id must directly
// follow its box's id in TournamentMainW, as the drawing code adds 1 to find it.
constexpr MW BOX_IDS[BOXES] = {MW::Box1,  MW::Box2a, MW::Box2b, MW::Box3a, MW::Box3b, MW::Box3c, MW::Box3d, MW::Box4a,
                               MW::Box4b, MW::Box4c, MW::Box4d, MW::Box4e, MW::Box4f, MW::Box4g, MW::Box4h};
constexpr MW TEXT_IDS[VIEW_ROWS] = {MW::Text1, MW::Text2, MW::Text3, MW::Text4};

// The trophy of a won tournament: the intro scene's object 6 carries it; the trophy model fades in
// over two seconds and turns once every ten seconds, with the cup effect's sparkle around it.
constexpr int TROPHY_OBJECT = 6;
// 0.6283185 is 2 pi / 10, a tenth of a full turn in radians per second; the sign sets the
// direction.
constexpr float TROPHY_TURN_RATE = -0.6283185f;
// Runs from 0 to 1 and is used for both the model's transparency and the strength of the sparkle,
// so the two stay in step.
float trophyFade = 0.0f;
bool trophyShown = false;
CupEffectShow cupEffect(true);

// Null when there are no intro objects; callers must test it.
Object* TrophyObject()
{
  Object* objects = RunningPlayers().IntroObjects();
  return objects ? &objects[TROPHY_OBJECT] : nullptr;
}

// Called by the Help, Options, Main Menu and Start handlers before they change the screen.
// Clearing trophyShown also keeps TournamentGraphicsCreated from bringing the sparkle back.
void HideTrophy()
{
  RunningPlayers().HideCup();
  TournamentCupEffectDestroy();
  trophyShown = false;
}

// The screen is compared as well as the singleton, so updates do nothing while another screen is
// current.
TournamentMainCollectionController* MainScreen()
{
  if (TournamentGetHost().CurrentScreen() != SCREEN_tMAN)
    return nullptr;
  return TournamentMainCollectionController::singleton;
}

void MainHelp()
{
  HideTrophy();
  TournamentGoToHelp();
}

void MainOptions()
{
  HideTrophy();
  TournamentGoToOptions();
}

void MainMainMenu()
{
  HideTrophy();
  TournamentGoToMainMenu();
}

void MainStart()
{
  HideTrophy();
  TournamentGetHost().GoToScreen(SCREEN_tUMT);
}

void SetTitle(MWinButton* b, int level)
{
  if (!b)
    return;
  const char* second = TournamentLevelTitle(level, 1);
  // An empty second line is passed as null, which makes it a title of one line, such as "Final".
  b->SetTexts(TournamentLevelTitle(level, 0), second[0] ? second : nullptr);
}
}  // namespace

void TournamentMainControlSetFlag(MWinButton* flag, int person)
{
  Sprites* sprites = RunningPlayers().GameSprites();
  if (!flag || !sprites)
    return;
  // A negative person takes the flag off the button, 0 and 1 mean the user's own flag, and higher
  // numbers are computer persons.
  if (person < 0)
    sprites->AttachToButton(flag, -1);
  else if (person <= 1)
    SpritesPutUserFlagInButton(flag);
  else
  {
    const int n = SpritesGetFlagNumForPerson(person);
    sprites->AttachToButton(flag, n < 0 ? -1 : 200 + n);
  }
}

void TournamentMainControlSetButtonText(MWinButton* box, MWinButton* flag, int level, int place)
{
  if (!box || !TournamentCheckPlaying("TournamentMainControlSetButtonText"))
    return;
  const TournamentData& r = TournamentRecord();
  // Checked against the fixed size of the bracket array, not the size of this tournament; a place
  // inside the array that nobody holds is drawn blank below.
  if (level < 0 || level >= TOURNAMENT_LEVELS_MAX || place < 0 || place >= TOURNAMENT_PLACES_MAX)
    return;
  const TournamentEntry& e = r.bracket[level][place];
  if (!e.occupied)
  {
    box->SetTexts("", nullptr);
    TournamentMainControlSetFlag(flag, -1);
    return;
  }
  // The games are a signed byte, so even the longest text, four characters and the zero, fits.
  char games[8];
  snprintf(games, sizeof games, "%d", e.games);
  // Below the final the name stands on the box's upper line, the games won (or nothing yet) on the
  // lower one beside the flag: on one line in the middle a long name ran under the flag.
  const bool started = e.state != TOURNAMENT_NOT_STARTED;
  box->SetTexts(e.name, level > 0 ? (started ? games : " ") : nullptr);
  const TournamentBoxColour c = TournamentBoxColourFor(level, e);
  box->SetTextColourRGB(c.r, c.g, c.b);
  TournamentMainControlSetFlag(flag, e.person);
}

MWinButton* TournamentStatusButton()
{
  TournamentMainCollectionController* c = MainScreen();
  return c ? c->Get(MW::Status) : nullptr;
}

// Answers true when there is no bracket on screen, so false means just one thing: the player has
// moved the view away from the current pair.
bool TournamentMainControlAreViewingCurrentGame()
{
  if (TournamentGetHost().GameState() != GAME_STATE_INTRO || !MainScreen())
    return true;
  return TournamentViewShowsCurrentPair(TournamentRecord());
}

void TournamentMainControlDoUpdate(bool follow, bool levelChanged)
{
  if (TournamentGetHost().GameState() != GAME_STATE_INTRO)
    return;
  TournamentMainCollectionController* c = MainScreen();
  if (!c)
    return;
  TournamentData& r = TournamentRecord();
  // The arrows pass false here, or the view the player just chose would jump back to the current
  // pair.
  if (follow)
    TournamentViewFollow(r, levelChanged);
  const TournamentView v = TournamentViewCompute(r);
  // A line or title the view does not use is hidden: drawn disabled it showed dim (a line through the
  // titles, a second "Final", the layout's "Unset").
  auto use = [](MWinButton* b, bool on) {
    ShowIf(b, on);
    EnableIf(b, on);
  };
  ShowIf(c->Get(MW::Up), v.up);
  use(c->Get(MW::LineUp), v.up);
  ShowIf(c->Get(MW::DownLeft), v.down);
  ShowIf(c->Get(MW::DownRight), v.down);
  // Steps through the enum by number, so LineDown1 to LineDown8 must stay next to each other in
  // TournamentMainW.
  for (int i = int(MW::LineDown1); i <= int(MW::LineDown8); ++i)
    use(c->Get(MW(i)), v.down);
  ShowIf(c->Get(MW::Left), v.left);
  ShowIf(c->Get(MW::Right), v.right);
  use(c->Get(MW::LineUpLeft), v.up && v.titleLeft);
  use(c->Get(MW::LineUpRight), v.up && v.titleRight);
  for (int b = 0; b < BOXES; ++b)
    TournamentMainControlSetButtonText(c->Get(BOX_IDS[b]), c->Get(MW(int(BOX_IDS[b]) + 1)), v.boxLevel[b],
                                       v.boxPlace[b]);
  const bool top = r.viewTop == 0;
  // The winner's title has no place below the top view: hidden rather than shown dim.
  use(c->Get(MW::Text1), top);
  use(c->Get(MW::Text1Left), !top && v.titleLeft);
  use(c->Get(MW::Text1Right), !top && v.titleRight);
  if (top)
    SetTitle(c->Get(MW::Text1), 0);
  else
  {
    // Both side titles get the same text; which of them is seen was settled by the two lines
    // above.
    SetTitle(c->Get(MW::Text1Left), r.viewTop);
    SetTitle(c->Get(MW::Text1Right), r.viewTop);
  }
  for (int row = 1; row < VIEW_ROWS; ++row)
    SetTitle(c->Get(TEXT_IDS[row]), r.viewTop + row);
  // The Start button belongs to the frame rather than to this layout, so it is reached through the
  // screens and shown only while a match can be started.
  if (MenuScreens* screens = RunningPlayers().Screens())
    ShowIf(screens->GetCommonCC()->GetStartButton(), TournamentCanStartMatch());
}

void TournamentMainShowCup()
{
  PlayersScene& scene = RunningPlayers();
  // Can be called at any time: without a tournament won by the user nothing is shown and
  // trophyShown stays as it was, so the tick may try again.
  if (!TournamentUserWon() || !scene.Match())
    return;
  trophyFade = 0.0f;
  trophyShown = true;
  // The trophy's model is the one the meshes load for the cup's slot; the tournament places it.
  scene.ShowCup(MODEL_SLOT_CUP);
  if (Object* trophy = TrophyObject())
  {
    ObjectSetRotation(trophy, 0.0f, 0.0f, 0.0f);
    trophy->position = EngVector{0.011f, 17.141f, -3.535f};
    scene.LinkModel(MODEL_SLOT_CUP, trophy);
  }
  scene.ShowModel(MODEL_SLOT_CUP);
  // The model starts fully transparent, matching trophyFade = 0; otherwise it would flash up
  // before the first tick sets the transparency.
  if (EngXfile* model = scene.Model(MODEL_SLOT_CUP))
    model->SetAllMaterialsTransparency(0.0f);
  if (!cupEffect.IsRunning())
    TournamentCupEffectCreate();
}

void TournamentCupEffectCreate()
{
  // Stopping first makes this a restart, as needed when the graphics were created anew while the
  // effect was running.
  cupEffect.Stop();
  if (TournamentUserWon())
    cupEffect.Start();
}

void TournamentCupEffectDestroy() { cupEffect.Stop(); }

void TournamentCupEffectRender()
{
  // The fourth power holds the sparkle back behind the model: at half the fade it has a strength
  // of 0.0625.
  if (cupEffect.IsRunning())
    cupEffect.Render(trophyFade * trophyFade * trophyFade * trophyFade);
}

bool TournamentCupEffectRunning() { return cupEffect.IsRunning(); }

// Restarts the sparkle alone; trophyFade is left as it is, so a trophy already in view does not
// fade in again.
void TournamentGraphicsCreated()
{
  if (MainScreen() && trophyShown)
    TournamentCupEffectCreate();
}

void TournamentMainCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text(TournamentIsFinished() ? "TOURNAMENT_OVER" : "TOURNAMENT"), 0, 0);
  frame->AddHelpAndOptionButtons(&MainHelp, &MainOptions);
  frame->AddMainMenuButton(nullptr, &MainMainMenu, 1);
  ClearMainMenuFocus(frame);
  frame->AddStartButton(Text("START_MATCH"), &MainStart);
  TournamentData& r = TournamentRecord();
  if (!r.exists)
  {
    DebugError(ENG_FN, "Tournament is not setup");
    TournamentSetupNew();
  }
  // The bracket is tournament play: the games simulated here are saved when the program ends on it.
  TournamentGetHost().SetGameType(GAME_TYPE_TOURNAMENT);
  EnableIf(Get(W::Status), false);
  if (MWinButton* status = Get(W::Status))
  {
    // Shown while a simulated game's result stands in it.
    status->SetTexts(" ", nullptr);
    status->Hide();
  }
  // Has to follow the set-up above, which may change the number of levels, and come before the
  // update below, which draws the titles.
  TournamentSetLevel4Title(r.levels == 6);
  trophyShown = false;
  TournamentMainShowCup();
  // No following here: the bracket opens at the position kept in the record, after
  // TournamentViewCompute has checked it.
  TournamentMainControlDoUpdate(false, false);
}

void TournamentMainCollectionController::TickCB()
{
  // Runs before the test for a win, because a game counted in this tick can decide the final and
  // the trophy can then appear at once.
  TournamentGamesTick();
  PlayersScene& scene = RunningPlayers();
  MatchContext* match = scene.Match();
  if (!TournamentUserWon() || !match)
    return;
  // The final was won on this screen: the trophy comes now.
  if (!trophyShown)
    TournamentMainShowCup();
  if (Object* trophy = TrophyObject())
    ObjectRotateByRates(match, trophy, 0.0f, 0.0f, TROPHY_TURN_RATE);
  cupEffect.Tick();
  if (trophyFade < 1.0f)
  {
    // Half of the tick's time is added, so the fade needs two seconds whatever the tick rate: at
    // 1/60 second a tick it takes 120 ticks.
    trophyFade = std::min(1.0f, trophyFade + match->tickTime * 0.5f);
    if (EngXfile* model = scene.Model(MODEL_SLOT_CUP))
      model->SetAllMaterialsTransparency(trophyFade);
  }
}

void TournamentMainCollectionController::RenderCB(int pass)
{
  if (pass == 1)
    TournamentCupEffectRender();
}

char TournamentMainCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  TournamentData& r = TournamentRecord();
  struct Arrow
  {
    MW id;
    void (*move)(TournamentData&);
  };
  // Pairs each arrow with its move; the moves change the record alone, so the loop below redraws
  // after them.
  static constexpr Arrow arrows[] = {{MW::Up, &TournamentViewUp},
                                     {MW::Left, &TournamentViewLeft},
                                     {MW::Right, &TournamentViewRight},
                                     {MW::DownLeft, &TournamentViewDownLeft},
                                     {MW::DownRight, &TournamentViewDownRight}};
  for (const Arrow& a : arrows)
    if (button && button == Get(a.id))
    {
      a.move(r);
      TournamentMainControlDoUpdate(false, false);
      return 1;
    }
  return Frame(screens)->ButtonsCallback(button, info);
}

// ================================================================================================
// 6. 'tUMT'
// ================================================================================================
namespace
{
using UW = TournamentUserMatchW;

void UserMatchHelp() { TournamentGoToHelp(); }
void UserMatchOptions() { TournamentGoToOptions(); }
void UserMatchMainMenu() { TournamentGoToMainMenu(); }

bool PairDecided(const TournamentData& r, const TournamentEntry& a, const TournamentEntry& b)
{
  // The most games a side can have without having won: 5 in a best of 11, so the sixth decides,
  // and 1 in a best of 3.
  const int half = (r.gamesPerMatch - 1) / 2;
  return a.games > half || b.games > half;
}

}  // namespace

void TournamentUserMatchStartCB()
{
  if (!TournamentCheckPlaying("TournamentUserMatchStartCB"))
    return;
  TournamentData& r = TournamentRecord();
  // Level 0 is reached when the tournament is over and has no pair to play.
  if (r.currentLevel <= 0)
    return;
  TournamentEntry& a = r.bracket[r.currentLevel][r.currentPlace];
  TournamentEntry& b = r.bracket[r.currentLevel][r.currentPlace + 1];
  TournamentHost& host = TournamentGetHost();
  // Both places of a pair carry the same state, so they are always set together.
  a.state = b.state = TOURNAMENT_PLAYING;
  host.SetGameType(GAME_TYPE_TOURNAMENT);
  // The match can be over already, when the user comes back here after its last game and the
  // button reads as a continuation. The result is then settled and the bracket shown, without
  // starting a game.
  if (PairDecided(r, a, b))
  {
    TournamentGameOver(a.games > b.games ? a.person : b.person, true);
    host.GoToScreen(SCREEN_tMAN);
    return;
  }
  PlayersScene& scene = RunningPlayers();
  if (!scene.Match())
    return;
  // The user may stand in either place of the pair but is always side 0 of the match, so the games
  // are sorted by person before they are copied.
  const TournamentEntry& user = a.person == 0 ? a : b;
  const TournamentEntry& other = a.person == 0 ? b : a;
  GameVariables& vars = scene.Match()->vars;
  vars.games[0] = user.games;
  vars.games[1] = other.games;
  vars.matchLength = r.gamesPerMatch;
  if (TUser* users = scene.Records())
    users->StartTimingGame(0);
  if (!scene.HasIntro())
    return;
  if (host.MatchPaused())
  {
    // The intro is ended before the saved state is restored, and the score texts are refreshed
    // last so that they show the restored values.
    scene.IntroEnd(INTRO_END_TOURNAMENT_RESUME, 1);
    SavedMatchState paused;
    // The record keeps the match as plain bytes in a packed structure; copying them gives a
    // properly aligned object to work with.
    memcpy(&paused, r.pausedMatch, sizeof paused);
    if (!host.RestoreMatchState(paused))
      DebugError(ENG_FN, "The paused tournament match is out of range: the game starts afresh");
    scene.TextsUpdateScore();
  }
  else
  {
    scene.IntroEnd(INTRO_END_TOURNAMENT, 1);
    // Called for a new game only; a resumed one carries on from its restored state.
    TournamentGamesStart();
  }
}

void TournamentUserMatchCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("TOURNAMENT_MATCH"), 0, 0);
  frame->AddHelpAndOptionButtons(&UserMatchHelp, &UserMatchOptions);
  frame->AddMainMenuButton(nullptr, &UserMatchMainMenu, 1);
  ClearMainMenuFocus(frame);
  TournamentHost& host = TournamentGetHost();
  host.SetGameType(GAME_TYPE_TOURNAMENT);
  if (!TournamentCheckPlaying("TournamentUserMatchCollectionController::StartingCB"))
    return;
  TournamentData& r = TournamentRecord();
  if (r.currentLevel <= 0)
    return;
  const TournamentEntry& a = r.bracket[r.currentLevel][r.currentPlace];
  const TournamentEntry& b = r.bracket[r.currentLevel][r.currentPlace + 1];
  // Exactly one of the two must be the user. In either error case the function returns before the
  // Start button is added, so the match cannot be started from here.
  if (a.user && b.user)
  {
    DebugError(ENG_FN, "Both Users [%d][%d]", r.currentLevel, r.currentPlace);
    return;
  }
  if (!a.user && !b.user)
  {
    DebugError(ENG_FN, "No Users [%d][%d]", r.currentLevel, r.currentPlace);
    return;
  }
  frame->AddStartButton(nullptr, &TournamentUserMatchStartCB);
  PlayersScene& scene = RunningPlayers();
  MatchContext* match = scene.Match();
  // A replay is offered once there is something to look back on: a finished game in this match or
  // one that was paused.
  const bool replay = match && scene.ReplayIsAvailable() && (a.games > 0 || b.games > 0 || host.MatchPaused());
  ShowIf(Get(W::ViewReplay), replay);
  const TournamentEntry& opponent = a.user ? b : a;
  const bool intro = scene.HasIntro();
  scene.IntroSetPerson(0, 0);
  scene.IntroSetPerson(1, opponent.person);
  if (match)
  {
    match->objects[0].kind = 0;
    match->objects[1].kind = opponent.person;
  }
  scene.IntroEnsurePeopleOK(1, 0, 1);
  scene.ShowModel(1);
  MWinButton* start = frame->GetStartButton();
  if (!PairDecided(r, a, b))
  {
    if (start)
    {
      if (host.MatchPaused())
        start->SetTexts(Text("RESUME_GAME"), nullptr);
      else
        start->SetTexts(TournamentStartGameText(a.games + b.games), nullptr);
    }
    // A paused match is left alone here, since its score comes back with the saved state.
    if (match && !host.MatchPaused())
    {
      // The user's games go first whichever place of the pair he holds; the names and scores
      // further down keep the order of the bracket instead.
      match->vars.games[0] = a.user ? a.games : b.games;
      match->vars.games[1] = a.user ? b.games : a.games;
    }
  }
  else
  {
    // The decided match still gets its Start button, reworded, because pressing it is what settles
    // the result and leads back to the bracket.
    frame->AddTitleButtonOnly(Text("TOURNAMENT_MATCH_OVER"));
    if (start)
      start->SetTexts(Text("CONTINUE_TOURNAMENT"), nullptr);
  }
  if (intro)
  {
    // The opponent's bars, coloured as on every panel of a computer person.
    MWinButton* const bars[4] = {Get(W::StatsSpeed), Get(W::StatsReaction), Get(W::StatsAccuracy), Get(W::StatsSpin)};
    MWinButton* const frames[4] = {Get(W::StatsSpeedFrame), Get(W::StatsReactionFrame), Get(W::StatsAccuracyFrame),
                                   Get(W::StatsSpinFrame)};
    scene.IntroDrawComputerStats(1, bars, frames);
  }
  if (MWinButton* b2 = Get(W::OpponentNameText))
    b2->SetTextLanguageToken("OPPONENT");
  if (MWinButton* name = Get(W::OpponentName))
    name->SetText(opponent.name);
  if (intro)
    scene.IntroComputerCountryUpdate(Get(W::OpponentCountryName), 1);
  if (Sprites* sprites = scene.GameSprites())
  {
    // The opponent's flag is loaded into sprite 1 first, and that same sprite is then attached to
    // the button.
    sprites->SetFlag(1, opponent.person);
    sprites->AttachToButton(Get(W::OpponentCountryFlag), 1);
  }
  if (MWinButton* bestOf = Get(W::BestOfText))
  {
    char text[128];
    snprintf(text, sizeof text, "%s %d %s", Text("BEST_OF_N_GAMES_PART_1"), r.gamesPerMatch,
             Text("BEST_OF_N_GAMES_PART_2"));
    bestOf->SetTexts(text, nullptr);
  }
  if (MWinButton* n1 = Get(W::Name1))
    n1->SetText(a.name);
  if (MWinButton* n2 = Get(W::Name2))
    n2->SetText(b.name);
  char games[8];
  snprintf(games, sizeof games, "%d", a.games);
  if (MWinButton* s1 = Get(W::Score1))
    s1->SetText(games);
  snprintf(games, sizeof games, "%d", b.games);
  if (MWinButton* s2 = Get(W::Score2))
    s2->SetText(games);
}

void TournamentUserMatchCollectionController::TickCB()
{
  if (Object* objects = RunningPlayers().IntroObjects())
  {
    Object& figure = objects[1];
    // Set anew in each tick, so the figure keeps its place beside the panel when the screen's
    // width factor changes.
    figure.position = EngVector{0.198f * EngScreenWidthFactor, -13.594f, 10.012f};
  }
}

void TournamentUserMatchCollectionController::RenderCB(int) {}

char TournamentUserMatchCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button && button == Get(W::ViewReplay))
  {
    PlayersScene& scene = RunningPlayers();
    if (scene.HasIntro())
    {
      // The replay type is set before the intro ends and the replay mode after it. Without an
      // intro nothing happens, but the press still counts as handled.
      scene.SetGameType(GAME_TYPE_REPLAY_TOURNAMENT);
      scene.IntroEnd(INTRO_END_KEEP_16, 1);
      scene.SetReplayMode(1);
    }
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}
