// EngXfileMesh.cpp - our reader of the text .x format (the mesh operations of the loader are in
// EngXfileMeshOps.cpp).
//
//   1. The vertex record
//   2. Tokens
//   3. The parser: objects, members and their separators
//   4. Merging the meshes into one
//   5. Entry points
//
// The text format in brief: a 16-byte header "xof 0302txt 0032", then data objects
// `Identifier [name] { [<guid>] members [children] }`. A member ends in ";", array elements are
// separated by "," and an array ends in ";", so a list of vertices reads "1;2;3;,4;5;6;;". The reader
// holds files to that punctuation: it is how a count that disagrees with its data is caught (a count too
// small meets a "," where the array should end, one too large meets the ";" that ends it).
#include "EngXfileMesh.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

// ================================================================================================
// 1. The vertex record
// ================================================================================================
unsigned EngXfileVertexSize(unsigned fvf)
{
  // Position is compulsory and takes 12 bytes; a record without it has size 0. Position with
  // texture coordinates gives 12 + 8 = 20, and all four parts give 12 + 12 + 4 + 8 = 36.
  if (!(fvf & ENG_XFVF_XYZ))
    return 0;
  return 12 + ((fvf & ENG_XFVF_NORMAL) ? 12 : 0) + ((fvf & ENG_XFVF_DIFFUSE) ? 4 : 0) + ((fvf & ENG_XFVF_TEX1) ? 8 : 0);
}

int _EngXfileMesh::Offset(unsigned part) const
{
  if (!(fvf & part) || !(fvf & ENG_XFVF_XYZ))
    return -1;
  int offset = 0;
  // The parts lie in this fixed order, and an offset is the sum of the parts present before the
  // one asked for: with position, colour and texture coordinates but no normal, the colour is at
  // 12 and the coordinates at 16. The sizes must stay in step with EngXfileVertexSize.
  for (unsigned p : {ENG_XFVF_XYZ, ENG_XFVF_NORMAL, ENG_XFVF_DIFFUSE, ENG_XFVF_TEX1})
  {
    if (p == part)
      return offset;
    if (fvf & p)
      offset += p == ENG_XFVF_DIFFUSE ? 4 : p == ENG_XFVF_TEX1 ? 8 : 12;
  }
  return -1;
}

float* _EngXfileMesh::Field(unsigned vertex, unsigned part)
{
  const int offset = Offset(part);
  // The colour is refused because it is one packed 32-bit value, not floats. A part the mesh lacks
  // and a vertex out of range give null as well.
  if (offset < 0 || part == ENG_XFVF_DIFFUSE || vertex >= VertexCount())
    return nullptr;
  return reinterpret_cast<float*>(vertices.data() + size_t(vertex) * stride + offset);
}

const float* _EngXfileMesh::Field(unsigned vertex, unsigned part) const
{
  return const_cast<_EngXfileMesh*>(this)->Field(vertex, part);
}

namespace
{
// ================================================================================================
// 2. Tokens
// ================================================================================================
enum class Tok
{
  End,
  Word,    // a name or a number
  String,  // "text" (the quotes removed)
  Guid,    // <...>
  Open,
  Close,
  Semi,
  Comma,
};

// text points into the file's bytes and is no copy, so a token is valid only while the buffer
// passed to the Lexer is alive. Names kept longer, such as a texture name, are copied into a
// std::string.
struct Token
{
  Tok kind = Tok::End;
  std::string_view text;
  unsigned line = 0;
};

// Blanks, control bytes and the punctuation of the format end a word; digits, signs, points,
// slashes and # may be part of one. So a comment mark is seen only at the start of a token: abc//x
// is one word.
bool IsWordChar(char c)
{
  return c > ' ' && c != '{' && c != '}' && c != ';' && c != ',' && c != '"' && c != '<' && c != '>';
}

// Cuts the buffer into tokens on demand with one token of lookahead: Peek scans and stores a
// token, and Next hands that one out before scanning further. After a token it cannot make, it
// moves to the end of the buffer, so each later scan gives End and the parser's loops stop.
class Lexer
{
public:
  Lexer(const char* begin, const char* end) : p(begin), end(end) {}

  Token Next()
  {
    if (peeked)
    {
      peeked = false;
      return ahead;
    }
    return Scan();
  }
  const Token& Peek()
  {
    if (!peeked)
    {
      ahead = Scan();
      peeked = true;
    }
    return ahead;
  }
  // A token the scanner could not make (an unterminated string or GUID, a stray byte).
  bool Broken() const { return broken; }
  size_t Remaining() const { return size_t(end - p); }
  unsigned Line() const { return peeked ? ahead.line : line; }

private:
  Token Scan()
  {
    SkipBlanks();
    Token t;
    t.line = line;
    if (p >= end)
      return t;
    const char c = *p;
    auto single = [&](Tok kind) {
      t.kind = kind;
      t.text = std::string_view(p, 1);
      ++p;
      return t;
    };
    switch (c)
    {
    case '{': return single(Tok::Open);
    case '}': return single(Tok::Close);
    case ';': return single(Tok::Semi);
    case ',': return single(Tok::Comma);
    case '"':
    case '<':
    {
      const char close = c == '"' ? '"' : '>';
      const char* start = ++p;
      while (p < end && *p != close && *p != '\n')
        ++p;
      if (p >= end || *p != close)
      {
        broken = true;
        p = end;
        return Token{Tok::End, {}, line};
      }
      t.kind = c == '"' ? Tok::String : Tok::Guid;
      t.text = std::string_view(start, size_t(p - start));
      ++p;
      return t;
    }
    default: break;
    }
    // Reached by a lone > or a control byte, which neither start a token nor belong to a word.
    if (!IsWordChar(c))
    {
      broken = true;
      p = end;
      return Token{Tok::End, {}, line};
    }
    const char* start = p;
    while (p < end && IsWordChar(*p))
      ++p;
    t.kind = Tok::Word;
    t.text = std::string_view(start, size_t(p - start));
    return t;
  }

  void SkipBlanks()
  {
    while (p < end)
    {
      if (*p == '\n')
      {
        ++line;
        ++p;
      }
      else if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
      else if (*p == '#' || (*p == '/' && p + 1 < end && p[1] == '/'))
      {
        while (p < end && *p != '\n')
          ++p;
      }
      else
        break;
    }
  }

  const char* p;
  const char* end;
  unsigned line = 1;
  bool broken = false;
  bool peeked = false;
  Token ahead;
};

bool SameName(std::string_view a, const char* b)
{
  // Setting bit 0x20 maps an ASCII capital to its small letter ('M' 0x4D becomes 'm' 0x6D), so
  // case is ignored. This is exact for names made only of letters, as those compared here are; a
  // name with other characters would need a stricter test.
  const size_t n = strlen(b);
  if (a.size() != n)
    return false;
  for (size_t i = 0; i < n; ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20))
      return false;
  return true;
}

// ================================================================================================
// 3. The parser
// ================================================================================================
// Nesting of objects (frames and skipped objects alike), and the largest totals of one file.
constexpr int kMaxDepth = 32;
// That is 4,194,304. The limit also keeps the 32-bit products in Merge, such as a position number
// times 3, far from overflowing.
constexpr size_t kMaxVertices = 1u << 22;
constexpr size_t kMaxTriangles = 1u << 22;

// Frames refer to their parent by number, since the vector can move its elements as it grows. A
// parent is pushed before its children, so its number is smaller than theirs and a walk up to -1
// must end.
struct Frame
{
  int parent;
  EngMatrix local;
};

// One Mesh object as the file gives it.
struct RawMesh
{
  int frame = -1;  // -1: at the top level
  std::vector<float> positions;       // 3 per position
  std::vector<EngUInt32> faceStart;   // index into faceIndex of each polygon's first corner, plus the end
  std::vector<EngUInt32> faceIndex;   // position numbers of every corner
  bool hasNormals = false;
  std::vector<float> normals;          // 3 per normal
  std::vector<EngUInt32> normalIndex;  // normal of every corner (same layout as faceIndex)
  bool hasUV = false;
  std::vector<float> uv;  // 2 per position
  bool hasColours = false;
  std::vector<EngUInt32> colours;  // one per position
  bool hasMaterials = false;
  std::vector<EngUInt32> faceMaterial;  // per polygon (already extended to every polygon)
  std::vector<_EngXfileMaterial> materials;

  unsigned PositionCount() const { return unsigned(positions.size() / 3); }
  unsigned FaceCount() const { return faceStart.empty() ? 0 : unsigned(faceStart.size() - 1); }
};

// Reads by recursive descent: the Parse method of an object starts after its { and consumes the
// closing }. The parser only collects frames, meshes and named materials; Merge builds the
// vertices from them afterwards. On false the first failure has been logged and the collected data
// must not be used.
class Parser
{
public:
  Parser(const char* begin, const char* end, const char* name) : lex(begin, end), name(name) {}

  bool ParseFile();
  std::vector<Frame> frames;
  std::vector<RawMesh> meshes;

private:
  // ---- Failure ----
  bool Fail(const char* fmt, ...) ENG_PRINTF(2, 3)
  {
    // Only the first failure is logged. Later calls on the way out return false in silence, which
    // lets a caller such as ParseMesh call Fail again with a more general message.
    if (failed)
      return false;
    failed = true;
    char what[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(what, sizeof(what), fmt, args);
    va_end(args);
    // A token that could not be made reaches the parser as End, so the message would speak of the
    // file ending; the real cause replaces it.
    if (lex.Broken())
      snprintf(what, sizeof(what), "unterminated text or a stray character");
    DebugError(ENG_FN, "Bad .x file <%s> line %u: %s", name, lex.Line(), what);
    return false;
  }
  bool Expect(Tok kind, const char* what)
  {
    const Token t = lex.Next();
    if (t.kind == kind)
      return true;
    return Fail(t.kind == Tok::End ? "file ends where %s was expected" : "%s expected", what);
  }

  // ---- Members ----
  bool ReadUInt(EngUInt32* out)
  {
    const Token t = lex.Next();
    EngUInt32 value = 0;
    if (t.kind == Tok::Word && !t.text.empty())
    {
      auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
      // The whole word must be used up, so 3.0 and 3x fail. from_chars for an unsigned type also
      // refuses a minus sign, and a number above 4294967295 gives an error instead of wrapping
      // round.
      if (ec == std::errc() && end == t.text.data() + t.text.size())
      {
        *out = value;
        return true;
      }
    }
    return Fail(t.kind == Tok::End ? "file ends where a whole number was expected" : "whole number expected");
  }
  // A count that cannot be true: every element needs at least two characters of the file.
  bool ReadCount(EngUInt32* out, unsigned charsPerElement)
  {
    if (!ReadUInt(out))
      return false;
    // Checked before a vector is sized from the count, so a false count cannot ask for a huge
    // allocation. With 100 bytes left and 6 per element, 16 passes and 17 fails.
    if (*out > lex.Remaining() / charsPerElement)
      return Fail("count %u is larger than the rest of the file can hold", *out);
    return true;
  }
  bool ReadFloat(float* out)
  {
    const Token t = lex.Next();
    if (t.kind == Tok::Word && !t.text.empty())
    {
      const char* b = t.text.data();
      const char* e = b + t.text.size();
      if (*b == '+')
        ++b;
      double value = 0;
      auto [end, ec] = std::from_chars(b, e, value);
      // from_chars accepts inf and nan, so finiteness is tested here. The bound lies below the
      // largest float, about 3.4e38, so the cast to float cannot overflow.
      if (ec == std::errc() && end == e && std::isfinite(value) && std::fabs(value) <= 3.0e38)
      {
        *out = float(value);
        return true;
      }
    }
    return Fail(t.kind == Tok::End ? "file ends where a number was expected" : "number expected");
  }
  bool EndMember() { return Expect(Tok::Semi, "\";\""); }
  // After element i of an array of count: "," between elements, ";" after the last.
  bool ElementEnd(EngUInt32 i, EngUInt32 count)
  {
    const Token t = lex.Next();
    if (i + 1 < count)
      return t.kind == Tok::Comma ? true : Fail("\",\" expected after element %u of %u (a count too large?)", i, count);
    return t.kind == Tok::Semi ? true : Fail("\";\" expected after the last of %u elements (a count too small?)", count);
  }
  // An empty array may or may not write its closing ";".
  void EmptyArrayEnd()
  {
    // With a count of 0 the element loops never run and so never call ElementEnd; this takes the
    // terminator they would have read, if there is one.
    if (lex.Peek().kind == Tok::Semi)
      lex.Next();
  }
  bool ReadFloats(float* out, int n)  // a structure of n floats, each member ended
  {
    for (int i = 0; i < n; ++i)
      if (!ReadFloat(out + i) || !EndMember())
        return false;
    return true;
  }
  // Extra ";" some exporters put after the last member.
  void SkipSemicolons()
  {
    while (lex.Peek().kind == Tok::Semi)
      lex.Next();
  }

  // ---- Objects ----
  // After the identifier: an optional name, "{", an optional GUID.
  bool OpenObject(std::string_view* objectName)
  {
    if (lex.Peek().kind == Tok::Word)
    {
      const Token n = lex.Next();
      if (objectName)
        *objectName = n.text;
    }
    if (!Expect(Tok::Open, "\"{\""))
      return false;
    if (lex.Peek().kind == Tok::Guid)
      lex.Next();
    return true;
  }
  // Skips to the "}" closing an object whose "{" has been read.
  bool SkipBody(int depth)
  {
    // Counts braces in a loop instead of recursing. Braces inside quotes do not disturb the count,
    // because the lexer delivers them as part of a String token. The depth already reached is
    // added to the level, so one limit covers parsed and skipped objects together.
    int level = 1;
    while (level > 0)
    {
      const Token t = lex.Next();
      if (t.kind == Tok::End)
        return Fail("file ends inside an object");
      if (t.kind == Tok::Open && ++level + depth > kMaxDepth)
        return Fail("objects nested deeper than %d", kMaxDepth);
      if (t.kind == Tok::Close)
        --level;
    }
    return true;
  }
  bool SkipObject(int depth)
  {
    return OpenObject(nullptr) && SkipBody(depth);
  }
  // The next child of an object being read (where names it for the log): a named child (its identifier
  // in *child), a reference "{" (only when references are wanted; otherwise references are skipped),
  // the object's closing "}", or a failure.
  enum class Child
  {
    Named,
    Reference,
    Closed,
    Failed,
  };
  Child NextChild(int depth, const char* where, bool references, Token* child)
  {
    for (;;)
    {
      const Token t = lex.Next();
      if (t.kind == Tok::Close)
        return Child::Closed;
      if (t.kind == Tok::Open && references)
        return Child::Reference;
      if (t.kind == Tok::Open)
      {
        if (!SkipBody(depth))
          return Child::Failed;
        continue;
      }
      if (t.kind != Tok::Word)
      {
        Fail(t.kind == Tok::End ? "file ends inside %s" : "object expected in %s", where);
        return Child::Failed;
      }
      *child = t;
      return Child::Named;
    }
  }

  bool ParseTopLevel();
  bool ParseFrame(int parent, int depth);
  bool ParseMatrix(EngMatrix* out);
  bool ParseMesh(RawMesh* mesh, int depth);
  bool ParseFaces(std::vector<EngUInt32>* start, std::vector<EngUInt32>* index, EngUInt32 count);
  bool ParseNormals(RawMesh* mesh);
  bool ParseTextureCoords(RawMesh* mesh);
  bool ParseVertexColours(RawMesh* mesh);
  bool ParseMaterialList(RawMesh* mesh, int depth);
  bool ParseMaterial(_EngXfileMaterial* material, int depth);

  Lexer lex;
  const char* name;
  bool failed = false;
  size_t totalPositions = 0;
  // Named materials at the top level, for references { name } in material lists.
  std::vector<std::pair<std::string, _EngXfileMaterial>> namedMaterials;
};

bool Parser::ParseFile()
{
  // Peeking leaves the token for ParseTopLevel. A broken scan also shows as End and leaves the
  // loop, so Broken has to be asked afterwards to tell it from the true end of the file.
  while (lex.Peek().kind != Tok::End)
    if (!ParseTopLevel())
      return false;
  if (lex.Broken())
    return Fail("bad text");
  return !failed;
}

bool Parser::ParseTopLevel()
{
  const Token t = lex.Next();
  if (t.kind == Tok::Open)  // a reference at the top level means nothing
    return SkipBody(0);
  if (t.kind != Tok::Word)
    return Fail("object expected");
  // A template only declares a type's layout; the reader has the layouts it needs built in, so the
  // body is skipped. Unlike the object names, this word is compared with its case.
  if (t.text == "template")
  {
    if (!Expect(Tok::Word, "template name") || !Expect(Tok::Open, "\"{\""))
      return false;
    return SkipBody(0);
  }
  if (SameName(t.text, "Frame"))
  {
    if (!OpenObject(nullptr))
      return false;
    return ParseFrame(-1, 1);
  }
  if (SameName(t.text, "Mesh"))
  {
    if (!OpenObject(nullptr))
      return false;
    // The pointer to the new element stays valid during the call because ParseMesh adds nothing to
    // meshes; a Mesh nested in a mesh is skipped like an unknown object.
    meshes.emplace_back();
    return ParseMesh(&meshes.back(), 1);
  }
  if (SameName(t.text, "Material"))
  {
    std::string_view materialName;
    if (!OpenObject(&materialName))
      return false;
    _EngXfileMaterial material;
    if (!ParseMaterial(&material, 1))
      return false;
    namedMaterials.emplace_back(std::string(materialName), material);
    return true;
  }
  return SkipObject(0);
}

// Inside "Frame [name] {": its matrix, meshes and child frames in any order.
bool Parser::ParseFrame(int parent, int depth)
{
  if (depth > kMaxDepth)
    return Fail("objects nested deeper than %d", kMaxDepth);
  // The frame is known by its number rather than a pointer, as child frames push onto the same
  // vector and can move it. It starts as identity, which is what a frame without a matrix keeps.
  const int self = int(frames.size());
  frames.push_back({parent, {}});
  frames.back().local.SetIdentity();
  bool haveMatrix = false;
  for (;;)
  {
    Token t;
    const Child next = NextChild(depth, "a frame", false, &t);
    if (next != Child::Named)
      return next == Child::Closed;
    if (SameName(t.text, "FrameTransformMatrix"))
    {
      if (haveMatrix)
        return Fail("a frame with two matrices");
      haveMatrix = true;
      EngMatrix m;
      if (!OpenObject(nullptr) || !ParseMatrix(&m))
        return false;
      frames[size_t(self)].local = m;
    }
    else if (SameName(t.text, "Frame"))
    {
      if (!OpenObject(nullptr) || !ParseFrame(self, depth + 1))
        return false;
    }
    else if (SameName(t.text, "Mesh"))
    {
      if (!OpenObject(nullptr))
        return false;
      meshes.emplace_back();
      meshes.back().frame = self;
      if (!ParseMesh(&meshes.back(), depth + 1))
        return false;
    }
    else if (!SkipObject(depth))
      return false;
  }
}

// "FrameTransformMatrix {" has been read: 16 floats separated by ",", then ";;" and "}".
bool Parser::ParseMatrix(EngMatrix* out)
{
  float* f = &out->m[0][0];
  // The numbers fill the matrix row by row, m[0][0] to m[3][3]. ElementEnd takes the first of the
  // closing semicolons, which ends the array, and EndMember the second, which ends the member.
  for (EngUInt32 i = 0; i < 16; ++i)
    if (!ReadFloat(f + i) || !ElementEnd(i, 16))
      return false;
  if (!EndMember())
    return false;
  SkipSemicolons();
  return Expect(Tok::Close, "\"}\" after the matrix");
}

bool Parser::ParseFaces(std::vector<EngUInt32>* start, std::vector<EngUInt32>* index, EngUInt32 count)
{
  start->clear();
  index->clear();
  start->reserve(size_t(count) + 1);
  for (EngUInt32 f = 0; f < count; ++f)
  {
    // start holds the running corner total: a triangle and then a quad give 0, 3 and, from the
    // entry added after the loop, 7. That last entry lets the corners of face f be read as
    // start[f] up to start[f + 1], with no special case for the last face.
    start->push_back(EngUInt32(index->size()));
    EngUInt32 corners = 0;
    if (!ReadCount(&corners, 2) || !EndMember())
      return false;
    // Merge relies on this minimum: it reckons corners - 2 triangles per face in unsigned
    // arithmetic, which would wrap for fewer than 2.
    if (corners < 3)
      return Fail("face %u has %u corners", f, corners);
    for (EngUInt32 c = 0; c < corners; ++c)
    {
      EngUInt32 v = 0;
      if (!ReadUInt(&v) || !ElementEnd(c, corners))
        return false;
      index->push_back(v);
    }
    if (!ElementEnd(f, count))
      return false;
  }
  if (count == 0)
    EmptyArrayEnd();
  start->push_back(EngUInt32(index->size()));
  return true;
}

// Inside "Mesh [name] {".
bool Parser::ParseMesh(RawMesh* mesh, int depth)
{
  if (depth > kMaxDepth)
    return Fail("objects nested deeper than %d", kMaxDepth);
  EngUInt32 nVertices;
  // The 6 is the length of the shortest vertex, 0;0;0; and the 8 used for faces that of the
  // shortest face, 3;0,1,2;. Both only bound the count; the exact punctuation is checked as the
  // elements are read.
  if (!ReadCount(&nVertices, 6) || !EndMember())
    return false;
  // The total runs over all meshes of the file, so many small ones cannot pass the limit together.
  totalPositions += nVertices;
  if (totalPositions > kMaxVertices)
    return Fail("more than %zu vertices", kMaxVertices);
  mesh->positions.resize(size_t(nVertices) * 3);
  for (EngUInt32 i = 0; i < nVertices; ++i)
    if (!ReadFloats(&mesh->positions[size_t(i) * 3], 3) || !ElementEnd(i, nVertices))
      return false;
  if (nVertices == 0)
    EmptyArrayEnd();
  EngUInt32 nFaces;
  if (!ReadCount(&nFaces, 8) || !EndMember() || !ParseFaces(&mesh->faceStart, &mesh->faceIndex, nFaces))
    return false;
  for (EngUInt32 v : mesh->faceIndex)
    if (v >= nVertices)
      return Fail("vertex index %u of %u vertices", v, nVertices);
  SkipSemicolons();

  for (;;)
  {
    Token t;
    const Child next = NextChild(depth, "a mesh", false, &t);
    if (next != Child::Named)
      return next == Child::Closed;
    bool ok;
    if (SameName(t.text, "MeshNormals"))
      ok = !mesh->hasNormals && OpenObject(nullptr) && ParseNormals(mesh);
    else if (SameName(t.text, "MeshTextureCoords"))
      ok = !mesh->hasUV && OpenObject(nullptr) && ParseTextureCoords(mesh);
    else if (SameName(t.text, "MeshVertexColors"))
      ok = !mesh->hasColours && OpenObject(nullptr) && ParseVertexColours(mesh);
    else if (SameName(t.text, "MeshMaterialList"))
      ok = !mesh->hasMaterials && OpenObject(nullptr) && ParseMaterialList(mesh, depth + 1);
    else
      ok = SkipObject(depth);
    // ok is false for two reasons: the object occurs a second time, or its own parsing failed. In
    // the second case Fail has already logged the cause and this message is dropped.
    if (!ok)
      return Fail("a mesh with two %.*s objects", int(t.text.size()), t.text.data());
  }
}

bool Parser::ParseNormals(RawMesh* mesh)
{
  EngUInt32 nNormals;
  if (!ReadCount(&nNormals, 6) || !EndMember())
    return false;
  mesh->normals.resize(size_t(nNormals) * 3);
  for (EngUInt32 i = 0; i < nNormals; ++i)
    if (!ReadFloats(&mesh->normals[size_t(i) * 3], 3) || !ElementEnd(i, nNormals))
      return false;
  if (nNormals == 0)
    EmptyArrayEnd();
  EngUInt32 nFaces;
  std::vector<EngUInt32> start;
  if (!ReadCount(&nFaces, 8) || !EndMember() || !ParseFaces(&start, &mesh->normalIndex, nFaces))
    return false;
  // Comparing the running totals checks the number of faces and the corner count of each one in a
  // single step. It makes entry c of normalIndex and entry c of faceIndex the same corner, which
  // Merge takes for granted.
  if (start != mesh->faceStart)
    return Fail("normal faces (%u) do not match the mesh's faces (%u)", nFaces, mesh->FaceCount());
  for (EngUInt32 n : mesh->normalIndex)
    if (n >= nNormals)
      return Fail("normal index %u of %u normals", n, nNormals);
  SkipSemicolons();
  mesh->hasNormals = true;
  return Expect(Tok::Close, "\"}\" after the normals (a count too small?)");
}

bool Parser::ParseTextureCoords(RawMesh* mesh)
{
  EngUInt32 n = 0;
  if (!ReadCount(&n, 4) || !EndMember())
    return false;
  if (n != mesh->PositionCount())
    return Fail("%u texture coordinates for %u vertices", n, mesh->PositionCount());
  mesh->uv.resize(size_t(n) * 2);
  for (EngUInt32 i = 0; i < n; ++i)
    if (!ReadFloats(&mesh->uv[size_t(i) * 2], 2) || !ElementEnd(i, n))
      return false;
  if (n == 0)
    EmptyArrayEnd();
  SkipSemicolons();
  mesh->hasUV = true;
  return Expect(Tok::Close, "\"}\" after the texture coordinates (a count too small?)");
}

EngUInt32 PackColour(const float c[4])
{
  // Values are clamped to 0..1 and then cut, not rounded: 0.5 gives 127. The result has alpha in
  // the top byte, then red, green and blue, so an opaque colour of 1, 0.5, 0 becomes 0xFFFF7F00.
  auto byte = [](float v) { return EngUInt32(v <= 0.0f ? 0.0f : v >= 1.0f ? 255.0f : v * 255.0f); };
  return (byte(c[3]) << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}

bool Parser::ParseVertexColours(RawMesh* mesh)
{
  EngUInt32 n = 0;
  if (!ReadCount(&n, 10) || !EndMember())
    return false;
  // Unlike texture coordinates, colours carry their own vertex index, so a file may leave vertices
  // out; these stay opaque white. If an index occurs twice, the later colour wins.
  mesh->colours.assign(mesh->PositionCount(), 0xFFFFFFFFu);
  for (EngUInt32 i = 0; i < n; ++i)
  {
    EngUInt32 index = 0;
    float rgba[4];
    if (!ReadUInt(&index) || !EndMember() || !ReadFloats(rgba, 4) || !EndMember() || !ElementEnd(i, n))
      return false;
    if (index >= mesh->PositionCount())
      return Fail("colour for vertex %u of %u", index, mesh->PositionCount());
    mesh->colours[index] = PackColour(rgba);
  }
  if (n == 0)
    EmptyArrayEnd();
  SkipSemicolons();
  mesh->hasColours = true;
  return Expect(Tok::Close, "\"}\" after the colours (a count too small?)");
}

bool Parser::ParseMaterialList(RawMesh* mesh, int depth)
{
  EngUInt32 nMaterials = 0, nIndexes = 0;
  if (!ReadCount(&nMaterials, 3) || !EndMember() || !ReadCount(&nIndexes, 2) || !EndMember())
    return false;
  const EngUInt32 nFaces = mesh->FaceCount();
  if (nIndexes > nFaces || (nIndexes == 0 && nFaces > 0))
    return Fail("%u material indexes for %u faces", nIndexes, nFaces);
  mesh->faceMaterial.resize(nFaces);
  for (EngUInt32 i = 0; i < nIndexes; ++i)
  {
    if (!ReadUInt(&mesh->faceMaterial[i]) || !ElementEnd(i, nIndexes))
      return false;
    if (mesh->faceMaterial[i] >= nMaterials)
      return Fail("material index %u of %u materials", mesh->faceMaterial[i], nMaterials);
  }
  if (nIndexes == 0)
    EmptyArrayEnd();
  // Faces beyond the list take its last index: 0, 2 for five faces becomes 0, 2, 2, 2, 2.
  for (EngUInt32 i = nIndexes; i < nFaces; ++i)
    mesh->faceMaterial[i] = mesh->faceMaterial[nIndexes - 1];
  SkipSemicolons();

  for (;;)
  {
    Token t;
    const Child next = NextChild(depth, "a material list", true, &t);
    if (next == Child::Failed)
      return false;
    if (next == Child::Closed)
      break;
    if (next == Child::Reference)  // to a material at the top level
    {
      const Token ref = lex.Next();
      if (ref.kind != Tok::Word && ref.kind != Tok::Guid)
        return Fail("material reference expected");
      if (lex.Peek().kind == Tok::Guid)
        lex.Next();
      if (!Expect(Tok::Close, "\"}\" after a reference"))
        return false;
      const _EngXfileMaterial* found = nullptr;
      // The search does not stop at the first hit, so of several materials with one name the last
      // one defined before this mesh is taken.
      for (const auto& [n, m] : namedMaterials)
        if (ref.kind == Tok::Word && n == ref.text)
          found = &m;
      if (!found)
        return Fail("unknown material <%.*s>", int(ref.text.size()), ref.text.data());
      mesh->materials.push_back(*found);
      continue;
    }
    if (SameName(t.text, "Material"))
    {
      mesh->materials.emplace_back();
      if (!OpenObject(nullptr) || !ParseMaterial(&mesh->materials.back(), depth + 1))
        return false;
    }
    else if (!SkipObject(depth))
      return false;
  }
  if (mesh->materials.size() != nMaterials)
    return Fail("material list of %u materials holds %zu", nMaterials, mesh->materials.size());
  mesh->hasMaterials = true;
  return true;
}

// Inside "Material [name] {": face colour, power, specular, emissive, then children.
bool Parser::ParseMaterial(_EngXfileMaterial* material, int depth)
{
  if (depth > kMaxDepth)
    return Fail("objects nested deeper than %d", kMaxDepth);
  float face[4];
  if (!ReadFloats(face, 4) || !EndMember() || !ReadFloat(&material->power) || !EndMember() ||
      !ReadFloats(material->specular, 3) || !EndMember() || !ReadFloats(material->emissive, 3) || !EndMember())
    return false;
  material->faceColour = {face[0], face[1], face[2], face[3]};
  SkipSemicolons();
  for (;;)
  {
    Token t;
    const Child next = NextChild(depth, "a material", false, &t);
    if (next != Child::Named)
      return next == Child::Closed;
    if (SameName(t.text, "TextureFilename"))
    {
      if (!OpenObject(nullptr))
        return false;
      const Token s = lex.Next();
      if (s.kind != Tok::String)
        return Fail("texture file name expected");
      // The text is copied, as the token points into the file buffer. A second file name in the
      // same material replaces the first.
      material->textureName.assign(s.text);
      if (!EndMember())
        return false;
      SkipSemicolons();
      if (!Expect(Tok::Close, "\"}\" after the texture file name"))
        return false;
    }
    else if (!SkipObject(depth))
      return false;
  }
}

// ================================================================================================
// 4. Merging the meshes into one
// ================================================================================================
// The world matrix of a frame: its own, then its parents' outwards (row vectors).
EngMatrix FrameWorld(const std::vector<Frame>& frames, int frame)
{
  EngMatrix world;
  world.SetIdentity();
  // A frame of -1 skips the loop and gives the identity, which is how a mesh outside any frame
  // keeps its coordinates.
  for (int f = frame; f >= 0; f = frames[size_t(f)].parent)
    world.Multiply(&frames[size_t(f)].local);
  return world;
}

// The matrix for normals: the inverse transpose of the upper 3 x 3 (its plain 3 x 3 when singular).
void NormalMatrix(const EngMatrix& w, float out[3][3])
{
  const float(*m)[4] = w.m;
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  // A singular matrix, such as one that flattens an axis, has no inverse, and dividing by its
  // determinant would give infinite or undefined normals.
  if (std::fabs(det) < 1e-12f)
  {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        out[r][c] = m[r][c];
    return;
  }
  // Row vectors: n' = n x (A^-1)^T, and (A^-1)^T is the cofactor matrix of A divided by its determinant.
  const float inv = 1.0f / det;
  // A scale of 2 along x has determinant 2 and gives the diagonal 0.5, 1, 1. The normal (1, 1, 0)
  // of a slope becomes (0.5, 1, 0), which is still at right angles to the stretched surface but no
  // longer has its old length, so Merge normalises it.
  out[0][0] = c00 * inv;
  out[0][1] = c01 * inv;
  out[0][2] = c02 * inv;
  out[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
  out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
  out[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
  out[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
  out[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
  out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
}

bool IsIdentity(const EngMatrix& m)
{
  EngMatrix id;
  id.SetIdentity();
  return memcmp(&m, &id, sizeof(m)) == 0;
}

bool Merge(const std::vector<Frame>& frames, const std::vector<RawMesh>& meshes, const char* name,
           _EngXfileMesh* out)
{
  unsigned fvf = ENG_XFVF_XYZ;
  size_t triangles = 0;
  for (const RawMesh& m : meshes)
  {
    fvf |= (m.hasNormals ? ENG_XFVF_NORMAL : 0) | (m.hasColours ? ENG_XFVF_DIFFUSE : 0) | (m.hasUV ? ENG_XFVF_TEX1 : 0);
    for (EngUInt32 f = 0; f < m.FaceCount(); ++f)
      triangles += m.faceStart[f + 1] - m.faceStart[f] - 2;
  }
  if (triangles == 0)
  {
    DebugError(ENG_FN, "No faces in <%s>", name);
    return false;
  }
  if (triangles > kMaxTriangles)
  {
    DebugError(ENG_FN, "Too many faces (%zu) in <%s>", triangles, name);
    return false;
  }
  out->fvf = fvf;
  out->stride = EngXfileVertexSize(fvf);
  out->indices.reserve(triangles * 3);
  out->attributes.reserve(triangles);
  // Offset works from fvf, so the format is set before the offsets are asked for. Each is -1 for a
  // part not in the format, and writeVertex tests that before it writes.
  const int oNormal = out->Offset(ENG_XFVF_NORMAL), oColour = out->Offset(ENG_XFVF_DIFFUSE),
            oUV = out->Offset(ENG_XFVF_TEX1);

  for (const RawMesh& m : meshes)
  {
    if (m.FaceCount() == 0)
      continue;
    const EngMatrix world = FrameWorld(frames, m.frame);
    const bool transform = !IsIdentity(world);
    float normalMatrix[3][3];
    NormalMatrix(world, normalMatrix);
    const EngUInt32 base = EngUInt32(out->VertexCount());
    const EngUInt32 nPositions = m.PositionCount();

    // One vertex per position, then one per further (position, normal) pair in order of first use.
    std::vector<EngUInt32> firstNormal(nPositions, ~0u);
    std::unordered_map<EngUInt64, EngUInt32> extra;
    std::vector<EngUInt32> cornerVertex(m.faceIndex.size());
    std::vector<std::pair<EngUInt32, EngUInt32>> extraPairs;  // (position, normal) of each extra vertex
    for (size_t c = 0; c < m.faceIndex.size(); ++c)
    {
      const EngUInt32 p = m.faceIndex[c];
      if (!m.hasNormals)
      {
        cornerVertex[c] = base + p;
        continue;
      }
      const EngUInt32 n = m.normalIndex[c];
      // The first normal met at a position goes into that position's own vertex. Say base is 0,
      // there are 8 positions and position 5 is used with normals 2, 7 and 7: the first corner
      // gets vertex 5, the second makes extra vertex 8, and the third finds the pair in the map
      // and gets 8 too.
      if (firstNormal[p] == ~0u)
        firstNormal[p] = n;
      if (firstNormal[p] == n)
      {
        cornerVertex[c] = base + p;
        continue;
      }
      const EngUInt64 key = (EngUInt64(p) << 32) | n;
      // emplace leaves an existing entry as it is and returns it, so the number offered here is
      // used only for a new pair. It fits because the pair is then pushed at just that place in
      // extraPairs.
      auto [it, added] = extra.emplace(key, base + nPositions + EngUInt32(extraPairs.size()));
      if (added)
        extraPairs.emplace_back(p, n);
      cornerVertex[c] = it->second;
    }
    const size_t count = size_t(nPositions) + extraPairs.size();
    if (out->VertexCount() + count > kMaxVertices)
    {
      DebugError(ENG_FN, "Too many vertices in <%s>", name);
      return false;
    }
    // The new bytes are zero, so a normal or texture coordinate this mesh does not have stays 0 in
    // its vertices. The resize has to come before writeVertex is called, which only writes into
    // existing room.
    out->vertices.resize(out->vertices.size() + count * out->stride, 0);
    auto writeVertex = [&](EngUInt32 v, EngUInt32 p, EngUInt32 n) {
      unsigned char* at = out->vertices.data() + size_t(v) * out->stride;
      float pos[3] = {m.positions[p * 3], m.positions[p * 3 + 1], m.positions[p * 3 + 2]};
      if (transform)
      {
        _Vector3d t;
        world.TransformPoint(pos[0], pos[1], pos[2], &t);
        pos[0] = t.x, pos[1] = t.y, pos[2] = t.z;
      }
      memcpy(at, pos, 12);
      // n is ~0u for a mesh without normals and for a position that no face uses; the normal is
      // then left at zero.
      if (oNormal >= 0 && m.hasNormals && n != ~0u)
      {
        const float* src = &m.normals[size_t(n) * 3];
        float nrm[3] = {src[0], src[1], src[2]};
        if (transform)
        {
          float t[3];
          for (int c = 0; c < 3; ++c)
            t[c] = nrm[0] * normalMatrix[0][c] + nrm[1] * normalMatrix[1][c] + nrm[2] * normalMatrix[2][c];
          EngXfileNormalise(t);
          memcpy(nrm, t, 12);
        }
        memcpy(at + oNormal, nrm, 12);
      }
      if (oColour >= 0)
      {
        const EngUInt32 colour = m.hasColours ? m.colours[p] : 0xFFFFFFFFu;
        memcpy(at + oColour, &colour, 4);
      }
      if (oUV >= 0 && m.hasUV)
        memcpy(at + oUV, &m.uv[size_t(p) * 2], 8);
    };
    for (EngUInt32 p = 0; p < nPositions; ++p)
      writeVertex(base + p, p, m.hasNormals ? firstNormal[p] : ~0u);
    for (size_t e = 0; e < extraPairs.size(); ++e)
      writeVertex(base + nPositions + EngUInt32(e), extraPairs[e].first, extraPairs[e].second);

    // Fans in file order; materials of this mesh follow those of the meshes before it.
    const EngUInt32 materialBase = EngUInt32(out->materials.size());
    for (EngUInt32 f = 0; f < m.FaceCount(); ++f)
    {
      const EngUInt32 first = m.faceStart[f], end = m.faceStart[f + 1];
      const EngUInt32 attribute = materialBase + (m.hasMaterials ? m.faceMaterial[f] : 0);
      // The first corner is common to the triangles of a face, so a quad a b c d gives a b c and a
      // c d, both in the winding order of the face.
      for (EngUInt32 c = first + 1; c + 1 < end; ++c)
      {
        out->indices.insert(out->indices.end(), {cornerVertex[first], cornerVertex[c], cornerVertex[c + 1]});
        out->attributes.push_back(attribute);
      }
    }
    // Each mesh with faces adds at least one material, which keeps the attributes just written in
    // range: without a list they are materialBase + 0, the white default pushed here.
    if (m.hasMaterials)
      out->materials.insert(out->materials.end(), m.materials.begin(), m.materials.end());
    else
      out->materials.push_back(_EngXfileMaterial{{1, 1, 1, 1}, 0, {0, 0, 0}, {0, 0, 0}, {}});
  }
  return true;
}

// A header of 16 bytes: "xof ", version "0302" or "0303", "txt ", float size "0032" or "0064".
bool CheckHeader(const char* bytes, size_t size, const char* name)
{
  if (size < 16 || memcmp(bytes, "xof ", 4) != 0)
  {
    DebugError(ENG_FN, "Not a .x file <%s>", name);
    return false;
  }
  const std::string_view version(bytes + 4, 4), format(bytes + 8, 4), floats(bytes + 12, 4);
  // Just the first two digits of the version are compared. The float size does not matter for
  // text, where numbers are read as words, so both values are accepted.
  if (version.substr(0, 2) != "03" || !(format == "txt ") || !(floats == "0032" || floats == "0064"))
  {
    DebugError(ENG_FN, "Unsupported .x file <%s> [%.12s]: only text files of version 3 are read", name, bytes + 4);
    return false;
  }
  return true;
}
}  // namespace

// ================================================================================================
// 5. Entry points
// ================================================================================================
bool EngXfileReadFromMemory(const char* bytes, size_t size, const char* name, _EngXfileMesh* out)
{
  if (!out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  *out = _EngXfileMesh();
  if (!name)
    name = "";
  if (!bytes || !CheckHeader(bytes, size, name))
    return false;
  Parser parser(bytes + 16, bytes + size, name);
  // A failure in Merge can leave the mesh partly built, so the output is emptied again and the
  // caller gets a full mesh or an empty one.
  if (!parser.ParseFile() || !Merge(parser.frames, parser.meshes, name, out))
  {
    *out = _EngXfileMesh();
    return false;
  }
  return true;
}

bool EngXfileReadFromFile(const char* path, _EngXfileMesh* out)
{
  if (!path || !out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  const unsigned size = EngFileGetFileSize(path, 0);
  // The size is tested before the contents are read, so a file reported as too large is not
  // brought into memory.
  if (size > ENG_XFILE_MAX_FILE_SIZE)
  {
    DebugError(ENG_FN, "File too large <%s> (%u bytes)", path, size);
    return false;
  }
  unsigned read = 0;
  char* bytes = static_cast<char*>(EngFileReadFileContentsToMemory(path, 0, 0, &read));
  if (!bytes)
  {
    DebugError(ENG_FN, "Could not read <%s>", path);
    return false;
  }
  // The buffer is freed on success and failure alike, which is possible because the mesh holds
  // copies and keeps no pointer into it.
  const bool ok = EngXfileReadFromMemory(bytes, read, path, out);
  EngFree(bytes, 0, ENG_FN);
  return ok;
}
