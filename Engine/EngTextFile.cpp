// EngTextFile.cpp - the text-file readers and writers and the TextFile that chooses them.
//
// Index
//   1. Readers
//   2. Writers
//   3. TextFile
#include "EngTextFile.h"

#include "EngCharset.h"
#include "EngDebug.h"

#include <cerrno>
#include <cstring>

namespace
{
char DefaultCharOf(const char* defaultChar) { return defaultChar && defaultChar[0] ? defaultChar[0] : '?'; }

// In two-byte text only a whole unit 0x000D is a carriage return. A single 0x0D byte may be half
// of another character, as in the little-endian bytes 41 0D of U+0D41.
void DropTrailingCarriageReturn(std::string* raw, int unitBytes, bool bigEndian)
{
  size_t n = raw->size();
  if (unitBytes == 1)
  {
    if (n >= 1 && (*raw)[n - 1] == '\r')
      raw->pop_back();
    return;
  }
  if (n < 2)
    return;
  unsigned char a = (unsigned char)(*raw)[n - 2], b = (unsigned char)(*raw)[n - 1];
  if (bigEndian ? (a == 0 && b == 0x0D) : (a == 0x0D && b == 0))
    raw->resize(n - 2);
}

std::u16string UnitsOf(const std::string& raw, bool bigEndian)
{
  std::u16string units;
  units.reserve(raw.size() / 2);
  // The i + 1 bound leaves out an odd last byte, as in a file cut in the middle of a unit.
  for (size_t i = 0; i + 1 < raw.size(); i += 2)
  {
    unsigned char a = (unsigned char)raw[i], b = (unsigned char)raw[i + 1];
    units.push_back(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
  }
  return units;
}

// One byte straight from the file: 0..255, -1 at the end, -2 on a read error.
int read_1_byte(const char* fileName, EngFile* file)
{
  // Reads the stream itself, not a reader's buffer, so a reader created afterwards starts exactly
  // behind the bytes taken here.
  int c = fgetc(file->GetStream());
  if (c != EOF)
    return c;
  if (ferror(file->GetStream()))
  {
    DebugError(ENG_FN, "FileReadError (%lu %s %s)", (unsigned long)errno, fileName, strerror(errno));
    return -2;
  }
  return -1;
}
}  // namespace

// ================================================================================================
// 1. Readers
// ================================================================================================

TextFileReader::TextFileReader(const char* name, EngFile* f, int size) : fileName(name), file(f), bufferSize(size)
{
  if (bufferSize > 0)
    buffer.resize(size_t(bufferSize));
}

// Call it only when position has reached count, since it overwrites the buffer and starts again at
// 0. Once endOfFile is set, by the end or by an error, the stream is not read again.
bool TextFileReader::FillBuffer()
{
  if (endOfFile)
    return false;
  if (bufferSize <= 0)
  {
    endOfFile = 1;
    return false;
  }
  size_t n = fread(buffer.data(), 1, buffer.size(), file->GetStream());
  if (n == 0)
  {
    // fread answers 0 both at the end and on an error; ferror tells them apart, and readError lets
    // NextByte keep returning -2 instead of -1.
    if (ferror(file->GetStream()))
    {
      DebugError(ENG_FN, "FileReadError (%lu %s %s)", (unsigned long)errno, fileName, strerror(errno));
      readError = 1;
    }
    endOfFile = 1;
    return false;
  }
  position = 0;
  count = int(n);
  return true;
}

int TextFileReader::NextByte()
{
  if (position >= count && !FillBuffer())
    return readError ? -2 : -1;
  return buffer[size_t(position++)];
}

// Collects bytes up to the next line feed, across as many buffer refills as needed, and decodes
// nothing. With a 4-byte buffer, "abcdef\n" arrives as "abcd" and then "ef". Answers 0 for a line
// and -1 when no byte was left.
int TextFileReader::ReadRawLine(std::string* raw, int unitBytes, bool bigEndian)
{
  raw->clear();
  bool appended = false;
  while (position < count || FillBuffer())
  {
    if (unitBytes == 1)
    {
      const unsigned char* start = buffer.data() + position;
      const size_t avail = size_t(count - position);
      const void* lf = memchr(start, '\n', avail);
      size_t take = lf ? size_t((const unsigned char*)lf - start) : avail;
      raw->append((const char*)start, take);
      position += int(take);
      appended = true;
      if (lf)
      {
        position++;
        // Done on the joined line rather than the buffer, so a carriage return that ended the
        // previous buffer load is still found.
        DropTrailingCarriageReturn(raw, 1, false);
        return 0;
      }
      continue;
    }
    while (position < count)
    {
      raw->push_back(char(buffer[size_t(position++)]));
      appended = true;
      size_t n = raw->size();
      // Compare only at whole units. In the little-endian bytes 41 0A 00 41 (U+0A41, U+4100) the
      // middle pair looks like a line feed but straddles two characters.
      if (n % 2)
        continue;
      unsigned char a = (unsigned char)(*raw)[n - 2], b = (unsigned char)(*raw)[n - 1];
      if (bigEndian ? (a == 0 && b == 0x0A) : (a == 0x0A && b == 0))
      {
        raw->resize(n - 2);
        DropTrailingCarriageReturn(raw, 2, bigEndian);
        return 0;
      }
    }
  }
  // The flag separates the end of the file from a last line without a line feed: "a\nb" gives "a",
  // "b" and then -1, while "a\n" gives no extra empty line.
  if (!appended)
    return -1;
  DropTrailingCarriageReturn(raw, unitBytes, bigEndian);
  return 0;
}

// Drops every carriage return, whereas ReadRawLine removes only one at the end of a line. It works
// on bytes, so it suits the single-byte and UTF-8 readers but not UTF-16.
int TextFileReader::NextByteSkippingCarriageReturns()
{
  int c;
  while ((c = NextByte()) == '\r')
    ;
  return c;
}

int ANSI_TextFileReader::ReadChar() { return NextByteSkippingCarriageReturns(); }

// The bytes are passed on unconverted, so no default character can be needed and the last argument
// stays untouched.
int ANSI_TextFileReader::ReadLine(std::string* line, int, const char*, int*)
{
  return ReadRawLine(line, 1, false);
}

int UTF16LE_TextFileReader::ReadChar()
{
  for (;;)
  {
    int a = NextByte();
    if (a < 0)
      return a;
    int b = NextByte();
    // A file that ends after half a unit reports the end; the odd byte is dropped.
    if (b < 0)
      return b;
    // The result is one UTF-16 unit, so a character beyond U+FFFF arrives as two surrogates in two
    // calls. Bytes 41 00 give 0x0041 in little-endian order.
    int unit = BigEndian() ? (a << 8) | b : (b << 8) | a;
    if (unit != '\r')
      return unit;
  }
}

int UTF16LE_TextFileReader::ReadLine(std::string* line, int, const char* defaultChar, int* usedDefault)
{
  int r = ReadRawLine(&rawLine, 2, BigEndian());
  line->clear();
  if (r != 0)
    return r;
  bool lossy = false;
  *line = EngCharsetUtf16ToCp1252(UnitsOf(rawLine, BigEndian()), DefaultCharOf(defaultChar), &lossy);
  // The flag is only ever raised here; TextFile::ReadLine clears it before each line.
  if (usedDefault && lossy)
    *usedDefault = 1;
  return 0;
}

// Returns single bytes, not code points: a two-byte character takes two calls. ReadLine, in
// contrast, converts to Windows-1252.
int UTF8_TextFileReader::ReadChar() { return NextByteSkippingCarriageReturns(); }

int UTF8_TextFileReader::ReadLine(std::string* line, int, const char* defaultChar, int* usedDefault)
{
  int r = ReadRawLine(&rawLine, 1, false);
  line->clear();
  if (r != 0)
    return r;
  bool lossy = false;
  *line = EngCharsetUtf8ToCp1252(rawLine, DefaultCharOf(defaultChar), &lossy);
  if (usedDefault && lossy)
    *usedDefault = 1;
  return 0;
}

// ================================================================================================
// 2. Writers
// ================================================================================================

TextFileWriter::TextFileWriter(const char* name, EngFile* f, int size)
  : fileName(name), file(f), bufferSize(size > 0 ? size : TEXTFILE_DEFAULT_BUFFER)
{
  buffer.reserve(size_t(bufferSize));
}

int TextFileWriter::Flush()
{
  if (buffer.empty())
    return 0;
  unsigned written = file->FWrite(buffer.data(), unsigned(buffer.size()));
  bool ok = written == buffer.size();
  // Emptied whether or not the write succeeded, so bytes that failed are not tried again by a
  // later Flush.
  buffer.clear();
  if (!ok)
  {
    DebugError(ENG_FN, "FileWriteError (%lu %s %s)", (unsigned long)errno, fileName, strerror(errno));
    return -2;
  }
  return 0;
}

// bufferSize is a threshold, not a limit: with size 4 and 3 bytes held, putting 5 more writes all
// 8 at once. A 0 may mean the bytes are merely held, so a write error can surface in a later call
// or in Close.
int TextFileWriter::Put(const void* bytes, size_t size)
{
  const unsigned char* p = (const unsigned char*)bytes;
  buffer.insert(buffer.end(), p, p + size);
  return buffer.size() >= size_t(bufferSize) ? Flush() : 0;
}

// A negative length means the text is terminated; with a length given, zero bytes inside the text
// are written too.
static size_t LengthOf(const char* text, int length) { return length < 0 ? strlen(text) : size_t(length); }

int ANSI_TextFileWriter::WriteChar(int character, int)
{
  unsigned char b = (unsigned char)character;
  return Put(&b, 1);
}

int ANSI_TextFileWriter::WriteString(const char* text, int length, int)
{
  if (!text)
    return -2;
  return Put(text, LengthOf(text, length));
}

int UTF16LE_TextFileWriter::WriteString(const char* text, int length, int)
{
  if (!text)
    return -2;
  std::u16string units = EngCharsetCp1252ToUtf16(std::string_view(text, LengthOf(text, length)));
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units)
  {
    // The Windows-1252 euro sign 0x80 becomes U+20AC: hi is 0x20 and lo 0xAC, written AC 20 in
    // little-endian order and 20 AC in big-endian.
    char hi = char(u >> 8), lo = char(u & 0xFF);
    bytes.push_back(BigEndian() ? hi : lo);
    bytes.push_back(BigEndian() ? lo : hi);
  }
  return Put(bytes.data(), bytes.size());
}

int UTF16LE_TextFileWriter::WriteChar(int character, int codePage)
{
  char c = char(character);
  // The explicit length of 1 is needed because c has no terminator; it also lets a zero character
  // through.
  return WriteString(&c, 1, codePage);
}

// The mark goes through the same buffer as the text, so it lands at the start of the file only
// when called before the other writes.
int UTF16LE_TextFileWriter::WriteBOM()
{
  static const unsigned char kLE[2] = {0xFF, 0xFE}, kBE[2] = {0xFE, 0xFF};
  return Put(BigEndian() ? kBE : kLE, 2);
}

int UTF8_TextFileWriter::WriteChar(int character, int)
{
  // Narrow characters (also as negative chars) are Windows-1252; larger values are code points.
  char32_t cp = (character >= -128 && character <= 255) ? EngCharsetCp1252ToCodePoint((unsigned char)character)
                                                        : char32_t(character);
  std::string bytes;
  // A character of -28 is byte 0xE4, code point U+00E4, and yields C3 A4; 0x20AC is taken as a
  // code point and yields E2 82 AC.
  EngCharsetAppendUtf8(&bytes, cp);
  return Put(bytes.data(), bytes.size());
}

int UTF8_TextFileWriter::WriteString(const char* text, int length, int)
{
  if (!text)
    return -2;
  std::string bytes = EngCharsetCp1252ToUtf8(std::string_view(text, LengthOf(text, length)));
  return Put(bytes.data(), bytes.size());
}

int UTF8_TextFileWriter::WriteBOM()
{
  static const unsigned char kBOM[3] = {0xEF, 0xBB, 0xBF};
  return Put(kBOM, 3);
}

// ================================================================================================
// 3. TextFile
// ================================================================================================

TextFile::~TextFile() { Close(); }

int TextFile::Open(const char* name, int openMode, int openEncoding, int size)
{
  // An object can be reopened without closing it first; the result of this implicit Close is
  // dropped, so call Close yourself when the last write matters.
  Close();
  if (!name || !name[0] || openMode < TEXTFILE_READ || openMode > TEXTFILE_APPEND)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return -2;
  }
  bool opened = openMode == TEXTFILE_READ    ? file.OpenForReading(name, 0, 0)
                : openMode == TEXTFILE_WRITE ? file.OpenForSaving(name, 0)
                                             : file.OpenForAppending(name, 0);
  if (!opened)
  {
    // Saved at once, since later calls may change errno before the message is built.
    int err = errno;
    DebugError(ENG_FN, openMode == TEXTFILE_READ ? "OpenFileError (%lu %s %s)" : "OpenFileForWritingError (%lu %s %s)",
               (unsigned long)err, name, strerror(err));
    return -2;
  }
  // Set before any reader or writer is made: they are handed this string's characters for their
  // log messages, so it must stay unchanged until Close has deleted them.
  fileName = name;
  // Must be set before ChooseReader can fail, because Close does nothing while the mode is
  // TEXTFILE_CLOSED and the file would stay open.
  mode = openMode;
  bufferSize = size;
  encoding = openEncoding;
  if (mode == TEXTFILE_READ)
  {
    if (ChooseReader() == 0)
      return 0;
    Close();
    return -2;
  }
  if (encoding < TEXTFILE_ANSI || encoding > TEXTFILE_UTF8)
    encoding = TEXTFILE_ANSI;
  bomDue = 1;
  // Appending to a file with content starts in the middle of the text, where a byte-order mark no
  // longer belongs. An empty or new file is treated like a fresh one.
  if (mode == TEXTFILE_APPEND && file.GetSize() > 0)
  {
    file.MoveToEnd();
    bomDue = 0;
  }
  const int writerBuffer = size > 0 ? size : TEXTFILE_DEFAULT_BUFFER;
  switch (encoding)
  {
  case TEXTFILE_UTF16LE: writer = new UTF16LE_TextFileWriter(fileName.c_str(), &file, writerBuffer); break;
  case TEXTFILE_UTF16BE: writer = new UTF16BE_TextFileWriter(fileName.c_str(), &file, writerBuffer); break;
  case TEXTFILE_UTF8: writer = new UTF8_TextFileWriter(fileName.c_str(), &file, writerBuffer); break;
  default: writer = new ANSI_TextFileWriter(fileName.c_str(), &file, writerBuffer); break;
  }
  return 0;
}

// Any requested encoding but TEXTFILE_ANSI only means "look for a mark": the mark found picks the
// reader and replaces encoding, even where the caller asked for another. With TEXTFILE_ANSI
// nothing is examined, and a mark would be read as text.
int TextFile::ChooseReader()
{
  // Only 0 selects the default. A negative size goes through to the reader, whose FillBuffer then
  // reports the end at once.
  const int size = bufferSize == 0 ? TEXTFILE_DEFAULT_BUFFER : bufferSize;
  const char* name = fileName.c_str();
  if (encoding == TEXTFILE_ANSI)
  {
    reader = new ANSI_TextFileReader(name, &file, size);
    return 0;
  }
  // The byte-order mark decides; a mark broken off after its first bytes means a file without one.
  int b0 = read_1_byte(name, &file);
  if (b0 == -2)
    return -2;
  if (b0 == -1)
  {
    reader = new TextFileReader(name, &file, size);
    return 0;
  }
  // The second byte is read only after a byte that can open a mark. Otherwise b1 is -1, which
  // matches none of the pairs below.
  int b1 = (b0 == 0xEF || b0 == 0xFE || b0 == 0xFF) ? read_1_byte(name, &file) : -1;
  if (b1 == -2)
    return -2;
  if (b0 == 0xEF && b1 == 0xBB)
  {
    int b2 = read_1_byte(name, &file);
    if (b2 == -2)
      return -2;
    if (b2 == 0xBF)
    {
      encoding = TEXTFILE_UTF8;
      reader = new UTF8_TextFileReader(name, &file, size);
      return 0;
    }
  }
  else if (b0 == 0xFE && b1 == 0xFF)
  {
    encoding = TEXTFILE_UTF16BE;
    reader = new UTF16BE_TextFileReader(name, &file, size);
    return 0;
  }
  else if (b0 == 0xFF && b1 == 0xFE)
  {
    encoding = TEXTFILE_UTF16LE;
    reader = new UTF16LE_TextFileReader(name, &file, size);
    return 0;
  }
  // The bytes examined belong to the text. For a file "Hi", b0 is 0x48, no mark matches, and
  // without the rewind the first line would be "i". EF BB without BF also ends up here.
  if (!file.Rewind())
    return -2;
  encoding = TEXTFILE_ANSI;
  reader = new ANSI_TextFileReader(name, &file, size);
  return 0;
}

int TextFile::ReadLine(int* usedDefault, std::string* line)
{
  if (usedDefault)
    *usedDefault = 0;
  if (!line)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return -2;
  }
  // A closed file and one opened for writing look like a file at its end, not like an error.
  if (!reader)
  {
    line->clear();
    return -1;
  }
  // An empty defaultCharacter is passed as null, for which DefaultCharOf supplies "?".
  return reader->ReadLine(line, codePage, defaultCharacter.empty() ? nullptr : defaultCharacter.c_str(), usedDefault);
}

int TextFile::WriteString(const char* text, int length)
{
  return writer ? writer->WriteString(text, length, codePage) : -2;
}

int TextFile::WriteChar(int character) { return writer ? writer->WriteChar(character, codePage) : -2; }

int TextFile::WriteBOM() { return writer ? writer->WriteBOM() : -2; }

// Flushes the writer, completes the file, then frees everything. The result is 0 or, when the last
// bytes could not be written or the save not completed, -2; the object is closed either way.
int TextFile::Close()
{
  if (mode == TEXTFILE_CLOSED)
    return 0;
  int result = 0;
  if (writer)
  {
    result = writer->Flush();
    if (mode == TEXTFILE_WRITE)
    {
      // The save is completed only after a clean flush, so a file with missing bytes is not
      // finished as if it were whole.
      if (result == 0 && !file.FinishSaving())
        result = -2;
    }
    else if (fflush(file.GetStream()) != 0)
    {
      DebugError(ENG_FN, "FileWriteError (%lu %s %s)", (unsigned long)errno, fileName.c_str(), strerror(errno));
      result = -2;
    }
  }
  file.Close();
  delete reader;
  delete writer;
  reader = nullptr;
  writer = nullptr;
  fileName.clear();
  // Makes a second Close harmless, such as the destructor's after an explicit call.
  mode = TEXTFILE_CLOSED;
  return result;
}
