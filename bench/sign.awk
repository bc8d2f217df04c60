# The replacement korva98 makes, as a user would write it in awk: reads the
# MAIL block of korva.cfg, then copies the message file to standard output
# with each placeholder line in a message body replaced by a signature.
#
#   mawk -v seconds=S -v cfg_size=N -v msg_size=M -f sign.awk korva.cfg MAIL.TXT
#
# The signatures are drawn as korva98 draws them (a 24-bit linear
# congruential generator seeded from the clock's seconds and the two file
# sizes), so that for a pinned clock the output is the same byte for byte.
# It reads only well-formed files like the benchmark's.

function xor16(a, b,   r, bit, i) {
  r = 0; bit = 1
  for (i = 0; i < 16; i++) {
    if (a % 2 != b % 2) r += bit
    a = int(a / 2); b = int(b / 2); bit *= 2
  }
  return r
}

# The high 32 bits of v as an IEEE double, folded into bits 8-23 of the state.
function seed(v,   e, p, hi) {
  hi = 0
  if (v > 0) {
    e = 0; p = 1
    while (p * 2 <= v) { p *= 2; e++ }
    hi = (1023 + e) * 1048576 + (v - p) * 2 ^ (20 - e)
  }
  x = x % 256 + xor16(hi % 65536, int(hi / 65536)) * 256
}

function draw() { x = (x * 16598013 + 12820163) % 16777216 }

# A whole number rounded to single precision, ties to even.
function single(n,   s, unit, q, r) {
  if (n < 16777216) return n
  s = 1
  while (n >= 16777216 * 2 ^ s) s++
  unit = 2 ^ s; q = int(n / unit); r = n - q * unit
  if (r > unit / 2 || (r == unit / 2 && q % 2 == 1)) q++
  return q * unit
}

function draw_index(count) {
  draw()
  return int(single(x * count) / 16777216) + 1
}

function reseed(size,   sum) {
  draw()
  sum = size + int(single(x * 1000) / 16777216)
  if (size < 16777216) sum = single(sum)
  seed(sum % 35000)
}

function load(line,   upper, n) {
  upper = toupper(line)
  if (cfg == "find") { if (upper == "MAIL") cfg = "block"; return }
  if (cfg == "block") {
    if (line == "END") cfg = "done"
    else if (upper == "DEF_SIGN") cfg = "placeholder"
    else if (upper ~ /^SIGN_[0-9][0-9]$/ && (n = substr(upper, 6) + 0) >= 1) {
      last_sign = section = n; slot = 0; cfg = "sign"
    } else if (upper ~ /^BOARD_[0-9][0-9]$/ && (n = substr(upper, 7) + 0) >= 1 && n <= 20) {
      last_board = section = n; cfg = "entry header"
    } else if (upper ~ /^LINE_[0-9][0-9]$/ && (n = substr(upper, 6) + 0) >= 1 && n <= 10) {
      last_line = section = n; cfg = "line"
    }
    return
  }
  if (cfg == "placeholder") { placeholder = line; cfg = "block"; return }
  if (cfg == "sign") {
    if (line == "SIGN_END") { cfg = "block"; return }
    sign[section, ++slot] = line
    if (slot == 3) cfg = "block"
    return
  }
  if (cfg == "entry header") {
    if (upper == "BOARD_END") { cfg = "block"; return }
    board_name[section] = toupper(substr(line, 3))
    entry = last_entry[section] = substr(line, 1, 2) + 0
    slot = 0; cfg = "entry"
    return
  }
  if (cfg == "entry") {
    if (upper == "END") { cfg = "entry header"; return }
    board[section, entry, ++slot] = line
    if (slot == 3) cfg = "entry header"
    return
  }
  if (cfg == "line") {
    if (line == "LINE_END") cfg = "block"
    else excluded[section] = toupper(line)
  }
}

function destination(line,   kind, field, i) {
  kind = toupper(substr(line, 1, 2))
  dest = ""
  if (kind == "DW" || kind == "DR") { split(line, field, ";"); dest = toupper(field[2]) }
  else if (kind == "DJ") { split(line, field, ";"); dest = toupper(field[4]) }
  else if (kind == "DM") dest = "_mail_"
  for (i = 1; i <= last_line; i++) if (excluded[i] == toupper(dest)) { dest = ""; break }
}

function write_signature(   b, i, k, j, found) {
  found = 0
  for (b = 1; b <= last_board; b++) if (board_name[b] == toupper(dest)) { found = b; break }
  if (found) {
    k = draw_index(last_entry[found])
    for (j = 1; j <= 3; j++) if (board[found, k, j] != "") print board[found, k, j]
    return
  }
  k = draw_index(last_sign)
  for (j = 1; j <= 3; j++) if (sign[k, j] != "") print sign[k, j]
}

BEGIN {
  RS = "\r\n"; ORS = "\r\n"
  x = 327680
  seed(seconds); reseed(cfg_size); reseed(msg_size)
  cfg = "find"; in_body = 0
}

FNR == NR { load($0); next }

in_body {
  draw()
  if (toupper($0) == "/ES") { print; in_body = 0 }
  else if ($0 != placeholder) print
  else write_signature()
  next
}

{
  draw()
  print
  destination($0)
  if (dest != "") in_body = 1
}
