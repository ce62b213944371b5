// TestSlowHeads.h - slow request heads held against the web service, for its program tests and its load
// bench: connections that begin a request and send a header line now and then, never ending it.
#pragma once

#include <atomic>
#include <functional>
#include <string>

// Holds each slow heads from every one of senders loopback addresses (sender(i), numeric) to
// 127.0.0.1:port, a header line every half second, each reopened as soon as the service cuts it (counted
// in *reopened), until end; then closes them all.
void TestHoldSlowHeads(int port, const std::function<std::string(int)>& sender, int senders, int each,
                       const std::atomic<bool>& end, std::atomic<int>* reopened);
