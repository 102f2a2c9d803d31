#!/usr/bin/env python3
"""Writes the route cache fixtures byte by byte (QDataStream version 12,
big-endian, doubles of 8 bytes): a valid file of two routes, the same file
cut inside its first record, one whose count claims a million routes,
and the first route alone."""
import struct


def qstring(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def route(rid, name, ref, key, operator, description, start, end, symbol, rtype, boxes):
    out = struct.pack(">i", rid)
    for t in (name, ref, key, operator, description, start, end, symbol):
        out += qstring(t)
    out += struct.pack(">i", rtype)
    xs = [b[0] for b in boxes] + [b[2] for b in boxes]
    ys = [b[1] for b in boxes] + [b[3] for b in boxes]
    out += struct.pack(">4d", min(xs), min(ys), max(xs), max(ys))
    out += struct.pack(">i", len(boxes))
    for b in boxes:
        out += struct.pack(">4d", *b)
    return out


def header(count):
    return qstring("OSM Rad- und Wandertouren") + struct.pack(">d", 1.0) + struct.pack(">i", count)


records = [
    route(4711, "Glidorfer <b>& Ring", "GR", "glidorfer ring", "Verkehrsverein", "Rund um den Ort",
          "Glidorf", "Glidorf", "rot", 18, [(100.0, 200.0, 300.5, 400.25), (250.0, 150.0, 500.0, 420.0)]),
    # Swapped corners are taken as the box they span.
    route(815, "B", "BW", "bachweg", "", "", "", "", "", 14, [(-10.0, 30.0, -50.0, 10.0)]),
]
with open("TourData_two.dat", "wb") as f:
    f.write(header(2) + records[0] + records[1])
whole = header(2) + records[0] + records[1]
with open("TourData_truncated.dat", "wb") as f:
    f.write(whole[: len(header(2)) + 200])
with open("TourData_inflated.dat", "wb") as f:
    f.write(header(1000000) + records[0] + records[1])
# The first route alone, as the writer writes it.
with open("TourData_ring.dat", "wb") as f:
    f.write(header(1) + records[0])
