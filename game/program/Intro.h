// Intro.h - the intro scene: the 3-D scene behind the menus before and after a match (game state 6), and
// the switchboard between the menus and play. It keeps the players' match choices (who plays each bat,
// the remembered computer opponents, the display colours and the match screens' choice bytes), starts
// the scene with the screen that belongs to the way the player arrived (Start), sets up a whole match
// when the player leaves it for play (End), and decides where a match that stops goes (GameOver,
// PauseMatch, CompleteGameOver). It also owns the arithmetic of the computer-opponent controls.
// Intro.cpp holds the switchboard, IntroScene.cpp the scene, IntroComputerControls.cpp the controls.
//
// One Intro, created and owned by the Game (Game::GetIntro, GameGetIntro). Main thread only.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"
#include "IntroTypes.h"
#include "Object.h"

class Game;
class MWinButton;

// Offsets in the 60-byte match-choice block (saved whole with the options).
enum
{
  INTRO_CHOICE_PERSON = 0,        // 2 bytes: person of player 0 and 1 (0, 1 human; 2..32 computer)
  INTRO_CHOICE_COMP_PERSON = 2,   // 2 bytes: remembered computer person of player 0 and 1
  INTRO_CHOICE_COLOUR = 4,        // 2 x 3 ints: display colours
  INTRO_CHOICE_PLAYER2_NAME = 34, // 15 characters
  INTRO_CHOICE_SPLIT_VIEW = 49,
  INTRO_CHOICE_BEST_OF_SINGLE = 50,
  INTRO_CHOICE_BEST_OF_TWO = 51,
  INTRO_CHOICES_SIZE = 60,
};

constexpr int INTRO_NUM_OBJECTS = 17;
// The scene props whose places the screens set (slots 5 to 9); the last is the start screen's medallion.
constexpr int INTRO_FIRST_PROP_OBJECT = 5, INTRO_MEDALLION_OBJECT = 9;
constexpr int INTRO_NAME_MAX = 15;

// ---- The rules of the switchboard, as plain functions (the tables the operations follow) ----------------
// What a start type shows: the screen (0: the player screens' first one, 'STAR' until they exist; 1: the
// return screen; 2: the idle demo's return screen), the match-in-progress flag (-1 unchanged, 0 cleared,
// 1 set) and whether each player shall be human (human1 of -1: human only in a two-player game).
struct IntroStartRow
{
  EngUInt32 screen;
  int progress;
  int human0, human1;
};
// Rows for types 0..20; any other type gives 'STAR' (the caller logs it).
IntroStartRow IntroStartRowFor(int type);
// The game state an end type leads to.
int IntroGameStateForEnd(int endType);
// End types 13..17 keep the current scene.
bool IntroEndKeepsScene(int endType);
// The room in use: the pick when the room choice is 0 (random), else choice - 1.
int IntroRoomFromChoice(int roomChoice, int pick);
// A random room: never the last one (the black room); 0 when there are fewer than two rooms.
int IntroPickRoom(int roomCount, int randomValue);
// Whether a game that ends (finished) or is abandoned is added to the player's statistics: only games
// against the computer (single, league, tournament) and network games have statistics; an abandoned one
// counts when player 1 trailed after more than 10 points (network: with the counting flag, when player 1
// led with at least 5).
bool IntroCountsGame(int gameType, bool finished, int points0, int points1, bool networkCounting);
bool IntroGameTypeHasStatistics(int gameType);
// A match of bestOf games is over once a player has won more than half of them.
bool IntroMatchOver(int games0, int games1, int bestOf);
// Which players may get a force field for an end type (bit 0 player 0, bit 1 player 1); -1 unknown type.
int IntroForceFieldPlayers(int endType, bool computer0, bool computer1);
// The won-sequence ticks: whole ticks of seconds at the tick rate, at least 2.
int IntroWonSequenceTicks(float tickRate, float seconds);

// The light-colour wheel of the scene's slot-9 model: fifteen colours (red, green, blue bytes).
constexpr int INTRO_PALETTE_SIZE = 15;
extern const EngUInt8 kIntroPalette[INTRO_PALETTE_SIZE][3];
// A palette index moved by step (+1 or -1), wrapping round the wheel (15 is 0, -1 is 14).
int IntroPaletteStep(int index, int step);

// Starts or stops the play time of the players of the match (player 2's only in a two-player match).
void IntroTimeGame(Game* game, bool start);

// ---- The computer-opponent arithmetic ----
// Level 0..2 of a person, and its place in the level's panel; 0 for a person outside 2..32.
int IntroLevelOf(int person);
// The first and last persons of a person's ladder: 2..16 (club players) or 17..32 (champions).
inline int IntroLadderFirst(int person) { return person >= 17 ? 17 : INTRO_FIRST_PERSON; }
inline int IntroLadderLast(int person) { return person >= 17 ? INTRO_LAST_PERSON : 16; }
int IntroPanelPosOf(int person);
// The first person of a person's level, and the number of persons in the level (5; 6 for 27..32).
int IntroFirstOfLevel(int person);
int IntroLevelCount(int person);
// The ladder choice (0: 2..16, 1: 17..32) applied to a person.
int IntroLadderChange(int person, int selection);
// A level choice applied to a person (32 counts as 31; clamped to 2..32).
int IntroLevelChange(int person, int newLevel);
// The best-of choice entry 0..4 as a match length (1, 3, 5, 7, 9); any other entry gives 1.
int IntroBestOfFromEntry(int entry);
// The best-of entry of a match length, -1 for a length the choice does not offer.
int IntroEntryFromBestOf(int length);

class Intro
{
public:
  explicit Intro(Game* game);
  ~Intro();
  Intro(const Intro&) = delete;
  Intro& operator=(const Intro&) = delete;

  // Defaults of the match choices, 'STAR' as the return screen, the match not in progress, player 0 human.
  void Reset();
  // At program exit: the screens are removed (each screen's controller lets its widgets go) while the
  // game and its interface still stand.
  void RemoveAllScreens();

  // ---- Match start and end ----
  void Start(int type);
  void End(int type, char settle);
  void GameOver(char finished);
  void CountGameInStatistics(char finished);
  void PauseMatch();
  void CompleteGameOver();
  void SetupForcefields(int type);
  void SetupMatchStartCounters();
  static void SetupMatchStartCountersCB(void* intro);

  // ---- Persons ----
  void EnsurePeopleOK(char human0, char human1, char force);
  void SetupPlayers();
  char SetupPlayer(char player);
  char IsHumanPlayer(char player) const { return GetPerson(player) < 2; }
  int GetPerson(int player) const { return static_cast<signed char>(choices[INTRO_CHOICE_PERSON + (player & 1)]); }
  void SetPerson(int player, int person) { choices[INTRO_CHOICE_PERSON + (player & 1)] = static_cast<EngUInt8>(person); }
  int GetCompPerson(int player) const
  {
    return static_cast<signed char>(choices[INTRO_CHOICE_COMP_PERSON + (player & 1)]);
  }
  void SetCompPerson(int player, int person)
  {
    choices[INTRO_CHOICE_COMP_PERSON + (player & 1)] = static_cast<EngUInt8>(person);
  }
  // Display colours (0..255) from the players' bat colours.
  // The player's display colour (score box, match texts) from the colour of the bat they hold.
  void SetPlayerColourFromBat(char player);
  void SetPlayerColoursFromBats();
  void SetPlayerColour(char player, float r, float g, float b);
  static void BrightenColour(float* r, float* g, float* b);
  void GetPlayerColour(int player, int out[3]) const;

  // ---- Scene ----
  char UpdateSceneForScreen(char force);
  // Hides the room and lets it, the table and the kept still scene go (the start screen shows none).
  void ReleaseRoom();
  char SetupModelsForPlay();
  void UpdateBallColour();
  void UpdateCameraAndLights();
  // The device's clear colour becomes black (when there is a device).
  void ResetClearColour();
  // The scene as the screen changes: the scene for the screen, the slot-9 model's colours and the
  // preview bats and the model of slot 9 turned back to their start.
  void ResetScene();
  // A random active table set and bat set (each the current one unless the player asked for random
  // ones) become player 1's current sets; the scene reloads them as it is next updated.
  void PickRandomTableAndBat();
  void Tick();
  void TickModelSpin(float dt);
  // Eases the slot-9 model's colour round the colour wheel (white between colours).
  void TickLightColour(float dt);
  EngVector GetLightColour() const { return lightColour; }
  int GetPaletteIndex() const { return paletteIndex; }
  void RequestSceneReset() { resetRequest = 1; }
  void ApplySceneObjectsToModels();
  Object* GetObjects() { return objects; }
  EngVector GetBallStart() const { return ballStart; }

  // ---- Computer-opponent controls (the match screens' buttons) ----
  void ComputerSetChoiceInit(MWinButton* choice, char player);
  void ComputerSetChoiceChange(MWinButton* choice, MWinButton* panel, char player);
  void ComputerLevelChoiceInit(MWinButton* choice, char player);
  void ComputerLevelChoiceChange(MWinButton* choice, MWinButton* panel, char player);
  void ComputerNamePanelInit(MWinButton* panel, char player);
  void ComputerNamePanelChange(MWinButton* panel, char player);
  const char* GetComputerPanelName(char player, int entry);
  void ComputerNameChange(int person, char player);
  // The name list of the Demo screen: final takes the list's chosen entry (ComputerNameChange); otherwise
  // the entry under the pointer of the open list only shows its person's bat (ComputerNamePreview).
  void ComputerNameListChange(MWinButton* list, char player, char final);
  // The player's bat becomes that person's while the player's person and bat object stay as they are.
  void ComputerNamePreview(int person, char player);
  void ComputerNameTextUpdate(MWinButton* button, char player);
  void ComputerCountryUpdate(MWinButton* button, char player);
  // The computer opponent's four statistics bars (speed, reaction, accuracy, spin), each drawn inside
  // its frame as a share of the frame's width, green for low values through yellow to red for high
  // ones. A negative player hides the bars.
  void DrawComputerStats(int player, MWinButton* const bars[4], MWinButton* const frames[4]);
  void BestOfChoiceInit(MWinButton* choice, unsigned length);
  void SetBestOfNumGamesFromChoice(MWinButton* choice, EngUInt8* out);

  // ---- Fields the screens use ----
  EngUInt8* Choices() { return choices; }
  EngUInt8& BestOfSingle() { return choices[INTRO_CHOICE_BEST_OF_SINGLE]; }
  EngUInt8& BestOfTwo() { return choices[INTRO_CHOICE_BEST_OF_TWO]; }
  EngUInt8& SplitViewChoice() { return choices[INTRO_CHOICE_SPLIT_VIEW]; }
  char* Player2Name() { return reinterpret_cast<char*>(choices + INTRO_CHOICE_PLAYER2_NAME); }
  EngUInt32 GetReturnScreen() const { return returnScreen; }
  void SetReturnScreen(EngUInt32 s) { returnScreen = s; }
  void SetIdleDemoReturnScreen(EngUInt32 s) { idleDemoReturnScreen = s; }
  int GetLastEndType() const { return lastEndType; }
  // The start screen's offset of the scene, and the match screens' preview positions.
  float startOffset[3] = {0, 0, 0};
  EngVector previewPosition[2] = {};

  // The split-screen mode of a two-player match (0 one view).
  static char splitViewMode;
  // A two-player match was started from this computer.
  static char twoPlayerMatchStarted;

private:
  void LoadPlayerModels(int player);
  int NumRooms();

  Game* game;
  char resetRequest = 0;
  int lastEndType = 0;
  char nameBuffers[2][33][101] = {};
  float batSpinAngle[2] = {0, 0};
  // The start screen's medallion (scene object 9): tumbling, its angular velocity easing to a target.
  char tumbleMoving = 1;
  EngVector tumbleVelocity = {0, 0, 0}, tumbleTarget = {0, 0, 0};
  double tumbleWaitStart = 0, animationWait = 3.0;  // the wait is shared with the light colour
  // The light colour: easing towards its target while moving, else waiting; the palette index (-1
  // white) and the direction it steps round the wheel (0 until first drawn).
  char lightMoving = 0;
  EngVector lightColour = {1, 1, 1}, lightTarget = {1, 1, 1};
  double lightWaitStart = 0;
  int paletteIndex = -1, paletteStep = 0;
  EngUInt8 choices[INTRO_CHOICES_SIZE] = {};
  Object objects[INTRO_NUM_OBJECTS];
  EngUInt32 returnScreen;
  EngUInt32 idleDemoReturnScreen;
  EngVector ballStart = {0, 0, 0};
  // The scene picks of the last match start: table set, bat set (-1 until first picked), room, ball colour.
  signed char picks[4] = {-1, -1, 0, 0};
};
