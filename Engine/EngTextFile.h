// EngTextFile.h - text files in four encodings: ANSI (the engine's narrow text, Windows-1252), UTF-16LE,
// UTF-16BE and UTF-8, read line by line into narrow text and written from narrow text.
//
// Reading recognises the encoding by the byte-order mark at the start (EF BB BF, FE FF, FF FE); a file
// without one is read as ANSI. Writing in mode 2 saves atomically through EngFile (the old file stays
// whole until Close has put the complete new one in place). Paths go through the file layer (EngFile.h).
//
// Results: 0 success, -1 end of file, -2 failure (logged).
#pragma once

#include "EngFile.h"

#include <string>
#include <vector>

enum _TextFileEncoding
{
  TEXTFILE_DETECT = 0,  // reading: by the byte-order mark; writing: ANSI
  TEXTFILE_ANSI = 1,
  TEXTFILE_UTF16LE = 2,
  TEXTFILE_UTF16BE = 3,
  TEXTFILE_UTF8 = 4,
};

enum _TextFileMode
{
  TEXTFILE_CLOSED = 0,
  TEXTFILE_READ = 1,    // the file must exist
  TEXTFILE_WRITE = 2,   // the file is created or replaced
  TEXTFILE_APPEND = 3,  // the file is opened or created; writing starts at its end
};

constexpr int TEXTFILE_DEFAULT_BUFFER = 4096;

// ---- Readers: one per encoding -------------------------------------------------------------------
class TextFileReader
{
public:
  // The reader works on the file's open stream; a negative bufferSize gives no buffer (at once at the end).
  TextFileReader(const char* fileName, EngFile* file, int bufferSize);
  virtual ~TextFileReader() = default;
  // The next character code (carriage returns skipped); -1 at the end, -2 after a read error.
  virtual int ReadChar() { return -1; }
  // The next line without its line feed (and without a carriage return before it), in narrow text.
  // 0 when a line was read, -1 at the end when nothing was read. usedDefault is set when a character
  // had no narrow form and became defaultChar's first character ('?' when null).
  virtual int ReadLine(std::string* line, int codePage, const char* defaultChar, int* usedDefault) { return -1; }

protected:
  // Refills the buffer; false at the end or after a read error (logged).
  bool FillBuffer();
  // The raw bytes of the next line in units of unitBytes; the line feed unit for UTF-16BE is 00 0A.
  int ReadRawLine(std::string* raw, int unitBytes, bool bigEndian);
  int NextByte();
  // ANSI and UTF-8 hand out bytes (no decoding character by character).
  int NextByteSkippingCarriageReturns();

  const char* fileName;
  EngFile* file;
  int bufferSize;
  std::vector<unsigned char> buffer;
  int position = 0;
  int count = 0;
  char endOfFile = 0;
  char readError = 0;
};

class ANSI_TextFileReader : public TextFileReader
{
public:
  using TextFileReader::TextFileReader;
  int ReadChar() override;
  int ReadLine(std::string* line, int codePage, const char* defaultChar, int* usedDefault) override;
};

class UTF16LE_TextFileReader : public TextFileReader
{
public:
  using TextFileReader::TextFileReader;
  int ReadChar() override;
  int ReadLine(std::string* line, int codePage, const char* defaultChar, int* usedDefault) override;

protected:
  virtual bool BigEndian() const { return false; }
  std::string rawLine;
};

class UTF16BE_TextFileReader : public UTF16LE_TextFileReader
{
public:
  using UTF16LE_TextFileReader::UTF16LE_TextFileReader;

protected:
  bool BigEndian() const override { return true; }
};

class UTF8_TextFileReader : public TextFileReader
{
public:
  using TextFileReader::TextFileReader;
  int ReadChar() override;
  int ReadLine(std::string* line, int codePage, const char* defaultChar, int* usedDefault) override;

private:
  std::string rawLine;
};

// ---- Writers: one per encoding -------------------------------------------------------------------
class TextFileWriter
{
public:
  TextFileWriter(const char* fileName, EngFile* file, int bufferSize);
  virtual ~TextFileWriter() = default;
  // Characters 0..255 are narrow (Windows-1252) characters; the UTF-8 writer takes larger values as
  // code points. 0, or -2 after a write error.
  virtual int WriteChar(int character, int codePage) { return -2; }
  // length < 0: up to the terminator.
  virtual int WriteString(const char* text, int length, int codePage) { return -2; }
  virtual int WriteBOM() { return 0; }
  // Writes what waits in the buffer.
  int Flush();

protected:
  int Put(const void* bytes, size_t size);

  const char* fileName;
  EngFile* file;
  int bufferSize;
  std::vector<unsigned char> buffer;
};

class ANSI_TextFileWriter : public TextFileWriter
{
public:
  using TextFileWriter::TextFileWriter;
  int WriteChar(int character, int codePage) override;
  int WriteString(const char* text, int length, int codePage) override;
};

class UTF16LE_TextFileWriter : public TextFileWriter
{
public:
  using TextFileWriter::TextFileWriter;
  int WriteChar(int character, int codePage) override;
  int WriteString(const char* text, int length, int codePage) override;
  int WriteBOM() override;

protected:
  virtual bool BigEndian() const { return false; }
};

class UTF16BE_TextFileWriter : public UTF16LE_TextFileWriter
{
public:
  using UTF16LE_TextFileWriter::UTF16LE_TextFileWriter;

protected:
  bool BigEndian() const override { return true; }
};

class UTF8_TextFileWriter : public TextFileWriter
{
public:
  using TextFileWriter::TextFileWriter;
  int WriteChar(int character, int codePage) override;
  int WriteString(const char* text, int length, int codePage) override;
  int WriteBOM() override;
};

// ---- The file ------------------------------------------------------------------------------------
class TextFile
{
public:
  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // mode: _TextFileMode; encoding: _TextFileEncoding; bufferSize 0 means 4096. 0 or -2.
  int Open(const char* name, int mode, int encoding, int bufferSize);
  // The next line into *line (the caller keeps the buffer for the next call). 0, or -1 at the end.
  int ReadLine(int* usedDefault, std::string* line);
  // The next character code of a file open for reading (carriage returns skipped); -1 at the end, -2
  // after a read error.
  int ReadChar() { return reader ? reader->ReadChar() : -1; }
  // Writing (modes 2 and 3): 0 or -2.
  int WriteString(const char* text, int length = -1);
  int WriteChar(int character);
  int WriteBOM();
  // Flushes, puts a file written in mode 2 in place, closes. 0, or -2 when the file could not be
  // written completely (the old file then stays). A closed file returns 0 at once.
  int Close();

  int GetMode() const { return mode; }
  int GetEncoding() const { return encoding; }
  // True after opening for writing a file that is new or empty.
  bool IsBOMDue() const { return bomDue != 0; }

private:
  int ChooseReader();

  std::string fileName;
  int mode = TEXTFILE_CLOSED;
  int encoding = TEXTFILE_DETECT;
  int bufferSize = 0;
  EngFile file;
  TextFileReader* reader = nullptr;
  TextFileWriter* writer = nullptr;
  char bomDue = 0;
  int codePage = 0;                // 0: the engine's narrow text (Windows-1252)
  std::string defaultCharacter;    // empty: '?'
};
