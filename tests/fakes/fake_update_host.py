#!/usr/bin/python3
"""An HTTPS update host for tests: serves the files of a folder on 127.0.0.1 (port
chosen by the system, printed first), with the certificate and key given. Paths under
/nolength/ are sent without a Content-Length.

Usage: fake_update_host.py FOLDER CERT KEY
"""
import http.server
import os
import ssl
import sys
import threading

root, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = self.path
        without_length = path.startswith("/nolength/")
        if without_length:
            path = path[len("/nolength"):]
        file = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if not file.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(file):
            self.send_error(404)
            return
        with open(file, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if not without_length:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        for at in range(0, len(data), 16384):
            self.wfile.write(data[at:at + 16384])
            self.wfile.flush()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Timer(120, server.shutdown).start()  # never outlives a forgotten test
print(server.server_address[1], flush=True)
server.serve_forever()
