// MWinTextures.h - the interface texture store: every picture the toolkit draws for windows and buttons.
//
// Up to 64 named textures (image files) and up to 256 named texture buttons. A texture button names, for
// each of the four _MWinTextureState states, a texture and a source rectangle in it (fractions 0..1),
// an optional colour multiplier, and a draw style: stretched, or a box with fixed borders (three parts
// in one direction, nine in both). 35 texture buttons can be registered as the standard ones 0..34
// ("StdWinBack" .. "StdOutline"), through which widgets draw their default looks. The store holds no
// picture itself: the game's skin registers everything at start-up. One store, owned by the MWin.
//
// A texture button's slot is never reused: removing a standard texture button only blanks its id.
// Every failure is logged under the operation's name and answered with false, -1 or null.
#pragma once

#include "MWinTypes.h"

#include <array>
#include <memory>

class EngTexture;

constexpr int MWIN_MAX_TEXTURES = 64;
constexpr int MWIN_MAX_TEXTURE_BUTTONS = 256;
constexpr int MWIN_NUM_STD_TEXBUTS = 35;

// Standard texture-button numbers.
enum _MWinStdTexBut
{
  MWIN_STD_TEX_WIN_BACK = 0,
  MWIN_STD_TEX_WIN_TITLE = 1,
  MWIN_STD_TEX_BUTTON_HIDE = 2,
  MWIN_STD_TEX_BUTTON_BACK = 3,
  MWIN_STD_TEX_BUTTON_BACK2 = 4,
  MWIN_STD_TEX_LEFT_ARROW = 5,
  MWIN_STD_TEX_RIGHT_ARROW = 6,
  MWIN_STD_TEX_UP_ARROW = 7,
  MWIN_STD_TEX_DOWN_ARROW = 8,
  MWIN_STD_TEX_SCROLL_BUTTON = 9,
  MWIN_STD_TEX_SCROLL_BACK = 10,
  MWIN_STD_TEX_VSCROLL_BUTTON = 11,
  MWIN_STD_TEX_VSCROLL_BACK = 12,
  MWIN_STD_TEX_LIST_OPEN_MAIN = 13,
  MWIN_STD_TEX_LIST_OPEN_TOP = 14,
  MWIN_STD_TEX_LIST_OPEN_BOT = 15,
  MWIN_STD_TEX_LIST_OPEN_SEL = 16,
  MWIN_STD_TEX_CHECK_BUTTON = 17,
  MWIN_STD_TEX_UNCHECK_BUTTON = 18,
  MWIN_STD_TEX_TABPANEL_HEADING = 19,
  MWIN_STD_TEX_TABPANEL_VERT_DIV = 20,
  MWIN_STD_TEX_TABPANEL_ROW_BACK1 = 21,
  MWIN_STD_TEX_TABPANEL_ROW_BACK2 = 22,
  MWIN_STD_TEX_TABPANEL_ROW_SEL = 23,
  MWIN_STD_TEX_TABPANEL_ROW_EMPTY = 24,
  MWIN_STD_TEX_BACK_HEADING = 25,
  MWIN_STD_TEX_BACK_MAIN = 26,
  MWIN_STD_TEX_PUSH_BUTTON = 27,
  MWIN_STD_TEX_TEXT_EDIT = 28,
  MWIN_STD_TEX_CHOICE = 29,
  MWIN_STD_TEX_PANEL = 30,
  MWIN_STD_TEX_BLACK = 31,
  MWIN_STD_TEX_WHITE = 32,
  MWIN_STD_TEX_PROGRESS = 33,
  MWIN_STD_TEX_OUTLINE = 34,
};

// One state of a texture button.
struct _MWinTextureButtonState
{
  int texture;                       // index in the store; -1: state not set (drawn as state 0)
  float left, top, right, bottom;    // source rectangle, fractions of the texture's size
  char hasColour;
  _ColourRGBA colour;                // multiplier when hasColour
};

struct _MWinTextureButton
{
  char id[MWIN_ID_SIZE];             // empty: removed (no look-up finds it)
  _MWinTextureButtonState states[MWIN_NUM_TEXTURE_STATES];
  int horzMode, vertMode;            // 2 or more: split into border, middle, border
  float horzBorderFraction, vertBorderFraction;  // share of the source each border takes
  float borderWidth, borderHeight;   // drawn size of the borders, 640 by 480 units
  float extraWidth, extraTop, extraBottom;  // the drawn area grows by these
};

class MWinTextures
{
public:
  // A null MWin is fatal ("Internal Error (MWinTextures)").
  explicit MWinTextures(MWin* mwin);
  // Loaded textures are logged ("Textures still loaded") and released.
  ~MWinTextures();
  MWinTextures(const MWinTextures&) = delete;
  MWinTextures& operator=(const MWinTextures&) = delete;

  // ---- Registration -------------------------------------------------------------------------------
  // A texture from an image file (which must exist now); the two options go unchanged to the loader
  // (keep alpha, alpha rule). An id already used is accepted as a further texture.
  char AddTexture(const char* id, const char* file, char option1, char option2);
  // A texture button with, per state in state order, a texture id (empty: state not set) and its source
  // rectangle; the default draw style (stretched, borders 16 by 16). Null on failure.
  _MWinTextureButton* AddTextureButton(const char* id, const char* tex0, float l0, float t0, float r0, float b0,
                                       const char* tex1, float l1, float t1, float r1, float b1, const char* tex2,
                                       float l2, float t2, float r2, float b2, const char* tex3, float l3, float t3,
                                       float r3, float b3);
  // AddTextureButton, then SetStandardTextureToTexBut(number, id).
  char AddStandardTextureButton(int number, const char* id, const char* tex0, float l0, float t0, float r0,
                                float b0, const char* tex1, float l1, float t1, float r1, float b1, const char* tex2,
                                float l2, float t2, float r2, float b2, const char* tex3, float l3, float t3, float r3,
                                float b3);
  // The state is first marked not set; then the texture's index and rectangle are stored. A state
  // outside 0..3 is refused (BAPA).
  char SetTextureButtonState(_MWinTextureButton* button, int state, const char* textureId, float left, float top,
                             float right, float bottom);
  char SetTexButDrawStyle(const char* id, int horzMode, float horzBorderFraction, float borderWidth, int vertMode,
                          float vertBorderFraction, float borderHeight);
  char SetTexButDrawExtra(const char* id, float extraWidth, float extraTop, float extraBottom);
  // Each non-null output receives its value; false (outputs 0) for an index outside the used slots.
  char GetTexButDrawExtra(int index, float* extraWidth, float* extraTop, float* extraBottom) const;
  // A colour with alpha above 0 is stored; null or alpha 0 or less clears the state's multiplier.
  char SetTextureButtonStateColourMultiplier(const char* id, int state, const _ColourRGBA* colour);
  char SetTexButStateColour(const char* id, int state, float red, float green, float blue, float alpha);
  char SetStandardTexButStateColour(int number, int state, float red, float green, float blue, float alpha);
  // Standard slot number takes the button with the id (an empty id clears the slot).
  char SetStandardTextureToTexBut(int number, const char* id);
  // Blanks the slot's button id and clears the slot; false when the slot was empty.
  char RemoveStandardTextureButton(int number);

  // ---- Look-up ------------------------------------------------------------------------------------
  // Standard slot -> texture-button index (-1 empty; "Invalid standard texbut num: %d" outside 0..34).
  int GetStandardTexButNum(int number) const;
  const char* GetStandardTexButID(int number) const;
  // First slot with the id, -1 when none.
  int GetTexButNum(const char* id) const;
  int GetTexButNumFromID(const char* id) const { return GetTexButNum(id); }
  const _MWinTextureButton* GetTexBut(int index) const;
  int GetNumTextures() const { return numTextures; }
  int GetNumTexButSlots() const { return numTexButs; }
  // The loaded texture (null before CreateTextures or when its load failed).
  EngTexture* GetTexture(int index) const;

  // ---- Graphics -----------------------------------------------------------------------------------
  // Loads every texture (".dat" files are read as TGA); a failed one leaves the others usable. True
  // only when all loaded.
  char CreateTextures();
  char DestroyTextures();
  bool AreTexturesLoaded() const { return loaded != 0; }

  // ---- Drawing (in the interface's drawing state) ---------------------------------------------------
  // The state's picture over the area: stretched or as a three- or nine-part box; an unset state falls
  // back to state 0. Tinted by the state's multiplier and the colour (their product when both exist).
  char DrawTexBut(int index, int state, float x, float y, float w, float h, const _ColourRGBA* colour);
  char DrawTexButArea(int index, int state, const _Dimension* area, const _ColourRGBA* colour);
  char DrawTexButAreaOffset(int index, int state, const _Dimension* area, const _Vector2d* offset,
                            const _ColourRGBA* colour);
  // A part of the state's source rectangle (fractions) stretched over the area, no borders or extras.
  char DrawTexButPart(int index, int state, float x, float y, float w, float h, float left, float top, float right,
                      float bottom, const _ColourRGBA* colour);

  // The colour chooser's three gradient pictures (made and filled by the colour chooser).
  EngTexture* GetColourTexture(int n) const;

private:
  struct Texture
  {
    char id[MWIN_ID_SIZE];
    char file[256];
    char option1, option2;
    std::unique_ptr<EngTexture> texture;
  };

  _MWinTextureButton* FindTexBut(const char* id);
  int FindTexture(const char* id) const;
  // The state record drawing uses (unset -> 0) and its loaded texture; false when nothing can be drawn.
  bool PrepareDraw(int index, int state, const _MWinTextureButtonState** record, EngTexture** texture);
  void DrawPiece(int index, int state, int textureIndex, EngTexture* texture, float x, float y, float w, float h,
                 float u0, float v0, float u1, float v1, const _ColourRGBA& colour);

  MWin* mwin;
  char loaded = 0;
  std::array<Texture, MWIN_MAX_TEXTURES> textures;
  std::array<_MWinTextureButton, MWIN_MAX_TEXTURE_BUTTONS> texButs;
  std::array<int, MWIN_NUM_STD_TEXBUTS> standard;
  int numTextures = 0, numTexButs = 0;
  std::unique_ptr<EngTexture> colourTextures[3];
};
