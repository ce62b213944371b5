// Sprites.cpp - the sprites over the scene, button flags and the platform icons (see Sprites.h).
//
// Index
//   1. Tables: flags by number, persons' flags, platform icons
//   2. Sprites
//   3. Flags in buttons
//   4. Platform icons
#include "Sprites.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngWindow.h"
#include "MatchContext.h"
#include "MWinButton.h"

#include <cstring>

// ================================================================================================
// 1. Tables
// ================================================================================================
namespace
{
// A flag number is the position in this list, so kPersonFlags and the button values from 200 up
// depend on its order. Person 2, for example, has flag 6, which is "FR".
const char* const kFlagCountries[SPRITES_NUM_FLAGS] = {
  "AU", "BR", "CM", "CN", "HR", "UK", "FR", "IE", "SE", "JP", "TW", "CO", "SA", "BY", "US",
  "AR", "AT", "BE", "CZ", "DK", "DE", "HU", "IT", "MX", "RO", "RU", "SG", "KR", "ES",
};

// The computer persons 2..32 by their flag number.
const int kPersonFlags[] = {
  /* 2 */ 6,  /* 3 */ 14, /* 4 */ 11, /* 5 */ 2,  /* 6 */ 5,  /* 7 */ 0,  /* 8 */ 12, /* 9 */ 13, /* 10 */ 7,
  /* 11 */ 8, /* 12 */ 1, /* 13 */ 4, /* 14 */ 9, /* 15 */ 10, /* 16 */ 3, /* 17 */ 25, /* 18 */ 19, /* 19 */ 22,
  /* 20 */ 17, /* 21 */ 16, /* 22 */ 15, /* 23 */ 28, /* 24 */ 14, /* 25 */ 21, /* 26 */ 23, /* 27 */ 20,
  /* 28 */ 18, /* 29 */ 24, /* 30 */ 26, /* 31 */ 3, /* 32 */ 27,
};
// Subtracted from a person's number to index kPersonFlags, which therefore covers persons 2 to 32
// without gaps.
constexpr int kFirstPerson = 2;

struct PlatformIcon
{
  char letter;
  // Edges as fractions of the whole texture. The second column spans 0.25 to 0.50, so with the
  // 0.01 inset it reads 0.26 to 0.49.
  float left, top, right, bottom;
};
// Each icon fills its cell of the 4 by 4 grid less a small inset.
const PlatformIcon kPlatformIcons[] = {
  {'M', 0.01f, 0.01f, 0.24f, 0.24f}, {'m', 0.01f, 0.01f, 0.24f, 0.24f}, {'W', 0.26f, 0.01f, 0.49f, 0.24f},
  {'I', 0.51f, 0.01f, 0.74f, 0.24f}, {'P', 0.76f, 0.01f, 0.99f, 0.24f}, {'A', 0.01f, 0.26f, 0.24f, 0.49f},
  {'L', 0.26f, 0.26f, 0.49f, 0.49f}, {'R', 0.51f, 0.26f, 0.74f, 0.49f}, {'S', 0.76f, 0.26f, 0.99f, 0.49f},
  {'F', 0.01f, 0.51f, 0.24f, 0.74f}, {'r', 0.26f, 0.51f, 0.49f, 0.74f}, {'B', 0.51f, 0.51f, 0.74f, 0.74f},
  {'b', 0.76f, 0.51f, 0.99f, 0.74f},
};
const char kValidPlatforms[] = "ABFILMPRWbmr";
// An icon may be drawn every frame, so PlatformDrawIcon stops logging unknown letters after this
// many.
constexpr int kMaxUnknownReports = 20;

// Both callbacks may be null, so each use tests them first; without flagPart no flag is drawn or
// put in a button.
SpritesCountryLink g_country = {nullptr, nullptr};

// The device the game draws with (none before it exists).
EngDevice* Device() { return EngDeviceGetCurrent(); }
}  // namespace

// The struct is copied, so the caller's link need not outlive the call. Null clears both
// callbacks.
void SpritesSetCountryLink(const SpritesCountryLink* link) { g_country = link ? *link : SpritesCountryLink{}; }

int SpritesGetFlagNumForPerson(int person)
{
  const int i = person - kFirstPerson;
  if (i < 0 || i >= int(std::size(kPersonFlags)))
  {
    DebugError(ENG_FN, "Unrecognised num: <%d>", person);
    return -1;
  }
  return kPersonFlags[i];
}

const char* SpritesGetFlagCountryCode(int flag) { return flag >= 0 && flag < SPRITES_NUM_FLAGS ? kFlagCountries[flag] : "?"; }

// ================================================================================================
// 2. Sprites
// ================================================================================================
Sprites::Sprites(const MatchContext* match_) : match(match_) {}

Sprites::~Sprites() { Destroy(); }

// A picture that fails to load is logged and turns the result to 0, but the other is still tried,
// and Render skips whichever was not created.
char Sprites::Init()
{
  // -1 means no flag chosen yet; AttachToButton then leaves the button as it is.
  flags[0] = flags[1] = -1;
  char ok = 1;
  replayAt = {5.0f, 5.0f, 50.0f, 32.0f};
  if (replay.LoadFromFile(SPRITES_REPLAY_FILE, 1, 2, 0))
    replay.PositionRatioed(replayAt.x, replayAt.y, replayAt.width, replayAt.height);
  else
  {
    DebugError(ENG_FN, "Could not load replay bitmap");
    ok = 0;
  }
  if (fade.LoadFromFile(SPRITES_FADE_FILE, 1, 2, 0))
    fade.PositionRatioed(0.0f, 0.0f, 320.0f, 240.0f);
  else
  {
    DebugError(ENG_FN, "Could not load fade bitmap");
    ok = 0;
  }
  return ok;
}

void Sprites::Destroy()
{
  replay.Destroy();
  fade.Destroy();
  fourth.Destroy();
  for (EngTexture& t : spriteTextures)
    t.Destroy();
  extra.Destroy();
  flags[0] = flags[1] = -1;
}

// Draws the fade first and the replay label after it, so the label lies on top. The two are
// independent: the fade needs only fadeOn, the label one of the replay states.
void Sprites::Render(const _Dimension* scoreBox)
{
  EngDevice* device = Device();
  if (!device)
    return;
  if (fadeOn && fade.IsCreated())
  {
    device->PrepareFor2DIfNotPrepared(true);
    device->EnableBlendingType(2);
    // One quarter-screen picture, four times.
    static const float corners[4][2] = {{0, 0}, {320, 0}, {0, 240}, {320, 240}};
    for (const auto& at : corners)
    {
      fade.PositionRatioed(at[0], at[1], 320.0f, 240.0f);
      fade.Draw();
    }
    device->DisableBlending();
  }
  // Without a match the state counts as 0, which must differ from both replay states because match
  // is dereferenced below.
  const int state = match ? match->gameState : 0;
  if (state != GAME_STATE_REPLAY && state != GAME_STATE_LAST_SHOT_REPLAY)
    return;
  // The counter falls once per call, and only during replays. At a tickRate of 60 each phase lasts
  // 20 calls; phase 0 hides the label and phases 1 and 2 show it, so it is off for 20 calls and on
  // for 40.
  if (--blinkCounter < 1)
  {
    blinkCounter = int(match->tickRate / 3);
    blinkPhase = (blinkPhase + 1) % 3;
  }
  if (blinkPhase != 0 && replay.IsCreated())
  {
    // With a score box the label sits 5 units to its right at the same top: a box at x 10 and 60
    // wide puts it at x 75. Otherwise it takes the place set in Init.
    const _Dimension at =
      scoreBox ? _Dimension{scoreBox->x + scoreBox->width + 5.0f, scoreBox->y, replayAt.width, replayAt.height} : replayAt;
    replay.PositionRatioed(at.x, at.y, at.width, at.height);
    device->PrepareFor2DIfNotPrepared(true);
    device->EnableBlendingType(5);
    replay.Draw();
    // The next frame's scene is drawn solid: no blending is left on behind the label.
    device->DisableBlending();
  }
}

// Stores the flag that AttachToButton later shows for value 0 or 1. An unknown person is logged
// and gets flag 0, not the -1 that SpritesGetFlagNumForPerson returns.
void Sprites::SetFlag(int index, int person)
{
  if (index != 0 && index != 1)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  const int i = person - kFirstPerson;
  if (i < 0 || i >= int(std::size(kPersonFlags)))
  {
    DebugError(ENG_FN, "Unrecognised pnum: <%d>", person);
    flags[index] = 0;
    return;
  }
  flags[index] = kPersonFlags[i];
}

// The value selects the picture by range: 0 and 1 are the flags from SetFlag, 100 to 104 the
// object's own textures, 200 to 228 a flag number plus 200 (205 is flag 5, "UK"), and -1 removes
// the picture. Other values are logged and change nothing.
void Sprites::AttachToButton(MWinButton* button, int value)
{
  if (!button)
  {
    DebugError(ENG_FN, "No button");
    return;
  }
  if (value == 0 || value == 1)
  {
    if (flags[value] >= 0)
      SpritesPutFlagInButton(button, flags[value]);
  }
  else if (value >= 100 && value <= 103)
    button->SetCustomTexture(-1, &spriteTextures[value - 100], 0, 0, 0, 1, 1, 1, 1, 1, 1);
  else if (value == 104)
    button->SetCustomTexture(-1, &extra, 0, 0, 0, 1, 1, 1, 1, 1, 1);
  else if (value >= 200 && value <= 228)
    SpritesPutFlagInButton(button, value - 200);
  else if (value == -1)
    button->ClearTexBut();
  else
    DebugError(ENG_FN, "Invalid sprite data %d", value);
}

// ================================================================================================
// 3. Flags in buttons
// ================================================================================================
void SpritesPutCountryFlagInButton(MWinButton* button, const char* code)
{
  if (!button || !code || !code[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  EngTexture* texture = nullptr;
  float part[4];
  // The callback supplies both the texture and the flag's rectangle in it. When it finds no flag,
  // the button keeps its present look.
  if (g_country.flagPart && g_country.flagPart(code, &texture, part))
    button->SetCustomTexture(-1, texture, 0, part[0], part[1], part[2], part[3], 1, 1, 1, 1);
}

void SpritesPutFlagInButton(MWinButton* button, int n)
{
  if (n < 0 || n >= SPRITES_NUM_FLAGS)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  SpritesPutCountryFlagInButton(button, kFlagCountries[n]);
}

// With no callback the code is null, which SpritesPutCountryFlagInButton logs as a bad argument.
void SpritesPutUserFlagInButton(MWinButton* button)
{
  const char* code = g_country.firstPlayerCountry ? g_country.firstPlayerCountry() : nullptr;
  SpritesPutCountryFlagInButton(button, code);
}

namespace
{
void DrawCountryFlag(const char* code, const _Dimension* rect)
{
  EngTexture* texture = nullptr;
  float part[4];
  // The order matters: flagPart must run before texture is tested, since it fills it in. Unlike
  // the button functions, a missing rectangle, code or flag is passed over without logging.
  if (!rect || !code || !code[0] || !g_country.flagPart || !g_country.flagPart(code, &texture, part) || !texture)
    return;
  texture->PositionRatioed(rect);
  texture->DrawPart(part[0], part[1], part[2], part[3]);
}
}  // namespace

void SpritesDrawFlag(int flag, const _Dimension* rect)
{
  if (flag >= 0 && flag < SPRITES_NUM_FLAGS)
    DrawCountryFlag(kFlagCountries[flag], rect);
}

void SpritesDrawCountryFlag(const char* code, const _Dimension* rect) { DrawCountryFlag(code, rect); }

void SpritesDrawUserFlag(const _Dimension* rect)
{
  DrawCountryFlag(g_country.firstPlayerCountry ? g_country.firstPlayerCountry() : nullptr, rect);
}

// ================================================================================================
// 4. Platform icons
// ================================================================================================
namespace
{
// Being local to the function, the texture is constructed on first use rather than during static
// initialisation.
EngTexture& PlatformTexture()
{
  static EngTexture texture("Platform");
  return texture;
}
int g_unknownReports = 0;
}  // namespace

// Repeated calls are harmless: once the texture exists, it is kept and 1 is returned.
char PlatformCreateGraphics()
{
  if (PlatformTexture().IsCreated())
    return 1;
  if (!PlatformTexture().LoadFromFile(PLATFORM_ICONS_FILE, 1, 2, 0))
  {
    DebugError(ENG_FN, "Could not create texture");
    return 0;
  }
  return 1;
}

void PlatformDestroyGraphics()
{
  if (PlatformTexture().IsCreated())
    PlatformTexture().Destroy();
}

// Letters are case sensitive, and part is left untouched when the letter has no icon. 'R' gives
// 0.51, 0.26, 0.74, 0.49: third column, second row.
bool PlatformGetIconPart(char letter, float part[4])
{
  for (const PlatformIcon& icon : kPlatformIcons)
    if (icon.letter == letter)
    {
      part[0] = icon.left;
      part[1] = icon.top;
      part[2] = icon.right;
      part[3] = icon.bottom;
      return true;
    }
  return false;
}

void PlatformDrawIcon(char letter, const _Dimension* rect, float alpha)
{
  EngTexture& texture = PlatformTexture();
  if (!texture.IsCreated() || !rect)
    return;
  texture.PositionRatioed(rect);
  float part[4];
  if (!PlatformGetIconPart(letter, part))
  {
    if (g_unknownReports < kMaxUnknownReports)
    {
      ++g_unknownReports;
      DebugError(ENG_FN, "Unknown platform: %c", letter);
    }
    return;
  }
  texture.DrawPartWithColour(part[0], part[1], part[2], part[3], 1, 1, 1, alpha);
  // All icons share this texture, so after a faded draw its colour is put back to opaque white.
  if (alpha != 1)
    texture.SetColour(1, 1, 1, 1);
}

char PlatformGetPlatform() { return 'W'; }

char PlatformIsPlatformValid(char letter, char report)
{
  // strchr also matches the terminating zero, so without the first test a zero letter would pass
  // as valid.
  if (letter && strchr(kValidPlatforms, letter))
    return 1;
  // Printed as a number so that an unprintable letter can still be identified in the log.
  if (report)
    DebugError(ENG_FN, "Invalid platform '%d'.", int(letter));
  return 0;
}

// Stops rising at kMaxUnknownReports, so it counts logged reports, not failed draws.
int PlatformUnknownLetterReports() { return g_unknownReports; }
