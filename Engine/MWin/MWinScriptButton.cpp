// MWinScriptButton.cpp - parsing, line counting, drawing and input of the formatted text box.
//
// Index: 1. Creation  2. Text and styles  3. Parsing and lines  4. Drawing  5. Input
#include "MWinScriptButton.h"

#include "EngFont.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "MWin.h"
#include "MWinDraw.h"
#include "MWinGroup.h"
#include "MWinVertScrollbar.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cmath>
#include <new>

// ================================================================================================
// 1. Creation
// ================================================================================================
MWinScriptButton* MWinAddScriptButton(MWinWindow* window, const char* id, const char* texButId, float x, float y,
                                      float w, float h)
{
  // A null window leaves group null, so it ends in the same error and null result as a group that
  // refuses the button.
  MWinGroup* group = window ? window->GetCurrentGroup() : nullptr;
  float rect[4] = {x, y, w, h};
  if (!group || !group->PreAddButton(id, MWIN_BUTTON_SCRIPT, rect))
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  // With nothrow a failed allocation comes back as null rather than an exception, so callers must
  // test the result.
  auto* button = new (std::nothrow) MWinScriptButton(window->GetMWin(), id, group, texButId, x, y, w, h);
  group->CompleteAddButton(button);
  return button;
}

MWinScriptButton::MWinScriptButton(MWin* mwin_, const char* id_, MWinGroup* group_, const char* texButId_, float x,
                                   float y, float w, float h)
  : MWinButton(mwin_, id_, group_, MWIN_BUTTON_SCRIPT, texButId_, "", x, y, w, h)
{
  active = 1;
  textWidth = w;
  // Without textures the scroll bar stays null for the button's whole life, which is why the other
  // methods test it before use.
  if (!mwin->GetTextures())
    return;
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  const float sbw = layout ? layout->vScrollWidth : 0.0f;
  // The bar sits inside the right edge: x 100, w 300 and a bar 20 wide put it at 380.
  scrollbar = new (std::nothrow)
    MWinVertScrollbar(mwin, "Script_VS", group, MWIN_TEXBUT_DEFAULT, "", x + w - sbw, y, sbw, h);
  if (!scrollbar)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return;
  }
  scrollbar->SetRangeDouble(0, 1, 0, 0);
  scrollbar->SetPosDouble(0, 0, 1, 0);
  // Hidden until UpdateScrollbar finds that the text needs it; the range and position set here are
  // placeholders until then.
  scrollbar->Hide();
}

MWinScriptButton::~MWinScriptButton()
{
  // UpdateScrollbar gave the bar a pointer to scroll, so it is detached before the bar is deleted.
  if (scrollbar)
    scrollbar->RegisterFloatVariable(nullptr, 1, 0);
  delete scrollbar;
}

// ================================================================================================
// 2. Text and styles
// ================================================================================================
void MWinScriptButton::SetTextPointerToButtonText()
{
  // If the language lookup finds nothing, the text already held is kept.
  if (textFromToken && token[0])
    if (const char* fresh = EngLanguagesGetString(token))
      texts[0] = fresh;
  if (texts[0].empty())
  {
    DebugError(ENG_FN, "No text");
    return;
  }
  script = texts[0];
  hasScript = 1;
  // Tells Render to compare the script with the button's text and parse again when they differ.
  // SetTextPointer clears it, or the caller's text would be replaced on the next draw.
  showsButtonText = 1;
  scroll = 0;
  // The order matters: parsing ends by counting lines, and UpdateScrollbar decides from those
  // counts.
  ParseText();
  UpdateScrollbar();
}

void MWinScriptButton::SetTextPointer(const char* newText)
{
  if (!newText)
    return;
  script = newText;
  hasScript = 1;
  showsButtonText = 0;
  scroll = 0;
  ParseText();
  UpdateScrollbar();
}

void MWinScriptButton::SetScriptText(const char* newText)
{
  SetText(newText);
  // SetTextPointerToButtonText returns early on an empty text, so without this the previous
  // paragraphs would stay on show.
  ClearParagraphs();
  SetTextPointerToButtonText();
}

void MWinScriptButton::SetStyle(int number, float red, float green, float blue, float alpha, float scale)
{
  if (number == 0)
  {
    DebugError(ENG_FN, "Style 0 is the button style and cannot be changed");
    return;
  }
  if (number < 1 || number > 4)
  {
    DebugError(ENG_FN, "Invalid style num %d", number);
    return;
  }
  // Style numbers start at 1 and the array at 0. A digit 5 is accepted in the text but has no
  // entry here, so StyleFor draws it like the button's own style.
  styles[number - 1] = {red, green, blue, alpha, scale};
}

void MWinScriptButton::ClearParagraphs()
{
  paragraphs.clear();
  hasScript = 0;
  script.clear();
  scroll = 0;
  // Zero lines makes the UpdateScrollbar call below hide the bar.
  totalLines = 0;
  UpdateScrollbar();
}

// ================================================================================================
// 3. Parsing and lines
// ================================================================================================
bool MWinScriptButton::StyleCodeAt(const char* s, int length, int i, int* style, int* align)
{
  // A code needs three characters, so in a text of length 5 the last possible position is 2.
  // ParseText relies on this check when it probes l + 1 near the end.
  if (i < 0 || i + 2 >= length)
    return false;
  const char a = s[i], d = s[i + 1], b = s[i + 2];
  if ((a != '<' && a != '>') || (b != '<' && b != '>') || d < '0' || d > '5')
    return false;
  // Either output may be null when the caller only asks whether a code is there.
  if (style)
    *style = d - '0';
  if (align)
    *align = a == '<' ? (b == '<' ? MWIN_ALIGN_LEFT : MWIN_ALIGN_CENTRE) : (b == '>' ? MWIN_ALIGN_RIGHT : -1);
  return true;
}

// Walks the script once, with l as the cursor and b as the start of the open paragraph. For
// "<1>Hi<2<Yo" plus a newline, the first paragraph is style 1, centred, 3 to 5, without a line
// break because a code follows at 5. The second is style 2, left, 8 to 10, closed by the newline.
// The cursor then stands at the length, so no empty paragraph is added after it.
void MWinScriptButton::ParseText()
{
  paragraphs.clear();
  if (!hasScript || script.empty())
    return;
  const char* s = script.c_str();
  const int length = int(script.size());
  _MWinScriptParagraph current;
  int b = 0;
  for (int l = 0; l < length; ++l)
  {
    int style = 0, align = -1;
    if (StyleCodeAt(s, length, l, &style, &align))
    {
      current.style = (unsigned char)style;
      current.align = align;
      current.start = l + 3;
      l += 2;  // the code's own characters never end a paragraph
    }
    else if (l == b)
    {
      // Text that opens without a code gets 255, which StyleFor treats as the button's own colour
      // and scale.
      current.style = 255;
      current.align = -1;
      current.start = b;
    }
    int next = -1;  // where the following paragraph starts when this one ends at l
    if (s[l] == '\n' && l >= current.start)
    {
      current.end = l;
      current.lineBreak = 1;
      next = l + 1;
    }
    else if (s[l] == '\\' && l + 1 < length && s[l + 1] == 'n' && l >= current.start)
    {
      current.end = l;
      current.lineBreak = 1;
      // Both characters of the written-out break are stepped over, so neither reaches the drawn
      // text.
      next = l + 2;
    }
    else if (l == length - 1)
    {
      // The last character belongs to the text, so the exclusive end is one past it. If the script
      // ends in a code, start and end both equal the length and the paragraph is empty.
      current.end = l + 1;
      current.lineBreak = 1;
      next = length;
    }
    else if (StyleCodeAt(s, length, l + 1, nullptr, nullptr))
    {
      current.end = l + 1;
      current.lineBreak = 0;
      // The next paragraph begins on the code itself, so the following pass reads it. Two codes in
      // a row therefore give an empty paragraph between them, which counts no lines.
      next = l + 1;
    }
    if (next < 0)
      continue;
    // This is the length of the whole script, not of the paragraph.
    current.textLength = length;
    paragraphs.push_back(current);
    current = _MWinScriptParagraph();
    b = next;
    // One less than the next start, because the loop adds one.
    l = next - 1;
  }
  CalcLinesInPars();
}

// Measures with the font's drawing call, its draw flag set to 0, first for the whole text and then
// for each paragraph. It fills in lines, firstLine, linesPerPage and totalLines, from which
// scrolling and drawing work. Without a font or layout the counts stay as they were;
// CreateGraphics calls it again later.
void MWinScriptButton::CalcLinesInPars()
{
  EngFont* font = GetFont();
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!hasScript || !font || !layout)
    return;
  _Vector2d saved;
  // The font's scale is changed for measuring and put back below, since other drawing uses the
  // same font object.
  font->GetScale(&saved);
  float sx = textScaleX, sy = textScaleY;
  if (layout->fontScaleX > 0.0f && layout->fontScaleY > 0.0f)
  {
    sx *= layout->fontScaleX;
    sy *= layout->fontScaleY;
  }
  font->SetScale(sx, sy);
  const _Dimension& r = screenRect;
  const float left = r.x + layout->scriptMarginX, top = r.y + layout->scriptMarginY;
  float right = r.x + r.width - layout->scriptMarginX;
  const float bottom = r.y + r.height - layout->scriptMarginY;

  // The whole text without its codes decides whether the scroll bar is needed.
  std::string plain;
  const int length = int(script.size());
  for (int i = 0; i < length; ++i)
  {
    if (StyleCodeAt(script.c_str(), length, i, nullptr, nullptr))
    {
      // Together with the loop's own step this passes all three characters of the code.
      i += 2;
      continue;
    }
    plain += script[i];
  }
  char allShown = 1;
  // The first test uses the full width, as if there were no bar; allShown comes back 0 when the
  // text does not fit the height.
  font->DrawMultilineText(left, top, right - left, bottom - top, 0, 0, plain.c_str(), 0, 0, nullptr, nullptr, nullptr,
                          &allShown);
  scrollbarNeeded = !allShown;
  // Paragraphs are then wrapped in what the bar leaves: with width 300, margins of 10 and a bar of
  // 20, lines get 260 instead of 280.
  if (scrollbarNeeded)
    right = r.x + r.width - layout->vScrollWidth - layout->scriptMarginX;

  const float h = font->GetHeight(1);
  int running = 0;
  for (size_t n = 0; n < paragraphs.size(); ++n)
  {
    _MWinScriptParagraph& p = paragraphs[n];
    // An empty paragraph with a line break keeps this 1, so blank lines take up space.
    int lines = 1;
    if (p.end > p.start && p.end <= length)
    {
      const std::string part = script.substr(size_t(p.start), size_t(p.end - p.start));
      lines = 0;
      // The huge height keeps the text from being cut off, so the count covers every line.
      font->DrawMultilineText(left, 0, right - left, 1e9f, 0, 0, part.c_str(), 0, 0, nullptr, nullptr, &lines,
                              nullptr);
      if (lines <= 0)
      {
        DebugError(ENG_FN, "Bad num lines for string <%s>", part.c_str());
        lines = 1;
      }
    }
    // Without a break the last line is shared with the next paragraph and is counted there. A run
    // of 3 lines counts as 2, and its successor starts on the third.
    if (!p.lineBreak)
      --lines;
    // The count is stored in one byte, so a longer paragraph is recorded as 255 lines.
    p.lines = (unsigned char)std::clamp(lines, 0, 255);
    p.firstLine = running;
    running += p.lines;
  }
  // A font without height would divide by zero below; a total of 0 also keeps the bar hidden.
  if (h <= 0.0f)
  {
    linesPerPage = 1;
    totalLines = 0;
  }
  else
  {
    // Only whole lines count: height 200 with margins of 10 and lines of 24 gives 180 / 24 = 7.5,
    // so 7. At least one line is kept, even in a very low box.
    linesPerPage = std::max(1, int((r.height - 2.0f * layout->scriptMarginY) / h));
    totalLines = running;
  }
  font->SetScale(&saved);
  for (size_t n = 0; n < paragraphs.size(); ++n)
  {
    const _MWinScriptParagraph& p = paragraphs[n];
    bool bad = false;
    // Starting at the very end is allowed only for an empty paragraph, as a trailing style code
    // makes. The check comes after the font's scale is restored, so the early return below leaves
    // the font as it was found.
    if (p.start > length || (p.start == length && p.end != length))
    {
      DebugError(ENG_FN, "%d: Bad start pos %d (%d).", int(n), p.start, length);
      bad = true;
    }
    if (p.end > length)
    {
      DebugError(ENG_FN, "%d: Bad end pos %d (%d).", int(n), p.end, length);
      bad = true;
    }
    if (bad)
    {
      paragraphs.clear();
      scroll = 0;
      UpdateScrollbar();
      return;
    }
  }
}

void MWinScriptButton::UpdateScrollbar()
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  // The measured overflow and the line counts must both call for a bar; otherwise it is hidden and
  // the text gets the full width back.
  if (scrollbar && layout && scrollbarNeeded && linesPerPage < totalLines && totalLines > 0)
  {
    scrollbarShown = 1;
    textWidth = screenRect.width - layout->panelScrollWidth;  // drawn in screen units, beside r.x
    const float sbw = layout->vScrollWidth;
    scrollbar->SetDimension(layoutRect.x + layoutRect.width - sbw, layoutRect.y, sbw, layoutRect.height);
    scrollbar->Show();
    // Positions are counted in lines: 20 lines with 7 to a page scroll as far as 13. The start
    // just below 0 is what HandleMouseWheel has to allow for.
    scrollbar->SetRangeDouble(-0.1, totalLines - linesPerPage, linesPerPage, 1);
    // From here the bar works on scroll directly, and RenderTexts picks up the value on its next
    // draw.
    scrollbar->RegisterFloatVariable(&scroll, 1, 0);
    return;
  }
  scrollbarShown = 0;
  textWidth = screenRect.width;
  if (scrollbar)
    scrollbar->Hide();
}

// ================================================================================================
// 4. Drawing
// ================================================================================================
void MWinScriptButton::StyleFor(const _MWinScriptParagraph& p, _ColourRGBA* colour, float* sx, float* sy) const
{
  *colour = textColour;
  *sx = textScaleX;
  *sy = textScaleY;
  // Styles 0, 5 and 255 leave here with the button's own colour and scale.
  if (p.style < 1 || p.style > 4)
    return;
  const _MWinScriptStyle& st = styles[p.style - 1];
  *colour = {st.red, st.green, st.blue, st.alpha};
  // The style's scale multiplies the button's: 0.8 with a style of 1.5 draws at 1.2.
  if (st.scale > 0.0f)
  {
    *sx *= st.scale;
    *sy *= st.scale;
  }
}

// Finds the paragraph at the scroll position and draws downwards from there, moving y by the
// height each one reports. The font's scale and colour, and the crop area, are put back at the
// end. Without a draw device the text is still laid out, and a recorder, if there is one, still
// receives it.
void MWinScriptButton::RenderTexts()
{
  EngFont* font = GetFont();
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (paragraphs.empty() || !font || !layout)
    return;
  _Vector2d savedScale;
  _ColourRGBA savedColour;
  font->GetScale(&savedScale);
  font->GetColour(&savedColour);
  // The same rule as in CalcLinesInPars, both factors or neither, so that lines wrap where they
  // were measured.
  const float scaleFactorX = layout->fontScaleX > 0.0f && layout->fontScaleY > 0.0f ? layout->fontScaleX : 1.0f;
  const float scaleFactorY = layout->fontScaleX > 0.0f && layout->fontScaleY > 0.0f ? layout->fontScaleY : 1.0f;
  const _Dimension& r = screenRect;
  const float left = r.x + layout->scriptMarginX, right = r.x + textWidth - layout->scriptMarginX;
  const float top = r.y + layout->scriptMarginY, bottom = r.y + r.height - layout->scriptMarginY;
  font->SetScale(textScaleX * scaleFactorX, textScaleY * scaleFactorY);
  const float h = font->GetHeight(1);
  // The font is readied for the interface's space unless the frame's drawing already did.
  char prepared = 0;
  // prepared tells whether this call readied the font, and only then is it restored at the end.
  if (MWinGetDrawDevice())
    EngFontPrepareForDrawingWithOrientationIfNeeded(1, &prepared);

  // The first paragraph to draw and the lines of it to skip.
  const int L = int(scroll);
  int first = 0;
  for (int n = 0; n < int(paragraphs.size()); ++n)
    if (paragraphs[n].firstLine <= L)
      first = n;
  int skip = 0;
  if (L < paragraphs[first].firstLine + paragraphs[first].lines)
    skip = L - paragraphs[first].firstLine;
  else if (first + 1 < int(paragraphs.size()))
    ++first;
  if (first > 0 && !paragraphs[first - 1].lineBreak)
  {
    --first;
    skip = 0;
  }
  const float shift = scroll > 0.0f ? (scroll - float(L)) * h : 0.0f;
  const bool crop = mwin->IsCropOn();
  // The margins are added back, so a line scrolled halfway out is cut at the box's edge and not at
  // the text's.
  if (crop)
    MWinCropOn({left - layout->scriptMarginX, top - layout->scriptMarginY, right - left + 2 * layout->scriptMarginX,
                bottom - top + 2 * layout->scriptMarginY});
  // Shared by all script buttons: drawing repeats, so a text that cannot be laid out would
  // otherwise fill the log.
  static int multiLineWarnings = 0;
  const int length = int(script.size());
  float y = top;
  // Runs two lines past the bottom, because the upward shift can bring part of a further line into
  // view.
  for (int n = first; n < int(paragraphs.size()) && y < bottom + 2.0f * h; ++n)
  {
    const _MWinScriptParagraph& p = paragraphs[n];
    // substr throws when its start lies past the end of the string, and a start beyond the end
    // would give a wrong length.
    if (p.end > length || p.start > p.end)
    {
      DebugError(ENG_FN, p.end > length ? "Something wrong A (%d, %d)." : "Something wrong B (%d, %d).", p.start,
                 p.end);
      break;
    }
    _ColourRGBA colour;
    float sx, sy;
    StyleFor(p, &colour, &sx, &sy);
    font->SetScale(sx * scaleFactorX, sy * scaleFactorY);
    font->SetColour(&colour);
    const int align = p.align >= 0 ? p.align : textAlign;
    // x is the anchor for the alignment: between 10 and 290 it is 10 for left, 150 for centre and
    // 290 for right.
    const float x = align == MWIN_ALIGN_LEFT ? left : align == MWIN_ALIGN_CENTRE ? (left + right) * 0.5f : right;
    const std::string part = script.substr(size_t(p.start), size_t(p.end - p.start));
    float used = 0;
    int lines = 0;
    char allShown = 1;
    const float height = bottom - y + 2.0f * h;
    const char draw = MWinGetDrawDevice() ? 1 : 0;
    // Only the first paragraph can start partway through; the others are drawn from their first
    // line.
    font->DrawMultilineText(x, y - shift, right - left, height, char(align), 0, part.c_str(), draw,
                            n == first ? skip : 0, nullptr, &used, &lines, &allShown);
    if (MWinDrawRecorder* recorder = MWinGetDrawRecorder())
      recorder->Text(fontNum, align, {x, y - shift, right - left, used}, part.c_str());
    if ((lines <= 0 || used <= 0.0f) && !part.empty() && multiLineWarnings < 5)
    {
      ++multiLineWarnings;
      DebugError(ENG_FN, "Multi-line not working for paragraph %d: <%s>", n, part.c_str());
    }
    y += used;
    // Steps back one line, so the next paragraph continues on the line where this one ended.
    if (!p.lineBreak)
      y -= h;
    // A paragraph that was cut off has filled the remaining height, so nothing after it could
    // show.
    if (!allShown)
      break;
  }
  if (crop)
    MWinCropOn(drawRect);
  if (prepared)
    EngFontRestoreAfterDrawing();
  font->SetScale(&savedScale);
  font->SetColour(&savedColour);
}

void MWinScriptButton::Render()
{
  // A text changed through the button's own text operations is shown again (and parsed afresh).
  if (showsButtonText && texts[0] != script)
  {
    ClearParagraphs();
    if (!texts[0].empty())
      SetTextPointerToButtonText();
  }
  if (!onScreen || !visible || (multiplierMode && multiplier.alpha == 0.0f))
    return;
  if (!TurnOnCrop())
    return;
  const int state = GetTextureState();
  _Dimension back = screenRect;
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  // The background stops short of the scroll bar.
  if (scrollbarShown && layout)
    back.width -= layout->panelScrollWidth;
  DrawBack(state, &back);
  RenderTexts();
  TurnOffCrop();
  // Drawn after the button's crop is off, and from its own rectangle set in UpdateScrollbar.
  if (scrollbar && scrollbarShown)
    scrollbar->Render();
}

void MWinScriptButton::DimensionChanged()
{
  if (aliveMarker && hasScript)  // not during the base's construction
  {
    // A new width changes the wrapping, so the lines are counted before the bar is decided on
    // again.
    CalcLinesInPars();
    UpdateScrollbar();
  }
  MWinButton::DimensionChanged();
}

char MWinScriptButton::CreateGraphics()
{
  MWinButton::CreateGraphics();
  // Text set before a font was available skipped its measuring, so it is counted here.
  CalcLinesInPars();
  UpdateScrollbar();
  return 1;
}

// ================================================================================================
// 5. Input
// ================================================================================================
bool MWinScriptButton::ScrollbarTakes() const
{
  // Dragging counts as well as hovering, so a drag goes on when the pointer slips off the bar.
  // Mouse input elsewhere on the box is answered with 0, as not handled.
  return scrollbar && scrollbarShown && (scrollbar->IsDragging() || scrollbar->IsPointerOver());
}

char MWinScriptButton::HandleMouseButton(int button, char down, int unused)
{
  return ScrollbarTakes() ? scrollbar->HandleMouseButton(button, down, unused) : 0;
}

char MWinScriptButton::HandleDoubleClick(int button)
{
  return ScrollbarTakes() ? scrollbar->HandleDoubleClick(button) : 0;
}

void MWinScriptButton::CancelPress()
{
  pressed = 0;
  if (scrollbar)
    scrollbar->CancelPress();
}

char MWinScriptButton::HandleMouseMove() { return ScrollbarTakes() ? scrollbar->HandleMouseMove() : 0; }

char MWinScriptButton::IsCapturingInput() { return scrollbar ? scrollbar->IsCapturingInput() : 0; }

char MWinScriptButton::HandleMouseWheel(int steps)
{
  if (!scrollbar || !scrollbarShown)
    return 0;
  const float before = scroll;
  const char handled = scrollbar->HandleMouseWheel(steps);
  // The range starts at -0.1, so a small step up from below 1 cannot reach the top: go there directly.
  if (scroll == before && scroll > 0.0f && steps > 0)
  {
    scroll = 0;
    // scroll was written behind the bar's back, so the bar has to read it again.
    scrollbar->UpdateFromVariable(0);
    RequestRender();
  }
  return handled;
}

char MWinScriptButton::HandleKeyDown(int key)
{
  // While the bar is shown it gets the keys, and the key callback is called only without it.
  if (scrollbar && scrollbarShown)
    return scrollbar->HandleKeyDown(key);
  return keyCallback ? keyCallback(key, this) : 0;
}

char MWinScriptButton::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (!data)
    return 0;
  // Each row maps an input kind to a key; whenPressed chooses whether it acts on the press (1) or
  // on the release (0).
  static const struct
  {
    int kind;
    char whenPressed;
    int key;
  } kMap[] = {{0, 0, MWIN_KEY_PAGE_DOWN}, {1, 0, MWIN_KEY_PAGE_UP}, {2, 0, MWIN_KEY_PAGE_UP},
              {8, 1, MWIN_KEY_UP},        {9, 1, MWIN_KEY_DOWN},    {10, 1, MWIN_KEY_PAGE_UP},
              {11, 1, MWIN_KEY_PAGE_DOWN}};
  for (const auto& m : kMap)
    if (m.kind == data->kind)
    {
      // A listed kind returns 1 for both press and release, even though only one of them acts.
      // Going through HandleKeyDown means the key callback gets the key when no bar is shown.
      if ((data->pressed != 0) == (m.whenPressed != 0))
        HandleKeyDown(m.key);
      return 1;
    }
  return 0;
}

char MWinScriptButton::HandleControllerRightStickInput(const _Vector2d* stick)
{
  // Deflections under 0.1 are ignored, so a stick resting slightly off centre does not scroll.
  if (!scrollbar || !scrollbarShown || !stick || std::fabs(stick->y) < 0.1f)
    return 0;
  // Scaling by the frame time keeps the speed independent of the frame rate: 0.5 during a 0.02 s
  // frame passes 0.01.
  scrollbar->MoveBy(double(stick->y) * EngMainFrameTime, 1);
  return 1;
}

void MWinScriptButton::GainFocus()
{
  MWinButton::GainFocus();
  if (scrollbar)
    scrollbar->GainFocus();
}

void MWinScriptButton::LoseFocus()
{
  MWinButton::LoseFocus();
  if (scrollbar)
    scrollbar->LoseFocus();
}
