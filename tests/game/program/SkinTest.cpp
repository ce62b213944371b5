// SkinTest.cpp - the interface skin: every texture button registered as the skin's definition gives it,
// the layout metrics, the game's settings changes, the interface font's checks and the atlas pixels.
#include "../../Engine/MWin/MWinTestSupport.h"

#include "EngTextureGL.h"
#include "MWinPopups.h"
#include "ZorvikSkin.h"

#include <sstream>
#include <unistd.h>

namespace
{
// The texture buttons as the skin defines them: name (standard rows start with their number), state
// images, horizontal and vertical draw style, draw extra, colour multipliers.
const char* const kTexButTable = R"(Back | normal (0.002, 0.502, 0.123, 0.623) | 2, 0.165, 5.1 | 2, 0.12, 2.9 | - | -
Back1 | normal (0.002, 0.501, 0.123, 0.623) | 2, 0.141, 4.8 | 2, 0.134, 3.2 | - | -
Back2 | normal (0.126, 0.5005, 0.25, 0.624) | 2, 0.25, 10 | 2, 0.062, 2.1 | - | -
Back3 | normal (0.25, 0.5, 0.375, 0.625); disabled (0.3804, 0.3811, 0.4925, 0.4923) | 2, 0.057, 3.6 | 2, 0.043, 2.3 | - | -
BackTransparent | normal (0.126, 0.375, 0.251, 0.499) | 2, 0.093, 4.8 | 2, 0.082, 3.3 | - | -
BigArrowDown | all four (0.8757, 0.002, 0.9995, 0.1218) | 0 | 0 | - | normal 0.862, 0.862, 0.862, 1; pressed 0.767, 0.767, 0.767, 1; disabled 0.276, 0.276, 0.276, 1
BigArrowDownLeft | all four (0.8742, 0.1234, 0.9995, 0.2475) | 0 | 0 | - | normal 0.877, 0.877, 0.877, 1; pressed 0.726, 0.726, 0.726, 1; disabled 0.295, 0.295, 0.295, 1
BigArrowDownRight | all four (0.8742, 0.2476, 0.9995, 0.3738) | 0 | 0 | - | normal 0.859, 0.859, 0.859, 1; pressed 0.729, 0.729, 0.729, 1; disabled 0.282, 0.282, 0.282, 1
BigArrowLeft | all four (0.5019, 0.0005, 0.6206, 0.1233) | 0 | 0 | - | normal 0.862, 0.862, 0.862, 1; pressed 0.729, 0.729, 0.729, 1; disabled 0.292, 0.292, 0.292, 1
BigArrowRight | all four (0.6274, 0.0005, 0.7451, 0.1233) | 0 | 0 | - | normal 0.856, 0.856, 0.856, 1; pressed 0.742, 0.742, 0.742, 1; disabled 0.286, 0.286, 0.286, 1
BigArrowUp | all four (0.7516, 0.002, 0.8744, 0.1218) | 0 | 0 | - | normal 0.83, 0.83, 0.83, 1; pressed 0.751, 0.751, 0.751, 1; disabled 0.273, 0.273, 0.273, 1
Black | normal (0.0346, 0.3965, 0.0936, 0.4842) | 2, 0.25, 10 | 2, 0.25, 10 | - | -
Black2 | normal (0.0346, 0.3965, 0.0936, 0.4842) | 2, 0.25, 10 | 2, 0.25, 10 | - | -
Go | normal (0, 0.002, 0.1245, 0.123); over (0, 0.127, 0.124, 0.248); pressed (0, 0.252, 0.121, 0.373); disabled (0.0005, 0.3755, 0.1215, 0.4995) | 2, 0.25, 10 | 2, 0.25, 10 | - | -
Green | normal (0.415, 0.293, 0.467, 0.325) | 0 | 0 | - | -
Hbar2End | normal (0.5913, 0.4394, 0.6213, 0.498) | 0 | 0 | - | -
Hbar2End2 | normal (0.5007, 0.4394, 0.5337, 0.498) | 0 | 0 | - | -
Hbar2Main | normal (0.5378, 0.4394, 0.5872, 0.498) | 0 | 0 | - | -
HbarEnd | normal (0.5913, 0.375, 0.6213, 0.4376) | 0 | 0 | - | -
HbarEnd2 | normal (0.5025, 0.375, 0.5327, 0.4376) | 0 | 0 | - | -
HbarMain | normal (0.5409, 0.375, 0.5935, 0.4376) | 0 | 0 | - | -
HorzLine | normal (0.8735, 0.876, 0.9995, 0.906) | 2, 0.106, 6.2 | 1, 0.16, 4 | - | -
LineHorz | normal (0.8735, 0.876, 0.9995, 0.906) | 2, 0.106, 6.2 | 1, 0.16, 4 | - | -
LineVert | normal (0.9695, 0.7518, 0.999, 0.8755) | 1, 0.04, 5 | 2, 0.055, 2.3 | - | -
Main | normal (0, 0.002, 0.1245, 0.123); over (0, 0.127, 0.124, 0.248); pressed (0, 0.252, 0.121, 0.373); disabled (0.0005, 0.3755, 0.1215, 0.4995) | 2, 0.151, 4.5 | 2, 0.176, 3.5 | - | -
MenuBottomStripe | normal (0.753, 0.94, 0.997, 0.998) | 2, 0.151, 4.1 | 0 | - | -
MenuTopBar | normal (0.503, 0.75, 0.747, 0.997) | 2, 0.151, 4.1 | 1, 0.25, 0 | - | -
MenuTopKrLogo | normal (0.002, 0.752, 0.498, 0.873); over (0.002, 0.877, 0.498, 0.998) | 0 | 0 | - | -
Option | normal (0.376, 0.0005, 0.4979, 0.1215); over (0.376, 0.127, 0.4973, 0.248); pressed (0.3757, 0.252, 0.4979, 0.373); disabled (0.3765, 0.377, 0.498, 0.498) | 2, 0.145, 4.6 | 2, 0.128, 3.7 | - | -
Start | normal (0.252, 0.001, 0.373, 0.124); over (0.252, 0.126, 0.373, 0.249); pressed (0.252, 0.251, 0.373, 0.374); disabled (0.0005, 0.3755, 0.1215, 0.499) | 2, 0.25, 10 | 2, 0.3, 10 | - | -
Stop | normal (0.127, 0.0015, 0.2485, 0.124); over (0.127, 0.1255, 0.2485, 0.2485); pressed (0.127, 0.2505, 0.2485, 0.3735); disabled (0.0005, 0.3755, 0.1215, 0.498) | 2, 0.25, 10 | 2, 0.301, 10 | - | -
TutArrow | normal (0.256, 0.381, 0.372, 0.497); pressed (0.25, 0.381, 0.372, 0.497); disabled (0.252, 0.377, 0.373, 0.498) | 0 | 0 | - | -
White | normal (0.776, 0.9625, 0.971, 0.9735) | 0 | 0 | - | -
Z_FixMWinProb | none | 0 | 0 | - | -
0 | StdWinBack | normal (0.126, 0.499, 0.25, 0.624) | 2, 0.25, 10 | 2, 0.25, 10 | - | -
1 | StdWinTitle | normal (0.126, 0.499, 0.25, 0.624) | 2, 0.25, 10 | 2, 0.25, 10 | - | -
2 | StdButtonHide | normal (0.394, 0.5, 0.734, 0.623) | 2, 0.222, 7.6 | 0 | - | -
3 | StdButtonBack | normal (0.126, 0.501, 0.25, 0.624) | 2, 0.25, 10 | 2, 0.25, 10 | - | -
4 | StdButtonBack2 | normal (0.25, 0.5, 0.375, 0.625) | 2, 0.25, 10 | 2, 0.25, 10 | - | -
5 | StdLeftArrow | normal (0.503, 0.255, 0.619, 0.371) | 1, 0.179, 3.8 | 1, 0.083, 1.2 | - | -
6 | StdRightArrow | normal (0.629, 0.253, 0.747, 0.369) | 1, 0.179, 3.8 | 1, 0.083, 1.2 | - | -
7 | StdUpArrow | normal (0.75, 0.129, 0.868, 0.243) | 1, 0.179, 3.8 | 1, 0.083, 1.2 | - | -
8 | StdDownArrow | normal (0.75, 0.256, 0.868, 0.374) | 1, 0.179, 3.8 | 1, 0.083, 1.2 | - | -
9 | StdScrollButton | normal (0.749, 0.395, 0.874, 0.482) | 2, 0.246, 6.6 | 0 | - | -
10 | StdScrollBack | normal (0.376, 0.002, 0.498, 0.122) | 2, 0.088, 2.6 | 2, 0.074, 1.8 | - | -
11 | StdVScrollButton | normal (0.891, 0.376, 0.979, 0.499) | 1, 0.25, 10 | 2, 0.327, 3.5 | - | -
12 | StdVScrollBack | normal (0.759, 0.503, 0.869, 0.62) | 1, 0.097, 4 | 2, 0.1, 1.9 | - | -
13 | StdListOpenMain | normal (0.001, 0.023, 0.122, 0.104) | 2, 0.179, 3.8 | 1, 0.083, 1.2 | - | -
14 | StdListOpenTop | normal (0.001, 0.008, 0.122, 0.023) | 2, 0.179, 3.8 | 2, 0.083, 1.2 | - | -
15 | StdListOpenBot | normal (0.001, 0.104, 0.122, 0.121) | 2, 0.179, 3.8 | 2, 0.083, 1.2 | - | -
16 | StdListOpenSel | normal (0.001, 0.275, 0.122, 0.351) | 2, 0.179, 3.8 | 1, 0.083, 1.2 | - | -
17 | StdCheckButton | normal (0.001, 0.252, 0.122, 0.373) | 0 | 0 | - | -
18 | StdUnCheckButton | normal (0.002, 0.002, 0.123, 0.123) | 0 | 0 | - | normal 0.71, 0.71, 0.71, 1
19 | StdTabPanelHeading | normal (0.517, 0.756, 0.735, 0.974) | 2, 0.189, 3.9 | 0 | - | -
20 | StdTabPanelVertDiv | normal (0.97, 0.751, 0.999, 0.874) | 1, 0.04, 5 | 1, 0.22, 13 | - | -
21 | StdTabPanelRowBack1 | normal (0.381, 0.124, 0.495, 0.251) | 2, 0.063, 3.1 | 2, 0.083, 1.2 | - | -
22 | StdTabPanelRowBack2 | normal (0.381, 0.251, 0.495, 0.376) | 2, 0.063, 3.1 | 2, 0.083, 1.2 | - | -
23 | StdTabPanelRowSel | normal (0.018, 0.261, 0.104, 0.37) | 2, 0.25, 10 | 2, 0.25, 10 | - | -
24 | StdTabPanelRowEmpty | none | 2, 0.25, 10 | 2, 0.25, 10 | - | -
25 | StdBackHeading | normal (0.506, 0.756, 0.744, 0.974) | 2, 0.189, 3.9 | 0 | - | -
26 | StdBackMain | normal (0.506, 0.777, 0.744, 0.995) | 2, 0.189, 3.9 | 2, 0.185, 3.3 | - | -
27 | StdPushButton | normal (0, 0.002, 0.124, 0.123); over (0, 0.127, 0.124, 0.248); pressed (0, 0.252, 0.121, 0.373); disabled (0.001, 0.375, 0.122, 0.5) | 2, 0.151, 4.5 | 2, 0.176, 3.5 | - | -
28 | StdTextEdit | normal (0.376, 0.001, 0.498, 0.122); over (0.376, 0.127, 0.497, 0.248); pressed (0.376, 0.252, 0.498, 0.373); disabled (0.377, 0.377, 0.498, 0.498) | 2, 0.145, 4.6 | 2, 0.128, 3.7 | - | -
29 | StdChoice | as StdTextEdit | 2, 0.145, 4.6 | 2, 0.128, 3.7 | - | -
30 | StdPanel | as StdTextEdit | 2, 0.145, 4.6 | 2, 0.128, 3.7 | - | -
31 | StdBlack | normal (0.502, 0.127, 0.623, 0.249) | 2, 0.254, 7.5 | 2, 0.248, 4.9 | - | -
32 | StdWhite | normal (0.624, 0.127, 0.749, 0.249) | 2, 0.254, 7.5 | 2, 0.248, 4.9 | - | -
33 | StdProgress | normal (0.749, 0.395, 0.874, 0.482) | 2, 0.246, 6.6 | 0 | - | -
34 | StdOutline | normal (0.126, 0.375, 0.251, 0.499) | 2, 0.093, 4.8 | 2, 0.082, 3.3 | 5, 4.3, 3.4 | normal 0, 1, 0.81, 1)";

// The layout metrics: field, then Normal, IPhonePortrait, IPhoneLandscape, IPadPortrait, IPadLandscape.
const char* const kMetricsTable = R"(default button width (used when a button is added with a negative width) | 60 | 60 | 60 | 60 | 60
default button height (negative height) | 20 | 45 | 50 | 30 | 35
the first value after the default button height | 3 | 3 | 3 | 3 | 3
the second value after the default button height | 3 | 6 | 6 | 3 | 3
font scale multiplier, horizontal (0 = none; applied only when both are above 0) | 0 | 2.5 | 1.7 | 1.6 | 1.4
font scale multiplier, vertical | 0 | 1.5 | 1.8 | 1 | 1.5
text edit: text inset from the left edge | 4.5 | 10 | 5 | 7 | 5
the value after the text-edit inset | 0 | 0 | 0 | 0 | 0
tab panel metric | 7.1 | 2 | 6 | 6.6 | 6
arrow size (width of a choice's arrows, length of a scroll bar's arrow buttons) | 12 | 30 | 30 | 25 | 20
arrow height (choice) | 12 | 30 | 30 | 20 | 20
arrow margin from the button's edge | 3 | 3 | 3 | 3 | 3
bar thickness of sliders and horizontal scroll bars | 14 | 27.1 | 35 | 20 | 25
horizontal scroll bar thumb length | 27.1 | 75 | 45.1 | 44.3 | 45.1
vertical scroll bar width | 12.3 | 40 | 40 | 28.9 | 20
vertical scroll bar thumb length | 24.8 | 30.1 | 40.9 | 40.1 | 30.2
width of the scroll strip beside panels and script texts | 13.7 | 42.1 | 42.2 | 30.1 | 22
the value after the scroll strip width | 17 | 30.2 | 49.8 | 20.7 | 30.1
horizontal scroll track end margin | 3 | 3 | 3 | 3 | 3
vertical scroll track end margin | 3 | 3 | 3 | 3 | 3
list arrows: width | 12 | 23.2 | 16.7 | 20.6 | 16
list arrows: height of the up and down pair | 15.6 | 25.5 | 32.1 | 16.1 | 32.5
list arrows: right margin | 3 | 5.8 | 3 | 5 | 3
check box width | 12 | 25.3 | 18.3 | 17.3 | 13.6
check box height | 12 | 13.5 | 14.3 | 9.8 | 11.2
check box gap beside the text | 1 | 5.7 | 3.6 | 4.1 | 3.3
check box margin from the button's edge | 3 | 5.2 | 5 | 5.7 | 5.1)";

// One row of kTexButTable in comparable form. Arrays of four are indexed by button state: 0
// normal, 1 over, 2 pressed, 3 disabled. Cells the row leaves out stay zero or false, and those
// defaults are compared with the registered button too, so a button with an unexpected extra or
// colour fails as well.
struct Expected
{
  // Number of a standard button, from the leading cell of a seven-cell row; -1 marks the game's
  // own buttons, for which the standard lookup is skipped.
  int standard = -1;
  std::string name;
  bool set[4] = {};
  // Left, top, right and bottom for each state, as fractions of the atlas picture.
  float rect[4][4] = {};
  float style[6] = {};  // horizontal mode, fraction, size, vertical mode, fraction, size
  // Extra width, extra top and extra bottom, in the order the test compares them.
  float extra[3] = {};
  // Kept apart from set, because a state can have a picture and no multiplier: the big arrows have
  // a picture for all four states but no colour for the over state.
  bool coloured[4] = {};
  float colour[4][4] = {};
};

// Cuts s at each occurrence of by and keeps empty pieces. Text without the separator comes back as
// a single piece, so a cell with one state needs no special case. The separator must not be empty,
// or start would not advance.
std::vector<std::string> Split(const std::string& s, const std::string& by)
{
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = s.find(by, start)) != std::string::npos; start = at + by.size())
    out.push_back(s.substr(start, at - start));
  // The piece after the last separator, or the whole text when there was none.
  out.push_back(s.substr(start));
  return out;
}

// Picks the numbers out of a cell and drops the words around them: "normal (0.002, 0.502, 0.123,
// 0.623)" gives four values, and the words of "all four (...)" give none. A word counts as a
// number by its first character, so a lone "-" must not be passed in: std::stof would throw on it.
std::vector<float> Numbers(const std::string& s)
{
  std::vector<float> out;
  // Commas and brackets become spaces in a copy, so that the stream extraction below splits on
  // white space alone.
  std::string t = s;
  for (char& c : t)
    if (c == ',' || c == '(' || c == ')')
      c = ' ';
  std::istringstream in(t);
  for (std::string w; in >> w;)
    if ((w[0] >= '0' && w[0] <= '9') || w[0] == '-' || w[0] == '.')
      out.push_back(std::stof(w));
  return out;
}

// Turns a state's word into its index in the button's state array; the order of the names must
// match that array. An unknown word gives -1, which the parser reports together with the table
// line.
int StateIndex(const std::string& word)
{
  static const char* const names[] = {"normal", "over", "pressed", "disabled"};
  for (int i = 0; i < 4; ++i)
    if (word == names[i])
      return i;
  return -1;
}

// Reads kTexButTable line by line into Expected records, in table order. A cell naming another
// button is resolved against the rows already read, so the row it refers to has to stand above it.
std::vector<Expected> ParseTexButs()
{
  std::vector<Expected> out;
  std::istringstream in(kTexButTable);
  for (std::string line; std::getline(in, line);)
  {
    // The separator includes its spaces, so the cells come out trimmed and can be compared
    // directly with "-" and "none".
    std::vector<std::string> f = Split(line, " | ");
    Expected e;
    // Standard rows have seven cells because of the leading number. Removing it leaves name,
    // states, horizontal style, vertical style, extra and colours at the same indices, 0 to 5, for
    // both kinds of row.
    if (f.size() == 7)
    {
      e.standard = std::stoi(f[0]);
      f.erase(f.begin());
    }
    e.name = f[0];
    const std::string& states = f[1];
    if (states.rfind("as ", 0) == 0)
    {
      // Only the pictures are shared: "as StdTextEdit" takes over the set flags and rectangles of
      // row 28, while StdChoice and StdPanel still read style, extra and colours from their own
      // cells.
      for (const Expected& other : out)
        if (other.name == states.substr(3))
        {
          memcpy(e.set, other.set, sizeof(e.set));
          memcpy(e.rect, other.rect, sizeof(e.rect));
        }
    }
    else if (states.rfind("all four", 0) == 0)
    {
      // One rectangle serves the four states, which then differ just by their colour multipliers.
      const std::vector<float> r = Numbers(states);
      for (int s = 0; s < 4; ++s)
      {
        e.set[s] = true;
        std::copy(r.begin(), r.end(), e.rect[s]);
      }
    }
    else if (states != "none")
      for (const std::string& part : Split(states, "; "))
      {
        // The state's word is whatever stands before the first space, for example "disabled" in
        // "disabled (0.3804, 0.3811, 0.4925, 0.4923)".
        const int s = StateIndex(part.substr(0, part.find(' ')));
        const std::vector<float> r = Numbers(part);
        EXPECT_TRUE(s >= 0 && r.size() == 4) << line;
        e.set[s] = true;
        std::copy(r.begin(), r.end(), e.rect[s]);
      }
    // Horizontal values land in style[0] to style[2], vertical ones in style[3] to style[5]. A
    // cell of just "0" fills the mode and leaves fraction and size at zero, so "0" in the vertical
    // cell of StdProgress sets style[3] alone.
    for (int axis = 0; axis < 2; ++axis)
    {
      const std::vector<float> v = Numbers(f[2 + axis]);
      for (size_t i = 0; i < v.size(); ++i)
        e.style[axis * 3 + i] = v[i];
    }
    // The dash means no extra and has to be tested before parsing, since Numbers would take it for
    // the start of a number.
    if (f[4] != "-")
    {
      const std::vector<float> v = Numbers(f[4]);
      std::copy(v.begin(), v.end(), e.extra);
    }
    // Colours are listed per state like the rectangles, but without brackets; states not named
    // keep coloured false.
    if (f[5] != "-")
      for (const std::string& part : Split(f[5], "; "))
      {
        const int s = StateIndex(part.substr(0, part.find(' ')));
        const std::vector<float> c = Numbers(part);
        EXPECT_TRUE(s >= 0 && c.size() == 4) << line;
        e.coloured[s] = true;
        std::copy(c.begin(), c.end(), e.colour[s]);
      }
    out.push_back(e);
  }
  return out;
}

// The toolkit root (device type 0) with the game's data folder as the current folder.
class SkinTest : public MWinTest
{
protected:
  // The folder is changed before the toolkit is set up, so that relative paths such as
  // Data/Main/1210.dat resolve from then on. The previous folder is stored first because TearDown
  // goes back to it.
  void SetUp() override
  {
    ASSERT_TRUE(getcwd(oldDir, sizeof(oldDir)));
    ASSERT_EQ(chdir(ZORVIK_BUILD_DIR), 0);
    MWinTest::SetUp();
  }
  void TearDown() override
  {
    // The toolkit is taken down while the data folder is still current, and the folder restored
    // afterwards. The current folder belongs to the whole process, so leaving it changed would
    // affect the tests that follow.
    MWinTest::TearDown();
    EXPECT_EQ(chdir(oldDir), 0);
  }
  // getcwd stores an absolute path, so the way back works even after a test has moved to another
  // folder. A path too long for the buffer makes getcwd return null and stops the set-up.
  char oldDir[4096] = {};
};
}  // namespace

// Compares the toolkit's records with the parsed table, button by button: number and name lookup,
// pictures, colour multipliers, draw styles and extras.
TEST_F(SkinTest, EveryTextureButtonIsRegisteredAsDefined)
{
  MWinTextures* t = mwin->GetTextures();
  ASSERT_TRUE(ZorvikMWinSetupTexturesAndTexButs(mwin.get()));
  // The buttons share one atlas, so set-up registers a single texture however many buttons refer
  // to it.
  EXPECT_EQ(t->GetNumTextures(), 1);
  const std::vector<Expected> expected = ParseTexButs();
  // 34 of the game's own buttons plus 35 standard ones, numbered 0 to 34. Checking the parsed
  // count first keeps a damaged table from passing with fewer comparisons.
  ASSERT_EQ(expected.size(), 69u);
  EXPECT_EQ(t->GetNumTexButSlots(), 69);
  for (const Expected& e : expected)
  {
    // Names the button in the failure messages of the loop body, where the checks themselves
    // mention at most the state.
    SCOPED_TRACE(e.name);
    const int index = t->GetTexButNum(e.name.c_str());
    ASSERT_GE(index, 0);
    if (e.standard >= 0)
    {
      // A standard button is reachable by number and by name, and both ways must lead to the same
      // slot.
      EXPECT_EQ(t->GetStandardTexButNum(e.standard), index);
    }
    const _MWinTextureButton* b = t->GetTexBut(index);
    for (int s = 0; s < 4; ++s)
    {
      const _MWinTextureButtonState& st = b->states[s];
      // A texture number below zero marks a state without its own picture. For Z_FixMWinProb and
      // StdTabPanelRowEmpty that holds for all four states.
      EXPECT_EQ(st.texture >= 0, e.set[s]) << "state " << s;
      if (e.set[s])
      {
        EXPECT_FLOAT_EQ(st.left, e.rect[s][0]);
        EXPECT_FLOAT_EQ(st.top, e.rect[s][1]);
        EXPECT_FLOAT_EQ(st.right, e.rect[s][2]);
        EXPECT_FLOAT_EQ(st.bottom, e.rect[s][3]);
      }
      EXPECT_EQ(st.hasColour != 0, e.coloured[s]) << "state " << s;
      if (e.coloured[s])
      {
        EXPECT_FLOAT_EQ(st.colour.red, e.colour[s][0]);
        EXPECT_FLOAT_EQ(st.colour.green, e.colour[s][1]);
        EXPECT_FLOAT_EQ(st.colour.blue, e.colour[s][2]);
        EXPECT_FLOAT_EQ(st.colour.alpha, e.colour[s][3]);
      }
    }
    // The modes were parsed as floats along with the fractions and sizes; they are small whole
    // numbers, so the conversion is exact.
    EXPECT_EQ(b->horzMode, int(e.style[0]));
    EXPECT_FLOAT_EQ(b->horzBorderFraction, e.style[1]);
    EXPECT_FLOAT_EQ(b->borderWidth, e.style[2]);
    EXPECT_EQ(b->vertMode, int(e.style[3]));
    EXPECT_FLOAT_EQ(b->vertBorderFraction, e.style[4]);
    EXPECT_FLOAT_EQ(b->borderHeight, e.style[5]);
    EXPECT_FLOAT_EQ(b->extraWidth, e.extra[0]);
    EXPECT_FLOAT_EQ(b->extraTop, e.extra[1]);
    EXPECT_FLOAT_EQ(b->extraBottom, e.extra[2]);
  }
}

// Covers set-up without a toolkit and set-up run twice. In both cases the function returns false,
// but in the second one it carries on past the refused buttons and still redefines the standard
// ones.
TEST_F(SkinTest, FailingStepsAreLoggedAndTheRestStillRuns)
{
  EXPECT_FALSE(ZorvikMWinSetupTexturesAndTexButs(nullptr));
  EXPECT_TRUE(TestLogContains("No mwinp"));

  // A second set-up redefines the standard buttons; the game's own ones exist already and are refused.
  ASSERT_TRUE(ZorvikMWinSetupTexturesAndTexButs(mwin.get()));
  MWinTextures* t = mwin->GetTextures();
  // Remembered so that the check after the second run can tell a newly made slot from the first
  // one.
  const int firstBack = t->GetStandardTexButNum(MWIN_STD_TEX_WIN_BACK);
  // Emptied here so that the messages looked for below can only come from the second run.
  TestClearLog();
  EXPECT_FALSE(ZorvikMWinSetupTexturesAndTexButs(mwin.get()));
  // Back is the first and Z_FixMWinProb the last of the game's own rows in the table, so finding
  // both shows that the loop did not stop at the first refusal.
  EXPECT_TRUE(TestLogContains("Could not load texbut <Back>"));
  EXPECT_TRUE(TestLogContains("Could not load texbut <Z_FixMWinProb>"));
  EXPECT_FALSE(TestLogContains("Could not load standard texbut"));
  // The second run adds 35 slots for the standard buttons and none for the 34 refused ones, giving
  // 104. Redefining therefore takes a new slot and leaves the old one in place.
  EXPECT_EQ(t->GetNumTexButSlots(), 69 + 35);
  EXPECT_NE(t->GetStandardTexButNum(MWIN_STD_TEX_WIN_BACK), firstBack);
  EXPECT_STREQ(t->GetStandardTexButID(MWIN_STD_TEX_OUTLINE), "StdOutline");
  // The name lookup has to follow the redefinition too. Two slots now belong to StdWinBack, and
  // the newer one must be found.
  EXPECT_EQ(t->GetTexButNum("StdWinBack"), t->GetStandardTexButNum(MWIN_STD_TEX_WIN_BACK));
}

// A failed atlas load makes the result false but does not end the set-up: the 69 buttons are still
// defined, so code looking them up by number or name finds valid indices.
TEST_F(SkinTest, MissingAtlasIsReportedAndTheButtonsAreStillDefined)
{
  // The atlas path is relative, so moving to a newly made folder without a Data folder is enough
  // to make the file missing. TearDown leads back to the original folder.
  ASSERT_EQ(chdir(TestMakeTempDir("NoAtlas").c_str()), 0);
  EXPECT_FALSE(ZorvikMWinSetupTexturesAndTexButs(mwin.get()));
  EXPECT_TRUE(TestLogContains("File does not exist <Data/Main/1210.dat>"));
  EXPECT_TRUE(TestLogContains("Could not load texture <Data/Main/1210.dat>"));
  EXPECT_EQ(mwin->GetTextures()->GetNumTexButSlots(), 69);
  EXPECT_GE(mwin->GetTextures()->GetStandardTexButNum(MWIN_STD_TEX_OUTLINE), 0);
}

// Pairs row n of kMetricsTable with entry n of the field list and compares the five layouts, then
// checks through a real button that the default size takes effect. Adding a metric means adding to
// both lists at the same position.
TEST_F(SkinTest, MetricsFillEveryLayoutAndNegativeSizesBecomeTheDefault)
{
  EXPECT_FALSE(ZorvikMWinSetupSkinMetrics(nullptr));
  ASSERT_TRUE(ZorvikMWinSetupSkinMetrics(mwin.get()));
  _MWinSettings s;
  // GetSettings fills a copy, so the checks read what the toolkit holds after the set-up.
  mwin->GetSettings(&s);
  EXPECT_EQ(s.general.shrinkToFit, 1);
  EXPECT_EQ(s.general.choiceHighlight, 0);
  // The fields the table names, in record order.
  float _MWinLayoutSettings::* const fields[] = {
    &_MWinLayoutSettings::defaultButtonWidth, &_MWinLayoutSettings::defaultButtonHeight, &_MWinLayoutSettings::field9,
    &_MWinLayoutSettings::field10, &_MWinLayoutSettings::fontScaleX, &_MWinLayoutSettings::fontScaleY,
    &_MWinLayoutSettings::listTextMargin, &_MWinLayoutSettings::field18, &_MWinLayoutSettings::panelTextMargin,
    &_MWinLayoutSettings::arrowWidth, &_MWinLayoutSettings::arrowHeight, &_MWinLayoutSettings::arrowInset,
    &_MWinLayoutSettings::hScrollHeight, &_MWinLayoutSettings::hScrollThumbWidth, &_MWinLayoutSettings::vScrollWidth,
    &_MWinLayoutSettings::vScrollThumbLength, &_MWinLayoutSettings::panelScrollWidth,
    &_MWinLayoutSettings::panelScrollMinThumb, &_MWinLayoutSettings::hScrollTrackInset,
    &_MWinLayoutSettings::vScrollTrackInset, &_MWinLayoutSettings::listArrowWidth,
    &_MWinLayoutSettings::listArrowHeight, &_MWinLayoutSettings::listArrowMargin, &_MWinLayoutSettings::checkboxWidth,
    &_MWinLayoutSettings::checkboxHeight, &_MWinLayoutSettings::checkboxGap, &_MWinLayoutSettings::checkboxMargin,
  };
  std::istringstream in(kMetricsTable);
  size_t row = 0;
  for (std::string line; std::getline(in, line); ++row)
  {
    // Stops before the field list would be read past its end if the table has more rows than the
    // list.
    ASSERT_LT(row, std::size(fields));
    const std::vector<std::string> cells = Split(line, " | ");
    // The description and five layout values. The value for a layout is in cell 1 + layout: in the
    // default height row, layout 2 reads 50.
    ASSERT_EQ(cells.size(), 6u) << line;
    for (int layout = 0; layout < MWIN_NUM_LAYOUTS; ++layout)
      EXPECT_FLOAT_EQ(s.layouts[layout].*fields[row], std::stof(cells[1 + layout])) << line << " layout " << layout;
  }
  // The opposite case to the check inside the loop: a table with fewer rows than fields would
  // otherwise leave the last fields uncompared.
  EXPECT_EQ(row, std::size(fields));
  // Untouched fields keep the toolkit's values (field 19: the offset of two-line texts).
  EXPECT_FLOAT_EQ(s.layouts[0].twoLineOffset, 10);

  mwin->Startup();
  MWinWindow* w = AddWindow(mwin->GetDesktop()->AddCollection("C"), "W", 0, 0, 640, 480);
  // The size of -1 by -1 asks for the defaults. The expected 60 by 20 is the Normal column; the
  // width is the same in the other layouts, so the height is what tells them apart.
  MWinButton* b = w->AddButton("B", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "B", 10, 10, -1, -1);
  mwin->ButtonsChanged();
  EXPECT_FLOAT_EQ(b->GetDimensionP()->width, 60);
  EXPECT_FLOAT_EQ(b->GetDimensionP()->height, 20);
}

// Checks the full application of the skin, which goes beyond metrics and pictures: pointer
// behaviour, text margins, the interface font and the look of popups. It also registers the
// buttons, as the final count of 69 shows.
TEST_F(SkinTest, ApplyingTheSkinSetsTheGamesInterfaceHabits)
{
  EngFont font;
  ASSERT_TRUE(ZorvikSkinApply(mwin.get(), &font, 1));
  _MWinSettings s;
  mwin->GetSettings(&s);
  EXPECT_EQ(s.general.collectionUnderPointer, 0);
  EXPECT_EQ(s.general.windowUnderPointer, 0);
  EXPECT_FLOAT_EQ(s.general.disabledTextAlpha, 0.3f);
  EXPECT_FLOAT_EQ(s.layouts[0].choiceTextMargin, 7);
  EXPECT_FLOAT_EQ(s.layouts[1].choiceTextMargin, 6);  // only Normal changes
  // Compares addresses: the toolkit lists the caller's own font object under "Main", not a
  // duplicate of it.
  EXPECT_EQ(mwin->GetFonts()->GetFont(mwin->GetFonts()->GetFontNumFromID("Main")), &font);
  const _MWinPopupState& p = mwin->GetPopupState();
  EXPECT_STREQ(p.style.windowTexBut, "Back2");
  EXPECT_STREQ(p.style.titleTexBut, "Back2");
  EXPECT_STREQ(p.style.buttonTexBut, "Main");
  EXPECT_FLOAT_EQ(p.style.buttonTextColour.alpha, 0.7f);
  EXPECT_FLOAT_EQ(p.style.buttonScaleX, 1.2f);
  EXPECT_FLOAT_EQ(p.style.titleScaleY, 1.3f);
  EXPECT_EQ(p.style.titleAlign, 1);
  EXPECT_EQ(mwin->GetTextures()->GetNumTexButSlots(), 69);
}

// Separates two kinds of refusal: a null font or an empty or null file name fails silently, while
// a bad font number or a font file that cannot be read also leaves a log line.
TEST_F(SkinTest, FontCreationChecksItsArguments)
{
  EngFont font;
  EXPECT_FALSE(ZorvikMWinCreateFontApart(0, ZORVIK_SKIN_FONT_FILE, nullptr, 0));
  EXPECT_FALSE(ZorvikMWinCreateFontApart(0, "", &font, 0));
  EXPECT_FALSE(ZorvikMWinCreateFontApart(0, nullptr, &font, 0));
  // This must stand before the two logged cases below, because it requires that nothing has been
  // logged so far.
  EXPECT_TRUE(TestLogLines().empty());
  EXPECT_FALSE(ZorvikMWinCreateFontApart(1, ZORVIK_SKIN_FONT_FILE, &font, 0));
  EXPECT_TRUE(TestLogContains("Bad font number 1"));
  EXPECT_FALSE(ZorvikMWinCreateFontApart(0, "Data/Main/NoSuchFont.ttf", &font, 0));
  EXPECT_TRUE(TestLogContains("EngFont::Create failed <Main>"));
}

// The generated pictures, read by the engine's texture loader (kept in memory, no device needed).
class SkinPictureTest : public SkinTest
{
protected:
  // The toolkit is set up first by the base class, and the device type and memory-only loading are
  // switched on afterwards. Both are static settings, shared beyond this fixture.
  void SetUp() override
  {
    SkinTest::SetUp();
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    EngTextureGL::TestSetMemoryOnly(true);
  }
  void TearDown() override
  {
    // Undone in the reverse order of SetUp, before the base class takes the toolkit down, so later
    // tests start without these settings.
    EngTextureGL::TestSetMemoryOnly(false);
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
    SkinTest::TearDown();
  }
  // A texture's pixels, read under one lock (an unlock may send the whole picture to a device).
  struct Pixels
  {
    // Copies the picture into a tightly packed array with four bytes per pixel, so that pixels can
    // be read after the surface is unlocked. If the lock fails the array stays empty, and reads
    // then give zeros.
    explicit Pixels(EngTexture& t) : width(t.GetWidth())
    {
      _EngLockedRect rect;
      if (!t.GetBackEnd()->LockSurface(&rect))
        return;
      bytes.resize(size_t(width) * t.GetHeight() * 4);
      // Copied row by row because the surface's pitch, the distance between row starts, may be
      // larger than width * 4. One copy of the whole block would then shift the later rows.
      for (int y = 0; y < t.GetHeight(); ++y)
        memcpy(&bytes[size_t(y) * width * 4], rect.bits + size_t(y) * rect.pitch, size_t(width) * 4);
      t.GetBackEnd()->UnlockSurface();
    }
    // Blue, green, red, alpha of pixel (x, y).
    std::array<unsigned char, 4> operator()(int x, int y) const
    {
      // Starts as transparent black, which is also the answer when there are no pixels. Otherwise
      // the offset is (y * width + x) * 4: pixel (3, 2) of a picture 1024 wide starts at byte
      // 8204. Coordinates are not checked against the picture's size.
      std::array<unsigned char, 4> out = {};
      if (!bytes.empty())
        memcpy(out.data(), &bytes[(size_t(y) * width + x) * 4], 4);
      return out;
    }
    int width;
    std::vector<unsigned char> bytes;
  };
};

// Takes the rectangles from the skin's own list, not from the table above, and looks at the pixels
// beneath them. A rectangle pointing at an empty part of the atlas is caught here, though the
// registration test would accept it.
TEST_F(SkinPictureTest, AtlasHasOpaquePixelsInsideEveryImage)
{
  EngTexture atlas;
  ASSERT_TRUE(atlas.LoadFromFileUsingExt(ZORVIK_SKIN_ATLAS_FILE, 1, 2, ENG_IMAGE_TGA, 0));
  const int w = atlas.GetWidth(), h = atlas.GetHeight();
  // Read once before the loops; constructing it locks the surface and copies the whole picture.
  const Pixels Px(atlas);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 1024);
  for (const ZorvikSkinTexBut& b : ZorvikSkinTexButs())
    for (int s = 0; s < 4; ++s)
    {
      const ZorvikSkinImage& i = b.images[s];
      if (!i.set)
        continue;
      int opaque = 0;
      // Fractions become pixels, less a border of about one pixel so that a neighbouring picture
      // cannot count. For White, 0.776 to 0.971 of 1024 gives columns 795 to 992.
      for (int y = int(i.top * h) + 1; y < int(i.bottom * h) - 1; ++y)
        for (int x = int(i.left * w) + 1; x < int(i.right * w) - 1; ++x)
          opaque += Px(x, y)[3] == 255;
      // A single opaque pixel is enough, since pictures such as arrows may be mostly clear.
      EXPECT_GT(opaque, 0) << b.name << " state " << s;
    }
  // Pictures whose colour the screens rely on: the statistics bars' white, the flag box's black, the
  // progress bar's green.
  auto centre = [&](const char* name) {
    // Samples the middle of the normal picture. For White that is (0.776 + 0.971) / 2 * 1024, so
    // column 894, and row 991 in the same way.
    for (const ZorvikSkinTexBut& b : ZorvikSkinTexButs())
      if (!strcmp(b.name, name))
        return Px(int((b.images[0].left + b.images[0].right) * 0.5f * w),
                  int((b.images[0].top + b.images[0].bottom) * 0.5f * h));
    return std::array<unsigned char, 4>{};
  };
  EXPECT_EQ(centre("White"), (std::array<unsigned char, 4>{255, 255, 255, 255}));
  const auto black = centre("Black");
  // Near black is enough: the three channels together must stay below 144, an average of 48 out of
  // 255.
  EXPECT_LT(black[0] + black[1] + black[2], 3 * 48);
  const auto green = centre("Green");
  // Index 0 is blue, 1 green and 2 red, so green must exceed both by more than 30. The bytes are
  // widened to int before the addition, so it cannot wrap around.
  EXPECT_GT(green[1], green[0] + 30);
  EXPECT_GT(green[1], green[2] + 30);
}

TEST_F(SkinPictureTest, PointerPictureLoads)
{
  EngTexture cursor;
  ASSERT_TRUE(cursor.LoadFromFile(ZORVIK_SKIN_CURSOR_FILE, 1, 2, 0));
  const Pixels Px(cursor);
  EXPECT_GT(Px(0, 0)[3], 0);      // the tip at the hot spot
  // A point inside the pointer has to be fully opaque, whereas the tip above may be partly
  // transparent, as a smoothed edge would be.
  EXPECT_EQ(Px(3, 8)[3], 255);
  EXPECT_EQ(Px(31, 0)[3], 0);    // clear beside it
}

// The skin as the toolkit draws it (the drawing recorded, the atlas loaded in memory).
TEST_F(SkinPictureTest, ButtonsDrawAsTheSkinSays)
{
  MWinTextures* t = mwin->GetTextures();
  ASSERT_TRUE(ZorvikMWinSetupTexturesAndTexButs(mwin.get()));
  // Follows the set-up, which names the atlas; the buttons need the texture created before they
  // can be drawn.
  ASSERT_TRUE(t->CreateTextures());
  // Draws one button in the given state and returns the rectangle enclosing its pieces. The
  // recorder is cleared first and keeps the pieces afterwards, so the checks after a call look at
  // that call's drawing alone.
  auto bounds = [&](const char* id, int state, float x, float y, float w, float h) {
    recorder.Reset();
    EXPECT_TRUE(t->DrawTexBut(t->GetTexButNum(id), state, x, y, w, h, nullptr)) << id;
    // Starts from the first piece and grows to cover the others. at() throws if nothing was drawn,
    // so an empty recording cannot pass as a rectangle.
    _Dimension b = recorder.quads.at(0).rect;
    float r = b.x + b.width, bottom = b.y + b.height;
    for (const auto& q : recorder.quads)
    {
      b.x = std::min(b.x, q.rect.x);
      b.y = std::min(b.y, q.rect.y);
      r = std::max(r, q.rect.x + q.rect.width);
      bottom = std::max(bottom, q.rect.y + q.rect.height);
    }
    return _Dimension{b.x, b.y, r - b.x, bottom - b.y};
  };

  // The focus outline: 5 units wider (2.5 a side), 4.3 up and 3.4 down, nine pieces, green-cyan.
  const _Dimension outline = bounds("StdOutline", 0, 100, 100, 50, 20);
  // Mode 2 in both directions cuts the picture into three columns and three rows.
  EXPECT_EQ(recorder.quads.size(), 9u);
  EXPECT_FLOAT_EQ(outline.x, 97.5f);
  EXPECT_FLOAT_EQ(outline.width, 55);
  EXPECT_FLOAT_EQ(outline.y, 95.7f);
  // The height 20 plus 4.3 above and 3.4 below.
  EXPECT_FLOAT_EQ(outline.height, 27.7f);
  EXPECT_FLOAT_EQ(recorder.quads[0].colour.red, 0);
  EXPECT_FLOAT_EQ(recorder.quads[0].colour.green, 1);
  EXPECT_FLOAT_EQ(recorder.quads[0].colour.blue, 0.81f);

  // Without an over image the normal one is drawn; the big arrows show theirs unmultiplied when the
  // pointer is over them, greyer otherwise.
  bounds("Back", 1, 10, 10, 100, 60);
  EXPECT_FLOAT_EQ(recorder.quads[0].uv.u0, 0.002f);
  EXPECT_FLOAT_EQ(recorder.quads[0].uv.v0, 0.502f);
  bounds("TutArrow", 1, 10, 10, 33, 41);
  // Mode 0 in both directions draws the picture whole, as one piece.
  ASSERT_EQ(recorder.quads.size(), 1u);
  // The left edge tells which picture was used: 0.256 is the normal one, while the pressed one
  // begins at 0.25 and the disabled one at 0.252.
  EXPECT_FLOAT_EQ(recorder.quads[0].uv.u0, 0.256f);
  bounds("BigArrowUp", 1, 10, 10, 40, 40);
  EXPECT_FLOAT_EQ(recorder.quads[0].colour.red, 1);
  bounds("BigArrowUp", 0, 10, 10, 40, 40);
  EXPECT_FLOAT_EQ(recorder.quads[0].colour.red, 0.83f);
  bounds("BigArrowUp", 3, 10, 10, 40, 40);
  EXPECT_FLOAT_EQ(recorder.quads[0].colour.red, 0.273f);
  // The top bar: three parts across the screen, its ends 4.1 units wide.
  bounds("MenuTopBar", 0, 0, 0, 640, 40);
  // Mode 2 across and mode 1 down: cut into three horizontally and left in one piece vertically,
  // unlike the nine pieces of the outline.
  ASSERT_EQ(recorder.quads.size(), 3u);
  EXPECT_FLOAT_EQ(recorder.quads[0].rect.width, 4.1f);
  // Nothing at all for the buttons without a picture.
  recorder.Reset();
  // With no picture in any state there is nothing to fall back on, so the call returns false. The
  // recorder was cleared just before, or the top bar's pieces would still be in it.
  EXPECT_FALSE(t->DrawTexBut(t->GetTexButNum("Z_FixMWinProb"), 0, 0, 0, 10, 10, nullptr));
  EXPECT_TRUE(recorder.quads.empty());
  // Released here while memory-only loading is still on; TearDown switches that off before the
  // toolkit itself is taken down.
  t->DestroyTextures();
}
