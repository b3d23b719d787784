"""A local web server standing in for the station's site in the mailer's tests.

Usage: http_server.py MODE RECORD_FILE
MODE "ok" answers each script's path with a canned reply; "fail" answers every request with
status 500. Prints its loopback port, records each request in RECORD_FILE ("PATH p",
"HEADER name: value" lines, "BODY hex") and runs until its standard input is closed.
"""
import http.server
import sys
import threading

REPLIES = {
    "/nuvo/w2nuvo.php": b"\xbe\xa1 Thank you, your message reached Nuvo.",
    "/nuvo/w2nuvo_getaddr.php": b"# NuvoFM\r\nstudio@nuvofm.com, \xc1\xa2 (Studio)",
    "/nuvo/w2nuvo_getupdate.php": b"<YES><Version 2 is here><https://nuvofm.example/get>",
}


def make_handler(mode, record):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            with open(record, "a", encoding="latin-1") as out:
                out.write("PATH %s\n" % self.path)
                for name, value in self.headers.items():
                    out.write("HEADER %s: %s\n" % (name, value))
                out.write("BODY %s\n" % body.hex())
            if mode == "fail":
                self.send_error(500, "Gateway broken")
                return
            reply = REPLIES.get(self.path)
            if reply is None:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *args):
            pass

    return Handler


def main():
    mode, record = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(mode, record))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
