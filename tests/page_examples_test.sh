#!/usr/bin/env bash
# Runs the examples of the README, of the documents in docs/ and of the
# manual pages as they stand on the pages, with the clock pinned, and
# compares what the pages show.
#
#   page_examples_test.sh SOURCE_DIR KORVA98 [sanitized]
#
# An example is marked on the page, and the mark names the example and
# says what the code block after it is:
#
#   README.md, docs/*.md (the next indented block):  <!-- example NAME: KIND -->
#   manual pages (the next .EX ... .EE):             .\" example NAME: KIND
#
#   file F               the file F of the example, shown in UTF-8; it is
#                        put on disk in Shift-JIS with CR LF, as the pages say
#   run [status N] [files in D]
#                        a command line, run with sh in a scratch directory
#                        holding the example's files (in D when given);
#                        exit status N (0 when not given)
#   output               standard output of the run before it (Shift-JIS
#                        shown in UTF-8, CRs dropped)
#   result F             the file F after the run before it, byte for byte
#
# A shown line ending in a backslash continues on the next line, whose
# leading blanks are dropped: output wider than the page is folded so.
#
# Every block with a line that starts with "korva98 " must be marked,
# except those excluded_reason below names. Blocks of other commands (cmake,
# cpack, iconv, tools/setup) and of the tool's texts alone (standard-error
# lines, "korva98: ...") are no korva98 runs and are not run.
set -euo pipefail
source_dir=$1
tool=$2
sanitized=${3:-}

# Blocks holding a line that starts with korva98 but are no run to make.
excluded_reason() {
  case $1 in
    *'korva98 cc file'*) echo "the synopsis: cc and file are placeholders" ;;
    *) return 1 ;;
  esac
}

skip=77
if [ -n "$sanitized" ]; then
  echo "skipped: libfaketime deadlocks with the sanitizer's allocator"
  exit "$skip"
fi
faketime=
for candidate in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
                 /usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1 \
                 /usr/lib/faketime/libfaketime.so.1 /usr/local/lib/faketime/libfaketime.so.1; do
  [ -r "$candidate" ] && { faketime=$candidate; break; }
done
if [ -z "$faketime" ]; then
  [ -n "${KORVA_REQUIRE_FAKETIME:-}" ] && { echo "libfaketime is missing" >&2; exit 1; }
  echo "skipped: libfaketime is not installed (apt-get install faketime)"
  exit "$skip"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# libfaketime leaves a semaphore and a shared-memory object in /dev/shm,
# named by process id, after some of the processes it was preloaded into
# (the shell of a run among them). A faketime wrapper whose process id
# meets such a name later fails ("sem_open: File exists"), so what the runs
# here leave is removed after each: the new names whose process is gone.
faketime_leftovers() {
  ls /dev/shm 2>/dev/null | grep -E '^(sem\.faketime_sem_|faketime_shm_)[0-9]+$' | sort || true
}
remove_new_faketime_leftovers() {
  faketime_leftovers | comm -13 "$1" - | while read -r name; do
    [ -d "/proc/${name##*_}" ] || rm -f "/dev/shm/$name"
  done
}

mkdir "$work/bin"
ln -s "$(realpath "$tool")" "$work/bin/korva98"

# Writes each marked block of a page under $work/pages/PAGE/NAME/: files/F,
# runs/N/{command,status,dir,output,result/F}; prints the unmarked blocks
# that hold a korva98 line as "unmarked: LINE".
extract() {
  local page=$1 format=$2 out=$3
  mkdir -p "$out"
  LC_ALL=C awk -v format="$format" -v out="$out" -f - "$page" <<'AWK'
function fail(message) { print FILENAME ":" FNR ": " message > "/dev/stderr"; failed = 1; exit 1 }
function hexval(h,   i, v) { v = 0; for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789ABCDEF", toupper(substr(h, i, 1))) - 1; return v }
function utf8(cp) {
  if (cp < 128) return sprintf("%c", cp)
  if (cp < 2048) return sprintf("%c%c", 192 + int(cp / 64), 128 + cp % 64)
  return sprintf("%c%c%c", 224 + int(cp / 4096), 128 + int(cp / 64) % 64, 128 + cp % 64)
}
# The roff escapes the pages' examples use, decoded; any other one fails,
# so that a new escape is never compared undecoded.
function unroff(s,   r, c, n, name) {
  r = ""
  while ((n = index(s, "\\")) > 0) {
    r = r substr(s, 1, n - 1); s = substr(s, n + 1); c = substr(s, 1, 1)
    if (c == "-") { r = r "-"; s = substr(s, 2) }
    else if (c == "e") { r = r "\\"; s = substr(s, 2) }
    else if (c == "&") { s = substr(s, 2) }
    else if (substr(s, 1, 3) == "(aq") { r = r "'"; s = substr(s, 4) }
    else if (match(s, /^\[u[0-9A-F][0-9A-F][0-9A-F][0-9A-F]\]/)) { r = r utf8(hexval(substr(s, 3, 4))); s = substr(s, 8) }
    else if (match(s, /^\*\[[A-Za-z0-9]+\]/)) {
      name = substr(s, 3, RLENGTH - 3)
      if (!(name in strings)) fail("no string " name)
      r = r unroff(strings[name]); s = substr(s, RLENGTH + 1)
    } else fail("escape \\" c " is not decoded by this test")
  }
  return r s
}
function mark(text,   parts, words, i) {
  if (!match(text, /^[A-Za-z0-9_-]+: /)) fail("a mark is \"example NAME: KIND\"")
  name = substr(text, 1, RLENGTH - 2); text = substr(text, RLENGTH + 1)
  n = split(text, words, " ")
  kind = words[1]; target = ""
  dir = name_dir(name); named[name] = FNR
  if (kind == "file" || kind == "result") {
    if (n != 2) fail(kind " takes a file name")
    target = words[2]
  } else if (kind == "run") {
    runs[name]++
    run_dir = dir "/runs/" runs[name]
    system("mkdir -p '" run_dir "/result'")
    status = 0; files_in = "."
    for (i = 2; i <= n; i++) {
      if (words[i] == "status" && i < n) status = words[++i]
      else if (words[i] == "files" && words[i + 1] == "in" && i + 2 <= n) { files_in = words[i + 2]; i += 2 }
      else fail("run takes \"status N\" and \"files in DIR\"")
    }
    print status > (run_dir "/status"); close(run_dir "/status")
    print files_in > (run_dir "/dir"); close(run_dir "/dir")
  } else if (kind != "output") fail("unknown kind " kind)
  if ((kind == "output" || kind == "result") && !runs[name]) fail(kind " before any run of " name)
  # Several marks may stand before one block.
  if (kind == "file") destination[++destinations] = dir "/files/" target
  else if (kind == "run") destination[++destinations] = run_dir "/command"
  else if (kind == "output") destination[++destinations] = dir "/runs/" runs[name] "/output"
  else destination[++destinations] = dir "/runs/" runs[name] "/result/" target
  pending = 1
}
function name_dir(n) { system("mkdir -p '" out "/" n "/files'"); return out "/" n }
function keep(line) {
  # An unmarked block is told by its first korva98 line.
  if (line ~ /^korva98 / && !pending_block && !told) { unmarked = unmarked "unmarked: " line "\n"; told = 1 }
  if (pending_block) { block = block held; held = ""; block = block line "\n" }
}
function end_block(   i) {
  if (pending_block) {
    if (block == "") fail("empty block")
    # Folded lines joined: a trailing backslash, then the next line's indent.
    gsub(/\\\n[ ]*/, "", block)
    for (i = 1; i <= destinations; i++) { printf "%s", block > destination[i]; close(destination[i]) }
  }
  pending_block = 0; block = ""; held = ""; destinations = 0; told = 0
}
format == "md" {
  if ($0 ~ /^<!-- example .* -->$/) {
    marked = $0; sub(/^<!-- example /, "", marked); sub(/ -->$/, "", marked); mark(marked); next
  }
  if (in_block) {
    if ($0 ~ /^    /) { keep(substr($0, 5)); next }
    if ($0 == "") { held = held "\n"; next }
    in_block = 0; end_block()
  }
  if ($0 ~ /^    / && !in_paragraph) {
    in_block = 1; if (pending) { pending = 0; pending_block = 1 }
    keep(substr($0, 5)); next
  }
  if (pending && $0 != "") fail("a mark must be followed by its indented block")
  in_paragraph = ($0 != "")
  next
}
format == "man" {
  if ($0 ~ /^\.ie n \.ds /) {
    s = $0; sub(/^\.ie n \.ds /, "", s); n = index(s, " ")
    strings[substr(s, 1, n - 1)] = substr(s, n + 1); next
  }
  if ($0 ~ /^\.\\" example /) {
    marked = $0; sub(/^\.\\" example /, "", marked); mark(marked); next
  }
  if ($0 == ".EX") { in_block = 1; if (pending) { pending = 0; pending_block = 1 }; next }
  if ($0 == ".EE") { in_block = 0; end_block(); next }
  if (in_block) {
    if ($0 ~ /^\./) fail("a request inside .EX: " $0)
    keep(unroff($0)); next
  }
  if (pending && $0 !~ /^\.(PP|RS|IP|P)( |$)/) fail("a mark must be followed by its .EX block")
  next
}
END {
  if (failed) exit 1
  if (in_block) end_block()
  if (pending) fail("a mark without its block")
  # A misspelt name would leave its files unused.
  for (n in named) if (!runs[n]) { FNR = named[n]; fail("example " n " has no run") }
  printf "%s", unmarked
}
AWK
}

status=0
checked=0
pages=(README.md)
for doc in "$source_dir"/docs/*.md; do
  [ -f "$doc" ] && pages+=("docs/${doc##*/}")
done
pages+=(man/korva98.1 man/korva.cfg.5)
for page in "${pages[@]}"; do
  format=man
  case $page in *.md) format=md ;; esac
  out="$work/pages/${page//\//_}"
  unmarked=$(extract "$source_dir/$page" "$format" "$out") || { status=1; continue; }
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    line=${line#unmarked: }
    if reason=$(excluded_reason "$line"); then
      echo "$page: not run ($reason): $line"
    else
      echo "$page: FAIL: a korva98 command line without an example mark: $line" >&2
      status=1
    fi
  done <<<"$unmarked"
  for example in "$out"/*/; do
    [ -d "$example" ] || continue
    name=$(basename "$example")
    for run in "$example"runs/*/; do
      [ -f "$run/command" ] || continue
      where="$page: example $name, run $(basename "$run")"
      scratch=$(mktemp -d "$work/run-XXXXXX")
      files_in=$(cat "$run/dir")
      mkdir -p "$scratch/$files_in"
      for file in "$example"files/*; do
        [ -f "$file" ] || continue
        iconv -f UTF-8 -t CP932 "$file" | sed 's/$/\r/' >"$scratch/$files_in/$(basename "$file")"
      done
      command=$(cat "$run/command")
      # A command that pins its own clock with the faketime wrapper runs
      # without the harness's libfaketime, as it would on the user's machine.
      preload=$faketime
      case $command in *faketime*) preload= ;; esac
      faketime_leftovers >"$work/shm.before"
      actual_status=0
      (cd "$scratch" && env PATH="$work/bin:$PATH" LC_ALL=C LD_PRELOAD="$preload" \
         FAKETIME="2026-01-01 12:00:00" NO_FAKE_STAT=1 sh -c "$command" \
         >"$work/stdout" 2>"$work/stderr" </dev/null) || actual_status=$?
      remove_new_faketime_leftovers "$work/shm.before"
      expected_status=$(cat "$run/status")
      checked=$((checked + 1))
      if [ "$actual_status" != "$expected_status" ]; then
        echo "$where: FAIL: \`$command\` exited $actual_status, the page says $expected_status" >&2
        cat "$work/stderr" >&2
        status=1
      fi
      if [ -f "$run/output" ]; then
        # Shift-JIS shown in UTF-8; output already in UTF-8 is taken as it is.
        if iconv -f UTF-8 -t UTF-8 "$work/stdout" >/dev/null 2>&1; then
          tr -d '\r' <"$work/stdout" >"$work/shown"
        else
          iconv -f CP932 -t UTF-8 "$work/stdout" | tr -d '\r' >"$work/shown"
        fi
        if ! cmp -s "$work/shown" "$run/output"; then
          echo "$where: FAIL: \`$command\` printed other than the page shows:" >&2
          diff "$run/output" "$work/shown" >&2 || true
          status=1
        fi
      fi
      for file in "$run"result/*; do
        [ -f "$file" ] || continue
        shown=$(basename "$file")
        iconv -f UTF-8 -t CP932 "$file" | sed 's/$/\r/' >"$work/expected"
        if ! cmp -s "$work/expected" "$scratch/$files_in/$shown"; then
          echo "$where: FAIL: after \`$command\`, $shown differs from the page:" >&2
          diff "$file" <(iconv -f CP932 -t UTF-8 "$scratch/$files_in/$shown" | tr -d '\r') >&2 || true
          status=1
        fi
      done
    done
  done
done
if [ "$checked" -eq 0 ]; then
  echo "no example found on the pages" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "$checked example runs as the pages show them"
exit "$status"
