// CurlInterface_PC.h - what the engine's libcurl back ends share (included only by their .cpp files).
#pragma once

#include <curl/curl.h>

// Options every transfer of the game sets on its easy handle: the URL; http and https only (redirects
// too, at most 5 of them); certificate verification left on, against the system's store or the PEM
// file of the "CertificateFile" setting; no signals (transfers run on worker threads); connection and
// whole-transfer time-outs in seconds (0: none). Returns the first failing option's code.
CURLcode EngCurlSetCommonOptions(CURL* easy, const char* url, long connectTimeoutSeconds, long totalTimeoutSeconds);
