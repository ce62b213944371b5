// EngDataQueryAnswer.cpp - reading a data query's answer: status, payload, table. The answer comes
// from outside, so everything here is checked before it is used (the fuzz target DataQueryFuzz feeds
// it arbitrary bytes).
#include "EngDataQuery.h"

#include "EngCharset.h"
#include "EngCompression.h"
#include "EngDebug.h"
#include "EngMemory.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// The answer's table into result (which holds rc). False after logging when the table is refused.
// Library exceptions pass to the caller.
bool ReadTable(const char* fn, const json::Object& answer, _DataQueryResult* result)
{
  // An answer without a table is still a success: the result then carries only rc.
  if (!answer.contains("rows") || !answer.contains("num_cols"))
    return true;
  const json::Object& numCols = answer["num_cols"];
  // Throws when "rows" is not an array; DataParseQueryAnswer catches it and frees the result.
  const json::Object::array_t& rows = answer["rows"].get_ref<const json::Object::array_t&>();
  double cols = numCols.is_number() ? numCols.get<double>() : 0.0;
  // Written as a negated comparison so that a NaN also counts as no columns. A count that is not a
  // number was already turned into 0.
  if (rows.empty() || !(cols >= 1))
    return true;
  // The product is taken in doubles so it cannot wrap, and floor matches the cut to unsigned
  // below. With 65536 rows, 16 columns give exactly the 1048576 cells allowed and 17 are refused.
  if (cols > DATA_QUERY_MAX_COLUMNS || rows.size() > DATA_QUERY_MAX_ROWS ||
      double(rows.size()) * std::floor(cols) > DATA_QUERY_MAX_CELLS)
  {
    DebugError(fn, "Bad data (size).");
    return false;
  }
  const unsigned numCols32 = unsigned(cols);
  const unsigned numRows32 = unsigned(rows.size());
  // Both counts are bounded above, so these sizes cannot overflow.
  result->rows = static_cast<char***>(EngMalloc(unsigned(numRows32 * sizeof(char**)), fn, 1));
  if (!result->rows)
  {
    DebugErrorCode(fn, OMEM);
    return false;
  }
  // Set before the rows are filled, because DataFreeQueryResult walks the table by these counts
  // after a failure halfway through.
  result->numRows = numRows32;
  result->numCols = numCols32;
  for (unsigned r = 0; r < numRows32; ++r)
  {
    const json::Object& row = rows[r];
    // Thrown here to share the caller's handling of library exceptions, which refuses the whole
    // table.
    if (!row.is_object())
      throw nlohmann::json::type_error::create(302, "row is not an object", &row);
    char** cells = static_cast<char**>(EngMalloc(unsigned(numCols32 * sizeof(char*)), fn, 1));
    if (!cells)
    {
      DebugErrorCode(fn, OMEM);
      return false;
    }
    // Stored before its cells are filled, so that a later failure can still find and free them.
    result->rows[r] = cells;
    for (unsigned c = 0; c < numCols32; ++c)
    {
      std::string member = "_" + std::to_string(c);
      auto it = row.find(member);
      // A missing cell is logged and skipped, while a cell that is not a string refuses the whole
      // answer.
      if (it == row.end())
      {
        DebugError(fn, "No data for [%u,%u]", r, c);
        continue;
      }
      if (!it->is_string())
      {
        DebugErrorCode(fn, IERR);
        return false;
      }
      std::string text = EngCharsetUtf8ToCp1252(it->get_ref<const std::string&>());
      cells[c] = static_cast<char*>(EngMalloc(unsigned(text.size()) + 1, fn, 0));
      if (!cells[c])
      {
        DebugErrorCode(fn, OMEM);
        return false;
      }
      memcpy(cells[c], text.c_str(), text.size() + 1);
    }
  }
  return true;
}

// The payload of an answer (after its two status characters), or null after logging a refusal.
const char* PayloadOfAnswer(const char* fn, const char* body, unsigned size)
{
  if (!body || size == 0)
  {
    DebugError(fn, "No data.");
    return nullptr;
  }
  if (body[0] == 'X')
  {
    // The message is cut at 200 characters, which limits how much outside text reaches the log.
    if (body[1] == ' ')
      DebugError(fn, "%.200s", body + 2);
    else
      DebugError(fn, "Unexpected result: [%.200s]", body);
    return nullptr;
  }
  if (size < 2 || (body[0] != 'Y' && body[1] != ' '))
  {
    DebugError(fn, "Unexpected result: [%.200s]", body);
    return nullptr;
  }
  return body + 2;
}
}  // namespace

_DataQueryResult* DataParseQueryAnswer(const char* body, unsigned size, const char* key)
{
  const char* payload = PayloadOfAnswer(ENG_FN, body, size);
  if (!payload)
    return nullptr;
  unsigned length = 0;
  char* decoded = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(key, payload, &length);
  // An empty payload also counts as failure, but its block still exists and must be freed.
  if (!decoded || length == 0)
  {
    if (decoded)
      EngFree(decoded, 0, ENG_FN);
    return nullptr;
  }
  json::Object answer;
  char parsed = EngJsonReadObjectFromString(&answer, decoded);
  // The parsed object no longer needs the text, so it is freed before the outcome is tested.
  EngFree(decoded, 0, ENG_FN);
  if (!parsed)
    return nullptr;

  _DataQueryResult* result = static_cast<_DataQueryResult*>(EngMalloc(sizeof(_DataQueryResult), ENG_FN, 1));
  if (!result)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  if (!EngJsonGetEUIntFromObjectElement(answer, "rc", &result->rc, 0))
  {
    DebugError(ENG_FN, "Bad data (rc).");
    DataFreeQueryResult(result);
    return nullptr;
  }
  // A refusal and an exception both fall through to the same release of the partly built result.
  try
  {
    if (ReadTable(ENG_FN, answer, result))
      return result;
  }
  catch (const nlohmann::json::exception& e)
  {
    DebugError(ENG_FN, "json::Exception <%s>", e.what());
  }
  DataFreeQueryResult(result);
  return nullptr;
}

// Also accepts a partly built table: null row tables and null cells are skipped. Cells go before
// their row, and rows before the table, since each level holds the pointers to the next.
void DataFreeQueryResult(_DataQueryResult* result)
{
  if (!result)
    return;
  if (result->rows)
  {
    for (unsigned r = 0; r < result->numRows; ++r)
    {
      char** cells = result->rows[r];
      if (!cells)
        continue;
      for (unsigned c = 0; c < result->numCols; ++c)
        if (cells[c])
          EngFree(cells[c], 0, "DataFreeQueryResult");
      EngFree(cells, 0, "DataFreeQueryResult");
    }
    EngFree(result->rows, 0, "DataFreeQueryResult");
  }
  EngFree(result, 0, "DataFreeQueryResult");
}
