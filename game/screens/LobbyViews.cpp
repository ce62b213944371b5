// LobbyViews.cpp - the lobby's overlay and chat for the network control (see LobbyViews.h).
#include "LobbyViews.h"

#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "NetworkScreens.h"

LobbyViews::LobbyViews(NetworkControl* control, EngFont* font, MWin* mwin, MpSounds* sounds, unsigned char overlayLog,
                       unsigned char chatLog)
  : overlay(control, "MPSI", overlayLog), chat(std::make_unique<MpChat>(sounds, font, mwin, chatLog))
{
}

LobbyViews* LobbyViews::Of(NetworkControl* control)
{
  return control ? dynamic_cast<LobbyViews*>(control->GetLobbyViews()) : nullptr;
}

void LobbyViews::OverlayTick()
{
  overlay.TickListTexts();
  overlay.TickAnimations();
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
