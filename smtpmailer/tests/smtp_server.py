"""A local SMTP server for the mailer's tests.

Usage: smtp_server.py MODE RECORD_FILE
MODE is "accept" (take every message) or "refuse" (turn every recipient away).
Prints the port it listens on (127.0.0.1), records each message in RECORD_FILE and runs
until its standard input is closed.
Record format, one item a line: "HELO name", "FROM addr", "RCPT addr" ..., "DATA hex".
"""
import socket
import sys

from aiosmtpd.controller import Controller


class Handler:
    def __init__(self, mode, record):
        self.mode = mode
        self.record = record

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == "refuse":
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with open(self.record, "a", encoding="ascii") as out:
            out.write("HELO %s\n" % session.host_name)
            out.write("FROM %s\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                out.write("RCPT %s\n" % rcpt)
            out.write("DATA %s\n" % envelope.original_content.hex())
        return "250 Message accepted for delivery"


def main():
    mode, record = sys.argv[1], sys.argv[2]
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    controller = Controller(Handler(mode, record), hostname="127.0.0.1", port=port)
    controller.start()
    print(port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
