#!/usr/bin/env bash
# The .reg cross-check between zorreg and Wine's own registry tools: a file that zorreg
# exports imports into Wine's registry with Wine's regedit and reads back equal through Wine's
# reg, and is the file Wine's regedit exports of the same tree; a file that Wine's regedit
# exports (UTF-16LE) imports through zorreg, reads back equal through zorreg, and zorreg
# exports it again byte for byte. Runs in the Wine prefix that $WINEPREFIX names (test-windows.sh's).
#   scripts/reg-crosscheck.sh ZORREG      ZORREG: the zorreg of a Linux build
set -euo pipefail
zorreg=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zor-regcross.XXXXXX")
trap 'rm -rf "$work"' EXIT
key='HKCU\Software\ZorCross'
failed=0

# NOTE: Wine's reg ends every key of a /s listing with a blank line, zorreg all but the last;
# the check compares the keys and values, so blank lines go. Wine's reg prints to a pipe in a
# DOS code page, so the value of non-ASCII text (Umlaut) is compared in the .reg files only.
listing() { tr -d '\r' | sed '/^$/d;/^    Umlaut /d'; }

same() {  # same WHAT FILE1 FILE2
  if [ "$(grep -c REG_ "$2")" -lt 8 ]; then
    echo "reg cross-check: $1: values missing"
    cat "$2"
    failed=1
  elif diff -u "$2" "$3" >"$work/diff"; then
    echo "reg cross-check: $1: equal"
  else
    echo "reg cross-check: $1: DIFFERENT"
    cat "$work/diff"
    failed=1
  fi
}

same_file() {  # same_file WHAT FILE1 FILE2: two .reg files, byte for byte
  if cmp -s "$2" "$3"; then
    echo "reg cross-check: $1: equal"
  else
    echo "reg cross-check: $1: DIFFERENT"
    text() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | cat -A; }
    diff -u <(text "$2") <(text "$3") || true
    failed=1
  fi
}

long=$(printf '%02x' $(seq 0 39))  # 40 bytes: the files break the line
wine reg delete "$key" /f >/dev/null 2>&1 || true

# zorreg -> Wine. NOTE: the values go in by name: Wine's registry lists a key's values by
# name, Windows and zorreg in the order they were written.
export ZOR_REGISTRY=$work/out.db
{
  "$zorreg" add "$key" /ve /d 'the default' /f
  "$zorreg" add "$key" /v Count /t REG_DWORD /d 4294967295 /f
  "$zorreg" add "$key" /v Data /t REG_BINARY /d "$long" /f
  "$zorreg" add "$key" /v Empty /d '' /f
  "$zorreg" add "$key" /v Expand /t REG_EXPAND_SZ /d '%SystemRoot%\x' /f
  "$zorreg" add "$key" /v Text /d 'a "quoted" \ text, C:\Dir\' /f
  "$zorreg" add "$key" /v Umlaut /d 'ü €' /f
  "$zorreg" add "$key\\Sub" /v Inner /t REG_DWORD /d 7 /f
  "$zorreg" add "$key\\Sub\\Deeper" /v X /d y /f
  "$zorreg" export "$key" "$work/zorreg.reg"
} >/dev/null
wine regedit /s "$(winepath -w "$work/zorreg.reg")"
"$zorreg" query "$key" /s | listing >"$work/zorreg.txt"
wine reg query "$key" /s | listing >"$work/wine.txt"
same "a zorreg export imported by Wine's regedit" "$work/zorreg.txt" "$work/wine.txt"
# The same tree exported by Wine's regedit is the same file.
wine regedit /e "$(winepath -w "$work/same.reg")" 'HKEY_CURRENT_USER\Software\ZorCross'
same_file "zorreg's export is Wine regedit's file" "$work/zorreg.reg" "$work/same.reg"

# Wine -> zorreg, with a value of Wine's own making.
wine reg add "$key\\Sub" /v Made /t REG_BINARY /d "$long$long" /f >/dev/null
wine regedit /e "$(winepath -w "$work/wine.reg")" 'HKEY_CURRENT_USER\Software\ZorCross'
if [ "$(head -c 2 "$work/wine.reg" | od -An -tx1 | tr -d ' ')" != fffe ]; then
  echo "reg cross-check: Wine's regedit did not write UTF-16LE"
  failed=1
fi
export ZOR_REGISTRY=$work/in.db
"$zorreg" import "$work/wine.reg" >/dev/null
wine reg query "$key" /s | listing >"$work/wine.txt"
"$zorreg" query "$key" /s | listing >"$work/zorreg.txt"
same "a Wine regedit export imported by zorreg" "$work/wine.txt" "$work/zorreg.txt"
"$zorreg" export "$key" "$work/back.reg" >/dev/null
same_file "zorreg's export of Wine regedit's file is that file" "$work/wine.reg" "$work/back.reg"

wine reg delete "$key" /f >/dev/null 2>&1 || true
exit "$failed"
