// DesignFiles.h - the text format shared by the bat (".ttb") and table (".ttt") design files: lines of a
// key, a colon, a blank and values, written in a fixed order and read in any order.
//
// One table of keys serves both directions: each key names its value syntax and the fields it fills, so
// the writer and the reader cannot disagree. Numbers are written and read in the C locale whatever the
// program's locale: integers in decimal, reals with three decimals.
//
// Design files are outside input (players share them). The reader takes whole lines; a line longer than
// the format allows, a line no key begins, a value that does not convert, and a repeated key are each
// logged (at most DESIGN_FILE_MAX_LOG_LINES lines a file) and leave the fields as they were, except that a
// repeated key overwrites as every later line does. Keys absent from a file keep their values and are
// counted in one log line. Nothing here touches the disk except DesignReadKeyFile and DesignWriteKeyFile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct _BatSet;
struct _TableSet;

constexpr int DESIGN_FILE_MAX_LOG_LINES = 8;
constexpr unsigned DESIGN_FILE_MAX_SIZE = 1u << 20;  // a design file is a few kilobytes

// Value syntaxes of the keys (format text of the writer in brackets).
enum _DesignValueKind
{
  DESIGN_BYTE,         // "%d" into one byte (its low 8 bits)
  DESIGN_INT,          // "%d" into a 32-bit integer
  DESIGN_BYTE2,        // "%d %d" into two bytes
  DESIGN_FLOAT,        // "%.3f"
  DESIGN_FLOAT_BYTE,   // "%.3f %d": a float and a byte
  DESIGN_FLOAT_BYTE2,  // "%.3f %d %d": a float and two bytes
  DESIGN_COLOUR,       // "%.3f %.3f %.3f": three consecutive floats
  DESIGN_COLOUR_AND,   // "%.3f %.3f %.3f %.3f": three consecutive floats and a fourth stored apart
  DESIGN_FLOAT4,       // "%.3f %.3f %.3f %.3f": four floats (consecutive here: the logo rectangle)
  DESIGN_STRING,       // "%s": the rest of the line, at most size - 1 characters
  DESIGN_PATH,         // a picture's path, written as it is held: as DESIGN_STRING, and one that the
                       // file chooser marked as exact (EngFileExactPath) keeps its mark
  DESIGN_DEGREES,      // "%d": whole degrees, stored as radians in a float
};

struct _DesignKey
{
  std::string key;
  _DesignValueKind kind;
  void* dest[2];   // the first field, and for the mixed kinds the second
  int size;        // DESIGN_STRING, DESIGN_PATH: the field's size with the terminator
};

// The keys of a table set / bat set in the writer's order, pointing into set.
std::vector<_DesignKey> TablesBuildSetKeys(_TableSet* set);
std::vector<_DesignKey> BatsBuildSetKeys(_BatSet* set);

// The file text of keys (each line ended by a line feed alone).
std::string DesignWriteKeys(const std::vector<_DesignKey>& keys);
// Reads text into the keys' fields (see the top of the file); maxLine is the longest line taken
// (without its line end). name labels the log lines. Returns the number of lines taken by a key.
int DesignReadKeys(std::string_view text, const std::vector<_DesignKey>& keys, int maxLine, const char* name);
// Saves DesignWriteKeys atomically; "Could not write to <%s>" on failure.
bool DesignWriteKeyFile(const char* path, const std::vector<_DesignKey>& keys);
// Reads a whole file (at most DESIGN_FILE_MAX_SIZE) through DesignReadKeys; "Could not read from <%s>"
// when it cannot be opened or is too large.
bool DesignReadKeyFile(const char* path, const std::vector<_DesignKey>& keys, int maxLine);

// The string value of line for key into out (size characters with the terminator): false when size < 1 or
// the line does not begin with key; otherwise true with out empty when the value is absent, does not fit
// ("Incoming string too large <%s>") or holds a control character or begins with a byte of 128 and above
// ("Invalid Characters in str <%s>"). The two characters after the key (": ") are skipped unchecked.
bool TablesExtractStringFromLine(const char* line, const char* key, char* out, int size);
// The same on a line that need not be terminated; with exactPath a value may begin with the file layer's
// exact-path mark (EngFileExactPath), which is kept.
bool DesignExtractString(std::string_view line, std::string_view key, char* out, int size, bool exactPath = false);

// Degrees <-> radians as the bat files store the rotation. The conversion to degrees rounds to the
// nearest whole degree so that every whole degree survives a load and a save.
float DesignDegreesToRadians(int degrees);
int DesignRadiansToDegrees(float radians);
