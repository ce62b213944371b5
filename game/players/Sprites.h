// Sprites.h - the few 2-D pictures drawn over the 3-D scene (the blinking replay indicator and the
// full-screen fade picture), the small pictures buttons carry (country flags and four sprite textures),
// and the platform icons drawn beside player names in the lobby, pre-game and score lists.
//
// Country flags come from the country module's flag picture: it lends the part of its texture that
// shows a country (SpritesSetCountryLink); without it flags draw nothing.
#pragma once

#include "EngTexture.h"

class MWinButton;
struct MatchContext;

// The replay indicator and the fade picture.
constexpr const char* SPRITES_REPLAY_FILE = "Data/Main/1230.dat";
constexpr const char* SPRITES_FADE_FILE = "Data/Main/1244.dat";
constexpr int SPRITES_NUM_FLAGS = 29;

// What the country module lends: the texture and part (left, top, right, bottom, fractions) that show a
// country's flag, and the country of the game's first player.
struct SpritesCountryLink
{
  bool (*flagPart)(const char* code, EngTexture** texture, float part[4]);
  const char* (*firstPlayerCountry)();
};
void SpritesSetCountryLink(const SpritesCountryLink* link);

class Sprites
{
public:
  // The match whose state shows the replay indicator (not owned; null: never shown).
  explicit Sprites(const MatchContext* match);
  ~Sprites();
  Sprites(const Sprites&) = delete;
  Sprites& operator=(const Sprites&) = delete;

  // Loads the replay indicator (top left, 45 by 27 units) and the fade picture; true when both load
  // ("Could not load replay bitmap", "Could not load fade bitmap").
  char Init();
  void Destroy();
  // Each frame: the fade picture over the whole screen while the fade is on, and the replay indicator
  // blinking (two thirds of each second shown) while a replay plays. scoreBox is where the score box is
  // drawn over the sprites this frame (640 by 480 units; null when it is not): the indicator then stands
  // just right of it, level with its top, since the box over the indicator's corner leaves only the
  // indicator's light rim showing, a stray outline behind the box.
  void Render(const _Dimension* scoreBox = nullptr);
  void SetFadeOn(char on) { fadeOn = on; }

  // The flag of player index (0 or 1) is the country of a computer person ("Unrecognised pnum: <%d>"
  // and flag 0 for anything else).
  void SetFlag(int index, int person);
  int GetFlag(int index) const { return index == 0 || index == 1 ? flags[index] : -1; }
  // Gives a button a picture: 0 or 1 a player's flag, 100..103 a sprite texture, 104 the extra texture,
  // 200..228 flag (value - 200), -1 removes the button's picture ("Invalid sprite data %d" otherwise).
  void AttachToButton(MWinButton* button, int value);
  EngTexture* GetSpriteTexture(int n) { return n >= 0 && n < 4 ? &spriteTextures[n] : nullptr; }

private:
  const MatchContext* match;
  EngTexture replay, fade, extra, fourth;
  // The indicator's own place in the top-left corner (640 by 480 units, its width as the screen's
  // proportions set it at Init).
  _Dimension replayAt = {};
  int flags[2] = {-1, -1};
  int one = 1;
  EngTexture spriteTextures[4];
  char fadeOn = 0;
  int blinkCounter = 0, blinkPhase = 0;
};

// The flag number of a computer person 2..32 ("Unrecognised num: <%d>" and -1 otherwise).
int SpritesGetFlagNumForPerson(int person);
// The country code of a flag number ("?" outside 0..28).
const char* SpritesGetFlagCountryCode(int flag);
// The country's flag as the button's picture ('BAPA' for an empty code).
void SpritesPutCountryFlagInButton(MWinButton* button, const char* code);
// Flag n ('BAPA' above 28).
void SpritesPutFlagInButton(MWinButton* button, int n);
void SpritesPutUserFlagInButton(MWinButton* button);
// Draws a flag number's flag, or the first player's, in a rectangle (640 by 480 units).
void SpritesDrawFlag(int flag, const _Dimension* rect);
// Draws the flag of a two-letter country code (nothing for an unknown code).
void SpritesDrawCountryFlag(const char* code, const _Dimension* rect);
void SpritesDrawUserFlag(const _Dimension* rect);

// ---- Platform icons: one texture of 4 by 4 cells, an icon per platform letter ---------------------------
constexpr const char* PLATFORM_ICONS_FILE = "Data/Common/Platform.png";
char PlatformCreateGraphics();
void PlatformDestroyGraphics();
// Draws the letter's icon in the rectangle with the alpha; an unknown letter is logged ("Unknown
// platform: %c", at most 20 times a run) and draws nothing.
void PlatformDrawIcon(char letter, const _Dimension* rect, float alpha);
// The part of the texture a letter's icon takes (left, top, right, bottom); false for an unknown letter.
bool PlatformGetIconPart(char letter, float part[4]);
// This program's own letter.
char PlatformGetPlatform();
// The letters players may come with ('S' has an icon but is not one of them).
char PlatformIsPlatformValid(char letter, char report);
// Unknown letters reported so far.
int PlatformUnknownLetterReports();
