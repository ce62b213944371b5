// LayoutTablesTest.cpp - every layout built headless and read back from the toolkit against its table
// and the counts of the list of layouts; the rules the screens' behaviour relies on (runs stepped
// along the widget list, offsets between like blocks, the row forms of the controls screen, the
// designers' groups, frames created before their content); every token in the English texts.
#include "LayoutTestSupport.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{
// The tolerance is absolute. Between 512 and 1024 neighbouring floats are about 6e-5 apart, so a
// coordinate there may differ by one rounding step and still match, but not by two. A NaN on
// either side compares as different.
bool Same(float a, float b) { return std::fabs(a - b) < 1e-4f; }

// Looks a row up by its id in the table itself, so it needs no built layout. The returned
// reference points into the table and stays usable after the controllers are gone.
const LayoutRow& Row(const LayoutSpec& spec, const char* id)
{
  const int i = spec.IndexOf(id);
  // This is an EXPECT because a function that returns a value cannot use ASSERT. An unknown id
  // records a failure, and the test carries on with row 0 so that the index stays in range. Later
  // mismatches for the same id then only follow from this one.
  EXPECT_GE(i, 0) << spec.name << " " << id;
  return spec.rows[i < 0 ? 0 : i];
}
// The toolkit calls a row stands for, in order.
std::vector<std::string> CallsOf(const LayoutRow& r)
{
  // Every kind of row begins with these five calls in this order; what follows depends on the kind
  // and on which optional parts the row has. A row that is not a script and has a token, a second
  // text and a tint, but no LAYOUT_TEXT2_FIRST mark, goes on with SetTextLanguageToken, SetText2
  // and SetColourMultiplier.
  std::vector<std::string> calls = {"Add", "SetFont", "SetTextColour", "SetTextScale", "SetTextAlign"};
  // A script row gets its text through a separate call, then its token if it has one, and last the
  // pointer to the button's text. It returns early, so a second text or a tint on such a row is
  // not expected in the trace.
  if (r.kind == LayoutKind::Script)
  {
    calls.push_back("SetText");
    if (r.token)
      calls.push_back("SetTextLanguageToken");
    calls.push_back("SetTextPointerToButtonText");
    return calls;
  }
  // The mark only swaps the order of the second text and the token. The two tests of text2 below
  // exclude each other, so SetText2 is listed at most once.
  const bool text2First = r.marks & LAYOUT_TEXT2_FIRST;
  if (r.text2 && text2First)
    calls.push_back("SetText2");
  if (r.token)
    calls.push_back("SetTextLanguageToken");
  if (r.text2 && !text2First)
    calls.push_back("SetText2");
  if (r.tint.on)
    calls.push_back("SetColourMultiplier");
  return calls;
}

// Trace hook for LayoutSetTrace. The untyped pointer must be the address of a vector of strings,
// as the cast is unchecked. Each call is stored as the row's id, a blank and the call's name, the
// same form the expected list is built in.
bool RecordCall(void* calls, const char* call, const LayoutRow& row)
{
  static_cast<std::vector<std::string>*>(calls)->push_back(std::string(row.id) + " " + call);
  return true;
}

// Each edge has a slack of 0.001, so a widget that shares an edge with the frame counts as inside,
// and so does a rectangle compared with itself. The group and frame-order tests below both rely on
// this.
bool Inside(const LayoutRow& inner, const LayoutRow& outer)
{
  return inner.x >= outer.x - 1e-3f && inner.y >= outer.y - 1e-3f && inner.x + inner.w <= outer.x + outer.w + 1e-3f &&
         inner.y + inner.h <= outer.y + outer.h + 1e-3f;
}
}  // namespace

// ================================================================================================
// Every layout read back
// ================================================================================================
TEST_F(LayoutTest, EveryLayoutMakesExactlyItsTableInOrder)
{
  // Guards the loops of this suite: they walk AllLayouts(), so a layout dropped from the list
  // would otherwise go unchecked without a failure. Adding a layout means changing this count and
  // the total at the end of the test.
  ASSERT_EQ(AllLayouts().size(), 48u);
  int total = 0;
  for (const LayoutCase& c : AllLayouts())
  {
    SCOPED_TRACE(c.name);
    const LayoutSpec& spec = *c.spec;
    // An assertion rather than an expectation, because spec.count bounds the loops over the rows
    // below.
    ASSERT_EQ(spec.count, c.count);
    EXPECT_STREQ(spec.name, c.name);
    EXPECT_EQ(std::string(spec.className), std::string(c.name) + "CollectionController");
    total += spec.count;
    std::vector<std::string> calls, expected;
    // The trace is on only while the layout is built. It holds the address of a local vector, so
    // it has to be cleared before this pass of the loop ends; otherwise a later build would write
    // through a dangling pointer.
    LayoutSetTrace(&RecordCall, &calls);
    auto layout = Build(c);
    LayoutSetTrace(nullptr, nullptr);
    for (int i = 0; i < spec.count; ++i)
      for (const std::string& call : CallsOf(spec.rows[i]))
        expected.push_back(std::string(spec.rows[i].id) + " " + call);
    // Compares the whole sequence, so a missing call, an extra call or two calls in the wrong
    // order all fail, even where the finished widget would read back the same.
    EXPECT_EQ(calls, expected);
    MWinWindow* window = layout->GetWindowP();
    ASSERT_NE(window, nullptr);
    // Must hold before the loop below, which fetches a button for every row index and reads
    // through the pointer.
    ASSERT_EQ(window->GetNumButtons(), spec.count);
    for (int i = 0; i < spec.count; ++i)
    {
      const LayoutRow& r = spec.rows[i];
      MWinButton* b = window->GetNthButton(i);
      SCOPED_TRACE(r.id);
      // The controller's widget i and the window's button i must be the same object, not merely
      // equal ones. This is what lets a row index serve as a position in the window when the
      // layout is alone in it.
      ASSERT_EQ(layout->Widget(i), b);
      EXPECT_LE(strlen(r.id), 31u);
      EXPECT_STREQ(b->GetID(), r.id);
      EXPECT_EQ(b->GetType(), int(r.kind));
      // A texture has three cases. The "none" name must leave a negative index, a named texture
      // must resolve to the index the texture list gives for it, and the default name is checked
      // by its name alone.
      if (strcmp(r.texture, MWIN_TEXBUT_NONE) == 0)
        EXPECT_LT(b->GetTexButIndex(), 0);
      else
      {
        EXPECT_STREQ(b->GetTexButID(), r.texture);
        if (strcmp(r.texture, MWIN_TEXBUT_DEFAULT) != 0)
        {
          EXPECT_EQ(b->GetTexButIndex(), mwin->GetTextures()->GetTexButNumFromID(r.texture));
        }
      }
      // Tab panels are left out of the comparison of the first text; their second text is still
      // compared below.
      if (r.kind != LayoutKind::TabPanel)
      {
        EXPECT_STREQ(b->GetShownText(0), r.text);
      }
      // A row without a second text holds a null pointer, while the widget reads back an empty
      // string, so null is mapped to "" before comparing.
      EXPECT_STREQ(b->GetShownText(1), r.text2 ? r.text2 : "");
      const _Dimension* d = b->GetDimensionP();
      EXPECT_TRUE(Same(d->x, r.x) && Same(d->y, r.y) && Same(d->width, r.w) && Same(d->height, r.h))
        << d->x << "," << d->y << "," << d->width << "," << d->height;
      EXPECT_STREQ(b->GetFontID(), LAYOUT_FONT);
      const _ColourRGBA& tc = b->GetTextColour();
      EXPECT_TRUE(Same(tc.red, r.style.r) && Same(tc.green, r.style.g) && Same(tc.blue, r.style.b) && Same(tc.alpha, r.style.a));
      float sx = 0, sy = 0;
      b->GetTextScale(&sx, &sy);
      EXPECT_TRUE(Same(sx, r.style.sx) && Same(sy, r.style.sy));
      EXPECT_EQ(b->GetTextAlign(), r.style.align);
      // The multiplier is compared only for rows that set one; for the others the missing
      // SetColourMultiplier in the trace is the check.
      if (r.tint.on)
      {
        const _ColourRGBA& m = b->GetColourMultiplier();
        EXPECT_TRUE(Same(m.red, r.tint.r) && Same(m.green, r.tint.g) && Same(m.blue, r.tint.b) && Same(m.alpha, r.tint.a));
      }
      EXPECT_TRUE(b->IsVisible() && b->IsEnabled());
    }
    // Runs while the controller is still alive, since layout is destroyed only at the end of this
    // pass.
    RemoveAll();
  }
  // The sum of all row counts. It catches a row added or removed even when the table and its
  // declared count were changed together.
  EXPECT_EQ(total, 1257);
  EXPECT_FALSE(TestLogContains("not found"));
}

// Each widget is bound to its own row's token: a language whose every text names its token shows it.
TEST_F(LayoutTest, EveryWidgetIsBoundToItsRowsToken)
{
  // Builds a made-up language in which each token's text is the token itself in brackets, so
  // ONE_PLAYER becomes the line "ONE_PLAYER=[ONE_PLAYER]". The set lets a token shared by several
  // rows be written once.
  std::string lines;
  std::set<std::string> tokens;
  for (const LayoutCase& c : AllLayouts())
    for (int i = 0; i < c.spec->count; ++i)
      if (c.spec->rows[i].token && tokens.insert(c.spec->rows[i].token).second)
        lines += std::string(c.spec->rows[i].token) + "=[" + c.spec->rows[i].token + "]\n";
  // Has to exist before the layouts are built and stay in scope while their texts are read.
  LanguageScope language(lines);
  ASSERT_TRUE(language.ok);
  for (const LayoutCase& c : AllLayouts())
  {
    auto layout = Build(c);
    for (int i = 0; i < c.spec->count; ++i)
    {
      const LayoutRow& r = c.spec->rows[i];
      MWinButton* b = layout->Widget(i);
      if (r.kind == LayoutKind::TabPanel)
        continue;
      const std::string shown = b->GetShownText(0);
      // The brackets tell a text that came from the language from one that is fixed in the row,
      // and the name inside shows which token was used. Two rows with swapped tokens would
      // therefore fail, which comparing only the presence of a token would miss.
      EXPECT_EQ(shown, r.token ? "[" + std::string(r.token) + "]" : std::string(r.text)) << c.name << " " << r.id;
      EXPECT_EQ(b->IsTextFromToken(), r.token != nullptr) << c.name << " " << r.id;
    }
    RemoveAll();
  }
}

// The ids a layout's behaviour names exist and ids are unique within a layout.
TEST_F(LayoutTest, IdsAreUniqueWithinEachLayout)
{
  for (const LayoutCase& c : AllLayouts())
  {
    // A fresh set for each layout: the same id may appear in different layouts, as Load1 does in
    // LeagueSelect and TournamentSelect.
    std::set<std::string> seen;
    for (int i = 0; i < c.spec->count; ++i)
      EXPECT_TRUE(seen.insert(c.spec->rows[i].id).second) << c.name << " " << c.spec->rows[i].id;
  }
}

// ================================================================================================
// Runs the behaviour steps along
// ================================================================================================
TEST_F(LayoutTest, TheRunsTheBehaviourStepsAlongAreContiguous)
{
  // Stepping k = 0 .. n - 1 from the run's first widget reaches prefix (k + 1) suffix (or the letter).
  struct Run
  {
    const char* layout;
    const char* prefix;
    // Follows the number in the id. The prefix "Speed" with the suffix "Text" gives Speed1Text to
    // Speed10Text; most runs leave it empty.
    const char* suffix;
    int n;
    bool letters;
  } runs[] = {
    {"ModeTut", "Pic", "", 5, false},          {"ModeTut", "Text", "", 5, false},
    {"ModeTut", "Info", "", 5, false},         {"ModeTut", "Passed", "", 5, false},
    {"ModeTut", "Key", "", 5, false},          {"LeagueSelect", "Load", "", 6, false},
    {"LeagueSelect", "Erase", "", 6, false},   {"TournamentSelect", "Load", "", 6, false},
    {"TournamentSelect", "Erase", "", 6, false}, {"LeagueSchedule", "Player1Name", "", 15, false},
    {"LeagueSchedule", "Player1Games", "", 15, false}, {"LeagueSchedule", "Player2Name", "", 15, false},
    {"LeagueSchedule", "Player2Games", "", 15, false}, {"LeagueSchedule", "Player1Flag", "", 15, false},
    {"LeagueSchedule", "Player2Flag", "", 15, false},  {"TournamentMain", "LineDown", "", 8, false},
    {"TUserInfo", "Speed", "Text", 10, false}, {"TUserInfo", "Level", "", 10, false},
    {"TUserInfo", "Wins", "", 10, false},      {"TUserInfo", "MpLevel", "", 10, false},
    {"TUserInfo", "MpWins", "", 10, false},    {"ModeTut", "NewUserProgress", "", 3, false},
  };
  for (const Run& r : runs)
  {
    auto layout = Build(FindLayout(r.layout));
    // The walk starts from the widget numbered 1, so step k must land on number k + 1. For
    // LeagueSelect's Load run, step 0 is Load1 and step 5 is Load6. A widget inserted into the
    // middle of a run shifts every later step and fails here.
    const std::string first = std::string(r.prefix) + "1" + r.suffix;
    for (int k = 0; k < r.n; ++k)
      EXPECT_EQ(StepId(layout.get(), first.c_str(), k), std::string(r.prefix) + std::to_string(k + 1) + r.suffix)
        << r.layout << " " << first << " + " << k;
    RemoveAll();
  }

  // Where a step leaves a run, and the ends of the named spans.
  struct Hop
  {
    const char* layout;
    const char* from;
    // Counted in widgets along the layout's list. From Load1, 6 steps pass Load2 to Load6 and land
    // on Erase1, the first widget after the run, which fixes what directly follows it.
    int steps;
    const char* to;
  } hops[] = {
    {"Startup", "OnePlayer", 11, "Player"},     {"ModeTut", "Pic1", 5, "Text1"},
    {"ModeTut", "Text1", 5, "Info1"},           {"ModeTut", "Info1", 5, "StopText"},
    {"ModeTut", "Passed1", 5, "HoldDownButton"}, {"ModeTut", "Begin", 41, "Key5"},
    {"Mode", "LocationBorder", 16, "TutArrow2"}, {"Camera", "FvHorzPos", 35, "RVvCatchup"},
    {"Serves", "ShotText", 10, "DemoDistance"}, {"LeagueSelect", "Load1", 6, "Erase1"},
    {"TournamentSelect", "Load1", 6, "Erase1"}, {"LeagueSchedule", "Player1Name1", 15, "Player1Games1"},
    {"LeagueSchedule", "Player2Games1", 15, "ResultTitle"}, {"TournamentMain", "LineDown1", 8, "ArrowBox"},
    {"TUserInfo", "Level1", 10, "Wins1"},       {"TUserInfo", "Wins1", 10, "MpLevelText"},
    {"Bats", "SettingsFor", 2, "Adjust"},       {"Demo", "Player1Level", 1, "VsText"},
    {"Demo", "GameSpeed", 6, "Player2CountryFlag"}, {"Options", "Language", 1, "System"},
    {"Options", "Language", 2, "LangFlag"},
  };
  for (const Hop& h : hops)
  {
    auto layout = Build(FindLayout(h.layout));
    EXPECT_EQ(StepId(layout.get(), h.from, h.steps), h.to) << h.layout << " " << h.from << " + " << h.steps;
    RemoveAll();
  }

  // The last of a layout's widgets.
  for (auto [layout, last] : {std::pair{"ModeTut", "Key5"}, {"Mode", "TutArrow2"}, {"Demo", "Player2CountryFlag"}})
  {
    // Read from the table without building the layout. These ids must stay last, so a new widget
    // for one of these layouts has to go before them.
    const LayoutSpec& spec = *FindLayout(layout).spec;
    EXPECT_STREQ(spec.rows[spec.count - 1].id, last);
  }
}

// Adds each designer's panels to the designer's own window and checks that steps and window
// positions carry on across the seams. The order in which the panels are added decides the
// positions, so Bats1 must come before Bats2 and Tables1 to Tables3 must go in turn.
TEST_F(LayoutTest, TheDesignersPanelsFollowTheDesignerInOneWindow)
{
  // Bat designer: 22 + 42 + 22 widgets; the group runs and their moves.
  {
    auto bats = Build(FindLayout("Bats"));
    auto bats1 = FindLayout("Bats1").make(screens.get());
    auto bats2 = FindLayout("Bats2").make(screens.get());
    MWinWindow* window = bats->GetWindowP();
    ASSERT_EQ(bats1->AddMainWinWindowButtonsToWindowNormal(window), 1);
    ASSERT_EQ(bats2->AddMainWinWindowButtonsToWindowNormal(window), 1);
    // 22 + 42 + 22 = 86. The designer's own widgets take positions 0 to 21, Bats1 takes 22 to 63
    // and Bats2 takes 64 to 85.
    ASSERT_EQ(window->GetNumButtons(), 86);
    // Steps taken from a Bats1 widget run on into Bats2. MainFrame stands at position 22, so 63
    // steps reach 85, the window's last widget; 41 steps reach the last widget of Bats1 and 42 the
    // first of Bats2.
    EXPECT_EQ(StepId(bats1.get(), "MainFrame", 63), "LogoTransPart");
    EXPECT_EQ(StepId(bats1.get(), "MainFrame", 42), "LogoFrame");
    EXPECT_EQ(StepId(bats1.get(), "MainFrame", 41), "CopyPart");
    struct Group
    {
      LayoutController* layout;
      const char* first;
      const char* last;
      // Includes both ends, so the last widget is count - 1 steps from the first. The four Bats1
      // groups add up to 15 + 5 + 9 + 12 = 41, which leaves one widget, CopyPart, behind them.
      int count;
    } groups[] = {{bats1.get(), "MainFrame", "ModelShineNoteText", 15},
                  {bats1.get(), "MainColFrame", "MainTrans", 5},
                  {bats1.get(), "GradientFrame", "GradTrans", 9},
                  {bats1.get(), "ImageFrame", "ImageTransPart", 12},
                  {bats2.get(), "LogoFrame", "LogoTransPart", 22}};
    for (const Group& g : groups)
    {
      EXPECT_EQ(StepId(g.layout, g.first, g.count - 1), g.last) << g.first;
      EXPECT_EQ(Row(g.layout->Spec(), g.first).w, 310) << g.first;
    }
    // A group moved so that its backdrop stands at (8, 128).
    auto moved = [](const LayoutSpec& spec, const char* frame, const char* id) {
      // Keeps the widget's distance from its backdrop and puts the backdrop at the new corner.
      // GradTrans lies 87 right of and 107 below GradientFrame, so it lands at (8 + 87, 128 + 107)
      // = (95, 235).
      const LayoutRow &f = Row(spec, frame), &r = Row(spec, id);
      return std::pair{r.x - f.x + 8, r.y - f.y + 128};
    };
    EXPECT_EQ(moved(bats1->Spec(), "GradientFrame", "GradTrans"), (std::pair{95.0f, 235.0f}));
    EXPECT_EQ(moved(bats2->Spec(), "LogoFrame", "LogoTransPart"), (std::pair{153.0f, 307.0f}));
    RemoveAll();
  }
  // Table designer: 31 + 36 + 53 + 34 widgets, eight groups each inside its frame.
  {
    auto tables = Build(FindLayout("Tables"));
    // Owns the panel controllers until the end of the block, because the group checks below still
    // use them after their widgets have joined the window.
    std::vector<std::unique_ptr<LayoutController>> panels;
    for (const char* name : {"Tables1", "Tables2", "Tables3"})
    {
      panels.push_back(FindLayout(name).make(screens.get()));
      ASSERT_EQ(panels.back()->AddMainWinWindowButtonsToWindowNormal(tables->GetWindowP()), 1);
    }
    MWinWindow* window = tables->GetWindowP();
    // 31 + 36 + 53 + 34 = 154. Tables2 therefore starts at position 31 + 36 = 67, where LogoFrame
    // is expected, and the last widget of Tables3 is at 153.
    ASSERT_EQ(window->GetNumButtons(), 154);
    EXPECT_STREQ(window->GetNthButton(67)->GetID(), "LogoFrame");
    EXPECT_STREQ(window->GetNthButton(153)->GetID(), "StandImage2Browse");
    struct Group
    {
      // Index into panels, so 0 stands for Tables1. The counts of each panel's groups add up to
      // the whole panel: 11 + 9 + 16 = 36, 21 + 17 + 15 = 53 and 19 + 15 = 34, so a new widget
      // there must also be counted in a group.
      int panel;
      const char* first;
      const char* last;
      int count;
    } groups[] = {{0, "MainColFrame", "MainTrans", 11},   {0, "GradientFrame", "GradTrans", 9},
                  {0, "ImageFrame", "ImageTransPart", 16}, {1, "LogoFrame", "LogoTransPart", 21},
                  {1, "LinesFrame", "LinesSidesBlurInfo", 17}, {1, "NetFrame", "NetSpecSpread", 15},
                  {2, "StandFrame", "StandTrans", 19},     {2, "StandImageFrame", "StandImage2Browse", 15}};
    for (const Group& g : groups)
    {
      LayoutController* panel = panels[size_t(g.panel)].get();
      const LayoutSpec& spec = panel->Spec();
      EXPECT_EQ(StepId(panel, g.first, g.count - 1), g.last) << g.first;
      const LayoutRow& frame = Row(spec, g.first);
      EXPECT_EQ(frame.w, 310) << g.first;
      // Moved to (8, 133) every group ends left of the box line at x 328 and above y 373.
      EXPECT_LE(8 + frame.w, 328) << g.first;
      // With the top at 133 a frame may be at most 240 high. Since every widget is then checked to
      // lie inside its frame, testing the frame alone bounds the whole group.
      EXPECT_LE(133 + frame.h, 373) << g.first;
      // These are positions in the panel's own table, not in the shared window. The first pass
      // compares the frame with itself, which passes.
      for (int i = spec.IndexOf(g.first); i <= spec.IndexOf(g.last); ++i)
        EXPECT_TRUE(Inside(spec.rows[i], frame)) << g.first << " holds " << spec.rows[i].id;
    }
    // Fixes the height of StandFrame at 232, so that after the move it ends at 365, 8 above the
    // limit.
    EXPECT_EQ(Row(panels[2]->Spec(), "StandFrame").h + 133, 365);
    RemoveAll();
  }
}

// ================================================================================================
// Rules from the layouts' descriptions (independent of the tables' rows)
// ================================================================================================
TEST_F(LayoutTest, PlayerTwosBlocksArePlayerOnesMovedByTheirOffsets)
{
  // Demo: player 2's widgets are player 1's moved, by block.
  const LayoutSpec& demo = *FindLayout("Demo").spec;
  struct Block
  {
    // Ids without their player prefix. All widgets of a block share one offset, and the blocks
    // differ by a unit or so: the statistics bars move by 187, the bat frame by 185.
    std::vector<const char*> ids;
    float dx, dy;
  } blocks[] = {
    {{"Box"}, 0, 186},
    {{"SelectFrame", "SetText", "SetChoice", "NameText", "NameList"}, 1, 186},
    {{"StatsFrame"}, 0, 186},
    {{"BatFrame"}, 1, 185},
    {{"Level"}, 1, 186},
    {{"StatsSpeedText", "StatsSpeedFrame", "StatsSpeed", "StatsReactionText", "StatsReactionFrame", "StatsReaction",
      "StatsAccuracyText", "StatsAccuracyFrame", "StatsAccuracy", "StatsSpinText", "StatsSpinFrame", "StatsSpin"},
     0, 187},
    {{"CountryFrame", "CountryName", "CountryFlag"}, 1, 186},
  };
  int checked = 0;
  for (const Block& b : blocks)
    for (const char* id : b.ids)
    {
      // Player 1's speed caption is the one widget here whose id has no "Player1" in front, while
      // player 2's does have its prefix.
      const std::string one = std::string(id) == "StatsSpeedText" ? "StatsSpeedText" : std::string("Player1") + id;
      const LayoutRow &p1 = Row(demo, one.c_str()), &p2 = Row(demo, (std::string("Player2") + id).c_str());
      EXPECT_TRUE(Same(p2.x, p1.x + b.dx) && Same(p2.y, p1.y + b.dy) && p2.w == p1.w && p2.h == p1.h) << id;
      EXPECT_EQ(p1.kind, p2.kind) << id;
      EXPECT_STREQ(p1.texture, p2.texture) << id;
      EXPECT_STREQ(p1.text, p2.text) << id;
      // Only compares whether both have a token. The tokens themselves may differ.
      EXPECT_EQ(p1.token == nullptr, p2.token == nullptr) << id;
      ++checked;
    }
  // 1 + 5 + 1 + 1 + 1 + 12 + 3 widgets in the blocks above. An id added to or dropped from a block
  // must change this count.
  EXPECT_EQ(checked, 24);
  // Demo's statistics rows are 33 apart; Singles' 42.
  for (int k = 0; k < 4; ++k)
  {
    const char* rows[] = {"Speed", "Reaction", "Accuracy", "Spin"};
    const std::string p1 = std::string("Player1Stats") + rows[k];
    EXPECT_EQ(Row(demo, p1.c_str()).y, 80 + 33 * k);
    const LayoutSpec& singles = *FindLayout("Singles").spec;
    const LayoutRow& bar = Row(singles, (std::string("Stats") + rows[k]).c_str());
    const LayoutRow& frame = Row(singles, (std::string("Stats") + rows[k] + "Frame").c_str());
    // Gives the frames y 180, 222, 264 and 306. Each bar sits 7 in from both sides of its frame
    // and 5 below its top, so moving or widening a frame means changing its bar as well.
    EXPECT_EQ(frame.y, 180 + 42 * k);
    EXPECT_TRUE(bar.x == frame.x + 7 && bar.x + bar.w == frame.x + frame.w - 7 && bar.y == frame.y + 5);
  }

  // TwoPlayers: player 2's widgets are player 1's moved 322 to the right.
  const LayoutSpec& two = *FindLayout("TwoPlayers").spec;
  for (auto [a, b] : {std::pair{"BackFrame1", "BackFrame2"}, {"Player1Text", "Player2Text"},
                      {"Player1Name", "Player2List"}, {"Player1Frame", "Player2Frame"},
                      {"Player1Controls", "Player2Controls"}})
  {
    // The pairs are matched by their place on the screen, not by name: Player1Name is a
    // counterpart of Player2List, so kinds and texts are not compared here.
    const LayoutRow &p1 = Row(two, a), &p2 = Row(two, b);
    EXPECT_TRUE(p2.x == p1.x + 322 && p2.y == p1.y && p2.w == p1.w && p2.h == p1.h) << b;
  }

  // TournamentMain: each box is followed by its flag, placed by its row's offset.
  const LayoutSpec& draw = *FindLayout("TournamentMain").spec;
  const struct
  {
    std::vector<const char*> boxes;
    float dx, dy;
  } rowsOfBoxes[] = {{{"Box1"}, 356, 6},
                     {{"Box2a", "Box2b"}, 167, 10},
                     {{"Box3a", "Box3b", "Box3c", "Box3d"}, 75, 15},
                     {{"Box4a", "Box4b", "Box4c", "Box4d", "Box4e", "Box4f", "Box4g", "Box4h"}, 41, 18}};
  for (const auto& row : rowsOfBoxes)
    for (const char* box : row.boxes)
    {
      const int i = draw.IndexOf(box);
      // Stops the test on an unknown id, as the row at i and the one after it are read next.
      ASSERT_GE(i, 0) << box;
      EXPECT_EQ(std::string(draw.rows[i + 1].id), std::string(box) + "Flag");
      EXPECT_TRUE(Same(draw.rows[i + 1].x, draw.rows[i].x + row.dx) && Same(draw.rows[i + 1].y, draw.rows[i].y + row.dy))
        << box;
      // Skips the three letters of "Box", so Box2a must carry the second text "2a" and Box1 the
      // text "1".
      EXPECT_STREQ(draw.rows[i].text2, box + 3);
    }
  // The last box of the row is one unit narrower than its neighbour. The difference is expected,
  // so evening out the widths fails here.
  EXPECT_EQ(Row(draw, "Box4h").w, 59);
  EXPECT_EQ(Row(draw, "Box4g").w, 60);
  for (const char* g : {"Line3a4", "Line3b4", "Line3c4", "Line3d4"})
  {
    // The three parts of each group are placed relative to the "y" one: "w" stands 36 to its right
    // and "z" 71.
    const float x = Row(draw, (std::string(g) + "y").c_str()).x;
    EXPECT_EQ(Row(draw, (std::string(g) + "w").c_str()).x, x + 36) << g;
    EXPECT_EQ(Row(draw, (std::string(g) + "z").c_str()).x, x + 71) << g;
  }

  // TUserInfo: the grid's columns at x 127 + 50 i; LeagueSchedule's rows 20 apart from y 88.
  const LayoutSpec& info = *FindLayout("TUserInfo").spec;
  for (int i = 0; i < 10; ++i)
    for (const char* run : {"Level", "Wins", "MpLevel", "MpWins"})
    {
      const LayoutRow& r = Row(info, (run + std::to_string(i + 1)).c_str());
      // The ten columns run from x 127 to 127 + 50 * 9 = 577, and the four value rows share them
      // with the speed captions above.
      EXPECT_EQ(r.x, 127 + 50 * i) << r.id;
      EXPECT_STREQ(r.text, "-");
      const LayoutRow& speed = Row(info, ("Speed" + std::to_string(i + 1) + "Text").c_str());
      EXPECT_EQ(speed.x, 127 + 50 * i);
      EXPECT_EQ(speed.text, std::to_string(i + 1));
    }
  const LayoutSpec& schedule = *FindLayout("LeagueSchedule").spec;
  for (int n = 1; n <= 15; ++n)
  {
    // Fifteen rows give y 88 for the first and 88 + 20 * 14 = 368 for the last. The flags start
    // lower than the names, player 1's by 5 and player 2's by 4, so the two need separate checks.
    for (const char* run : {"Player1Name", "Player1Games", "Player2Name", "Player2Games"})
      EXPECT_EQ(Row(schedule, (run + std::to_string(n)).c_str()).y, 88 + 20 * (n - 1));
    EXPECT_EQ(Row(schedule, ("Player1Flag" + std::to_string(n)).c_str()).y, 93 + 20 * (n - 1));
    EXPECT_EQ(Row(schedule, ("Player2Flag" + std::to_string(n)).c_str()).y, 92 + 20 * (n - 1));
  }
  EXPECT_STREQ(Row(schedule, "Player1Name7").text, "name unset");
  EXPECT_STREQ(Row(schedule, "Player2Name7").text, "unset");
}

// Columns the descriptions give by a rule: y = y0 + dy k, one x for all.
TEST_F(LayoutTest, ColumnsFollowTheirSpacingRules)
{
  struct Column
  {
    const char* layout;
    std::vector<const char*> ids;
    // One x for the whole column, the y of its first widget and the step to the next. ExitGame,
    // the thirteenth in Startup, must be at 62 + 26 * 12 = 374, and Language in Options at 60 +
    // 30.5 * 10 = 365.
    float x, y0, dy;
  } columns[] = {
    {"Startup",
     {"OnePlayer", "TwoPlayers", "Multiplayer", "League", "Tournament", "Disks", "Blocks", "Practice", "ReplayView",
      "Demo", "Stats", "Player", "ExitGame"},
     480, 62, 26},
    {"Options",
     {"Graphics", "Settings", "Serves", "Tables", "Bats", "Camera", "Controls", "Sound", "Multiplayer", "System",
      "Language"},
     230, 60, 30.5f},
    {"Serves", {"Angle", "Height", "Power", "YSpin"}, 54, 227, 28},
    {"Controls",
     {"OverallSensitivity", "MoveSensitivity", "ShotPowerSensitivity", "ShotSideSensitivity", "SpinYSensitivity",
      "SpinXSensitivity"},
     460, 75, 15},
    {"Camera", {"BvHeight", "BvDistance", "BvCatchup", "BvElevation", "BvFollowOpp"}, 321, 171, 26},
    {"Camera",
     {"SvBaseline", "SvHeightTo", "SvHeightFrom", "SvLength", "SvXDistance", "SvYDistance", "SvSmoothness",
      "SvFollowOpp", "SvSlide"},
     392, 171, 17},
    {"Camera", {"RvHeight", "RvRadius", "RvSpeed"}, 252, 171, 26},
    {"Camera",
     {"FBvBehindBall", "FBvHeight", "FBvDistance", "FBvElevation", "FBvStaySide", "FBvFromXPos", "FBvFromYPos",
      "FBvFromZPos", "FBvCatchup"},
     466, 171, 17},
    {"Camera", {"RVvTime", "RVvCatchup"}, 545, 172, 26},
  };
  for (const Column& c : columns)
  {
    const LayoutSpec& spec = *FindLayout(c.layout).spec;
    for (size_t k = 0; k < c.ids.size(); ++k)
    {
      const LayoutRow& r = Row(spec, c.ids[k]);
      // The order of the ids matters, as k sets the expected y. x is compared exactly, y with the
      // small tolerance.
      EXPECT_TRUE(r.x == c.x && Same(r.y, c.y0 + c.dy * float(k))) << c.layout << " " << r.id << " at " << r.y;
    }
  }
  // The camera screen: 32 scroll bars, and every widget but the three captions is read.
  const LayoutSpec& camera = *FindLayout("Camera").spec;
  int bars = 0, unread = 0;
  for (int i = 0; i < camera.count; ++i)
  {
    // Both sums add a truth value as 0 or 1, so each counts the rows for which its condition
    // holds.
    bars += camera.rows[i].kind == LayoutKind::Scroll;
    unread += !(camera.rows[i].marks & LAYOUT_READ);
  }
  EXPECT_EQ(bars, 32);
  EXPECT_EQ(unread, 3);
  // Tournament set-up: one scroll bar, four lists.
  const LayoutSpec& tnew = *FindLayout("TournamentNew").spec;
  for (const char* id : {"PlayersSet", "NumberGames", "Difficulty", "GameLength"})
    EXPECT_EQ(Row(tnew, id).kind, LayoutKind::List) << id;
  EXPECT_EQ(Row(tnew, "GameSpeed").kind, LayoutKind::Scroll);
}

// Each mapping row is one of four fixed sets of widgets side by side. The test spells out the
// forms once, then lists for every row its form, its place in the table, its label and its y.
TEST_F(LayoutTest, TheControlsMappingRowsFollowTheirFourForms)
{
  struct Part
  {
    // Appended to the row's name to give the widget's id. The empty one stands for the button that
    // carries the plain name: an axis row MoveUpDown consists of MoveUpDownText, MoveUpDown,
    // MoveUpDownDeadZone and MoveUpDownInvert.
    const char* suffix;
    LayoutKind kind;
    const char* texture;
    const char* text;  // null: the row's label
    float x, w;
  };
  const std::map<std::string, std::vector<Part>> forms = {
    {"axis",
     {{"Text", LayoutKind::Label, MWIN_TEXBUT_NONE, nullptr, 5, 130},
      {"", LayoutKind::Push, MWIN_TEXBUT_DEFAULT, "Unset", 135, 65},
      {"DeadZone", LayoutKind::Push, MWIN_TEXBUT_DEFAULT, "DZ", 200, 25},
      {"Invert", LayoutKind::Push, MWIN_TEXBUT_DEFAULT, "Inv", 225, 25}}},
    {"d-pad",
     {{"Text", LayoutKind::Label, MWIN_TEXBUT_NONE, nullptr, 5, 130},
      {"", LayoutKind::Push, MWIN_TEXBUT_DEFAULT, "Unset", 135, 115}}},
    {"switch",
     {{"Text", LayoutKind::Label, MWIN_TEXBUT_NONE, nullptr, 5, 130},
      {"", LayoutKind::Choice, MWIN_TEXBUT_DEFAULT, "Unset", 135, 85},
      {"Info", LayoutKind::Push, MWIN_TEXBUT_DEFAULT, "?", 220, 30}}},
    {"button",
     {{"Text", LayoutKind::Label, MWIN_TEXBUT_NONE, nullptr, 250, 85},
      {"", LayoutKind::Push, MWIN_TEXBUT_DEFAULT, "Unset", 335, 95}}},
  };
  const struct
  {
    // Counts from 1, so the row index is one less. MoveUpDown at 16 has four widgets at indexes 15
    // to 18, and MoveLeftRight follows at 20. Inserting a widget earlier in the table shifts all
    // these numbers.
    int first;
    const char* form;
    const char* e;
    const char* label;
    float y;
  } rows[] = {
    {16, "axis", "MoveUpDown", "Move Up/Down Axis:", 205},
    {20, "axis", "MoveLeftRight", "Move Left/Right Axis:", 220},
    {24, "d-pad", "MovePov", "Move D-Pad:", 235},
    {26, "axis", "PowerUpDown", "Power Up/Down Axis:", 290},
    {30, "axis", "PowerLeftRight", "Power Left/Right Axis:", 305},
    {34, "d-pad", "PowerPov", "Power D-Pad:", 320},
    {36, "button", "MoveUp", "Move Up:", 205},
    {38, "button", "MoveDown", "Move Down:", 220},
    {40, "button", "MoveLeft", "Move Left:", 235},
    {42, "button", "MoveRight", "Move Right:", 250},
    {44, "switch", "SepPower", "Separate Power Controls:", 275},
    {47, "button", "PowerUp", "Power Up:", 275},
    {49, "button", "PowerDown", "Power Down:", 290},
    {51, "button", "PowerLeft", "Power Left:", 305},
    {53, "button", "PowerRight", "Power Right:", 320},
    {62, "switch", "SepSpin", "Separate Spin Controls:", 345},
    {65, "axis", "SpinTopBack", "Top/Back Spin Axis:", 360},
    {69, "axis", "SpinSide", "Side Spin Axis:", 375},
    {73, "d-pad", "SpinPov", "Spin D-Pad:", 390},
    {75, "button", "SpinTop", "Top Spin:", 345},
    {77, "button", "SpinBack", "Back Spin:", 360},
    {79, "button", "SpinLeft", "Left Spin:", 375},
    {81, "button", "SpinRight", "Right Spin:", 390},
  };
  auto controls = Build(FindLayout("Controls"));
  const LayoutSpec& spec = controls->Spec();
  int widgets = 0;
  for (const auto& row : rows)
  {
    // A form name that is not in the map throws and fails the test, so a misspelt one cannot pass
    // as a row without parts.
    const std::vector<Part>& parts = forms.at(row.form);
    for (size_t k = 0; k < parts.size(); ++k)
    {
      const Part& p = parts[k];
      const LayoutRow& r = spec.rows[row.first - 1 + int(k)];
      SCOPED_TRACE(r.id);
      EXPECT_EQ(std::string(r.id), std::string(row.e) + p.suffix);
      EXPECT_EQ(r.kind, p.kind);
      EXPECT_STREQ(r.texture, p.texture);
      EXPECT_STREQ(r.text, p.text ? p.text : row.label);
      EXPECT_TRUE(r.x == p.x && r.w == p.w && r.y == row.y && r.h == 14);
      // The mapping rows have fixed texts and no token, so a change of language leaves them as
      // they are.
      EXPECT_EQ(r.token, nullptr);
      ++widgets;
    }
  }
  // Six axis rows of 4, three d-pad rows of 2, two switches of 3 and twelve buttons of 2: 24 + 6 +
  // 6 + 24 = 60.
  EXPECT_EQ(widgets, 60);
  // Member k holds widget k, and every right-aligned caption ends where its value begins.
  for (int k = 0; k < spec.count; ++k)
    EXPECT_EQ(controls->Widget(k), controls->GetWindowP()->GetNthButton(k));
  // Starts at the first mapping row, index 15; the widgets before it follow other rules.
  for (int k = 15; k < spec.count; ++k)
  {
    const LayoutRow& r = spec.rows[k];
    if (r.style.align != MWIN_ALIGN_RIGHT || r.kind != LayoutKind::Label || r.h != 14)
      continue;
    const float end = r.x + r.w;
    // The four allowed ends are the x positions where values begin. An axis caption ends at 5 +
    // 130 = 135 and a button caption at 250 + 85 = 335, so changing a caption's width without its
    // x opens a gap or an overlap.
    EXPECT_TRUE(end == 135 || end == 335 || end == 535 || end == 460) << r.id << " ends at " << end;
  }
  const LayoutRow& dz = Row(spec, "MoveUpDownDeadZone");
  EXPECT_TRUE(dz.x == 200 && dz.y == 205 && dz.w == 25 && dz.h == 14);
}

// A frame, box or border is created before every widget of its layout that lies inside it.
TEST_F(LayoutTest, FramesAreCreatedBeforeWhatTheyHold)
{
  for (const LayoutCase& c : AllLayouts())
  {
    const LayoutSpec& spec = *c.spec;
    for (int i = 0; i < spec.count; ++i)
    {
      const std::string id = spec.rows[i].id;
      // Frames are recognised by the end of their id alone. The length test leaves out ids of five
      // characters or fewer, such as a plain "Frame" or "Box", so a backdrop with another kind of
      // name is not covered.
      const bool frame = id.size() > 5 && (id.ends_with("Frame") || id.ends_with("Box") || id.ends_with("Border"));
      // A frame without any area cannot cover a widget, so its place in the order does not matter.
      if (!frame || spec.rows[i].w <= 0 || spec.rows[i].h <= 0)
        continue;
      // Looks only at the rows before the frame. Later widgets draw over earlier ones, so a widget
      // created first would end up hidden beneath the frame. One with exactly the frame's
      // rectangle counts as inside and fails too.
      for (int j = 0; j < i; ++j)
        EXPECT_FALSE(Inside(spec.rows[j], spec.rows[i]))
          << c.name << ": " << spec.rows[j].id << " lies inside " << id << " but is created first";
    }
  }
}

// ================================================================================================
// Texts
// ================================================================================================
TEST_F(LayoutTest, EveryTokenOfTheLayoutsIsInTheEnglishTexts)
{
  std::ifstream in(TestDataDir() + "/Texts/English.txt", std::ios::binary);
  ASSERT_TRUE(in) << "the generated English texts";
  std::map<std::string, std::string> texts;
  std::string line;
  while (std::getline(in, line))
  {
    // The file is opened in binary mode, so a carriage return at the end of a line is still there
    // and would become part of the text.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const size_t eq = line.find('=');
    // Skips blank lines, lines starting with ';' or '[' and lines without '='. Only the first '='
    // splits a line, so a text may contain more of them, and when a token occurs twice the later
    // line wins.
    if (line.empty() || line[0] == ';' || line[0] == '[' || eq == std::string::npos)
      continue;
    texts[line.substr(0, eq)] = line.substr(eq + 1);
  }
  std::set<std::string> tokens;
  for (const LayoutCase& c : AllLayouts())
    for (int i = 0; i < c.spec->count; ++i)
    {
      const LayoutRow& r = c.spec->rows[i];
      if (!r.token)
        continue;
      tokens.insert(r.token);
      EXPECT_LT(strlen(r.token), 64u);
      // Stops at the first token that is missing and names its layout, widget and token.
      ASSERT_TRUE(texts.count(r.token)) << c.name << " " << r.id << " " << r.token;
    }
  // Counts distinct tokens, since many rows may share one. It changes when a row brings in a new
  // token or the last use of one goes.
  EXPECT_EQ(tokens.size(), 201u);
  // The English text is what the widget shows without a language.
  EXPECT_EQ(texts["ONE_PLAYER"], "One Player");
  EXPECT_EQ(texts["TwoPlayers_NewUser"], "New#User");
  // The parser above decodes no escapes, so the backslashes are ordinary characters of the file.
  // The 27 characters are the 24 up to the full stop, then backslash, n and backslash.
  EXPECT_EQ(texts["Startup_ControlModesMessage"].substr(0, 27), "<1>WELCOME TO ZORVIK V3.\\n\\");
}

// Texts with leading blanks, inner quotes and escapes survive as the layouts give them.
TEST_F(LayoutTest, UnusualTextsAreKeptExactly)
{
  // These checks read the tables directly, so they show what the rows hold before a widget handles
  // the text.
  const LayoutSpec& music = *FindLayout("Music").spec;
  EXPECT_STREQ(Row(music, "SongPos").text, " Current Song Position");
  EXPECT_STREQ(Row(music, "Remove").text, " Remove Song");
  EXPECT_STREQ(Row(music, "NowPlayingInGame").text, "Show \"Now Playing: ...\" During Game");
  const LayoutSpec& mode = *FindLayout("Mode").spec;
  // Here the line breaks are real newline characters, unlike the written-out escapes in the
  // English text file.
  EXPECT_STREQ(Row(mode, "NewUserMsg2").text,
               "You start off with the \"Beginner\" control mode.\n\nPress the tutorial button to continue.");
  const LayoutSpec& graphics = *FindLayout("Graphics").spec;
  for (const char* id : {"ScoreFrame", "GTestsFrame"})
  {
    EXPECT_STREQ(Row(graphics, id).text, "");
    // A single blank is a second text in its own right: the row's pointer is not null, so SetText2
    // is among its expected calls.
    EXPECT_STREQ(Row(graphics, id).text2, " ");
  }
  EXPECT_STREQ(Row(*FindLayout("Sound").spec, "3dSounds").id, "3dSounds");
  // A C++ name cannot begin with a digit, so the enumerator carries "Id" in front while the
  // widget's id stays "3dSounds". Both must still point to the same row.
  EXPECT_EQ(int(SoundW::Id3dSounds), FindLayout("Sound").spec->IndexOf("3dSounds"));
  EXPECT_FLOAT_EQ(Row(*FindLayout("Common").spec, "Debug").tint.a, 0.235f);
  EXPECT_FLOAT_EQ(Row(*FindLayout("HelpCredits").spec, "Version2").tint.g, 0.809f);
}
