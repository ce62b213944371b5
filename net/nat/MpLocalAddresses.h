// MpLocalAddresses.h - the computer's own IPv4 addresses for showing to a player who passes them on:
// its address on a private network (LAN) and a public address bound to one of its interfaces.
#pragma once

// The first interface that is up, not loopback, with an IPv4 address: a private one (10/8,
// 172.16/12, 192.168/16) goes to lan, another to localPublic. Each buffer (16 characters) is emptied
// first and stays empty when there is no such address.
void MpGetLocalAddresses(char* localPublic, char* lan);
// 10/8, 172.16/12 and 192.168/16.
bool MpIsPrivateAddress(const char* ip);
