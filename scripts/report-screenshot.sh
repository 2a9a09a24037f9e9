#!/usr/bin/env bash
# Makes docs/report-shift.png, the picture of 'locator-cli ledger report' in
# the README and the metainfo: a ledger of one day shift on three stations
# (English and Chinese names) is filled, the report written and shown in
# headless Chromium, which fetches nothing (the page needs nothing).
# Usage: scripts/report-screenshot.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
./scripts/install-deps.sh chromium python3 fonts-wqy-microhei

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=Asia/Shanghai

# The ledger's tables, as the program makes them, then one shift of units.
"$build/bin/locator-cli" ledger summary --ledger "$work/line.sqlite" > /dev/null 2>&1 || true
python3 - "$work/line.sqlite" <<'PY'
import random, sqlite3, sys, datetime
random.seed(7)
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE IF NOT EXISTS ledger_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS units (id INTEGER PRIMARY KEY, time TEXT NOT NULL, settled TEXT,
  station TEXT NOT NULL, port TEXT NOT NULL, mmsi BIGINT UNIQUE, name TEXT, battery_percent INTEGER,
  status TEXT NOT NULL, fields TEXT, record_hex TEXT, note TEXT);
INSERT OR REPLACE INTO ledger_meta VALUES ('schema_version', '1'), ('first_mmsi', '412000001'),
  ('last_mmsi', '412999999');
""")
stations = [("east-1", "COM3", 0), ("东区-2", "COM4", 1), ("西区-3", "COM7", 2)]
failures = [("mismatch", "dimA reads 4, not 5"), ("unverified", "no answer to the read-back"),
            ("wrong-password", "the locator refused the password"), ("unconfirmed", "")]
mmsi = 412000001
start = datetime.datetime(2026, 3, 2, 0, 0)   # 08:00 in UTC+8
rows = []
for station, port, late in stations:
    t = start + datetime.timedelta(minutes=10 * late)
    while t < start + datetime.timedelta(hours=8):
        if not (datetime.time(4, 0) <= t.time() < datetime.time(4, 45)):   # lunch
            rows.append((t, station, port))
        t += datetime.timedelta(seconds=random.randint(50, 130) * (2 if station == "西区-3" else 1))
rows.sort()
for t, station, port in rows:
    status, note = ("ok", None)
    if random.random() < 0.03:
        status, note = random.choice(failures)
    stamp = t.strftime("%Y-%m-%dT%H:%M:%S.000Z")
    given = None if status == "wrong-password" else mmsi
    db.execute("INSERT INTO units (time, settled, station, port, mmsi, name, status, note) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               (stamp, stamp, station, port, given, str(given) if given else None, status, note or None))
    if given:
        mmsi += 1
db.commit()
PY
"$build/bin/locator-cli" ledger report --ledger "$work/line.sqlite" --html "$work/report.html" \
    --since "2026-03-02 08:00" --until "2026-03-02 16:00"

# A browser that reaches nothing and keeps nothing: a new profile each time.
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --hide-scrollbars --window-size=900,1500 \
    --screenshot="$work/report.png" "file://$work/report.html" 2> "$work/chromium.log" \
    || { cat "$work/chromium.log"; exit 1; }
cp "$work/report.png" docs/report-shift.png
echo "report-screenshot: docs/report-shift.png"
