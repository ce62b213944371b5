// MWinScriptButton.h - the formatted text box (button kind 14): a long text of paragraphs, word-wrapped
// to its width, with style codes for colour, size and alignment, and its own scroll bar "Script_VS"
// when the text does not fit.
//
// Text format: a style code is three characters '<' or '>', a digit 0..5, '<' or '>' ("<d<" left,
// "<d>" centred, ">d>" right, ">d<" the button's alignment) and always begins a paragraph. A paragraph
// ends at a newline, at the two characters backslash and 'n', at the end of the text (each a line
// break) or where a style code follows (no line break: the next paragraph continues on its last line).
// The script never writes into the text it shows: paragraphs are copied out for measuring and drawing.
#pragma once

#include "MWinButton.h"

#include <string>
#include <vector>

class MWinVertScrollbar;

struct _MWinScriptParagraph
{
  unsigned char style = 255;  // 0..5 from a code, 255 none
  int align = -1;             // -1 the button's alignment, 0 left, 1 centre, 2 right
  int start = 0;              // after the style code
  int end = 0;                // exclusive; line-break characters are not part of the paragraph
  int textLength = 0;
  char lineBreak = 0;
  unsigned char lines = 0;
  int firstLine = 0;
};

struct _MWinScriptStyle
{
  float red = 1, green = 1, blue = 1, alpha = 1;
  float scale = 0;  // 0 or less: no extra scale
};

class MWinScriptButton : public MWinButton
{
public:
  // Kind 14 with an empty text; the scroll bar is made when the root has textures.
  MWinScriptButton(MWin* mwin, const char* id, MWinGroup* group, const char* texButId, float x, float y, float w,
                   float h);
  ~MWinScriptButton() override;

  // Shows the button's own text (fetched again from its language token first). "No text" without one.
  void SetTextPointerToButtonText();
  // Shows the caller's text (copied: the caller's buffer may change or go away afterwards).
  void SetTextPointer(const char* text);
  // Sets the button's text and shows it.
  void SetScriptText(const char* text);
  // Styles 1..4 only; does not re-parse.
  void SetStyle(int number, float red, float green, float blue, float alpha, float scale);
  void ParseText();
  void CalcLinesInPars();
  void RenderTexts();

  const std::vector<_MWinScriptParagraph>& GetParagraphs() const { return paragraphs; }
  int GetLinesPerPage() const { return linesPerPage; }
  int GetTotalLines() const { return totalLines; }
  bool IsScrollbarShown() const { return scrollbarShown != 0; }
  float GetTextWidth() const { return textWidth; }
  float GetScrollPos() const { return scroll; }
  MWinVertScrollbar* GetScrollbar() const { return scrollbar; }
  // Whether a style code stands at position i of text (length length), and what it says.
  static bool StyleCodeAt(const char* text, int length, int i, int* style, int* align);

  // ---- Virtual operations ------------------------------------------------------------------------------
  char CreateGraphics() override;
  // A new size re-measures the lines and places the scroll bar again.
  void DimensionChanged() override;
  void Render() override;
  char HandleMouseButton(int button, char down, int unused) override;
  char HandleDoubleClick(int button) override;
  void CancelPress() override;
  char HandleMouseMove() override;
  char HandleMouseWheel(int steps) override;
  char HandleKeyDown(int key) override;
  char ProcessControllerInput(const _MWinControllerInputData* data) override;
  char HandleControllerRightStickInput(const _Vector2d* stick) override;
  char IsCapturingInput() override;
  void GainFocus() override;
  void LoseFocus() override;

private:
  void UpdateScrollbar();
  void ClearParagraphs();
  bool ScrollbarTakes() const;
  // The colour and scale a paragraph is drawn with.
  void StyleFor(const _MWinScriptParagraph& p, _ColourRGBA* colour, float* scaleX, float* scaleY) const;

  // The text the paragraphs index: a copy of the button's text or of the caller's.
  std::string script;
  char hasScript = 0;
  char showsButtonText = 0;
  std::vector<_MWinScriptParagraph> paragraphs;
  float scroll = 0;
  _MWinScriptStyle styles[4];
  int linesPerPage = 0, totalLines = 0;
  char scrollbarNeeded = 0;
  float textWidth = 0;
  char scrollbarShown = 0;
  MWinVertScrollbar* scrollbar = nullptr;
};

// Makes a script button in the window's current group (the window's AddScriptButton). Null on failure.
MWinScriptButton* MWinAddScriptButton(MWinWindow* window, const char* id, const char* texButId, float x, float y,
                                      float w, float h);
