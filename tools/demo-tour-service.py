#!/usr/bin/python3
"""The demo cloud tour service of `make run`.

Speaks the tour service's protocol to the program's cloud client: HTTPS
POST requests with a JSON body to "/<service>.asmx/<method>", answered with
{"d": {...}}. Any login is accepted; tour calls need the session id of a
login in the "DMSessionID" header. The tours live in a JSON file (two demo
tours to begin with), so uploads, renames and deletions stay between runs.

  demo-tour-service.py --dir DIR [--port 45480]

DIR receives the CA ("ca.pem", the file the demo settings name as
"Web/CloudCaFile"), the server's key and certificate, all made with openssl
on the first start, and "tours.json". Debian's python3 only.
"""

import argparse
import http.server
import json
import os
import secrets
import ssl
import subprocess
import sys
import threading
import time

MAX_BODY = 64 << 20


# --- The point columns -----------------------------------------------------

def _encode_value(value, out):
    # The difference to the previous record, shifted and inverted when
    # negative, in 5-bit groups from the lowest, each plus 63.
    v = ~(value << 1) if value < 0 else value << 1
    while v >= 0x20:
        out.append(chr((0x20 | (v & 0x1F)) + 63))
        v >>= 5
    out.append(chr(v + 63))


def encode_column(records):
    out, previous = [], None
    for record in records:
        if previous is None:
            previous = [0] * len(record)
        for i, value in enumerate(record):
            _encode_value(value - previous[i], out)
        previous = list(record)
    return "".join(out)


def _fixed(x):
    return int((x * 100000.0) // 1 + (1 if (x * 100000.0) % 1 >= 0.5 else 0))


def demo_tour(name, guid, start, points, seconds_apart):
    """A tour record over (lon, lat, height) points, one every few seconds."""
    lat_lng = [(_fixed(lat), _fixed(lon)) for lon, lat, _ in points]
    offsets = []
    for lon, lat, _ in points:
        offsets.append((_fixed((lat - _fixed(lat) * 0.00001) * 100000.0),
                        _fixed((lon - _fixed(lon) * 0.00001) * 100000.0)))
    lats = [lat for _, lat, _ in points]
    lons = [lon for lon, _, _ in points]
    return {
        "notice": "Demo-Tour", "isPublic": False, "isFavorite": False,
        "encodedLatLngs": encode_column(lat_lng),
        "encodedAltitudes": encode_column([(int(h),) for _, _, h in points]),
        "encodedTimestamps": encode_column([(start + i * seconds_apart,) for i in range(len(points))]),
        "encodedHeartRates": encode_column([(110 + i % 20,) for i in range(len(points))]),
        "encodedLatLngsOffset": encode_column(offsets),
        "tourId": guid, "name": name, "author": "Demo", "isOwner": True,
        "ratingLandscape": 4, "ratingCondition": 2, "ratingTechnique": 1, "ratingAdventure": 3,
        "recorded": start, "length": 0, "countCoordinates": len(points),
        "minAltitude": int(min(h for _, _, h in points)), "maxAltitude": int(max(h for _, _, h in points)),
        "bboxNorth": max(lats), "bboxEast": min(lons), "bboxSouth": min(lats), "bboxWest": max(lons),
        "changed": start, "guid": guid, "activities": [1],
    }


def demo_tours():
    # Two tours in the demo area (Gauss-Krueger zone 3, 3500000-3510000 E,
    # 5400000-5410000 N: about 9.00-9.13 E, 48.74-48.83 N).
    ring = [(9.04 + 0.012 * f, 48.77 + 0.008 * g, 420 + 15 * i)
            for i, (f, g) in enumerate([(0, 0), (0.3, 0.4), (0.7, 0.9), (1.2, 1.1), (1.6, 0.8),
                                        (1.4, 0.3), (0.9, -0.1), (0.4, -0.2), (0, 0)])]
    straight = [(9.02 + 0.002 * i, 48.75 + 0.0013 * i, 400 + 3 * i) for i in range(40)]
    return [demo_tour("Rund um den Hochwald", "demo-1", 1777622400, ring, 300),
            demo_tour("Talweg", "demo-2", 1777708800, straight, 30)]


# --- The service -----------------------------------------------------------

class Store:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.sessions = set()
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                self.tours = json.load(f)
        else:
            self.tours = demo_tours()
            self.save()

    def save(self):
        # Atomic: a temporary file in the same folder, then renamed.
        temporary = self.path + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump(self.tours, f, ensure_ascii=False, indent=1)
        os.replace(temporary, self.path)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    store = None

    def log_message(self, fmt, *args):
        # The path only: bodies hold passwords, headers session ids.
        sys.stderr.write("demo-tour-service: %s\n" % self.path)

    def answer(self, status, value):
        body = json.dumps({"d": value}).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            length = -1
        if length < 0 or length > MAX_BODY:
            self.answer(413, {"status": -1, "errorMessage": "Request too large"})
            return
        try:
            request = json.loads(self.rfile.read(length).decode("utf-8") or "{}")
        except (ValueError, UnicodeDecodeError):
            self.answer(400, {"status": -1, "errorMessage": "Invalid JSON"})
            return
        if not isinstance(request, dict):
            request = {}
        store = self.store
        if self.path == "/SessionService.asmx/startAccountSessionWithoutDevice":
            session = secrets.token_hex(16)
            with store.lock:
                store.sessions.add(session)
            self.answer(200, {"status": 0, "session_id": session, "expire": int(time.time()) + 86400,
                              "publisher_name": "Demo"})
            return
        if not self.path.startswith("/TourService.asmx/"):
            self.answer(404, {"status": -1, "errorMessage": "Unknown method"})
            return
        with store.lock:
            if self.headers.get("DMSessionID", "") not in store.sessions:
                self.answer(200, {"status": -1, "errorMessage": "Invalid session"})
                return
            method = self.path[len("/TourService.asmx/"):]
            if method == "getChanged":
                self.answer(200, {"status": 0, "tours": [t.get("guid", "") for t in store.tours]})
            elif method == "getTours":
                wanted = request.get("tourIDs", [])
                wanted = set(wanted) if isinstance(wanted, list) else set()
                self.answer(200, {"status": 0, "tours": [t for t in store.tours if t.get("guid") in wanted]})
            elif method == "saveTours":
                results = []
                tours = request.get("tours", [])
                for tour in tours if isinstance(tours, list) else []:
                    if not isinstance(tour, dict):
                        results.append({"result": -1})
                        continue
                    guid = tour.get("guid") or "tour-" + secrets.token_hex(6)
                    tour["guid"] = guid
                    tour["tourId"] = guid
                    store.tours = [t for t in store.tours if t.get("guid") != guid] + [tour]
                    results.append({"result": 0, "tourId": guid})
                store.save()
                self.answer(200, {"status": 0, "tours": results})
            elif method == "deleteTour":
                guid = request.get("tourId", "")
                store.tours = [t for t in store.tours if t.get("guid") != guid]
                store.save()
                self.answer(200, {"status": 0})
            else:
                self.answer(404, {"status": -1, "errorMessage": "Unknown method"})


def openssl(folder, *arguments):
    subprocess.run(["openssl", *arguments], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    """A CA of its own and a server certificate for 127.0.0.1 and localhost."""
    if all(os.path.exists(os.path.join(folder, n)) for n in ("ca.pem", "server.pem", "server.key")):
        return
    with open(os.path.join(folder, "server.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n")
    openssl(folder, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650",
            "-subj", "/CN=Glidora Demo CA", "-keyout", "ca.key", "-out", "ca.pem")
    openssl(folder, "req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
            "-keyout", "server.key", "-out", "server.csr")
    openssl(folder, "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-days", "3650", "-extfile", "server.ext", "-out", "server.pem")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True)
    parser.add_argument("--port", type=int, default=45480)
    parser.add_argument("--certificates-only", action="store_true",
                        help="make the CA and the server certificate, then end")
    args = parser.parse_args()
    os.makedirs(args.dir, mode=0o700, exist_ok=True)
    make_certificates(args.dir)
    if args.certificates_only:
        return 0
    Handler.store = Store(os.path.join(args.dir, "tours.json"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(args.dir, "server.pem"), os.path.join(args.dir, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    sys.stderr.write("demo-tour-service: https://127.0.0.1:%d\n" % args.port)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
