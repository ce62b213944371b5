// DirectScreens.h - the two direct-connection screens: 'mpDS' hosts a game for opponents who connect by
// typing an address, 'mpDC' searches for such a host. Each owns one direct connection (MpClientServer)
// while it is shown. Once the host has its first opponent, and once the client has found its host, the
// connection is handed to the game's network session (DirectScreensSetHandOver), which leads both to the
// pre-game screen. While either is the current screen the lobby login waits
// (MpScreensCanUserLoginNowFor).
#pragma once

#include "DirectClientCollectionController.h"
#include "DirectClientList.h"
#include "DirectServerCollectionController.h"

#include <memory>

class MpClientServer;
class MWin;

// Where a made connection goes: true when the game took it over (its peer is gone from the connection
// object). Without one the screens only make and count connections.
typedef bool (*DirectScreensHandOver)(MpClientServer* connection);
void DirectScreensSetHandOver(DirectScreensHandOver handOver);
// Off: the screens keep their connections and only count them, whatever hand-over is set (on as the
// game starts).
void DirectScreensEnableHandOver(bool on);

// 'mpDS': shows the player's addresses and port, hosts at once when shown, counts opponents.
class DirectServerCC : public DirectServerCollectionController
{
public:
  explicit DirectServerCC(MWinScreens* screens);
  ~DirectServerCC() override;
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // Hosting 0, clients seen 0, the connection deleted (its opponents dropped).
  void DestroyServer();
  bool IsHosting() const { return hosting != 0; }

private:
  void UpdateButtons();
  void PortChanged();
  void HostButtonPressed();
  bool HostGame();
  void CopyIpToClipboard(int which);
  void Leave();

  char hosting = 0;
  int clientsSeen = 0;
  double statusTime = 0;
  unsigned char animationStep = 0;
  std::unique_ptr<MpClientServer> connection;
};

// 'mpDC': a typed or listed address and port, searched for until the host accepts.
class DirectClientCC : public DirectClientCollectionController
{
public:
  explicit DirectClientCC(MWinScreens* screens);
  ~DirectClientCC() override;
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // A running search is stopped, searching and connected 0, the connection deleted.
  void DestroyClient();

private:
  static const char* FillIpListCB(int row, MWinButton* list, void* self);
  static void IpAddAfterPopupCB(MWin* mwin, char result, void* self);
  std::string GetIpListFileName() const;
  void UpdateButtons();
  void SaveIpList();
  void IpEdited();
  void IpListSelected();
  void AddIp();
  void AddIpAfterPopup(char result);
  void DeleteIp();
  void PasteIp();
  void PortChanged();
  void SearchButtonPressed();
  bool StartSearch();
  void Leave();

  DirectClientList list;
  std::string rowText;
  char typedIp[64] = "";
  int port = 0;
  char invalidIp = 0;
  char searching = 0;
  char connected = 0;
  double statusTime = 0;
  double searchStarted = 0;  // engine clock; the no-answer hint is shown once a search has waited long
  char noAnswerShown = 0;
  unsigned char animationStep = 0;
  char newName[32] = "";
  std::unique_ptr<MpClientServer> connection;
};
