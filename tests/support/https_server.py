#!/usr/bin/env python3
"""A local HTTPS server for the tests: fixed answers per path, faults on demand.

Usage: https_server.py WORKDIR [SUBJECT_ALT_NAMES]
Makes a throw-away CA and a server certificate in WORKDIR (with openssl), for
SUBJECT_ALT_NAMES (default "IP:127.0.0.1,DNS:localhost"; another list gives a
certificate for the wrong host), listens on a free port of 127.0.0.1 and prints "PORT <n>". Each
request reads WORKDIR/routes.json afresh, so the test can change the answers
while the server runs. A route is an object with any of:

  status          HTTP status (default 200, or 302 with "redirect")
  redirect        value of the Location header
  body_file       file whose bytes are the body
  generate        size of a generated body (a repeating pattern)
  headers         list of [name, value] pairs
  content_length  "auto" (default), "none" (body ends with the connection)
                  or a number to announce whatever the body's real length
  chunk, delay    write the body in pieces of `chunk` bytes, `delay` s apart
  drop_after      send that many body bytes, then reset the connection
  stall_after     send that many body bytes, then send nothing for
                  `stall_seconds` (default 3600) and close
  header_delay    wait this many seconds before sending the status line

Every request is appended to WORKDIR/requests.log as "METHOD PATH".
"""
import http.server
import json
import os
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time

WORKDIR = sys.argv[1]
CERT_NAMES = sys.argv[2] if len(sys.argv) > 2 else "IP:127.0.0.1,DNS:localhost"
PATTERN = bytes(range(256)) * 256  # 64 KiB


def ecdsa_signature_is_full_length(cert_file):
    """Whether r and s of the certificate's ECDSA signature each fill P-256's 32 bytes."""
    with open(os.path.join(WORKDIR, cert_file)) as f:
        der = ssl.PEM_cert_to_DER_cert(f.read())

    def element(data, at):  # contents and end of the DER element starting at `at`
        length, at = data[at + 1], at + 2
        if length & 0x80:
            count = length & 0x7F
            length, at = int.from_bytes(data[at:at + count], "big"), at + count
        return data[at:at + length], at + length

    certificate, _ = element(der, 0)
    _, at = element(certificate, 0)     # tbsCertificate
    _, at = element(certificate, at)    # signatureAlgorithm
    bits, _ = element(certificate, at)  # signatureValue: a BIT STRING
    signature, _ = element(bits, 1)     # past its unused-bits byte: SEQUENCE { r, s }
    r, at = element(signature, 0)
    s, _ = element(signature, at)
    return all(len(n.lstrip(b"\0")) == 32 for n in (r, s))


def make_certificates():
    # Wine's crypt32 (8.0) takes an ECDSA signature whose r or s is shorter
    # than 32 bytes (a leading zero byte: one signature in 128) for a bad one,
    # and curl's Schannel back end then refuses the good chain with
    # "CertGetCertificateChain error mask: 0x00000008"
    # (CERT_TRUST_IS_NOT_SIGNATURE_VALID). Such certificates are made again.
    while True:
        issue_certificates()
        if all(ecdsa_signature_is_full_length(c) for c in ("ca.crt", "server.crt")):
            return


def issue_certificates():
    def run(*args):
        subprocess.run(["openssl", *args], cwd=WORKDIR, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
        "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days", "2",
        "-subj", "/CN=Filora Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(WORKDIR, "server.ext"), "w") as f:
        f.write("subjectAltName=" + CERT_NAMES + "\n"
                "basicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "server.ext")


def load_routes():
    try:
        with open(os.path.join(WORKDIR, "routes.json"), "rb") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"  # the connection closes after each answer

    def setup(self):
        # The TLS handshake runs here, on the request's own thread.
        self.request.settimeout(120)
        self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        super().setup()

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(with_body=False)

    def do_GET(self):
        self.answer(with_body=True)

    def body_of(self, route):
        if "body_file" in route:
            with open(route["body_file"], "rb") as f:
                return f.read()
        return None

    def answer(self, with_body):
        with log_lock:
            with open(os.path.join(WORKDIR, "requests.log"), "a") as f:
                f.write("%s %s\n" % (self.command, self.path))
        route = load_routes().get(self.path)
        if route is None:
            self.send_error(404, "Not Found")
            return
        time.sleep(route.get("header_delay", 0))
        status = route.get("status", 302 if "redirect" in route else 200)
        body = self.body_of(route)
        size = len(body) if body is not None else int(route.get("generate", 0))

        self.send_response(status)
        if "redirect" in route:
            self.send_header("Location", route["redirect"])
        for name, value in route.get("headers", []):
            self.send_header(name, value)
        announced = route.get("content_length", "auto")
        if announced == "auto":
            self.send_header("Content-Length", str(size))
        elif announced != "none":
            self.send_header("Content-Length", str(announced))
        self.end_headers()
        self.wfile.flush()
        if not with_body:
            return
        self.send_body(route, body, size)

    def send_body(self, route, body, size):
        chunk = int(route.get("chunk", 65536))
        delay = float(route.get("delay", 0))
        limit = size
        if "drop_after" in route:
            limit = min(limit, int(route["drop_after"]))
        if "stall_after" in route:
            limit = min(limit, int(route["stall_after"]))
        sent = 0
        while sent < limit:
            n = min(chunk, limit - sent)
            if body is not None:
                piece = body[sent:sent + n]
            else:
                start = sent % 256  # the pattern repeats every 256 bytes
                source = PATTERN if start + n <= len(PATTERN) else PATTERN * ((start + n) // len(PATTERN) + 1)
                piece = memoryview(source)[start:start + n]
            self.wfile.write(piece)
            self.wfile.flush()
            sent += n
            if delay:
                time.sleep(delay)
        if "drop_after" in route:
            # An abrupt reset instead of an orderly close: with a zero linger
            # time, closing the socket sends RST. dup2 closes it in place, so
            # the descriptor number stays ours until the handler is done.
            raw = self.request
            raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, raw.fileno())
            os.close(devnull)
            self.close_connection = True
            return
        if "stall_after" in route:
            deadline = time.time() + float(route.get("stall_seconds", 3600))
            while time.time() < deadline and not self.server.stopping:
                time.sleep(0.05)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    stopping = False

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped clients are part of the tests


def main():
    make_certificates()
    server = Server(("127.0.0.1", 0), Handler)
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(os.path.join(WORKDIR, "server.crt"), os.path.join(WORKDIR, "server.key"))
    server.tls = tls
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.05)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
