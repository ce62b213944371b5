// MpChat.h - the chat of the network screens: the last lines said, the local player's input line with
// its wrapping, finished lines handed to a send callback, and old lines fading away.
//
// Two display modes. Panel mode: the owner's screen gives a table (the lines), a text edit (the
// typing) and a send button. Short mode (no table): the chat draws its lines itself over the picture
// with its own font, and lines go much sooner. Without a player name nothing can be typed or sent.
//
// Storage is fixed: 30 entries, the finished lines 0 .. lineCount - 1 and the input line at lineCount.
// Runs on the main thread only.
#pragma once

#include "EngTypes.h"
#include "MWinTypes.h"

class EngFont;
class MpSounds;
class MWin;
class MWinButton;
class MWinTabPanel;

constexpr int MP_CHAT_ENTRIES = 30;      // finished lines and the input line
constexpr int MP_CHAT_NAME_SIZE = 12;    // at most 11 characters
constexpr int MP_CHAT_TEXT_SIZE = 40;    // at most 39 characters
constexpr float MP_CHAT_BOTTOM = 430;    // lines (top down) stay above this y
constexpr double MP_CHAT_LIFE_PANEL = 300;  // seconds before a line begins its 1 s fade
constexpr double MP_CHAT_LIFE_SHORT = 25;

// Where a network session's chat shows over a screen, in the 640 by 480 interface: the box (x, y, width,
// height) of the screen's layout that its titles and buttons leave free, drawn dark, the lines from its
// top and the typing line at its foot. False for a screen without such a box (and in play), where the
// chat keeps its default area at the top left.
bool MpChatBoxOverScreen(EngUInt32 screen, float box[4]);
// Puts the chat's lines and typing line inside a box of MpChatBoxOverScreen.
void MpChatPlaceInBox(class MpChat& chat, const float box[4]);

// One line of the chat.
struct MpChatEntry
{
  char name[MP_CHAT_NAME_SIZE];
  char text[MP_CHAT_TEXT_SIZE];
  double time;        // engine time of the line
  float y;
  float alpha;        // 1 when new
  char own;           // the local player's line
  char shade;         // 0 or 1, alternating between speakers
  char sameSpeaker;   // same name as the line before
  float textWidth;    // in the chat font
};

// Receives every finished line of the local player.
typedef void (*MpChatSendCallback)(const char* playerName, const char* text, void* data);
// Cancels the game's pending Escape press (the chat used it).
typedef void (*MpChatEscapeCallback)(void* data);

class MpChat
{
public:
  // sounds plays the chat sound (may be null); font draws short mode and measures (may be null).
  MpChat(MpSounds* sounds, EngFont* font, MWin* mwin, unsigned char verbose);
  ~MpChat();
  MpChat(const MpChat&) = delete;
  MpChat& operator=(const MpChat&) = delete;

  // Unless keeping a name already set, the name becomes the player's (11 characters); clear empties
  // the lines and starts a fresh input line.
  void Setup(const char* playerName, char keepName, char clear);
  void SetSendTextCB(MpChatSendCallback callback, void* data, char echo);
  void SetEscapeCB(MpChatEscapeCallback callback, void* data);
  // The screen's widgets (each may be null); a table that is missing or not made gives short mode.
  void SetButtons(MWinTabPanel* panel, MWinButton* entry, MWinButton* sendButton);
  void ClearPlayerName() { playerName[0] = 0; }
  void SetSpaceKeyOpensChat(char on) { spaceOpensChat = on; }
  // 0.01 .. 1, else BAPA and no change.
  void SetSize(float size);
  void SetAlpha(float alpha);
  void ResolutionChanged();
  // Short mode's place in the 640 by 480 interface: the lines from (left, top) down, above bottom, the
  // typing line at y input (defaults 5, 0, MP_CHAT_BOTTOM, 458).
  void SetArea(float left, float top, float bottom, float input);

  // A line said by someone (both texts required); a name that is too long is cut, a text longer than a
  // line (MP_CHAT_TEXT_SIZE - 1 characters) goes on over the next lines, broken at blanks where it has
  // them, its speaker named once.
  void IncomingChatText(const char* name, const char* text, char own);
  // kind 5 key down, 7 character; 1 when the chat used it. Nothing without a player name.
  char ProcessInput(int kind, int value);
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info);
  char TurnOn();
  void TurnOff();
  // Typing, or (recently) typing ended less than 0.5 s ago.
  char IsTyping(char recently) const;
  void Tick();
  void Render();
  void Exit() { InitVars(); }

  // Name or text of a finished line; DNEX and null for an index out of range.
  const char* GetChatEntryName(int index) const;
  const char* GetChatEntryText(int index) const;
  int GetLineCount() const { return lineCount; }
  const MpChatEntry& GetEntry(int index) const { return entries[index]; }
  const MpChatEntry& GetInputLine() const { return entries[lineCount]; }
  const char* GetPlayerName() const { return playerName; }
  bool IsShortMode() const { return shortMode != 0; }
  float GetLineHeight() const { return lineHeight; }

  // Table callbacks (the chat is the table's fill data).
  static const char* CellTextCB(int row, int column, MWinTabPanel* panel);
  static const _ColourRGBA* CellColourCB(int row, int column, MWinTabPanel* panel);

private:
  void InitVars();
  // One finished line of at most a line's characters.
  void AddLine(const char* name, const char* text, char own);
  void KeyCB(int key);
  // A printable character while nothing is typed in the panel's field: typing starts with it in the
  // field. False when it cannot (no field, a blank or a control character).
  bool TypeIntoIdleEntry(unsigned char c);
  void KeyUCharCB(unsigned char c);
  // 0 room left, 1 wrapped at a blank, 2 full without a blank.
  int WrapInputLine();
  void NewLine(char send);
  void SendText(const char* text);
  void MoveTextsDown();
  void UpdateLinePositions();
  void UpdatePanel();
  void UpdateEntryText();
  void UpdateCursorX();
  void EntryEventCB(int event);
  void SetInputLineText(const char* text);
  void SendButtonCB();
  float TextWidth(const char* text) const;
  void FreshInputLine();
  bool LinesFull(int extra) const;

  unsigned char verbose;
  MpSounds* sounds;
  EngFont* font;
  MWin* mwin;
  MpChatSendCallback sendTextCB = nullptr;
  void* sendTextCBData = nullptr;
  MpChatEscapeCallback escapeCB = nullptr;
  void* escapeCBData = nullptr;
  char topDown = 1;
  char echoOwnText = 1;
  char typing = 0;
  char spaceOpensChat = 1;
  double typingEndTime = 0;
  MpChatEntry entries[MP_CHAT_ENTRIES];
  int lineCount = 0;
  int cursor = 0;
  float leftMargin = 5, topY = 0, bottomY = MP_CHAT_BOTTOM, lineHeight = 18;
  float nameColumnWidth = 50, nameRightEdge = 40;
  float cursorX = 0, inputY = 458;
  double lastKeyTime = 0;
  char editChanged = 0;
  char playerName[MP_CHAT_NAME_SIZE] = "";
  MWinTabPanel* panel = nullptr;
  MWinButton* entry = nullptr;
  MWinButton* sendButton = nullptr;
  char shortMode = 0;
  float sizeFactor = 1, alphaFactor = 1;
  float cursorThrob = 0;
};
