"""What the crash and soak runs share: a pen that streams numbered frames, the program's log read
back with its time stamps, and the text's journal read straight from its files.

The journal is read here by a second, independent reader of its bytes (snapshot, then the edits
of the snapshot's generation, each checked by its CRC-32), so the runs check what is on disk
without trusting the program's own reader; the program's restore line must then agree with it.
"""

import calendar
import os
import re
import struct
import time
import zlib

SNAPSHOT_MAGIC = b"QHSNAP1\n"
JOURNAL_MAGIC = b"QHJRNL2\n"
JOURNAL_HEADER = 20

# Words of three scripts, so that the text has 1-, 2-, 3- and 4-byte UTF-8 characters and
# UTF-16 surrogate pairs, split anywhere by the stand-in's 20-byte chunks.
WORDS = ["line", "scanned", "pen", "Grüße", "Köln", "Äpfel", "日本語", "文章", "😀", "text", "of", "the",
         "ORBIWand", "über", "naïve", "façade"]


class Frames:
    """Frames with a running number first, so each is found again in the log and the text."""

    def __init__(self, rng):
        self.rng = rng
        self.count = 0

    def next(self):
        self.count += 1
        words = [self.rng.choice(WORDS) for _ in range(self.rng.randint(1, 12))]
        return "f%06d %s" % (self.count, " ".join(words))


def spaced(frame):
    """What one frame adds to the text with the scan language of a first start (en-US)."""
    return frame.strip() + " "


FRAME_NUMBER = re.compile(r"f(\d{6})")


def frame_numbers(text):
    return [int(n) for n in FRAME_NUMBER.findall(text)]


# ---- the journal, read from its files ----------------------------------------------------

def _u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def _u64(data, at):
    return struct.unpack_from("<Q", data, at)[0]


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def journal_text(folder):
    """(text, facts): the text the files in `folder` hold, read as the program reads them at start."""
    snapshot = _read(os.path.join(folder, "text.snapshot"))
    journal = _read(os.path.join(folder, "text.journal"))
    units = bytearray()  # UTF-16LE: the program counts in UTF-16 code units
    facts = {"snapshot_damaged": False, "journal_damaged": False, "records": 0, "generation": 0}
    have_snapshot = False
    if snapshot:
        ok = len(snapshot) >= 28 and snapshot[:8] == SNAPSHOT_MAGIC
        length = _u64(snapshot, 16) if ok else 0
        ok = ok and length % 2 == 0 and 28 + length == len(snapshot)
        ok = ok and _u32(snapshot, 24 + length) == zlib.crc32(snapshot[8:24 + length])
        if ok:
            facts["generation"] = _u64(snapshot, 8)
            units = bytearray(snapshot[24:24 + length])
            have_snapshot = True
        else:
            facts["snapshot_damaged"] = True
    if journal:
        if (len(journal) < JOURNAL_HEADER or journal[:8] != JOURNAL_MAGIC
                or _u32(journal, 16) != zlib.crc32(journal[8:16])):
            facts["journal_damaged"] = True
        elif _u64(journal, 8) == (facts["generation"] if have_snapshot else 0):
            at = JOURNAL_HEADER
            while at < len(journal):
                if len(journal) - at < 4:
                    facts["journal_damaged"] = True
                    break
                length = _u32(journal, at)
                if length < 16 or length % 2 or length > len(journal) - at - 8:
                    facts["journal_damaged"] = True
                    break
                payload = journal[at + 4:at + 4 + length]
                if _u32(journal, at + 4 + length) != zlib.crc32(payload):
                    facts["journal_damaged"] = True
                    break
                start, removed = _u64(payload, 0), _u64(payload, 8)
                size = len(units) // 2
                if start > size or removed > size - start:
                    facts["journal_damaged"] = True
                    break
                units[2 * start:2 * (start + removed)] = payload[16:]
                facts["records"] += 1
                at += 4 + length + 4
    facts["units"] = len(units) // 2
    return units.decode("utf-16-le", errors="surrogatepass"), facts


def utf16_length(text):
    return len(text.encode("utf-16-le", errors="surrogatepass")) // 2


# ---- the program's log ------------------------------------------------------------------

LOG_LINE = re.compile(r"^(\d{1,2}):(\d{1,2}):(\d{1,2}):(\d{1,3})  (.*)$")


def log_lines(app_folder, day_start):
    """Every (seconds since the epoch, message) of the program's log files, in file order.
    The program runs with TZ=UTC; `day_start` is the UTC midnight its time stamps count from."""
    lines = []
    for name in sorted(os.listdir(app_folder)) if os.path.isdir(app_folder) else []:
        if not (name.startswith("logger_") and name.endswith(".txt")):
            continue
        with open(os.path.join(app_folder, name), encoding="utf-8", errors="replace") as f:
            for raw in f.read().split("\n"):
                match = LOG_LINE.match(raw)
                if match:
                    h, m, s, ms = (int(g) for g in match.groups()[:4])
                    lines.append((day_start + h * 3600 + m * 60 + s + ms / 1000.0, match.group(5)))
    return lines


def utc_midnight(now=None):
    now = time.time() if now is None else now
    return calendar.timegm(time.gmtime(now)[:3] + (0, 0, 0, 0, 0, 0))


FRAME_END = re.compile(r"^ble handle receiver data end:\s*f(\d{6})")
RESTORED = re.compile(r"^restore text:(\d+), records:(\d+), damaged:(\w+)")


def frame_ends(lines):
    """{frame number: time its end marker was logged}."""
    ends = {}
    for stamp, message in lines:
        match = FRAME_END.match(message)
        if match:
            ends.setdefault(int(match.group(1)), stamp)
    return ends


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def slope(points):
    """Least-squares slope of (x, y) points."""
    n = len(points)
    if n < 2:
        return 0.0
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else 0.0
