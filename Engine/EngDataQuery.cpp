// EngDataQuery.cpp - data queries: one transfer, one payload, one table.
#include "EngDataQuery.h"

#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngDebug.h"
#include "EngMemory.h"

#include <cstring>

_DataQueryResult* DataDoQueryURL(const char* url, const char* params, const char* key, char post, unsigned maxBytes)
{
  if (!url || !url[0] || !key || !key[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  if (maxBytes == 0)
    maxBytes = DATA_QUERY_DEFAULT_MAX_BYTES;
  // Lives until the function returns, so the downloaded bytes are parsed while it still exists.
  // The resulting table holds its own copies of the cell texts.
  CurlInterface transfer("DataGet", 0);
  bool ok;
  if (post)
    ok = transfer.DownloadFromUrlWithPost(url, nullptr, maxBytes, params, params ? unsigned(strlen(params)) : 0, 1,
                                          DATA_QUERY_TIMEOUT_SECONDS, nullptr);
  else
    ok = transfer.DownloadFromUrl(url, params, maxBytes, 1, DATA_QUERY_TIMEOUT_SECONDS, nullptr);
  if (!ok)
    return nullptr;

  return DataParseQueryAnswer(transfer.GetDownloadedData(), transfer.GetDownloadedDataSize(), key);
}

_DataQueryResult* DataQueryURLWithJsonObject(const char* url, const json::Object* object, const char* key,
                                             unsigned maxBytes)
{
  if (!object)
    return DataDoQueryURL(url, nullptr, key, 0, maxBytes);
  char* text = EngJsonWriteObjectToString(*object);
  if (!text)
    return nullptr;
  // The length includes the terminating zero, so a text of 2 characters is sent as 3 bytes. The
  // text is freed before the payload is tested, which covers both outcomes.
  char* payload = EngZlibEncryptCompressAndEncodeToBase64Data(key, text, unsigned(strlen(text)) + 1, 0, 0, nullptr);
  EngFree(text, 0, ENG_FN);
  if (!payload)
    return nullptr;
  // The same key encrypts the request and decodes the answer.
  _DataQueryResult* result = DataDoQueryURL(url, payload, key, 1, maxBytes);
  EngFree(payload, 0, ENG_FN);
  return result;
}
