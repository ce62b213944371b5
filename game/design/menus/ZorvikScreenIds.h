// ZorvikScreenIds.h - the game's screen identifiers: four characters packed into 32 bits, the first in
// the highest byte (0 means no screen). The screen manager registers each with its controller.
#pragma once

#include "EngTypes.h"

// Gives each screen a fixed 32-bit number that still reads as four letters, and turns such a
// number back into text. The constants are built at compile time by EngFourCC, and
// ZorvikScreenIdText undoes that packing byte by byte into a ZorvikScreenName. Nothing here keeps
// state, so the header can be included wherever a screen is named or logged.
constexpr EngUInt32 SCREEN_tUIN = EngFourCC("tUIN");
constexpr EngUInt32 SCREEN_tUST = EngFourCC("tUST");
// With the first character highest, S, T, A, R (0x53, 0x54, 0x41, 0x52) give 0x53544152.
constexpr EngUInt32 SCREEN_STAR = EngFourCC("STAR");
// The game's start screen.
constexpr EngUInt32 GAME_START_SCREEN = SCREEN_STAR;
constexpr EngUInt32 SCREEN_SING = EngFourCC("SING");
constexpr EngUInt32 SCREEN_TWOP = EngFourCC("TWOP");
constexpr EngUInt32 SCREEN_DISK = EngFourCC("DISK");
constexpr EngUInt32 SCREEN_PRAC = EngFourCC("PRAC");
constexpr EngUInt32 SCREEN_REPL = EngFourCC("REPL");
constexpr EngUInt32 SCREEN_CPLY = EngFourCC("CPLY");
constexpr EngUInt32 SCREEN_MODE = EngFourCC("MODE");
constexpr EngUInt32 SCREEN_MTUT = EngFourCC("MTUT");
constexpr EngUInt32 SCREEN_tmPG = EngFourCC("tmPG");
constexpr EngUInt32 SCREEN_tmGO = EngFourCC("tmGO");
constexpr EngUInt32 SCREEN_tmPU = EngFourCC("tmPU");
constexpr EngUInt32 SCREEN_lSEL = EngFourCC("lSEL");
constexpr EngUInt32 SCREEN_lPLR = EngFourCC("lPLR");
constexpr EngUInt32 SCREEN_lNEW = EngFourCC("lNEW");
constexpr EngUInt32 SCREEN_lSCH = EngFourCC("lSCH");
constexpr EngUInt32 SCREEN_lSTN = EngFourCC("lSTN");
constexpr EngUInt32 SCREEN_lUGM = EngFourCC("lUGM");
// Differs from SCREEN_lSEL only in its first byte, so the lower-case first letter is part of the
// identity and must be kept exactly.
constexpr EngUInt32 SCREEN_tSEL = EngFourCC("tSEL");
constexpr EngUInt32 SCREEN_tNEW = EngFourCC("tNEW");
constexpr EngUInt32 SCREEN_tMAN = EngFourCC("tMAN");
constexpr EngUInt32 SCREEN_tUMT = EngFourCC("tUMT");
constexpr EngUInt32 SCREEN_OPTS = EngFourCC("OPTS");
constexpr EngUInt32 SCREEN_CAMS = EngFourCC("CAMS");
constexpr EngUInt32 SCREEN_GRAP = EngFourCC("GRAP");
constexpr EngUInt32 SCREEN_CTRL = EngFourCC("CTRL");
constexpr EngUInt32 SCREEN_SETT = EngFourCC("SETT");
constexpr EngUInt32 SCREEN_TBLS = EngFourCC("TBLS");
constexpr EngUInt32 SCREEN_BATS = EngFourCC("BATS");
constexpr EngUInt32 SCREEN_SOND = EngFourCC("SOND");
constexpr EngUInt32 SCREEN_MUSC = EngFourCC("MUSC");
constexpr EngUInt32 SCREEN_SRVS = EngFourCC("SRVS");
constexpr EngUInt32 SCREEN_mSYS = EngFourCC("mSYS");
constexpr EngUInt32 SCREEN_HELP = EngFourCC("HELP");
constexpr EngUInt32 SCREEN_HSHT = EngFourCC("HSHT");
constexpr EngUInt32 SCREEN_HCRE = EngFourCC("HCRE");
constexpr EngUInt32 SCREEN_mLOG = EngFourCC("mLOG");
constexpr EngUInt32 SCREEN_cGRD = EngFourCC("cGRD");
constexpr EngUInt32 SCREEN_PAUS = EngFourCC("PAUS");
constexpr EngUInt32 SCREEN_GOVR = EngFourCC("GOVR");
constexpr EngUInt32 SCREEN_BLSC = EngFourCC("BLSC");
constexpr EngUInt32 SCREEN_uSEL = EngFourCC("uSEL");
constexpr EngUInt32 SCREEN_uUSR = EngFourCC("uUSR");
constexpr EngUInt32 SCREEN_uLOD = EngFourCC("uLOD");
constexpr EngUInt32 SCREEN_uNEW = EngFourCC("uNEW");
constexpr EngUInt32 SCREEN_mCTY = EngFourCC("mCTY");
constexpr EngUInt32 SCREEN_mpOL = EngFourCC("mpOL");
constexpr EngUInt32 SCREEN_mpSL = EngFourCC("mpSL");
constexpr EngUInt32 SCREEN_mpNW = EngFourCC("mpNW");
constexpr EngUInt32 SCREEN_mpDS = EngFourCC("mpDS");
constexpr EngUInt32 SCREEN_mpDC = EngFourCC("mpDC");
constexpr EngUInt32 SCREEN_aNSL = EngFourCC("aNSL");
constexpr EngUInt32 SCREEN_aARG = EngFourCC("aARG");
constexpr EngUInt32 SCREEN_aLGN = EngFourCC("aLGN");
constexpr EngUInt32 SCREEN_aFBK = EngFourCC("aFBK");
constexpr EngUInt32 SCREEN_aGOG = EngFourCC("aGOG");
constexpr EngUInt32 SCREEN_aPRO = EngFourCC("aPRO");
constexpr EngUInt32 SCREEN_aRNK = EngFourCC("aRNK");

// A screen identifier as its four characters, for logs and test traces ('?' for a byte that is not a
// printable character).
struct ZorvikScreenName
{
  // Four characters and a terminator: the initializer zeroes all five, and ZorvikScreenIdText
  // writes only the first four, so the text always ends properly.
  char text[5] = {};
};
constexpr ZorvikScreenName ZorvikScreenIdText(EngUInt32 id)
{
  ZorvikScreenName n;
  for (int i = 0; i < 4; ++i)
  {
    // Shifts of 24, 16, 8 and 0 take the highest byte first; for 0x53544152 that yields S, T, A,
    // R.
    const char c = static_cast<char>((id >> (24 - 8 * i)) & 0xFF);
    // A byte of 128 or more fails one of the two tests whether char is signed (negative, so below
    // 32) or unsigned (above 126). A space passes.
    n.text[i] = c >= 32 && c < 127 ? c : '?';
  }
  // Returned by value, so two names can appear in one log call without overwriting each other.
  return n;
}
