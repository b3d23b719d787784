"""A local SMTP server for the mailer's tests.

Usage: smtp_server.py MODE RECORD_FILE
MODE is "accept" (take every message), "refuse" (turn every recipient away) or "tls"
(STARTTLS and a login required; the one user is TAVEL_TEST_SMTP_USER with password
TAVEL_TEST_SMTP_PASSWORD; certificate and key are cert.pem and key.pem in TAVEL_TEST_TLS_DIR).
Prints the port it listens on (127.0.0.1), records each message in RECORD_FILE and runs
until its standard input is closed.
Record format, one item a line: "HELO name", "CRYP yes|no", "AUTH user|-", "FROM addr",
"RCPT addr" ..., "DATA hex".
"""
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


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
            out.write("CRYP %s\n" % ("yes" if session.ssl is not None else "no"))
            out.write("AUTH %s\n" % (session.auth_data.login.decode() if session.authenticated else "-"))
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
    options = {}
    if mode == "tls":
        folder = os.environ["TAVEL_TEST_TLS_DIR"]
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
        user = os.environ["TAVEL_TEST_SMTP_USER"].encode()
        password = os.environ["TAVEL_TEST_SMTP_PASSWORD"].encode()

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and \
                auth_data.login == user and auth_data.password == password
            # handled=False: the server itself answers a refused login (535).
            return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

        options = dict(tls_context=context, require_starttls=True, authenticator=authenticator,
                       auth_require_tls=True, auth_required=True)
    controller = Controller(Handler(mode, record), hostname="127.0.0.1", port=port, **options)
    controller.start()
    print(port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
