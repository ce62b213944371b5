// Under a display: the lobby's three screens in the game's skin and font. The lobby screen is filled
// by its overlay and chat from a lobby state standing in for the lobby server; the screenshots are
// kept in the build folder (ScreenShots/Network*.png).
#include "Countries.h"
#include "EngControllers.h"
#include "EngLanguages.h"
#include "LobbyViews.h"
#include "CommonCC.h"
#include "MWinCollection.h"
#include "MWinWindow.h"
#include "MpChat.h"
#include "MpLobbyGames.h"
#include "MWinDesktop.h"
#include "MWinTabPanel.h"
#include "MpOptions.h"
#include "User.h"
#include "NetworkScreens.h"
#include "ScreensShotFixture.h"
#include "Sprites.h"

#include <algorithm>
#include <set>
#include <string>

namespace
{
// The window sizes the start-up settings offer most: 800 by 600 (checked pixel by pixel), the smallest,
// a wide and a large one (drawn and kept to be looked at).
struct ShotSize
{
  int width, height;
};

class NetworkScreensShot : public ScreensShotFixture, public testing::WithParamInterface<ShotSize>
{
protected:
  void SetUp() override
  {
    SetUpScreens("NetworkTests", GetParam().width, GetParam().height);
    if (IsSkipped())
      return;
    // The game's own texts (choices' entries, relabelled buttons).
    ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0) && EngLanguagesInitFinished());
  }
  void TearDown() override
  {
    EngLanguagesExit();
    ScreensShotFixture::TearDown();
  }
  // Pixels of text in any colour (a channel above 170) in a rectangle of units.
  int TextPixels(const std::vector<unsigned char>& frame, float x0, float y0, float w, float h) const
  {
    int n = 0;
    for (float y = y0; y < y0 + h; y += 0.8f)
      for (float x = x0; x < x0 + w; x += 0.8f)
      {
        const auto p = Pixel(frame, x, y);
        n += std::max({p[0], p[1], p[2]}) > 170;
      }
    return n;
  }
  // Pixels of a strong colour (channels far apart) in a rectangle of units: icons and flags, not the
  // skin's blues or the texts' whites.
  int ColourPixels(const std::vector<unsigned char>& frame, float x0, float y0, float w, float h) const
  {
    int n = 0;
    for (float y = y0; y < y0 + h; y += 0.8f)
      for (float x = x0; x < x0 + w; x += 0.8f)
      {
        const auto p = Pixel(frame, x, y);
        n += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 120 && std::max({p[0], p[1], p[2]}) > 150;
      }
    return n;
  }
  // The indicator of the views as the network control sets it up: the game's font, the players' count.
  bool ShowIndicator(LobbyViews& views)
  {
    NetworkOverlaySettings settings;
    settings.textureFile = "Data/Common/Online.png";
    settings.showCount = 1;
    views.OverlayApplySettings(settings);
    if (!views.OverlayCreateGraphics(settings.textureFile))
      return false;
    views.OverlayUpdateRenderVariables();
    return true;
  }
  bool Checked() const { return width == kWidth && height == kHeight; }
  void SaveShot(const char* name)
  {
    if (Checked())
      Save(name);
    else
      Save((std::string(name) + "_" + std::to_string(width) + "x" + std::to_string(height)).c_str());
  }
};

MpLobbyPlayer ListedPlayer(int id, const char* name, const char* country, char platform, uint8_t status, bool inLobby,
                     unsigned level, bool verified = true)
{
  MpLobbyPlayer p;
  p.tableId = p.userId = id;
  p.name = name;
  p.country = country;
  p.platform = platform;
  p.status = status;
  p.inLobby = inLobby;
  p.level = level;
  p.verified = verified;
  p.details = MP_DETAILS_RECEIVED;
  return p;
}
}  // namespace

TEST_P(NetworkScreensShot, TheLobbyWithPlayersGamesAHostedGameAndChat)
{
  // The lobby screen's own controller, shown on its own (entering it would ask the session for a login).
  mwin->GetDesktop()->RemoveAllCollections();
  NetworkCC lobby(screens);
  ASSERT_EQ(lobby.CreateCollection(mwin), 1);
  // The flags and platform icons are shared with other screens, which let them go when they end: the
  // players table makes sure of them itself.
  CountryDestroyGraphics();
  PlatformDestroyGraphics();
  LobbyViews views(nullptr, &font, mwin, nullptr, 0, 0);
  views.OverlaySetLobbyScreen(&lobby);
  MpLobbyState& s = views.Overlay().State();
  s.sessionOk = true;
  s.loginStatus = 2;
  s.haveUserInfo = true;
  s.ourTableId = s.ourUserId = 1;
  s.gameType = 2;
  s.maxPlayers = 3;
  s.players = {ListedPlayer(1, "Alice", "GB", 'W', MP_PLAYER_HOSTING, true, 1520, true),
               ListedPlayer(2, "Bartholomew", "DE", 'W', MP_PLAYER_JOINING, true, 1310),
               ListedPlayer(3, "Chloe", "FR", 'M', MP_PLAYER_FREE, true, 980, false),
               ListedPlayer(4, "Dmitri", "RU", 'L', MP_PLAYER_FREE, false, 1750),
               ListedPlayer(5, "Eve", "US", 'W', MP_PLAYER_BUSY, true, 0)};
  s.players[0].isOurself = true;
  s.players[4].playLevel = 3;  // no ranking: the network play level the player's game gives
  MpLobbyGame other;
  for (int id : {4, 3, 5})
  {
    MpLobbyGamePlayer p;
    p.tableId = p.userId = id;
    other.players.push_back(p);
  }
  MpLobbyGame ours;
  for (int id : {1, 2})
  {
    MpLobbyGamePlayer p;
    p.tableId = p.userId = id;
    p.status = id == 1 ? 1 : 3;
    ours.players.push_back(p);
  }
  s.games = {ours, other};
  s.current = ours;
  s.created = s.hosted = true;
  views.Overlay().UpdateButtons(0, 1);
  views.ChatSetup("Alice", nullptr, nullptr);
  views.ChatSetButtons(&lobby);
  views.ChatIncomingText("Bartholomew", "Hi all, anyone up for a game?");
  views.ChatIncomingText("Bartholomew", "Best of three?");
  views.ChatIncomingText("Chloe", "After this one!");
  views.Chat()->IncomingChatText("Alice", "Joining you, Bart", 1);

  // The indicator in the corner: the players' count, two players coming and going.
  ASSERT_TRUE(ShowIndicator(views));
  views.Overlay().AddListText("Fiona", "IE", 'M', 1);
  views.Overlay().AddListText("Gregory", "IT", 'W', 0);
  for (int i = 0; i < 60; ++i)
    views.OverlayTick();
  program->overlay = [&] { views.OverlayRender(); };

  // Reports are made from the pre-game screen: entering the lobby hides the button.
  lobby.Get(NetworkW::ReportPlayer)->Hide();

  auto frame = Render();
  SaveShot("NetworkLobby");
  if (Checked())
  {
  EXPECT_GT(TextPixels(frame, 585, 456, 55, 24), 20);      // the status box with its count and icon
  EXPECT_GT(LightPixels(frame, 320, 60, 300, 120), 150);   // the players' names and statuses
  EXPECT_GT(TextPixels(frame, 20, 60, 260, 40), 40);       // the games table's host and players (greyed)
  EXPECT_GT(TextPixels(frame, 20, 320, 260, 70), 100);     // the chat lines
  EXPECT_GT(ColourPixels(frame, 495, 76, 28, 90), 40);     // the Device column's platform icons
  EXPECT_GT(ColourPixels(frame, 465, 76, 22, 90), 40);     // the Country column's flags
  EXPECT_GT(LightPixels(frame, 100, 450, 440, 20), 40);    // the info label
  }
  EXPECT_EQ(lobby.Get<MWinTabPanel>(NetworkW::ChatTexts)->GetNumRows(), 4);
  // The views let go of the screen's widgets before they go, as the network control has them do.
  program->overlay = nullptr;
  views.OverlaySetLobbyScreen(nullptr);
  views.ChatSetButtons(nullptr);
  mwin->GetDesktop()->RemoveAllCollections();
  CountryDestroyGraphics();
  PlatformDestroyGraphics();
}

// The lobby entered while its server is away: the tables empty but with their headings. Then why a join
// found no way through the routers: too long for the status line, it is a message the player closes.
TEST_P(NetworkScreensShot, TheLobbyOfflineKeepsItsHeadingsAndALongStatusIsAMessage)
{
  mwin->GetDesktop()->RemoveAllCollections();
  NetworkCC lobby(screens);
  ASSERT_EQ(lobby.CreateCollection(mwin), 1);
  LobbyViews views(nullptr, &font, mwin, nullptr, 0, 0);
  views.OverlaySetLobbyScreen(&lobby);
  MpLobbyState& s = views.Overlay().State();
  s.haveUserInfo = true;
  s.sessionOk = false;
  views.Overlay().UpdateButtons(0, 1);
  Render();
  SaveShot("NetworkLobbyOffline");
  EXPECT_EQ(lobby.Get(NetworkW::Info)->GetTextP(0), std::string("You are offline."));
  EXPECT_EQ(lobby.Get<MWinTabPanel>(NetworkW::Players)->GetNumColumns(), 5);

  views.ShowStatusText("Starting game...");
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_TRUE(lobby.Get(NetworkW::Status)->IsVisible());
  const std::string why = MpLobbyPortsChangeText("Tomas", true, false);
  views.ShowStatusText(why.c_str());
  ASSERT_TRUE(mwin->IsPopupOn());
  EXPECT_EQ(std::string(mwin->GetPopupWindow()->GetTitle()), "No Connection");
  EXPECT_FALSE(lobby.Get(NetworkW::Status)->IsVisible());
  Render();
  SaveShot("NetworkSymmetricNat");
  mwin->PopupCloseIfOn();
  views.OverlaySetLobbyScreen(nullptr);
  mwin->GetDesktop()->RemoveAllCollections();
  CountryDestroyGraphics();
  PlatformDestroyGraphics();
}

// The indicator over a screen: a player's request to join the player's game, answered by a click on
// Accept or Reject (on the release over the button), and the status box's menu.
TEST_P(NetworkScreensShot, TheConnectionRequestsPopupAnswersClicksAndTheMenuShows)
{
  mwin->GetDesktop()->RemoveAllCollections();
  CountryDestroyGraphics();  // as another screen leaves them
  PlatformDestroyGraphics();
  LobbyViews views(nullptr, &font, mwin, nullptr, 0, 0);
  MpLobbyState& s = views.Overlay().State();
  s.sessionOk = true;
  s.loginStatus = 3;
  s.haveUserInfo = true;
  s.players = {ListedPlayer(1, "Alice", "GB", 'W', MP_PLAYER_HOSTING, true, 0),
               ListedPlayer(2, "Bartholomew", "DE", 'L', MP_PLAYER_FREE, true, 0)};
  s.request.type = 2;
  s.request.name = "Bartholomew";
  s.request.country = "DE";
  s.request.platform = 'L';
  s.request.fromPeer = true;
  ASSERT_TRUE(ShowIndicator(views));
  program->overlay = [&] { views.OverlayRender(); };
  auto frame = Render();
  SaveShot("NetworkRequest");
  const _Dimension acceptRect = views.Overlay().GetPopupButtonRect(true);
  const _Dimension rejectRect = views.Overlay().GetPopupButtonRect(false);
  ASSERT_GT(acceptRect.width, 20);
  // Along the top of Accept, where the controller's frame goes.
  auto frameTop = [&](const std::vector<unsigned char>& f) {
    return ColourPixels(f, acceptRect.x - 3, acceptRect.y - 3, acceptRect.width + 6, 5);
  };
  const int unframed = frameTop(frame);
  EXPECT_LT(acceptRect.x + acceptRect.width, rejectRect.x);
  if (Checked())
  {
    EXPECT_GT(LightPixels(frame, 470, 360, 160, 45), 60);                               // who and what
    EXPECT_GT(LightPixels(frame, acceptRect.x, acceptRect.y, acceptRect.width, 30), 15);  // "Accept"
    EXPECT_GT(LightPixels(frame, rejectRect.x, rejectRect.y, rejectRect.width, 30), 15);  // "Reject"
    EXPECT_GT(ColourPixels(frame, acceptRect.x - 5, 359, 30, 30), 40);                    // the platform icon
    EXPECT_GT(ColourPixels(frame, 600, 359, 30, 30), 40);                                 // the flag
  }
  // A click in window pixels at the middle of a button.
  auto click = [&](const _Dimension& r) {
    const float x = EngInterfaceToPixelX(r.x + r.width / 2), y = EngInterfaceToPixelY(r.y + r.height / 2);
    views.OverlayProcessInput(1, x, y);
    EXPECT_EQ(views.OverlayProcessInput(2, 0, 1), 1);
    EXPECT_FALSE(views.Overlay().Requests().answer);  // a press alone answers nothing
    EXPECT_EQ(views.OverlayProcessInput(2, 0, 0), 1);
  };
  // The lobby's status can say "request" a frame before the request's copy of the requester arrives:
  // then no popup is drawn, so a click where Accept will be is not the overlay's, answers nothing and
  // does not hold the box open.
  {
    const MpLobbyConnectionRequest request = s.request;
    s.request = MpLobbyConnectionRequest();
    views.Overlay().Requests() = MpLobbyRequests();
    EXPECT_FALSE(views.Overlay().IsJoinRequestShown());
    const auto early = Render();
    if (Checked())
    {
      EXPECT_LT(LightPixels(early, 470, 360, 160, 45), 10);  // no popup
    }
    const float x = EngInterfaceToPixelX(acceptRect.x + acceptRect.width / 2);
    const float y = EngInterfaceToPixelY(acceptRect.y + acceptRect.height / 2);
    EXPECT_EQ(views.OverlayProcessInput(1, x, y), 0);
    EXPECT_EQ(views.OverlayProcessInput(2, 0, 1), 0);
    EXPECT_EQ(views.OverlayProcessInput(2, 0, 0), 0);
    EngControllersAction a = {ENG_ACTION_Y, ENG_ACTION_RELEASED, 0};
    views.OverlayProcessControllerInput(&a);
    EXPECT_FALSE(views.Overlay().Requests().answer);
    s.request = request;
    EXPECT_TRUE(views.Overlay().IsJoinRequestShown());
  }
  for (bool acceptIt : {true, false})
  {
    views.Overlay().Requests() = MpLobbyRequests();
    click(acceptIt ? acceptRect : rejectRect);
    EXPECT_TRUE(views.Overlay().Requests().answer) << acceptIt;
    EXPECT_EQ(views.Overlay().Requests().accept, acceptIt);
  }

  // A controller's direction lights Accept and frames it.
  views.Overlay().Requests() = MpLobbyRequests();
  EngControllersAction up = {ENG_ACTION_DPAD_UP, ENG_ACTION_RELEASED, 0};
  EXPECT_EQ(views.OverlayProcessControllerInput(&up), 1);
  EXPECT_EQ(views.Overlay().GetHighlightedPopupButton(), 1);
  frame = Render();
  SaveShot("NetworkRequestController");
  if (Checked())
  {
    EXPECT_GT(frameTop(frame), unframed + 20);
  }

  // Without a request: the status box's menu, opened by a click on the box.
  s.loginStatus = 2;
  s.request = MpLobbyConnectionRequest();
  views.Overlay().Requests() = MpLobbyRequests();
  click(views.Overlay().GetStatusBoxRect());
  ASSERT_TRUE(views.Overlay().IsMenuOpen());
  frame = Render();
  SaveShot("NetworkMenu");
  if (Checked())
  {
    EXPECT_GT(LightPixels(frame, 560, 381, 80, 75), 60);  // the three items' labels
  }
  program->overlay = nullptr;
  CountryDestroyGraphics();
  PlatformDestroyGraphics();
}

// The players indicator in its corner and a session's chat (over the screens that have one) lie clear
// of every title and button the screens show, where a session or a login shows them: the main menu, the
// network game choice, the pre-game, the match-over and pause screens.
TEST_P(NetworkScreensShot, TheChatAndTheIndicatorLieClearOfTitlesAndButtons)
{
  LobbyViews views(nullptr, &font, mwin, nullptr, 0, 0);
  MpLobbyState& s = views.Overlay().State();
  s.sessionOk = true;
  s.loginStatus = 2;
  s.haveUserInfo = true;
  s.players = {ListedPlayer(1, "Alice", "GB", 'W', MP_PLAYER_FREE, true, 0),
               ListedPlayer(2, "Bartholomew", "DE", 'L', MP_PLAYER_FREE, true, 0)};
  ASSERT_TRUE(ShowIndicator(views));
  MpChat chat(nullptr, &font, mwin, 0);
  chat.Setup("Alice", 0, 1);
  chat.SetButtons(nullptr, nullptr, nullptr);
  chat.SetSize(0.75f);
  chat.SetAlpha(1);
  chat.IncomingChatText("Bartholomew", "Well played, that was a close one", 0);
  chat.IncomingChatText("Alice", "Thanks! Again?", 1);
  chat.TurnOn();
  const struct
  {
    EngUInt32 screen;
    const char* name;
    bool chat;
  } rows[] = {{SCREEN_STAR, "ClearStart", false}, {SCREEN_mpSL, "ClearSelect", false},
              {SCREEN_tmPG, "ClearPreGame", true}, {SCREEN_tmGO, "ClearGameOver", true},
              {SCREEN_tmPU, "ClearPaused", true}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    screens->GoToScreen(row.screen);
    ASSERT_EQ(screens->GetCurrentScreen(), row.screen);
    // Without a session the match-over shows its replay-name panel, which is open only while a name is
    // typed (the chat stands aside meanwhile); the pre-game's box lies over its synchronisation panel.
    const std::set<std::string> underTheBox = {"SaveReplayOk", "SaveReplayCancel", "MessagingInfo"};
    float box[4] = {5, 0, 635, 480};  // the default area: the top left
    const bool boxed = MpChatBoxOverScreen(row.screen, box);
    if (row.chat && boxed)
      MpChatPlaceInBox(chat, box);
    else
      chat.SetArea(5, 0, MP_CHAT_BOTTOM, 458);
    views.OverlayTick();  // the indicator finds its place on the screen
    program->overlay = [&] {
      if (row.chat && boxed)
      {
        MWinTextures* textures = mwin->GetTextures();
        const _ColourRGBA backdrop = {0.02f, 0.04f, 0.12f, 1};
        textures->DrawTexBut(textures->GetTexButNum("White"), 0, box[0], box[1], box[2], box[3], &backdrop);
      }
      if (row.chat)
        chat.Render();
      views.OverlayRender();
    };
    Render();
    SaveShot(row.name);
    program->overlay = nullptr;
    // What the chat covers: its box, or in the default area its lines and typing line.
    std::vector<_Dimension> taken = {views.Overlay().GetStatusBoxRect()};
    if (row.chat)
      taken.push_back(boxed ? _Dimension{box[0], box[1], box[2], box[3]}
                            : _Dimension{5, chat.GetEntry(0).y, 300, chat.GetInputLine().y + chat.GetLineHeight() - chat.GetEntry(0).y});
    for (MWinCollection* collection : mwin->GetDesktop()->GetCollections())
      for (MWinWindow* window : collection->GetWindows())
      {
        if (!window->IsShown())
          continue;
        for (int i = 0; i < window->GetNumButtons(); ++i)
        {
          MWinButton* b = window->GetNthButton(i);
          const bool titleOrButton = b->GetType() == MWIN_BUTTON_PUSH || b == screens->GetCommonCC()->GetTitleButton();
          if (!b->IsVisible() || !titleOrButton || !b->GetTextP() || !b->GetTextP()[0] || underTheBox.count(b->GetID()))
            continue;
          _Dimension r{};
          b->GetScreenDimension(&r);
          for (const _Dimension& t : taken)
            EXPECT_FALSE(t.x < r.x + r.width && r.x < t.x + t.width && t.y < r.y + r.height && r.y < t.y + t.height)
                << b->GetID() << " \"" << b->GetTextP() << "\" at " << r.x << "," << r.y << " " << r.width << "x"
                << r.height << " under " << t.x << "," << t.y << " " << t.width << "x" << t.height;
        }
      }
  }
}

TEST_P(NetworkScreensShot, NetworkOptionsAndGameTypeSelect)
{
  screens->GoToScreen(SCREEN_mpOL);
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_mpOL);
  auto* options = dynamic_cast<MpOptionsCC*>(screens->GetController(SCREEN_mpOL));
  ASSERT_NE(options, nullptr);
  UserOptions record = {};
  MpNetworkSettings* settings = MpOptionsGet(&record);
  MpOptionsSetDefaults(settings->server_ip);
  options->FillControls(settings);
  auto frame = Render();
  SaveShot("NetworkOptions");
  EXPECT_STREQ(options->Get(MpOptionsW::PortsText2)->GetTextP(0), "43710 and 43711.");
  if (Checked())
  {
    EXPECT_GT(TextPixels(frame, 100, 50, 250, 30), 30);    // "Login Automatically:"
    EXPECT_GT(TextPixels(frame, 290, 335, 120, 25), 20);   // the chat sounds choice
  }

  screens->GoToScreen(SCREEN_mpSL);
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_mpSL);
  frame = Render();
  SaveShot("NetworkSelect");
  auto* select = dynamic_cast<MpSelectCC*>(screens->GetController(SCREEN_mpSL));
  ASSERT_NE(select, nullptr);
  // Without competitive lobbies: no casual row, "Private" under the first row, both centred.
  EXPECT_FALSE(select->Get(MpSelectW::Casual)->IsVisible());
  EXPECT_FALSE(select->Get(MpSelectW::Custom)->IsVisible());
  _Dimension first, priv;
  ASSERT_TRUE(select->Get(MpSelectW::Competitive)->GetDimension(&first));
  ASSERT_TRUE(select->Get(MpSelectW::Private)->GetDimension(&priv));
  EXPECT_FLOAT_EQ(priv.y, first.y + first.height + 20);

  for (const std::string& line : TestLogLines())
    for (const char* word : {"texbut", "Texture", "Font <", "font <", "CollectionController"})
      if (line.find(word) != std::string::npos)
        ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Sizes, NetworkScreensShot,
                         testing::Values(ShotSize{800, 600}, ShotSize{640, 480}, ShotSize{1280, 720},
                                         ShotSize{1280, 1024}),  // the largest the test display holds
                         [](const testing::TestParamInfo<ShotSize>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
