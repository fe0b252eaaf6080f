#!/usr/bin/env python3
"""A small SMTP server on loopback for the mail tests.

Modes: "starttls" (plain greeting, STARTTLS required before anything else), "implicit" (TLS
from the first byte, as on port 465) and "plain" (no TLS offered at all). With --user every
mail needs a login with that user name and --password. Every mail taken is written to
--outdir as mailNNN.json: envelope, headers, the HTML body and each attachment. Every login
attempt is appended to --outdir/auth.log. Prints "READY <port>" once it listens and stops when
its standard input closes.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--mode", choices=["starttls", "implicit", "plain"], default="starttls")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--outdir", required=True)
    p.add_argument("--data-delay", type=float, default=0.0)
    a = p.parse_args()

    ctx = None
    if a.mode != "plain":
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)

    counter = [0]

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            if a.data_delay:
                await asyncio.sleep(a.data_delay)
            raw = envelope.original_content or envelope.content
            msg = email.message_from_bytes(raw, policy=email.policy.default)
            html = None
            attachments = []
            for part in msg.walk():
                if part.is_multipart():
                    continue
                if part.get_content_disposition() == "attachment" or part.get_filename():
                    data = part.get_payload(decode=True) or b""
                    attachments.append({
                        "filename": part.get_filename(),
                        "content_type": part.get_content_type(),
                        "disposition": str(part.get("Content-Disposition", "")),
                        "size": len(data),
                        "data": base64.b64encode(data).decode("ascii"),
                    })
                elif part.get_content_type() == "text/html" and html is None:
                    html = part.get_content()
            tls = bool(server.transport.get_extra_info("ssl_object") is not None or
                       getattr(server, "_tls_protocol", None) is not None)
            record = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "tls": tls,
                "login": (session.auth_data.login.decode("utf-8", "replace")
                          if isinstance(session.auth_data, LoginPassword) else None),
                "from": str(msg.get("From", "")),
                "to": str(msg.get("To", "")),
                "cc": str(msg.get("Cc", "")),
                "bcc": str(msg.get("Bcc", "")),
                "subject": str(msg.get("Subject", "")),
                "date": str(msg.get("Date", "")),
                "message_id": str(msg.get("Message-ID", "")),
                "content_type": msg.get_content_type(),
                "html": html,
                "attachments": attachments,
            }
            counter[0] += 1
            path = os.path.join(a.outdir, "mail%03d.json" % counter[0])
            with open(path + ".tmp", "w", encoding="utf-8") as f:
                json.dump(record, f)
            os.replace(path + ".tmp", path)
            return "250 Message accepted for delivery"

    def authenticator(server, session, envelope, mechanism, auth_data):
        login = ""
        ok = False
        if isinstance(auth_data, LoginPassword):
            login = auth_data.login.decode("utf-8", "replace")
            ok = login == a.user and auth_data.password.decode("utf-8", "replace") == a.password
        tls = bool(server.transport.get_extra_info("ssl_object") is not None or
                   getattr(server, "_tls_protocol", None) is not None)
        with open(os.path.join(a.outdir, "auth.log"), "a", encoding="utf-8") as f:
            f.write("%s %s %s %s\n" % (mechanism, login, "ok" if ok else "refused", "tls" if tls else "clear"))
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(Handler(), hostname="localhost",
                    tls_context=ctx if a.mode == "starttls" else None,
                    require_starttls=(a.mode == "starttls"),
                    auth_required=bool(a.user),
                    auth_require_tls=(a.mode == "starttls"),
                    authenticator=authenticator,
                    loop=loop)

    server = loop.run_until_complete(
        loop.create_server(factory, host=a.host, port=a.port,
                           ssl=ctx if a.mode == "implicit" else None))
    print("READY", server.sockets[0].getsockname()[1], flush=True)

    def stdin_ready():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.stop()

    loop.add_reader(sys.stdin.fileno(), stdin_ready)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
