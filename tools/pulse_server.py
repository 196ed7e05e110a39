"""A PulseAudio server of one's own, for the sound tests and the soak: a user
daemon in a folder of its own (its runtime folder and home there) with one
null sink, "probe", at 48 kHz 16-bit stereo, so nothing is resampled, and the
native protocol on a socket in that folder. Its log (debug level) is read as
it comes, so that one can wait for a line, never a time.

    with PulseServer(folder) as server:
        env = server.client_env()        # PULSE_SERVER and the folders
        server.wait_for("Created output")  # a line of its log

Rewinds are off on the sink: PulseAudio 16's rewind after a stream's first
underrun leaves a stream of SDL's buffers of 512 frames or more without
requests for good.
"""
import os
import re
import subprocess
import threading

SINK = "probe"
RATE = 48000
# A bound on each wait, for a server that never says what is awaited.
WAIT_SECONDS = 60


class PulseServer:
    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.runtime = os.path.join(self.folder, "runtime")
        self.home = os.path.join(self.folder, "home")
        self.socket = os.path.join(self.runtime, "native")
        self.lines = []
        self.changed = threading.Condition()
        self.process = None
        self.reader = None

    def client_env(self):
        env = dict(os.environ)
        env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.home, PULSE_SERVER="unix:" + self.socket)
        return env

    def __enter__(self):
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        os.makedirs(self.home, exist_ok=True)
        sink = "module-null-sink sink_name=%s rate=%d format=s16le channels=2 norewinds=1" % (SINK, RATE)
        protocol = "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
             "--realtime=no", "--high-priority=no", "--log-target=stderr", "--log-level=debug", "-L", sink, "-L", protocol],
            env=self.client_env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            text=True, errors="replace")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        try:
            self.wait_for("Daemon startup complete")
        except Exception:
            self.__exit__(None, None, None)
            raise
        return self

    def _read(self):
        for line in self.process.stderr:
            with self.changed:
                self.lines.append(line.rstrip("\n"))
                self.changed.notify_all()
        with self.changed:
            self.lines.append(None)  # the log's end: the server has gone
            self.changed.notify_all()

    def wait_for(self, pattern, start=0):
        """The index of the first log line from start on that matches
        pattern (a regular expression), once the server has written it."""
        expression = re.compile(pattern)
        with self.changed:
            index = start

            def found():
                nonlocal index
                while index < len(self.lines):
                    line = self.lines[index]
                    if line is None or expression.search(line):
                        return True
                    index += 1
                return False

            if not self.changed.wait_for(found, timeout=WAIT_SECONDS):
                raise TimeoutError("the sound server did not log %r within %d s" % (pattern, WAIT_SECONDS))
            if self.lines[index] is None:
                raise RuntimeError("the sound server ended before logging %r:\n%s" % (pattern, "\n".join(self.lines[-20:-1])))
            return index

    def log(self):
        with self.changed:
            return [line for line in self.lines if line is not None]

    def __exit__(self, *exception):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
        if self.reader:
            self.reader.join()
        return False
