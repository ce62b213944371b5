// MpLocalAddresses.h - the computer's own IPv4 addresses for showing to a player who passes them on:
// its address on a private network (LAN) and a public address bound to one of its interfaces.
#pragma once

// The first interface that is up, not loopback, with an IPv4 address: a private one (10/8,
// 172.16/12, 192.168/16) goes to lan, another to localPublic. Each buffer (16 characters) is emptied
// first and stays empty when there is no such address.
void MpGetLocalAddresses(char* localPublic, char* lan);
// 10/8, 172.16/12 and 192.168/16.
bool MpIsPrivateAddress(const char* ip);
// Whether this computer has a route to the IPv4 address now (a UDP socket's connect: nothing is sent
// and nothing waited for). False only when the network says so (no route, network down); true for an
// address it cannot judge. The cheap question behind "is it my own connection that went?".
bool MpHasRouteTo(const char* ip);
