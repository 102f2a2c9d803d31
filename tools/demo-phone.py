#!/usr/bin/env python3
"""A demo phone for `make run`: plays the Roamly phone app on this machine.

It waits for the program's announcement ("Broadcast von HOST (ADDRESS)") on
the UDP announcement port, connects to the program's TCP port, says hello
with a pairing code (printed here, to be typed into the phone link dialog)
and then speaks the line protocol: it answers a tour list request with two
tours, and keeps the lines and the map the program sends in the output
folder. After the program's goodbye it waits for the next announcement.

    tools/demo-phone.py [--code 4711] [--announce-port 45555]
                        [--server-port 45556] [--host ADDRESS] [--out FOLDER]

--host skips the announcement and connects to ADDRESS at once.
"""

import argparse
import json
import math
import os
import socket
import sys
import time


def encode_number(value):
    """One signed number in the encoded-polyline character form."""
    value = ~(value << 1) if value < 0 else value << 1
    out = []
    while value >= 0x20:
        out.append(chr((0x20 | (value & 0x1F)) + 63))
        value >>= 5
    out.append(chr(value + 63))
    return "".join(out)


def encode_column(records):
    """Records (tuples of whole numbers), each field as the difference to the
    same field of the record before."""
    previous = [0] * (len(records[0]) if records else 0)
    out = []
    for record in records:
        for i, v in enumerate(record):
            out.append(encode_number(v - previous[i]))
            previous[i] = v
    return "".join(out)


def decode_count(text, fields):
    """The number of records of a column (every number ends below '_')."""
    ends = sum(1 for c in text if ord(c) < 95)
    return ends // fields


def make_tour(name, lat0, lng0, points, start):
    records, heights, times, pulses = [], [], [], []
    for i in range(points):
        a = 2.0 * math.pi * i / points
        lat = lat0 + 0.004 * math.sin(a)
        lng = lng0 + 0.006 * (1.0 - math.cos(a))
        records.append((math.floor(lat * 100000 + 0.5), math.floor(lng * 100000 + 0.5)))
        heights.append((math.floor(420.0 + 30.0 * math.sin(2.0 * a) + 0.5),))
        times.append((start + 20 * i,))
        pulses.append((int(110 + 25 * math.sin(a)),))
    return {
        "name": name,
        "encodedLatLngs": encode_column(records),
        "encodedAltitudes": encode_column(heights),
        "encodedTimestamps": encode_column(times),
        "encodedHeartRates": encode_column(pulses),
    }


TOURS = [
    make_tour("Telefon: Runde am Hochwald", 48.740, 9.010, 60, 1718611200),
    make_tour("Telefon: Abendspaziergang", 48.728, 8.995, 40, 1718654400),
]


def send_line(sock, obj):
    sock.sendall((json.dumps(obj, separators=(",", ":")) + "\n").encode("utf-8"))


def wait_for_announcement(port):
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if hasattr(socket, "SO_REUSEPORT"):
        udp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    udp.bind(("", port))
    print(f"Warte auf die Ankündigung des Programms (UDP {port}) ...", flush=True)
    try:
        while True:
            data, sender = udp.recvfrom(2048)
            text = data.decode("latin-1", "replace")
            if text.startswith("Broadcast von ") and text.endswith(")") and "(" in text:
                address = text[text.rindex("(") + 1 : -1]
                print(f"Ankündigung von {sender[0]}: {text}", flush=True)
                return address or sender[0]
    finally:
        udp.close()


def read_exactly(stream, size):
    data = stream.read(size)
    if data is None or len(data) != size:
        raise ConnectionError("connection ended inside the map")
    return data


def serve(address, port, code, out):
    family = socket.AF_INET6 if ":" in address else socket.AF_INET
    sock = socket.socket(family, socket.SOCK_STREAM)
    sock.connect((address, port))
    stream = sock.makefile("rb")
    print(f"Verbunden mit {address}:{port}. Code auf dem Telefon: {code:04d}", flush=True)
    send_line(sock, {"cmd": "HelloMessage", "version": 1, "password": code})
    maps = 0
    try:
        while True:
            raw = stream.readline()
            if not raw:
                print("Das Programm hat die Verbindung beendet.", flush=True)
                return
            try:
                message = json.loads(raw.decode("utf-8"))
                cmd = str(message.get("cmd", "")).upper()
            except (ValueError, AttributeError):
                print(f"Unlesbare Zeile ({len(raw)} Bytes)", flush=True)
                continue
            if cmd == "TOURLISTREQUEST":
                send_line(sock, {"cmd": "TourListResponse", "version": 1, "tourList": TOURS})
                print(f"{len(TOURS)} Touren an das Programm geschickt.", flush=True)
            elif cmd == "SAVETOURMESSAGE":
                name = message.get("name", "")
                points = decode_count(message.get("encodedLatLngs", ""), 2)
                with open(os.path.join(out, "tours.jsonl"), "ab") as f:
                    f.write(raw)
                # The name travels as UTF-8 bytes, one character each.
                try:
                    name = name.encode("latin-1").decode("utf-8")
                except (UnicodeEncodeError, UnicodeDecodeError):
                    pass
                print(f"Linie empfangen: {name} ({points} Punkte)", flush=True)
            elif cmd == "SAVEMAPMESSAGE":
                size = int(message.get("size", 0))
                if size < 0 or size > (8 << 30):
                    print("Karte mit unmöglicher Größe, Verbindung beendet.", flush=True)
                    return
                maps += 1
                path = os.path.join(out, f"karte-{int(time.time())}-{maps}.db")
                with open(path, "wb") as f:
                    left = size
                    while left:
                        block = read_exactly(stream, min(left, 1 << 20))
                        f.write(block)
                        left -= len(block)
                print(f"Karte empfangen: {size} Bytes in {path}", flush=True)
            elif cmd == "GOODBYEMESSAGE":
                print("Auf Wiedersehen vom Programm.", flush=True)
                return
            else:
                print(f"Unbekannter Befehl: {cmd}", flush=True)
    finally:
        stream.close()
        sock.close()


def main():
    parser = argparse.ArgumentParser(description="Demo phone for the phone link of Glidora.")
    parser.add_argument("--code", type=int, default=4711, help="pairing code (0 to 9999)")
    parser.add_argument("--announce-port", type=int, default=45555)
    parser.add_argument("--server-port", type=int, default=45556)
    parser.add_argument("--host", help="connect to this address without waiting for the announcement")
    parser.add_argument("--out", default=os.path.join("build", "run", "phone"), help="folder for what arrives")
    args = parser.parse_args()
    if not 0 <= args.code <= 9999:
        parser.error("the code has four digits at most")
    os.makedirs(args.out, exist_ok=True)
    try:
        while True:
            address = args.host or wait_for_announcement(args.announce_port)
            try:
                serve(address, args.server_port, args.code, args.out)
            except OSError as e:
                print(f"Verbindung fehlgeschlagen: {e}", flush=True)
                time.sleep(1.0)
            if args.host:
                time.sleep(1.0)
    except KeyboardInterrupt:
        return 0


if __name__ == "__main__":
    sys.exit(main())
