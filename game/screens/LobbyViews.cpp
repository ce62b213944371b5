// LobbyViews.cpp - the lobby's overlay and chat for the network control (see LobbyViews.h).
#include "LobbyViews.h"

#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "MpSystem.h"
#include "NetworkScreens.h"

#include <cstring>

LobbyViews::LobbyViews(NetworkControl* control_, EngFont* interfaceFont, MWin* root, MpSounds* sounds,
                       unsigned char overlayLog, unsigned char chatLog, MpSystem* lobbyClient_)
  : control(control_), font(interfaceFont), mwin(root), lobbyClient(lobbyClient_), overlay(control_, "MPSI", overlayLog),
    chat(std::make_unique<MpChat>(sounds, interfaceFont, root, chatLog))
{
}

// ================================================================================================
// The lobby client's state for the overlay, and the overlay's requests
// ================================================================================================
namespace
{
// The most characters the lobby's status line shows readably: a longer text (why a join failed and what
// to try) is a message the player reads and closes.
constexpr size_t kStatusLineMost = 90;

std::string Text(const char* text, size_t size)
{
  // The records' texts are fixed arrays, not always terminated inside them.
  return std::string(text, strnlen(text, size));
}

MpLobbyGame GameOf(const _MpSystemLobbyGame& game)
{
  MpLobbyGame copy;
  const int count = game.numPlayers < 0 ? 0 : game.numPlayers > LOBBY_MAX_GAME_PLAYERS ? LOBBY_MAX_GAME_PLAYERS : game.numPlayers;
  for (int i = 0; i < count; ++i)
  {
    const _MpSystemLobbyGamePlayer& p = game.players[i];
    copy.players.push_back({p.tableId, p.userId, uint8_t(p.status), uint8_t(p.result)});
  }
  return copy;
}

void StateFromPlayers(MpLobbyState& state, const std::vector<_MpSystemPlayerList>& players)
{
  state.players.clear();
  for (const _MpSystemPlayerList& p : players)
  {
    MpLobbyPlayer e;
    e.tableId = p.tableId;
    e.userId = p.userId;
    e.name = Text(p.name, sizeof(p.name));
    e.country = Text(p.countryCode, sizeof(p.countryCode));
    e.level = p.level;
    e.playLevel = p.playLevel;
    e.verified = p.accountVerified != 0;
    e.platform = p.platform;
    e.isOurself = p.isOurself != 0;
    e.status = p.status;
    e.inLobby = p.inLobby != 0;
    e.details = p.detailsState;
    state.players.push_back(std::move(e));
  }
}

void StateFromView(MpLobbyState& state, const MpSystemLobbyView& view)
{
  state.sessionOk = view.sessionOk;
  state.haveUserInfo = view.haveUserInfo;
  state.ourTableId = view.tableId;
  state.ourUserId = view.userId;
  state.minPlayers = view.minPlayers;
  state.maxPlayers = view.maxPlayers;
  state.gameType = view.gameType;
  state.casualGamesRanked = MpSystemAreCasualGamesRanked();
  state.games.clear();
  for (const _MpSystemLobbyGame& g : view.games)
    state.games.push_back(GameOf(g));
  state.current = GameOf(view.current);
  state.hosted = view.current.hosted != 0;
  state.created = view.created;
  state.joined = view.joined;
  state.starting = view.starting;
  const _MpSystemConnectionRequest& r = view.request;
  state.request.type = r.type;
  state.request.name = Text(r.name, sizeof(r.name));
  state.request.country = Text(r.country, sizeof(r.country));
  state.request.platform = r.platform;
  state.request.fromPeer = MpBaseIsPeerIDOk(&r.peerId);
}
}  // namespace

void LobbyViews::TakeLobbyState()
{
  if (!lobbyClient)
    return;
  // The flags first: whatever a flag announces is in the lists read after it.
  const MpSystemNotifications n = lobbyClient->feed.UiGetNotifications(true);
  overlay.State().loginStatus = lobbyClient->UiGetLoginStatus();
  StateFromPlayers(overlay.State(), lobbyClient->players.UiGetPlayers());
  // The games, the current game and the request only when the lobby thread published a change.
  MpSystemLobbyView view;
  const bool viewChanged = lobbyClient->feed.UiGetLobbyViewIfChanged(&lobbyViewSeen, &view);
  if (viewChanged)
    StateFromView(overlay.State(), view);
  // The news ticker owns the Info label while there is news.
  overlay.State().hasNews = control && !control->news.Lines().empty();
  // The lobby thread publishes its view at the start of its tick, so a flag raised during a tick can
  // come a frame before the view that holds its change: the tables and buttons it refreshed showed the
  // view before. Any later view is shown whether a flag comes with it or not (the games table, the
  // current game and the buttons, which all read it).
  if (viewChanged && !n.gamesList)
    overlay.UpdateLobbyGamesList();
  if (!n.changed)
    return;
  if (n.initialRefresh && !n.setupDone)
    overlay.InitVars();
  if (n.setupDone)
    overlay.UpdateRenderVariables();
  if (n.lobbyEvent)
    overlay.UpdateButtons(0, char(n.lobbyEventValue));
  if (n.statusTextChanged)
    ShowStatusText(n.statusText);
  if (n.playersList)
    overlay.UpdatePlayersList();
  if (n.gamesList)
    overlay.UpdateLobbyGamesList();
  if (n.gameDetails)
    overlay.UpdateLobbyGameDetails();
  for (int i = n.numPlayerEvents - 1; i >= 0; --i)
  {
    const _MpSystemPlayerEvent& e = n.playerEvents[i];
    overlay.AddListText(e.name, e.countryCode, e.platform, char(e.joined));
  }
  if (n.headlineChanged)
    overlay.ShowMessage(n.headlineTitle, n.headlineText);
  if (n.listsReset)
    overlay.ResetVars();
  if (n.exit)
  {
    overlay.ClearLobbyButtons();
    overlay.DestroyGraphics();
    overlay.ResetVars();
    overlay.InitVars();
    lobbyClient = nullptr;
  }
}

void LobbyViews::CarryRequests()
{
  MpLobbyRequests& r = overlay.Requests();
  const bool refresh = overlay.TakeListsRefreshRequest();
  if (!control || !lobbyClient)
  {
    r = MpLobbyRequests();
    return;
  }
  // Each request is copied into its work item and cleared here: a press acts once.
  if (r.create)
    control->worker.Post([](MpSystem* lobby) { lobby->GetLobbyGames()->RequestCreate(); });
  if (r.join)
    control->worker.Post([index = r.joinIndex](MpSystem* lobby) { lobby->GetLobbyGames()->RequestJoin(index); });
  if (r.invite)
    control->worker.Post([list = r.inviteList](MpSystem* lobby) { lobby->GetLobbyGames()->RequestInvite(list); });
  if (r.start)
    control->worker.Post([](MpSystem* lobby) { lobby->GetLobbyGames()->RequestStart(); });
  if (r.end)
    control->worker.Post([](MpSystem* lobby) { lobby->GetLobbyGames()->RequestEnd(); });
  if (r.answer)
    control->worker.Post([accept = r.accept](MpSystem* lobby) { lobby->LobbyAnswerConnectionRequest(!accept, false); });
  if (refresh)
    control->worker.Post([](MpSystem* lobby) { lobby->players.RequestListsRefresh(0.1); });
  r = MpLobbyRequests();
}

LobbyViews* LobbyViews::Of(NetworkControl* control)
{
  return control ? dynamic_cast<LobbyViews*>(control->views.Get()) : nullptr;
}

void LobbyViews::OverlayTick()
{
  TakeLobbyState();
  CarryRequests();
  overlay.TickListTexts();
  overlay.TickAnimations();
  overlay.PlaceClearOfButtons();
}

void LobbyViews::OverlaySetLobbyScreen(NetworkLobbyScreen* screen)
{
  std::array<MWinButton*, size_t(LobbySlot::Count)> w{};
  if (auto* lobby = dynamic_cast<NetworkCC*>(screen))
  {
    MWinWindow* window = lobby->GetWindowP();
    w = {lobby->Get(NetworkW::Players),     lobby->Get(NetworkW::Games),       lobby->Get(NetworkW::CreateGame),
         lobby->Get(NetworkW::JoinGame),    lobby->Get(NetworkW::Status),      lobby->Get(NetworkW::Info),
         window ? window->GetHideButton() : nullptr, lobby->Get(NetworkW::GamePlayers),
         lobby->Get(NetworkW::GameInvite),  lobby->Get(NetworkW::GameStart),   lobby->Get(NetworkW::GameEnd)};
  }
  overlay.SetLobbyWidgets(w);
}

char LobbyViews::HandleLobbyButton(NetworkCC* screen, MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (!screen || !button)
    return 0;
  if (button == screen->Get(NetworkW::Games))
    overlay.UpdateButtons(0, 0);
  else if (button == screen->Get(NetworkW::JoinGame))
    overlay.JoinGamePressed();
  else if (button == screen->Get(NetworkW::CreateGame))
    overlay.CreateGamePressed();
  else if (button == screen->Get(NetworkW::GameInvite))
    overlay.InvitePressed();
  else if (button == screen->Get(NetworkW::GameStart))
    overlay.StartGamePressed();
  else if (button == screen->Get(NetworkW::GameEnd))
    overlay.EndGamePressed();
  else
    return chat ? chat->ButtonsCallback(button, info) : 0;
  return 1;
}

void LobbyViews::ChatTick()
{
  if (chat)
    chat->Tick();
}

void LobbyViews::ChatRender()
{
  if (chat)
    chat->Render();
}

char LobbyViews::ChatProcessInput(unsigned kind, float a, float)
{
  return chat ? chat->ProcessInput(int(kind), int(a)) : 0;
}

void LobbyViews::ChatResolutionChanged()
{
  if (chat)
    chat->ResolutionChanged();
}

void LobbyViews::ChatSetup(const char* userName, void (*send)(const char* name, const char* text, void* data), void* data)
{
  if (!chat)
    return;
  chat->Setup(userName, 0, 0);
  // The server echoes every line to its sender.
  chat->SetSendTextCB(send, data, 0);
}

void LobbyViews::ChatClearPlayerName()
{
  if (!chat)
    return;
  chat->SetSendTextCB(nullptr, nullptr, 0);
  chat->SetButtons(nullptr, nullptr, nullptr);
  chat->ClearPlayerName();
}

void LobbyViews::ChatSetButtons(NetworkLobbyScreen* screen)
{
  if (!chat)
    return;
  auto* lobby = dynamic_cast<NetworkCC*>(screen);
  if (!lobby)
  {
    chat->SetButtons(nullptr, nullptr, nullptr);
    return;
  }
  chat->SetButtons(lobby->Get<MWinTabPanel>(NetworkW::ChatTexts), lobby->Get(NetworkW::ChatEntry),
                   lobby->Get(NetworkW::ChatSend));
}

void LobbyViews::ChatIncomingText(const char* name, const char* text)
{
  if (chat)
    chat->IncomingChatText(name, text, 0);
}

void LobbyViews::ShowStatusText(const char* text)
{
  if (text && std::strlen(text) > kStatusLineMost && mwin && mwin->IsOn() && !mwin->IsPopupOn())
  {
    overlay.SetStausButtonText(nullptr);
    mwin->PopupMessage("No Connection", text);
    return;
  }
  overlay.SetStausButtonText(text);
}
