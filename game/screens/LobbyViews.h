// LobbyViews.h - the lobby's views of one lobby thread: the overlay (MpSystemInterface) and the chat
// panel (MpChat), made for the network control (NetworkLobbyViews) and driven by it. The lobby screen
// 'mpNW' reaches them here for its widgets and presses.
//
// Once a frame (OverlayTick) the views take the lobby client's state for the overlay: its interface
// notifications, its players list and its lobby view (the view only when the client published a new
// version of it), each through the client's short-lock UI getters (the main thread never waits on the
// lobby thread), copied into the overlay's one MpLobbyState; then
// the overlay's requests (the lobby screen's presses, the answer to a connection request, a lists
// refresh) go to the lobby thread as posted work, which runs at the start of its next tick.
#pragma once

#include "MpChat.h"
#include "MpSystemInterface.h"
#include "NetworkControl.h"

#include <memory>

class MWinButton;
class NetworkCC;

class LobbyViews : public NetworkLobbyViews
{
public:
  // The chat plays its sound through sounds (may be null) and measures with font. lobbyClient is the
  // control's lobby thread's client (null in tests of the screens alone: the overlay keeps what it has).
  LobbyViews(NetworkControl* control, EngFont* font, MWin* mwin, MpSounds* sounds, unsigned char overlayLog,
             unsigned char chatLog, MpSystem* lobbyClient = nullptr);
  // The views of the control's lobby thread; null without.
  static LobbyViews* Of(NetworkControl* control);

  MpSystemInterface& Overlay() { return overlay; }
  MpChat* Chat() { return chat.get(); }
  // The lobby screen's presses the overlay and chat handle (game actions, then the chat's widgets).
  char HandleLobbyButton(NetworkCC* screen, MWinButton* button, _MWinButtonCallbackInfo* info);

  // NetworkLobbyViews
  void OverlayTick() override;
  void OverlayRender() override { overlay.Render(); }
  char OverlayProcessInput(unsigned kind, float a, float b) override { return overlay.ProcessInput(kind, a, b); }
  char OverlayProcessControllerInput(EngControllersAction* action) override { return overlay.ProcessControllerInput(action); }
  void OverlayButtonAction(EngControllersAction*) override { overlay.ToggleMenu(); }
  void OverlayResolutionChanged() override { overlay.UpdateRenderVariables(); }
  char OverlayCreateGraphics(const char* imagePath) override { return overlay.CreateGraphics(1, imagePath); }
  void OverlayDestroyGraphics() override { overlay.DestroyGraphics(); }
  void OverlaySetLobbyScreen(NetworkLobbyScreen* screen) override;
  void OverlayApplySettings(const NetworkOverlaySettings& settings) override { overlay.ApplySettings(settings, font, mwin); }
  void OverlayUpdateRenderVariables() override { overlay.UpdateRenderVariables(); }
  void OverlayRefresh() override { overlay.UpdateButtons(0, 0); }
  void OverlayReleaseInfoLabel() override { overlay.ReleaseInfoLabel(); }
  bool OverlayIsJoinRequestShown() override { return overlay.IsJoinRequestShown(); }

  bool HasChat() override { return chat != nullptr; }
  void ChatTick() override;
  void ChatRender() override;
  char ChatProcessInput(unsigned kind, float a, float b) override;
  void ChatResolutionChanged() override;
  void ChatSetup(const char* userName, void (*send)(const char* name, const char* text, void* data), void* data) override;
  void ChatClearPlayerName() override;
  void ChatSetButtons(NetworkLobbyScreen* screen) override;
  void ChatIncomingText(const char* name, const char* text) override;
  void DeleteChat() override { chat.reset(); }

  // The lobby client's copy for the overlay and the notification steps (see the file's comment).
  void TakeLobbyState();
  // The overlay's requests, taken and handed to the lobby thread.
  void CarryRequests();
  // The lobby thread's status text: on the status line, or in a message the player closes when it is
  // too long to read there (why a join failed and what to try).
  void ShowStatusText(const char* text);

private:
  NetworkControl* control;
  EngFont* font;  // the overlay and the chat draw with these
  MWin* mwin;
  MpSystem* lobbyClient;  // the thread's, alive as long as these views; null after its exit notice
  uint64_t lobbyViewSeen = 0;  // the version of the client's lobby view the overlay's state holds
  MpSystemInterface overlay;
  std::unique_ptr<MpChat> chat;
};
