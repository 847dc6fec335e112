#!/usr/bin/env bash
# A new user's first cut, by hand's way, under Xvfb: scripts/run.sh on a fresh
# data folder, the first-start questions answered, 全部回原点 from the 回零 menu,
# a drawing opened through 打开, 开始, 暂停, 断点继续, 停止, the window closed.
# Screenshots of every step go to the output folder, with the card's command
# log and laser trace and a short account of them (account.txt).
#
# Not part of the tests: it clicks at the places of the window's default size
# (1200 x 900 at the top left of an Xvfb screen without a window manager).
#   scripts/xvfb-first-cut.sh [output folder]        (default /work/screens)
# Needs Xvfb, xdotool and ImageMagick's import. The data folder and settings
# database beside the program (build/bin/data, build/bin/Varnex.db) are moved
# into the output folder first, so the run starts as on a new machine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VARNEX_BUILD_DIR:-$root/build}"
out="$(mkdir -p "${1:-/work/screens}" && cd "${1:-/work/screens}" && pwd)"
display="${XVFB_DISPLAY:-:99}"
export DISPLAY="$display"

if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done
fi

stamp="$(date -u +%Y%m%d-%H%M%S)"
for old in "$build/bin/data" "$build/bin/Varnex.db"; do
  if [ -e "$old" ]; then mkdir -p "$out/before-$stamp"; mv "$old" "$out/before-$stamp/"; fi
done

drawing="$out/first.dxf"
python3 - "$drawing" <<'EOF'
import math, sys
n = lambda v: "%.6f" % v
x, y, w, h, r = 40, 30, 120, 80, 20
right, top = x + w, y + h
d = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n5\n70\n1\n"
for vx, vy, b in [(x, y, 0), (right - r, y, math.tan(math.pi / 8)), (right, y + r, 0), (right, top, 0), (x, top, 0)]:
    d += "10\n" + n(vx) + "\n20\n" + n(vy) + "\n" + ("42\n" + n(b) + "\n" if b else "")
d += "0\nCIRCLE\n8\n0\n10\n90.000000\n20\n70.000000\n40\n25.000000\n0\nENDSEC\n0\nEOF\n"
open(sys.argv[1], "w").write(d)
EOF

shot() { import -window root "$out/$1.png"; echo "screenshot $out/$1.png"; }
window() { xdotool search --name "$1" 2>/dev/null | head -1; }
waitWindow() { # name, seconds
  for _ in $(seq $(($2 * 5))); do [ -n "$(window "$1")" ] && return 0; sleep 0.2; done
  return 1
}
click() { xdotool mousemove "$1" "$2" click 1; }

rm -f "$out/card-log.txt" "$out/card-unknown.txt" "$out/laser-trace.txt"
MOTCARD_SIM_COMMAND_LOG="$out/card-log.txt" MOTCARD_SIM_UNKNOWN_LOG="$out/card-unknown.txt" \
  MOTCARD_SIM_LASER_TRACE="$out/laser-trace.txt" bash "$root/scripts/run.sh" >"$out/run.log" 2>&1 &
run=$!

# the first-start questions: create the settings, there is no older file
# (the second comes only where an older settings file is looked for)
for q in 1 2; do
  if [ "$q" = 1 ]; then
    waitWindow '^提示$' 600 || { echo "no first-start question"; exit 1; }
  else
    waitWindow '^提示$' 10 || break
  fi
  sleep 1
  shot "0$q-first-start-question"
  xdotool key --window "$(window '^提示$')" Return 2>/dev/null || xdotool key Return
  sleep 1
done
sleep 15
shot 03-window

# 回零 -> 全部回原点 (a question about the height controller is answered Yes)
click 282 17; sleep 1; shot 04-home-menu
click 280 43; sleep 3
if w=$(window '^Varnex$') && [ -n "$w" ] && [ "$(xdotool search --name '^Varnex$' | wc -l)" -gt 2 ]; then
  xdotool key Return
fi
sleep 5; shot 05-homing
sleep 60; shot 06-homed

# 打开: the file dialog, its name field and its 打开 button
click 101 49
waitWindow '^打开文件$' 20 || { echo "no open dialog"; exit 1; }
sleep 1
click 278 433; xdotool type --delay 10 "$drawing"; shot 07-open-dialog
click 542 433; sleep 5; shot 08-opened

# The homed head stands at the switches, at the corner of the travel: the
# operator steps it over the sheet (步进 on, 20 mm a step: 7 steps of ← and
# of ↓, each after the last has ended) and takes that place as the work
# origin (坐标系 button, 设置当前位置为零点, Yes): the origin is then
# (-140, -140).
click 1129 434; sleep 1
for _ in 1 2 3 4 5 6 7; do click 927 473; sleep 4; done
for _ in 1 2 3 4 5 6 7; do click 973 506; sleep 4; done
sleep 1; shot 08a-stepped
click 1018 406; sleep 1; shot 08b-origin-menu
click 1027 433; sleep 2; shot 08c-origin-question
click 972 518; sleep 1; xdotool key Escape; sleep 1; shot 08d-origin-set

# 开始, 暂停 part way, 断点继续, 停止 before the end
click 950 723; sleep "${CUT_BEFORE_PAUSE:-4}"; shot 09-cutting
click 1045 723; sleep 5; shot 10-paused
click 1045 782; sleep "${CUT_BEFORE_STOP:-4}"; shot 11-continued
click 1138 723; sleep 5; shot 12-stopped

# end the program as a service stop does (it closes the window as the
# operator would; a question it asks is answered with its default)
kill -TERM "$run" 2>/dev/null || true
for _ in $(seq 30); do
  kill -0 "$run" 2>/dev/null || break
  q=$(xdotool search --name '^Varnex$' 2>/dev/null | tail -1)
  [ -n "$q" ] && xdotool key --window "$q" Return 2>/dev/null
  sleep 1
done
kill -0 "$run" 2>/dev/null && { echo "the program did not end; stopping it"; kill -KILL "$run"; }
wait "$run" || true

python3 - "$out" <<'EOF' | tee "$out/account.txt"
import math, re, sys
out = sys.argv[1]
log = [l.strip() for l in open(out + "/card-log.txt")]
for m in (1, 2, 3):
    print("motor %d zeroed at its origin: %s" % (m, "#%dhmz" % m in log))
pieces = []
for line in open(out + "/laser-trace.txt"):
    pts = [tuple(map(float, t.split(","))) for t in line.split() if "," in t]
    if pts:
        pieces.append(pts)
print("laser-on pieces:", len(pieces))
# the drawing as the job placed it: its top-left corner at the work origin,
# where the last step jogs took the head (their targets in counts, 1000 a mm)
origin = [0.0, 0.0]
for c in log:
    m = re.match(r"^#([12])j=(-?\d+)A", c)
    if m:
        origin[int(m.group(1)) - 1] = int(m.group(2)) / 1000.0
print("work origin: (%.3f, %.3f)" % tuple(origin))
rect = [(40, 30), (140, 30)] + [(140 + 20 * math.cos(a), 50 + 20 * math.sin(a))
                                 for a in [-math.pi / 2 + k * math.pi / 2 / 64 for k in range(65)]] + [(160, 110), (40, 110), (40, 30)]
circle = [(90 + 25 * math.cos(2 * math.pi * k / 720), 70 + 25 * math.sin(2 * math.pi * k / 720)) for k in range(721)]
def seg(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dy * dy
    t = 0 if l2 == 0 else max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)
def off(p, path):
    return min(seg(p, path[i], path[i + 1]) for i in range(len(path) - 1))
shift = (40 - origin[0], 110 - origin[1])  # the work origin <- the drawing's top-left corner
for i, q in enumerate(pieces):
    moved = [(p[0] + shift[0], p[1] + shift[1]) for p in q]
    worst = min(max(off(p, c) for p in moved[:: max(1, len(moved) // 400)]) for c in (rect, circle))
    print("piece %d: %d points, from (%.3f, %.3f) to (%.3f, %.3f), at most %.4f mm off the drawing"
          % (i, len(q), q[0][0], q[0][1], q[-1][0], q[-1][1], worst))
for i in range(1, len(pieces)):
    gap = math.hypot(pieces[i][0][0] - pieces[i - 1][-1][0], pieces[i][0][1] - pieces[i - 1][-1][1])
    print("piece %d begins %.4f mm from where piece %d ended" % (i, gap, i - 1))
unknown = [l for l in open(out + "/card-unknown.txt") if l.strip()]
print("unknown commands:", len(unknown))
print("last laser and gas commands:", [c for c in log if re.match(r"^(M[1-4]\b|M[1-4]D|\*GPOUT1=|SPWM)", c)][-6:])
EOF
