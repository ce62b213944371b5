// Script button: paragraphs from newlines and style codes, line counts, the scroll bar and drawing.
#include "MWinScriptButton.h"
#include "MWinTestSupport.h"
#include "MWinVertScrollbar.h"

namespace
{
class MWinScriptButtonTest : public MWinStartedTest
{
protected:
  void SetUp() override
  {
    MWinStartedTest::SetUp();
    // Letters a..e advance 6, a blank 2; line height 10.
    float advances[256] = {};
    for (int c = 'a'; c <= 'e'; ++c)
      advances[c] = 6;
    advances[' '] = 2;
    ASSERT_TRUE(font.TestCreateFromAdvances(advances, 10));
    mwin->GetFonts()->AddFontPointer(nullptr, &font);
    window = AddWindow(collection, "W", 0, 0, 640, 480);
    script = window->AddScriptButton("Script", MWIN_TEXBUT_NONE, 10, 10, 200, 0);
    ASSERT_NE(script, nullptr);
    layout = script->GetLayoutSettings();
  }
  // Makes the button exactly tall enough for n lines.
  void SetLinesHigh(int n)
  {
    script->SetDimension(10.0f, 10.0f, 200.0f, float(n) * 10 + 2 * layout->scriptMarginY + 0.5f);
    script->Relayout();
  }
  struct Par
  {
    int style, align, start, end;
    char lineBreak;
    bool operator==(const Par&) const = default;
  };
  std::vector<Par> Pars() const
  {
    std::vector<Par> out;
    for (const auto& p : script->GetParagraphs())
      out.push_back({p.style, p.align, p.start, p.end, p.lineBreak});
    return out;
  }
  EngFont font;
  MWinWindow* window = nullptr;
  MWinScriptButton* script = nullptr;
  const _MWinLayoutSettings* layout = nullptr;
};
}  // namespace

TEST_F(MWinScriptButtonTest, ParsesNewlinesAndStyleCodes)
{
  SetLinesHigh(10);
  const struct
  {
    const char* text;
    std::vector<Par> pars;
  } cases[] = {
    {"ab\ncd", {{255, -1, 0, 2, 1}, {255, -1, 3, 5, 1}}},
    {"ab\\ncd", {{255, -1, 0, 2, 1}, {255, -1, 4, 6, 1}}},
    {"<1<ab>2>cd", {{1, 0, 3, 5, 0}, {2, 2, 8, 10, 1}}},
    {"<3>ab", {{3, 1, 3, 5, 1}}},
    {">4<ab", {{4, -1, 3, 5, 1}}},
    {">7>ab", {{255, -1, 0, 5, 1}}},                      // no code: the digit is above 5
    {"ab<1<", {{255, -1, 0, 2, 0}, {1, 0, 5, 5, 1}}},   // a trailing code ends the text cleanly
    {"ab\n\ncd", {{255, -1, 0, 2, 1}, {255, -1, 3, 3, 1}, {255, -1, 4, 6, 1}}},
    {"", {}},
  };
  for (const auto& c : cases)
  {
    script->SetTextPointer(c.text);
    EXPECT_EQ(Pars(), c.pars) << c.text;
  }
}

TEST_F(MWinScriptButtonTest, LinesCountAndAParagraphWithoutBreakSharesItsLastLine)
{
  SetLinesHigh(10);
  script->SetTextPointer("<1<ab>2>cd\nbe\n\nad");
  const auto& pars = script->GetParagraphs();
  ASSERT_EQ(pars.size(), 5u);
  EXPECT_EQ(pars[0].lines, 0);  // continues on the next paragraph's line
  EXPECT_EQ(pars[1].lines, 1);
  EXPECT_EQ(pars[2].firstLine, 1);
  EXPECT_EQ(pars[3].lines, 1);  // the empty paragraph counts one line
  EXPECT_EQ(pars[4].firstLine, 3);
  EXPECT_EQ(script->GetTotalLines(), 4);
  // Long words wrap: "aaaa bbbb" is 50 units, wrapped in a box narrower than that.
  script->SetDimension(10.0f, 10.0f, 40 + 2 * layout->scriptMarginX, 200.0f);
  script->Relayout();
  script->SetTextPointer("aaaa bbbb");
  EXPECT_EQ(script->GetTotalLines(), 2);
}

TEST_F(MWinScriptButtonTest, ScrollBarOnlyWhenTheTextDoesNotFit)
{
  SetLinesHigh(3);
  script->SetTextPointer("a\nb\nc");
  EXPECT_FALSE(script->IsScrollbarShown());
  EXPECT_FLOAT_EQ(script->GetTextWidth(), 200);
  script->SetTextPointer("a\nb\nc\nd");
  ASSERT_TRUE(script->IsScrollbarShown());
  EXPECT_EQ(script->GetLinesPerPage(), 3);
  EXPECT_DOUBLE_EQ(script->GetScrollbar()->GetMin(), -0.1);
  EXPECT_DOUBLE_EQ(script->GetScrollbar()->GetMax(), 1);
  EXPECT_FLOAT_EQ(script->GetTextWidth(), 200 - layout->panelScrollWidth);
  // Keys scroll through the bar; the wheel back to the top goes all the way.
  script->GainFocus();
  EXPECT_TRUE(script->HandleKeyDown(MWIN_KEY_DOWN));
  EXPECT_FLOAT_EQ(script->GetScrollPos(), 1);
  script->GetScrollbar()->SetPosDouble(0.5, 0, 0, 0);
  EXPECT_FLOAT_EQ(script->GetScrollPos(), 0.5f);
  EXPECT_TRUE(script->HandleMouseWheel(1));  // a step of 1 would pass the -0.1 minimum
  EXPECT_FLOAT_EQ(script->GetScrollPos(), 0);
}

TEST_F(MWinScriptButtonTest, StylesAndTheCallersTextStayUntouched)
{
  script->SetStyle(0, 1, 0, 0, 1, 2);
  EXPECT_TRUE(TestLogContains("Style 0 is the button style and cannot be changed"));
  script->SetStyle(5, 1, 0, 0, 1, 2);
  EXPECT_TRUE(TestLogContains("Invalid style num 5"));
  SetLinesHigh(10);
  const std::string original = "<1<ab>2>cd\\nde";
  std::string buffer = original;
  script->SetTextPointer(buffer.c_str());
  buffer.assign("xxxxxxxxxxxxxx");  // the caller may reuse the buffer
  recorder.Reset();
  mwin->RenderMain();
  std::vector<std::string> texts;
  for (const auto& t : recorder.texts)
    texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"ab", "cd", "de"}));
  // The first two share a line: the second is drawn at the same height.
  ASSERT_EQ(recorder.texts.size(), 3u);
  EXPECT_FLOAT_EQ(recorder.texts[0].area.y, recorder.texts[1].area.y);
  EXPECT_GT(recorder.texts[2].area.y, recorder.texts[1].area.y);
  EXPECT_EQ(recorder.texts[1].align, MWIN_ALIGN_RIGHT);
}

TEST_F(MWinScriptButtonTest, ButtonTextChangesAreShownAgain)
{
  SetLinesHigh(10);
  script->SetText("ab");
  script->SetTextPointerToButtonText();
  EXPECT_EQ(script->GetParagraphs().size(), 1u);
  script->SetText("ab\ncd");
  mwin->RenderMain();
  EXPECT_EQ(script->GetParagraphs().size(), 2u);
  script->SetText("");
  script->SetTextPointerToButtonText();
  EXPECT_TRUE(TestLogContains("No text"));
}
