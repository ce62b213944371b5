#!/usr/bin/env python3
# delay_line.py IN OUT DELAY_MS JITTER_MS LOSS_PERCENT - a link that delays and loses, in user space, for
# kernels without tc's netem (netns.sh's netns_impair uses it then). It joins two interfaces of one
# namespace: every frame that comes in on IN leaves on OUT after DELAY_MS +- JITTER_MS (uniformly, so
# frames may overtake each other, as with netem's jitter) unless it is lost (LOSS_PERCENT of them);
# frames that come in on OUT leave on IN at once. Runs until it is stopped.
import heapq
import random
import select
import socket
import sys
import time

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4


def ones_complement_sum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(int.from_bytes(data[i:i + 2], "big") for i in range(0, len(data), 2))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total


def with_checksums(frame):
    """A frame read from a packet socket may carry a TCP or UDP checksum the sending kernel left for
    the interface to fill (veths do not): an IPv4 frame's TCP checksum is filled in, a UDP checksum
    set to 0 ("none"), as the receiving kernel would otherwise drop them."""
    if len(frame) < 34 or frame[12:14] != b"\x08\x00":
        return frame
    header = (frame[14] & 0x0F) * 4
    end = 14 + int.from_bytes(frame[16:18], "big")
    protocol = frame[23]
    start = 14 + header
    if end > len(frame) or end <= start:
        return frame
    frame = bytearray(frame)
    if protocol == 17 and end - start >= 8:
        frame[start + 6:start + 8] = b"\0\0"
    elif protocol == 6 and end - start >= 20:
        frame[start + 16:start + 18] = b"\0\0"
        pseudo = bytes(frame[26:34]) + bytes([0, 6]) + (end - start).to_bytes(2, "big")
        frame[start + 16:start + 18] = (~ones_complement_sum(pseudo + bytes(frame[start:end])) & 0xFFFF).to_bytes(2, "big")
    return bytes(frame)


def open_interface(name):
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    s.bind((name, 0))
    return s


def main():
    name_in, name_out = sys.argv[1], sys.argv[2]
    delay, jitter, loss = float(sys.argv[3]) / 1000, float(sys.argv[4]) / 1000, float(sys.argv[5]) / 100
    side_in, side_out = open_interface(name_in), open_interface(name_out)
    waiting = []  # (time to send, sequence, frame)
    sequence = 0
    while True:
        timeout = max(0.0, waiting[0][0] - time.monotonic()) if waiting else None
        readable, _, _ = select.select([side_in, side_out], [], [], timeout)
        for s in readable:
            frame, address = s.recvfrom(65536)
            if address[2] == PACKET_OUTGOING:
                continue  # our own frame going out
            frame = with_checksums(frame)
            if s is side_out:
                side_in.send(frame)
            elif random.random() >= loss:
                sequence += 1
                heapq.heappush(waiting, (time.monotonic() + delay + random.uniform(-jitter, jitter), sequence, frame))
        now = time.monotonic()
        while waiting and waiting[0][0] <= now:
            side_out.send(heapq.heappop(waiting)[2])


if __name__ == "__main__":
    main()
