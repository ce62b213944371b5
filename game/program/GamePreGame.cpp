// GamePreGame.cpp - the game's side of one connected network session (GamePreGame.h).
//
// Sections: chat | session | every frame | the match link
#include "GamePreGame.h"

#include "Bats.h"
#include "DirectScreens.h"
#include "EngFile.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "Game.h"
#include "GameParts.h"
#include "MWin.h"
#include "MWinDraw.h"
#include "MWinTextures.h"
#include "MpChat.h"
#include "MpClientServer.h"
#include "MpLocalAddresses.h"
#include "MpMatchScreens.h"
#include "MpOptions.h"
#include "MpPreGameControl.h"
#include "MpPreGameScreen.h"
#include "NetworkGame.h"
#include "User.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ================================================================================================
// Chat
// ================================================================================================
// The session's chat: the lobby's chat panel in its short form, drawn over the screen, typed into
// after the Chat button (or Space). Finished lines go to the host, which relays them to everyone, the
// sender included, so a line is shown once, when it comes back.
class GamePreGame::Chat : public MpPgChatPanel
{
public:
  Chat(Game* game, MpPreGameControl* control, const char* playerName)
      : panel(nullptr, game->GetMainFont(), game->GetMWin(1), 0), control(control)
  {
    panel.Setup(playerName, 0, 1);
    panel.SetButtons(nullptr, nullptr, nullptr);  // its short form: it draws its own lines
    // The player's chat size and transparency in percent; unset values read 75 and 100.
    const MpNetworkSettings* settings = game->GetUserOptions(1) ? MpOptionsGet(game->GetUserOptions(1)) : nullptr;
    const int size = settings && int8_t(settings->chat_size) >= 1 ? settings->chat_size : 75;
    const int alpha = settings && int8_t(settings->chat_alpha) >= 1 ? settings->chat_alpha : 100;
    panel.SetSize(float(std::min(size, 100)) / 100.0f);
    panel.SetAlpha(float(std::min(alpha, 100)) / 100.0f);
    panel.SetSendTextCB(
      [](const char*, const char* text, void* self) {
        static_cast<Chat*>(self)->control->chat.SendChatTextToAllPlayers(0, -1, -1, text);
      },
      this, 0);
  }
  void IncomingChatText(const char* name, const char* text) override
  {
    lastName = name;
    lastText = text;
    panel.IncomingChatText(name, text, name && std::strcmp(name, panel.GetPlayerName()) == 0);
  }
  bool LastLineIs(const char* name, const char* text) const override
  {
    return panel.GetLineCount() > 0 && lastName == name && lastText == text;
  }
  void Tick() override { panel.Tick(); }

  MpChat panel;
  MpPreGameControl* control;
  std::string lastName, lastText;  // the last line as it arrived (the panel keeps it cut to fit)
};

// ================================================================================================
// Session
// ================================================================================================
GamePreGame::GamePreGame(Game* game) : game(game)
{
  // The direct connection screens hand a made connection to the running game's session.
  DirectScreensSetHandOver([](MpClientServer* connection) {
    return main_game && main_game->GetPreGame() && main_game->GetPreGame()->BeginFromDirectConnection(connection);
  });
}

GamePreGame::~GamePreGame()
{
  DirectScreensSetHandOver(nullptr);
  chat.reset();
  if (control && !ending)
    control->watch.LeaveNow(MP_PG_LEFT_FROM_EXIT);  // the program closes: the other side is told
  if (control)
    control->Exit();
  control.reset();
}

bool GamePreGame::Begin(int gameType, _MpSystemConnectedGame* record, void (*setupDone)(char, void*), void* data,
                        char log, ZorvikMpPreGameCC* screen)
{
  if (!record)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (control)
  {
    DebugError(ENG_FN, "Already setup.");
    chat.reset();
    control->Exit();
    control.reset();
  }
  ending = false;
  control = std::make_unique<MpPreGameControl>();
  const char* name = record->localPlayer >= 0 && record->localPlayer < MP_PG_MAX_PLAYERS
                       ? record->players[record->localPlayer].name
                       : "";
  chat = std::make_unique<Chat>(game, control.get(), name);
  control->chat.SetChat(chat.get());
  control->SetLogSwitches(log, log, 0, 0);
  // A competitive or casual match is recorded in the lobby session's quitting record.
  control->SetQuittingRecordCB(
    [](int value, void* owner) {
      if (Mp* session = static_cast<Game*>(owner)->GetMp(1))
        session->UpdateLocalPlayerQuittingVar(value, 0);
    },
    game);
  // The watch asks this when the opponent goes quiet: with no route to the opponent it is this
  // computer's own connection that went, and the player is told so (not that the opponent was lost).
  control->watch.SetInternetProbe(
    [](void* owner) {
      MpPreGameControl* c = static_cast<GamePreGame*>(owner)->Control();
      if (!c)
        return true;
      const int opponent = c->GetLocalPlayer() == 0 ? 1 : 0;
      return MpHasRouteTo(c->GetPlayerAddress(opponent).ip);
    },
    this);
  if (!screen)
    screen = ZorvikMpPreGameCC::Of(game);
  if (!screen || !screen->SetupCallbacks(control.get()) ||
      !control->SetupFromConnectedGame(gameType, record, setupDone, data))
  {
    DebugError(ENG_FN, "Could not set up the pre-game.");
    control->Exit();  // a peer it took over is closed, a waiting set-up callback told
    chat.reset();
    control.reset();
    return false;
  }
  return true;
}

bool GamePreGame::BeginFromDirectConnection(MpClientServer* connection)
{
  UserClass* user = game->GetUser(1);
  UserInfo* info = user ? user->GetInfo() : nullptr;
  if (!connection || !info)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // The local player's slot: the lobby's numbers start at 1001; a direct game has no table, so the
  // host is 1001 and its opponent 1002 as the pre-game's player numbers are.
  _MpSystemConnectedGamePlayer local;
  local.userId = uint16_t(std::max(1, int(info->UserId) & 0xFFFF));
  std::snprintf(local.name, sizeof local.name, "%s", info->Name);
  std::snprintf(local.country, sizeof local.country, "%.2s", info->Country);
  local.platform = 'L';
  _MpSystemConnectedGame record;
  if (!connection->HandOverToPreGame(local, &record))
    return false;
  record.players[record.localPlayer].playerId = uint32_t(1001 + record.localPlayer);
  if (!Begin(MP_GAME_TYPE_PRIVATE, &record, nullptr, nullptr))
  {
    MpBaseSafelyDestroyPeer(&record.peer);  // the peer was not taken over: it goes with the record
    return false;
  }
  return true;
}

bool GamePreGame::GoToScreen()
{
  ZorvikScreens* screens = game->GetScreens(1);
  if (!HasSession() || !screens)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  if (screens->GetCurrentScreen() != SCREEN_tmPG)
    screens->GoToScreen(SCREEN_tmPG);
  return true;
}

void GamePreGame::Leave(int reason)
{
  MpPreGameControl* c = Control();
  if (!c)
    return;
  c->watch.LeaveNow(reason);  // the leave message, sent at once (none when the player's word went out already)
  if (ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game))
    screen->LocalPlayerQuittingCB();  // the screen's own state goes with the session
  End();
}

void GamePreGame::End()
{
  if (!control || ending)
    return;
  ending = true;
  control->Exit();
}

std::vector<NetworkChatLine> GamePreGame::ChatLines() const
{
  std::vector<NetworkChatLine> lines;
  if (!chat || !HasSession())
    return lines;
  const MpChat& panel = chat->panel;
  for (int i = 0; i < panel.GetLineCount(); ++i)
    lines.push_back({panel.GetChatEntryName(i), panel.GetChatEntryText(i)});
  return lines;
}

bool GamePreGame::OpenChatEntry()
{
  if (!chat || !HasSession())
    return false;
  return chat->panel.TurnOn() != 0;
}

bool GamePreGame::ReportOpponent()
{
  MpPreGameControl* c = Control();
  NetworkControl* network = game->GetNetworkControl(1);
  const int local = c ? c->GetLocalPlayer() : -1;
  const int opponent = local == 0 ? 1 : 0;
  const _MpPgPlayerDetails* details =
    c && opponent < c->GetNumPlayers() && c->GetNumPlayers() > 1 ? c->negotiation.GetPlayerDetails(opponent) : nullptr;
  if (!network || !details || !details->name[0] || details->userId == 0)
  {
    if (MWin* mwin = game->GetMWin(1))
      mwin->PopupMessageNoTitle("Players are reported through the lobby: only a lobby game's opponent can be reported.");
    return false;
  }
  // The report is the local player's (its sender, as the lobby knows both players), about the opponent;
  // its picture is the opponent's bat texture as it arrived in the pre-game (none before: the reason
  // panel then says there is no image).
  const _MpPgPlayerDetails* own = local >= 0 ? c->negotiation.GetPlayerDetails(local) : nullptr;
  const UserInfo* player = game->GetUserInfo(1);
  const bool lobbyKnowsUs = own && own->userId != 0 && own->name[0];
  const EngUInt16 senderId = lobbyKnowsUs ? own->userId : player ? player->UserId : EngUInt16(0);
  const char* senderName = lobbyKnowsUs ? own->name : player ? player->Name : "";
  Bats* bats = game->GetBats();
  reportedBatFile = bats ? bats->GetNetworkBatTextureFileName() : "";
  if (!reportedBatFile.empty() && !EngFileExists(reportedBatFile.c_str(), 0))
    reportedBatFile.clear();
  const char* (*batImage)(char*, void*) = [](char* release, void* file) -> const char* {
    *release = 0;
    return static_cast<std::string*>(file)->c_str();
  };
  network->reports.ReportPlayerExternal(senderId, senderName, int8_t(c->GetNumPlayers()), details->name, batImage,
                                        &reportedBatFile);
  return true;
}

// ================================================================================================
// Every frame
// ================================================================================================
void GamePreGame::Tick()
{
  if (ending)
  {
    // The session ended inside a callback of its control during the last frame: it goes now.
    ending = false;
    chat.reset();
    control.reset();
    return;
  }
  if (control)
    control->TickExternal();
}

char GamePreGame::ProcessInput(int kind, float a, float)
{
  // Only over the menus: in play the keys are the match's.
  if (!chat || !HasSession() || game->GetGameState() != GAME_STATE_INTRO)
    return 0;
  MWin* mwin = game->GetMWin(1);
  if (mwin && (mwin->IsPopupOn() || mwin->IsTextEditActive()))
    return 0;
  return chat->panel.ProcessInput(kind, int(a));
}

void GamePreGame::Render()
{
  if (!chat || !HasSession())
    return;
  MpChat& panel = chat->panel;
  ZorvikScreens* screens = game->GetScreens(1);
  MWin* mwin = game->GetMWin(1);
  // Over the network screens: the box each leaves free; in play, the top left. The match-over's
  // replay-name panel, open while a name is typed, lies over its box: the chat stands aside meanwhile.
  float b[4];
  const bool screensOn = screens && game->GetParts()->ScreensOn();
  const EngUInt32 current = screensOn ? screens->GetCurrentScreen() : 0;
  auto* over = current == SCREEN_tmGO ? dynamic_cast<ZorvikMpGameOverCC*>(screens->GetController(SCREEN_tmGO)) : nullptr;
  if (over && over->panelOpen)
  {
    DrawWarning();
    return;
  }
  if (screensOn && MpChatBoxOverScreen(current, b))
  {
    MpChatPlaceInBox(panel, b);
    MWinTextures* textures = mwin ? mwin->GetTextures() : nullptr;
    const int white = textures ? textures->GetTexButNum("White") : -1;
    if ((panel.GetLineCount() > 0 || panel.IsTyping(0)) && white >= 0 && EngDeviceGetCurrent())
    {
      MWinDrawState state;
      const _ColourRGBA backdrop = {0.02f, 0.04f, 0.12f, 1}, edge = {0.2f, 0.4f, 0.8f, 1};
      textures->DrawTexBut(white, 0, b[0], b[1], b[2], b[3], &backdrop);
      mwin->DrawOutlineXYWH(b[0], b[1], b[2], b[3], &edge);
    }
  }
  else
    panel.SetArea(5, 0, MP_CHAT_BOTTOM, 458);
  panel.Render();
  DrawWarning();
}

// The first warning that applies, in a box across the middle of the interface: the screen dimmed,
// the interface's standard button picture 3 as the box, the text centred in the main font.
void GamePreGame::DrawWarning()
{
  std::string line1, line2;
  bool light = false;
  if (!control->watch.GetWarning(&line1, &line2, &light))
    return;
  EngDevice* device = EngDeviceGetCurrent();
  EngFont* font = game->GetMainFont();
  MWin* mwin = game->GetMWin(1);
  if (!device || !font)
    return;
  const bool two = !line2.empty();
  const float height = two ? 60.0f : 40.0f;
  device->DimScreen(light ? 0.1f : 0.3f);
  {
    MWinDrawState state;
    MWinTextures* textures = mwin ? mwin->GetTextures() : nullptr;
    const int box = textures ? textures->GetStandardTexButNum(3) : -1;
    if (box >= 0)
      textures->DrawTexBut(box, 0, 20, 240 - height / 2, 600, height, nullptr);
  }
  char prepared = 0;
  EngFontPrepareForDrawingWithOrientationIfNeeded(1, &prepared);
  font->SetColour(1, 1, 1, 0.8f);
  if (two)
  {
    font->DrawString(320.0f, 228.0f, 1, 1, line1.c_str(), 0);
    font->DrawString(320.0f, 252.0f, 1, 1, line2.c_str(), 0);
  }
  else
    font->DrawString(320.0f, 240.0f, 1, 1, line1.c_str(), 0);
  if (prepared)
    EngFontRestoreAfterDrawing();
}

// ================================================================================================
// The match link
// ================================================================================================
bool GamePreGame::MatchLink::SendToPlayer(int, const uint8_t* message, uint32_t size)
{
  MpPreGameControl* control = owner->Control();
  return control && control->SendGameMessage(message, size);
}

bool GamePreGame::MatchLink::HasPlayer(int player)
{
  MpPreGameControl* control = owner->Control();
  if (!control)
    return false;
  // The match's player numbers are the session's: 0 the host, 1 its guest.
  return player >= 0 && player < control->GetNumPlayers() && !control->watch.HasPlayerLeft(player);
}
