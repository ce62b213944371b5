// MWinWindow.cpp - windows: construction, geometry, title bar, buttons, look-ups and drawing. The input
// half is MWinWindowInput.cpp.
//
//   1. Construction and destruction
//   2. Buttons and look-ups
//   3. Geometry and the title bar
//   4. Looks and texts
//   5. Groups of buttons
//   6. Frame work
#include "MWinWindow.h"

#include "MWinScriptButton.h"
#include "MWinTabPanel.h"

#include "EngDebug.h"
#include "EngFont.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinCollectionController.h"
#include "MWinDraw.h"
#include "MWinFonts.h"
#include "MWinGroup.h"
#include "MWinTextures.h"

#include <algorithm>
#include <cstring>

// ================================================================================================
// 1. Construction and destruction
// ================================================================================================
namespace
{
_MWinWindowCreateInfo DefaultInfo()
{
  _MWinWindowCreateInfo info;
  memset(&info, 0, sizeof(info));
  info.x = 10;
  info.y = 10;
  info.width = 50;
  info.height = 50;
  MWinCopyID(info.titleTexBut, MWIN_TEXBUT_DEFAULT);
  MWinCopyID(info.backTexBut, MWIN_TEXBUT_DEFAULT);
  MWinCopyID(info.font, MWIN_FONT_DEFAULT);
  return info;
}
}  // namespace

MWinWindow::MWinWindow(MWin* mwin_, const char* id_, MWinCollection* collection_, const _MWinWindowCreateInfo* given)
  : mwin(mwin_), collection(collection_)
{
  DebugAssert(mwin != nullptr, ENG_FN, "No mw");
  currentGroup = new MWinGroup(mwin, this);
  groups.push_back(currentGroup);
  MWinCopyID(id, id_ ? id_ : "");
  scaled = collection && collection->IsScaled() ? 1 : 0;
  if (given)
    info = *given;
  else
  {
    DebugError(ENG_FN, "No info passed in");
    info = DefaultInfo();
  }
  float vw = MWIN_VIRTUAL_WIDTH, vh = MWIN_VIRTUAL_HEIGHT;
  mwin->GetVirtualSize(&vw, &vh);
  if (info.width < 0.0f)
    info.width = 100.0f;
  if (info.height < 0.0f)
    info.height = 100.0f;
  if (info.x == MWIN_CENTRE)
    info.x = vw * 0.5f - info.width * 0.5f;
  if (info.y == MWIN_CENTRE)
    info.y = vh * 0.5f - info.height * 0.5f;
  if (info.hasHideButton && !info.hasTitleBar)
  {
    DebugError(ENG_FN, "Hide button but no title bar");
    info.hasHideButton = 0;
  }
  if (info.hasExtraButton != 0 && info.hasExtraButton != 1)
  {
    DebugError(ENG_FN, "has_extra_button is %d - setting to 0.", info.hasExtraButton);
    info.hasExtraButton = 0;
    info.extraText[0] = 0;
  }
  if (info.hasExtraButton && !info.hasTitleBar)
  {
    DebugError(ENG_FN, "Extra button but no title bar");
    info.hasExtraButton = 0;
  }
  SetTitleToken(info.titleToken);
  SetTitleTexBut(info.titleTexBut[0] ? info.titleTexBut : MWIN_TEXBUT_NONE);
  SetBackTexBut(info.backTexBut[0] ? info.backTexBut : MWIN_TEXBUT_NONE);
  SetTitleFont(info.font[0] ? info.font : MWIN_FONT_DEFAULT, 0);
  SetDimension(info.x, info.y, info.width, info.height);
  active = 0;
  shown = 1;
  createdOk = 1;
}

MWinWindow::~MWinWindow()
{
  if (collection)
    collection->ForgetWindow(this);
  for (auto it = groups.rbegin(); it != groups.rend(); ++it)
    delete *it;
  groups.clear();
  currentGroup = nullptr;
  delete hideButton;
  delete extraButton;
  hideButton = extraButton = nullptr;
  createdOk = 0;
}

char MWinWindow::CreateGraphics()
{
  char ok = 1;
  for (MWinGroup* g : groups)
    if (!g->CreateGraphics())
      ok = 0;
  return ok;
}

void MWinWindow::DestroyGraphics()
{
  for (MWinGroup* g : groups)
    g->DestroyGraphics();
}

// ================================================================================================
// 2. Buttons and look-ups
// ================================================================================================
MWinButton* MWinWindow::AddButton(const char* buttonId, int type, const char* texButId, const char* text, float bx,
                                  float by, float bw, float bh)
{
  if (!currentGroup)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  return currentGroup->AddButton(buttonId, type, texButId, text, bx, by, bw, bh);
}

MWinButton* MWinWindow::AddButton(const char* buttonId, int type, const char* texButId, const char* text, float bx,
                                  float by, float bw, float bh, MWinButtonCallback callback, int a, int b)
{
  if (!currentGroup)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  return currentGroup->AddButton(buttonId, type, texButId, text, bx, by, bw, bh, callback, a, b);
}

MWinColour* MWinWindow::AddColour(const char* buttonId, const char* texButId, const char* text, float bx, float by,
                                  float bw, float bh)
{
  if (!currentGroup)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  return currentGroup->AddColour(buttonId, texButId, text, bx, by, bw, bh);
}

MWinFrameButton* MWinWindow::AddFrameButton(const char* buttonId, const char* texButId, const char* text, float bx,
                                            float by, float bw, float bh)
{
  if (!currentGroup)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  return currentGroup->AddFrameButton(buttonId, texButId, text, bx, by, bw, bh);
}

MWinHorzScrollbar* MWinWindow::AddHorzScrollbar(const char* buttonId, const char* texButId, const char* text,
                                                float bx, float by, float bw, float bh)
{
  if (!currentGroup)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  return currentGroup->AddHorzScrollbar(buttonId, texButId, text, bx, by, bw, bh);
}

MWinTabPanel* MWinWindow::AddTabPanel(const char* buttonId, const char* texButId, float bx, float by, float bw, float bh)
{
  return MWinAddTabPanel(this, buttonId, texButId, bx, by, bw, bh);
}

MWinScriptButton* MWinWindow::AddScriptButton(const char* buttonId, const char* texButId, float bx, float by, float bw,
                                              float bh)
{
  return MWinAddScriptButton(this, buttonId, texButId, bx, by, bw, bh);
}

void MWinWindow::RemoveAllButtons()
{
  for (MWinGroup* g : groups)
    g->RemoveAllButtons();
  while (groups.size() > 1)
  {
    delete groups.back();
    groups.pop_back();
  }
  currentGroup = GetFirstGroup();
}

void MWinWindow::ButtonsChanged() { ResetButtonWobble(); }

void MWinWindow::ForgetButton(MWinButton* button)
{
  if (escapeButton == button)
    escapeButton = nullptr;
  if (defaultButton == button)
    defaultButton = nullptr;
  if (focusButton == button)
    focusButton = nullptr;
  if (wobbleButton == button)
    ResetButtonWobble();
}

MWinButton* MWinWindow::GetButtonFromID(const char* buttonId, char report)
{
  if (MWinIsIDEmpty(buttonId))
  {
    if (report)
      DebugError(ENG_FN, "No Button ID");
    return nullptr;
  }
  for (MWinButton* b : {hideButton, extraButton, escapeButton})
    if (b && MWinCompareID(b->GetID(), buttonId))
      return b;
  for (MWinGroup* g : groups)
    for (int i = 0; i < g->GetNumButtons(); ++i)
      if (MWinCompareID(g->GetButton(i)->GetID(), buttonId))
        return g->GetButton(i);
  if (report)
    DebugError(ENG_FN, "Button <%s> not found in window <%s> of collection <%s>", buttonId, id,
               collection ? collection->GetID() : "(none)");
  return nullptr;
}

MWinButton* MWinWindow::GetNthButton(int n)
{
  int left = n;
  for (MWinGroup* g : groups)
  {
    if (left >= 0 && left < g->GetNumButtons())
      return g->GetButton(left);
    left -= g->GetNumButtons();
  }
  DebugError(ENG_FN, "Button %d not found.", n);
  return nullptr;
}

MWinButton* MWinWindow::GetFirstButton()
{
  if (groups.empty())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  return groups.front()->GetFirstButton();
}

int MWinWindow::GetNumButtons() const
{
  int n = 0;
  for (MWinGroup* g : groups)
    n += g->GetNumButtons();
  return n;
}

MWinButton* MWinWindow::GetActiveButton(char focusableOnly)
{
  if (!shown)
    return nullptr;
  auto current = std::find(groups.begin(), groups.end(), currentGroup);
  if (current == groups.end())
    return nullptr;
  for (auto g = std::make_reverse_iterator(current + 1); g != groups.rend(); ++g)
    for (int i = (*g)->GetNumButtons() - 1; i >= 0; --i)
    {
      MWinButton* b = (*g)->GetButton(i);
      if (!b->IsAlive())
      {
        DebugError(ENG_FN, "Button not created ok.");
        return nullptr;
      }
      if (b->IsFocused() && (!focusableOnly || b->CanTakeFocus()))
        return b;
    }
  return nullptr;
}

std::vector<MWinButton*> MWinWindow::AllButtons() const
{
  std::vector<MWinButton*> all;
  for (MWinGroup* g : groups)
    for (int i = 0; i < g->GetNumButtons(); ++i)
      all.push_back(g->GetButton(i));
  return all;
}

void MWinWindow::GetDimension(_Dimension* out) const
{
  if (out)
    *out = drawn;
}

void MWinWindow::SetEscapeButton(MWinButton* button)
{
  escapeButton = button;
  if (collection)
    collection->SetEscapeWindow(this);
}

void MWinWindow::SetController(MWinCollectionController* controller_)
{
  controller = controller_;
  hasController = 1;
}

MWinCollectionController* MWinWindow::GetController(char mustExist) const
{
  MWinCollectionController* c = hasController ? controller : nullptr;
  if (mustExist)
    DebugAssert(c != nullptr, ENG_FN, "No controller");
  return c;
}

// ================================================================================================
// 3. Geometry and the title bar
// ================================================================================================
const _MWinLayoutSettings* MWinWindow::GetScreenLayout() const
{
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwin");
    return nullptr;
  }
  if (!collection)
  {
    DebugError(ENG_FN, "No parent");
    return mwin->GetScreenLayout();
  }
  return mwin->GetScreenLayout(collection->GetScreenLayoutNum());
}

float MWinWindow::GetTitleHeight() const
{
  const _MWinLayoutSettings* layout = GetScreenLayout();
  float t = layout ? layout->titleHeight : 0.0f;
  if (scaled && EngInterfaceScaleY != 1.0f)
    t *= EngInterfaceScaleY;
  return t;
}

void MWinWindow::SetDimension(float nx, float ny, float nw, float nh)
{
  nw = std::max(nw, 1.0f);
  if (info.hasTitleBar)
    ny = std::max(ny, GetTitleHeight());
  nh = std::max(nh, 1.0f);
  w = nw;
  h = nh;
  drawn.width = scaled ? w * EngInterfaceScaleX : w;
  drawn.height = scaled ? h * EngInterfaceScaleY : h;
  SetPosition(nx, ny);
}

void MWinWindow::SetPosition(float nx, float ny)
{
  x = nx;
  y = ny;
  drawn.x = scaled ? MWinScaleCentreOffsetX(x, w) : x;
  drawn.y = scaled ? MWinScaleCentreOffsetY(y, h) : y;
  for (MWinGroup* g : groups)
    g->RelayoutButtons();
  UpdateAreas();
}

void MWinWindow::UpdateAreas()
{
  contentArea = {0, 0, drawn.width, drawn.height};
  if (info.hasTitleBar)
  {
    const float th = GetTitleHeight();
    titleArea = {0, -th, drawn.width, th};
    titleTextArea = titleArea;
    const _MWinLayoutSettings* layout = GetScreenLayout();
    if (layout && (info.hasHideButton || info.hasExtraButton))
    {
      const float side = layout->stdButtonWidth + layout->stdButtonMargin;
      titleTextArea.x += side;
      titleTextArea.width -= 2.0f * side;
    }
  }
  else
    titleArea = titleTextArea = {0, 0, 0, 0};
  UpdateHideAndExtraButtons(0, 0, 1);
}

void MWinWindow::Relayout() { SetDimension(x, y, w, h); }

void MWinWindow::SetVirtualSize(float width, float height)
{
  virtualWidth = std::max(width, 0.0f);
  virtualHeight = std::max(height, 0.0f);
  Relayout();
}

void MWinWindow::UpdateHideAndExtraButtons(char recreateHide, char recreateExtra, char)
{
  // A button the description no longer asks for (or asked to be made again) goes; it may be the one
  // whose press is running, so it is retired rather than deleted.
  if (hideButton && (!info.hasHideButton || !info.hasTitleBar || recreateHide))
  {
    mwin->Retire(hideButton);
    hideButton = nullptr;
  }
  if (extraButton && (!info.hasExtraButton || !info.hasTitleBar || recreateExtra))
  {
    mwin->Retire(extraButton);
    extraButton = nullptr;
  }
  const _MWinLayoutSettings* layout = GetScreenLayout();
  MWinGroup* first = GetFirstGroup();
  if (!layout || !first || !info.hasTitleBar)
    return;
  const float W = layout->stdButtonWidth, H = layout->stdButtonHeight, M = layout->stdButtonMargin;
  const float th = GetTitleHeight();
  const float by = layout->stdButtonOffsetY - th * 0.5f - H * 0.5f;
  const float hideX = layout->stdButtonSide == 1 ? w - M - W : M;
  const float extraX = layout->stdButtonSide == 1 ? M : w - M - W;
  const char* font = info.font[0] ? info.font : MWIN_FONT_DEFAULT;
  // The standard texture button of title-bar buttons, for the default (or an empty) id.
  auto texButFor = [&](const char* given) -> const char* {
    if (given[0] && strcmp(given, MWIN_TEXBUT_DEFAULT) != 0)
      return given;
    const char* std = mwin->GetTextures()->GetStandardTexButID(MWIN_STD_TEX_PUSH_BUTTON);
    return std ? std : MWIN_TEXBUT_NONE;
  };

  if (info.hasHideButton && !hideButton)
  {
    hideButton = new (std::nothrow) MWinButton(mwin, "STD_HIDE", first, MWIN_BUTTON_TITLEBAR,
                                               texButFor(info.hideTexBut), "", 0, 0, W, H);
    if (!hideButton)
      DebugError(ENG_FN, "Could not create hide button");
    // The window's callback is installed now, so Escape and the controller press it as the pointer does.
    else if (hideCallback)
      hideButton->SetPlainCallback(hideCallback, hideCallbackData);
  }
  if (hideButton)
  {
    hideButton->SetDimension(hideX, by, W, H);
    hideButton->SetFont(font);
    hideButton->SetTextColourRGBA(&titleColour);
    hideButton->SetTextScale(titleScaleX * 0.8f, titleScaleY * 0.8f);
    if (!info.hideToken[0] || !hideButton->SetTextLanguageToken(info.hideToken))
      hideButton->SetText(info.hideText);
  }

  if (info.hasExtraButton && !extraButton)
  {
    extraButton = new (std::nothrow) MWinButton(mwin, "STD_EXTRA", first, MWIN_BUTTON_TITLEBAR,
                                                texButFor(info.extraTexBut), "", 0, 0, W, H);
    if (!extraButton)
      DebugError(ENG_FN, "Could not create extra button");
    else if (extraCallback)
      extraButton->SetPlainCallback(extraCallback, extraCallbackData);
  }
  if (extraButton)
  {
    const float f = extraButtonSize == 1 ? 0.8f : extraButtonSize == 2 ? 0.6f : 1.0f;
    float ex = extraX, ey = by, ew = W, eh = H;
    if (f != 1.0f)
    {
      ew = W * f;
      eh = H * f;
      ey = by + (H - eh) * 0.5f;
      ex = extraX + W - W * f - M;
    }
    extraButton->SetDimension(ex, ey, ew, eh);
    extraButton->SetFont(font);
    extraButton->SetTextColourRGBA(&titleColour);
    extraButton->SetTextScale(titleScaleX * 0.8f * f, titleScaleY * 0.8f * f);
    if (!info.extraToken[0] || !extraButton->SetTextLanguageToken(info.extraToken))
      extraButton->SetText(info.extraText);
  }
}

void MWinWindow::RemoveExtraButton()
{
  info.hasExtraButton = 0;
  UpdateHideAndExtraButtons(1, 1, 1);
}

void MWinWindow::Show()
{
  shown = 1;
  if (collection)
    collection->WindowsChanged();
}

void MWinWindow::Hide()
{
  shown = 0;
  CancelPressesAndCaptures();
  if (collection)
    collection->WindowsChanged();
}

void MWinWindow::Activate()
{
  active = 1;
  HandleMouseMove();
}

// ================================================================================================
// 4. Looks and texts
// ================================================================================================
int MWinWindow::LookUpTexBut(const char* texButId, int standardNumber, char* stored, int* index)
{
  if (MWinIsIDEmpty(texButId) || strcmp(texButId, MWIN_TEXBUT_NONE) == 0)
  {
    *index = -1;
    if (stored != texButId)
      MWinCopyID(stored, MWIN_TEXBUT_NONE);
    return 1;
  }
  if (strcmp(texButId, MWIN_TEXBUT_DEFAULT) == 0)
  {
    *index = mwin->GetTextures()->GetStandardTexButNum(standardNumber);
    if (stored != texButId)
      MWinCopyID(stored, MWIN_TEXBUT_DEFAULT);
    return 1;
  }
  const int found = mwin->GetTextures()->GetTexButNum(texButId);
  if (found < 0)
    return 0;
  *index = found;
  if (stored != texButId)
    MWinCopyID(stored, texButId);
  return 1;
}

char MWinWindow::SetTitleTexBut(const char* texButId)
{
  return LookUpTexBut(texButId, MWIN_STD_TEX_WIN_TITLE, info.titleTexBut, &titleTexBut);
}

char MWinWindow::SetBackTexBut(const char* texButId)
{
  return LookUpTexBut(texButId, MWIN_STD_TEX_WIN_BACK, info.backTexBut, &backTexBut);
}

char MWinWindow::SetHideTexBut(const char* texButId)
{
  if (!LookUpTexBut(texButId, MWIN_STD_TEX_PUSH_BUTTON, info.hideTexBut, &hideTexBut))
    return 0;
  if (hideButton)
    UpdateHideAndExtraButtons(1, 0, 1);
  return 1;
}

char MWinWindow::SetExtraTexBut(const char* texButId)
{
  if (!LookUpTexBut(texButId, MWIN_STD_TEX_PUSH_BUTTON, info.extraTexBut, &extraTexBut))
    return 0;
  if (extraButton)
    UpdateHideAndExtraButtons(0, 1, 1);
  return 1;
}

char MWinWindow::SetTitleFont(const char* font, char store)
{
  if (MWinIsIDEmpty(font) || strcmp(font, MWIN_FONT_NONE) == 0)
    titleFont = -2;
  else if (strcmp(font, MWIN_FONT_DEFAULT) == 0)
    titleFont = -1;
  else
    titleFont = mwin->GetFonts()->GetFontNumFromID(font);
  if (store && font && font != info.font)
    MWinCopyID(info.font, font);
  return titleFont != -2 || (font && strcmp(font, MWIN_FONT_NONE) == 0);
}

void MWinWindow::SetTitleText(const char* text)
{
  if (text != info.title)
    EngSafeStrcpy(info.title, text ? text : "", sizeof(info.title));
  info.titleToken[0] = 0;
  titleTokenNum = -1;
}

void MWinWindow::SetTitleToken(const char* token)
{
  // The constructor applies the description's own token (the same buffer).
  if (token != info.titleToken)
    EngSafeStrcpy(info.titleToken, token ? token : "", sizeof(info.titleToken));
  titleTokenNum = info.titleToken[0] && EngLanguagesIsSetup() ? EngLanguagesGetTokenNumForToken(info.titleToken, 0)
                                                              : -1;
}

void MWinWindow::SetColour(float red, float green, float blue, float alpha) { titleColour = {red, green, blue, alpha}; }

void MWinWindow::SetColour(const _ColourRGBA* c)
{
  if (c)
    titleColour = *c;
}

void MWinWindow::SetTextScale(float sx, float sy)
{
  titleScaleX = sx;
  titleScaleY = sy;
}

void MWinWindow::SetAlpha(float alpha)
{
  if (alpha == 1.0f && !colourOverride)
    return;
  colour.alpha = alpha;
  colourOverride = 1;
}

void MWinWindow::SetHideCallback(MWinPlainDataCallback callback, void* data)
{
  hideCallback = callback;
  hideCallbackData = data;
  if (hideButton && callback)
    hideButton->SetPlainCallback(callback, data);
}

void MWinWindow::SetExtraCallback(MWinPlainDataCallback callback, void* data)
{
  extraCallback = callback;
  extraCallbackData = data;
  if (extraButton && callback)
    extraButton->SetPlainCallback(callback, data);
}

void MWinWindow::ReloadLanguageTexts()
{
  SetTitleToken(info.titleToken);
  if (hideButton)
    hideButton->ReloadLanguageToken();
  if (extraButton)
    extraButton->ReloadLanguageToken();
  for (MWinGroup* g : groups)
    g->ReloadLanguageTexts();
}

// ================================================================================================
// 5. Groups of buttons
// ================================================================================================
void MWinWindow::CenterGroupOfButtons(MWinButton** list, char horizontal, char vertical)
{
  if (!list)
  {
    DebugError(ENG_FN, "No buttons");
    return;
  }
  // Shown and enabled buttons are both measured and moved (a disabled one keeps its place).
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  for (MWinButton** b = list; *b; ++b)
  {
    if (!(*b)->IsVisible() || !(*b)->IsEnabled())
      continue;
    const _Dimension* d = (*b)->GetDimensionP();
    minX = any ? std::min(minX, d->x) : d->x;
    minY = any ? std::min(minY, d->y) : d->y;
    maxX = any ? std::max(maxX, d->x + d->width) : d->x + d->width;
    maxY = any ? std::max(maxY, d->y + d->height) : d->y + d->height;
    any = true;
  }
  if (!any)
    return;
  const float shiftX = horizontal ? (minX + maxX) * 0.5f - w * 0.5f : 0.0f;
  const float centreY = info.hasTitleBar ? h * 0.5f - GetTitleHeight() * 0.5f : h * 0.5f;
  const float shiftY = vertical ? (minY + maxY) * 0.5f - centreY : 0.0f;
  for (MWinButton** b = list; *b; ++b)
    if ((*b)->IsVisible() && (*b)->IsEnabled())
      (*b)->SetPos((*b)->GetDimensionP()->x - shiftX, (*b)->GetDimensionP()->y - shiftY);
}

void MWinWindow::SpaceGroupOfButtons(MWinButton** list, char horizontal, char vertical)
{
  if (!list)
  {
    DebugError(ENG_FN, "No buttons");
    return;
  }
  std::vector<MWinButton*> spaced;
  for (MWinButton** b = list; *b; ++b)
    if ((*b)->IsVisible() && (*b)->GetWindow())
      spaced.push_back(*b);
  if (spaced.size() < 3)
    return;
  float gapX = 0, gapY = 0;
  for (size_t i = 1; i < spaced.size(); ++i)
  {
    const _Dimension* p = spaced[i - 1]->GetDimensionP();
    const _Dimension* d = spaced[i]->GetDimensionP();
    gapX += d->x - (p->x + p->width);
    gapY += d->y - (p->y + p->height);
  }
  gapX /= float(spaced.size() - 1);
  gapY /= float(spaced.size() - 1);
  for (size_t i = 1; i < spaced.size(); ++i)
  {
    const _Dimension* p = spaced[i - 1]->GetDimensionP();
    const _Dimension* d = spaced[i]->GetDimensionP();
    spaced[i]->SetPos(horizontal ? p->x + p->width + gapX : d->x, vertical ? p->y + p->height + gapY : d->y);
  }
}

// ================================================================================================
// 6. Frame work
// ================================================================================================
char MWinWindow::Render()
{
  MWinTextures* textures = mwin->GetTextures();
  if (!createdOk || !collection || !textures || !shown)
    return 0;
  const int state = active ? MWIN_TEXSTATE_MOUSE_OVER : MWIN_TEXSTATE_NORMAL;
  const _ColourRGBA* override = colourOverride ? &colour : nullptr;
  if (info.hasTitleBar)
  {
    textures->DrawTexBut(titleTexBut, state, drawn.x + titleArea.x, drawn.y + titleArea.y, titleArea.width,
                         titleArea.height, override);
    const char* title = titleTokenNum >= 0 ? EngLanguagesGetString(titleTokenNum, 0) : info.title;
    if (title && title[0] && titleFont != -2)
    {
      if (EngFont* font = mwin->GetFonts()->GetFont(titleFont))
      {
        const _MWinLayoutSettings* layout = GetScreenLayout();
        float sx = titleScaleX, sy = titleScaleY;
        if (layout && layout->fontScaleX > 0.0f && layout->fontScaleY > 0.0f)
        {
          sx *= layout->fontScaleX;
          sy *= layout->fontScaleY;
        }
        if (scaled)
        {
          sx *= EngInterfaceScaleX;
          sy *= EngInterfaceScaleY;
        }
        font->SetScale(sx, sy);
        _ColourRGBA c = titleColour;
        if (colourOverride)
          c = {c.red * colour.red, c.green * colour.green, c.blue * colour.blue, c.alpha * colour.alpha};
        font->SetColour(&c);
      }
      const _Dimension area = {drawn.x + titleTextArea.x, drawn.y + titleTextArea.y, titleTextArea.width,
                               titleTextArea.height};
      const _MWinLayoutSettings* layout = GetScreenLayout();
      mwin->DrawTextInDimension(titleFont, titleAlign, layout ? layout->titleTextValue : 0.0f, &area, nullptr, title,
                                active, 0, 0);
    }
    for (MWinButton* b : {hideButton, extraButton})
      if (b && b->IsEnabled() && b->IsVisible())
        b->RenderNoCrop();
  }
  if (backTexBut >= 0)
    textures->DrawTexButArea(backTexBut, state, &drawn, override);
  for (MWinGroup* g : groups)
    g->Render();
  return 1;
}

char MWinWindow::Tick()
{
  if (!shown)
    return 0;
  for (MWinButton* b : {hideButton, extraButton})
    if (b && b->IsFocused())
      mwin->SetControllerHighlight(b, b->GetScreenDimensionP());
  char changed = 0;
  // A tick may run a callback that changes the groups: walk by index and re-check.
  for (size_t g = 0; g < groups.size(); ++g)
    for (int i = 0; i < groups[g]->GetNumButtons(); ++i)
    {
      MWinButton* b = groups[g]->GetButton(i);
      if (b->IsEnabled() && b->Tick())
        changed = 1;
    }
  return changed;
}

void MWinWindow::TickButtonWobble()
{
  if (!wobbleOn)
    return;
  wobbleValue = wobbleButton ? wobbleValue + 1.5f * EngMainFrameTime : 1.0f;
  if (wobbleValue >= 1.0f)
  {
    if (wobbleButton)
      wobbleButton->SetWobble(0.0f);
    const std::vector<MWinButton*> all = AllButtons();
    size_t start = 0;
    if (wobbleButton)
    {
      auto it = std::find(all.begin(), all.end(), wobbleButton);
      start = it == all.end() ? all.size() : size_t(it - all.begin()) + 1;
    }
    wobbleButton = nullptr;
    for (size_t i = start; i < all.size(); ++i)
      if (all[i]->IsVisible() && all[i]->IsEnabled() && all[i]->IsNavigable() && all[i]->CanTakeFocus())
      {
        wobbleButton = all[i];
        wobbleValue = 0.0f;
        break;
      }
  }
  if (wobbleButton)
    wobbleButton->SetWobble(wobbleValue);
}

void MWinWindow::ResetButtonWobble()
{
  if (wobbleButton)
    wobbleButton->SetWobble(0.0f);
  wobbleButton = nullptr;
  wobbleValue = 0.0f;
}
