// SaveNotices.h - telling the player about files the game could not save.
//
// The file layer reports every failed save (a full disk, a folder in the way, a file there that cannot
// be read and so is not saved over). Each file is told once per session: a setting saved at every
// screen change must not bring a message at every screen change. The message waits until a screen
// can show it, and is shown as an in-game popup, never as a box that waits for an answer.
#pragma once

#include <string>

class MWin;

// Installs the file layer's handler (the first call of the program's start).
void SaveNoticesInstall();
// What the file layer calls: queues the message for path unless that file was told already.
void SaveNoticesReport(const char* path);
// The next message waiting to be shown, taken from the queue; empty when none waits.
std::string SaveNoticesTake();
// Shows the next waiting message on mwin (kept waiting while another popup is shown). Unattended (no
// one to close a popup) the message is logged only.
void SaveNoticesShow(MWin* mwin, bool unattended);
// Forgets what was told and what waits (a new session, tests).
void SaveNoticesReset();
