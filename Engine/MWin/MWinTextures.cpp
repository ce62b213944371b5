// MWinTextures.cpp - the interface texture store and the id helpers of the toolkit.
//
//   1. Id and area helpers
//   2. Construction and registration
//   3. Look-up
//   4. Loading
//   5. Drawing
#include "MWinTextures.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinDraw.h"

#include <cstdio>
#include <cstring>

// ================================================================================================
// 1. Id and area helpers
// ================================================================================================
char MWinCopyID(char* destination, const char* source)
{
  // The checks come before the copy, so on a failure the destination keeps its old contents.
  if (!destination)
  {
    DebugError(ENG_FN, "No Dest ID");
    return 0;
  }
  if (!source)
  {
    DebugError(ENG_FN, "No Source ID");
    return 0;
  }
  // A source of exactly MWIN_ID_SIZE characters is refused too, since the terminating zero needs a
  // place.
  if (strlen(source) >= MWIN_ID_SIZE)
  {
    DebugError(ENG_FN, "Source string Too Long <%s>", source);
    return 0;
  }
  EngSafeStrcpy(destination, source, MWIN_ID_SIZE);
  return 1;
}

// Two empty ids do not count as equal. The look-ups depend on this: a slot whose id was cleared
// cannot be found by passing an empty id.
char MWinCompareID(const char* a, const char* b) { return a && b && a[0] && b[0] && strcmp(a, b) == 0; }

char MWinIsIDEmpty(const char* id) { return !id || !id[0]; }

_Dimension* MWinCopyArea(_Dimension* destination, const _Dimension* source)
{
  if (!destination || !source)
  {
    DebugError(ENG_FN, "Parameter Error");
    return nullptr;
  }
  *destination = *source;
  return destination;
}

_Dimension* MWinSetArea(_Dimension* area, float x, float y, float w, float h)
{
  if (!area)
  {
    DebugError(ENG_FN, "Parameter Error");
    return nullptr;
  }
  *area = {x, y, w, h};
  return area;
}

bool MWinPointInArea(const _Dimension& area, float x, float y)
{
  // The left and top edges belong to the area, the right and bottom ones do not, so a point on the
  // border of two adjoining areas is in just one. With x 10 and width 20, 10 is inside and 30 is
  // outside.
  return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

// ================================================================================================
// 2. Construction and registration
// ================================================================================================
namespace
{
// The state's multiplier and the caller's colour: their product, either one, or white.
_ColourRGBA PieceColour(const _MWinTextureButtonState& s, const _ColourRGBA* colour)
{
  if (s.hasColour && colour)
    return {s.colour.red * colour->red, s.colour.green * colour->green, s.colour.blue * colour->blue,
            s.colour.alpha * colour->alpha};
  if (s.hasColour)
    return s.colour;
  return colour ? *colour : _ColourRGBA{1, 1, 1, 1};
}

bool StateOk(int state, const char* fn)
{
  // fn is the caller's name, so the error is reported for the method that got the bad state.
  if (state >= 0 && state < MWIN_NUM_TEXTURE_STATES)
    return true;
  DebugErrorCode(fn, BAPA);
  return false;
}
}  // namespace

MWinTextures::MWinTextures(MWin* mwin_) : mwin(mwin_)
{
  DebugAssert(mwin != nullptr, ENG_FN, "Internal Error (MWinTextures)");
  for (Texture& t : textures)
  {
    memset(t.id, 0, sizeof(t.id));
    memset(t.file, 0, sizeof(t.file));
    t.option1 = t.option2 = 0;
  }
  // The buttons are cleared as raw bytes, here and in AddTextureButton, so their type has to stay
  // plain data without constructors or owning members.
  memset(texButs.data(), 0, sizeof(texButs));
  // Minus one marks a standard number without a button; 0 would mean the first button.
  standard.fill(-1);
  // CreateTextures and DestroyTextures leave these alone, so they stay in place when the
  // registered textures are reloaded.
  for (auto& t : colourTextures)
    t = std::make_unique<EngTexture>();
}

MWinTextures::~MWinTextures()
{
  if (loaded)
  {
    // The store owns its textures: they go with it rather than being left behind.
    DebugError(ENG_FN, "Textures still loaded");
    DestroyTextures();
  }
  numTextures = 0;
}

// Only records the file and its options; the image is read by CreateTextures, so a texture added
// after that call has no image until the next one.
char MWinTextures::AddTexture(const char* id, const char* file, char option1, char option2)
{
  if (!file || !file[0])
  {
    DebugError(ENG_FN, "No filename passed in");
    return 0;
  }
  if (strlen(file) >= sizeof(Texture::file))
  {
    DebugError(ENG_FN, "Filename too long");
    return 0;
  }
  if (numTextures >= MWIN_MAX_TEXTURES)
  {
    DebugError(ENG_FN, "Too many textures");
    return 0;
  }
  if (!EngFileExists(file, 0))
  {
    DebugError(ENG_FN, "File does not exist <%s>", file);
    return 0;
  }
  // The slot lies beyond the counted ones until numTextures is raised at the end, so a refused id
  // leaves the registry as it was.
  Texture& t = textures[numTextures];
  if (!MWinCopyID(t.id, id))
    return 0;
  EngSafeStrcpy(t.file, file, sizeof(t.file));
  t.option1 = option1;
  t.option2 = option2;
  ++numTextures;
  return 1;
}

_MWinTextureButton* MWinTextures::AddTextureButton(const char* id, const char* tex0, float l0, float t0, float r0,
                                                   float b0, const char* tex1, float l1, float t1, float r1,
                                                   float b1, const char* tex2, float l2, float t2, float r2,
                                                   float b2, const char* tex3, float l3, float t3, float r3, float b3)
{
  if (MWinIsIDEmpty(id))
  {
    DebugError(ENG_FN, "Invalid ID passed in");
    return nullptr;
  }
  if (numTexButs >= MWIN_MAX_TEXTURE_BUTTONS)
  {
    DebugError(ENG_FN, "Too many texture buttons");
    return nullptr;
  }
  // Look-up by id stops at the first match, so a second button of the same id could not be reached
  // by it.
  if (GetTexButNum(id) >= 0)
  {
    DebugError(ENG_FN, "Texture button alread exits <%s>", id);
    return nullptr;
  }
  _MWinTextureButton* b = &texButs[numTexButs];
  memset(b, 0, sizeof(*b));
  // The cleared value 0 would name the first texture, so each state is set to "no texture" before
  // the given ones are filled in.
  for (auto& s : b->states)
    s.texture = -1;
  const struct
  {
    const char* texture;
    float l, t, r, b;
  } given[MWIN_NUM_TEXTURE_STATES] = {
    {tex0, l0, t0, r0, b0}, {tex1, l1, t1, r1, b1}, {tex2, l2, t2, r2, b2}, {tex3, l3, t3, r3, b3}};
  // The result is not looked at: a state naming an unknown texture stays at -1 and the button is
  // still made. Textures therefore have to be added before the buttons that use them.
  for (int s = 0; s < MWIN_NUM_TEXTURE_STATES; ++s)
    if (!MWinIsIDEmpty(given[s].texture))
      SetTextureButtonState(b, s, given[s].texture, given[s].l, given[s].t, given[s].r, given[s].b);
  // An id that is too long ends up here. The half-filled slot is wiped, and as numTexButs has not
  // been raised, the next call uses it again.
  if (!MWinCopyID(b->id, id))
  {
    memset(b, 0, sizeof(*b));
    return nullptr;
  }
  // Mode 1 draws the button as one stretched piece. Borders take effect only with a mode above 1,
  // set through SetTexButDrawStyle, which also supplies the border fractions left at 0 here.
  b->horzMode = b->vertMode = 1;
  b->borderWidth = b->borderHeight = 16.0f;
  ++numTexButs;
  return b;
}

char MWinTextures::AddStandardTextureButton(int number, const char* id, const char* tex0, float l0, float t0,
                                            float r0, float b0, const char* tex1, float l1, float t1, float r1,
                                            float b1, const char* tex2, float l2, float t2, float r2, float b2,
                                            const char* tex3, float l3, float t3, float r3, float b3)
{
  // The button is registered first because the standard number is tied to it by looking up its id.
  // If the number is then refused, the result is 0 but the button stays registered.
  if (!AddTextureButton(id, tex0, l0, t0, r0, b0, tex1, l1, t1, r1, b1, tex2, l2, t2, r2, b2, tex3, l3, t3, r3, b3))
    return 0;
  return SetStandardTextureToTexBut(number, id);
}

char MWinTextures::SetTextureButtonState(_MWinTextureButton* button, int state, const char* textureId, float left,
                                         float top, float right, float bottom)
{
  if (!button)
  {
    DebugError(ENG_FN, "Invalid parameters passed in");
    return 0;
  }
  if (!StateOk(state, ENG_FN))
    return 0;
  _MWinTextureButtonState& s = button->states[state];
  // Cleared before the texture is checked, so a failed call leaves the state without a texture and
  // drawing falls back to the normal state.
  s.texture = -1;
  if (MWinIsIDEmpty(textureId))
  {
    DebugError(ENG_FN, "Invalid parameters passed in");
    return 0;
  }
  int t = FindTexture(textureId);
  if (t < 0)
  {
    DebugError(ENG_FN, "Texture <%s> does not exist", textureId);
    return 0;
  }
  // The index is kept rather than a pointer, so it stays good when the textures are destroyed and
  // loaded again.
  s.texture = t;
  s.left = left;
  s.top = top;
  s.right = right;
  s.bottom = bottom;
  return 1;
}

char MWinTextures::SetTexButDrawStyle(const char* id, int horzMode, float horzBorderFraction, float borderWidth,
                                      int vertMode, float vertBorderFraction, float borderHeight)
{
  _MWinTextureButton* b = FindTexBut(id);
  if (!b)
  {
    DebugError(ENG_FN, "Texture Button <%s> does not exist", EngStringOrNone(id));
    return 0;
  }
  // The border widths are screen sizes before interface scaling, while the fractions say how much
  // of the state's texture rectangle each border takes.
  b->horzMode = horzMode;
  b->horzBorderFraction = horzBorderFraction;
  b->borderWidth = borderWidth;
  b->vertMode = vertMode;
  b->vertBorderFraction = vertBorderFraction;
  b->borderHeight = borderHeight;
  return 1;
}

char MWinTextures::SetTexButDrawExtra(const char* id, float extraWidth, float extraTop, float extraBottom)
{
  _MWinTextureButton* b = FindTexBut(id);
  if (!b)
  {
    DebugError(ENG_FN, "Texture Button <%s> does not exist", EngStringOrNone(id));
    return 0;
  }
  b->extraWidth = extraWidth;
  b->extraTop = extraTop;
  b->extraBottom = extraBottom;
  return 1;
}

char MWinTextures::GetTexButDrawExtra(int index, float* extraWidth, float* extraTop, float* extraBottom) const
{
  const _MWinTextureButton* b = GetTexBut(index);
  // The outputs may be null one by one. An unknown index writes zeros, so a caller that ignores
  // the result still has usable values.
  if (extraWidth)
    *extraWidth = b ? b->extraWidth : 0.0f;
  if (extraTop)
    *extraTop = b ? b->extraTop : 0.0f;
  if (extraBottom)
    *extraBottom = b ? b->extraBottom : 0.0f;
  return b != nullptr;
}

char MWinTextures::SetTextureButtonStateColourMultiplier(const char* id, int state, const _ColourRGBA* colour)
{
  if (MWinIsIDEmpty(id))
  {
    DebugError(ENG_FN, "Empty texbut ID");
    return 0;
  }
  _MWinTextureButton* b = FindTexBut(id);
  if (!b)
  {
    DebugError(ENG_FN, "Unknown texbut ID <%s>", id);
    return 0;
  }
  if (!StateOk(state, ENG_FN))
    return 0;
  _MWinTextureButtonState& s = b->states[state];
  // Alpha 0 means "no multiplier", not "invisible".
  if (colour && colour->alpha > 0.0f)
  {
    s.colour = *colour;
    s.hasColour = 1;
  }
  else
    s.hasColour = 0;
  return 1;
}

char MWinTextures::SetTexButStateColour(const char* id, int state, float red, float green, float blue, float alpha)
{
  const _ColourRGBA c = {red, green, blue, alpha};
  return SetTextureButtonStateColourMultiplier(id, state, &c);
}

char MWinTextures::SetStandardTexButStateColour(int number, int state, float red, float green, float blue,
                                                float alpha)
{
  // A standard number without a button gives a null id here, which the call reports as an empty id
  // and answers with 0.
  return SetTexButStateColour(GetStandardTexButID(number), state, red, green, blue, alpha);
}

char MWinTextures::SetStandardTextureToTexBut(int number, const char* id)
{
  if (number < 0 || number >= MWIN_NUM_STD_TEXBUTS)
  {
    DebugError(ENG_FN, "Invalid std tex num %d", number);
    return 0;
  }
  if (MWinIsIDEmpty(id))
  {
    // An empty id is a valid request to unassign the number; the button it pointed to stays
    // registered.
    standard[number] = -1;
    return 1;
  }
  int index = GetTexButNum(id);
  if (index < 0)
  {
    DebugError(ENG_FN, "Texture Button <%s> does not exist", id);
    return 0;
  }
  standard[number] = index;
  return 1;
}

char MWinTextures::RemoveStandardTextureButton(int number)
{
  if (number < 0 || number >= MWIN_NUM_STD_TEXBUTS)
  {
    DebugError(ENG_FN, "Invalid standard texbut num: %d", number);
    return 0;
  }
  int index = standard[number];
  if (index < 0 || index >= numTexButs)
    return 0;
  // Clearing the id hides the button from look-up by id but keeps its slot, and numTexButs does
  // not shrink. Closing the gap would shift the later buttons and make the indices held in
  // standard point to the wrong ones.
  texButs[index].id[0] = 0;
  standard[number] = -1;
  return 1;
}

// ================================================================================================
// 3. Look-up
// ================================================================================================
int MWinTextures::GetStandardTexButNum(int number) const
{
  if (number < 0 || number >= MWIN_NUM_STD_TEXBUTS)
  {
    DebugError(ENG_FN, "Invalid standard texbut num: %d", number);
    return -1;
  }
  // An unassigned number gives -1 just as an invalid one does, but without an error, so callers
  // need only test for a negative result.
  return standard[number];
}

const char* MWinTextures::GetStandardTexButID(int number) const
{
  int index = GetStandardTexButNum(number);
  return index >= 0 && index < numTexButs ? texButs[index].id : nullptr;
}

int MWinTextures::GetTexButNum(const char* id) const
{
  for (int i = 0; i < numTexButs; ++i)
    if (MWinCompareID(texButs[i].id, id))
      return i;
  return -1;
}

const _MWinTextureButton* MWinTextures::GetTexBut(int index) const
{
  return index >= 0 && index < numTexButs ? &texButs[index] : nullptr;
}

_MWinTextureButton* MWinTextures::FindTexBut(const char* id)
{
  int index = GetTexButNum(id);
  return index >= 0 ? &texButs[index] : nullptr;
}

int MWinTextures::FindTexture(const char* id) const
{
  for (int i = 0; i < numTextures; ++i)
    if (MWinCompareID(textures[i].id, id))
      return i;
  return -1;
}

EngTexture* MWinTextures::GetTexture(int index) const
{
  // Null is returned for a valid index as well while that texture is not loaded.
  return index >= 0 && index < numTextures ? textures[index].texture.get() : nullptr;
}

EngTexture* MWinTextures::GetColourTexture(int n) const { return n >= 0 && n < 3 ? colourTextures[n].get() : nullptr; }

// ================================================================================================
// 4. Loading
// ================================================================================================
char MWinTextures::CreateTextures()
{
  if (loaded)
  {
    DebugError(ENG_FN, "Textures already loaded");
    DestroyTextures();
  }
  // One failure does not end the loop: the remaining textures are still loaded, and only the
  // result tells that something is absent.
  char ok = 1;
  for (int i = 0; i < numTextures; ++i)
  {
    Texture& t = textures[i];
    char name[32];
    snprintf(name, sizeof(name), "MWinTextures:%d", i);
    // This form of new returns null instead of throwing, which is what makes the test below work.
    t.texture.reset(new (std::nothrow) EngTexture(name));
    if (!t.texture)
    {
      DebugErrorCode(ENG_FN, OMEM);
      ok = 0;
      continue;
    }
    if (!t.texture->LoadFromFileUsingExt(t.file, t.option1, t.option2, ENG_IMAGE_TGA, 0))
    {
      DebugError(ENG_FN, "Could not load texture <%s>", t.file);
      // Dropping the object leaves a null pointer, which PrepareDraw takes as "cannot be drawn".
      t.texture.reset();
      ok = 0;
    }
  }
  // After a partial load this is 0 although some textures exist and can be drawn.
  loaded = ok;
  return ok;
}

char MWinTextures::DestroyTextures()
{
  // Only reported, not a reason to stop: after a partial load there are textures to release even
  // though loaded is 0.
  if (!loaded)
    DebugError(ENG_FN, "Textures not loaded");
  // Only the images go. Ids, file names and numTextures stay, so CreateTextures can load the same
  // set again.
  for (Texture& t : textures)
    t.texture.reset();
  loaded = 0;
  return 1;
}

// ================================================================================================
// 5. Drawing
// ================================================================================================
bool MWinTextures::PrepareDraw(int index, int state, const _MWinTextureButtonState** record, EngTexture** texture)
{
  if (index < 0 || index >= numTexButs || state < 0 || state >= MWIN_NUM_TEXTURE_STATES)
    return false;
  const _MWinTextureButton& b = texButs[index];
  const _MWinTextureButtonState* s = &b.states[state];
  // A state without a texture borrows the whole normal record, with its rectangle and colour
  // multiplier as well as its texture. A button given only a normal picture can thus be drawn in
  // each state.
  if (s->texture < 0)
    s = &b.states[MWIN_TEXSTATE_NORMAL];
  if (s->texture < 0 || s->texture >= numTextures)
    return false;
  *record = s;
  *texture = textures[s->texture].texture.get();
  // A recorder stands in for the device: every registered texture counts as loaded.
  if (MWinGetDrawRecorder())
    return true;
  // Drawing for real needs a texture that was loaded and created, and a device to draw on.
  return *texture && (*texture)->IsCreated() && MWinGetDrawDevice();
}

void MWinTextures::DrawPiece(int index, int state, int textureIndex, EngTexture* texture, float x, float y, float w,
                             float h, float u0, float v0, float u1, float v1, const _ColourRGBA& colour)
{
  // The recorder comes first because the texture pointer may be null while one is set; it is given
  // the texture's index instead.
  if (MWinDrawRecorder* recorder = MWinGetDrawRecorder())
  {
    recorder->Quad(index, state, textureIndex, {x, y, w, h}, {u0, v0, u1, v1}, colour);
    return;
  }
  texture->PositionRatioed(x, y, w, h);
  texture->DrawPartWithColour(u0, v0, u1, v1, &colour);
}

char MWinTextures::DrawTexBut(int index, int state, float x, float y, float w, float h, const _ColourRGBA* colour)
{
  const _MWinTextureButtonState* s = nullptr;
  EngTexture* texture = nullptr;
  if (!PrepareDraw(index, state, &s, &texture))
    return 0;
  const _MWinTextureButton& b = texButs[index];

  if (b.extraWidth != 0.0f)
  {
    // Extra width is shared by both sides: x 50, w 100 and 8 extra give x 46 and w 108. The extra
    // top below grows the area upwards and the extra bottom downwards, each on its own side.
    w += b.extraWidth;
    x -= b.extraWidth * 0.5f;
  }
  if (b.extraTop != 0.0f)
  {
    y -= b.extraTop;
    h += b.extraTop;
  }
  if (b.extraBottom != 0.0f)
    h += b.extraBottom;

  float L = b.borderWidth * EngInterfaceScaleX;
  // A split needs room for two borders and something between them: with a scaled border of 16, a
  // width of 32 is drawn in one piece and 33 in three.
  bool splitH = b.horzMode > 1 && L > 0.0f && w > 2.0f * L;
  float T0 = b.borderHeight * EngInterfaceScaleY;
  bool splitV = b.vertMode > 1 && T0 > 0.0f && h > 2.0f * T0;
  // Vertical borders are drawn a third taller than they are tested at.
  float T = T0 * 1.333333f;
  // Tested again at the taller size, or the middle row could get a negative height. With T0 16, T
  // is about 21.3: a height of 40 passes the first test but not this one, and stays unsplit.
  if (splitV && !(h > 2.0f * T))
    splitV = false;
  if (mwin->GetLayoutIndex() == MWIN_LAYOUT_IPHONE_PORTRAIT || mwin->GetLayoutIndex() == MWIN_LAYOUT_IPAD_PORTRAIT)
    L *= 2.4f;

  const _ColourRGBA c = PieceColour(*s, colour);

  const float fu = b.horzBorderFraction, fv = b.vertBorderFraction;
  // One stretch along an axis: position and size on the screen, and the start and end of the
  // texture part it shows, as fractions of the state's rectangle.
  struct Span
  {
    float pos, size, f0, f1;
  };
  Span cols[3], rows[3];
  int numCols = 1, numRows = 1;
  cols[0] = {x, w, 0.0f, 1.0f};
  rows[0] = {y, h, 0.0f, 1.0f};
  if (splitH)
  {
    // Borders keep their size and the middle takes the stretching. With x 0, w 100, L 16 and fu
    // 0.25 the columns are 0 to 16, 16 to 84 and 84 to 100, showing 0 to 0.25, 0.25 to 0.75 and
    // 0.75 to 1 of the texture part.
    cols[0] = {x, L, 0.0f, fu};
    cols[1] = {x + L, w - 2.0f * L, fu, 1.0f - fu};
    cols[2] = {x + w - L, L, 1.0f - fu, 1.0f};
    numCols = 3;
  }
  if (splitV)
  {
    rows[0] = {y, T, 0.0f, fv};
    rows[1] = {y + T, h - 2.0f * T, fv, 1.0f - fv};
    rows[2] = {y + h - T, T, 1.0f - fv, 1.0f};
    numRows = 3;
  }
  // Turns the fractions into texture coordinates within the state's rectangle: with left 0.5 and
  // right 0.75, a fraction of 0.25 becomes 0.5 + 0.25 * 0.25 = 0.5625. The two axes are split
  // independently, so one, three or nine pieces are drawn.
  const float du = s->right - s->left, dv = s->bottom - s->top;
  for (int r = 0; r < numRows; ++r)
    for (int col = 0; col < numCols; ++col)
      DrawPiece(index, state, s->texture, texture, cols[col].pos, rows[r].pos, cols[col].size, rows[r].size,
                s->left + du * cols[col].f0, s->top + dv * rows[r].f0, s->left + du * cols[col].f1,
                s->top + dv * rows[r].f1, c);
  return 1;
}

char MWinTextures::DrawTexButArea(int index, int state, const _Dimension* area, const _ColourRGBA* colour)
{
  return area ? DrawTexBut(index, state, area->x, area->y, area->width, area->height, colour) : 0;
}

char MWinTextures::DrawTexButAreaOffset(int index, int state, const _Dimension* area, const _Vector2d* offset,
                                        const _ColourRGBA* colour)
{
  if (!area)
    return 0;
  // A null offset counts as no offset.
  float x = area->x + (offset ? offset->x : 0.0f), y = area->y + (offset ? offset->y : 0.0f);
  return DrawTexBut(index, state, x, y, area->width, area->height, colour);
}

char MWinTextures::DrawTexButPart(int index, int state, float x, float y, float w, float h, float left, float top,
                                  float right, float bottom, const _ColourRGBA* colour)
{
  const _MWinTextureButtonState* s = nullptr;
  EngTexture* texture = nullptr;
  if (!PrepareDraw(index, state, &s, &texture))
    return 0;
  const _ColourRGBA c = PieceColour(*s, colour);
  // left, top, right and bottom are fractions of the state's rectangle, not of the whole texture.
  // Halving w and passing 0 to 0.5 across shows the left half at its usual scale. The button's
  // extra sizes and borders are not applied here.
  const float du = s->right - s->left, dv = s->bottom - s->top;
  DrawPiece(index, state, s->texture, texture, x, y, w, h, s->left + du * left, s->top + dv * top,
            s->left + du * right, s->top + dv * bottom, c);
  return 1;
}
