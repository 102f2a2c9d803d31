#!/usr/bin/env python3
"""The demo photo service: plain HTTP on 127.0.0.1, answering the program's
photo-service client from a folder that the demo generator fills
(tools/demodata/DemoPhotoService.cpp: <id>_S/_M/_L/_SQ.jpg, <id>.jpg and the
index photos.json).

  photo-service.py serve --root DIR [--port N] [--port-file FILE] [--log FILE]
                         [--user demo] [--password demo]
      Serves until stopped. --port 0 takes a free port; the port file gets
      the port once the server listens. The log gets one line per request:
      "METHOD PATH".
  photo-service.py point-settings REGISTRY-INI URL
      Sets "Web/PhotoService" in the program's registry.ini to URL.

Requests (as the client sends them):
  GET  /api/get_api_signature.php            a fresh signature
  GET  /api/get_photos_xml.php?...           the photos inside the box, paged
  POST /api/post_photo_xml.php?...           a multipart upload (the account's
                                             token is MD5(MD5(password) + signature))
  GET  /photos/<name>                        an image file of the folder
  GET  /photo/<id>                           the photo's page
"""

import argparse
import hashlib
import html
import json
import os
import re
import secrets
import sys
import tempfile
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape, quoteattr

MAX_UPLOAD = 50 * 1024 * 1024
FILE_NAME = re.compile(r"^[A-Za-z0-9_-]{1,64}\.(jpg|png|gif)$")


def number(text):
    """A decimal number of a query (as the client writes it), or None."""
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return value if value == value and abs(value) != float("inf") else None


def count(text, default):
    try:
        value = int(text)
    except (TypeError, ValueError):
        return default
    return value if value >= 0 else default


class Service:
    def __init__(self, root, user, password, log):
        self.root = os.path.abspath(root)
        self.user = user
        self.password = password
        self.lock = threading.Lock()
        self.signatures = set()
        self.log = log
        with open(os.path.join(self.root, "photos.json"), encoding="utf-8") as f:
            self.photos = json.load(f)
        if not isinstance(self.photos, list):
            raise SystemExit("photos.json is not a list")

    def record(self, line):
        if not self.log:
            return
        with self.lock, open(self.log, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    def signature(self):
        value = secrets.token_hex(16)
        with self.lock:
            self.signatures.add(value)
        return value

    def query(self, params, origin):
        box = [number(params.get(k)) for k in ("longitudemin", "latitudemin", "longitudemax", "latitudemax")]
        if None in box:
            return '<?xml version="1.0" encoding="UTF-8"?>\n<locr status="fail"/>\n'
        lon0, lat0, lon1, lat1 = box
        start = count(params.get("start"), 0)
        limit = min(count(params.get("count"), 100), 1000)
        with self.lock:
            inside = [p for p in self.photos
                      if lon0 <= p["longitude"] <= lon1 and lat0 <= p["latitude"] <= lat1]
        inside.sort(key=lambda p: p["id"])
        page = inside[start:start + limit]
        out = ['<?xml version="1.0" encoding="UTF-8"?>', '<locr status="ok">',
               '  <photos count="%d">' % len(page)]
        for p in page:
            out.append('    <photo path=%s name=%s ext=%s width="%d" height="%d">' % (
                quoteattr(origin + "/photos/"), quoteattr(p["name"]), quoteattr(p["ext"]),
                p.get("width", 0), p.get("height", 0)))
            fields = [("photo_id", p["id"]), ("latitude", repr(p["latitude"])),
                      ("longitude", repr(p["longitude"])), ("location_name", p.get("location", "")),
                      ("caption", p.get("caption", "")), ("description", p.get("description", "")),
                      ("user_name", p.get("user", "")), ("submitted", p.get("submitted", "")),
                      ("created", p.get("created", "")), ("photo_url", origin + "/photo/" + p["id"])]
            for name, value in fields:
                out.append("      <%s>%s</%s>" % (name, escape(str(value)), name))
            out.append("    </photo>")
        out += ["  </photos>", "</locr>", ""]
        return "\n".join(out)

    def upload(self, params, content_type, body):
        def fail(code, message):
            return ('<?xml version="1.0" encoding="UTF-8"?>\n<locr status="fail"><info>'
                    '<error code="%d" message=%s/></info></locr>\n' % (code, quoteattr(message)))

        if params.get("auth_user_name") != self.user:
            return fail(205, "unknown user")
        signature = params.get("api_signature", "")
        with self.lock:
            known = signature in self.signatures
        token = hashlib.md5((hashlib.md5(self.password.encode()).hexdigest() + signature).encode()).hexdigest()
        if not known or params.get("auth_token") != token:
            return fail(206, "authentication failed")
        lon, lat = number(params.get("longitude")), number(params.get("latitude"))
        if lon is None or lat is None or not (-180 <= lon <= 180 and -90 <= lat <= 90):
            return fail(100, "bad position")
        picture = multipart_file(content_type, body)
        if not picture or not (picture.startswith(b"\xff\xd8") or picture.startswith(b"\x89PNG")):
            return fail(209, "not a picture")
        ext = "jpg" if picture.startswith(b"\xff\xd8") else "png"
        with self.lock:
            photo_id = "up%02d" % (1 + sum(1 for p in self.photos if p["id"].startswith("up")))
            # Every size is the uploaded picture; the layer scales thumbnails.
            for suffix in ("", "_S", "_M", "_L", "_SQ"):
                write_atomic(os.path.join(self.root, photo_id + suffix + "." + ext), picture)
            self.photos.append({
                "id": photo_id, "name": photo_id, "ext": ext, "longitude": lon, "latitude": lat,
                "caption": params.get("caption", ""), "location": "", "description": "",
                "user": self.user, "submitted": "2026-06-23 12:00:00", "created": "", "width": 0,
                "height": 0})
            write_atomic(os.path.join(self.root, "photos.json"),
                         json.dumps(self.photos, ensure_ascii=False, indent=1).encode("utf-8"))
        return '<?xml version="1.0" encoding="UTF-8"?>\n<locr status="ok"><photo_id>%s</photo_id></locr>\n' % (
            photo_id)


def multipart_file(content_type, body):
    """The bytes of the part named "file" of a multipart body, or None."""
    match = re.search(r"boundary=([^;]+)", content_type or "")
    if not match:
        return None
    # The client's delimiter lines carry the boundary with two more dashes.
    delimiter = b"--" + match.group(1).strip().encode()
    for part in body.split(delimiter)[1:]:
        head, sep, data = part.partition(b"\n\n")
        if not sep or b'name="file"' not in head:
            continue
        if data.endswith(b"\n"):
            data = data[:-1]
        return data
    return None


def write_atomic(path, data):
    folder = os.path.dirname(path)
    handle, scratch = tempfile.mkstemp(dir=folder, prefix=".part-")
    with os.fdopen(handle, "wb") as f:
        f.write(data)
    os.replace(scratch, path)


class Handler(BaseHTTPRequestHandler):
    server_version = "GlidoraDemoPhotos/1"
    service = None

    def log_message(self, *args):
        pass

    def origin(self):
        host, port = self.server.server_address[:2]
        return "http://%s:%d" % (host, port)

    def reply(self, status, body, content_type="text/xml; charset=utf-8"):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.service.record("GET " + self.path)
        url = urllib.parse.urlsplit(self.path)
        params = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/api/get_api_signature.php":
            return self.reply(200, self.service.signature(), "text/plain")
        if url.path == "/api/get_photos_xml.php":
            return self.reply(200, self.service.query(params, self.origin()))
        if url.path.startswith("/photos/"):
            name = url.path[len("/photos/"):]
            path = os.path.join(self.service.root, name)
            if FILE_NAME.match(name) and os.path.isfile(path):
                with open(path, "rb") as f:
                    data = f.read()
                return self.reply(200, data, "image/png" if name.endswith(".png") else "image/jpeg")
            return self.reply(404, "not found", "text/plain")
        if url.path.startswith("/photo/"):
            photo_id = url.path[len("/photo/"):]
            with self.service.lock:
                photo = next((p for p in self.service.photos if p["id"] == photo_id), None)
            if photo:
                page = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s</title></head><body>"
                        "<h1>%s</h1><img src='/photos/%s_M.%s'><p>%s</p></body></html>" % (
                            html.escape(photo.get("caption", "")), html.escape(photo.get("caption", "")),
                            html.escape(photo["name"]), html.escape(photo["ext"]),
                            html.escape(photo.get("location", ""))))
                return self.reply(200, page, "text/html; charset=utf-8")
        return self.reply(404, "not found", "text/plain")

    def do_POST(self):
        self.service.record("POST " + self.path)
        url = urllib.parse.urlsplit(self.path)
        length = count(self.headers.get("Content-Length"), -1)
        if url.path != "/api/post_photo_xml.php":
            return self.reply(404, "not found", "text/plain")
        if length < 0 or length > MAX_UPLOAD:
            return self.reply(413, "too large", "text/plain")
        body = self.rfile.read(length)
        params = dict(urllib.parse.parse_qsl(url.query))
        self.reply(200, self.service.upload(params, self.headers.get("Content-Type"), body))


def serve(args):
    Handler.service = Service(args.root, args.user, args.password, args.log)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    if args.port_file:
        write_atomic(os.path.abspath(args.port_file), str(server.server_address[1]).encode())
    print("demo photo service on http://127.0.0.1:%d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


def point_settings(ini, url):
    """Sets Web/PhotoService in a Qt INI file, keeping every other line."""
    lines = []
    if os.path.exists(ini):
        with open(ini, encoding="utf-8") as f:
            lines = f.read().splitlines()
    out, section, done = [], None, False
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            if section == "Web" and not done:
                out.append("PhotoService=" + url)
                done = True
            section = stripped[1:-1]
        elif section == "Web" and stripped.split("=", 1)[0].strip() == "PhotoService":
            if not done:
                out.append("PhotoService=" + url)
                done = True
            continue
        out.append(line)
    if not done:
        if section != "Web":
            out += ["", "[Web]"] if out else ["[Web]"]
        out.append("PhotoService=" + url)
    os.makedirs(os.path.dirname(os.path.abspath(ini)), exist_ok=True)
    write_atomic(os.path.abspath(ini), ("\n".join(out) + "\n").encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description="the demo photo service")
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--root", required=True)
    s.add_argument("--port", type=int, default=0)
    s.add_argument("--port-file")
    s.add_argument("--log")
    s.add_argument("--user", default="demo")
    s.add_argument("--password", default="demo")
    p = sub.add_parser("point-settings")
    p.add_argument("ini")
    p.add_argument("url")
    args = parser.parse_args()
    if args.command == "serve":
        serve(args)
    else:
        point_settings(args.ini, args.url)


if __name__ == "__main__":
    sys.exit(main())
