#!/usr/bin/env python3
"""A UDP relay on loopback that holds every packet for a while, both ways:
a slow link for bench/online.sh where the kernel cannot delay packets.

    bench/udp_delay_relay.py LISTEN_PORT TARGET_PORT ONE_WAY_MS

The guest joins 127.0.0.1:LISTEN_PORT; each packet reaches the host at
127.0.0.1:TARGET_PORT ONE_WAY_MS later, and each answer goes back to the
last guest address heard, as late again (a round trip of twice ONE_WAY_MS).
Packets keep their order. Runs until it is killed.
"""
import collections
import select
import socket
import sys
import time


def main():
    listen_port, target_port, one_way_ms = (int(a) for a in sys.argv[1:4])
    delay = one_way_ms / 1000
    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind(("127.0.0.1", listen_port))
    back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    back.bind(("127.0.0.1", 0))
    target = ("127.0.0.1", target_port)
    guest = None
    queue = collections.deque()  # (due, socket, bytes, address), due rising
    while True:
        timeout = max(0.0, queue[0][0] - time.monotonic()) if queue else None
        for sock in select.select([front, back], [], [], timeout)[0]:
            data, source = sock.recvfrom(65536)
            if sock is front:
                guest = source
                queue.append((time.monotonic() + delay, back, data, target))
            elif guest:
                queue.append((time.monotonic() + delay, front, data, guest))
        while queue and queue[0][0] <= time.monotonic():
            _, sock, data, address = queue.popleft()
            sock.sendto(data, address)


if __name__ == "__main__":
    main()
