// LayoutTestSupport.h - what the layout tests share: the toolkit root on device type 0 with a test
// skin holding every texture button the layouts name, the font "Main" and a screen manager; every
// layout with its widget count as the screens list them; and helpers to walk a window's widgets.
#pragma once

#include "../../Engine/MWin/MWinTestSupport.h"

#include "EngLanguages.h"
#include "Layouts.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The skin's texture buttons the layouts use, each on a cell of the test atlas: boxes and backdrops
// blue, lines yellow, action buttons the red-bordered green frame ("White" is the atlas's own).
inline void RegisterLayoutSkin(MWinTextures* t)
{
  RegisterTestAtlas(t);
  const float blue[4] = {0.5f, 0, 1, 0.5f}, white[4] = {0, 0.5f, 0.5f, 1}, yellow[4] = {0.5f, 0.5f, 1, 1},
              frame[4] = {0, 0, 0.5f, 0.5f};
  const struct
  {
    const char* id;
    const float* cell;
  } buttons[] = {
    {"Back", blue},       {"Back1", blue},         {"Back2", blue},          {"Back3", blue},
    {"BackTransparent", blue}, {"Option", blue},   {"Black", blue},          {"Green", white},
    {"MenuTopBar", blue}, {"MenuTopKrLogo", white}, {"MenuBottomStripe", yellow}, {"LineHorz", yellow},
    {"LineVert", yellow}, {"Go", frame},           {"Start", frame},         {"Stop", frame},
    {"Main", frame},      {"TutArrow", frame},     {"BigArrowUp", frame},    {"BigArrowLeft", frame},
    {"BigArrowRight", frame}, {"BigArrowDownLeft", frame}, {"BigArrowDownRight", frame},
  };
  for (const auto& b : buttons)
  {
    const float* c = b.cell;
    ASSERT_TRUE(t->AddTextureButton(b.id, "Atlas", c[0], c[1], c[2], c[3], "", 0, 0, 0, 0, "", 0, 0, 0, 0, "", 0, 0,
                                    0, 0));
  }
}

// A layout with members is abstract until a hand-written controller defines the four slots.
template <class L>
class Concrete : public L
{
public:
  using L::L;
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override
  {
    pressed.push_back(info ? info->buttonId : "?");
    return 1;
  }
  std::vector<std::string> pressed;
};

struct LayoutCase
{
  const char* name;
  int count;  // the widget count the list of layouts gives
  const LayoutSpec* spec;
  std::function<std::unique_ptr<LayoutController>(MWinScreens*)> make;
};

#define LAYOUT_CASE(Name, n)                                                                                      \
  LayoutCase                                                                                                     \
  {                                                                                                              \
    #Name, n, &Name##CollectionController::layoutSpec, [](MWinScreens* s) -> std::unique_ptr<LayoutController> { \
      return std::make_unique<Concrete<Name##CollectionController>>(s);                                          \
    }                                                                                                            \
  }

inline const std::vector<LayoutCase>& AllLayouts()
{
  static const std::vector<LayoutCase> all = {
    LAYOUT_CASE(Bats1, 42),           LAYOUT_CASE(Bats2, 22),           LAYOUT_CASE(Bats, 22),
    LAYOUT_CASE(Blocks, 15),          LAYOUT_CASE(Camera, 51),          LAYOUT_CASE(Common, 10),
    LAYOUT_CASE(ComputerGrid, 3),     LAYOUT_CASE(Controls, 106),       LAYOUT_CASE(Demo, 53),
    LAYOUT_CASE(Disks, 16),           LAYOUT_CASE(GameOver, 14),        LAYOUT_CASE(Graphics, 24),
    LAYOUT_CASE(HelpCredits, 6),      LAYOUT_CASE(Help, 5),             LAYOUT_CASE(HelpShots, 13),
    LAYOUT_CASE(LeagueNew, 12),       LAYOUT_CASE(LeaguePlayers, 5),    LAYOUT_CASE(LeagueSchedule, 97),
    LAYOUT_CASE(LeagueSelect, 12),    LAYOUT_CASE(LeagueStandings, 3),  LAYOUT_CASE(LeagueUsergame, 28),
    LAYOUT_CASE(Mode, 17),            LAYOUT_CASE(ModeTut, 42),         LAYOUT_CASE(Music, 12),
    LAYOUT_CASE(Options, 12),         LAYOUT_CASE(Pause, 3),            LAYOUT_CASE(Practice, 26),
    LAYOUT_CASE(Replay, 17),          LAYOUT_CASE(ReplayView, 4),       LAYOUT_CASE(Serves, 13),
    LAYOUT_CASE(Settings, 29),        LAYOUT_CASE(Singles, 37),         LAYOUT_CASE(Sound, 12),
    LAYOUT_CASE(Startup, 17),         LAYOUT_CASE(Tables1, 36),         LAYOUT_CASE(Tables2, 53),
    LAYOUT_CASE(Tables3, 34),         LAYOUT_CASE(Tables, 31),          LAYOUT_CASE(TournamentMain, 82),
    LAYOUT_CASE(TournamentNew, 12),   LAYOUT_CASE(TournamentSelect, 12), LAYOUT_CASE(TournamentUserMatch, 26),
    LAYOUT_CASE(TwoPlayers, 18),      LAYOUT_CASE(TUserInfo, 66),       LAYOUT_CASE(TUserStats, 8),
    LAYOUT_CASE(Log, 5),              LAYOUT_CASE(System, 11),          LAYOUT_CASE(ZorvikMpPreGame, 63),
  };
  return all;
}

inline const LayoutCase& FindLayout(const std::string& name)
{
  for (const LayoutCase& c : AllLayouts())
    if (name == c.name)
      return c;
  ADD_FAILURE() << "no layout " << name;
  return AllLayouts().front();
}

// A language of the given "TOKEN=Text" lines, current while the object lives.
class LanguageScope
{
public:
  explicit LanguageScope(const std::string& lines)
  {
    const std::string dir = TestMakeTempDir("LayoutTexts");
    TestWriteFile(dir + "/English.txt", "Language=English\nFlagCountryCode=GB\n" + lines);
    ok = EngLanguagesInit(dir.c_str(), "English", 0) && EngLanguagesInitFinished();
  }
  ~LanguageScope() { EngLanguagesExit(); }
  bool ok = false;
};

// The ids of a window's widgets in list order.
inline std::vector<std::string> WindowIds(MWinWindow* window)
{
  std::vector<std::string> ids;
  for (int i = 0; i < window->GetNumButtons(); ++i)
    ids.push_back(window->GetNthButton(i)->GetID());
  return ids;
}

// The root with the test skin, the font "Main" and a screen manager, on device type 0.
class LayoutTest : public MWinTest
{
protected:
  void SetUp() override
  {
    MWinTest::SetUp();
    RegisterLayoutSkin(mwin->GetTextures());
    mwin->GetFonts()->AddUserFontPointer(LAYOUT_FONT, &font);
    mwin->Startup();
    screens = std::make_unique<MWinScreens>(mwin.get(), 0);
    TestClearLog();
  }
  void TearDown() override
  {
    screens.reset();
    MWinTest::TearDown();
  }
  // A layout built into its own collection on the desktop.
  std::unique_ptr<LayoutController> Build(const LayoutCase& c)
  {
    auto layout = c.make(screens.get());
    EXPECT_EQ(layout->CreateCollection(mwin.get()), 1) << c.name;
    return layout;
  }
  void RemoveAll() { mwin->GetDesktop()->RemoveAllCollections(); }
  // The widget n places after the one with the id.
  static MWinButton* Step(LayoutController* layout, const char* id, int n)
  {
    MWinButton* first = layout->Widget(id);
    EXPECT_NE(first, nullptr) << id;
    return first ? MWinGetNextButton(first, n) : nullptr;
  }
  static std::string StepId(LayoutController* layout, const char* id, int n)
  {
    MWinButton* b = Step(layout, id, n);
    return b ? b->GetID() : "(none)";
  }

  EngFont font;
  std::unique_ptr<MWinScreens> screens;
};
