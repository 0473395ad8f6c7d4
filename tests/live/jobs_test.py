#!/usr/bin/env python3
"""Tasks of a queue: the results of any number of workers, killed at random, are those of one run; what cannot be done stops nobody."""

import base64
import contextlib
import json
import os
import pathlib
import random
import shutil
import signal
import sqlite3
import subprocess
import time
import unittest

import harness
import nats
from harness import PATIENCE, PROGRAM, wait_until
from web import WebServer

SPLIT = 100_000  # bytes
NO_PROXY = {**os.environ, "no_proxy": "*"}


@unittest.skipUnless(nats.SERVER, "needs nats-server")
class JobsTest(harness.Case):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server_files = pathlib.Path(harness.tempfile.mkdtemp(prefix="velagnss-nats-"))
        cls.server = nats.Server(cls.server_files)

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        shutil.rmtree(cls.server_files, ignore_errors=True)

    def setUp(self):
        super().setUp()
        self.queue = self.server.address(self.id().rpartition(".")[2])
        self.results = self.where / "results"
        self.results.mkdir()
        self.to = f"json:{self.results}/"

    def run_once(self, command, *arguments, code=0):
        done = subprocess.run([PROGRAM, command, *arguments], capture_output=True, timeout=60, check=False, env=NO_PROXY)
        self.assertEqual(done.returncode, code, done.stderr.decode())
        return done

    def submit(self, *arguments, code=0):
        words = self.run_once("submit", "--queue", self.queue, *arguments, code=code).stderr.decode().split()
        at = words.index("submitted,")
        return [int(words[at - 1]), int(words[at + 1]), int(words[words.index("done") - 1])]

    def work(self, *options):
        return self.run_program("work", "--queue", self.queue, "--to", self.to, *(options or ("--lease", "1")))

    def work_once(self, to=None, code=0):
        return self.run_once("work", "--queue", self.queue, "--to", to or self.to, "--until-empty", "--lease", "1", code=code)

    def jobs(self):
        return json.loads(self.run_once("jobs", "--json", "--queue", self.queue).stdout)

    def file(self, name, data):
        file = self.where / name
        file.write_bytes(data)
        return str(file)

    def merged(self):
        return b"".join(file.read_bytes() for file in sorted(self.results.iterdir()) if not file.name.startswith("."))

    def wait_until_done(self, count):
        """And none has come again because its acknowledgment was forgotten."""
        def is_done(state):
            return [state["waiting"], state["running"]] == [0, 0] and state["done"] >= count
        wait_until(lambda: is_done(self.jobs()), 3 * PATIENCE, f"{count} tasks are not done")

    def test_any_number_of_workers_kills_and_all(self):
        files = [self.file("a.bin", self.session), self.file("b.bin", self.session[::-1] + self.session)]
        options = ["--msg", "GGA:10,BIN95,RMC", "--talker", "GP,GN"]
        expected = self.run_once("decode", *options, *files).stdout
        tasks = sum(-(-os.path.getsize(file) // SPLIT) for file in files)
        chance = random.Random(17)
        self.assertEqual(self.submit("--split", str(SPLIT), "--tries", "50", *options, *files), [tasks, 0, 0])
        self.assertEqual(self.submit("--split", str(SPLIT), "--tries", "50", *options, *files), [0, tasks, 0])
        for number in 1, 2, 4:
            with self.subTest(workers=number):
                workers = [self.work() for _ in range(number)]
                for _ in range(3):
                    time.sleep(chance.uniform(0.05, 0.4))
                    victim = chance.randrange(number)
                    workers[victim].kill()
                    workers[victim] = self.work()
                if number == 2:
                    self.server.kill()
                    self.server.start()
                self.wait_until_done(tasks)
                for worker in workers:
                    worker.wait_until_it_handles(signal.SIGTERM)
                    self.assertEqual(worker.end(), 128 + signal.SIGTERM)
                self.assertEqual(self.merged(), expected)
                state = self.jobs()
                self.assertEqual([state[k] for k in ("waiting", "running", "done", "failed")], [0, 0, tasks, []])
                self.assertEqual([f for f in self.results.iterdir() if f.name.startswith(".")], [])
                for file in self.results.iterdir():
                    file.unlink()
            self.assertEqual(self.submit("--split", str(SPLIT), *options, *files), [0, 0, tasks])
            self.assertEqual(self.submit("--split", str(SPLIT), "--tries", "50", "--again", *options, *files), [tasks, 0, 0])

    def restart(self, between=lambda: None):
        self.server.process.terminate()
        self.server.process.wait(PATIENCE)
        between()
        self.server.start()

    def store(self, part):
        return self.server_files / "store/jetstream/$G/streams" / (self.queue.rpartition("/")[2] + part)

    def keep(self, parts):
        for part in parts:
            shutil.copytree(self.store(part), self.where / f"kept{part}", dirs_exist_ok=True)

    def put_back(self, parts):
        """As if the server had been killed before its last writes to these parts had reached the disk."""
        for part in parts:
            shutil.rmtree(self.store(part), ignore_errors=True)
            shutil.move(self.where / f"kept{part}", self.store(part))

    def test_what_a_killed_server_loses(self):
        files = [self.file("a.bin", self.session), self.file("b.bin", self.session[:SPLIT]), str(self.where / "c.bin")]
        self.file("c.bin", self.session[:1000])
        lines = self.run_once("decode", *files).stdout.splitlines(True)
        expected = {0: b"", 1: b"".join(line for line in lines if b"c.bin" in line), 3: b"".join(lines)}
        queue, state, log = "/msgs", "/obs", "_log/msgs"
        for number, (parts, when, submit, counts, runs) in enumerate((
            ([queue], "submitted", None, None, 0),  # tasks are answered and acknowledged, but still there
            ([queue], "submitted", [], [1, 0, 2], 1),  # likewise; the one that failed is submitted again
            ([queue], "submitted", ["--again"], [3, 0, 0], 3),
            ([queue], "opened", ["--again"], [3, 0, 0], 3),  # the numbers of tasks are given again
            ([queue, state], "submitted", None, None, 0),
            ([queue, log], "submitted", None, None, 3),
            ([queue, state, log], "submitted", None, None, 3),
            ([state], "submitted", None, None, 0),
            ([log], "submitted", [], [3, 0, 0], 3),
        )):
            with self.subTest(parts=parts, when=when, submit=submit):
                self.queue = self.server.address(f"lost_{number}")
                self.work_once()
                if when == "opened":
                    self.restart(lambda: self.keep(parts))
                self.submit(*files)
                if when == "submitted":
                    self.restart(lambda: self.keep(parts))
                os.unlink(files[2])
                self.work_once(code=1)
                self.restart(lambda: self.put_back(parts))
                self.file("c.bin", self.session[:1000])
                for file in self.results.iterdir():
                    file.unlink()
                if submit is not None:
                    self.assertEqual(self.submit(*submit, *files), counts)
                self.work_once()
                self.assertEqual(self.merged(), expected[runs])
                found = self.jobs()
                self.assertEqual([found[k] for k in ("waiting", "running", "done")], [0, 0, 3 if runs else 2])
                self.assertEqual(len(found["failed"]), 0 if runs else 1)

    def test_poison_stops_nobody(self):
        good = self.file("good.bin", self.session)
        gone = self.file("gone.bin", self.session[:1000])
        other = self.file("other.bin", self.session[:2000])
        self.submit("--tries", "2", good, gone, other)
        os.unlink(gone)
        self.file("other.bin", self.session[100:2000])
        self.work_once(code=1)
        failed = {pathlib.Path(one["input"]).name: one["error"] for one in self.jobs()["failed"]}
        self.assertEqual(set(failed), {"gone.bin", "other.bin"})
        self.assertIn("No such file", failed["gone.bin"])
        self.assertIn("not those that were submitted", failed["other.bin"])
        self.assertEqual(self.merged().count(b"\n"), self.run_once("decode", good).stdout.count(b"\n"))
        self.assertIn(failed["gone.bin"].encode(), self.run_once("jobs", "--queue", self.queue).stdout)
        # What has failed is submitted again once its cause is gone, and then no longer counts as failed.
        gone = self.file("gone.bin", self.session[:1000])
        self.assertEqual(self.submit("--tries", "2", good, gone, other)[0], 2)
        self.work_once()
        self.assertEqual([one["input"] for one in self.jobs()["failed"]], [other])
        self.run_once("jobs", "--queue", self.queue, "--forget-failed")
        self.assertEqual(self.jobs()["failed"], [])

    def test_file_that_has_become_shorter(self):
        file = self.file("a.bin", self.session)
        self.submit("--split", str(SPLIT), file)
        os.truncate(file, SPLIT * 2 - 1)
        self.work_once(code=1)
        self.assertEqual({one["error"] for one in self.jobs()["failed"]}, {"its contents are not those that were submitted"})
        self.assertEqual(sorted(one["begin"] for one in self.jobs()["failed"]), [SPLIT, SPLIT * 2, SPLIT * 3])

    def test_tasks_of_other_programs(self):
        """The queue may hold anything."""
        file = self.file("a.bin", self.session)
        self.submit(file)
        message = self.server.request(f"STREAM.MSG.GET.{self._testMethodName}", {"seq": 1})["message"]
        good = json.loads(base64.b64decode(message["data"]))
        self.work_once()
        tasks = [{**good, **change} for change in (
            {"input": "-"}, {"input": "tcp://127.0.0.1:1"}, {"input": "a.bin"}, {"input": f"{file}\0"}, {"begin": 9, "end": 5},
            {"begin": 2**64 - 1}, {"end": 2**64 - 1}, {"identity": ""}, {"options": ["--msg"]}, {"options": ["--help"]},
            {"options": ["x"]}, {"tries": 0, "input": "/"}, {"input": ""}, {"schema": 99})]
        for number, task in enumerate([*map(json.dumps, tasks), "", "{", "[]", "null", "\0"]):
            self.server.publish(f"{self._testMethodName}.task.{number}", task.encode())
        self.work_once(code=1)
        state = self.jobs()
        self.assertEqual([state["waiting"], state["running"], state["done"], len(state["failed"])], [0, 0, 5, 15])
        self.assertTrue(all(one["error"] for one in state["failed"]))

    def submit_trap(self, *options):
        """A task whose worker waits for bytes that never come."""
        self.trap = self.file("trap.bin", self.session[:1000])
        self.submit(*options, self.trap)
        os.unlink(self.trap)
        os.mkfifo(self.trap)

    @contextlib.contextmanager
    def in_trap(self):
        """Waits until a worker is in it."""
        ends = []

        def is_open():
            with contextlib.suppress(OSError):
                ends.append(os.open(self.trap, os.O_WRONLY | os.O_NONBLOCK))
            return ends

        wait_until(is_open, what="no worker opens the file")
        try:
            yield
        finally:
            os.close(ends[0])

    def test_task_that_kills_its_workers_is_given_up(self):
        self.submit_trap("--tries", "2")
        for _ in range(2):
            worker = self.work()
            with self.in_trap():
                worker.kill()
        self.work_once(code=1)
        self.assertEqual([one["error"] for one in self.jobs()["failed"]], ["no worker has finished it in 2 tries"])

    def test_answer_to_a_lost_task_does_not_answer_another(self):
        self.work_once()
        self.restart(lambda: self.keep(["/msgs"]))
        self.submit_trap("--tries", "1")
        self.work()
        with self.in_trap():
            self.restart(lambda: self.put_back(["/msgs"]))
            file = self.file("a.bin", self.session[:1000])
            self.assertEqual(self.submit(file), [1, 0, 0])  # with the number of the one at work
        self.wait_until_done(1)
        self.assertEqual(self.merged(), self.run_once("decode", file).stdout)

    def test_signal_gives_the_task_back(self):
        self.submit_trap()
        worker = self.work("--lease", "1h")
        with self.in_trap():
            self.assertEqual(worker.end(), 128 + signal.SIGTERM)
        os.replace(self.file("good.bin", self.session[:1000]), self.trap)
        self.work_once()
        self.assertEqual(self.merged(), self.run_once("decode", self.trap).stdout)

    def test_files_of_a_web_server(self):
        web = WebServer({"/a.bin": self.session, "/b.bin": self.session})
        self.addCleanup(web.close)
        expected = self.run_once("decode", "--epochs-only", web.url("/a.bin")).stdout
        self.submit("--split", str(SPLIT), web.url("/a.bin"))
        web.answers = [{}, {"cut": 90_000}] * 3
        done = self.work_once(f"epochs:{self.results}/")
        self.assertEqual(self.merged(), expected, done.stderr)
        del web.files["/b.bin"]
        self.submit(web.url("/b.bin"), code=3)

    def test_messages_of_tasks_done_twice_are_there_once(self):
        file = self.file("a.bin", self.session)
        stream = self.server.address("frames_of_tasks")
        submit = ["--split", str(SPLIT), file]
        self.submit(*submit)
        for _ in range(2):
            workers = [self.run_program("work", "--queue", self.queue, "--to", f"frames:{stream}", "--until-empty") for _ in range(2)]
            for worker in workers:
                self.assertEqual(worker.process.wait(60), 0, worker.lines["err"])
            self.submit("--again", *submit)
        frames = []
        for source in file, f"{stream}?from=start&until=end":
            lines = self.run_once("decode", "--frames", "--hex", source).stdout.splitlines()
            found = [json.loads(line)["hex"] for line in lines]
            frames.append(sorted(text.removesuffix("0a").removesuffix("0d") for text in found))  # ends of lines are completed
        self.assertEqual(frames[0], frames[1])

    def test_rows_of_tasks_are_those_of_one_run(self):
        file = self.file("a.bin", self.session)
        dumps = []
        self.submit("--split", str(SPLIT), file)
        for database in self.where / "tasks.db", self.where / "relay.db":
            if dumps:
                self.run_once("relay", file, "--to", f"sqlite:{database}")
            for _ in range(2 - 2 * len(dumps)):
                self.work_once(f"sqlite:{database}")
                self.submit("--split", str(SPLIT), "--again", file)
            with contextlib.closing(sqlite3.connect(database)) as rows:
                tables = [name for name, in rows.execute("SELECT name FROM tables ORDER BY name")]
                dumps.append({name: rows.execute(f'SELECT * FROM "{name}" ORDER BY 1').fetchall() for name in tables})
        self.assertGreater(len(dumps[1]), 10)
        self.assertEqual(dumps[0], dumps[1])

    def test_faults_of_the_output_cost_no_task(self):
        if os.geteuid() != 0:
            self.skipTest("needs a file system that is full: only the superuser can mount one")
        small = self.where / "small"
        small.mkdir()
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "none", small], check=False, stderr=subprocess.DEVNULL).returncode:
            self.skipTest("cannot mount a file system")
        self.addCleanup(subprocess.run, ["umount", "-l", small], check=False)
        self.submit(self.file("a.bin", self.session))
        done = self.work_once(f"json:{small}/", code=4)
        self.assertIn(b"No space left", done.stderr)
        self.assertEqual(list(small.iterdir()), [])
        self.work_once()
        self.assertEqual(self.merged(), self.run_once("decode", str(self.where / "a.bin")).stdout)

    def test_arguments(self):
        for command, arguments, text in (
            ("submit", ["tcp://host:1"], "tasks are made of files"),
            ("submit", ["https://user:secret@host/x"], "everybody who reads the queue"),
            ("submit", ["--split", "1", "x"], "is not a size"),
            ("submit", ["--msg", "", "x"], "--msg"),
            ("work", ["--to", "json:out.jsonl"], "may be done more than once"),
            ("work", ["--to", "json:/nowhere/"], "is not a directory"),
            ("work", ["--to", "tcp://host:1"], "may be done more than once"),
            ("work", ["--to", self.to, "--to", self.to], "is given twice"),
            ("jobs", ["--queue", "tcp://host/x"], "nats://HOST/QUEUE"),
            ("jobs", ["--queue", "x"], "nats://HOST/QUEUE"),
        ):
            queue = [] if "--queue" in arguments else ["--queue", self.queue]
            with self.subTest(text):
                done = self.run_once(command, *queue, *arguments, code=2)
                self.assertIn(text, done.stderr.decode())
                self.assertNotIn(b"secret", done.stderr)

    def test_queue_that_is_deleted_meanwhile(self):
        file, name = self.file("a.bin", self.session[:1000]), self._testMethodName
        self.submit(file)
        worker = self.work()
        self.wait_until_done(1)
        for part in (name, f"{name}_log"):
            self.server.request(f"STREAM.DELETE.{part}")
        worker.wait_for("trying again")
        time.sleep(5)  # in which the worker looks for the queue more than once
        self.assertNotIn("is back", "".join(worker.lines["err"]))
        self.assertEqual(self.submit(file), [1, 0, 0])
        self.wait_until_done(1)
        worker.wait_for("is back")

    def test_no_file(self):
        os.mkfifo(self.where / "fifo")
        for name, text in ("fifo", b"is not a regular file"), ("/dev/null", b"is not a regular file"), ("none", b"No such file"):
            self.assertIn(text, self.run_once("submit", "--queue", self.queue, str(self.where / name), code=3).stderr)

    def test_no_queue(self):
        nobody = f"nats://127.0.0.1:{harness.free_port()}/x"
        self.assertIn(b"no server answers", self.run_once("jobs", "--queue", nobody, code=3).stderr)
        self.assertIn(b"no stream of this name", self.run_once("jobs", "--queue", self.server.address("nothing"), code=3).stderr)


if __name__ == "__main__":
    unittest.main()
