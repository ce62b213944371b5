// MpChat.cpp - the chat of the network screens (see MpChat.h).
//
// Sections
//   1. Set-up
//   2. Lines said
//   3. Typing
//   4. Panel mode
//   5. Tick and short-mode drawing
#include "MpChat.h"

#include "EngDebug.h"
#include "EngFont.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngBlend.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MpSounds.h"
#include "ZorvikScreenIds.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr int kKeyBackspace = 8, kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32, kKeyDown = 40;
constexpr int kInputKeyDown = 5, kInputChar = 7;
// One place fewer than the array holds, because the line being typed lives in entries[lineCount],
// right after the finished ones.
constexpr int kMaxLines = MP_CHAT_ENTRIES - 1;       // finished lines
constexpr int kMaxText = MP_CHAT_TEXT_SIZE - 1;      // characters of a line
constexpr double kRecentTyping = 0.5;                // seconds IsTyping(recently) still answers yes
constexpr int kEntryMaxLength = 43;

const _ColourRGBA kOwnColour = {0.357f, 0.992f, 1.0f, 1};
const _ColourRGBA kShade1Colour = {0.498f, 1.0f, 0.498f, 1};
const _ColourRGBA kShade0Colour = {1.0f, 1.0f, 0.318f, 1};

// A name as the chat keeps it: 11 characters whole, a 12th dropped, longer ones as "..." and the
// last 8 (the end of a name tells players apart better than its start).
void CopyName(char* out, const char* name)
{
  // The 13 characters of "Bartholomew99" become "..." plus the text from offset 13 - 8 = 5, giving
  // "...olomew99": 11 characters and the terminator. A null name becomes an empty one.
  const size_t n = name ? strlen(name) : 0;
  if (n > size_t(MP_CHAT_NAME_SIZE))
  {
    memcpy(out, "...", 3);
    EngSafeStrcpy(out + 3, name + n - 8, MP_CHAT_NAME_SIZE - 3);
  }
  else
    EngSafeStrcpy(out, name ? name : "", MP_CHAT_NAME_SIZE);
}

// Control characters from the network never reach the screen.
void CopyText(char* out, const char* text)
{
  // text must not be null. The limit leaves room for the terminator, and the cast keeps bytes from
  // 128 up from counting as negative, and so as control characters, where char is signed.
  int n = 0;
  for (; text[n] && n < kMaxText; ++n)
    out[n] = (unsigned char)text[n] < 32 ? ' ' : text[n];
  out[n] = 0;
}

// The own colour wins over the shade, which only tells neighbouring speakers apart.
const _ColourRGBA& LineColour(const MpChatEntry& e) { return e.own ? kOwnColour : e.shade ? kShade1Colour : kShade0Colour; }
}  // namespace

// ================================================================================================
// 1. Set-up
// ================================================================================================
MpChat::MpChat(MpSounds* sounds_, EngFont* font_, MWin* mwin_, unsigned char verbose_)
  : verbose(verbose_), sounds(sounds_), font(font_), mwin(mwin_)
{
  InitVars();
}

MpChat::~MpChat() { Exit(); }

void MpChat::InitVars()
{
  sendTextCB = nullptr;
  sendTextCBData = nullptr;
  escapeCB = nullptr;
  escapeCBData = nullptr;
  typing = 0;
  spaceOpensChat = 1;
  echoOwnText = 1;
  memset(entries, 0, sizeof(entries));
  // With no finished lines, entries[0] is the input line. The rest of the class relies on this
  // layout: finished lines at 0 to lineCount - 1, the input line at lineCount.
  lineCount = 0;
  cursor = 0;
  leftMargin = 5;
  topY = 0;
  bottomY = MP_CHAT_BOTTOM;
  lineHeight = 18;
  nameColumnWidth = 50;
  nameRightEdge = 40;
  cursorX = 0;
  inputY = 458;
  sizeFactor = 1;
  alphaFactor = 1;
  panel = nullptr;
  entry = nullptr;
  sendButton = nullptr;
  shortMode = 0;
}

void MpChat::Setup(const char* name, char keepName, char clear)
{
  // keepName only protects a name that is already set; an empty one is still replaced.
  if (!(keepName && playerName[0]))
    EngSafeStrcpy(playerName, name ? name : "", MP_CHAT_NAME_SIZE);
  if (clear)
  {
    // Resetting the count is enough to forget the lines: NewLine(0) wipes the new input line
    // without sending it, and AddLine clears a place before filling it.
    lineCount = 0;
    lastKeyTime = EngMainTime;
    NewLine(0);
  }
  ResolutionChanged();
}

void MpChat::SetSendTextCB(MpChatSendCallback callback, void* data, char echo)
{
  sendTextCB = callback;
  sendTextCBData = data;
  // With echo off, SendText adds nothing to the list itself, so a sent line shows up only if it is
  // handed back through IncomingChatText.
  echoOwnText = echo;
}

void MpChat::SetEscapeCB(MpChatEscapeCallback callback, void* data)
{
  escapeCB = callback;
  escapeCBData = data;
}

void MpChat::SetSize(float size)
{
  if (size < 0.01f || size > 1)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // Maps the setting to a font scale from 0.407 to 1.1; a size of 0.5 gives 0.75 and so a line
  // height of 13.5. Widths and positions depend on the scale, hence the recalculation.
  sizeFactor = 0.7f * size + 0.4f;
  ResolutionChanged();
}

void MpChat::SetAlpha(float alpha)
{
  if (alpha < 0.01f || alpha > 1)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // Even the lowest setting keeps about 0.4 of the strength. Render multiplies this in on each
  // draw, so nothing needs recalculating.
  alphaFactor = 0.6f * alpha + 0.4f;
}

namespace
{
struct ChatBox
{
  EngUInt32 screen;
  float box[4];  // x, y, w, h
};
// The pre-game's box lies over its synchronisation panel; the match-over's under the score box, above
// the message frame (its replay-name panel, open only while a name is typed, lies over it); the pause
// screen's between the scores and the resume countdown's frame.
constexpr ChatBox kChatBoxes[] = {
    {SCREEN_tmPG, {145, 278, 350, 102}},
    {SCREEN_tmGO, {15, 160, 611, 108}},
    {SCREEN_tmPU, {7, 133, 626, 56}},
};
}  // namespace

bool MpChatBoxOverScreen(EngUInt32 screen, float box[4])
{
  // box is written only when a row matches; on false the caller's values are untouched.
  for (const ChatBox& row : kChatBoxes)
    if (row.screen == screen)
    {
      std::copy(row.box, row.box + 4, box);
      return true;
    }
  return false;
}

void MpChatPlaceInBox(MpChat& chat, const float box[4])
{
  // Names are drawn right-aligned before the name column and a long one reaches further left: the
  // margin keeps an 11-character name inside the box.
  constexpr float kNameMargin = 40;
  // For the pre-game box {145, 278, 350, 102} this gives left 185, top 282, bottom 358 and the
  // input line at 360, so that an 18-high input line ends at 378, inside the box's lower edge of
  // 380.
  chat.SetArea(box[0] + kNameMargin, box[1] + 4, box[1] + box[3] - 22, box[1] + box[3] - 20);
}

void MpChat::SetArea(float left, float top, float bottom, float input)
{
  // Repeating the same area costs nothing, so a caller may set it as often as it likes.
  if (left == leftMargin && top == topY && bottom == bottomY && input == inputY)
    return;
  leftMargin = left;
  topY = top;
  bottomY = bottom;
  inputY = input;
  // Lines that no longer fit go, oldest first.
  while (lineCount > 0 && LinesFull(0))
    MoveTextsDown();
  ResolutionChanged();
  // Comes last because the cursor position uses both the margin and the name column width, which
  // ResolutionChanged has just measured.
  UpdateCursorX();
}

void MpChat::ResolutionChanged()
{
  lineHeight = 18 * sizeFactor;
  if (font)
  {
    // Names end at nameRightEdge, two blanks' width before the column where the texts start.
    // Without a font the values from InitVars stay in force.
    nameColumnWidth = TextWidth("NameT > ");
    nameRightEdge = nameColumnWidth - TextWidth("  ");
  }
  UpdateLinePositions();
}

float MpChat::TextWidth(const char* text) const
{
  // Measures at the chat's own scale and then puts the font's previous scale back, since others
  // may draw with the same font. Without a font each width is 0.
  if (!font)
    return 0;
  float sx = 1, sy = 1;
  font->GetScale(&sx, &sy);
  font->SetScale(sizeFactor, sizeFactor);
  const float w = font->GetStringWidth(text);
  font->SetScale(sx, sy);
  return w;
}

// ================================================================================================
// 2. Lines said
// ================================================================================================
bool MpChat::LinesFull(int extra) const
{
  // extra is the number of further rows that must still fit; the height counts only with topDown
  // set. With top 282, bottom 358 and height 18, four rows reach 354 and fit, while five reach 372
  // and count as full.
  return lineCount >= MP_CHAT_ENTRIES || (topDown && (lineCount + extra) * lineHeight + topY >= bottomY);
}

void MpChat::IncomingChatText(const char* name, const char* text, char own)
{
  if (!name || !text)
    return;
  // A text longer than a line goes on over the next lines, broken after the last blank that leaves the
  // line full enough (a word longer than a line is broken where the line ends).
  const char* rest = text;
  // Runs at least once, so an empty text still adds a line. With a limit of 10, "hello wonderful"
  // is searched back from index 10 to the blank at 5: "hello" is added, the blank skipped, and
  // "wonderful" is the next round's rest. Index 0 is not tried, so each round takes at least one
  // character.
  do
  {
    size_t n = strlen(rest);
    size_t next = n;
    if (n > size_t(kMaxText))
    {
      n = size_t(kMaxText);
      for (size_t i = size_t(kMaxText); i > 0; --i)
        if (rest[i] == ' ')
        {
          n = i;
          break;
        }
      next = n;
      while (rest[next] == ' ')
        ++next;
    }
    const std::string line(rest, n);
    AddLine(name, line.c_str(), own);
    rest += next;
  } while (*rest);
  // Once per message, however many lines it was split into.
  if (sounds)
    sounds->PlayChatSound();
}

void MpChat::AddLine(const char* name, const char* text, char own)
{
  // The new line takes the input line's place, so what is being typed is saved here and put back
  // one place further on. Without this, an incoming message would wipe a half-typed line.
  const MpChatEntry input = entries[lineCount];
  while (lineCount >= kMaxLines)
    MoveTextsDown();
  MpChatEntry& e = entries[lineCount];
  memset(&e, 0, sizeof(e));
  CopyName(e.name, name);
  CopyText(e.text, text);
  e.y = input.y;
  e.alpha = 1;
  e.time = EngMainTime;
  e.own = own;
  // Compares the shortened names, so two long names with the same last 8 characters count as one
  // speaker. The shade flips when the speaker changes: lines from A, A, B, C get 0, 0, 1, 0.
  if (lineCount > 0 && strcmp(e.name, entries[lineCount - 1].name) == 0)
  {
    e.sameSpeaker = 1;
    e.shade = entries[lineCount - 1].shade;
  }
  else
    e.shade = lineCount > 0 ? char(1 - entries[lineCount - 1].shade) : 0;
  e.textWidth = TextWidth(e.text);
  ++lineCount;
  // Makes room for the input line and one more. The move also lowers lineCount, so the input line
  // is restored only after it.
  if (LinesFull(2))
    MoveTextsDown();
  entries[lineCount] = input;
  entries[lineCount].y = lineCount * lineHeight + topY;
  UpdateEntryText();
  UpdateLinePositions();
  UpdatePanel();
}

void MpChat::MoveTextsDown()
{
  // Drops the oldest line. The whole array shifts, input line included, and lineCount falls with
  // it, so entries[lineCount] is still the input line; a reference taken earlier now points at the
  // line that followed. The panel is not refreshed here.
  if (lineCount <= 0)
    return;
  // Each place keeps its own y: the lines move up one place.
  for (int i = 0; i + 1 < MP_CHAT_ENTRIES; ++i)
  {
    const float y = entries[i].y;
    entries[i] = entries[i + 1];
    entries[i].y = y;
  }
  memset(&entries[MP_CHAT_ENTRIES - 1], 0, sizeof(MpChatEntry));
  --lineCount;
  UpdateLinePositions();
}

void MpChat::UpdateLinePositions()
{
  // Runs up to and including lineCount, so that the input line gets its position too.
  for (int i = 0; i <= lineCount && i < MP_CHAT_ENTRIES; ++i)
    entries[i].y = i * lineHeight + topY;
}

const char* MpChat::GetChatEntryName(int index) const
{
  // The input line at lineCount is out of range here. The returned pointer leads into entries, so
  // its text changes once the lines move.
  if (index < 0 || index >= lineCount)
  {
    DebugErrorCode(ENG_FN, DNEX);
    return nullptr;
  }
  return entries[index].name;
}

const char* MpChat::GetChatEntryText(int index) const
{
  if (index < 0 || index >= lineCount)
  {
    DebugErrorCode(ENG_FN, DNEX);
    return nullptr;
  }
  return entries[index].text;
}

// ================================================================================================
// 3. Typing
// ================================================================================================
char MpChat::ProcessInput(int kind, int value)
{
  // Returns 1 when the chat has used the input and 0 when it is left for others. Without a player
  // name the chat takes nothing.
  if (!playerName[0])
    return 0;
  if (kind == kInputKeyDown)
  {
    // The key press only opens the chat. If the same key also arrives as a character, KeyUCharCB
    // drops it as a leading blank.
    if (value == kKeySpace && spaceOpensChat && !typing)
    {
      TurnOn();
      return 1;
    }
    if (!typing)
      return 0;
    KeyCB(value);
    return 1;
  }
  if (kind == kInputChar)
  {
    if (!typing)
      return TypeIntoIdleEntry((unsigned char)value) ? 1 : 0;
    KeyUCharCB((unsigned char)value);
    return 1;
  }
  return 0;
}

bool MpChat::TypeIntoIdleEntry(unsigned char c)
{
  // A character that reaches the lobby's chat while its field is not being typed in (the click on the
  // field only made the lobby's window current, and the toolkit does not pass such a click on) starts
  // the line with it, as Space does; before, the line's first word was lost up to the first blank.
  if (!entry || !entry->IsVisible() || c <= ' ' || c == 127 || c == '(')
    return false;
  // TurnOn leaves the field alone in controller mode; the character is then reported as unused,
  // though typing is on.
  if (!TurnOn() || !entry->TextEditIsEditing())
    return false;
  entry->TextEditHandleKeyDownUChar(c);
  return true;
}

char MpChat::TurnOn()
{
  // Calling this while typing is harmless: the text typed so far is kept, whereas a fresh start
  // empties the input line.
  if (typing)
    return 1;
  if (!playerName[0])
  {
    DebugError(ENG_FN, "No player name set");
    return 0;
  }
  typing = 1;
  NewLine(0);
  if (entry && entry->IsVisible() && !entry->TextEditIsEditing() && !(entry->GetMWin() && entry->GetMWin()->IsControllerMode()))
    entry->TextEditMoveCursorToButtonAndTurnOnEditing();
  return 1;
}

void MpChat::TurnOff()
{
  if (!typing)
    return;
  // Does not touch the input line's text; callers clear or send it with NewLine. The time lets
  // IsTyping(1) answer yes a little longer: after an end at 10.0 it does so at 10.3, but no longer
  // at 10.5.
  typing = 0;
  typingEndTime = EngMainTime;
}

char MpChat::IsTyping(char recently) const
{
  return typing || (recently && EngMainTime - typingEndTime < kRecentTyping) ? 1 : 0;
}

void MpChat::FreshInputLine()
{
  // Also zeroes the line's y, so UpdateLinePositions has to follow, as it does in NewLine.
  MpChatEntry& in = entries[lineCount];
  memset(&in, 0, sizeof(in));
  in.time = EngMainTime;
  in.alpha = 1;
  in.own = 1;
  cursor = 0;
}

void MpChat::UpdateCursorX() { cursorX = TextWidth(entries[lineCount].text) + nameColumnWidth + leftMargin - nameRightEdge; }

void MpChat::KeyCB(int key)
{
  if (!typing)
    return;
  lastKeyTime = EngMainTime;
  MpChatEntry& in = entries[lineCount];
  switch (key)
  {
  case kKeyEnter:
    NewLine(1);
    TurnOff();
    break;
  case kKeyBackspace:
    if (cursor > 0)
    {
      // cursor is the length of the text, as typing only happens at its end; stepping back and
      // writing the terminator there removes the last character.
      in.text[--cursor] = 0;
      in.time = EngMainTime;
      in.own = 1;
      UpdateEntryText();
    }
    break;
  case kKeyDown:
    MoveTextsDown();
    break;
  case kKeyEscape:
    // Typing ends and the text is thrown away before the callback runs, so the callback finds the
    // chat closed and its input line empty.
    TurnOff();
    NewLine(0);
    if (escapeCB)
      escapeCB(escapeCBData);
    break;
  default:
    break;
  }
  UpdateCursorX();
}

void MpChat::KeyUCharCB(unsigned char c)
{
  if (!typing || c < 32 || c == '(')
    return;
  lastKeyTime = EngMainTime;
  // A full line is wrapped before the new character is added. Result 2 means one unbroken word
  // fills the line, and the character is dropped.
  if (WrapInputLine() == 2)
    return;
  // Taken only after the wrap, which may have moved the input line to another place.
  MpChatEntry& in = entries[lineCount];
  if ((c == ' ' && cursor == 0) || cursor >= kMaxText)
    return;
  in.text[cursor++] = char(c);
  in.text[cursor] = 0;
  in.time = EngMainTime;
  in.own = 1;
  UpdateCursorX();
  UpdateEntryText();
}

int MpChat::WrapInputLine()
{
  MpChatEntry& in = entries[lineCount];
  // Returns 0 if the line is not full, 1 if it was wrapped, 2 if it has no blank to break at. With
  // a limit of 10, "hello worl" sends "hello" and leaves "worl" with the cursor at 4. The search
  // skips the first character so that the part sent is not empty.
  if (int(strlen(in.text)) < kMaxText)
    return 0;
  const char* blank = strrchr(in.text + 1, ' ');
  if (!blank)
    return 2;
  // The unfinished word must be copied out first: NewLine clears the input line and may shift the
  // array.
  char kept[MP_CHAT_TEXT_SIZE];
  EngSafeStrcpy(kept, blank + 1, sizeof(kept));
  in.text[blank - in.text] = 0;
  NewLine(1);
  MpChatEntry& fresh = entries[lineCount];
  EngSafeStrcpy(fresh.text, kept, sizeof(fresh.text));
  cursor = int(strlen(fresh.text));
  UpdateCursorX();
  UpdateEntryText();
  return 1;
}

void MpChat::NewLine(char send)
{
  // Sending comes first because FreshInputLine wipes the text. With the echo on, sending also adds
  // a finished line and can change lineCount, so the index is read anew afterwards.
  if (send && entries[lineCount].text[0])
    SendText(entries[lineCount].text);
  if (LinesFull(1))
    MoveTextsDown();
  FreshInputLine();
  UpdateLinePositions();
  UpdateCursorX();
  UpdateEntryText();
}

void MpChat::SendText(const char* text)
{
  if (!text || !text[0])
    return;
  // The input line moves while the line is added: send a copy.
  char copy[MP_CHAT_TEXT_SIZE];
  EngSafeStrcpy(copy, text, sizeof(copy));
  if (verbose)
    DebugInfo(". [%s]", copy);
  if (sendTextCB)
    sendTextCB(playerName, copy, sendTextCBData);
  // Takes the same path as a message from another player, including splitting and sound.
  if (echoOwnText)
    IncomingChatText(playerName, copy, 1);
}

// ================================================================================================
// 4. Panel mode
// ================================================================================================
void MpChat::SetButtons(MWinTabPanel* panel_, MWinButton* entry_, MWinButton* send_)
{
  // Each call replaces the whole set, so widgets from an earlier screen are forgotten. Without a
  // panel the chat goes into short mode, where Render draws the lines and they use the short
  // lifetime.
  panel = nullptr;
  entry = nullptr;
  sendButton = nullptr;
  shortMode = 0;
  if (panel_)
  {
    panel = panel_;
    // No titles, no shading, nothing to select or highlight: the lines' colours tell speakers apart.
    panel->SetPreferencesValues(0, 0, 1, 0, 0, 0, 0);
    // Both cell callbacks are static and find their chat through this pointer, so the chat must
    // live as long as the panel can call them.
    panel->SetFillCallbackData(this);
    panel->SetCellColourCallback(&CellColourCB);
    panel->SetEntryCallback(lineCount, 2, 0, &CellTextCB);
  }
  else
    shortMode = 1;
  if (entry_)
  {
    entry = entry_;
    entry->TextEditSetMaxLength(kEntryMaxLength);
    entry->TextEditSetReportChanges();
  }
  // Enabled is checked only now: a button enabled later is ignored until SetButtons is called
  // again.
  if (send_ && send_->IsEnabled())
    sendButton = send_;
  UpdateEntryText();
  UpdatePanel();
  if (verbose)
    DebugInfo(".");
}

const char* MpChat::CellTextCB(int row, int column, MWinTabPanel* table)
{
  const MpChat* chat = table ? static_cast<const MpChat*>(table->GetFillCallbackData()) : nullptr;
  DebugAssert(chat != nullptr, ENG_FN, "No chat");
  if (row < 0 || row >= chat->lineCount)
    return "";
  const MpChatEntry& e = chat->entries[row];
  // The top row shows its name even when marked sameSpeaker, because the line that carried the
  // name may have been dropped.
  if (column == 0)
    return row > 0 && e.sameSpeaker ? "" : e.name;
  return e.text;
}

const _ColourRGBA* MpChat::CellColourCB(int row, int column, MWinTabPanel* table)
{
  MpChat* chat = table ? static_cast<MpChat*>(table->GetFillCallbackData()) : nullptr;
  DebugAssert(chat != nullptr, ENG_FN, "No chat");
  if (row < 0 || row >= chat->lineCount)
    return nullptr;
  // One buffer serves all calls, so the result holds only until the next cell is asked for. A line
  // faded to 0.5 gives 0.25 for the name and 0.45 for the text.
  static _ColourRGBA colour;
  colour = LineColour(chat->entries[row]);
  colour.alpha = (column == 0 ? 0.5f : 0.9f) * chat->entries[row].alpha;
  return &colour;
}

void MpChat::UpdatePanel()
{
  if (!panel)
    return;
  // The scroll position is read before the row count changes. With 20 old rows, a last displayed
  // row of 18 or more counts as the end and the panel follows the new line; a reader who has
  // scrolled back keeps their place.
  const int first = panel->GetFirstDisplayedRow();
  const bool atEnd = panel->GetLastDisplayedRow() >= panel->GetNumRows() - 2;
  panel->SetEntryCallback(lineCount, 2, 0, &CellTextCB);
  panel->SetColumnWidthPercentage(0, 25);
  panel->SetColumnWidthPercentage(1, 75);
  panel->SetColumnTextAlign(0, MWIN_ALIGN_RIGHT);
  panel->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
  if (atEnd)
    panel->ScrollToEnd();
  else
    panel->SetFirstDisplayedRow(first);
}

void MpChat::UpdateEntryText()
{
  if (entry)
    entry->TextEditSetText(entries[lineCount].text);
}

char MpChat::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  // Needed because sendButton and entry may be null, and a null button would then match them.
  if (!button)
    return 0;
  if (button == sendButton)
  {
    SendButtonCB();
    return 1;
  }
  if (button == entry)
  {
    // The toolkit reports a changed text as 255: the chat's "changed" is negative.
    EntryEventCB(!info ? 0 : info->textEditEvent == 255 ? -1 : int(info->textEditEvent));
    return 1;
  }
  return 0;
}

void MpChat::EntryEventCB(int event)
{
  if (verbose)
    DebugInfo("Text> On: %d  CV: %d", typing, event);
  // Event 2 sends the field's text directly and leaves the typing state alone. Other positive
  // events start a line, negative ones report a changed text, and 0 does nothing.
  if (event == 2)
  {
    const char* text = entry ? entry->TextEditGetTextP() : nullptr;
    if (text && text[0])
      SendText(text);
  }
  else if (event > 0)
  {
    // Sends a line still being typed and ends typing first, as TurnOn would otherwise return at
    // once.
    if (typing)
    {
      NewLine(1);
      TurnOff();
    }
    TurnOn();
  }
  else if (event < 0 && entry)
    SetInputLineText(entry->TextEditGetTextOrEmpty());
}

void MpChat::SetInputLineText(const char* text)
{
  if (text && text[0])
  {
    if (!typing)
      TurnOn();
    MpChatEntry& in = entries[lineCount];
    in.y = lineCount * lineHeight + topY;
    in.time = EngMainTime;
    in.alpha = 1;
    in.own = 1;
    CopyText(in.text, text[0] == ' ' ? text + 1 : text);
    cursor = int(strlen(in.text));
    UpdateCursorX();
    // Wrapping a full line rewrites the field, so it is left to the next Tick instead of being
    // done during the field's own report.
    editChanged = 1;
  }
  else if (typing)
  {
    // A field that has been emptied ends typing, and nothing is sent.
    NewLine(0);
    TurnOff();
  }
}

void MpChat::SendButtonCB()
{
  if (!typing)
    return;
  NewLine(1);
  TurnOff();
}

// ================================================================================================
// 5. Tick and short-mode drawing
// ================================================================================================
void MpChat::Tick()
{
  if (editChanged)
  {
    editChanged = 0;
    // Both other results need the field rewritten: after 1 it shows the word carried over, after 2
    // the text cut to the line's limit. Editing is switched off around the change and resumed only
    // if it was on.
    if (WrapInputLine() != 0 && entry)
    {
      const bool editing = entry->TextEditIsEditing() != 0;
      if (editing)
        entry->TextEditTurnOffEditing();
      UpdateEntryText();
      if (editing)
        entry->TextEditMoveCursorToButtonAndTurnOnEditing();
    }
    return;
  }
  const double life = shortMode ? MP_CHAT_LIFE_SHORT : MP_CHAT_LIFE_PANEL;
  for (int i = 0; i < lineCount; ++i)
  {
    MpChatEntry& e = entries[i];
    const double age = EngMainTime - e.time;
    if (age <= life)
      continue;
    // Fading takes one second after the lifetime: 0.25 seconds past it alpha is 0.75, and at one
    // second the line goes. The input line is not part of the loop and does not age.
    e.alpha = float(1 - (age - life));
    if (e.alpha <= 0)
    {
      e.alpha = 0;
      MoveTextsDown();
      UpdatePanel();
      // The move has shifted the indices, so the loop stops; at most one line goes per tick.
      return;
    }
  }
}

void MpChat::Render()
{
  // With a panel, the lines are shown through the cell callbacks instead.
  if (!shortMode || !(typing || lineCount > 0) || !font)
    return;
  float sx = 1, sy = 1;
  font->GetScale(&sx, &sy);
  font->SetScale(sizeFactor, sizeFactor);
  char prepared = 0;
  EngFontPrepareForDrawingWithOrientationIfNeeded(1, &prepared);
  constexpr float kShadow = 1.5f;
  // Each string is drawn twice, first in black and 1.5 lower and to the right as a shadow, then in
  // colour on top. A null name leaves the name column blank.
  auto draw = [&](const MpChatEntry& e, float y, const char* name) {
    const _ColourRGBA& c = LineColour(e);
    const float a = e.alpha * alphaFactor;
    if (name && name[0])
    {
      font->SetColour(0, 0, 0, a * 0.8f);
      font->DrawString(leftMargin + nameRightEdge + kShadow, y + kShadow, 2, 0, name, 0);
      // Nearly as strong as the text: over the pre-game's dark box a fainter name reads as dark teal.
      font->SetColour(c.red, c.green, c.blue, a * 0.85f);
      font->DrawString(leftMargin + nameRightEdge, y, 2, 0, name, 0);
    }
    font->SetColour(0, 0, 0, a * 0.9f);
    font->DrawString(leftMargin + nameColumnWidth + kShadow, y + kShadow, 0, 0, e.text, 0);
    font->SetColour(c.red, c.green, c.blue, a * 0.95f);
    font->DrawString(leftMargin + nameColumnWidth, y, 0, 0, e.text, 0);
  };
  for (int i = 0; i < lineCount; ++i)
    if (entries[i].y >= -lineHeight)
      draw(entries[i], entries[i].y, entries[i].sameSpeaker ? nullptr : entries[i].name);
  // The input line is drawn at inputY and not at its own y, so it keeps its place however many
  // lines stand above, with ">" where a name would be.
  const MpChatEntry& in = entries[lineCount];
  if (typing || in.text[0])
    draw(in, inputY, ">");
  if (typing)
  {
    const float throb = EngMiscThrobUpdate(&cursorThrob, EngMainFrameTime * 4, nullptr);
    font->SetColour(kOwnColour.red, kOwnColour.green, kOwnColour.blue, 0.5f * throb + 0.2f);
    font->DrawString(cursorX, inputY, 0, 0, "_", 0);
  }
  // Undone only if this call did the preparing; drawing set up by a caller stays as it was.
  if (prepared)
    EngFontRestoreAfterDrawing();
  font->SetScale(sx, sy);
}
