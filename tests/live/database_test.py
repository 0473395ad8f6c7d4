#!/usr/bin/env python3
"""Results in a database: every member of every line, whatever killed the program that wrote them."""

import json
import random
import signal
import socket
import sqlite3
import subprocess
import time
import unittest

import harness

NOT_STORED = {"schema", "input", "event", "protocol", "message", "number"}
ENVELOPE = {"arrival", "offset", "length", "result", "error", "utc", "text"} | NOT_STORED
EVENTS = {"epoch", "rejected", "skipped", "source"}
TABLES = "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'inputs'"


def stored(value):
    if isinstance(value, (list, dict)):
        return json.dumps(value)
    return int(value) if isinstance(value, bool) else value


def flat(members, prefix=""):
    """Members of objects with the names of both."""
    for name, value in members.items():
        if isinstance(value, dict):
            yield from flat(value, f"{prefix}{name}_")
        else:
            yield prefix + name, stored(value)


def row_of(line):
    """(table, members) that a line of JSON must have become; the table of messages of a kind is not named here."""
    if "event" in line:
        members = {name: value for name, value in line.items() if name not in NOT_STORED}
        return line["event"], dict(flat(members))
    fields = line.pop("fields")
    if line["decoded"] == "raw" or (line["decoded"] == "partial" and line["protocol"] == "nmea"):
        del line["schema"]
        return "other", dict(flat(line)) | {"fields": stored(fields)}
    members = {name: value for name, value in line.items() if name not in NOT_STORED}
    fields = {f"fields_{name}" if name in ENVELOPE else name: value for name, value in fields.items()}
    return None, dict(flat(members)) | dict(flat(fields))


def normal(value):
    """JSON with its spaces is another text of the same value."""
    return json.dumps(json.loads(value)) if isinstance(value, str) and value[:1] in ("[", "{") else value


class DatabaseTest(harness.Case):
    def setUp(self):
        super().setUp()
        self.database = self.where / "results.db"
        self.input = self.where / "input.bin"

    def store(self, *options, source=None, database=None, before=""):
        """Exit status and messages."""
        words = [harness.PROGRAM, "relay", *options, source or self.input, "--to", f"sqlite:{database or self.database}"]
        words = ["bash", "-c", before + 'exec "$@"', "bash", *words] if before else words
        done = subprocess.run([str(word) for word in words], capture_output=True, text=True, check=False)
        return done.returncode, done.stderr

    def query(self, sql, *values, database=None):
        connection = sqlite3.connect(database or self.database)
        try:
            connection.row_factory = sqlite3.Row
            return connection.execute(sql, values).fetchall()
        finally:
            connection.close()

    def value(self, sql, *values):
        return self.query(sql, *values)[0][0]

    def contents(self, database=None):
        """All rows of all tables; when they were written is different each time."""
        found = {"inputs": [tuple(row) for row in self.query("SELECT id, identity, committed_offset FROM inputs",
                                                             database=database)]}
        for name, in self.query(TABLES, database=database):
            rows = self.query(f'SELECT * FROM "{name}"', database=database)
            found[name] = sorted((sorted((key, row[key]) for key in row.keys()) for row in rows), key=repr)
        return found

    def lines(self, file):
        done = subprocess.run([harness.PROGRAM, "decode", "--epochs", "--events", file], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=False)
        return [json.loads(line) for line in done.stdout.splitlines()]

    def assert_stored(self, lines):
        tables = {tuple(row)[1:]: tuple(row)[0] for row in self.query("SELECT name, protocol, message FROM tables")}
        rows = {}
        for name, in self.query(TABLES):
            rows |= {(name, row["offset"]): row for row in self.query(f'SELECT * FROM "{name}"') if "offset" in row.keys()}
        for line in lines:
            kind = (line.get("protocol"), line.get("message"))
            table, members = row_of(line)
            row = rows.pop((table or tables[kind], members["offset"]))
            present = {name: value for name, value in members.items() if value is not None or name in row.keys()}
            self.assertEqual({name: normal(row[name]) for name in present}, present)
            rest = set(row.keys()) - set(present) - {"id", "input"}
            self.assertEqual([name for name in rest if row[name] is not None], [])
        self.assertEqual([key for key in rows if key[0] != "tables"], [])

    def test_every_member_of_every_line_is_in_its_row(self):
        self.input.write_bytes(self.session)
        self.assertEqual(self.store(), (0, ""))
        self.assert_stored(self.lines(self.input))
        for table, in self.query(TABLES):
            for column in self.query(f'PRAGMA table_info("{table}")'):
                if column["type"] == "INTEGER" and not column["name"].startswith("field"):
                    wrong = self.value(f"""SELECT count(*) FROM "{table}" WHERE typeof("{column['name']}") NOT IN ('integer', 'null')""")
                    self.assertEqual(wrong, 0, (table, column["name"]))
        counts = self.query("SELECT * FROM integrity")[0]
        stat = json.loads(subprocess.run([harness.PROGRAM, "stat", "--json", self.input], stdout=subprocess.PIPE,
                                         check=False).stdout)
        self.assertEqual(counts["frames"], stat["frames"]["good"])
        self.assertEqual(self.value("SELECT count(*) FROM frames"), stat["frames"]["good"])
        self.assertEqual(self.value("SELECT sum(satellites_seen) FROM epochs"), self.value("SELECT count(*) FROM satellites"))
        self.assertGreater(self.value("SELECT max(cn0_dbhz) FROM satellites"), 30)
        self.assertEqual(self.value("SELECT unix_s FROM epochs WHERE utc = '2024-05-18T23:57:01Z'"), 1716076621)

    def test_names_from_the_stream_are_only_values(self):
        chance = random.Random(5)
        body = "".join(chr(code) for code in range(0x20, 0x7F) if chr(code) not in "$*\\!,")
        names = ["GP" + "".join(chance.choices(body, k=chance.randint(1, 9))) for _ in range(2_000)]
        names += [f"GP{a}{b}{c}" for a in "ABCDEFGHIJ" for b in "KLMNOPQRST" for c in map(str, range(10))]
        sentences = [f"{name},1,{name}';DROP TABLE inputs;--,\"" for name in names]
        sums = [0] * len(sentences)
        for at, text in enumerate(sentences):
            for code in text.encode():
                sums[at] ^= code
        self.input.write_bytes(b"".join(b"$%s*%02X\r\n" % (text.encode(), total) for text, total in zip(sentences, sums)))
        lines = self.lines(self.input)
        self.assertGreater(len({line["message"] for line in lines if "message" in line}), 900)
        self.store()
        self.assert_stored(lines)
        self.assertLess(self.value("SELECT count(*) FROM tables"), 10)

    def test_a_killed_run_is_completed(self):
        self.input.write_bytes(self.session * 8)
        whole = self.where / "whole.db"
        start = time.monotonic()
        self.store(database=whole)
        spent = time.monotonic() - start
        chance = random.Random(7)
        kills = 0
        for _ in range(8):
            program = self.run_program("relay", self.input, "--to", f"sqlite:{self.database}")
            time.sleep(chance.random() * spent)
            kills += program.process.poll() is None
            program.kill()
        self.assertGreater(kills, 4)
        self.assertEqual(self.store(), (0, ""))
        self.assertEqual(self.contents(), self.contents(whole))

    def test_a_full_disk_keeps_what_is_committed(self):
        self.input.write_bytes(self.session * 10)
        copy = self.where / "copy.bin"
        code, messages = self.store("--to", f"raw:{copy}", before="ulimit -f 20000; ")
        self.assertEqual(code, 4, messages)
        self.assertIn("cannot be written", messages)
        self.assertEqual(messages.count("\n"), 1)
        self.assertEqual(copy.read_bytes(), self.input.read_bytes())
        self.assertEqual(self.value("PRAGMA integrity_check"), "ok")
        self.assertEqual(self.store(), (0, ""))
        whole = self.where / "whole.db"
        self.store(database=whole)
        self.assertEqual(self.contents(), self.contents(whole))

    def test_a_file_that_has_grown(self):
        self.input.write_bytes(self.session)
        whole = self.where / "whole.db"
        self.store(database=whole)
        chance = random.Random(3)
        for _ in range(5):
            self.database.unlink(missing_ok=True)
            self.input.write_bytes(self.session[:chance.randint(70_000, len(self.session))])
            self.store()
            self.input.write_bytes(self.session)
            self.store()
            self.assertEqual(self.contents(), self.contents(whole))

    def test_what_is_refused(self):
        self.input.write_bytes(self.session[:5_000])
        self.store()
        newer, foreign, text = (self.where / name for name in ("newer.db", "foreign.db", "text.db"))
        newer.write_bytes(self.database.read_bytes())
        for file, statement in ((newer, "PRAGMA user_version = 9"), (foreign, "CREATE TABLE t (a)")):
            self.query(statement, database=file)
        text.write_text("not a database\n" * 100)
        link = self.where / "link.db"
        link.symlink_to(self.input)
        for file, code, message in ((newer, 4, "version 9"), (foreign, 4, "of another program"),
                                    (text, 4, "is not a database"), (self.where, 4, "cannot be opened"),
                                    (self.where / "no/such.db", 4, "No such file"), ("-", 2, "names no database file"),
                                    ("tcp://localhost:1", 2, "names no database file"), (link, 2, "is also an input")):
            before = file.read_bytes() if hasattr(file, "is_file") and file.is_file() else None
            done, messages = self.store(database=file)
            self.assertEqual((done, message in messages), (code, True), (file, messages))
            if before is not None:
                self.assertEqual(file.read_bytes(), before)

    def test_a_locked_database(self):
        self.input.write_bytes(self.session)
        self.store()
        connection = sqlite3.connect(self.database, isolation_level=None)
        connection.execute("BEGIN IMMEDIATE")
        begin = time.monotonic()
        code, messages = self.store()
        self.assertEqual(code, 4)
        self.assertIn("is locked by another program", messages)
        self.assertGreater(time.monotonic() - begin, 5)
        connection.execute("ROLLBACK")
        connection.close()

    def test_two_programs_write_at_once(self):
        second = self.where / "second.bin"
        self.input.write_bytes(self.session * 3)
        second.write_bytes(self.session[100_000:] * 3)
        programs = [self.run_program("relay", file, "--to", f"sqlite:{self.database}") for file in (self.input, second)]
        for program in programs:
            self.assertEqual(program.process.wait(60), 0, program.summary())
        frames = [len(harness.decode_file(file)) for file in (self.input, second)]
        self.assertEqual(sorted(row["frames"] for row in self.query("SELECT * FROM integrity")), sorted(frames))

    def test_a_live_source_can_be_queried_while_it_runs(self):
        server = harness.listener()
        self.addCleanup(server.close)
        source = "tcp://user:secret@127.0.0.1:%d" % server.getsockname()[1]
        source = source.replace("user:secret@", "")
        program = self.run_program("relay", source, "--to", f"sqlite:{self.database}")
        connection, _ = server.accept()
        with connection:
            connection.sendall(self.session[:20_000])
            expected = len(self.frames_of(self.session[:20_000]))
            harness.wait_until(lambda: self.database.exists() and self.value("SELECT count(*) FROM frames") >= expected - 2)
            self.assertGreater(self.value("SELECT count(*) FROM frames WHERE arrival LIKE '20%Z'"), 100)
            connection.shutdown(socket.SHUT_RDWR)
        harness.wait_until(lambda: self.value("SELECT count(*) FROM source WHERE state = 'lost'") == 1)
        self.assertEqual(program.end(signal.SIGTERM), 128 + signal.SIGTERM, program.summary())
        self.assertEqual(self.value("SELECT name FROM inputs"), source)

    def frames_of(self, data):
        self.input.write_bytes(data)
        return harness.decode_file(self.input)


if __name__ == "__main__":
    unittest.main()
