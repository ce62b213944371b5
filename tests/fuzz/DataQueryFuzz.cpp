// DataQueryFuzz.cpp - libFuzzer target for the answers of the web service's data queries. The first
// byte chooses what the rest is: 0 the answer's body as it came (status, encrypted payload), anything
// else the text of the payload, which the target encrypts with the query's key so that arbitrary JSON
// reaches the table reader. Either way the answer is refused, or every cell of its table is null or a
// terminated text, and the counts stay inside their bounds.
#include "EngCompression.h"
#include "EngDataQuery.h"
#include "EngEncryption.h"
#include "EngMemory.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kKey = "fuzz query key";

void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}

void Read(const std::string& body)
{
  _DataQueryResult* result = DataParseQueryAnswer(body.c_str(), unsigned(body.size()), kKey);
  if (!result)
    return;
  Check(result->numCols <= DATA_QUERY_MAX_COLUMNS && result->numRows <= DATA_QUERY_MAX_ROWS);
  Check((result->rows == nullptr) == (result->numRows == 0));
  for (unsigned r = 0; r < result->numRows; ++r)
    for (unsigned c = 0; c < result->numCols; ++c)
      if (const char* cell = result->rows[r][c])
        Check(strlen(cell) < 1u << 20);
  DataFreeQueryResult(result);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool ready = EngEncryptionInit("fuzz phrase") != 0;
  Check(ready);
  if (size == 0)
    return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 0)
  {
    Read(rest);  // the transfer terminates what it read
    return 0;
  }
  char* payload = EngZlibEncryptCompressAndEncodeToBase64Data(kKey, rest.c_str(), unsigned(rest.size()) + 1, 0, 0,
                                                              nullptr);
  if (!payload)
    return 0;
  Read(std::string("Y ") + payload);
  EngFree(payload, 0, "DataQueryFuzz");
  return 0;
}
