#!/usr/bin/env python3
"""A tone heard through a real sound server: a PulseAudio daemon of the test's
own with a null sink at 48 kHz 16-bit stereo (tools/pulse_server.py), the
program playing half a second of a noise tone (no stretch of it like
another) through SDL's pulseaudio driver, and parec recording the sink's
monitor, which records while the sink plays. The recording is the program's
audio snapshot but for the latency: the offset is found by normalised
cross-correlation of a stretch of the tone with the recording, and from it
every frame of the tone, both sides, is equal. Nothing on the way resamples or changes
volume, so equal means the same 16-bit values. Where the server reports an
underrun the frames that follow may sit at a new offset: the comparison
finds it again, once for each underrun reported, and no more.

  pulse_test.py PROBE TOOLS_FOLDER    # exits 77 where pulseaudio or parec is missing
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading

PROBE, TOOLS = os.path.abspath(sys.argv[1]), sys.argv[2]
sys.path.insert(0, TOOLS)
from pulse_server import SINK, WAIT_SECONDS, PulseServer  # noqa: E402

FRAME = 4  # bytes: 16-bit left and right
WINDOW = (480, 1440)  # the frames of the tone, from its start, the offset is sought with
RESYNC = 64  # frames matched to find a new offset after an underrun


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def read_wav(path):
    """The frames of a 16-bit stereo 48 kHz WAV, as bytes."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail("%s is not a WAV file" % path)
    position = 12
    fmt = None
    while position + 8 <= len(data):
        kind, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif kind == b"data":
            if fmt is None or fmt[1] != 2 or fmt[2] != 48000 or fmt[5] != 16:
                fail("the snapshot is not 16-bit stereo at 48 kHz: %r" % (fmt,))
            return body
        position += 8 + size + (size & 1)
    fail("%s has no data chunk" % path)


def left(frames):
    """The left side of frames (bytes) as integers."""
    return list(struct.unpack("<%dh" % (len(frames) // 2), frames))[0::2]


def offset_by_cross_correlation(recording, window):
    """The frame of recording where window (integers) fits best: the highest
    correlation divided by the recorded part's energy."""
    n = len(window)
    best, best_score = None, -math.inf
    energy = sum(v * v for v in recording[:n])
    for start in range(len(recording) - n + 1):
        if start > 0:
            energy += recording[start + n - 1] ** 2 - recording[start - 1] ** 2
        if energy == 0:
            continue
        score = sum(map(int.__mul__, window, recording[start:start + n])) / math.sqrt(energy)
        if score > best_score:
            best, best_score = start, score
    return best


def aligned_find(frames, block, start, end):
    """The first frame from start on, before end, where block (bytes) begins in frames, or None."""
    found = frames.find(block, start * FRAME, end * FRAME + len(block))
    while found >= 0 and found % FRAME:
        found = frames.find(block, found + 1, end * FRAME + len(block))
    return None if found < 0 else found // FRAME


class Recorder:
    """parec on the sink's monitor, its frames gathered as they come."""

    def __init__(self, env):
        self.frames = bytearray()
        self.ended = False
        self.changed = threading.Condition()
        self.process = subprocess.Popen(
            ["parec", "-d", SINK + ".monitor", "--rate=48000", "--format=s16le", "--channels=2", "--raw",
             "--latency-msec=10"], env=env, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            chunk = self.process.stdout.read1(65536)
            with self.changed:
                if not chunk:
                    self.ended = True
                    self.changed.notify_all()
                    return
                self.frames += chunk
                self.changed.notify_all()

    def wait_for_length(self, frames):
        with self.changed:
            if not self.changed.wait_for(lambda: len(self.frames) >= frames * FRAME or self.ended,
                                         timeout=WAIT_SECONDS):
                fail("parec recorded %d frames in %d s, not %d" % (len(self.frames) // FRAME, WAIT_SECONDS, frames))
            return len(self.frames) // FRAME

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.reader.join()
        return bytes(self.frames)


def main():
    for tool in ("pulseaudio", "parec"):
        if shutil.which(tool) is None:
            print("SKIP: no %s" % tool)
            return 77
    with tempfile.TemporaryDirectory() as folder:
        with PulseServer(os.path.join(folder, "server")) as server:
            env = server.client_env()
            mark = len(server.log())
            recorder = Recorder(env)
            try:
                # The monitor's recording stream exists: what the sink plays from now on is recorded.
                server.wait_for(r"source-output\.c: Created output .* on %s\.monitor" % SINK, mark)
                mark = len(server.log())
                run = subprocess.run([PROBE], cwd=folder, capture_output=True, text=True,
                                     env=dict(env, SOUND_PROBE="noise", RASTER_AUDIO="device", SDL_AUDIODRIVER="pulseaudio",
                                              RASTER_AUDIO_SNAPSHOT="out.wav"))
                if run.returncode != 0:
                    fail("the probe ended with %d: %s" % (run.returncode, run.stderr))
                # The program's stream is gone, all it played gone to the monitor; a
                # second more of the monitor's frames brings everything before them.
                freed = server.wait_for(r'sink-input\.c: Freeing input .*"Audio Stream"', mark)
                recorder.wait_for_length(recorder.wait_for_length(0) + 48000)
            finally:
                recorded = recorder.stop()
            stream_log = server.log()[mark:freed]
        snapshot = read_wav(os.path.join(folder, "out.wav"))

    # The tone in the snapshot: from its first frame that is not silent to its
    # last. The comparison starts where the recording does, if that is later.
    values = left(snapshot)
    first = next((i for i, v in enumerate(values) if v != 0), None)
    if first is None:
        fail("the snapshot is silent")
    last = max(i for i, v in enumerate(values) if v != 0)
    # The device may have come late for some of the tone's frames, at its
    # start (a server's stream can be slow to start) or at any stall; the
    # snapshot has what it took, most of the tone.
    if last - first + 1 < 12000:
        fail("the snapshot has %d frames of the tone, not most of its 24,000" % (last - first + 1))
    # Past the tone's first frames, which a stream's start may have lost.
    window = first + WINDOW[0]
    offset = offset_by_cross_correlation(left(recorded)[:96000], values[window:first + WINDOW[1]])
    if offset is None:
        fail("the recording (%d frames) is silent" % (len(recorded) // FRAME))
    shift = offset - window  # recording frame = snapshot frame + shift
    print("latency offset: %d frames (recording %d frames, snapshot %d)" % (shift, len(recorded) // FRAME,
                                                                            len(snapshot) // FRAME))

    underruns = sum(1 for line in stream_log if "nderrun of '" in line)
    resyncs = []
    frame = max(first, -shift)
    while frame <= last:
        at = frame + shift
        if 0 <= at and (at + 1) * FRAME <= len(recorded) and \
                recorded[at * FRAME:(at + 1) * FRAME] == snapshot[frame * FRAME:(frame + 1) * FRAME]:
            frame += 1
            continue
        # The recording over: the server's stream ended with frames the device had
        # taken unplayed, which the program's tenth of a second after the tone
        # leaves silent unless the device stalled there (two buffers at most).
        if not any(recorded[at * FRAME:]) and last - frame < 1024:
            break
        # A difference: after an underrun the server may have left out frames or
        # put silence in, so the recording goes on from a new offset.
        if len(resyncs) >= underruns:
            got = recorded[at * FRAME:(at + 1) * FRAME] if 0 <= at else b""
            fail("snapshot frame %d (of the tone's %d to %d) differs from recorded frame %d: %r, not %r; "
                 "%d underruns reported, %d new offsets found before" %
                 (frame, first, last, at, got, snapshot[frame * FRAME:(frame + 1) * FRAME], underruns, len(resyncs)))
        # Silence put in: the snapshot's next frames come later in the recording.
        found = aligned_find(recorded, snapshot[frame * FRAME:(frame + RESYNC) * FRAME], max(0, at), max(0, at) + 48000)
        if found is not None:
            shift = found - frame
        else:
            # Frames left out: the recording's next frames come later in the snapshot.
            found = aligned_find(snapshot, recorded[at * FRAME:(at + RESYNC) * FRAME], frame, last + 1)
            if found is None or not any(recorded[at * FRAME:(at + RESYNC) * FRAME]):
                fail("from snapshot frame %d (recorded frame %d) on, the two part ways for good" % (frame, at))
            shift = at - found
            frame = found
        resyncs.append(frame)
    print("the tone's frames %d to %d are the snapshot's, both sides (of %d to %d); %d underruns reported, "
          "%d new offsets at %r" % (max(first, -shift), frame - 1, first, last, underruns, len(resyncs), resyncs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
