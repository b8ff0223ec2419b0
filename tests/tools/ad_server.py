#!/usr/bin/env python3
"""Stand-in for the poster-ad web server in the tests: serves a folder on 127.0.0.1 with
Last-Modified from the files' times, HEAD and 404 as http.server does, a slow path
("/slow/..." answers after a pause) and a log of every request ("METHOD path")."""
import argparse
import functools
import http.server
import os
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    request_log = None
    slow_seconds = 2.0

    def _record_and_route(self):
        with open(self.request_log, "a") as f:
            f.write("%s %s\n" % (self.command, self.path))
        if self.path.startswith("/slow/"):
            time.sleep(self.slow_seconds)
            self.path = self.path[len("/slow"):]

    def do_GET(self):
        self._record_and_route()
        super().do_GET()

    def do_HEAD(self):
        self._record_and_route()
        super().do_HEAD()

    def log_message(self, *args):
        pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--port-file", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--slow-seconds", type=float, default=2.0)
    a = p.parse_args()
    Handler.request_log = a.log
    Handler.slow_seconds = a.slow_seconds
    open(a.log, "a").close()
    handler = functools.partial(Handler, directory=a.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    tmp = a.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % server.server_address[1])
    os.rename(tmp, a.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
