// EngDataQuery.h - tables of text cells asked of a script of the maker's web service.
//
// The answer's body (after up to two leading newlines) is either "X " and a message (the request was
// refused) or a status of two characters followed by an encrypted web payload (EngCompression.h) that
// decodes, with the request's key, to {"rc": n, "num_cols": c, "rows": [{"_0": "...", "_1": ...}, ...]}.
// The answer comes from outside: its row and column counts are bounded before any size arithmetic.
#pragma once

#include "EngJson.h"

constexpr unsigned DATA_QUERY_DEFAULT_MAX_BYTES = 65536;
constexpr unsigned DATA_QUERY_TIMEOUT_SECONDS = 15;
// Bounds of an answer's table (rows, columns, rows x columns); a larger one is refused ("Bad data (size).").
constexpr unsigned DATA_QUERY_MAX_COLUMNS = 256;
constexpr unsigned DATA_QUERY_MAX_ROWS = 65536;
constexpr unsigned DATA_QUERY_MAX_CELLS = 1u << 20;

// Allocated with EngMalloc; free with DataFreeQueryResult.
struct _DataQueryResult
{
  unsigned rc;       // the answer's "rc"
  unsigned numRows;  // entries of "rows"
  unsigned numCols;  // "num_cols"
  // numRows tables of numCols cells; a cell is a terminated copy of the text (narrow text), or null
  // when the answer had no such cell. Null when the result has no rows.
  char*** rows;
};

// GET of url with params as its query text, or (post) a POST of params as the body; maxBytes 0 means
// DATA_QUERY_DEFAULT_MAX_BYTES (answers of up to one byte less are read). Null on any failure.
_DataQueryResult* DataDoQueryURL(const char* url, const char* params, const char* key, char post, unsigned maxBytes);
// Without an object a GET without query; with one, the object's text and its terminating zero are sent
// as an encrypted web payload under key, by POST.
_DataQueryResult* DataQueryURLWithJsonObject(const char* url, const json::Object* object, const char* key,
                                             unsigned maxBytes);
// The answer's body as the transfer gave it (size bytes, terminated after them): its status, its
// payload decoded with key, its table. Null after logging the refusal of anything malformed.
_DataQueryResult* DataParseQueryAnswer(const char* body, unsigned size, const char* key);
// Frees every cell, row table, the row table and the result; null is allowed.
void DataFreeQueryResult(_DataQueryResult* result);
