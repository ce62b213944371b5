// SessionViews.h - what a session shows: the lobby screen attached to it, and the lobby's views (the
// overlay and the chat panel, made by the screens layer for each worker thread and living exactly as
// long as it), with what they draw from (the lobby picture, the player's "show online" option).
//
// Main thread only. The views are made and deleted by the owner (NetworkControl) with the thread;
// between those, every frame's drawing, input and ticking of them goes through here.
#pragma once

#include "NetworkControlSeams.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>

class SessionViews
{
public:
  using ChatLines = std::deque<std::pair<std::string, std::string>>;

  // showNumOnlineOption points into the player's network settings and outlives this object.
  SessionViews(NetworkControlHost* game, NetworkPrompts* prompts, unsigned char* showNumOnlineOption,
               const char* lobbyImagePath, void (*drawCB)(_Dimension*, const char*, short, void*), void* drawCBData);
  SessionViews(const SessionViews&) = delete;
  SessionViews& operator=(const SessionViews&) = delete;

  // ---- The views (null without a thread) ----------------------------------------------------------
  NetworkLobbyViews* Get() { return views.get(); }
  // The overlay and chat for a new thread's lobby client; false when the screens layer made none.
  bool Make(NetworkControl* control, MpSystem* lobbyClient);
  void Delete() { views.reset(); }
  const char* LobbyImagePath() const { return lobbyImagePath; }

  // ---- The lobby screen (attached while it is shown; not owned) ----------------------------------
  NetworkLobbyScreen* Screen() const { return screen; }
  void Attach(NetworkLobbyScreen* lobbyScreen) { screen = lobbyScreen; }
  // Detaches the views from the screen's widgets, then the screen removes its windows and is forgotten.
  void RemoveLobbyWindows();
  // The first half of the interface's update: the screen's widgets and the settings to the overlay.
  void ApplySettings();
  // The second half: the overlay's render variables and its contents.
  void RefreshOverlay();
  // The chat panel's widgets: the screen's while the lobby screen is current, else none.
  void SetChatButtons(NetworkLobbyScreen* lobbyScreen);

  // ---- Every frame --------------------------------------------------------------------------------
  void Tick();
  void ShowChatLines(const ChatLines& lines);
  // "Chat visible": the chat exists, the screens are on, 'mpNW' is current, and evenWhileEditing
  // or no text edit is active.
  char IsChatVisible(char evenWhileEditing);
  char CreateGraphics();
  void DestroyGraphics();
  void Render();
  char ProcessInput(unsigned kind, float a, float b);
  char ProcessControllerInput(EngControllersAction* action);
  void ResolutionChanged();

private:
  // The overlay's operation, then the chat's when there is a chat.
  void OverlayThenChat(void (NetworkLobbyViews::*overlay)(), void (NetworkLobbyViews::*chat)());

  NetworkControlHost* game;
  NetworkPrompts* prompts;
  unsigned char* showNumOnlineOption;
  char lobbyImagePath[128] = "";
  void (*drawCB)(_Dimension*, const char*, short, void*);
  void* drawCBData;
  NetworkLobbyScreen* screen = nullptr;
  std::unique_ptr<NetworkLobbyViews> views;
};
