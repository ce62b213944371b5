// GamePreGame.h - the game's side of one connected network session, from the moment two games are
// connected (a lobby game started, or a direct connection by address) until the session ends: it owns
// the pre-game control (MpPreGameControl) and its chat, carries the network match's messages over the
// control (its match link), ticks the control's network every frame and draws its chat and warnings
// over whatever screen is up.
//
// The pre-game screen 'tmPG' (ZorvikMpPreGameCC, MpPreGameScreen.h) registers its callbacks on the
// control and answers them; the network match (MpWorkings, MpControl) is started on this link when both
// players pressed Start (MpPreGameControl::StartGame -> MpMatchBegin).
//
// An ended session's control is deleted at the start of the next tick, never inside one of its own
// callbacks. The Game owns one GamePreGame for its whole life. Main thread only.
#pragma once

#include "MpMatchGame.h"
#include "NetworkControl.h"

#include <memory>
#include <string>
#include <vector>

class Game;
class MpChat;
class MpClientServer;
class MpPreGameControl;
class ZorvikMpPreGameCC;
struct _MpSystemConnectedGame;

class GamePreGame
{
public:
  explicit GamePreGame(Game* game);
  ~GamePreGame();
  GamePreGame(const GamePreGame&) = delete;
  GamePreGame& operator=(const GamePreGame&) = delete;

  // A connected game begins: a new control (an existing session is ended first), the pre-game screen's
  // callbacks registered, the record's peer taken over; the pre-game screen opens. gameType: the lobby
  // game type, 10 for a direct connection. False (the record untouched when refused before the take-over)
  // when it could not be set up. log: the control's information lines until the screen sets its own.
  // screen: the pre-game screen that answers the control (none: the game's own).
  bool Begin(int gameType, _MpSystemConnectedGame* record, void (*setupDone)(char ok, void*), void* data,
             char log = 0, ZorvikMpPreGameCC* screen = nullptr);
  // The direct connection's hand-over: the connection's peer becomes the session's (host: player 0 with
  // its opponents; client: player 1). False, with the connection kept, when there is nothing to hand over.
  bool BeginFromDirectConnection(MpClientServer* connection);
  // Goes to the pre-game screen (the lobby's hand-over does it after Begin); false without a session.
  bool GoToScreen();

  // The session's control, or null when there is none (or it is ending).
  MpPreGameControl* Control() const { return ending ? nullptr : control.get(); }
  bool HasSession() const { return Control() != nullptr; }
  // The link the network match sends through.
  MpMatchLink* Link() { return &link; }

  // Every frame, first thing in the game's tick: an ended session is deleted, then the control's
  // network tick (its watch and every received message).
  void Tick();
  // Every frame after the interface: the chat lines and at most one warning box.
  void Render();
  // Window input (kind 5 key down, 7 character): true when the chat took it.
  char ProcessInput(int kind, float a, float b);
  // The chat's typing line is opened (the screen's Chat button); false without a chat.
  bool OpenChatEntry();
  // The screens' Report button: the opponent is reported through the lobby session (its reason panel
  // opens). False without an opponent or without a lobby session (a direct game): the player is told.
  bool ReportOpponent();

  // The session ends: the control leaves the game at once and goes at the next tick.
  void End();
  // The local player leaves the session from wherever they are (the match-over or paused screen, the
  // pre-game's Quit, the window's close): the other side is told now (the leave message goes out before
  // the peer is closed, which frees the port), the pre-game screen forgets the session and it ends.
  // Nothing without a session; every way out of a network session comes here.
  void Leave(int reason);
  // The chat's lines, oldest first (player reports); empty without a session.
  std::vector<NetworkChatLine> ChatLines() const;

private:
  class Chat;
  class MatchLink : public MpMatchLink
  {
  public:
    explicit MatchLink(GamePreGame* owner) : owner(owner) {}
    bool SendToPlayer(int player, const uint8_t* message, uint32_t size) override;
    bool HasPlayer(int player) override;

  private:
    GamePreGame* owner;
  };

  void DrawWarning();

  Game* game;
  std::unique_ptr<MpPreGameControl> control;
  std::unique_ptr<Chat> chat;
  MatchLink link{this};
  bool ending = false;
  std::string reportedBatFile;  // the picture of the report under way (empty: none)
};
