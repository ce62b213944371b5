// MatchTexts.cpp - the score box and the match texts (see MatchTexts.h).
//
//  1. Score box state
//  2. Box layout and texture
//  3. Match texts
#include "MatchTexts.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngLanguages.h"
#include "EngMath.h"
#include "EngTexture.h"
#include "EngTextureGL.h"
#include "EngWindow.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

// =====================================================================================================
// 1. Score box state
// =====================================================================================================
namespace
{
// The single shared state behind the score box. TextsSet and TextsUpdateScore write its texts and
// colours, Layout measures them, TextsSetupTexture renders them, and TextsDrawAt shows the result.
// A changed text therefore stays off the screen until the texture is rendered again. A lineCount
// of 0 means hidden, whatever the texts still hold.
struct ScoreBox
{
  int lineCount = 0;
  int parts[2] = {1, 1};
  // Indexed by line, then part (0 left, 1 right). Copy relies on the 64 bytes, so the two sizes
  // must change together.
  char texts[2][2][64] = {};
  float colours[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  EngTexture texture;
  // True only after a complete render. TextsGetBoxSize refuses without it, so a half-made texture
  // is never drawn.
  bool textureMade = false;
  // The box's width as a share of the interface's width, kept from the render so that drawing can
  // undo the stretch the texts were rendered with.
  float widthFactor = 1;
};

ScoreBox& Box()
{
  // Built at the first call, so the texture member is not constructed before something uses the
  // box.
  static ScoreBox box;
  return box;
}

// Runs on from one match text to the next, as nothing resets it when a new text appears.
// TextsDrawMatchTexts is the one that advances it.
struct Pulse
{
  float amplitude = 0;
  signed char direction = 1;
};
Pulse g_pulse;

// The target must hold 64 bytes. Null becomes an empty text and a longer one is cut to 63 bytes
// plus the terminator.
void Copy(char* to, const char* from) { snprintf(to, 64, "%s", from ? from : ""); }
}  // namespace

void TextsSet(SceneHost* host, const char* l1Left, const char* l1Right, const char* l2Left, const char* l2Right,
              char redraw)
{
  ScoreBox& b = Box();
  if (!l1Left && !l1Right)
  {
    b.lineCount = 0;
    return;
  }
  // The left text alone decides whether there is a second line: a right text without it is
  // ignored.
  b.lineCount = l2Left ? 2 : 1;
  Copy(b.texts[0][0], l1Left);
  Copy(b.texts[0][1], l1Right);
  b.parts[0] = l1Right ? 2 : 1;
  if (l2Left)
  {
    Copy(b.texts[1][0], l2Left);
    Copy(b.texts[1][1], l2Right);
    b.parts[1] = l2Right ? 2 : 1;
  }
  // Colours go back to white at every call, so a caller that wants player colours must set them
  // afterwards and render after that.
  for (int i = 0; i < b.lineCount; ++i)
    for (int c = 0; c < 4; ++c)
      b.colours[i][c] = 1;
  if (redraw)
    TextsSetupTexture(host);
}

void TextsSetNamesAndScores(SceneHost* host, const char* name1, int points1, const char* name2, int points2,
                            char redraw)
{
  // 16 bytes hold any 32-bit number: at most 11 characters with the sign, plus the terminator.
  char p1[16], p2[16];
  snprintf(p1, sizeof(p1), "%d", points1);
  snprintf(p2, sizeof(p2), "%d", points2);
  TextsSet(host, name1, p1, name2, (name1 && !name2) ? nullptr : p2, redraw);
}

void TextsUpdateScore(SceneHost* host)
{
  MatchContext& match = host->Match();
  const int state = match.gameState;
  // In these states and games the box is left exactly as it was, neither hidden nor rendered
  // again.
  if (state == GAME_STATE_INTRO || state == GAME_STATE_REPLAY || state == GAME_STATE_LAST_SHOT_REPLAY ||
      state == GAME_STATE_BLOCKS || match.gameType == GAME_TYPE_DISKS || match.gameType == GAME_TYPE_BLOCKS)
    return;
  // Redraw is 0 because TextsSet has just made the lines white. The single render comes at the
  // end, once the player colours are in.
  TextsSetNamesAndScores(host, match.info.player2Name, match.vars.points[1], match.info.player1Name,
                         match.vars.points[0], 0);
  ScoreBox& b = Box();
  for (int line = 0; line < 2; ++line)
  {
    int rgb[3];
    host->PlayerColour(line == 0 ? 1 : 0, rgb);
    for (int c = 0; c < 3; ++c)
      b.colours[line][c] = rgb[c] / 255.0f;
    b.colours[line][3] = 1;
  }
  TextsSetupTexture(host);
}

// Texts and texture stay in memory. The line count of 0 is enough to make TextsGetBoxSize refuse
// and so stop the drawing.
void TextsHide() { Box().lineCount = 0; }
int TextsLineCount() { return Box().lineCount; }
const char* TextsGetText(int line, int part) { return Box().texts[line & 1][part & 1]; }
void TextsGetColour(int line, float rgba[4]) { memcpy(rgba, Box().colours[line & 1], sizeof(float) * 4); }

// =====================================================================================================
// 2. Box layout and texture
// =====================================================================================================
namespace
{
// The measurements of one render, handed from Layout to DrawBoxTexts. Baselines are pixels from
// the top; with one line the second baseline stays 0.
struct BoxLayout
{
  float baseline[2];
  float scaleX, scaleY;  // the font's scale in the 640 by 480 space the box's texts are drawn in
  float margin, gap;    // pixels
  float leftWidth;  // the wider left text (unscaled by the factor)
  float widthFactor;
};

// Measures the current texts without changing the box. The result is written only on success, so
// the caller's structure is untouched when the layout is refused.
bool Layout(SceneHost* host, int screenWidth, int screenHeight, float ratioX, float ratioY, BoxLayout* out)
{
  ScoreBox& b = Box();
  EngFont* font = host->MainFont();
  const float H = float(screenHeight);
  BoxLayout l{};
  // The texts are drawn in the 640 by 480 space, which the screen's ratios already stretch to the
  // screen: their scale is the pixel scale (4 and 12 or 22 times the ratios) over those ratios. Scaled by
  // the ratios once more, the box grew with the square of the screen's size (at 1920 by 1080 wider than
  // the screen, its texts squeezed into the texture and blurred).
  if (b.lineCount == 2)
  {
    // At a height of 480 the baselines are 240 - 109.1 = 130.9 and 240 + 88.9 = 328.9.
    l.baseline[0] = H / 2 - (H / 2) / 2.2f;
    l.baseline[1] = H / 2 + (H / 2) / 2.7f;
    l.scaleY = 12;
  }
  else
  {
    l.baseline[0] = H / 2.1f;
    l.scaleY = 22;
  }
  l.scaleX = 4;
  l.margin = 25 * ratioX;
  l.gap = 50 * ratioX;
  // The font measures in the 640 by 480 space; the layout works in pixels.
  auto width = [&](const char* text) {
    // At a ratio of 1 this gives 0.5 * 4 * 8 = 16 pixels for each character.
    if (!font)
      return float(strlen(text)) * 0.5f * l.scaleX * 8 * ratioX;  // no font: an even advance per character
    float sx, sy;
    font->GetScale(&sx, &sy);
    // The font measures at its current scale, so the box's scale is set for the measurement and
    // the former one put back. The font is shared with other drawing.
    font->SetScale(l.scaleX, l.scaleY);
    const float w = font->GetStringWidth(text) * ratioX;
    font->SetScale(sx, sy);
    return w;
  };
  // Each line stands on its baseline: its letters must fit in the space above it (the first line's
  // between the box's top edge and its baseline), so a tall font is made lower rather than cut off.
  if (font && ratioY > 0)
  {
    float sx, sy;
    font->GetScale(&sx, &sy);
    font->SetScale(l.scaleX, l.scaleY);
    const float height = font->GetHeight(1) * ratioY;
    font->SetScale(sx, sy);
    const float room = b.lineCount == 2 ? l.baseline[0] - 0.06f * H : l.baseline[0] - 0.1f * H;
    if (height > room && height > 0)
      l.scaleY *= room / height;
  }
  float w = 0;
  const bool twoParts = b.parts[0] == 2 || (b.lineCount == 2 && b.parts[1] == 2);
  if (b.lineCount == 1 && twoParts)
  {
    DebugError(ENG_FN, "1 Strings with 2 Parts not supported");
    return false;
  }
  // A hidden box, with no lines, ends here too.
  if (b.lineCount != 1 && b.lineCount != 2)
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  // The wider left text sets the column, so the right texts of both lines start at the same x.
  l.leftWidth = width(b.texts[0][0]);
  if (b.lineCount == 2)
    l.leftWidth = std::max(l.leftWidth, width(b.texts[1][0]));
  w = l.leftWidth;
  // A line without a right text adds nothing, as TextsSet stores an empty text for it.
  if (twoParts)
    w += l.gap + std::max(width(b.texts[0][1]), width(b.texts[1][1]));
  // With a ratio of 1 and a width of 640, a left text of 200 and a right one of 40 give 25 + 200 +
  // 50 + 40 + 25 = 340 pixels, a factor of 0.53125.
  l.widthFactor = (l.margin + w + l.margin) / float(screenWidth);
  if (l.widthFactor <= 0)
    return false;
  *out = l;
  return true;
}

// The box's texts in 2-D (inside the frame that renders the texture).
void DrawBoxTexts(SceneHost* host, const BoxLayout& l)
{
  ScoreBox& b = Box();
  EngFont* font = host->MainFont();
  if (!font)
    return;
  // Dividing by the factor stretches the texts so that the box fills the texture's whole width.
  // TextsGetBoxSize multiplies by the same factor, which brings the letters back to their
  // proportions. The scale is left changed; TextsSetupTexture restores it.
  font->SetScale(l.scaleX / l.widthFactor, l.scaleY);
  const float rx = EngScreenRatioX, ry = EngScreenRatioY;
  char prepared = 0;
  EngFontPrepareForDrawingWithOrientationIfNeeded(1, &prepared);
  for (int line = 0; line < b.lineCount; ++line)
    for (int part = 0; part < b.parts[line]; ++part)
    {
      // With the factor 0.53125 and a left column of 200, the right part starts at (25 + 200 + 50)
      // / 0.53125 = 517.6 pixels.
      const float x = (part == 0 ? l.margin : l.margin + l.leftWidth + l.gap) / l.widthFactor;
      const float y = l.baseline[line];
      // Six black copies, each a pixel further right and down, join into a solid shadow. They must
      // come before the coloured text, which would otherwise be covered.
      for (int k = 1; k <= 6; ++k)
      {
        font->SetColour(0, 0, 0, 1);
        // Positions are in pixels up to here; dividing by the ratios gives the 640 by 480 units
        // the font draws in.
        font->DrawString((x + k) / rx, (y + k + 1) / ry, 0, 2, b.texts[line][part], 0);
      }
      font->SetColour(b.colours[line][0], b.colours[line][1], b.colours[line][2], b.colours[line][3]);
      font->DrawString(x / rx, y / ry, 0, 2, b.texts[line][part], 0);
    }
  if (prepared)
    EngFontRestoreAfterDrawing();
}
}  // namespace

// Only measures: a refusal here leaves the box showing, whereas in TextsSetupTexture it hides it.
// The factor's pointer may be null.
bool TextsLayoutBox(SceneHost* host, int screenWidth, int screenHeight, float ratioX, float ratioY, float* widthFactor)
{
  BoxLayout l;
  if (!Layout(host, screenWidth, screenHeight, ratioX, ratioY, &l))
    return false;
  if (widthFactor)
    *widthFactor = l.widthFactor;
  return true;
}

bool TextsSetupTexture(SceneHost* host)
{
  EngDevice* device = EngDeviceGetCurrent();
  if (!device)
    return false;
  ScoreBox& b = Box();
  // The old picture goes first, so every failure below leaves no texture rather than one with
  // outdated texts.
  TextsDestroyTexture();
  if (b.lineCount == 0)
    return false;
  BoxLayout l;
  // Laid out over the interface's rectangle, not the window: at 16:9 the window's width would make the
  // box's texts a third wider than the texture holds.
  if (!Layout(host, EngMathRoundFloatToInt(640 * EngScreenRatioX), EngMathRoundFloatToInt(480 * EngScreenRatioY),
              EngScreenRatioX, EngScreenRatioY, &l))
  {
    // Texts that cannot be laid out hide the box until TextsSet gives it new ones.
    b.lineCount = 0;
    return false;
  }
  b.widthFactor = l.widthFactor;
  if (!b.texture.LoadFromFileRenderTarget_GL("Data/Main/3250.dat") || !b.texture.GetBackEnd())
  {
    DebugErrorCode(ENG_FN, DNEX);
    TextsDestroyTexture();
    return false;
  }
  EngTextureGL* target = b.texture.GetBackEnd();
  EngFont* font = host->MainFont();
  // DrawBoxTexts changes the scale of the shared font, so it is kept here and put back on success
  // and failure alike.
  float sx = 1, sy = 1;
  if (font)
    font->GetScale(&sx, &sy);
  // The frame begins first: beginning it binds the screen's target.
  const bool begun = device->BeginRenderingIfNotStarted();
  bool ok = target->SetRenderTargetToTexture();
  if (ok)
  {
    device->SetClearColour(0, 0, 0);
    device->ClearTarget();
    device->PrepareFor2D(true);
    DrawBoxTexts(host, l);
    device->RestoreAfter2D();
    // Failing to return to the screen's target counts as a failed render, and the texture is
    // dropped below.
    ok = target->RestoreDefaultRenderTarget();
  }
  // Ends the frame only if this call began it; a frame the caller had already started must stay
  // open.
  if (begun)
    device->EndRendering();
  if (font)
    font->SetScale(sx, sy);
  if (!ok)
  {
    TextsDestroyTexture();
    return false;
  }
  b.textureMade = true;
  return true;
}

void TextsDestroyTexture()
{
  // Also runs before the first texture exists, since TextsSetupTexture starts with it.
  Box().texture.Destroy();
  Box().textureMade = false;
}

bool TextsTextureMade() { return Box().textureMade; }

bool TextsGetBoxSize(SceneHost* host, float* width, float* height)
{
  ScoreBox& b = Box();
  // Both checks are needed: TextsHide leaves the texture made, and TextsSet can give lines without
  // rendering them. With the factor 0.53125, two lines and both options at 1, the box is 106.25 by
  // 50 units.
  if (b.lineCount == 0 || !b.textureMade)
    return false;
  *width = 200 * b.widthFactor * host->ScoreBoxWidthOption();
  *height = 25 * float(b.lineCount) * host->ScoreBoxHeightOption();
  return true;
}

namespace
{
constexpr float BOX_X = 10.0f, BOX_Y = 10.0f;  // the box's top-left corner in the match
}

bool TextsGetBoxArea(SceneHost* host, _Dimension* area)
{
  float w, h;
  if (!TextsGetBoxSize(host, &w, &h))
    return false;
  *area = {BOX_X, BOX_Y, w, h};
  return true;
}

void TextsDraw(SceneHost* host) { TextsDrawAt(host, BOX_X, BOX_Y); }

void TextsDrawAt(SceneHost* host, float x, float y)
{
  float w, h;
  if (!TextsGetBoxSize(host, &w, &h))
    return;
  EngDevice* device = EngDeviceGetCurrent();
  if (device)
    device->EnableBlendingType(0);
  // Placed anew at each draw, so a change of the size options shows at once without another
  // render.
  Box().texture.PositionRatioed(x, y, w, h);
  Box().texture.Draw();
  if (device)
    device->DisableBlending();
}

// =====================================================================================================
// 3. Match texts
// =====================================================================================================
float TextsShadowGrey(int r, int g, int b) { return (r < 32 && g < 32 && b < 32) ? 0.752941f : 0.0f; }

// Swings between 0 and 2 at 3 units a second, about 1.3 seconds there and back. The direction
// turns only after a limit is passed, so a long frame overshoots: from 0, a dt of 2 gives 6, which
// the clamp holds at 4.
void TextsAdvancePulse(float* amplitude, signed char* direction, float dt)
{
  if (*direction > 0)
  {
    *amplitude += 3 * dt;
    if (*amplitude >= 2)
      *direction = -1;
  }
  else
  {
    *amplitude -= 3 * dt;
    if (*amplitude <= 0)
      *direction = 1;
  }
  *amplitude = std::clamp(*amplitude, -1.0f, 4.0f);
}

std::vector<MatchTextLine> TextsLayoutMatchTexts(SceneHost* host, float pulse)
{
  std::vector<MatchTextLine> out;
  MatchContext& match = host->Match();
  const MatchInfo& info = match.info;
  // When both are set the VS texts win, as that branch returns before the winner's.
  const bool vs = info.showVsCounter > 0, winner = info.showWinnerCountdown > 0;
  if (!vs && !winner)
    return out;
  int c1[3], c2[3];
  host->PlayerColour(0, c1);
  host->PlayerColour(1, c2);
  const int mix[3] = {(c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2, (c1[2] + c2[2]) / 2};
  const std::string name1 = info.player1Name, name2 = info.player2Name;
  auto line = [&](std::string text, float x, float y, float w, float h, const int* c) {
    out.push_back({std::move(text), x, y, w, h, c[0], c[1], c[2]});
  };
  // The array lives until the end of the statement that calls it, long enough for line to copy the
  // three numbers. Its data pointer must not be kept in a variable.
  auto rgb = [](int r, int g, int b) { return std::array<int, 3>{r, g, b}; };
  const char* vsText = EngLanguagesGetString("VS");
  char buffer[256];
  if (vs)
  {
    const int length = std::max(0, match.vars.matchLength);
    // Lengths 0 and 1 are a single game, without the best-of line and the games score. From length
    // 2 on, at least two wins are needed.
    if (length / 2 + 1 < 2)
    {
      // The longer name sets the width for both: names of 5 and 7 letters give 637 / 11 * 0.6 =
      // 34.7. The added 4 also keeps the divisor above zero when both names are empty.
      const float s = 637.0f / float(std::max(name1.size(), name2.size()) + 4) * 3.0f / 5.0f;
      line(name2, 320, 120, s - pulse, 47.7f - pulse, c2);
      line(vsText, 320, 240, 0.5f * s, 23.85f, mix);
      line(name1, 320, 360, s - pulse, 47.7f - pulse, c1);
    }
    else
    {
      // Both names and the VS text share one row here, so their lengths add up: 5, 2 and 7 letters
      // give 637 / 21 = 30.3.
      const float s = 637.0f / float(name1.size() + strlen(vsText) + name2.size() + 7);
      snprintf(buffer, sizeof(buffer), "%s %d %s", EngLanguagesGetString("BEST_OF_N_GAMES_PART_1"), length,
               EngLanguagesGetString("BEST_OF_N_GAMES_PART_2"));
      line(buffer, 320, 120, 0.8f * s, 38.16f, rgb(200, 200, 230).data());
      snprintf(buffer, sizeof(buffer), "%d  -  %d", match.vars.games[0], match.vars.games[1]);
      line(buffer, 320, 240, 0.7f * s, 33.39f, rgb(64, 194, 90).data());
      line(name1, 160, 360, s - pulse, 47.7f - pulse, c1);
      line(vsText, 320, 360, 0.5f * s, 23.85f, mix);
      line(name2, 480, 360, s - pulse, 47.7f - pulse, c2);
    }
    return out;
  }
  // Any value other than 1 counts as player 1.
  const int w = info.winner == 1 ? 1 : 0;
  const std::string& wName = w ? name2 : name1;
  const char* wins = EngLanguagesGetString("WINS");
  // Counting at least 9 letters stops a short name from growing too large: the width is at most
  // 637 / 13 * 0.6 = 29.4.
  const float s = 637.0f / float(std::max<size_t>(wName.size() + strlen(wins), 9) + 4) * 3.0f / 5.0f;
  const char* gameOver = EngLanguagesGetString("Common_GameOver");
  if (match.gameType == GAME_TYPE_DISKS)
  {
    // In this game a winner of 0 means the game was completed; other values give the game-over
    // text and the score.
    if (info.winner != 0)
    {
      line(gameOver, 320, 160, 0.7f * s, 33.39f, rgb(192, 32, 0).data());
      snprintf(buffer, sizeof(buffer), "%s: %d", EngLanguagesGetString("SCORE"), host->DisksScore());
      line(buffer, 320, 320, 0.7f * s, 33.39f, rgb(64, 192, 64).data());
    }
    else
      line(EngLanguagesGetString("Common_GameCompleted"), 320, 240, 0.8f * s, 38.16f, rgb(192, 182, 64).data());
  }
  else if (host->BlocksSetUp())
  {
    line(gameOver, 320, 160, 0.7f * s, 33.39f, rgb(192, 32, 0).data());
    snprintf(buffer, sizeof(buffer), "%s: %ld", EngLanguagesGetString("SCORE"), host->BlocksScore());
    line(buffer, 320, 320, 0.7f * s, 33.39f, rgb(64, 192, 64).data());
  }
  else
  {
    // The won sequence shows it over a close view of a bat, often a dark red rubber, on which dark red
    // letters (192, 32, 0) could not be read: a bright red stands out from it four times over.
    line(gameOver, 320, 120, 0.6f * s, 28.62f, rgb(255, 88, 56).data());
    snprintf(buffer, sizeof(buffer), "%s %s", wName.c_str(), wins);
    line(buffer, 320, 240, s - pulse, 47.7f - pulse, w ? c2 : c1);
    // The winner's points come first, whichever player won.
    snprintf(buffer, sizeof(buffer), "%d - %d", match.vars.points[w], match.vars.points[1 - w]);
    line(buffer, 320, 360, 0.4f * s, 19.08f, rgb(56, 188, 88).data());
  }
  return out;
}

void TextsDrawCentred(SceneHost* host, float x, float y, float width, float height, const char* text, float shadow,
                      int r, int g, int b)
{
  EngFont* font = host->MainFont();
  if (!font || !text)
    return;
  // The scale stays changed on return, so the caller has to save and restore it, as
  // TextsDrawMatchTexts does around its whole list.
  font->SetScale(width * 0.12f, height * 0.12f);
  char prepared = 0;
  EngFontPrepareForDrawingWithOrientationIfNeeded(1, &prepared);
  const float grey = TextsShadowGrey(r, g, b);
  font->SetColour(grey, grey, grey, 1);
  // The shadow lies half the given distance right and down: 3 gives 1.5 units. It is drawn first
  // so that the text covers it.
  font->DrawString(x + shadow / 2, y + shadow / 2, 1, 1, text, 0);
  font->SetColour(r / 255.0f, g / 255.0f, b / 255.0f, 1);
  font->DrawString(x, y, 1, 1, text, 0);
  if (prepared)
    EngFontRestoreAfterDrawing();
}

bool TextsDrawMatchTexts(SceneHost* host, char query)
{
  const MatchInfo& info = host->Match().info;
  if (info.showVsCounter <= 0 && info.showWinnerCountdown <= 0)
    return false;
  // A query leaves before the pulse moves, so asking several times in a frame does not speed it
  // up.
  if (query)
    return true;
  TextsAdvancePulse(&g_pulse.amplitude, &g_pulse.direction, host->FrameTime());
  EngFont* font = host->MainFont();
  float sx = 1, sy = 1;
  if (font)
    font->GetScale(&sx, &sy);
  for (const MatchTextLine& l : TextsLayoutMatchTexts(host, g_pulse.amplitude))
    TextsDrawCentred(host, l.x, l.y, l.width, l.height, l.text.c_str(), 3, l.r, l.g, l.b);
  if (font)
    font->SetScale(sx, sy);
  return false;
}
