// SessionViews.cpp - what a session shows: the lobby screen and the lobby's views.
#include "SessionViews.h"
#include "MpSystemText.h"

#include "EngControllers.h"

SessionViews::SessionViews(NetworkControlHost* gameHost, NetworkPrompts* playerPrompts, unsigned char* showNumOnline,
                           const char* imagePath, void (*draw)(_Dimension*, const char*, short, void*), void* drawData)
    : game(gameHost), prompts(playerPrompts), showNumOnlineOption(showNumOnline), drawCB(draw),
      drawCBData(drawData)
{
  // The path is kept in the object's own buffer, which ApplySettings and CreateGraphics hand to
  // the overlay later.
  MpSystemCopyText(lobbyImagePath, sizeof(lobbyImagePath), imagePath);
}

bool SessionViews::Make(NetworkControl* control, MpSystem* lobbyClient)
{
  // Assigning deletes any views made before. When null comes back, the other calls that test for
  // views do nothing.
  views = game->CreateLobbyViews(control, lobbyClient);
  return views != nullptr;
}

void SessionViews::RemoveLobbyWindows()
{
  if (views)
  {
    // The chat and the overlay let go of the screen's widgets before RemoveWindows takes those
    // widgets away.
    if (views->HasChat())
      views->ChatSetButtons(nullptr);
    views->OverlaySetLobbyScreen(nullptr);
  }
  if (screen)
  {
    NetworkLobbyScreen* leaving = screen;
    // Cleared before the call, so anything that asks for the screen while its windows are being
    // removed finds none.
    screen = nullptr;
    leaving->RemoveWindows();
  }
}

void SessionViews::ApplySettings()
{
  // Needs views, as RefreshOverlay does: neither tests for null, so call them only after Make
  // succeeded. A null screen is passed on as it is.
  views->OverlaySetLobbyScreen(screen);
  NetworkOverlaySettings settings;
  settings.textureFile = lobbyImagePath;
  // Read through the pointer at each update, so a changed option shows at the next one; without an
  // option the count is off.
  settings.showCount = showNumOnlineOption ? char(*showNumOnlineOption) : 0;
  settings.drawCB = drawCB;
  settings.drawCBData = drawCBData;
  views->OverlayApplySettings(settings);
}

void SessionViews::RefreshOverlay()
{
  views->OverlayUpdateRenderVariables();
  views->OverlayRefresh();
}

void SessionViews::SetChatButtons(NetworkLobbyScreen* lobbyScreen)
{
  if (views && views->HasChat())
    views->ChatSetButtons(lobbyScreen);
}

void SessionViews::Tick() { OverlayThenChat(&NetworkLobbyViews::OverlayTick, &NetworkLobbyViews::ChatTick); }

// Takes the two operations as member pointers, so that Tick and ResolutionChanged share one order
// and one set of null checks.
void SessionViews::OverlayThenChat(void (NetworkLobbyViews::*overlay)(), void (NetworkLobbyViews::*chat)())
{
  if (!views)
    return;
  (views.get()->*overlay)();
  if (views->HasChat())
    (views.get()->*chat)();
}

void SessionViews::ShowChatLines(const ChatLines& lines)
{
  if (views && views->HasChat())
    for (const auto& line : lines)
      views->ChatIncomingText(line.first.c_str(), line.second.c_str());
}

char SessionViews::IsChatVisible(char evenWhileEditing)
{
  // While a text edit is active, 0 gives invisible and 1 can still give visible. Render and
  // ProcessInput pass 0, so during an edit the chat neither draws nor takes input.
  return views && views->HasChat() && game->ScreensOn() && NetworkOnLobbyScreen(game) &&
                 (evenWhileEditing || !prompts->TextEditActive())
             ? 1
             : 0;
}

// Without views there is nothing to create, which counts as success.
char SessionViews::CreateGraphics() { return views ? views->OverlayCreateGraphics(lobbyImagePath) : 1; }

void SessionViews::DestroyGraphics()
{
  if (views)
    views->OverlayDestroyGraphics();
}

void SessionViews::Render()
{
  if (!views)
    return;
  // The overlay is drawn first so that the chat lies on top of it.
  views->OverlayRender();
  if (IsChatVisible(0))
    views->ChatRender();
}

char SessionViews::ProcessInput(unsigned kind, float a, float b)
{
  if (!views)
    return 0;
  // The chat is asked first, matching its place on top; input it uses does not reach the overlay.
  if (IsChatVisible(0) && views->ChatProcessInput(kind, a, b))
    return 1;
  return views->OverlayProcessInput(kind, a, b);
}

char SessionViews::ProcessControllerInput(EngControllersAction* action)
{
  if (!views || !action)
    return 0;
  // On the lobby screen action 18 is consumed in every state, but only state 2 is passed to the
  // overlay's button. Other actions take the overlay's usual path.
  if (NetworkOnLobbyScreen(game) && action->action == 18)
  {
    if (action->state == 2)
      views->OverlayButtonAction(action);
    return 1;
  }
  return views->OverlayProcessControllerInput(action);
}

void SessionViews::ResolutionChanged()
{
  OverlayThenChat(&NetworkLobbyViews::OverlayResolutionChanged, &NetworkLobbyViews::ChatResolutionChanged);
}
