"""Lists the processes that carry the CI run's mark in their environment,
other than this one and the shells that started it, ends them, and exits 1
when there were any."""
import os
import signal
import sys

mark = ("RASTER_CI_RUN=" + sys.argv[1]).encode()
ours = set()
pid = os.getpid()
while pid > 1:  # this process and its ancestors
    ours.add(pid)
    with open(f"/proc/{pid}/stat") as stat:
        pid = int(stat.read().rsplit(")", 1)[1].split()[1])

left = []
for entry in os.listdir("/proc"):
    if not entry.isdigit() or int(entry) in ours:
        continue
    try:
        with open(f"/proc/{entry}/environ", "rb") as environ:
            if mark not in environ.read().split(b"\0"):
                continue
        with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
            command = cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:  # gone meanwhile, or not ours to read
        continue
    left.append((int(entry), command))

for pid, command in left:
    print(f"still running: {pid} {command}")
    try:
        os.kill(pid, signal.SIGKILL)
    except OSError:
        pass
sys.exit(1 if left else 0)
