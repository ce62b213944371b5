// DirectScreens.cpp - the direct server ('mpDS') and direct client ('mpDC') screens.
//
// Sections
//   1. Shared
//   2. Direct server
//   3. Direct client
#include "DirectScreens.h"

#include "EngClipboard.h"
#include "EngDebug.h"
#include "EngGoOnline.h"
#include "EngMain.h"
#include "EngPrefFolder.h"
#include "MWin.h"
#include "MWinPopups.h"
#include "MWinScreens.h"
#include "MpClientServer.h"
#include "MpLocalAddresses.h"
#include "MpOptions.h"
#include "User.h"

#include <cstdio>
#include <cstring>
#include <string>

// ================================================================================================
// 1. Shared
// ================================================================================================
namespace
{
// The page that shows a visitor the address the internet sees.
constexpr const char* kExternalIPPage = "https://whatismyip.example.org/";
constexpr double kWaitingStep = 0.25;   // seconds between frames of the waiting animation
constexpr double kConnectedStep = 1.0;  // seconds between rewrites of a connected status
constexpr double kNoAnswerHint = 20.0;  // seconds of searching without an answer before the hint

// The loaded player's network settings; null without a player.
MpNetworkSettings* PlayerSettings(MWin* mwin)
{
  UserClass* user = UserFromMWinIfLoaded(mwin);
  return user ? MpOptionsGet(&user->GetInfo()->Options) : nullptr;
}

// The waiting animation's frame: step dashes before the '=' and 5 - step after it, on both sides.
std::string Animated(const char* middle, int step)
{
  // step must be 0 to 5, as 5 - step would wrap around beyond that. Step 2 gives "<--=--->" on
  // each side; there are always five dashes, so only the '=' moves.
  std::string before(size_t(step), '-'), after(size_t(5 - step), '-');
  return "<" + before + "=" + after + ">   " + middle + "   <" + before + "=" + after + ">";
}

void SetText(MWinButton* b, const char* text)
{
  // Accepts null so that callers can pass the result of Get directly.
  if (b)
    b->SetText(text);
}

// With no function set, made connections stay with these screens, which go on showing their
// status.
DirectScreensHandOver g_handOver = nullptr;
// A separate switch, so that the hand-over can be turned off and on again without losing the
// function that was set.
bool g_handOverOn = true;

// A made connection goes on to the game's session when one takes it.
bool HandOver(MpClientServer* connection) { return g_handOverOn && g_handOver && g_handOver(connection); }

// The peer layer is started by whichever screen needs it first.
void EnsurePeerLayer()
{
  // Both screens call this on every start, so the check keeps the second one from initialising the
  // layer again.
  if (!MpBaseIsInitialised())
    MpBaseInit(false);
}
}  // namespace

void DirectScreensSetHandOver(DirectScreensHandOver handOver) { g_handOver = handOver; }

void DirectScreensEnableHandOver(bool on) { g_handOverOn = on; }

// ================================================================================================
// 2. Direct server
// ================================================================================================

DirectServerCC::DirectServerCC(MWinScreens* screens) : DirectServerCollectionController(screens) {}

DirectServerCC::~DirectServerCC() { DestroyServer(); }

// Clears the state together with the connection, so hosting never stays set without a server
// behind it. The next StartingCB creates a new connection.
void DirectServerCC::DestroyServer()
{
  hosting = 0;
  clientsSeen = 0;
  connection.reset();
}

// Brings the screen to a known idle state, fills in the addresses and then begins hosting by
// itself. HostButtonPressed is a toggle, so it may be called from here only while hosting is 0;
// otherwise it would stop the server.
void DirectServerCC::StartingCB(void*)
{
  EnsurePeerLayer();
  // A connection left from an earlier start is reused; a new one is made only after DestroyServer.
  if (!connection)
    connection = std::make_unique<MpClientServer>("DirectServer", 0, 0);
  hosting = 0;
  clientsSeen = 0;
  UpdateButtons();

  // Blanked first so that addresses from an earlier visit do not show during the lookup.
  for (DirectServerW w : {DirectServerW::LIP1, DirectServerW::LIP2, DirectServerW::IIP})
    SetText(Get(w), "");
  MWin* mwin = GetMWin();
  if (mwin)
    mwin->PopupFlashMessage(nullptr, "Getting IP Addresses...");
  // The address the internet sees needs the web service's lookup, which belongs to the lobby's
  // login; until then it stays empty (and its Copy button disabled), as an address not found does.
  char external[16] = "", localPublic[16] = "", lan[16] = "";
  // The arrays start out empty, so an address that is not found shows as blank and its Copy button
  // below is disabled.
  MpGetLocalAddresses(localPublic, lan);
  SetText(Get(DirectServerW::IIP), external);
  SetText(Get(DirectServerW::LIP1), lan);
  SetText(Get(DirectServerW::LIP2), localPublic);
  EnableIf(Get(DirectServerW::CopyIIP), external[0] != 0);
  EnableIf(Get(DirectServerW::CopyLIP1), lan[0] != 0);
  EnableIf(Get(DirectServerW::CopyLIP2), localPublic[0] != 0);
  if (mwin)
    mwin->PopupCloseIfOn();
  // The port is the loaded player's: without a player there is nothing to host on.
  if (!PlayerSettings(mwin))
    DebugErrorCode(ENG_FN, NSTP);
  else if (!hosting)
    HostButtonPressed();
}

// Called after each change of hosting through the button. The port can be edited only while not
// hosting, because HostGame reads it just once, when it creates the server.
void DirectServerCC::UpdateButtons()
{
  MWinButton* port = Get(DirectServerW::Port);
  if (!port)
    return;
  PortChanged();
  EnableIf(port, !hosting);
  if (!hosting)
    SetText(Get(DirectServerW::Status), "Press \"Host Game\" to start hosting a game.");
  // While hosting this can bring the status up to date without waiting for the next regular tick.
  // When not hosting, TickCB returns at once and the prompt set above stays.
  TickCB();
}

// Raises a port that is too low in the player's settings, then registers that same field with the
// edit again so both agree. It runs on every report from the port widget and on every
// UpdateButtons.
void DirectServerCC::PortChanged()
{
  MpNetworkSettings* settings = PlayerSettings(GetMWin());
  MWinButton* port = Get(DirectServerW::Port);
  if (!settings || !port)
    return;
  if (settings->local_port < MP_LOWEST_LOCAL_PORT)
    settings->local_port = MP_LOWEST_LOCAL_PORT;
  // The edit writes the player's setting itself; a 16-bit field cannot pass 65535.
  port->TextEditRegisterUShortVariable(reinterpret_cast<unsigned short*>(&settings->local_port), 6);
}

// One button for both directions: hosting decides whether the press stops or starts, and the label
// follows only when that has succeeded. A failed start leaves hosting at 0 and the port editable,
// so another number can be tried.
void DirectServerCC::HostButtonPressed()
{
  MWinButton* host = Get(DirectServerW::Host);
  if (!host)
    return;
  if (hosting)
  {
    // Exit ends the server but the object stays, so the next press can call CreateServer on it
    // again.
    if (connection)
      connection->Exit();
    host->SetText("Host Game");
    clientsSeen = 0;
    hosting = 0;
  }
  else if (HostGame())
  {
    host->SetText("Stop Hosting");
    clientsSeen = 0;
    hosting = 1;
  }
  else if (MWin* mwin = GetMWin())
  {
    // A popup that is still on is closed first to make way for the failure message.
    mwin->PopupCloseIfOn();
    mwin->PopupMessageNoTitle("Could not host a game.\n\nTry changing the port number.");
  }
  UpdateButtons();
}

bool DirectServerCC::HostGame()
{
  MpNetworkSettings* settings = PlayerSettings(GetMWin());
  if (!connection || !settings)
    return false;
  // The port is taken from the settings, where the edit writes it, so the value used is the one
  // PortChanged last checked.
  if (!connection->CreateServer(1, settings->local_port))
  {
    DebugError(ENG_FN, "Could not create server");
    // Exit follows a failed creation too; the object is kept for another attempt.
    connection->Exit();
    return false;
  }
  return true;
}

// Has to be called regularly while hosting: it fetches the messages, compares the number of
// opponents with the last known one and redraws the status. Only the redraw is limited by time.
void DirectServerCC::TickCB()
{
  if (!hosting || !connection)
    return;
  // Messages are fetched before the count is read, so that a connection arriving with them is seen
  // in this same tick.
  _MpClientServerMessageInfo info;
  connection->GetAnyMessages(&info, 0);
  int connectedNow = connection->ServerGetNumOpponentsConnected();
  // Any change to a count above zero offers the connection to the game: if nobody takes it at 0 to
  // 1, it is offered again at 1 to 2. A fall back to 0 makes no offer and returns the status to
  // the waiting animation.
  if (connectedNow != clientsSeen)
  {
    // Stored before the hand-over, so each change is handled once, whatever HandOver answers.
    clientsSeen = connectedNow;
    DebugNote(2, "Server> %d client(s) connected.", clientsSeen);
    // The first opponent: the game takes the connection on to the pre-game.
    if (clientsSeen > 0 && HandOver(connection.get()))
    {
      DebugNote(2, "Server> Handed over to the pre-game.");
      // With hosting at 0 this screen stops fetching messages that now belong to the game. The
      // object itself is still owned here, as only a raw pointer was passed, and so it lives no
      // longer than until DestroyServer.
      hosting = 0;
      clientsSeen = 0;
      if (MWinButton* host = Get(DirectServerW::Host))
        host->SetText("Host Game");
    }
    return;
  }
  MWinButton* status = Get(DirectServerW::Status);
  double now = EngMainGetTime();
  // Leaves a status that was drawn recently as it is; the network work above has been done by then
  // in every tick.
  if (!status || now < statusTime)
    return;
  if (clientsSeen == 0)
  {
    // Runs 0 to 5 and back to 0, the range Animated needs.
    animationStep = (animationStep + 1) % 6;
    status->SetText(Animated("Waiting for opponent to connect", animationStep).c_str());
    statusTime = now + kWaitingStep;
  }
  else
  {
    char text[64];
    std::snprintf(text, sizeof(text), "Connected to %d client%s.", clientsSeen, clientsSeen == 1 ? "" : "s");
    status->SetText(text);
    statusTime = now + kConnectedStep;
  }
}

// which is an index into ids and must be 0, 1 or 2; it is not checked here. ButtonsCallback passes
// the number that matches each Copy button, so keep its numbers and this order in step.
void DirectServerCC::CopyIpToClipboard(int which)
{
  const DirectServerW ids[] = {DirectServerW::LIP1, DirectServerW::LIP2, DirectServerW::IIP};
  MWinButton* b = Get(ids[which]);
  // The text is read back from the widget, so what is copied is what the player sees. An empty one
  // leaves the clipboard as it was.
  const char* text = b ? b->GetTextP() : nullptr;
  if (!text || !text[0])
    return;
  char copy[64];
  std::snprintf(copy, sizeof(copy), "%s", text);
  VariousCopyClipboardFromString(copy);
}

// Ends the server before going back, so that it does not go on hosting behind another screen.
void DirectServerCC::Leave()
{
  DestroyServer();
  if (screens)
    screens->GoBack();
  // A lobby login that waited for this screen follows with the network control.
}

// Returns 1 when the press was handled here and 0 when it was not. The null test comes first
// because Get can give null for a widget, and a null button would then match it.
char DirectServerCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  if (!button)
    return 0;
  if (button == Get(DirectServerW::Port))
    PortChanged();
  else if (button == Get(DirectServerW::Host))
    HostButtonPressed();
  else if (button == Get(DirectServerW::CopyLIP1))
    CopyIpToClipboard(0);
  else if (button == Get(DirectServerW::CopyLIP2))
    CopyIpToClipboard(1);
  else if (button == Get(DirectServerW::CopyIIP))
    CopyIpToClipboard(2);
  else if (button == Get(DirectServerW::ExternalIPPage))
    VariousGoOnline(GetMWin(), nullptr, kExternalIPPage, 1, 0, 1, 0);
  else if (button == Get(DirectServerW::Quit) || button->IsHideButtonOfParentWindow())
    Leave();
  else
    return 0;
  return 1;
}

// ================================================================================================
// 3. Direct client
// ================================================================================================

DirectClientCC::DirectClientCC(MWinScreens* screens) : DirectClientCollectionController(screens) {}

DirectClientCC::~DirectClientCC() { DestroyClient(); }

// A running search is stopped while the connection still exists, then the flags are cleared with
// it. Also runs from the destructor, so it must cope with a connection that is already gone.
void DirectClientCC::DestroyClient()
{
  if (connection && connection->IsSearching())
    connection->ClientStopSearchForHost();
  searching = 0;
  connected = 0;
  connection.reset();
}

// Empty when no player is loaded or the player has no name for files. Callers must test for that:
// StartingCB then loads no file and SaveIpList refuses to write.
std::string DirectClientCC::GetIpListFileName() const
{
  UserClass* user = UserFromMWinIfLoaded(GetMWin());
  const char* name = user ? user->GetNameForFiles(1) : nullptr;
  if (!name || !name[0])
    return std::string();
  return std::string(PrefFolderGetMainFolder(1)) + "/" + name + "_IPs.txt";
}

// Settles port and typedIp before UpdateButtons, which registers both with their edits and decides
// from them which widgets are enabled.
void DirectClientCC::StartingCB(void*)
{
  EnsurePeerLayer();
  if (!connection)
    connection = std::make_unique<MpClientServer>("DirectClient", 0, 0);
  searching = 0;
  connected = 0;
  // The player's own port is only the first suggestion. It is used while port is still 0, and a
  // valid second line in the file replaces it just below.
  if (port == 0)
    if (MpNetworkSettings* settings = PlayerSettings(GetMWin()))
      port = settings->local_port;
  std::string path = GetIpListFileName();
  // Without a player the null path still empties the list, so entries of an earlier player do not
  // remain.
  list.Load(path.empty() ? nullptr : path.c_str(), typedIp, sizeof(typedIp), &port);
  UpdateButtons();
}

// Given to the list widget as a plain function, with the controller passed along as self.
const char* DirectClientCC::FillIpListCB(int row, MWinButton*, void* self)
{
  DebugAssert(self != nullptr, ENG_FN, "No context");
  DirectClientCC* cc = static_cast<DirectClientCC*>(self);
  // Kept in a member because the caller gets a bare pointer: the text of a local string would be
  // gone on return. The next row overwrites it, so a pointer is good only until the following
  // call.
  cc->rowText = cc->list.GetRow(row);
  return cc->rowText.c_str();
}

// Brings all widgets in line with list, typedIp, port and searching. It is called after each
// change to them that affects what may be pressed, and repeating it does no harm to the state.
void DirectClientCC::UpdateButtons()
{
  MWinButton* ip = Get(DirectClientW::Ip);
  if (!ip)
    return;
  MWinButton* ipList = Get(DirectClientW::IpList);
  MWinButton* ipDel = Get(DirectClientW::IpDel);
  MWinButton* ipAdd = Get(DirectClientW::IpAdd);
  bool entries = list.GetCount() > 0;
  if (ipList)
  {
    // The count is handed over again each time, so the widget learns of added and deleted entries
    // here.
    if (entries)
      ipList->ListSetStringsCallback(list.GetCount(), &DirectClientCC::FillIpListCB, this);
    else
      ipList->SetText("No entries in list");
  }
  EnableIf(ipList, entries);
  EnableIf(ipDel, entries);
  // The edit works directly on typedIp, which is why the other methods read that member and not
  // the widget.
  ip->TextEditRegisterCharVariable(typedIp, sizeof(typedIp));
  ip->TextEditSetInputKind(MWIN_TEXTEDIT_ADDRESS);
  ip->TextEditSetClearOnEdit();
  EnableIf(ipAdd, typedIp[0] != 0);
  if (MWinButton* portEdit = Get(DirectClientW::Port))
  {
    portEdit->TextEditSetClearOnEdit();
    PortChanged();
    EnableIf(portEdit, !searching);
  }
  // Overrides the states set above: the address, port and list stay locked during a search. Search
  // itself is left alone here, since it is the button that stops the search.
  if (searching)
  {
    EnableIf(ipList, false);
    EnableIf(ip, false);
    EnableIf(ipAdd, false);
    EnableIf(ipDel, false);
  }
  else
  {
    EnableIf(ip, true);
    SetText(Get(DirectClientW::Status),
            "Enter or select and IP address and a port number and then press \"Search for game\".");
    // The check may also rewrite typedIp, turning commas into dots.
    EnableIf(Get(DirectClientW::Search), DirectClientIsIpValid(typedIp));
  }
}

// The file is always written whole, so the typed address, the port and the list are saved together
// whichever of them changed.
void DirectClientCC::SaveIpList()
{
  std::string path = GetIpListFileName();
  if (path.empty())
  {
    // With no player there is no full name to report, so the message shows only the fixed ending.
    DebugError(ENG_FN, "Could not write to file <%s>", "_IPs.txt");
    return;
  }
  list.Save(path.c_str(), typedIp, port);
}

// Runs when the address edit reports a change, and also at the end of PasteIp. While the edit is
// still on it does nothing, so a half-typed address is neither rejected nor saved.
void DirectClientCC::IpEdited()
{
  MWinButton* ip = Get(DirectClientW::Ip);
  if (ip && ip->TextEditIsOn())
    return;
  if (!DirectClientIsIpValid(typedIp))
  {
    // A rejected address is cleared in both the member and the widget. The message is left to
    // TickCB, which waits until no other popup is on.
    typedIp[0] = 0;
    if (ip)
      ip->TextEditSetText("");
    invalidIp = 1;
  }
  else if (ip)
    ip->TextEditSetText(typedIp);  // a ',' typed for '.' shows corrected
  // Also runs after a rejected address, and then the file's first line becomes empty.
  SaveIpList();
  UpdateButtons();
}

void DirectClientCC::PasteIp()
{
  char pasted[64] = "";
  VariousPasteClipboardToString(pasted, sizeof(pasted));
  size_t n = 0;
  // n + 1 keeps one place free for the terminator, however much was pasted.
  for (size_t i = 0; pasted[i] && n + 1 < sizeof(typedIp); ++i)
    if ((pasted[i] >= '0' && pasted[i] <= '9') || pasted[i] == '.')
      typedIp[n++] = pasted[i];
  typedIp[n] = 0;
  if (MWinButton* ip = Get(DirectClientW::Ip))
    ip->TextEditSetText(typedIp);
  IpEdited();
}

// Copies the chosen entry into the typed address and port. Reports that come while the list is
// still open are ignored, so only the final choice counts.
void DirectClientCC::IpListSelected()
{
  MWinButton* ipList = Get(DirectClientW::IpList);
  if (!ipList || ipList->ListIsOpen())
    return;
  int pos = ipList->ListGetPos();
  if (pos < 0 || pos >= list.GetCount())
    return;
  const DirectClientIpEntry& e = list.GetEntry(pos);
  std::snprintf(typedIp, sizeof(typedIp), "%s", e.ip);
  port = e.port;
  if (MWinButton* ip = Get(DirectClientW::Ip))
    ip->TextEditSetText(typedIp);
  if (MWinButton* portEdit = Get(DirectClientW::Port))
    portEdit->TextEditSetNumber(port);
  // Clamps the port just taken over: an entry with port 80 is searched for on 1024.
  PortChanged();
}

// Only asks for the name; the entry is added in AddIpAfterPopup once the popup has been answered.
// Both refusals come first, so nobody types a name in vain.
void DirectClientCC::AddIp()
{
  MWin* mwin = GetMWin();
  if (!mwin)
    return;
  // Address and port are compared together, so one address may be listed several times with
  // different ports.
  if (list.Contains(typedIp, port))
  {
    mwin->PopupMessage(nullptr, "This IP is already in the IP list.");
    return;
  }
  if (list.GetCount() >= DIRECT_CLIENT_MAX_ENTRIES)
  {
    mwin->PopupMessage(nullptr, "Your IP list is full.\n\nPlease delete some entries first.");
    return;
  }
  // newName is a member because the popup fills it after this method has returned; a local array
  // would no longer exist by then.
  newName[0] = 0;
  mwin->PopupGetTextSetOptions(0, 0, 1);
  mwin->PopupGetText(nullptr, "Enter a name for this IP", newName, sizeof(newName) - 1, &DirectClientCC::IpAddAfterPopupCB,
                     this);
}

void DirectClientCC::IpAddAfterPopupCB(MWin*, char result, void* self)
{
  // Only leads from the plain function the popup needs back to the object given as self.
  DebugAssert(self != nullptr, ENG_FN, "No context");
  static_cast<DirectClientCC*>(self)->AddIpAfterPopup(result);
}

void DirectClientCC::AddIpAfterPopup(char result)
{
  // Cancel leaves the list as it was.
  if (result != MWIN_POPUP_RESULT_OK || !list.Add(typedIp, newName, port))
    return;
  // UpdateButtons has to come before the position is set, because it tells the widget the new
  // count; the new entry is the last one, at count - 1.
  SaveIpList();
  UpdateButtons();
  if (MWinButton* ipList = Get(DirectClientW::IpList))
    ipList->ListSetPosNoCallback(list.GetCount() - 1);
}

void DirectClientCC::DeleteIp()
{
  MWinButton* ipList = Get(DirectClientW::IpList);
  if (!ipList || ipList->ListIsOpen())
    return;
  // Delete ignores a position outside the list, so one with nothing selected changes no entry.
  // Saving and refreshing follow in either case.
  list.Delete(ipList->ListGetPos());
  SaveIpList();
  UpdateButtons();
}

// Unlike the server's port this one is the screen's own int, so both ends are clamped here before
// the edit is registered with it again.
void DirectClientCC::PortChanged()
{
  port = DirectClientClampPort(port);
  if (MWinButton* portEdit = Get(DirectClientW::Port))
    portEdit->TextEditRegisterIntVariable(&port, 6);
}

// The search is started only if the client was created; when either step fails, Exit follows and
// the object remains for the next attempt.
bool DirectClientCC::StartSearch()
{
  if (!connection)
    return false;
  if (connection->CreateClient(1) && connection->ClientStartSearchForHost(typedIp, port, 1, nullptr))
    return true;
  connection->Exit();
  return false;
}

// Stops or disconnects when a search or connection is on, and starts a search otherwise. The flags
// decide, not the label: after a lost connection both are 0, so "Search again" starts a new
// search.
void DirectClientCC::SearchButtonPressed()
{
  MWinButton* search = Get(DirectClientW::Search);
  if (!search)
    return;
  if (searching || connected)
  {
    if (!connection)
      return;
    // The search is stopped before Exit closes the connection, the same order as in TickCB after a
    // loss.
    if (connection->IsSearching())
      connection->ClientStopSearchForHost();
    connection->Exit();
    search->SetText("Search for game");
    searching = 0;
    connected = 0;
  }
  else if (StartSearch())
  {
    search->SetText("Stop Searching");
    searching = 1;
    connected = 0;
    // Together with noAnswerShown this starts the wait for the hint afresh, so each search can
    // show it once.
    searchStarted = EngMainGetTime();
    noAnswerShown = 0;
  }
  else if (MWin* mwin = GetMWin())
  {
    mwin->PopupCloseIfOn();
    mwin->PopupMessageNoTitle("A problem occurred trying to search.");
  }
  // Locks the entry fields when a search has begun and frees them when it has ended, which keeps
  // typedIp and port unchanged while they are being searched for.
  UpdateButtons();
}

// Works in a fixed order: a pending message about the address, the search, the state of a made
// connection, and last the status line. Only the hint and status at the end are limited by time.
void DirectClientCC::TickCB()
{
  MWin* mwin = GetMWin();
  // The flag stays set until no popup is on, so the message is delayed rather than lost.
  if (invalidIp && mwin && !mwin->IsPopupOn())
  {
    mwin->PopupMessage(nullptr, "The IP you entered was not valid.\n\nPlease try again.");
    invalidIp = 0;
    UpdateButtons();
    return;
  }
  if (searching)
  {
    if (!connection)
      return;
    connection->GetAnyMessages(nullptr, 0);
    // Messages have been fetched just before, so an answer among them can end the search in this
    // tick.
    if (!connected && connection->ClientDidSearchFindHost() != 0)
    {
      DebugNote(2, "Client> Connected");
      // Saved at this point so that the address and port that led to a host are there on the next
      // visit.
      SaveIpList();
      searching = 0;
      connected = 1;
      SetText(Get(DirectClientW::Search), "Disconnect");
      // The game takes the connection on to the pre-game.
      if (HandOver(connection.get()))
      {
        DebugNote(2, "Client> Handed over to the pre-game.");
        // The game has the connection now, so the button returns to its idle label. Only a raw
        // pointer was passed: the object stays owned here and ends with DestroyClient.
        connected = 0;
        SetText(Get(DirectClientW::Search), "Search for game");
      }
      return;
    }
  }
  if (connection && connection->IsPeerOk())
  {
    connection->GetAnyMessages(nullptr, 0);
    // Only a connection that had been made can be lost; during a search connected is 0 and this is
    // skipped.
    if (connected && !connection->IsConnectedToHost())
    {
      DebugNote(2, "Client> Lost connection");
      searching = 0;
      connected = 0;
      if (connection->IsSearching())
        connection->ClientStopSearchForHost();
      connection->Exit();
      // This text stays, because the status code below writes nothing while neither searching nor
      // connected is set.
      SetText(Get(DirectClientW::Status), "Connection lost.");
      SetText(Get(DirectClientW::Search), "Search again");
    }
  }
  MWinButton* status = Get(DirectClientW::Status);
  double now = EngMainGetTime();
  if (!status || now < statusTime)
    return;
  // A search begun at 100.0 shows the hint from 120.0 on. If another popup is on at that moment,
  // the hint waits for it to close, since noAnswerShown is set only inside.
  if (searching && !connected && !noAnswerShown && now >= searchStarted + kNoAnswerHint && GetMWin() &&
      !GetMWin()->IsPopupOn())
  {
    // Behind two home routers the host's router drops what it did not ask for: say what helps (the
    // search goes on).
    noAnswerShown = 1;
    char text[320];
    std::snprintf(text, sizeof(text),
                  "No answer from %s : %d yet.\n\nIf the host is behind a home router, the host must forward UDP "
                  "port %d on that router to the host's computer (or both of you meet in the lobby).",
                  typedIp, port, port);
    GetMWin()->PopupMessage("No Answer", text);
  }
  // Reached in the same tick as the hint too, so the animation goes on behind the popup.
  if (searching && !connected)
  {
    animationStep = (animationStep + 1) % 6;
    char middle[128];
    std::snprintf(middle, sizeof(middle), "Trying to connect to  [ %s : %d ]", typedIp, port);
    status->SetText(Animated(middle, animationStep).c_str());
    statusTime = now + kWaitingStep;
    return;
  }
  // Rewriting the connected text each second also replaces the prompt that UpdateButtons may have
  // put there.
  if (!searching)
  {
    if (connected)
      status->SetText("Connected to server.");
    statusTime = now + kConnectedStep;
  }
}

// Saves first, while the screen's values are still in use, then ends the search or connection
// before going back.
void DirectClientCC::Leave()
{
  SaveIpList();
  DestroyClient();
  if (screens)
    screens->GoBack();
}

// Passes each widget's report to its method and returns 1 if it was one of this screen's. The list
// and the address edit may report while still in use; their methods sort that out themselves.
char DirectClientCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  if (!button)
    return 0;
  if (button == Get(DirectClientW::Search))
    SearchButtonPressed();
  else if (button == Get(DirectClientW::IpList))
    IpListSelected();
  else if (button == Get(DirectClientW::Ip))
    IpEdited();
  else if (button == Get(DirectClientW::IpAdd))
    AddIp();
  else if (button == Get(DirectClientW::IpDel))
    DeleteIp();
  else if (button == Get(DirectClientW::Paste))
    PasteIp();
  else if (button == Get(DirectClientW::Port))
    PortChanged();
  else if (button == Get(DirectClientW::Quit) || button->IsHideButtonOfParentWindow())
    Leave();
  else
    return 0;
  return 1;
}
