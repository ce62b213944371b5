// MatchTexts.h - the texts drawn over the 3-D scene during play: the score box in the top-left corner
// (names and points in the players' colours, rendered into a texture when it changes and drawn every
// frame) and the large centred match texts (names and "VS" before a match, the best-of line and games
// score, the game-over, winner and score lines after it). Coordinates are 640 by 480 units.
#pragma once

#include "SceneHost.h"

#include <string>
#include <vector>

// One centred text as TextsDrawCentred draws it.
struct MatchTextLine
{
  std::string text;
  float x, y;           // centre, 640 by 480 units
  float width, height;  // size (the font scale is 0.12 of each)
  int r, g, b;          // 0..255
};

// ---- Score box ----
// Hidden (line count 0) without either text of line 1, keeping the old texts; otherwise one or two
// lines of one or two parts, white. redraw renders the texture.
void TextsSet(SceneHost* host, const char* line1Left, const char* line1Right, const char* line2Left,
              const char* line2Right, char redraw);
void TextsSetNamesAndScores(SceneHost* host, const char* name1, int points1, const char* name2, int points2,
                            char redraw);
// Player 2's name and points over player 1's, in their colours (not in states 4, 5, 6 and 8, nor in
// the Blocks game; the Disks game keeps its own text).
void TextsUpdateScore(SceneHost* host);
void TextsHide();
int TextsLineCount();
const char* TextsGetText(int line, int part);
void TextsGetColour(int line, float rgba[4]);
// The box's layout for the current texts over an interface of the given pixels and scale factors:
// the width factor ((margin + text width + margin) / that width); false when the layout is refused
// ("1 Strings with 2 Parts not supported") or the factor is 0 or less, which hides the box.
bool TextsLayoutBox(SceneHost* host, int screenWidth, int screenHeight, float ratioX, float ratioY, float* widthFactor);
bool TextsSetupTexture(SceneHost* host);
void TextsDestroyTexture();
bool TextsTextureMade();
// The box texture at (10, 10), 200 x factor x width option by 25 x lines x height option.
void TextsDraw(SceneHost* host);
// The same with its top-left corner at x, y of the 640 by 480 space.
void TextsDrawAt(SceneHost* host, float x, float y);
bool TextsGetBoxSize(SceneHost* host, float* width, float* height);
// Where TextsDraw puts the box (640 by 480 units); false when nothing is shown.
bool TextsGetBoxArea(SceneHost* host, _Dimension* area);

// ---- Match texts ----
// The lines of the VS, best-of and winner texts for the match state and a pulse amplitude; empty
// when neither flag is set.
std::vector<MatchTextLine> TextsLayoutMatchTexts(SceneHost* host, float pulse);
// With query: true at once while a text shows. Otherwise advances the pulse, draws and returns false.
bool TextsDrawMatchTexts(SceneHost* host, char query);
// The shadow's colour for a text colour: grey 0.752941 when every channel is below 32, else black.
float TextsShadowGrey(int r, int g, int b);
void TextsDrawCentred(SceneHost* host, float x, float y, float width, float height, const char* text, float shadow,
                      int r, int g, int b);
// The pulse: amplitude and direction after a frame of dt seconds.
void TextsAdvancePulse(float* amplitude, signed char* direction, float dt);
